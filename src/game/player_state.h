#pragma once
// Everything the program knows about the local side of the game: the card
// and its marks, the turn and game flags, the role, the scores, the names
// and the network settings. One instance, held by the main window (or the
// computer player); the game, link and settings code read and write these
// fields directly.
#include <QByteArray>

#include <array>
#include <cstdint>

// The role of this program in a match: the parent listens and moves second,
// the child connects and moves first.
enum class Role : int32_t { None = 0, Parent = 1, Child = 2 };

// Mark of a cell: free, picked by the local player, picked by the opponent.
// A line's marks are summed, so the values matter.
enum : int32_t { MarkFree = 0, MarkOwn = -1, MarkOpponent = 1 };

constexpr int CellCount = 25;

struct PlayerState {
  bool CardBuilt = false;
  bool GameOver = false;
  bool ReadyAnnounced = false;
  bool LinkActive = false;
  bool MyTurn = false;
  ::Role Role = ::Role::None;
  int32_t OwnWins = 0;
  int32_t OpponentWins = 0;
  std::array<int32_t, CellCount> CardNumbers{};
  std::array<int32_t, CellCount> CardMarks{};
  QByteArray UserName;      // CP932
  QByteArray OpponentName;  // CP932, at most 10 bytes
  QByteArray HostAddress;   // CP932 (ASCII in practice)
  int32_t Port = 0;
  // CardCells, the 25 cell widgets, belong to the card panel.
};
