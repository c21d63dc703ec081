// What the link makes of the socket layer: error kinds, the child's
// address, why listening failed.
#include <QtTest>

#include <cerrno>

#include "base/codec.h"
#include "link/protocol.h"

using namespace protocol;

class TestProtocol : public QObject {
  Q_OBJECT

 private slots:
  void errorKindFor_data();
  void errorKindFor();
  void parseIPv4_data();
  void parseIPv4();
  void listenFailure_data();
  void listenFailure();
};

void TestProtocol::errorKindFor_data() {
  // The kind column holds the result as an int, with -1 standing for an empty optional (see
  // value_or below).
  QTest::addColumn<int>("error");  // errno
  QTest::addColumn<int>("activity");
  QTest::addColumn<int>("kind");  // -1: no error, a disconnect
  // Activities are stored as ints to fit the int column and are cast back to SocketActivity in the
  // test.
  const int connecting = int(SocketActivity::Connecting), sending = int(SocketActivity::Sending),
            other = int(SocketActivity::Other);
  // With errno 0 no kind is given, whatever the activity. A nonzero errno maps by activity:
  // ETIMEDOUT gives 3 while connecting but 4 otherwise, and ECONNRESET gives 1 while sending but 4
  // otherwise.
  QTest::newRow("peer closed") << 0 << other << -1;
  QTest::newRow("peer closed while sending") << 0 << sending << -1;
  QTest::newRow("refused") << ECONNREFUSED << connecting << 3;
  QTest::newRow("timed out connecting") << ETIMEDOUT << connecting << 3;
  QTest::newRow("reset while sending") << ECONNRESET << sending << 1;
  QTest::newRow("broken pipe while sending") << EPIPE << sending << 1;
  QTest::newRow("reset") << ECONNRESET << other << 4;
  QTest::newRow("network dropped") << ENETUNREACH << other << 4;
  QTest::newRow("peer stopped answering") << ETIMEDOUT << other << 4;
  QTest::newRow("out of memory while reading") << ENOMEM << other << 2;
}

void TestProtocol::errorKindFor() {
  QFETCH(int, error);
  QFETCH(int, activity);
  QFETCH(int, kind);
  const auto got = protocol::errorKindFor(error, SocketActivity(activity));
  QCOMPARE(got.value_or(-1), kind);
}

void TestProtocol::parseIPv4_data() {
  QTest::addColumn<QByteArray>("text");
  // An empty address marks text that must be refused.
  QTest::addColumn<QString>("address");  // empty: refused
  QTest::newRow("loopback") << QByteArray("127.0.0.1") << "127.0.0.1";
  QTest::newRow("lan") << QByteArray("192.168.10.254") << "192.168.10.254";
  // Leading zeros are accepted and read as decimal, so "010" gives 10.
  QTest::newRow("leading zeros") << QByteArray("010.000.000.001") << "10.0.0.1";
  QTest::newRow("empty") << QByteArray() << QString();
  // Only the full four-part dotted form passes. Short forms, empty parts, signs, trailing spaces,
  // a fifth part, names and IPv6 are all refused.
  QTest::newRow("short form") << QByteArray("127.1") << QString();
  QTest::newRow("part too big") << QByteArray("127.0.0.256") << QString();
  QTest::newRow("name") << QByteArray("localhost") << QString();
  QTest::newRow("space") << QByteArray("127.0.0.1 ") << QString();
  QTest::newRow("empty part") << QByteArray("127..0.1") << QString();
  QTest::newRow("sign") << QByteArray("127.0.0.+1") << QString();
  QTest::newRow("ipv6") << QByteArray("::1") << QString();
  QTest::newRow("five parts") << QByteArray("1.2.3.4.5") << QString();
  // Full-width digits encoded with sjis are refused, not read as numbers.
  QTest::newRow("cp932") << sjis("１２７.０.０.１") << QString();
}

void TestProtocol::parseIPv4() {
  QFETCH(QByteArray, text);
  QFETCH(QString, address);
  const auto got = protocol::parseIPv4(text);
  // A result must exist exactly when an address is expected, and its text must then match.
  QCOMPARE(got.has_value(), !address.isEmpty());
  if (got) QCOMPARE(got->toString(), address);
}

void TestProtocol::listenFailure_data() {
  QTest::addColumn<int>("error");  // errno
  QTest::addColumn<int>("port");
  QTest::addColumn<int>("failure");
  QTest::newRow("in use") << EADDRINUSE << 1000 << int(ActivationFailure::PortInUse);
  // EACCES is classified by port: 1000 gives PortNeedsAdmin and 5000 gives ListenFailed. Errors
  // other than EADDRINUSE and EACCES give ListenFailed.
  QTest::newRow("low port denied") << EACCES << 1000 << int(ActivationFailure::PortNeedsAdmin);
  QTest::newRow("high port denied") << EACCES << 5000 << int(ActivationFailure::ListenFailed);
  QTest::newRow("other") << EMFILE << 5000 << int(ActivationFailure::ListenFailed);
}

void TestProtocol::listenFailure() {
  QFETCH(int, error);
  QFETCH(int, port);
  QFETCH(int, failure);
  QCOMPARE(int(protocol::listenFailure(error, port)), failure);
}

QTEST_GUILESS_MAIN(TestProtocol)
#include "test_protocol.moc"
