// Start-up with a large settings file against start-up without one.
//
// Starts this program again as a child that creates the main window (whose
// creation loads "Palvo.ini"), shows it and reports when its first paint
// arrives, counted from just before the child was started. Prints the median
// of that for:
//   - no settings file (the baseline),
//   - a 10 MB file of short key lines in other sections, ours at its end,
//   - a 10 MB file of blank lines, ours at its end,
//   - a 10 MB file whose own section holds the 10 MB of key lines before ours,
// each with its ratio to the baseline (the goal is at most 2). Then, in this
// process, the settings load alone (what the window's creation does with
// the file) and the Save command, which writes five keys, each on its own.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/main_form.h"
#include "app/message_boxes.h"
#include "game/player_state.h"
#include "settings/settings_file.h"

namespace {

constexpr qsizetype FileBytes = 10 * 1024 * 1024;
constexpr int Runs = 7;

qint64 monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

const QByteArray Form = "[Form]\r\nTop=40\r\nLeft=60\r\n";
const QByteArray UserKeys = "HostAddress=192.168.1.5\r\nPort=2001\r\nUserName=Nodu\r\n";
const QByteArray User = "[User]\r\n" + UserKeys;

QByteArray keyLines(qsizetype bytes, bool sections) {
  QByteArray data;
  data.reserve(bytes);
  for (int section = 0; data.size() < bytes; ++section) {
    if (sections) data += "[Other" + QByteArray::number(section) + "]\r\n";
    for (int k = 0; k < 1000 && data.size() < bytes; ++k) data += "k" + QByteArray::number(k) + "=v\r\n";
  }
  return data;
}

QByteArray blankLines(qsizetype bytes) {
  QByteArray data;
  data.reserve(bytes);
  while (data.size() < bytes) data += "\r\n";
  return data;
}

// Sees the first paint of the window or any widget in it.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(QWidget* window) : window_(window) {}
  bool painted = false;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && o->isWidgetType() &&
        static_cast<QWidget*>(o)->window() == window_)
      painted = true;
    return false;
  }

 private:
  QWidget* window_;
};

// The child: start-up to the first paint, counted from startedNs.
int child(int argc, char** argv, const QString& path, qint64 startedNs) {
  QApplication app(argc, argv);
  settings::setSettingsFilePath(path);
  QtMessageBoxes boxes;
  TMainForm form(boxes);
  FirstPaint paint(&form);
  app.installEventFilter(&paint);
  form.show();
  QElapsedTimer t;
  t.start();
  while (!paint.painted && t.elapsed() < 60000) app.processEvents(QEventLoop::AllEvents, 5);
  if (!paint.painted) return 1;
  std::printf("%.3f\n", (monotonicNs() - startedNs) / 1e6);
  return 0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double medianStartUp(const QString& self, const QString& path) {
  std::vector<double> ms;
  for (int i = 0; i <= Runs; ++i) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 started = monotonicNs();
    p.start(self, {"--start", path, QString::number(started)});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return -1;
    if (i > 0) ms.push_back(p.readAllStandardOutput().trimmed().toDouble());  // the first warms caches
  }
  return median(ms);
}

struct StubWindow : SettingsWindow {
  int top = 0, left = 0;
  QByteArray name, host;
  int windowTop() const override { return top; }
  int windowLeft() const override { return left; }
  void setWindowTop(int t) override { top = t; }
  void setWindowLeft(int l) override { left = l; }
  bool windowStateNormal() const override { return true; }
  QByteArray nameCaption() const override { return name; }
  QByteArray hostAddressCaption() const override { return host; }
  void setNameCaption(const QByteArray& c) override { name = c; }
  void setHostAddressCaption(const QByteArray& c) override { host = c; }
};

void put(const QString& path, const QByteArray& data) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) std::perror("write");
}

template <class F>
double medianMs(int runs, F&& f) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    f();
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  return median(ms);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc == 4 && std::strcmp(argv[1], "--start") == 0)
    return child(argc, argv, QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());

  QCoreApplication app(argc, argv);
  const QString self = QCoreApplication::applicationFilePath();
  QTemporaryDir dir;
  const QString none = dir.filePath("none/Palvo.ini");
  const QString big = dir.filePath("Palvo.ini");
  struct Shape {
    const char* name;
    QByteArray data;
  };
  const qsizetype rest = FileBytes - Form.size() - User.size();
  const Shape shapes[] = {
      {"10 MB, short lines in other sections", keyLines(rest, true) + Form + User},
      {"10 MB, blank lines", blankLines(rest) + Form + User},
      {"10 MB, short lines in its own section", Form + "[User]\r\n" + keyLines(rest, false) + UserKeys},
  };

  std::printf("start-up to the first paint of the main window, median of %d runs:\n", Runs);
  const double base = medianStartUp(self, none);
  std::printf("  %-40s %8.1f ms\n", "without Palvo.ini", base);
  std::fflush(stdout);
  for (const Shape& s : shapes) {
    put(big, s.data);
    const double ms = medianStartUp(self, big);
    std::printf("  %-40s %8.1f ms  ratio %.2f (goal <= 2)\n", s.name, ms, ms / base);
    std::fflush(stdout);
  }

  std::printf("in this process, median of 5:\n");
  std::printf("  %-40s %8s %12s\n", "", "load", "Save");
  for (const Shape& s : shapes) {
    put(big, s.data);
    const double load = medianMs(5, [&] {
      PlayerState state;
      StubWindow window;
      settings::FormCreate(state, window, big);
    });
    const double save = medianMs(5, [&] {
      PlayerState state;
      state.HostAddress = "10.0.0.1";
      state.Port = 50000;
      state.UserName = "Taro";
      StubWindow window;
      settings::MenuOptionSaveClick(state, window, big);
    });
    std::printf("  %-40s %6.1f ms %9.1f ms\n", s.name, load, save);
  }
  return 0;
}
