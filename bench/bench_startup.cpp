// Start-up and peak memory of palvo against the least program that draws
// the same first window (bench_same_pixels_window, the real limit) and a
// bare Qt Widgets window (bench_baseline_window, a second reference), all
// started the same way on the same display.
//
// Each run starts the program with Qt's widget painting log turned on
// (QT_LOGGING_RULES=qt.widgets.painting=true) and its messages on a pipe:
// the first "Flushing" line is the moment the first painted pixels of a
// window go to the screen. Nothing in palvo is there for the benchmark; the
// log costs the programs alike, a little more the more widgets there are.
// The time counts from just before the program is started. The program is
// then left running for a moment, so its memory is that of a window that
// has settled, and ended; its peak resident size and its processor time
// (steadier than the time on a busy machine) come from wait4.
// The programs take turns in a rotating order, the first round is thrown
// away (caches), and the medians of the rest are compared.
//
//   bench_startup PALVO SAME_PIXELS BARE [RUNS]   (default 11 runs each)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

double nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Run {
  double firstPaintMs = -1;
  long maxRssKb = 0;
  double cpuMs = 0;  // processor time of the whole run, the settling included
};

// Starts program, waits for its first flush, lets it run settleMs more,
// ends it and reaps it.
Run runOnce(const char* program, int settleMs) {
  Run run;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(program), nullptr};
  pid_t pid = 0;
  const double start = nowMs();
  const int rc = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", program, std::strerror(rc));
    close(fds[0]);
    return run;
  }
  std::string seen;
  char buf[65536];
  while (run.firstPaintMs < 0) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 30000) <= 0) break;
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, size_t(n));
    if (seen.find("Flushing") != std::string::npos) run.firstPaintMs = nowMs() - start;
    // Keep only a tail long enough to hold a word split between reads.
    if (seen.size() > 64) seen.erase(0, seen.size() - 64);
  }
  if (run.firstPaintMs < 0) std::fprintf(stderr, "%s: no first paint seen\n", program);
  // Go on draining the log while the window settles, so the program never
  // blocks on a full pipe.
  const double until = nowMs() + settleMs;
  for (double left = settleMs; left > 0; left = until - nowMs()) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, int(left) + 1) > 0 && read(fds[0], buf, sizeof buf) <= 0) break;
  }
  kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  close(fds[0]);
  run.maxRssKb = usage.ru_maxrss;
  run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  return run;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void line(const char* what, const double (&m)[3], const char* unit, double goal) {
  const double ratio = m[0] / m[1];
  std::printf("%-24s palvo %7.1f %s  same pixels %7.1f %s  ratio %.3f  goal <= %.2f  %-7s  bare window %7.1f %s  "
              "ratio %.3f\n",
              what, m[0], unit, m[1], unit, ratio, goal, ratio <= goal ? "met" : "NOT MET", m[2], unit, m[0] / m[2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s PALVO SAME_PIXELS BARE [RUNS]\n", argv[0]);
    return 2;
  }
  constexpr int Programs = 3;
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 11;
  setenv("QT_LOGGING_RULES", "qt.widgets.painting=true", 1);
  std::vector<double> paint[Programs], rss[Programs], cpu[Programs];
  for (int i = 0; i <= runs; ++i) {
    for (int which = 0; which < Programs; ++which) {
      // Which program goes first rotates too.
      const int k = (which + i) % Programs;
      // Xvfb now and then refuses a new client: such a run is started again.
      Run r;
      for (int attempt = 0; attempt < 3 && r.firstPaintMs < 0; ++attempt) r = runOnce(argv[1 + k], 300);
      if (r.firstPaintMs < 0) return 1;
      if (i == 0) continue;  // the first round warms the caches
      paint[k].push_back(r.firstPaintMs);
      rss[k].push_back(r.maxRssKb / 1024.0);
      cpu[k].push_back(r.cpuMs);
    }
  }
  auto medians = [](const std::vector<double>(&v)[Programs], double (&m)[Programs]) {
    for (int k = 0; k < Programs; ++k) m[k] = median(v[k]);
  };
  double mPaint[Programs], mRss[Programs], mCpu[Programs];
  medians(paint, mPaint);
  medians(rss, mRss);
  medians(cpu, mCpu);
  std::printf("start-up to the first painted window, peak memory; median of %d runs each, in turns\n", runs);
  line("start-up", mPaint, "ms", 1.03);
  // Steadier than the time on a busy machine: what the program itself ran.
  line("processor time (wait4)", mCpu, "ms", 1.03);
  line("peak memory (ru_maxrss)", mRss, "MB", 1.03);
  return 0;
}
