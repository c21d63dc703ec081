// Start-up and peak memory of palvo against a bare Qt Widgets window
// (bench_baseline_window), both started the same way on the same display.
//
// Each run starts the program with Qt's widget painting log turned on
// (QT_LOGGING_RULES=qt.widgets.painting=true) and its messages on a pipe:
// the first "Flushing" line is the moment the first painted pixels of a
// window go to the screen. Nothing in palvo is there for the benchmark; the
// log costs both programs alike, a little more the more widgets there are.
// The time counts from just before the program is started. The program is
// then left running for a moment, so its memory is that of a window that
// has settled, and ended; its peak resident size and its processor time
// (steadier than the time on a busy machine) come from wait4.
// The two programs alternate, the first pair is thrown away (caches), and
// the medians of the rest are compared.
//
//   bench_startup PALVO BASELINE [RUNS]   (default 11 runs each)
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

void line(const char* what, double figure, double baseline, const char* unit, double goal) {
  const double ratio = figure / baseline;
  std::printf("%-26s palvo %8.1f %s  baseline %8.1f %s  ratio %.3f  goal <= %.2f  %s\n", what,
              figure, unit, baseline, unit, ratio, goal, ratio <= goal ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PALVO BASELINE [RUNS]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 11;
  setenv("QT_LOGGING_RULES", "qt.widgets.painting=true", 1);
  std::vector<double> paint[2], rss[2], cpu[2];
  for (int i = 0; i <= runs; ++i) {
    for (int which = 0; which < 2; ++which) {
      // Which program goes first alternates too.
      const int k = (i % 2) ? 1 - which : which;
      // Xvfb now and then refuses a new client: such a run is started again.
      Run r;
      for (int attempt = 0; attempt < 3 && r.firstPaintMs < 0; ++attempt) r = runOnce(argv[1 + k], 300);
      if (r.firstPaintMs < 0) return 1;
      if (i == 0) continue;  // the first pair warms the caches
      paint[k].push_back(r.firstPaintMs);
      rss[k].push_back(r.maxRssKb / 1024.0);
      cpu[k].push_back(r.cpuMs);
    }
  }
  std::printf("start-up to the first painted window, peak memory; median of %d runs each, alternated\n",
              runs);
  line("start-up", median(paint[0]), median(paint[1]), "ms", 1.05);
  line("peak memory (ru_maxrss)", median(rss[0]), median(rss[1]), "MB", 1.05);
  // Steadier than the time on a busy machine: what the program itself ran.
  std::printf("%-26s palvo %8.1f ms  baseline %8.1f ms  ratio %.3f\n", "processor time (wait4)", median(cpu[0]),
              median(cpu[1]), median(cpu[0]) / median(cpu[1]));
  return 0;
}
