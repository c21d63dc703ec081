// The window's notices for the link's errors and for a role that could not
// be taken up.
#include <QtTest>

#include "app/notices.h"
#include "base/codec.h"

using namespace protocol;

// errorText maps the socket layer's error numbers to line-error texts. activationTexts checks that
// each notice for a role that could not be taken up names its key values and the menu where they
// are set.
class TestNotices : public QObject {
  Q_OBJECT

 private slots:
  void errorText_data();
  void errorText();
  void activationTexts_data();
  void activationTexts();
};

void TestNotices::errorText_data() {
  // The raw int goes through protocol::errorKindOf, so the test also covers numbers outside the
  // known kinds.
  QTest::addColumn<int>("kind");  // as the socket layer gives it
  QTest::addColumn<QByteArray>("text");
  QTest::newRow("general") << 0 << sjis("回線エラー");
  QTest::newRow("send") << 1 << sjis("送信エラー");
  QTest::newRow("receive") << 2 << sjis("受信エラー");
  QTest::newRow("connect") << 3 << sjis("接続エラー");
  QTest::newRow("disconnect") << 4 << sjis("切断エラー");
  // Kind 5, 17 and -1 all get the same text as kind 0. Every value, known or not, gets a notice.
  QTest::newRow("accept") << 5 << sjis("回線エラー");
  QTest::newRow("out of range") << 17 << sjis("回線エラー");
  QTest::newRow("negative") << -1 << sjis("回線エラー");
}

void TestNotices::errorText() {
  QFETCH(int, kind);
  QFETCH(QByteArray, text);
  QCOMPARE(notices::errorText(protocol::errorKindOf(kind)), text);
}

void TestNotices::activationTexts_data() {
  QTest::addColumn<int>("failure");
  QTest::addColumn<int>("port");
  QTest::addColumn<QByteArray>("address");
  QTest::addColumn<QByteArrayList>("mentions");
  // Every row expects this menu path, because the notices direct the player to where the port and
  // address are entered.
  const QByteArray where = sjis("「設定」→「入力」");
  // The port is expected as decimal digits in the text. The out-of-range row also expects 65535 to
  // appear, and the admin row expects 1024.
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

void TestNotices::activationTexts() {
  QFETCH(int, failure);
  QFETCH(int, port);
  QFETCH(QByteArray, address);
  QFETCH(QByteArrayList, mentions);
  // The int column is cast back to ActivationFailure. The notice comes back as CP932 bytes, so
  // each mention is searched for in bytes.
  const QByteArray text = notices::activationError(ActivationFailure(failure), port, address);
  for (const QByteArray& m : mentions)
    QVERIFY2(text.contains(m), qPrintable(codec::toDisplay(text) + " lacks " + codec::toDisplay(m)));
  // Every notice is valid CP932 through and through.
  QVERIFY(!codec::toDisplay(text).contains(QChar(0xFFFD)));
}

QTEST_GUILESS_MAIN(TestNotices)
#include "test_notices.moc"
