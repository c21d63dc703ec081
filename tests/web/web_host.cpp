// The host's window for the browser tests: a main window that is the
// parent, its boxes recorded instead of waiting, driven by lines on
// standard input and telling what it shows on standard output:
//
//   parent          becomes the parent on 127.0.0.1 at a free port: "port N"
//   pick N          double-clicks the cell holding N
//   start           the Start command
//   chat TEXT       the Message command, typing TEXT
//   state           "state TURN OVER" then the marks of the cells holding 1..25
//   card            "card" then the numbers of the card, row by row
//   end             ends the role (closes the parent's sockets)
//   quit
//
// Events: "box TEXT" (line feeds as \n), "blue N T W" when the cell holding N
// turns blue, T then W the monotonic and the wall clock in nanoseconds.
#include <QApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "app/main_form.h"
#include "base/codec.h"
#include "common/recording_boxes.h"
#include "link/link.h"

namespace {

qint64 clockNs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

class HostForm : public TMainForm {
 public:
  using TMainForm::TMainForm;
  void cellMarked(int index, int32_t mark) override {
    TMainForm::cellMarked(index, mark);
    if (mark == MarkOpponent && index >= 0 && index < CellCount)
      say(QStringLiteral("blue %1 %2 %3")
              .arg(state.CardNumbers[index])
              .arg(clockNs(CLOCK_MONOTONIC))
              .arg(clockNs(CLOCK_REALTIME)));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  RecordingBoxes boxes;
  boxes.onShow = [](const RecordedBox& box) {
    say(QStringLiteral("box ") + codec::toDisplay(box.text).replace(QLatin1Char('\n'), QLatin1String("\\n")));
  };
  HostForm form(boxes);
  form.setNameCaption(sjis("ホスト"));
  form.link->setListenAddress(Ipv4::localHost());
  form.link->setAnyPortAllowed(true);
  form.state.Port = 0;

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QByteArray pending;
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      app.quit();
      return;
    }
    pending.append(buffer, n);
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
      const QString line = QString::fromUtf8(pending.left(end));
      pending.remove(0, end + 1);
      const QString word = line.section(QLatin1Char(' '), 0, 0);
      const QString rest = line.section(QLatin1Char(' '), 1);
      if (word == QLatin1String("parent")) {
        form.runCommand([&] { form.MenuOyaClick(); });
        say(QStringLiteral("port %1").arg(form.link->listeningPort()));
      } else if (word == QLatin1String("pick")) {
        const int number = rest.toInt();
        for (int i = 0; i < CellCount; ++i)
          if (form.state.CardNumbers[i] == number) form.LNumberDblClick(form.CardCells()[i]);
      } else if (word == QLatin1String("start")) {
        form.runCommand([&] { form.MenuStartClick(); });
      } else if (word == QLatin1String("chat")) {
        boxes.inputAnswers.append(*codec::fromDisplay(rest));
        form.runCommand([&] { form.MenuMessageClick(); });
      } else if (word == QLatin1String("state")) {
        QString marks;
        for (int number = 1; number <= CellCount; ++number)
          for (int i = 0; i < CellCount; ++i)
            if (form.state.CardNumbers[i] == number)
              marks += QStringLiteral(" %1").arg(form.state.CardMarks[i]);
        say(QStringLiteral("state %1 %2%3")
                .arg(int(form.state.MyTurn))
                .arg(int(form.state.GameOver))
                .arg(marks));
      } else if (word == QLatin1String("card")) {
        QString numbers;
        for (int i = 0; i < CellCount; ++i) numbers += QStringLiteral(" %1").arg(form.state.CardNumbers[i]);
        say(QStringLiteral("card") + numbers);
      } else if (word == QLatin1String("end")) {
        form.link->endRole();
        say(QStringLiteral("ended"));
      } else if (word == QLatin1String("quit")) {
        app.quit();
      }
    }
  });
  return app.exec();
}
