// The addresses the parent's player reads out to the child: IPv4 only, each
// once, loopback last; and the box text that carries them with the port.
#include <QtTest>

#include "base/codec.h"
#include "desktop/addresses.h"

using Addresses = QList<Ipv4>;

// Each slot takes one property of the address list or of the box text, so a failure names the one
// that broke.
class TestConnectAddresses : public QObject {
  Q_OBJECT
 private slots:
  void order_data();
  void order();
  void thisComputerHasLoopbackLast();
  void boxText();
};

namespace {
// Builds the Ipv4 list in the order of the texts, so both given and expected lists can be written
// as plain dotted strings.
Addresses parse(const QStringList& texts) {
  Addresses list;
  for (const QString& t : texts) list.append(Ipv4::parse(t.toLatin1()).value());
  return list;
}
}  // namespace

void TestConnectAddresses::order_data() {
  QTest::addColumn<QStringList>("given");
  QTest::addColumn<QStringList>("expected");
  // A single loopback address moves from first place to behind the other address.
  QTest::newRow("loopback first") << QStringList{"127.0.0.1", "192.168.1.5"}
                                  << QStringList{"192.168.1.5", "127.0.0.1"};
  QTest::newRow("order kept otherwise")
      << QStringList{"10.0.0.2", "127.0.0.1", "192.168.1.5", "127.0.1.1"}
      << QStringList{"10.0.0.2", "192.168.1.5", "127.0.0.1", "127.0.1.1"};
  QTest::newRow("twice listed once") << QStringList{"192.168.1.5", "127.0.0.1", "192.168.1.5"}
                                     << QStringList{"192.168.1.5", "127.0.0.1"};
  // An empty input gives an empty list.
  QTest::newRow("none") << QStringList{} << QStringList{};
}

void TestConnectAddresses::order() {
  QFETCH(QStringList, given);
  QFETCH(QStringList, expected);
  QCOMPARE(desktop::connectAddresses(parse(given)), parse(expected));
}

void TestConnectAddresses::thisComputerHasLoopbackLast() {
  const Addresses found = desktop::localConnectAddresses();
  QVERIFY(found.contains(Ipv4::localHost()));
  bool loopbackSeen = false;
  for (const Ipv4 a : found) {
    QCOMPARE(found.count(a), 1);
    if (a.isLoopback()) loopbackSeen = true;
    else QVERIFY2(!loopbackSeen, qPrintable(a.toString() + " after a loopback address"));
  }
}

// Expects each address on its own line indented by four spaces, in list order, and the text ending
// with the port after the label.
void TestConnectAddresses::boxText() {
  const QByteArray text =
      desktop::whereToConnectText(parse({"192.168.1.5", "127.0.0.1"}), 50000);
  const QString shown = codec::toDisplay(text);
  QVERIFY2(shown.contains("\n    192.168.1.5\n    127.0.0.1\n"), qPrintable(shown));
  QVERIFY2(shown.endsWith(QStringLiteral("ポート: 50000")), qPrintable(shown));
  QVERIFY(shown.indexOf("192.168.1.5") < shown.indexOf("127.0.0.1"));
  // Nothing CP932 lacks: the round trip gives back the same bytes.
  QCOMPARE(codec::fromDisplay(shown), text);
  // The caption is CP932 bytes too, so it is decoded before comparing.
  QCOMPARE(codec::toDisplay(desktop::whereToConnectCaption()), QStringLiteral("接続先"));
}

QTEST_GUILESS_MAIN(TestConnectAddresses)
#include "test_connect_addresses.moc"
