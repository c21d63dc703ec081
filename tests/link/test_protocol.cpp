// Reading received texts (the number and the name), the error notices, the
// address check and the activation notices.
#include <QtTest>

#include <cerrno>

#include "base/codec.h"
#include "link/protocol.h"

using namespace protocol;

class TestProtocol : public QObject {
  Q_OBJECT

 private slots:
  void pickedNumber_data();
  void pickedNumber();
  void nameField_data();
  void nameField();
  void messageTexts();
  void errorText_data();
  void errorText();
  void errorKindFor_data();
  void errorKindFor();
  void parseIPv4_data();
  void parseIPv4();
  void activationTexts_data();
  void activationTexts();
  void listenFailure_data();
  void listenFailure();
};

void TestProtocol::pickedNumber_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<int>("number");
  QTest::newRow("7") << QByteArray("Send 7") << 7;
  QTest::newRow("12") << QByteArray("Send 12") << 12;
  QTest::newRow("25") << QByteArray("Send 25") << 25;
  QTest::newRow("1") << QByteArray("Send 1") << 1;
  QTest::newRow("2") << QByteArray("Send 2") << 2;
  QTest::newRow("37: second digit only after 1 or 2") << QByteArray("Send 37") << 3;
  QTest::newRow("29: on no card") << QByteArray("Send 29") << 29;
  QTest::newRow("no digits") << QByteArray("Send ") << 0;
  QTest::newRow("empty") << QByteArray() << 0;
  QTest::newRow("low four bits, no digit test") << QByteArray("SxxxxJ") << 10;
  QTest::newRow("first five bytes not compared") << QByteArray("Sabcd15") << 15;
}

void TestProtocol::pickedNumber() {
  QFETCH(QByteArray, text);
  QFETCH(int, number);
  QCOMPARE(protocol::pickedNumber(text), number);
}

void TestProtocol::nameField_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("name");
  QTest::newRow("twelve letters") << QByteArray("Name ABCDEFGHIJKL") << QByteArray("ABCDEFGHIJ");
  // One letter and five double-byte characters: cut inside the fifth.
  const QByteArray kana = sjis("あいうえお");
  QTest::newRow("double-byte cut") << QByteArray("Name A" + kana) << QByteArray("A" + kana.left(9));
  QTest::newRow("alone") << QByteArray("Name ") << QByteArray();
  QTest::newRow("shorter than five") << QByteArray("Nam") << QByteArray();
  QTest::newRow("prefix not compared") << QByteArray("Nxxxxtaro") << QByteArray("taro");
  QTest::newRow("exactly ten") << QByteArray("Name 0123456789") << QByteArray("0123456789");
}

void TestProtocol::nameField() {
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, name);
  QCOMPARE(protocol::nameField(text), name);
}

void TestProtocol::messageTexts() {
  QCOMPARE(nameMessage(sjis("太郎")), QByteArray("Name ") + sjis("太郎"));
  QCOMPARE(chatMessage(sjis("太郎"), sjis("こんにちは")),
           QByteArray("Message: ") + sjis("太郎 さんから\nこんにちは"));
}

void TestProtocol::errorText_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QByteArray>("text");
  QTest::newRow("general") << 0 << sjis("回線エラー");
  QTest::newRow("send") << 1 << sjis("送信エラー");
  QTest::newRow("receive") << 2 << sjis("受信エラー");
  QTest::newRow("connect") << 3 << sjis("接続エラー");
  QTest::newRow("disconnect") << 4 << sjis("切断エラー");
  QTest::newRow("accept") << 5 << sjis("回線エラー");
  QTest::newRow("out of range") << 17 << sjis("回線エラー");
  QTest::newRow("negative") << -1 << sjis("回線エラー");
}

void TestProtocol::errorText() {
  QFETCH(int, kind);
  QFETCH(QByteArray, text);
  QCOMPARE(protocol::errorText(kind), text);
}

void TestProtocol::errorKindFor_data() {
  QTest::addColumn<int>("error");  // errno
  QTest::addColumn<int>("activity");
  QTest::addColumn<int>("kind");  // -1: no error, a disconnect
  const int connecting = int(SocketActivity::Connecting), sending = int(SocketActivity::Sending),
            other = int(SocketActivity::Other);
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
  QTest::addColumn<QString>("address");  // empty: refused
  QTest::newRow("loopback") << QByteArray("127.0.0.1") << "127.0.0.1";
  QTest::newRow("lan") << QByteArray("192.168.10.254") << "192.168.10.254";
  QTest::newRow("leading zeros") << QByteArray("010.000.000.001") << "10.0.0.1";
  QTest::newRow("empty") << QByteArray() << QString();
  QTest::newRow("short form") << QByteArray("127.1") << QString();
  QTest::newRow("part too big") << QByteArray("127.0.0.256") << QString();
  QTest::newRow("name") << QByteArray("localhost") << QString();
  QTest::newRow("space") << QByteArray("127.0.0.1 ") << QString();
  QTest::newRow("empty part") << QByteArray("127..0.1") << QString();
  QTest::newRow("sign") << QByteArray("127.0.0.+1") << QString();
  QTest::newRow("ipv6") << QByteArray("::1") << QString();
  QTest::newRow("five parts") << QByteArray("1.2.3.4.5") << QString();
  QTest::newRow("cp932") << sjis("１２７.０.０.１") << QString();
}

void TestProtocol::parseIPv4() {
  QFETCH(QByteArray, text);
  QFETCH(QString, address);
  const auto got = protocol::parseIPv4(text);
  QCOMPARE(got.has_value(), !address.isEmpty());
  if (got) QCOMPARE(got->toString(), address);
}

void TestProtocol::activationTexts_data() {
  QTest::addColumn<int>("failure");
  QTest::addColumn<int>("port");
  QTest::addColumn<QByteArray>("address");
  QTest::addColumn<QByteArrayList>("mentions");
  const QByteArray where = sjis("「設定」→「入力」");
  QTest::newRow("in use") << int(ActivationFailure::PortInUse) << 1000 << QByteArray()
                          << QByteArrayList{"1000", sjis("使用中"), where};
  QTest::newRow("needs admin") << int(ActivationFailure::PortNeedsAdmin) << 1000 << QByteArray()
                               << QByteArrayList{"1000", sjis("1024"), sjis("管理者"), where};
  QTest::newRow("out of range") << int(ActivationFailure::PortOutOfRange) << 70000 << QByteArray()
                                << QByteArrayList{"70000", "65535", where};
  QTest::newRow("listen failed") << int(ActivationFailure::ListenFailed) << 5000 << QByteArray()
                                 << QByteArrayList{"5000", where};
  QTest::newRow("no address") << int(ActivationFailure::AddressEmpty) << 1000 << QByteArray()
                              << QByteArrayList{sjis("アドレス"), "127.0.0.1", where};
  QTest::newRow("bad address") << int(ActivationFailure::AddressMalformed) << 1000
                               << QByteArray("host.example") << QByteArrayList{"host.example", where};
}

void TestProtocol::activationTexts() {
  QFETCH(int, failure);
  QFETCH(int, port);
  QFETCH(QByteArray, address);
  QFETCH(QByteArrayList, mentions);
  const QByteArray text = activationErrorText(ActivationFailure(failure), port, address);
  for (const QByteArray& m : mentions)
    QVERIFY2(text.contains(m), qPrintable(codec::toDisplay(text) + " lacks " + codec::toDisplay(m)));
  // Every notice is valid CP932 through and through.
  QVERIFY(!codec::toDisplay(text).contains(QChar(0xFFFD)));
}

void TestProtocol::listenFailure_data() {
  QTest::addColumn<int>("error");  // errno
  QTest::addColumn<int>("port");
  QTest::addColumn<int>("failure");
  QTest::newRow("in use") << EADDRINUSE << 1000 << int(ActivationFailure::PortInUse);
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
