// Hostile peers at scale against a parent whose player is away (its boxes
// stay open until answered), and a parent that runs out of descriptors.
// The peers run on a thread of their own over plain sockets, so they go on
// while the parent's boxes hold its event loop. Figures are printed.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "link/connection.h"
#include "players.h"
#include "settings/settings_file.h"

namespace {

const QByteArray Taro = sjis("太郎");
const QByteArray Hanako = sjis("花子");

std::atomic<int> lastDialError{0};

// A plain blocking socket connected to 127.0.0.1:port; -1 on failure.
int dial(quint16 port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  // A listener that takes nothing more fails the attempt instead of
  // holding it.
  const timeval limit{5, 0};
  ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    lastDialError = errno;
    ::close(s);
    return -1;
  }
  return s;
}

void resetAndClose(int s) {
  const linger l{1, 0};
  ::setsockopt(s, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  ::close(s);
}

// Sends all of bytes unless the peer holds them back for longer than the
// socket's send timeout: the flood then stops there.
size_t sendUntilHeld(int s, const QByteArray& bytes) {
  const timeval limit{3, 0};
  ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  size_t sent = 0;
  while (sent < size_t(bytes.size())) {
    const ssize_t n = ::send(s, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += size_t(n);
  }
  return sent;
}

long peakMemoryKiB() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

double processorSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The child starts a game and both sides pick the first free number of
// their own card whenever it is their turn, to the game's end. (A peer's
// Send messages may have left the parent's turn on before the game.)
void playWholeGame(Player& parent, Player& child) {
  QTRY_VERIFY(child.form.MenuStart->isEnabled());
  child.command(&TMainForm::MenuStartClick);
  QTRY_VERIFY(parent.state.CardBuilt && !parent.state.GameOver);
  for (int pick = 0; pick < 2 * CellCount; ++pick) {
    QTRY_VERIFY(child.state.MyTurn || parent.state.MyTurn || child.state.GameOver ||
                parent.state.GameOver);
    if (child.state.GameOver || parent.state.GameOver) break;
    Player& mover = child.state.MyTurn ? child : parent;
    int cell = 0;
    while (cell < CellCount && mover.state.CardMarks[cell] != 0) ++cell;
    if (cell == CellCount) break;
    mover.form.LNumberDblClick(mover.form.CardCells()[cell]);
  }
  QTRY_VERIFY(child.state.GameOver && parent.state.GameOver);
}

}  // namespace

class TestScaleWindows : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void absentParentUnderFlood();
  void outOfDescriptors();

 private:
  QTemporaryDir dir_;
};

void TestScaleWindows::initTestCase() {
  QVERIFY(dir_.isValid());
  settings::setSettingsFilePath(dir_.filePath("Palvo.ini"));
}

void TestScaleWindows::absentParentUnderFlood() {
  Player parent(Hanako);
  parent.becomeParent();
  const quint16 port = parent.form.link->listeningPort();
  const long memoryBefore = peakMemoryKiB();

  // The player is away: every box stays open, its loop running, until the
  // flood is over.
  std::atomic<bool> peersDone{false};
  bool answered = false;
  int depth = 0;
  int deepest = 0;
  QTimer answer;
  answer.setInterval(50);
  // However the peers fare, the player comes back in the end, so that the
  // test reports instead of waiting inside a box for ever.
  QElapsedTimer away;
  away.start();
  constexpr qint64 LongestAbsence = 180000;
  parent.boxes.onShow = [&](const RecordedBox&) {
    ++depth;
    deepest = std::max(deepest, depth);
    if (!answered) {
      QEventLoop wait;
      QObject::connect(&answer, &QTimer::timeout, &wait, [&] {
        if (peersDone || away.elapsed() > LongestAbsence) answered = true;
        if (answered) wait.quit();
      });
      wait.exec();
    }
    --depth;
  };
  answer.start();

  constexpr int Connections = 1000;
  constexpr int Messages = 100000;
  constexpr qsizetype NoZeroBytes = 10 * 1024 * 1024;
  const QByteArray kinds[] = {"Open", "Send 7", "Palvo !!", "Win \nflood" + sjis("さんの勝ち"),
                              "Drow \n" + sjis("引き分け"), "Message: flood" + sjis(" さんから\nやあ"),
                              "Send 25", "?", "Name flood"};
  QByteArray flood;
  for (int i = 0; i < Messages; ++i) flood += kinds[i % std::size(kinds)] + '\0';
  const int chats = Messages / int(std::size(kinds));
  std::atomic<int> greeted{0};
  std::atomic<int> dialled{0};
  std::atomic<int> sending{3};
  std::atomic<bool> stop{false};
  std::atomic<size_t> floodSent{0};
  std::atomic<size_t> noZeroSent{0};
  // A peer waits for the parent at most a minute, then goes on.
  auto waitFor = [&](auto ready) {
    for (int i = 0; i < 6000 && !ready() && !stop; ++i) ::usleep(10 * 1000);
  };
  // The parent greets each peer that introduces itself with a box.
  parent.boxes.onShow = [&, absent = parent.boxes.onShow](const RecordedBox& box) {
    if (box.text == connectedBox("peer")) ++greeted;
    absent(box);
  };
  // A peer sends bytes until they are held back, and reads what comes
  // until told to stop: the game's child, which introduces itself, and
  // then a stranger beside it. The two come in one after the other,
  // before the crowd.
  auto peer = [&](int turn, const QByteArray& bytes, std::atomic<size_t>& sent) {
    ::usleep(turn * 300 * 1000);
    const int s = dial(port);
    if (s >= 0) {
      if (turn == 0) {
        ::send(s, "Name peer", 10, MSG_NOSIGNAL);
        waitFor([&] { return greeted > 0; });
      }
      sent = sendUntilHeld(s, bytes);
    }
    --sending;
    if (s < 0) return;
    const timeval tick{0, 200 * 1000};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
    char sink[4096];
    while (!stop) {
      if (::recv(s, sink, sizeof sink, 0) == 0) break;
    }
    ::close(s);
  };
  const QByteArray noZero(NoZeroBytes, 'x');
  std::vector<std::thread> threads;
  threads.emplace_back(peer, 0, std::cref(flood), std::ref(floodSent));
  threads.emplace_back(peer, 1, std::cref(noZero), std::ref(noZeroSent));
  // A thousand connections opened and dropped, half of them reset, once
  // the two above are in. A connection the system turns away is tried
  // again.
  threads.emplace_back([&] {
    waitFor([&] { return greeted >= 1; });
    for (int i = 0; i < Connections && !stop; ++i) {
      int s = -1;
      for (int attempt = 0; attempt < 100 && s < 0 && !stop; ++attempt) {
        s = dial(port);
        if (s < 0) ::usleep(20 * 1000);
      }
      if (s < 0) continue;
      ++dialled;
      if (i % 2) {
        resetAndClose(s);
      } else {
        ::close(s);
      }
    }
    --sending;
  });
  threads.emplace_back([&] {
    waitFor([&] { return sending == 0; });
    peersDone = true;
  });
  // However the test ends, the peers stop and are joined.
  struct Join {
    std::vector<std::thread>& threads;
    std::atomic<bool>& stop;
    ~Join() {
      stop = true;
      for (auto& t : threads) t.join();
    }
  } join{threads, stop};

  QElapsedTimer clock;
  clock.start();
  QTRY_VERIFY_WITH_TIMEOUT(answered, LongestAbsence + 60000);
  QVERIFY2(peersDone, qPrintable(QString("greeted %1, still sending %2, dialled %3")
                                     .arg(int(greeted)).arg(int(sending)).arg(int(dialled))));
  // The held messages come in now that boxes close at once.
  if (floodSent == size_t(flood.size()))
    QTRY_COMPARE_WITH_TIMEOUT(parent.count("Message: flood" + sjis(" さんから\nやあ")), chats, 240000);
  // The stranger's bytes without a zero byte were cut off without a word.
  QVERIFY(!parent.find(sjis("受信エラー")));
  stop = true;
  QTRY_VERIFY_WITH_TIMEOUT(parent.form.link->acceptedConnections().isEmpty(), 60000);
  const long memoryPeak = peakMemoryKiB();
  std::printf("scale: %d of %d connections dialled; flood %zu of %lld bytes sent, "
              "no-zero %zu bytes sent before held\n",
              int(dialled), Connections, size_t(floodSent), qint64(flood.size()), size_t(noZeroSent));
  std::printf("scale: %lld boxes, deepest nesting %d (bound %d), %.1f s\n",
              qint64(parent.boxes.shown.size()), deepest, Link::MaxOpenBoxes + 1,
              clock.elapsed() / 1000.0);
  std::printf("scale: peak memory %ld KiB (%ld KiB before the peers)\n", memoryPeak, memoryBefore);
  if (dialled != Connections) {
    const int probe = dial(port);
    std::printf("scale: probe connect %s, last failed dial: %s, listening %d\n",
                probe >= 0 ? "ok" : "failed", std::strerror(lastDialError),
                int(parent.form.link->isListening()));
    if (probe >= 0) ::close(probe);
  }
  QCOMPARE(int(dialled), Connections);
  // Past the bound, reading stops until a box closes; the listening
  // socket's own error box may stand above them.
  QVERIFY(deepest <= Link::MaxOpenBoxes + 1);
  // AddressSanitizer keeps freed memory in quarantine (256 MiB) and adds
  // its shadow: the bound is wider under it.
#if defined(__SANITIZE_ADDRESS__)
  constexpr long BoundKiB = 1536 * 1024;
#else
  constexpr long BoundKiB = 256 * 1024;
#endif
  QVERIFY(memoryPeak - memoryBefore < BoundKiB);

  // A real child now plays a whole game.
  parent.boxes.onShow = nullptr;
  Player child(Taro);
  child.becomeChildOf(parent);
  QTRY_VERIFY(child.find(connectedBox(Hanako)));
  QTRY_VERIFY(parent.find(connectedBox(Taro)));
  playWholeGame(parent, child);
}

// With no descriptor left the parent does not spin, keeps playing with its
// child, answers its window, tells the player once, and takes connections
// again when descriptors free up.
void TestScaleWindows::outOfDescriptors() {
  Player parent(Hanako);
  Player child(Taro);
  parent.becomeParent();
  child.becomeChildOf(parent);
  QTRY_VERIFY(parent.find(connectedBox(Taro)));
  QTRY_VERIFY(child.find(connectedBox(Hanako)));
  const quint16 port = parent.form.link->listeningPort();

  // Room for a few more descriptors only.
  int open = 0;
  for (int fd = 0; fd < 4096; ++fd) open += ::fcntl(fd, F_GETFD) != -1;
  rlimit before{};
  ::getrlimit(RLIMIT_NOFILE, &before);
  rlimit tight = before;
  tight.rlim_cur = rlim_t(open + 12);
  QVERIFY(::setrlimit(RLIMIT_NOFILE, &tight) == 0);

  // Another program opens 200 idle connections and holds them.
  const pid_t hog = ::fork();
  if (hog == 0) {
    // Only calls that are safe after a fork: no allocation. None of the
    // parent's descriptors stays open here (its listening socket least).
    ::alarm(30);
    ::close_range(3, ~0U, 0);
    ::setrlimit(RLIMIT_NOFILE, &before);
    for (int i = 0; i < 200; ++i) dial(port);
    ::sleep(4);
    ::_exit(0);
  }
  QVERIFY(hog > 0);
  settle(1000);
  // No spinning: over a second of wall time, the parent's process barely
  // uses the processor.
  const double cpuBefore = processorSeconds();
  QElapsedTimer wall;
  wall.start();
  settle(1000);
  const double busy = (processorSeconds() - cpuBefore) / (wall.elapsed() / 1000.0);
  std::printf("descriptors: processor use while none is free: %.1f%%\n", busy * 100);
  QVERIFY2(busy < 0.5, QByteArray::number(busy).constData());

  // The game with the child goes on.
  child.chat("still here");
  QTRY_VERIFY(parent.find("Message: " + Taro + sjis(" さんから\nstill here")));
  QCOMPARE(parent.form.link->current(), parent.form.link->acceptedConnections().first());
  parent.chat("me too");
  QTRY_VERIFY(child.find("Message: " + Hanako + sjis(" さんから\nme too")));
  int errorBoxes = 0;
  for (const auto& b : parent.boxes.shown) errorBoxes += b.kind == BoxKind::Error;
  QCOMPARE(errorBoxes, 1);

  // The other program goes; descriptors free up and a new child comes in.
  int status = 0;
  ::waitpid(hog, &status, 0);
  ::setrlimit(RLIMIT_NOFILE, &before);
  child.command(&TMainForm::MenuExitClick);
  Player next(sjis("次郎"));
  next.becomeChildOf(parent);
  QTRY_VERIFY_WITH_TIMEOUT(next.find(connectedBox(Hanako)), 10000);
  QTRY_VERIFY(parent.find(connectedBox(sjis("次郎"))));
}

QTEST_MAIN(TestScaleWindows)
#include "test_scale_windows.moc"
