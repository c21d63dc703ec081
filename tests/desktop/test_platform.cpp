// The platform plugin asked for: X11 where a Wayland session offers it too,
// the user's own choice always kept.
#include <QtTest>

#include "desktop/platform.h"

// One slot checks the pure choice from given values; the other checks that the process environment
// is written only when a choice is made.
class TestPlatform : public QObject {
  Q_OBJECT
 private slots:
  void choice_data();
  void choice();
  void environmentIsSetOnlyWhenPreferred_data();
  void environmentIsSetOnlyWhenPreferred();
};

// The columns are QT_QPA_PLATFORM, WAYLAND_DISPLAY and DISPLAY; an empty expected value means
// preferredPlatform leaves the platform as it is.
void TestPlatform::choice_data() {
  QTest::addColumn<QByteArray>("qpa");
  QTest::addColumn<QByteArray>("wayland");
  QTest::addColumn<QByteArray>("display");
  QTest::addColumn<QByteArray>("expected");
  // Only when a Wayland and an X11 display both exist and no plugin was named is xcb put first,
  // with wayland kept as the fallback in the list.
  QTest::newRow("wayland with xwayland") << QByteArray() << QByteArray("wayland-0")
                                         << QByteArray(":0") << QByteArray("xcb;wayland");
  QTest::newRow("wayland only") << QByteArray() << QByteArray("wayland-0") << QByteArray()
                                << QByteArray();
  QTest::newRow("x11 only") << QByteArray() << QByteArray() << QByteArray(":0") << QByteArray();
  QTest::newRow("no display") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
  QTest::newRow("user chose wayland") << QByteArray("wayland") << QByteArray("wayland-0")
                                      << QByteArray(":0") << QByteArray();
  QTest::newRow("user chose offscreen") << QByteArray("offscreen") << QByteArray("wayland-0")
                                        << QByteArray(":0") << QByteArray();
  // A value of one space counts as no choice, giving the same result as unset; DISPLAY ":1" shows
  // that the display number does not matter.
  QTest::newRow("blank choice is none") << QByteArray(" ") << QByteArray("wayland-0")
                                        << QByteArray(":1") << QByteArray("xcb;wayland");
}

void TestPlatform::choice() {
  QFETCH(QByteArray, qpa);
  QFETCH(QByteArray, wayland);
  QFETCH(QByteArray, display);
  QFETCH(QByteArray, expected);
  QCOMPARE(desktop::preferredPlatform(qpa, wayland, display), expected);
}

void TestPlatform::environmentIsSetOnlyWhenPreferred_data() {
  QTest::addColumn<QByteArray>("qpa");
  QTest::addColumn<QByteArray>("expected");
  QTest::newRow("unset") << QByteArray() << QByteArray("xcb;wayland");
  QTest::newRow("chosen") << QByteArray("wayland-egl") << QByteArray("wayland-egl");
}

// This changes the process environment, so the three variables are saved first and written back
// before QCOMPARE, which returns from the slot on failure and would otherwise leave them changed
// for later rows and tests.
void TestPlatform::environmentIsSetOnlyWhenPreferred() {
  QFETCH(QByteArray, qpa);
  QFETCH(QByteArray, expected);
  const QByteArray saved[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"),
                              qgetenv("DISPLAY")};
  qputenv("WAYLAND_DISPLAY", "wayland-0");
  qputenv("DISPLAY", ":0");
  // An empty qpa removes the variable rather than setting it empty, so the unset case is the real
  // one.
  if (qpa.isEmpty()) qunsetenv("QT_QPA_PLATFORM");
  else qputenv("QT_QPA_PLATFORM", qpa);
  // Takes no arguments: it reads and writes the environment itself, which is why the variables are
  // set above.
  desktop::preferX11OnWayland();
  const QByteArray got = qgetenv("QT_QPA_PLATFORM");
  qputenv("QT_QPA_PLATFORM", saved[0]);
  qputenv("WAYLAND_DISPLAY", saved[1]);
  qputenv("DISPLAY", saved[2]);
  QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "test_platform.moc"
