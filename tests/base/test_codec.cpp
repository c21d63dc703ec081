// CP932 text at the widget edge: round trips, and bytes that are not CP932.
#include <QtTest>

#include "base/codec.h"

class TestCodec : public QObject {
  Q_OBJECT
 private slots:
  void roundTrip_data();
  void roundTrip();
  void invalidBytesDisplay_data();
  void invalidBytesDisplay();
  void unencodableText();
  void fill_data();
  void fill();
};

void TestCodec::roundTrip_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("ascii") << "Name Nodu" << QByteArray("Name Nodu");
  QTest::newRow("hiragana") << QString::fromUtf8("さんと接続") << QByteArray("\x82\xb3\x82\xf1\x82\xc6\x90\xda\x91\xb1");
  QTest::newRow("half-width katakana") << QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ") << QByteArray("\xca\xde\xb0\xbc\xde\xae\xdd");
  QTest::newRow("full-width space") << QString::fromUtf8("確　認") << QByteArray("\x8a\x6d\x81\x40\x94\x46");
  // A trail byte that is "\" in ASCII: a single character, not a path separator.
  QTest::newRow("trail byte 0x5C") << QString::fromUtf8("表") << QByteArray("\x95\x5c");
  QTest::newRow("NEC special (circled one)") << QString::fromUtf8("①") << QByteArray("\x87\x40");
}

void TestCodec::roundTrip() {
  QFETCH(QString, text);
  QFETCH(QByteArray, bytes);
  QCOMPARE(codec::fromDisplay(text).value_or("<none>"), bytes);
  QCOMPARE(codec::toDisplay(bytes), text);
  QCOMPARE(sjis(text.toUtf8().constData()), bytes);
}

void TestCodec::invalidBytesDisplay_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("shown");
  const QString bad(QChar(0xFFFD));
  // A name cut after the lead byte of a double-byte character.
  QTest::newRow("lone lead byte at end") << QByteArray("A\x82\xa0\x82") << QString::fromUtf8("Aあ") + bad;
  QTest::newRow("lead byte then ascii") << QByteArray("\x82" "A") << bad + "A";
  QTest::newRow("undefined single byte") << QByteArray("\xa0x") << bad + "x";
  QTest::newRow("only garbage") << QByteArray("\xff\xfd") << bad + bad;
  QTest::newRow("empty") << QByteArray() << QString();
}

void TestCodec::invalidBytesDisplay() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, shown);
  QCOMPARE(codec::toDisplay(bytes), shown);
}

void TestCodec::unencodableText() {
  QVERIFY(!codec::fromDisplay(QString::fromUtf8("名前😀")).has_value());
  QCOMPARE(codec::fromDisplay(QString()).value_or("x"), QByteArray());
  // One "?" per character that has no CP932 form, also outside the BMP.
  QCOMPARE(sjis("名😀前"), sjis("名") + "?" + sjis("前"));
}

void TestCodec::fill_data() {
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<QByteArrayList>("args");
  QTest::addColumn<QByteArray>("filled");
  // A name's bytes go in as they are, even those that do not decode.
  QTest::newRow("name") << QString::fromUtf8("%1さんの番です。") << QByteArrayList{"Taro\x82"}
                        << QByteArray("Taro\x82") + sjis("さんの番です。");
  QTest::newRow("order") << QStringLiteral("%2 then %1") << QByteArrayList{"a", "b"}
                         << QByteArray("b then a");
  QTest::newRow("marks inside a name stay") << QStringLiteral("%1/%2") << QByteArrayList{"%2", "x"}
                                            << QByteArray("%2/x");
  QTest::newRow("no argument") << QStringLiteral("100% %3") << QByteArrayList{"a"}
                               << QByteArray("100% %3");
  QTest::newRow("at the end") << QStringLiteral("%") << QByteArrayList{} << QByteArray("%");
}

void TestCodec::fill() {
  QFETCH(QString, pattern);
  QFETCH(QByteArrayList, args);
  QFETCH(QByteArray, filled);
  QCOMPARE(codec::fill(pattern, args), filled);
}

QTEST_GUILESS_MAIN(TestCodec)
#include "test_codec.moc"
