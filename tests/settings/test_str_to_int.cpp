// Text-to-integer conversion used for the port and the window position.
#include <QtTest>

#include "base/codec.h"
#include "settings/str_to_int.h"

// Each row of converts_data becomes one run of converts, so every accepted and rejected spelling
// is checked on its own.
class TestStrToInt : public QObject {
  Q_OBJECT
 private slots:
  void converts_data();
  void converts();
};

// Each row gives the bytes, whether StrToInt must accept them, and the value expected; rejected
// rows carry 0, which converts never compares.
void TestStrToInt::converts_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<int>("value");

  QTest::newRow("plain") << QByteArray("1000") << true << 1000;
  QTest::newRow("leading space") << QByteArray(" 1000") << true << 1000;
  // Blanks before the number may be tabs or control bytes such as 0x01, yet a blank after it is
  // rejected (see "trailing space").
  QTest::newRow("leading tab and control bytes") << QByteArray("\t\x01 1000") << true << 1000;
  QTest::newRow("plus sign") << QByteArray("+1000") << true << 1000;
  QTest::newRow("minus sign") << QByteArray("-8") << true << -8;
  QTest::newRow("leading zeros") << QByteArray("007") << true << 7;
  QTest::newRow("zero") << QByteArray("0") << true << 0;
  QTest::newRow("minus zero") << QByteArray("-0") << true << 0;
  // Hex needs a $ or 0x prefix: $3E8 is 3*256 + 14*16 + 8 = 768 + 224 + 8 = 1000, while bare "3E8"
  // is rejected.
  QTest::newRow("dollar hex") << QByteArray("$3E8") << true << 1000;
  QTest::newRow("0x hex") << QByteArray("0x3E8") << true << 1000;
  QTest::newRow("0X hex lower digits") << QByteArray("0X3e8") << true << 1000;
  QTest::newRow("blank before hex") << QByteArray("  $10") << true << 16;
  QTest::newRow("largest") << QByteArray("2147483647") << true << 2147483647;
  // The smallest int is spelled -2147483647 - 1 because the literal 2147483648 does not fit in an
  // int, so -2147483648 would not be an int expression.
  QTest::newRow("smallest") << QByteArray("-2147483648") << true << int(-2147483647 - 1);
  QTest::newRow("largest hex") << QByteArray("$7FFFFFFF") << true << 2147483647;
  QTest::newRow("many leading zeros") << QByteArray("000000000000000000001") << true << 1;

  QTest::newRow("trailing space") << QByteArray("1000 ") << false << 0;
  QTest::newRow("letters") << QByteArray("abc") << false << 0;
  QTest::newRow("empty") << QByteArray("") << false << 0;
  QTest::newRow("only blanks") << QByteArray("   ") << false << 0;
  QTest::newRow("sign alone") << QByteArray("-") << false << 0;
  QTest::newRow("dollar alone") << QByteArray("$") << false << 0;
  QTest::newRow("0x alone") << QByteArray("0x") << false << 0;
  QTest::newRow("hex without prefix") << QByteArray("3E8") << false << 0;
  // Hex takes no sign: "-$10" and "+0x10" fail although decimal takes both + and -.
  QTest::newRow("signed hex") << QByteArray("-$10") << false << 0;
  QTest::newRow("plus 0x") << QByteArray("+0x10") << false << 0;
  QTest::newRow("blank after sign") << QByteArray("- 1") << false << 0;
  QTest::newRow("decimal point") << QByteArray("10.0") << false << 0;
  QTest::newRow("full-width digits") << sjis("１０００") << false << 0;
  QTest::newRow("one past largest") << QByteArray("2147483648") << false << 0;
  QTest::newRow("one past smallest") << QByteArray("-2147483649") << false << 0;
  QTest::newRow("hex past largest") << QByteArray("$80000000") << false << 0;
  QTest::newRow("huge") << QByteArray("99999999999999999999999") << false << 0;
  // The split literal keeps "\0" from reading the following 0 as part of an octal escape, and the
  // explicit size keeps the zero byte in the array.
  QTest::newRow("zero byte inside") << QByteArray("10\0" "0", 4) << false << 0;
  QTest::newRow("zero byte before") << QByteArray("\0" "1", 2) << false << 0;
}

// StrToInt answers with something holding an optional value; rejected text leaves it empty.
void TestStrToInt::converts() {
  QFETCH(QByteArray, text);
  QFETCH(bool, ok);
  QFETCH(int, value);
  const auto result = StrToInt(text);
  QCOMPARE(result.has_value(), ok);
  // The value is read only for accepted rows, since an empty result has none to dereference.
  if (ok) QCOMPARE(*result, value);
}

QTEST_GUILESS_MAIN(TestStrToInt)
#include "test_str_to_int.moc"
