// Where "Palvo.ini" goes: beside a program run from its build or an
// unpacked folder, in the user's configuration folder when the program is
// installed or cannot write beside itself.
#include <QTemporaryDir>
#include <QtTest>

#include "settings/settings_path.h"

class TestSettingsPath : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void place_data();
  void place();

 private:
  QTemporaryDir dir_;
};

void TestSettingsPath::initTestCase() {
  QVERIFY(dir_.isValid());
  // An unpacked folder, a folder installed under some prefix, and a "bin"
  // folder that is no installation.
  QVERIFY(QDir(dir_.path()).mkpath("unpacked"));
  QVERIFY(QDir(dir_.path()).mkpath("prefix/bin"));
  QVERIFY(QDir(dir_.path()).mkpath("prefix/share/applications"));
  QFile entry(dir_.filePath("prefix/share/applications/palvo.desktop"));
  QVERIFY(entry.open(QIODevice::WriteOnly));
  QVERIFY(QDir(dir_.path()).mkpath("other/bin"));
  QVERIFY(QFile::link(dir_.filePath("prefix/bin"), dir_.filePath("linked-bin")));
}

void TestSettingsPath::place_data() {
  QTest::addColumn<QString>("programDir");
  QTest::addColumn<bool>("writable");
  QTest::addColumn<QString>("installBinDir");
  QTest::addColumn<bool>("inConfig");
  QTest::newRow("build folder") << "unpacked" << true << "/usr/bin" << false;
  QTest::newRow("unwritable folder") << "unpacked" << false << "/usr/bin" << true;
  QTest::newRow("the install folder") << "unpacked" << true << "unpacked" << true;
  QTest::newRow("install folder, trailing slash") << "unpacked" << true << "unpacked/" << true;
  QTest::newRow("another prefix") << "prefix/bin" << true << "/usr/bin" << true;
  QTest::newRow("another prefix, through a link") << "linked-bin" << true << "" << true;
  QTest::newRow("bin without an entry") << "other/bin" << true << "/usr/bin" << false;
}

void TestSettingsPath::place() {
  QFETCH(QString, programDir);
  QFETCH(bool, writable);
  QFETCH(QString, installBinDir);
  QFETCH(bool, inConfig);
  const QString dir = dir_.filePath(programDir);
  const QString bin = installBinDir.startsWith('/') || installBinDir.isEmpty()
                          ? installBinDir
                          : dir_.filePath(installBinDir);
  const QString config = dir_.filePath("home/.config");
  const QString expected = inConfig ? config + "/Palvo/Palvo.ini" : dir + "/Palvo.ini";
  QCOMPARE(settings::settingsPathFor(dir, writable, bin, config), expected);
}

QTEST_GUILESS_MAIN(TestSettingsPath)
#include "test_settings_path.moc"
