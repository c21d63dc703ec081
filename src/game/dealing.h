#pragma once
// Dealing a card: the generator the deal draws from, and the deal itself.
// Both programs of a match must deal exactly alike from equal seeds, so the
// generator is our own and never a library's.
#include <array>
#include <cstdint>

#include "game/player_state.h"

// A linear congruential generator over a 64-bit state:
//   state <- state * (346 * 2^32 + 20021) + 1   (mod 2^64)
// and a draw is bits 32..62 of the new state (0 .. 2^31 - 1).
class DealRandom {
 public:
  static constexpr uint64_t Multiplier = (uint64_t{346} << 32) + 20021;
  static constexpr uint64_t Increment = 1;

  // The state becomes the seed, its upper 32 bits zero.
  void seed(uint32_t s) { state_ = s; }
  // One step, then the upper half of the new state without its top bit.
  uint32_t draw() {
    state_ = state_ * Multiplier + Increment;
    return static_cast<uint32_t>(state_ >> 32) & 0x7FFFFFFFu;
  }
  uint64_t state() const { return state_; }

 private:
  uint64_t state_ = 0;
};

// Deals the numbers 1..25 into the 25 cells from an already seeded
// generator. The child throws away the first draw and the draw after every
// candidate, so it deals from the even draws while the parent deals from
// every draw: two programs seeded in the same second get different cards.
std::array<int32_t, CellCount> DealCard(DealRandom& random, Role role);
