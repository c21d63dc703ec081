// The computer player's levels against each other, in whole games played
// in memory by the game's own rules, the roles alternating (the child deals
// and moves first):
//   - careful against random: the share of all games careful wins;
//   - games per second of each pairing, against random against random as
//     the baseline measured in the same run.
// Every figure comes with its 95% interval.
//
//   bench_bot [GAMES]   (default 100000 games per pairing)
#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bot/table_match.h"

namespace {

using bot::Level;

struct Tally {
  long games = 0, wins = 0, losses = 0, draws = 0, picks = 0;
  std::vector<double> blockRates;  // games per second of each block
};

Tally run(Level a, Level b, long games, uint64_t seed) {
  constexpr int Blocks = 20;
  bot::TableMatch table(a, b, seed);
  Tally t;
  for (int block = 0; block < Blocks; ++block) {
    const long n = games / Blocks + (block < games % Blocks ? 1 : 0);
    QElapsedTimer timer;
    timer.start();
    for (long i = 0; i < n; ++i) {
      const bool aIsChild = (t.games % 2) == 0;
      const auto r = table.play(aIsChild);
      const int forA = aIsChild ? r.childResult : -r.childResult;
      t.wins += forA > 0;
      t.losses += forA < 0;
      t.draws += forA == 0;
      t.picks += r.picks;
      ++t.games;
    }
    const double seconds = std::max<qint64>(timer.nsecsElapsed(), 1) / 1e9;
    if (n > 0) t.blockRates.push_back(n / seconds);
  }
  return t;
}

// A share with its 95% interval (Wilson score).
void share(const char* what, long k, long n) {
  const double z = 1.959964;
  if (n == 0) {
    std::printf("%-44s no games\n", what);
    return;
  }
  const double p = double(k) / n;
  const double d = 1 + z * z / n;
  const double centre = (p + z * z / (2 * n)) / d;
  const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4.0 * n * n)) / d;
  std::printf("%-44s %6.2f%%  95%% interval %6.2f%% .. %6.2f%%  (%ld of %ld)\n", what, 100 * p,
              100 * (centre - half), 100 * (centre + half), k, n);
}

struct Rate {
  double mean, half;
};

// Mean games per second over the blocks, with a 95% interval (normal).
Rate rate(const Tally& t) {
  const auto& r = t.blockRates;
  double mean = 0;
  for (double x : r) mean += x;
  mean /= r.size();
  double var = 0;
  for (double x : r) var += (x - mean) * (x - mean);
  var /= r.size() > 1 ? r.size() - 1 : 1;
  return {mean, 1.959964 * std::sqrt(var / r.size())};
}

void speed(const char* what, const Tally& t, const Rate& baseline) {
  const Rate r = rate(t);
  std::printf("%-44s %10.0f games/s  95%% interval %10.0f .. %10.0f  (%.3f of random-random)\n",
              what, r.mean, r.mean - r.half, r.mean + r.half, r.mean / baseline.mean);
}

void outcome(const char* name, const Tally& t) {
  std::printf("%-44s won %ld, lost %ld, drawn %ld, %.1f picks a game\n", name, t.wins, t.losses,
              t.draws, double(t.picks) / t.games);
}

}  // namespace

int main(int argc, char** argv) {
  long games = 100000;
  if (argc > 1) games = std::strtol(argv[1], nullptr, 10);
  if (games < 2) {
    std::fprintf(stderr, "usage: bench_bot [GAMES]  (at least 2 games)\n");
    return 2;
  }
  std::printf("%ld games per pairing, roles alternating\n", games);

  const Tally baseline = run(Level::Random, Level::Random, games, 1);
  const Tally careful = run(Level::Careful, Level::Random, games, 2);

  outcome("random against random (first player)", baseline);
  outcome("careful against random", careful);
  share("careful wins of all games against random", careful.wins, careful.games);
  const Rate base = rate(baseline);
  speed("random against random", baseline, base);
  speed("careful against random", careful, base);
  return 0;
}
