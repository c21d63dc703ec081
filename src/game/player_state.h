#pragma once
// Everything the program knows about the local side of the game and of the
// link. One instance, held by the main window; the game, link and settings
// code read and write these fields directly.
#include <QByteArray>

#include <array>
#include <cstdint>

class Connection;  // link/connection.h

enum : int32_t { RoleNone = 0, RoleParent = 1, RoleChild = 2 };

// Mark of a cell: free, picked by the local player, picked by the opponent.
enum : int32_t { MarkFree = 0, MarkOwn = -1, MarkOpponent = 1 };

constexpr int CellCount = 25;

struct PlayerState {
  bool CardBuilt = false;
  bool GameOver = false;
  bool ReadyAnnounced = false;
  bool LinkActive = false;
  bool MyTurn = false;
  int32_t Role = RoleNone;
  int32_t OwnWins = 0;
  int32_t OpponentWins = 0;
  std::array<int32_t, CellCount> CardNumbers{};
  std::array<int32_t, CellCount> CardMarks{};
  // The parent's current connection to the child (not owned): the one most
  // recently accepted, while it is open; null otherwise.
  Connection* PeerSocket = nullptr;
  QByteArray UserName;      // CP932
  QByteArray OpponentName;  // CP932, at most 10 bytes
  QByteArray HostAddress;   // CP932 (ASCII in practice)
  int32_t Port = 0;
  // CardCells, the 25 cell widgets, belong to the main window.
};
