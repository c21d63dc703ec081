// A pick's round trip between two main windows over a real loopback socket,
// against two ping-pongs of the same bytes in the same process: one between
// two QTcpSockets that flush each write (as the link hands each message to
// the system at once), and one between two plain non-blocking sockets
// watched by QSocketNotifier (recv and send, nothing more: the least a Qt
// program can do).
//
// Round trip: the child picks a cell; the parent's cell holding that number
// turns blue; the parent then picks (from its event loop, as a click would
// come) and the round trip ends when the child's cell turns blue. A
// ping-pong sends "Send 12" and its zero byte from one socket to the other,
// which reads it and answers "Send 13" and its zero byte from its next pass
// of the event loop, as the parent's pick comes. All wait in the event loop
// as the program does, with TCP_NODELAY as the link has it. Each game holds
// four round trips (no line can be complete by then) and four ping-pongs of
// each kind; the child then starts the next game. Medians over all of them.
//
//   bench_round_trip [GAMES]   (default 200)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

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

  // --- The Qt sockets, flushing ---------------------------------------------------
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
  a.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  b->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  static const char ping[] = "Send 12";
  static const char pong[] = "Send 13";
  // The answer starts from the event loop, as the parent's pick does.
  QObject::connect(b, &QTcpSocket::readyRead, [&] {
    b->readAll();
    QTimer::singleShot(0, b, [&] {
      b->write(pong, sizeof pong);
      b->flush();
    });
  });

  QEventLoop loop;
  QElapsedTimer clock;
  QObject::connect(&a, &QTcpSocket::readyRead, [&] {
    a.readAll();
    loop.quit();
  });

  // --- Plain sockets through QSocketNotifier ---------------------------------------
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof where;
  int pa = -1, pb = -1;
  if (listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
      ::listen(listener, 1) == 0 && ::getsockname(listener, reinterpret_cast<sockaddr*>(&where), &size) == 0) {
    pa = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (pa >= 0 && ::connect(pa, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0)
      pb = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  }
  if (pb < 0) {
    std::fprintf(stderr, "the plain sockets did not connect\n");
    return 1;
  }
  ::close(listener);
  for (int fd : {pa, pb}) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  QSocketNotifier readA(pa, QSocketNotifier::Read), readB(pb, QSocketNotifier::Read);
  char sink[64];
  QObject::connect(&readB, &QSocketNotifier::activated, [&] {
    while (::recv(pb, sink, sizeof sink, 0) > 0) {
    }
    QTimer::singleShot(0, &readB, [&] { (void)::send(pb, pong, sizeof pong, MSG_NOSIGNAL); });
  });
  QObject::connect(&readA, &QSocketNotifier::activated, [&] {
    while (::recv(pa, sink, sizeof sink, 0) > 0) {
    }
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

  std::vector<double> game, qt, plain;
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
      a.flush();
      loop.exec();
      qt.push_back(clock.nsecsElapsed() / 1e3);

      clock.start();
      (void)::send(pa, ping, sizeof ping, MSG_NOSIGNAL);
      loop.exec();
      plain.push_back(clock.nsecsElapsed() / 1e3);
      guard.stop();
    }
  }
  if (timedOut) {
    std::fprintf(stderr, "a round trip did not come back\n");
    return 1;
  }
  ::close(pa);
  ::close(pb);
  const double m = median(game);
  std::printf("a pick's round trip over loopback, median of %zu, beside two socket ping-pongs\n", game.size());
  auto line = [m](const char* baseline, double base, double goal) {
    std::printf("%-26s palvo %8.1f us  %-28s %8.1f us  ratio %.3f  goal <= %.2f  %s\n", "pick round trip", m,
                baseline, base, m / base, goal, m / base <= goal ? "met" : "NOT MET");
  };
  line("plain sockets, notifiers", median(plain), 1.3);
  line("Qt sockets, flushing", median(qt), 1.0);
  return 0;
}
