// Announcing and finding parents through a real Avahi daemon, inside the
// network namespace tests/discovery/lan.sh makes (run there by CTest).
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "discovery/announcer.h"
#include "discovery/browser.h"
#include "discovery/parent_announcement.h"
#include "discovery/parent_finder.h"

using discovery::Announcer;
using discovery::Browser;
using discovery::Parent;

namespace {

constexpr int Wait = 10000;

// The parent of that name the browser has found, if any.
std::optional<Parent> found(const Browser& browser, const QString& name) {
  for (const Parent& p : browser.parents()) {
    if (p.name == name) return p;
  }
  return std::nullopt;
}

// The port of the parent of that name the browser has found; 0 while none.
int portOf(const Browser& browser, const QString& name) {
  const auto parent = found(browser, name);
  return parent ? parent->port : 0;
}

bool avahi(const QStringList& args) {
  return QProcess::execute(QStringLiteral("avahi-daemon"), args) == 0;
}

bool startAvahi() {
  const QString conf = qEnvironmentVariable("PALVO_AVAHI_CONF");
  // The daemon that was told to stop may still hold its pid file a moment.
  for (int i = 0; i < 50; ++i) {
    if (avahi({"--no-drop-root", "--no-chroot", "--no-rlimits", "-f", conf, "-D"})) return true;
    QTest::qWait(100);
  }
  return false;
}

}  // namespace

class TestDiscoveryLan : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("PALVO_AVAHI_CONF")) {
      QSKIP("needs the network namespace of tests/discovery/lan.sh");
    }
  }

  // Found with the computer, address and port; lost once withdrawn, and
  // when the announcer goes.
  void announcedParentComesAndGoes() {
    Browser browser;
    QSignalSpy lost(&browser, &Browser::parentLost);
    QVERIFY(browser.start());
    auto announcer = std::make_unique<Announcer>();
    QSignalSpy announced(announcer.get(), &Announcer::announced);
    announcer->announce(QStringLiteral("Taro"), 40001);
    QTRY_VERIFY_WITH_TIMEOUT(found(browser, "Taro"), Wait);
    const Parent p = *found(browser, "Taro");
    QCOMPARE(p.host, QStringLiteral("palvo-lan.local"));
    QCOMPARE(p.address, QStringLiteral("10.254.0.1"));
    QCOMPARE(p.port, quint16(40001));
    QVERIFY(p.local);
    QTRY_COMPARE_WITH_TIMEOUT(announced.size(), 1, Wait);
    QCOMPARE(announcer->announcedName(), QStringLiteral("Taro"));
    QCOMPARE(browser.parents().size(), 1);

    announcer->withdraw();
    QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, Wait);
    QCOMPARE(lost[0][0].toString(), p.key);
    QVERIFY(browser.parents().isEmpty());

    // Again, on another port; then the announcer goes.
    announcer->announce(QStringLiteral("Taro"), 40002);
    QTRY_VERIFY_WITH_TIMEOUT(found(browser, "Taro"), Wait);
    QCOMPARE(found(browser, "Taro")->port, quint16(40002));
    announcer.reset();
    QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 2, Wait);
  }

  // Offered while listening, not while a child plays, again when it has
  // left, no more once the role ended.
  void parentOfferedWhileFree() {
    Browser browser;
    browser.start();
    discovery::ParentAnnouncement parent;
    QVERIFY(!parent.announcer());
    parent.childLeft();
    QVERIFY(!parent.announcer());
    parent.listening(QStringLiteral("Shiro"), 40041);
    QTRY_VERIFY_WITH_TIMEOUT(found(browser, "Shiro"), Wait);
    parent.childJoined();
    QTRY_VERIFY_WITH_TIMEOUT(!found(browser, "Shiro"), Wait);
    parent.childLeft();
    QTRY_VERIFY_WITH_TIMEOUT(found(browser, "Shiro"), Wait);
    parent.ended();
    QTRY_VERIFY_WITH_TIMEOUT(!found(browser, "Shiro"), Wait);
    parent.childLeft();
    QTest::qWait(300);
    QVERIFY(!found(browser, "Shiro"));
  }

  // A program that joins without an address takes the first parent, or
  // the first of the name asked for.
  void finderTakesOne() {
    Announcer rokuro, goro;
    rokuro.announce(QStringLiteral("Rokuro"), 40051);
    goro.announce(QStringLiteral("Goro"), 40052);
    discovery::ParentFinder byName, any;
    QSignalSpy named(&byName, &discovery::ParentFinder::found);
    QSignalSpy first(&any, &discovery::ParentFinder::found);
    QVERIFY(byName.find(QStringLiteral("Goro")));
    QVERIFY(any.find());
    QTRY_COMPARE_WITH_TIMEOUT(named.size(), 1, Wait);
    QCOMPARE(named[0][0].value<Parent>().port, quint16(40052));
    QTRY_COMPARE_WITH_TIMEOUT(first.size(), 1, Wait);
    QVERIFY(QList<quint16>({40051, 40052}).contains(first[0][0].value<Parent>().port));
    // Once found, no more.
    Announcer later;
    later.announce(QStringLiteral("Goro"), 40053);
    QTest::qWait(500);
    QCOMPARE(named.size(), 1);
    QCOMPARE(first.size(), 1);
  }

  // Two parents of one name: the second takes Avahi's alternative, and both
  // are in the list. (Each is waited for by its name: a new search also
  // lists, for a second, the parents the case before withdrew.)
  void sameNameTwice() {
    Browser browser;
    browser.start();
    Announcer first, second;
    first.announce(QStringLiteral("Hanako"), 40011);
    QTRY_VERIFY_WITH_TIMEOUT(!first.announcedName().isEmpty(), Wait);
    second.announce(QStringLiteral("Hanako"), 40012);
    QTRY_COMPARE_WITH_TIMEOUT(second.announcedName(), QStringLiteral("Hanako #2"), Wait);
    QCOMPARE(first.announcedName(), QStringLiteral("Hanako"));
    QTRY_COMPARE_WITH_TIMEOUT(portOf(browser, "Hanako #2"), 40012, Wait);
    QCOMPARE(portOf(browser, "Hanako"), 40011);
  }

  // A name with line breaks, reordering marks and markup arrives as one
  // line of plain text.
  void strangeNameArrivesPlain() {
    Browser browser;
    browser.start();
    Announcer announcer;
    announcer.announce(QString::fromUtf8("<b>x</b>\n\u202Ey"), 40021);
    const QString shown = QString::fromUtf8("<b>x</b>\uFFFD\uFFFDy");
    QTRY_VERIFY_WITH_TIMEOUT(found(browser, shown), Wait);
  }

  // The daemon stops: the list empties and says so; a new search says at
  // once that none is possible; when the daemon is back, the announcement
  // is made again and found again.
  void daemonStopsAndComesBack() {
    Browser browser;
    QSignalSpy unavailable(&browser, &Browser::unavailable);
    QSignalSpy lost(&browser, &Browser::parentLost);
    browser.start();
    Announcer announcer;
    QSignalSpy announcerDown(&announcer, &Announcer::unavailable);
    announcer.announce(QStringLiteral("Jiro"), 40031);
    QTRY_VERIFY_WITH_TIMEOUT(found(browser, "Jiro"), Wait);
    const QString key = found(browser, "Jiro")->key;
    lost.clear();

    QVERIFY(avahi({"-k"}));
    QTRY_COMPARE_WITH_TIMEOUT(unavailable.size(), 1, Wait);
    QCOMPARE(unavailable[0][0].value<Browser::Unavailable>(), Browser::Unavailable::AvahiStopped);
    // (An announcement the test before withdrew may still be leaving the
    // daemon's cache and be lost with it.)
    QVERIFY(std::any_of(lost.cbegin(), lost.cend(), [&](const auto& l) { return l[0].toString() == key; }));
    QVERIFY(browser.parents().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(announcerDown.size(), 1, Wait);

    Browser late;
    QSignalSpy lateUnavailable(&late, &Browser::unavailable);
    QVERIFY(!late.start());
    QCOMPARE(lateUnavailable.size(), 1);
    QCOMPARE(lateUnavailable[0][0].value<Browser::Unavailable>(), Browser::Unavailable::NoAvahi);

    QVERIFY(startAvahi());
    QTRY_VERIFY_WITH_TIMEOUT(found(browser, "Jiro"), Wait);
    QTRY_VERIFY_WITH_TIMEOUT(found(late, "Jiro"), Wait);
    // The daemon shows its own new service before its probing ends.
    QTRY_COMPARE_WITH_TIMEOUT(announcer.announcedName(), QStringLiteral("Jiro"), Wait);
  }
};

QTEST_GUILESS_MAIN(TestDiscoveryLan)
#include "test_discovery_lan.moc"
