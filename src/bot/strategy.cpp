#include "bot/strategy.h"

#include <algorithm>
#include <utility>

namespace bot {

namespace {

constexpr int LineCount = 12;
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

// One card as its owner's program sees it, kept with per-line counts so
// that a pick and a judgement cost a handful of steps.
struct Card {
  std::array<int8_t, 26> cellOf{};  // number -> cell
  std::array<int8_t, CellCount> mark{};
  std::array<int8_t, LineCount> filled{};   // opponent picks per line
  std::array<int8_t, LineCount> blocked{};  // own picks per line

  // The owner picks the number in `cell`.
  void own(int cell) {
    mark[cell] = MarkOwn;
    for (int k = 0; k < Lines[cell].count; ++k) ++blocked[Lines[cell].line[k]];
  }
  // The opponent picks the number in `cell`; true when a line is complete.
  bool opponent(int cell) {
    mark[cell] = MarkOpponent;
    bool complete = false;
    for (int k = 0; k < Lines[cell].count; ++k)
      complete |= ++filled[Lines[cell].line[k]] == 5;
    return complete;
  }
  int cost(int cell) const {
    int c = 0;
    for (int k = 0; k < Lines[cell].count; ++k) {
      const int l = Lines[cell].line[k];
      if (blocked[l] == 0) c += Weight[filled[l]];
    }
    return c;
  }
  int careful(Rng& rng) const {
    int best = -1, bestCost = 0, ties = 0;
    for (int i = 0; i < CellCount; ++i) {
      if (mark[i] != MarkFree) continue;
      const int c = cost(i);
      if (best < 0 || c < bestCost) {
        best = i, bestCost = c, ties = 1;
      } else if (c == bestCost && rng.below(++ties) == 0) {
        best = i;
      }
    }
    return best;
  }
};

}  // namespace

std::optional<Level> levelFromName(const QByteArray& name) {
  if (name == "random") return Level::Random;
  if (name == "careful") return Level::Careful;
  if (name == "strong") return Level::Strong;
  return std::nullopt;
}

const char* levelName(Level level) {
  switch (level) {
    case Level::Random: return "random";
    case Level::Careful: return "careful";
    case Level::Strong: return "strong";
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

int chooseRandom(const Marks& marks, Rng& rng) {
  int chosen = -1, seen = 0;
  for (int i = 0; i < CellCount; ++i)
    if (marks[i] == MarkFree && rng.below(++seen) == 0) chosen = i;
  return chosen;
}

Player::Player(Level level, uint64_t seed) : level_(level), rng_(seed) {}

void Player::observe(const Numbers& numbers, const Marks& marks) {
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
  if (readyAt_ < 0) readyAt_ = static_cast<int>(history_.size());
}

int Player::choose(const Numbers& numbers, const Marks& marks) {
  observe(numbers, marks);
  switch (level_) {
    case Level::Random: return chooseRandom(marks, rng_);
    case Level::Careful: return chooseCareful(marks, rng_);
    case Level::Strong: return chooseStrong(marks);
  }
  return -1;
}

int Player::chooseStrong(const Marks& marks) {
  // Whatever number the bot picks lands on a cell of the opponent's card
  // that it cannot tell from any other free one, so its choice changes
  // nothing of how soon the opponent's card fills: only how soon its own
  // does. It therefore weighs each candidate by the chance that its own
  // card completes before the opponent's, the latter drawn from cards that
  // fit what the opponent has shown.
  Card mine;
  int freeCount = 0;
  for (int i = 0; i < CellCount; ++i) {
    if (marks[i] == MarkOwn) mine.own(i);
    if (marks[i] == MarkOpponent) mine.opponent(i);
    freeCount += marks[i] == MarkFree;
  }
  if (freeCount == 0) return -1;

  // careful's best few cells are the candidates.
  constexpr int MaxCandidates = 5;
  std::array<std::pair<int, int>, CellCount> ranked{};
  int n = 0;
  for (int i = 0; i < CellCount; ++i)
    if (marks[i] == MarkFree) ranked[n++] = {mine.cost(i) * 64 + int(rng_.below(64)), i};
  std::sort(ranked.begin(), ranked.begin() + n);
  // Only cells that careful would take too: the quick games decide among
  // equals, where careful would throw a coin.
  int candidates = 1;
  while (candidates < std::min(n, MaxCandidates) &&
         ranked[candidates].first / 64 == ranked[0].first / 64)
    ++candidates;
  if (candidates == 1 || ranked[0].first / 64 == 0) return ranked[0].second;

  // An opponent card that fits what the opponent has shown: no complete
  // line yet, and no ready line until the pick after which it said so.
  const auto drawOpponentCard = [&](Card& card, bool withReady) {
    std::array<int8_t, CellCount> cells;
    for (int i = 0; i < CellCount; ++i) cells[i] = static_cast<int8_t>(i);
    for (int i = CellCount - 1; i > 0; --i) std::swap(cells[i], cells[rng_.below(i + 1)]);
    card = Card{};
    for (int num = 1; num <= 25; ++num) card.cellOf[num] = cells[num - 1];
    for (size_t k = 0; k < history_.size(); ++k) {
      const int cell = card.cellOf[history_[k].number];
      if (!history_[k].mine) {
        card.own(cell);
        continue;
      }
      if (card.opponent(cell)) return false;
      if (!withReady) continue;
      bool ready = false;
      for (int j = 0; j < Lines[cell].count; ++j) {
        const int l = Lines[cell].line[j];
        ready |= card.filled[l] == 4 && card.blocked[l] == 0;
      }
      const bool announcedHere = readyAt_ == static_cast<int>(k) + 1;
      const bool announcedBefore = readyAt_ >= 0 && readyAt_ <= static_cast<int>(k);
      if (!announcedBefore && ready != announcedHere) return false;
    }
    return true;
  };
  // A free cell at random.
  const auto anyFree = [](const Card& card, int free, Rng& rng) {
    int k = static_cast<int>(rng.below(static_cast<uint32_t>(free)));
    for (int i = 0; i < CellCount; ++i)
      if (card.mark[i] == MarkFree && k-- == 0) return i;
    return -1;
  };

  // survives[j]: the share of drawn opponent cards still without a line
  // after the bot's next j picks (the opponent picking carefully between).
  std::array<double, CellCount + 2> survives{};
  {
    std::array<int, CellCount + 2> completedAt{};
    Card theirs;
    for (int r = 0; r < rollouts_; ++r) {
      bool found = false;
      for (int attempt = 0; attempt < 100 && !found; ++attempt) found = drawOpponentCard(theirs, true);
      while (!found) found = drawOpponentCard(theirs, false);
      int free = freeCount;
      for (int j = 1; free > 0; ++j) {
        --free;
        if (theirs.opponent(anyFree(theirs, free + 1, rng_))) {
          ++completedAt[j];
          break;
        }
        if (free == 0) break;
        theirs.own(theirs.careful(rng_));
        --free;
      }
    }
    int done = 0;
    for (int j = 0; j < CellCount + 2; ++j) {
      done += completedAt[j];
      survives[j] = 1.0 - double(done) / rollouts_;
    }
  }

  // Each candidate over the same random orders of the opponent's picks.
  const uint64_t base = rng_.next();
  double bestValue = -1;
  int best = ranked[0].second;
  for (int c = 0; c < candidates; ++c) {
    double value = 0;
    for (int r = 0; r < rollouts_; ++r) {
      Rng order(base + static_cast<uint64_t>(r));
      Card me = mine;
      me.own(ranked[c].second);
      int free = freeCount - 1;
      for (int j = 1; free > 0; ++j) {
        // The opponent's j-th pick after this one: a cell at random here.
        --free;
        if (me.opponent(anyFree(me, free + 1, order))) {
          value += survives[j];
          break;
        }
        if (free == 0) break;
        me.own(me.careful(order));
        --free;
      }
    }
    if (value > bestValue) bestValue = value, best = ranked[c].second;
  }
  return best;
}

}  // namespace bot
