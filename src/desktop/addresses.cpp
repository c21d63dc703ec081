#include "desktop/addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

#include "base/codec.h"

namespace desktop {

QList<Ipv4> connectAddresses(const QList<Ipv4>& all) {
  QList<Ipv4> found;
  for (const Ipv4 a : all)
    if (!found.contains(a)) found.append(a);
  std::stable_partition(found.begin(), found.end(), [](Ipv4 a) { return !a.isLoopback(); });
  return found;
}

QList<Ipv4> localConnectAddresses() {
  QList<Ipv4> all;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return all;
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    all.append(Ipv4(ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr)));
  }
  ::freeifaddrs(list);
  return connectAddresses(all);
}

QByteArray whereToConnectText(const QList<Ipv4>& addresses, quint16 port) {
  QByteArray text = codec::sjis("子の側では 設定 → 入力 で、\n"
                                "次のアドレスのどれかとポートを\n"
                                "入力してください。\n\nアドレス:\n");
  if (addresses.isEmpty()) text += codec::sjis("    (見つかりません)\n");
  for (const Ipv4 a : addresses) text += "    " + a.toText() + "\n";
  text += codec::sjis("\nポート: ") + QByteArray::number(port);
  return text;
}

QByteArray whereToConnectCaption() { return codec::sjis("接続先"); }

}  // namespace desktop
