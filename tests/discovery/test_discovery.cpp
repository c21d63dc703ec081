// What this computer makes of names from the LAN, and a search where no
// system bus answers (no namespace needed).
#include <QSignalSpy>
#include <QtTest>

#include "discovery/announcer.h"
#include "discovery/browser.h"
#include "discovery/parents.h"

using discovery::Browser;

class TestDiscovery : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // Before the first use of the system bus: one that is not there.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/palvo/system_bus_socket");
  }

  void lanText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("plain") << "Taro #2" << "Taro #2";
    QTest::newRow("Japanese") << "たろう" << "たろう";
    QTest::newRow("markup stays text") << "<b>Taro</b>&amp;" << "<b>Taro</b>&amp;";
    QTest::newRow("line breaks") << "a\nb\r\tc" << "a" + bad + "b" + bad + bad + "c";
    QTest::newRow("terminal escape") << "\x1b[2Jx" << bad + "[2Jx";
    QTest::newRow("reordering marks") << QString::fromUtf8("ab\u202Ecd\u2066") << "ab" + bad + "cd" + bad;
    QTest::newRow("line separator") << QString::fromUtf8("a\u2028b") << "a" + bad + "b";
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x" << bad + "x";
    QTest::newRow("emoji kept whole") << QString::fromUtf8("\U0001F600") << QString::fromUtf8("\U0001F600");
    QTest::newRow("63 kept") << QString(63, 'x') << QString(63, 'x');
    QTest::newRow("64 cut") << QString(64, 'x') << QString(63, 'x') + QChar(0x2026);
    QTest::newRow("long host cut") << QString(300, 'h') << QString(63, 'h') + QChar(0x2026);
  }
  void lanText() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(discovery::lanText(text), shown);
  }

  void instanceName_data() {
    QTest::addColumn<QString>("player");
    QTest::addColumn<QString>("instance");
    QTest::newRow("ascii") << "Taro" << "Taro";
    QTest::newRow("trimmed") << "  Taro " << "Taro";
    QTest::newRow("empty") << "" << "Palvo";
    // 21 three-byte characters fill the 63 bytes; the 22nd goes.
    QTest::newRow("Japanese cut at 63 bytes") << QString(22, QChar(0x3042)) << QString(21, QChar(0x3042));
    QTest::newRow("ascii cut") << QString(70, 'a') << QString(63, 'a');
    // A four-byte character that does not fit goes whole.
    QTest::newRow("emoji not split") << QString(61, 'a') + QString::fromUtf8("\U0001F600") << QString(61, 'a');
  }
  void instanceName() {
    QFETCH(QString, player);
    QFETCH(QString, instance);
    QCOMPARE(discovery::instanceName(player), instance);
    QVERIFY(discovery::instanceName(player).toUtf8().size() <= 63);
  }

  // No bus: the search says so before start() returns, and announcing
  // fails quietly with a reason.
  void noSystemBus() {
    Browser browser;
    QSignalSpy unavailable(&browser, &Browser::unavailable);
    QVERIFY(!browser.start());
    QCOMPARE(unavailable.size(), 1);
    QCOMPARE(unavailable[0][0].value<Browser::Unavailable>(), Browser::Unavailable::NoSystemBus);
    QVERIFY(!browser.running());

    discovery::Announcer announcer;
    QSignalSpy failed(&announcer, &discovery::Announcer::unavailable);
    announcer.announce(QStringLiteral("Taro"), 50000);
    QCOMPARE(failed.size(), 1);
    QVERIFY(announcer.announcedName().isEmpty());
    announcer.withdraw();
  }
};

QTEST_GUILESS_MAIN(TestDiscovery)
#include "test_discovery.moc"
