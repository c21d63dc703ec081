#pragma once
// Two main windows of the benchmarks, playing over loopback: boxes that
// close at once, a window that tells when a cell turns blue (an opponent's
// pick arrived) and when its card is dealt, and the event loop run until
// something has happened.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "app/main_form.h"
#include "app/message_boxes.h"
#include "link/link.h"

namespace bench {

// Boxes that close at once.
class SilentBoxes : public MessageBoxes {
 protected:
  void present(BoxKind, const QByteArray&, const QByteArray&) override {}
  QByteArray presentInput(const QByteArray&, const QByteArray&, const QByteArray& d) override { return d; }
};

class Window : public TMainForm {
 public:
  explicit Window(MessageBoxes& boxes) : TMainForm(boxes) {}
  std::function<void()> onBlue;  // a cell turned blue: an opponent's pick arrived
  std::function<void()> onDealt;
  void cellMarked(int index, int32_t mark) override {
    TMainForm::cellMarked(index, mark);
    if (mark == MarkOpponent && onBlue) onBlue();
  }
  void cardDealt(const std::array<int32_t, CellCount>& numbers) override {
    TMainForm::cardDealt(numbers);
    if (onDealt) onDealt();
  }
  // Picks a free cell of the own card, any one.
  void pickFree() {
    int free[CellCount];
    int n = 0;
    for (int i = 0; i < CellCount; ++i)
      if (state.CardMarks[i] == MarkFree) free[n++] = i;
    if (n > 0) LNumberDblClick(CardCells()[free[std::uniform_int_distribution<int>(0, n - 1)(random)]]);
  }
  std::mt19937 random{12345};
};

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs the event loop, as the program waits in it, until done() or ms have
// passed; false on timeout. done() is looked at every millisecond.
inline bool waitFor(const std::function<bool()>& done, int ms = 5000) {
  if (done()) return true;
  QEventLoop loop;
  QTimer look;
  QElapsedTimer t;
  t.start();
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (done() || t.elapsed() > ms) loop.quit();
  });
  look.start(1);
  loop.exec();
  return done();
}

// Makes parent the parent on a free loopback port and child its child;
// false when they have not exchanged names within five seconds.
inline bool connectWindows(Window& parent, Window& child) {
  for (Window* w : {&parent, &child}) {
    w->setHostAddressCaption("127.0.0.1");
    w->link->setListenAddress(Ipv4::localHost());
    w->link->setAnyPortAllowed(true);
    w->state.Port = 0;
  }
  parent.setNameCaption("Oya");
  child.setNameCaption("Ko");
  parent.runCommand([&] { parent.MenuOyaClick(); });
  child.state.Port = parent.link->listeningPort();
  child.runCommand([&] { child.MenuKoClick(); });
  return waitFor([&] { return !parent.state.OpponentName.isEmpty() && !child.state.OpponentName.isEmpty(); });
}

}  // namespace bench
