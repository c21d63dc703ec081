/*
 * Lists this computer's IPv4 addresses for the child to connect to, each once and with loopback
 * last, and builds the translated CP932 text and caption telling the player which address and port
 * to enter.
 */
#include "desktop/addresses.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

#include "base/codec.h"

namespace desktop {

QList<Ipv4> connectAddresses(const QList<Ipv4>& all) {
  QList<Ipv4> found;
  // Duplicates keep their first place: L, A, L becomes L, A before partitioning, then A, L.
  for (const Ipv4 a : all)
    if (!found.contains(a)) found.append(a);
  std::stable_partition(found.begin(), found.end(), [](Ipv4 a) { return !a.isLoopback(); });
  return found;
}

QList<Ipv4> localConnectAddresses() {
  QList<Ipv4> all;
  ifaddrs* list = nullptr;
  // When getifaddrs fails, the list is empty and the text shows its not-found line.
  if (::getifaddrs(&list) != 0) return all;
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    // Interfaces without an address or with a non-IPv4 one are skipped; ntohl turns the address
    // into host order for Ipv4.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    all.append(Ipv4(ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr)));
  }
  ::freeifaddrs(list);
  return connectAddresses(all);
}

namespace {
// The texts are written in Japanese and go through Qt's translator.
class WhereToConnect {
  Q_DECLARE_TR_FUNCTIONS(WhereToConnect)
};
}  // namespace

QByteArray whereToConnectText(const QList<Ipv4>& addresses, quint16 port) {
  QByteArray list;
  for (const Ipv4 a : addresses) list += "    " + a.toText() + "\n";
  if (addresses.isEmpty()) list = codec::toSjis(WhereToConnect::tr("    (見つかりません)\n"));
  // The address lines fill %1 and the port number fills %2.
  return codec::fill(WhereToConnect::tr("子の側では 設定 → 入力 で、\n"
                                        "次のアドレスのどれかとポートを\n"
                                        "入力してください。\n\nアドレス:\n%1\nポート: %2"),
                     {list, QByteArray::number(port)});
}

QByteArray whereToConnectCaption() { return codec::toSjis(WhereToConnect::tr("接続先")); }

}  // namespace desktop
