#include "game/dealing.h"

#include <algorithm>

std::array<int32_t, CellCount> DealCard(DealRandom& random, Role role) {
  const bool child = role == Role::Child;
  std::array<int32_t, CellCount> numbers{};
  if (child) random.draw();
  for (int i = 0; i < CellCount; ++i) {
    for (;;) {
      const int32_t n = static_cast<int32_t>(random.draw() % CellCount) + 1;
      if (child) random.draw();
      // Every value 1..25 turns up within the generator's period, so the
      // search for a number not yet on the card always ends.
      if (std::find(numbers.begin(), numbers.begin() + i, n) == numbers.begin() + i) {
        numbers[i] = n;
        break;
      }
    }
  }
  return numbers;
}
