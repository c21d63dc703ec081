#pragma once
// The computer player's choice of a number. It knows what a person at the
// other program would know: its own card and marks, the order in which
// the numbers were picked, and whether the opponent announced a ready
// line. It never sees the opponent's card or dealing seed.
//
// Levels:
//   random  - any free number of its card;
//   careful - the free number that costs its own open lines least: a line
//             that holds one of its own picks costs nothing, a line the
//             opponent has nearly filled costs most.
//
// Why there is no stronger level: every number still free is, to this
// player, equally likely to sit in any free cell of the opponent's card, so
// its choice cannot change how soon the opponent's card fills; all it
// decides is which of its own lines it blocks, and careful already blocks
// the cheapest. Looking ahead with quick games played to their end, among
// careful's equally cheap cells or among all fairly cheap ones, won no more
// than half of the decisive games against careful.
#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/player_state.h"

namespace bot {

enum class Level { Random, Careful };
constexpr Level AllLevels[] = {Level::Random, Level::Careful};

std::optional<Level> levelFromName(const QByteArray& name);
const char* levelName(Level level);

// A small, fast generator (xoshiro256**), seeded through splitmix64.
class Rng {
 public:
  explicit Rng(uint64_t seed = 0);
  uint64_t next();
  // Uniform in 0 .. n-1 (n > 0).
  uint32_t below(uint32_t n) { return static_cast<uint32_t>((next() >> 32) * n >> 32); }

 private:
  uint64_t s_[4];
};

using Numbers = std::array<int32_t, CellCount>;
using Marks = std::array<int32_t, CellCount>;

class Player {
 public:
  explicit Player(Level level, uint64_t seed = 0);

  Level level() const { return level_; }

  // Looks at the own card again: marks that appeared since the last look
  // are picks, taken in the order seen (so call it after every message).
  // A new deal starts a new record.
  void observe(const Numbers& numbers, const Marks& marks);
  // The opponent announced a ready line ("Palvo !!") after the latest pick.
  void opponentReady();
  // The cell (0..24) to pick on this card: a free one; -1 when none is free.
  int choose(const Numbers& numbers, const Marks& marks);

 private:
  struct Pick {
    int8_t number;
    bool mine;
  };
  Level level_;
  Rng rng_;
  Numbers seenNumbers_{};
  Marks seenMarks_{};
  std::vector<Pick> history_;
  int readyAt_ = -1;  // picks recorded when the opponent announced its ready line
};

// The careful cost of picking free cell `cell` on a card with these marks.
int carefulCost(const Marks& marks, int cell);
// careful's choice: a free cell of least cost, ties broken at random; -1
// when no cell is free.
int chooseCareful(const Marks& marks, Rng& rng);
int chooseRandom(const Marks& marks, Rng& rng);

}  // namespace bot
