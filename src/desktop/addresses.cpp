#include "desktop/addresses.h"

#include <QNetworkInterface>

#include <algorithm>

#include "base/codec.h"

namespace desktop {

QList<QHostAddress> connectAddresses(const QList<QHostAddress>& all) {
  QList<QHostAddress> found;
  for (const QHostAddress& a : all) {
    if (a.protocol() != QAbstractSocket::IPv4Protocol) continue;
    // Interface addresses may carry a scope; the child types the bare one.
    const QHostAddress bare(a.toIPv4Address());
    if (!found.contains(bare)) found.append(bare);
  }
  std::stable_partition(found.begin(), found.end(),
                        [](const QHostAddress& a) { return !a.isLoopback(); });
  return found;
}

QList<QHostAddress> localConnectAddresses() {
  return connectAddresses(QNetworkInterface::allAddresses());
}

QByteArray whereToConnectText(const QList<QHostAddress>& addresses, quint16 port) {
  QByteArray text = codec::sjis("子の側では 設定 → 入力 で、\n"
                                "次のアドレスのどれかとポートを\n"
                                "入力してください。\n\nアドレス:\n");
  if (addresses.isEmpty()) text += codec::sjis("    (見つかりません)\n");
  for (const QHostAddress& a : addresses) text += "    " + a.toString().toLatin1() + "\n";
  text += codec::sjis("\nポート: ") + QByteArray::number(port);
  return text;
}

QByteArray whereToConnectCaption() { return codec::sjis("接続先"); }

}  // namespace desktop
