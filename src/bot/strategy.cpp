/*
 * Implements the computer player's two ways of choosing and its record of picks. choose() first
 * calls observe() to bring the record up to date from the card, then hands the marks to
 * chooseRandom or chooseCareful, which both draw from the player's own Rng. carefulCost scores a
 * free cell by the lines through it, using the line table and a per-cell index of those lines
 * built at compile time.
 */
#include "bot/strategy.h"

#include <algorithm>
#include <utility>

namespace bot {

namespace {

constexpr int LineCount = 12;
// Five rows, then five columns, then the two diagonals, all as row-major cell indices.
constexpr int LineCells[LineCount][5] = {
    {0, 1, 2, 3, 4},      {5, 6, 7, 8, 9},      {10, 11, 12, 13, 14},
    {15, 16, 17, 18, 19}, {20, 21, 22, 23, 24}, {0, 5, 10, 15, 20},
    {1, 6, 11, 16, 21},   {2, 7, 12, 17, 22},   {3, 8, 13, 18, 23},
    {4, 9, 14, 19, 24},   {0, 6, 12, 18, 24},   {4, 8, 12, 16, 20},
};

// The lines through each cell (2, 3 or 4 of them).
struct CellLines {
  int8_t count = 0;
  int8_t line[4] = {};
};
// Each line appends its index to every cell it holds, so cell 0 gets a row, a column and a
// diagonal (3), cell 1 gets 2, and the centre cell 12 gets 4.
constexpr std::array<CellLines, CellCount> makeCellLines() {
  std::array<CellLines, CellCount> out{};
  for (int l = 0; l < LineCount; ++l)
    for (int c : LineCells[l]) out[c].line[out[c].count++] = static_cast<int8_t>(l);
  return out;
}
constexpr auto Lines = makeCellLines();

// What an open line with this many opponent picks costs when blocked.
constexpr int Weight[6] = {1, 4, 16, 64, 256, 0};

uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

std::optional<Level> levelFromName(const QByteArray& name) {
  if (name == "random") return Level::Random;
  if (name == "careful") return Level::Careful;
  return std::nullopt;
}

const char* levelName(Level level) {
  switch (level) {
    case Level::Random: return "random";
    case Level::Careful: return "careful";
  }
  return "careful";
}

Rng::Rng(uint64_t seed) {
  for (auto& s : s_) s = splitmix(seed);
}

uint64_t Rng::next() {
  const auto rotl = [](uint64_t x, int k) { return (x << k) | (x >> (64 - k)); };
  const uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

// Only lines through cell without an own mark add Weight[opponent picks]; for example, one open
// line with two opponent picks plus one empty open line cost 16 + 1 = 17.
int carefulCost(const Marks& marks, int cell) {
  int c = 0;
  for (int k = 0; k < Lines[cell].count; ++k) {
    int filled = 0;
    bool blocked = false;
    for (int x : LineCells[Lines[cell].line[k]]) {
      filled += marks[x] == MarkOpponent;
      blocked = blocked || marks[x] == MarkOwn;
    }
    if (!blocked) c += Weight[filled];
  }
  return c;
}

// Keeps the first least-cost cell and lets the k-th cell of equal cost replace it with chance 1/k,
// so each of three tied cells ends up chosen with chance 1/3 in one pass.
int chooseCareful(const Marks& marks, Rng& rng) {
  int best = -1, bestCost = 0, ties = 0;
  for (int i = 0; i < CellCount; ++i) {
    if (marks[i] != MarkFree) continue;
    const int c = carefulCost(marks, i);
    if (best < 0 || c < bestCost) {
      best = i, bestCost = c, ties = 1;
    } else if (c == bestCost && rng.below(++ties) == 0) {
      best = i;
    }
  }
  return best;
}

// The same one-pass draw over all free cells: with four free cells, each is returned with chance
// 1/4.
int chooseRandom(const Marks& marks, Rng& rng) {
  int chosen = -1, seen = 0;
  for (int i = 0; i < CellCount; ++i)
    if (marks[i] == MarkFree && rng.below(++seen) == 0) chosen = i;
  return chosen;
}

Player::Player(Level level, uint64_t seed) : level_(level), rng_(seed) {}

void Player::observe(const Numbers& numbers, const Marks& marks) {
  // A record starts over when the card's numbers change, or when a cell marked at the last look
  // now shows something else, as after a new deal.
  bool fresh = numbers != seenNumbers_;
  for (int i = 0; i < CellCount && !fresh; ++i)
    fresh = seenMarks_[i] != MarkFree && marks[i] != seenMarks_[i];
  if (fresh) {
    history_.clear();
    readyAt_ = -1;
    seenMarks_.fill(MarkFree);
    seenNumbers_ = numbers;
  }
  // Both may show at once only when the own pick came first: the opponent
  // moves after it.
  for (int32_t kind : {MarkOwn, MarkOpponent}) {
    for (int i = 0; i < CellCount; ++i) {
      if (marks[i] == kind && seenMarks_[i] == MarkFree && numbers[i] >= 1 && numbers[i] <= 25)
        history_.push_back({static_cast<int8_t>(numbers[i]), kind == MarkOwn});
    }
  }
  seenMarks_ = marks;
}

void Player::opponentReady() {
  // Only the first announcement within a record sets readyAt_.
  if (readyAt_ < 0) readyAt_ = static_cast<int>(history_.size());
}

int Player::choose(const Numbers& numbers, const Marks& marks) {
  // Observing first keeps the record current even when choose is the only call after a message.
  observe(numbers, marks);
  switch (level_) {
    case Level::Random: return chooseRandom(marks, rng_);
    case Level::Careful: return chooseCareful(marks, rng_);
  }
  return -1;
}

}  // namespace bot
