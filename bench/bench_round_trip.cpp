// A pick's round trip between two main windows over a real loopback socket,
// against a raw Qt socket ping-pong of the same bytes in the same process.
//
// Round trip: the child picks a cell; the parent's cell holding that number
// turns blue; the parent then picks (from its event loop, as a click would
// come) and the round trip ends when the child's cell turns blue. The
// baseline sends "Send 12" and its zero byte from one QTcpSocket to the
// other, which reads it and answers "Send 13" and its zero byte from its
// next pass of the event loop, as the parent's pick comes. Both wait in the
// event loop as the program does. Each game holds four
// round trips (no line can be complete by then) and four ping-pongs; the
// child then starts the next game. Medians over all of them.
//
//   bench_round_trip [GAMES]   (default 200)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "two_windows.h"

using namespace bench;

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int games = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

  // --- The two windows, the parent listening on loopback ---------------------
  SilentBoxes parentBoxes, childBoxes;
  Window parent(parentBoxes), child(childBoxes);
  if (!connectWindows(parent, child)) {
    std::fprintf(stderr, "the windows did not connect\n");
    return 1;
  }

  // --- The raw sockets -----------------------------------------------------------
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  QTcpSocket a;
  a.connectToHost(QHostAddress::LocalHost, server.serverPort());
  waitFor([&] { return server.hasPendingConnections(); });
  QTcpSocket* b = server.nextPendingConnection();
  if (!b || !waitFor([&] { return a.state() == QAbstractSocket::ConnectedState; })) {
    std::fprintf(stderr, "the raw sockets did not connect\n");
    return 1;
  }
  static const char ping[] = "Send 12";
  static const char pong[] = "Send 13";
  // The answer starts from the event loop, as the parent's pick does.
  QObject::connect(b, &QTcpSocket::readyRead, [&] {
    b->readAll();
    QTimer::singleShot(0, b, [&] { b->write(pong, sizeof pong); });
  });

  QEventLoop loop;
  QElapsedTimer clock;
  QObject::connect(&a, &QTcpSocket::readyRead, [&] {
    a.readAll();
    loop.quit();
  });
  parent.onBlue = [&] { QTimer::singleShot(0, &parent, [&] { parent.pickFree(); }); };
  child.onBlue = [&] { loop.quit(); };
  bool parentDealt = false;
  parent.onDealt = [&] { parentDealt = true; };
  QTimer guard;  // a lost message would otherwise stop the benchmark forever
  guard.setSingleShot(true);
  bool timedOut = false;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    timedOut = true;
    loop.quit();
  });

  std::vector<double> game, raw;
  for (int g = 0; g < games && !timedOut; ++g) {
    parentDealt = false;
    child.runCommand([&] { child.MenuStartClick(); });
    if (!waitFor([&] { return parentDealt; })) {
      std::fprintf(stderr, "the parent did not deal\n");
      return 1;
    }
    for (int r = 0; r < 4 && !timedOut; ++r) {
      guard.start(5000);
      clock.start();
      child.pickFree();
      loop.exec();
      game.push_back(clock.nsecsElapsed() / 1e3);

      clock.start();
      a.write(ping, sizeof ping);
      loop.exec();
      raw.push_back(clock.nsecsElapsed() / 1e3);
      guard.stop();
    }
  }
  if (timedOut) {
    std::fprintf(stderr, "a round trip did not come back\n");
    return 1;
  }
  const double m = median(game), base = median(raw);
  std::printf("a pick's round trip over loopback, median of %zu, beside a raw socket ping-pong\n", game.size());
  std::printf("%-26s palvo %8.1f us  baseline %8.1f us  ratio %.3f  goal <= 1.20  %s\n", "pick round trip", m,
              base, m / base, m / base <= 1.2 ? "met" : "NOT MET");
  return 0;
}
