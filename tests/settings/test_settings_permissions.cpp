// Save as an ordinary user: into a directory or over a file that user may
// not write, and a Save that runs out of room part-way. The former file
// stays whole every time.
//
// Each case runs Save in one child process, this program started again with
// "--save", as user and group 65534 (setpriv); the test itself may run as
// root, as CI does. The child may be limited to a file size, so that a
// write stops part-way through the file.
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "base/codec.h"
#include "base/command_error.h"
#include "fake_settings_window.h"
#include "settings/settings_file.h"

namespace {

constexpr uid_t Nobody = 65534;

// The child: Save into path, with writes beyond fileSizeLimit bytes refused
// (0: no limit). Prints the error's text; exit code 0 saved, 3 refused.
int saveChild(const char* path, long fileSizeLimit) {
  if (fileSizeLimit > 0) {
    // Past the limit a write fails with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
  }
  PlayerState state;
  state.HostAddress = "10.0.0.1";
  state.Port = 2001;
  state.UserName = "Nodu";
  FakeSettingsWindow window;
  window.top = 110;
  window.left = 200;
  try {
    settings::MenuOptionSaveClick(state, window, QString::fromLocal8Bit(path));
  } catch (const CommandError& e) {
    std::fwrite(e.message().constData(), 1, size_t(e.message().size()), stdout);
    return 3;
  }
  return 0;
}

const QByteArray Stored = "[Form]\r\nTop=1\r\nLeft=2\r\n[User]\r\nHostAddress=h\r\nPort=5\r\nUserName=old\r\n";
const QByteArray Saved =
    "[Form]\r\nTop=110\r\nLeft=200\r\n[User]\r\nHostAddress=10.0.0.1\r\nPort=2001\r\nUserName=Nodu\r\n";

}  // namespace

class TestSettingsPermissions : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void save_data();
  void save();

 private:
  QString setpriv_;
};

void TestSettingsPermissions::initTestCase() {
  setpriv_ = QStandardPaths::findExecutable("setpriv");
  if (setpriv_.isEmpty()) QSKIP("setpriv is not installed");
  if (geteuid() != 0) QSKIP("changing to another user needs root");
}

void TestSettingsPermissions::save_data() {
  QTest::addColumn<bool>("dirWritable");
  QTest::addColumn<int>("fileMode");  // the file is root's; 0: no file
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<int>("fileSizeLimit");
  QTest::addColumn<QByteArray>("after");  // empty: the Save fails

  // The case that must work, so the failures below are the user's rights.
  QTest::newRow("own directory, no file") << true << 0 << QByteArray() << 0 << Saved;
  QTest::newRow("own directory, file others may write") << true << 0666 << Stored << 0 << Saved;
  QTest::newRow("read-only directory, no file") << false << 0 << QByteArray() << 0 << QByteArray();
  QTest::newRow("read-only directory, file the user may write")
      << false << 0666 << Stored << 0 << QByteArray();
  QTest::newRow("read-only file") << true << 0444 << Stored << 0 << QByteArray();
  QTest::newRow("unreadable file") << true << 0600 << Stored << 0 << QByteArray();

  // The file is just under the limit: "Top=110" still fits, the longer
  // "Left=200" makes the new file one byte too long, and that write stops
  // at the limit. Top stays written; the rest of the file stays as it was.
  QByteArray padded = "[Form]\r\nTop=1\r\nLeft=2\r\n; ";
  const QByteArray user = "\r\n[User]\r\nPort=5\r\n";
  const int limit = 64 * 1024;
  padded += QByteArray(limit - 3 - padded.size() - user.size(), 'x') + user;
  QByteArray partWay = padded;
  partWay.replace("Top=1\r\n", "Top=110\r\n");
  QTest::newRow("file size limit reached part-way")
      << true << 0666 << padded << limit << QByteArray("partly:" + partWay);
}

void TestSettingsPermissions::save() {
  QFETCH(bool, dirWritable);
  QFETCH(int, fileMode);
  QFETCH(QByteArray, before);
  QFETCH(int, fileSizeLimit);
  QFETCH(QByteArray, after);

  QTemporaryDir top;
  QVERIFY(top.isValid());
  QVERIFY(::chmod(QFile::encodeName(top.path()).constData(), 0755) == 0);
  // The child runs a copy of this program the other user may reach.
  const QString program = top.filePath("child");
  QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
  QVERIFY(::chmod(QFile::encodeName(program).constData(), 0755) == 0);
  const QString dir = top.filePath("settings");
  QVERIFY(QDir().mkdir(dir));
  const QByteArray dirName = QFile::encodeName(dir);
  QVERIFY(::chmod(dirName.constData(), 0755) == 0);
  if (dirWritable) QVERIFY(::chown(dirName.constData(), Nobody, Nobody) == 0);
  const QString path = dir + "/Palvo.ini";
  if (fileMode) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(before), before.size());
    file.close();
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)) == 0);
  }

  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("LSAN_OPTIONS");  // its suppressions file may be out of the user's reach
  env.insert("ASAN_OPTIONS", "detect_leaks=0");
  child.setProcessEnvironment(env);
  child.setWorkingDirectory(top.path());
  child.start(setpriv_, {"--reuid=65534", "--regid=65534", "--clear-groups", program, "--save", path,
                         QString::number(fileSizeLimit)});
  QVERIFY(child.waitForFinished(60000));
  const QByteArray out = child.readAllStandardOutput();
  const QByteArray err = child.readAllStandardError();
  QFile file(path);
  const QByteArray now = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();

  if (!after.isEmpty() && !after.startsWith("partly:")) {
    // setpriv could not start the program: a temporary folder mounted noexec.
    if (child.exitCode() >= 126 && err.contains("execute")) QSKIP(err.constData());
    QVERIFY2(child.exitCode() == 0, (out + err).constData());
    QCOMPARE(now, after);
    return;
  }
  QVERIFY2(child.exitCode() == 3, (out + err).constData());
  QCOMPARE(out, QFile::encodeName(path) + sjis(" に書き込めません"));
  QCOMPARE(now, after.isEmpty() ? before : after.mid(7));
  QCOMPARE(QFileInfo(path).exists(), fileMode != 0);
  // No temporary file is left beside it.
  const QStringList left = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  QCOMPARE(left, fileMode ? QStringList{"Palvo.ini"} : QStringList{});
}

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--save") == 0) return saveChild(argv[2], std::atol(argv[3]));
  QCoreApplication app(argc, argv);
  TestSettingsPermissions test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "test_settings_permissions.moc"
