// Memory after many games between two main windows over loopback, against
// the memory after the first ten. The two windows play whole games, each
// answering the other's pick from its event loop, until a win or a draw;
// the child then starts the next. The memory is read at the same point of
// every game (the parent has just dealt): the resident size of the process
// and the heap in use (mallinfo2). Anything a game leaves behind would make
// both grow with the number of games.
//
//   bench_many_games [GAMES]   (default 10000)
#include <QTimer>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "two_windows.h"

using namespace bench;

namespace {

double residentMb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

double heapMb() { return mallinfo2().uordblks / (1024.0 * 1024.0); }

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int games = argc > 1 ? std::max(10, std::atoi(argv[1])) : 10000;

  SilentBoxes parentBoxes, childBoxes;
  Window parent(parentBoxes), child(childBoxes);
  if (!connectWindows(parent, child)) {
    std::fprintf(stderr, "the windows did not connect\n");
    return 1;
  }
  // Each side answers a pick on its turn, from the event loop as a click would.
  auto answer = [](Window& w) {
    return [&w] {
      QTimer::singleShot(0, &w, [&w] {
        if (!w.state.GameOver && w.state.MyTurn) w.pickFree();
      });
    };
  };
  parent.onBlue = answer(parent);
  child.onBlue = answer(child);
  bool parentDealt = false;
  parent.onDealt = [&] { parentDealt = true; };

  QElapsedTimer wall;
  wall.start();
  double rss10 = 0, heap10 = 0;
  std::printf("memory after many games between two windows over loopback\n");
  for (int played = 0;; ++played) {
    parentDealt = false;
    child.runCommand([&] { child.MenuStartClick(); });
    if (!waitFor([&] { return parentDealt; })) {
      std::fprintf(stderr, "after %d games: the parent did not deal\n", played);
      return 1;
    }
    if (played == 10 || (played > 0 && played % 1000 == 0) || played == games) {
      const double rss = residentMb(), heap = heapMb();
      if (played == 10) rss10 = rss, heap10 = heap;
      std::printf("  after %5d games: resident %7.2f MB  heap in use %7.3f MB  (%.1f s)\n", played, rss, heap,
                  wall.elapsed() / 1e3);
      std::fflush(stdout);
    }
    if (played == games) break;
    child.pickFree();  // the child has the turn after its deal
    if (!waitFor([&] { return parent.state.GameOver && child.state.GameOver; }, 10000)) {
      std::fprintf(stderr, "game %d did not end\n", played + 1);
      return 1;
    }
  }
  const double rss = residentMb(), heap = heapMb();
  // Within noise: a page or two of resident size, and the few kilobytes of
  // heap that the allocator's bins may hold at any one moment.
  const bool met = rss - rss10 <= 0.01 * rss10 && heap - heap10 <= 64.0 / 1024;
  std::printf("%-26s palvo %8.2f MB  baseline %8.2f MB  ratio %.3f  goal: no growth  %s\n",
              "resident, games vs 10", rss, rss10, rss / rss10, met ? "met" : "NOT MET");
  // A sanitizer's allocator keeps no mallinfo figures.
  if (heap10 > 0)
    std::printf("%-26s palvo %8.3f MB  baseline %8.3f MB  ratio %.3f\n", "heap in use, games vs 10", heap,
                heap10, heap / heap10);
  return 0;
}
