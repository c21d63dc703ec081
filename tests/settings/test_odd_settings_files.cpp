// A Palvo.ini that is no plain settings file: a FIFO, a link to a device
// that never ends, a file too large to be one. Start-up takes every default
// at once, without waiting and without filling memory, and Save says it
// cannot write the file and leaves it as it is.
//
// Each case loads and saves in a child process, this program started again
// with "--load", so that a load that hangs or eats memory is stopped and
// reported instead of taking the test (or the machine) with it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "base/codec.h"
#include "base/command_error.h"
#include "fake_settings_window.h"
#include "settings/settings_file.h"

namespace {

// The child: what the window's creation loads, one line each, then what
// Save says.
int loadChild(const char* path) {
  const QString file = QString::fromLocal8Bit(path);
  PlayerState state;
  FakeSettingsWindow window;
  settings::FormCreate(state, window, file);
  const QByteArray loaded = QByteArray::number(window.top) + '\n' + QByteArray::number(window.left) + '\n' +
                            state.HostAddress + '\n' + QByteArray::number(state.Port) + '\n' +
                            state.UserName + '\n';
  std::fwrite(loaded.constData(), 1, size_t(loaded.size()), stdout);
  try {
    settings::MenuOptionSaveClick(state, window, file);
    std::fputs("saved", stdout);
  } catch (const CommandError& e) {
    std::fwrite(e.message().constData(), 1, size_t(e.message().size()), stdout);
  }
  return 0;
}

// The child's resident memory in MiB, from /proc.
qint64 residentMiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
  return 0;
}

// The largest settings file read.
constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

const QByteArray Stored = "[Form]\r\nTop=40\r\nLeft=60\r\n[User]\r\nHostAddress=10.1.2.3\r\nPort=2001\r\nUserName=Nodu\r\n";
const QByteArray Defaults = "20\n20\n127.0.0.1\n1000\n\n";

}  // namespace

class TestOddSettingsFiles : public QObject {
  Q_OBJECT
 private slots:
  void loadAndSave_data();
  void loadAndSave();
};

void TestOddSettingsFiles::loadAndSave_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QByteArray>("loaded");  // what the child prints before Save's answer
  QTest::addColumn<bool>("saves");

  QTest::newRow("FIFO") << "fifo" << Defaults << false;
  QTest::newRow("link to /dev/zero") << "/dev/zero" << Defaults << false;
  QTest::newRow("link to /dev/urandom") << "/dev/urandom" << Defaults << false;
  QTest::newRow("directory") << "directory" << Defaults << false;
  QTest::newRow("one byte over 16 MiB") << "over" << Defaults << false;
  QTest::newRow("16 MiB") << "at" << QByteArray("40\n60\n10.1.2.3\n2001\nNodu\n") << true;
}

void TestOddSettingsFiles::loadAndSave() {
  QFETCH(QString, kind);
  QFETCH(QByteArray, loaded);
  QFETCH(bool, saves);

  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath("Palvo.ini");
  const QByteArray name = QFile::encodeName(path);
  QByteArray content;  // a regular file's bytes
  if (kind == "fifo") {
    QVERIFY(::mkfifo(name.constData(), 0600) == 0);
  } else if (kind.startsWith('/')) {
    QVERIFY(QFile::link(kind, path));
  } else if (kind == "directory") {
    QVERIFY(QDir().mkdir(path));
  } else {
    // Our keys first, then comment lines up to the size.
    const qint64 size = MaxFileBytes + (kind == "over" ? 1 : 0);
    content = Stored;
    content += QByteArray(size - content.size() - 2, ';') + "\r\n";
    QCOMPARE(content.size(), size);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
  }

  QProcess child;
  child.start(QCoreApplication::applicationFilePath(), {"--load", path});
  QVERIFY(child.waitForStarted());
  QElapsedTimer clock;
  clock.start();
  qint64 peakMiB = 0;
  while (!child.waitForFinished(10)) {
    peakMiB = std::max(peakMiB, residentMiB(child.processId()));
    if (clock.elapsed() > 10000 || peakMiB > 1024) {
      child.kill();
      child.waitForFinished();
      QFAIL(qPrintable(QStringLiteral("the child still loads after %1 ms, holding %2 MiB")
                           .arg(clock.elapsed())
                           .arg(peakMiB)));
    }
  }
  const QByteArray err = child.readAllStandardError();
  QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, err.constData());
  const QByteArray out = child.readAllStandardOutput();
  QCOMPARE(out.left(loaded.size()), loaded);
  const QByteArray said = out.mid(loaded.size());
  QCOMPARE(said, saves ? QByteArray("saved") : name + sjis(" に書き込めません"));

  // What was there is there still.
  const QFileInfo after(path);
  if (kind == "fifo") {
    struct stat st {};
    QVERIFY(::lstat(name.constData(), &st) == 0 && S_ISFIFO(st.st_mode));
  } else if (kind.startsWith('/')) {
    QCOMPARE(after.symLinkTarget(), kind);
  } else if (kind == "directory") {
    QVERIFY(after.isDir());
  } else if (!saves) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == content);
  }
  QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
           QStringList{"Palvo.ini"});
}

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--load") == 0) return loadChild(argv[2]);
  QCoreApplication app(argc, argv);
  TestOddSettingsFiles test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "test_odd_settings_files.moc"
