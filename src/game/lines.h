#pragma once
// The twelve lines of a card, in the order they are summed: rows top to
// bottom, columns left to right, then the diagonal from the top left and
// the one from the top right. Cell i is row i / 5, column i % 5.
#include "game/player_state.h"

inline constexpr int LineCount = 12;
inline constexpr int LineCells[LineCount][5] = {
    {0, 1, 2, 3, 4},      {5, 6, 7, 8, 9},      {10, 11, 12, 13, 14},
    {15, 16, 17, 18, 19}, {20, 21, 22, 23, 24}, {0, 5, 10, 15, 20},
    {1, 6, 11, 16, 21},   {2, 7, 12, 17, 22},   {3, 8, 13, 18, 23},
    {4, 9, 14, 19, 24},   {0, 6, 12, 18, 24},   {4, 8, 12, 16, 20},
};
