// How much processor time a send costs while the connection takes nothing.
// The send keeps offering its bytes for a little over a second before it
// gives up; it must wait for room, not spin. Prints the processor time
// spent against the wall time for:
//   - a connection whose peer reads nothing and whose buffers are full,
//   - a connection that is not open (a child still connecting),
//   - a busy loop of the same length (the baseline a spinning send would cost).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/resource.h>

#include <cstdio>

#include "link/connection.h"
#include "link/send_text.h"

namespace {

double cpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

struct Figure {
  double cpu, wall;
};

template <class F>
Figure measure(F&& f) {
  QElapsedTimer wall;
  const double c0 = cpuMs();
  wall.start();
  f();
  return {cpuMs() - c0, double(wall.elapsed())};
}

// The goal: a failed send costs under 0.5% of the processor a busy loop of
// the same time takes.
void print(const char* what, Figure f, Figure baseline, bool ok) {
  const double ratio = (f.cpu / f.wall) / (baseline.cpu / baseline.wall);
  std::printf("%-34s cpu %7.1f ms  wall %7.1f ms  vs busy loop %.4f (%.2f%%)  goal < 0.5%%  %s%s\n", what,
              f.cpu, f.wall, ratio, 100 * ratio, ratio < 0.005 ? "met" : "NOT MET",
              ok ? "" : "  (the send did not fail as expected)");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QByteArray text = "Send 12";

  // Baseline: spin for as long as a failing send lasts.
  const Figure spin = measure([] {
    QElapsedTimer t;
    t.start();
    unsigned long n = 0;
    while (t.elapsed() <= SendTimeLimitMs) n = n + 1;
    std::fprintf(stderr, "%s", n == 0 ? " " : "");
  });

  // A peer that accepts the connection and never reads from it.
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  TcpConnection stuck;
  stuck.connectTo(Ipv4::localHost(), server.serverPort());
  QElapsedTimer t;
  t.start();
  while (!stuck.isConnected() && t.elapsed() < 5000) app.processEvents(QEventLoop::AllEvents, 10);
  // The peer's socket takes at most a little and then nothing: the system's
  // buffers fill up behind it.
  while (!server.hasPendingConnections() && t.elapsed() < 5000) app.processEvents(QEventLoop::AllEvents, 10);
  QTcpSocket* peer = server.nextPendingConnection();
  if (peer) peer->setReadBufferSize(1024);
  // Fill the system's buffers until nothing more is taken.
  const QByteArray chunk(16 * 1024, 'x');
  // The system goes on moving bytes to the peer's side for a while (and
  // grows its buffers): full is when nothing was taken for half a second.
  t.restart();
  qint64 lastTaken = 0;
  while (t.elapsed() - lastTaken < 500 && t.elapsed() < 20000) {
    if (stuck.send(chunk.constData(), chunk.size()) > 0) {
      lastTaken = t.elapsed();
    } else {
      app.processEvents(QEventLoop::AllEvents, 2);
      QThread::msleep(2);
    }
  }
  std::printf("connected %d, full after %lld ms of filling\n", stuck.isConnected(),
              static_cast<long long>(t.elapsed()));
  bool failed = false;
  const Figure full = measure([&] { failed = !sendText(&stuck, text, systemTicks); });
  print("peer reads nothing, buffers full", full, spin, failed);

  TcpConnection unopened;
  const Figure closed = measure([&] { failed = !sendText(&unopened, text, systemTicks); });
  print("connection not open", closed, spin, failed);
  std::printf("%-34s cpu %7.1f ms  wall %7.1f ms\n", "busy loop (baseline)", spin.cpu, spin.wall);
  return 0;
}
