#pragma once
// What the game reports to whoever shows it (the main window) or plays it
// (the computer player). Each event comes at the moment the game reaches
// that point, on the GUI thread; a handler may open a modal box, whose
// nested event loop can deliver further messages before it returns, so the
// game reads its state again after every event. Every event does nothing
// unless overridden.
#include <QByteArray>
#include <QList>

#include <array>
#include <cstdint>

#include "game/player_state.h"

// The cells of one line of the card, in the order lines.h gives them.
using LineOfCells = std::array<int, 5>;

// Why a pick of the local player was refused.
enum class PickRefusal { NotYourTurn, CellUsed };

class GameEvents {
 public:
  virtual ~GameEvents() = default;

  // The card's 25 cells are wanted (a game start); shown silver until the
  // first deal. Sets PlayerState::CardBuilt once they exist.
  virtual void cellsWanted() {}
  // A new card: each cell shows its number, free (white).
  virtual void cardDealt(const std::array<int32_t, CellCount>& /*numbers*/) {}
  // A cell was picked: mark MarkOwn by the local player, MarkOpponent by
  // the opponent.
  virtual void cellMarked(int /*index*/, int32_t /*mark*/) {}
  // The Start command becomes available, or not.
  virtual void startAvailable(bool /*available*/) {}
  // A game has begun on this side; myTurn: the local player moves first.
  virtual void gameStarted(bool /*myTurn*/) {}
  // The opponent picked: it is the local player's turn (also when the
  // pick then ends the game; the result event follows).
  virtual void yourTurn() {}
  // The local player picked and the turn went to the opponent.
  virtual void turnPassed() {}
  virtual void pickRefused(PickRefusal /*why*/) {}
  // The lines of five opponent picks that win this game (one, or several
  // completed by the same pick), in the order they are summed; comes just
  // before gameWon. They stay the winning lines until the next deal.
  virtual void winningLines(const QList<LineOfCells>& /*lines*/) {}
  // This side's card holds a line of five opponent picks: OwnWins counted.
  virtual void gameWon() {}
  // This side's card is full without such a line.
  virtual void gameDrawn() {}
  // The opponent's messages: it won (OpponentWins counted), it found a
  // draw, it has a ready line, it chatted. text is the message as received.
  virtual void gameLost() {}
  virtual void drawReported(const QByteArray& /*text*/) {}
  virtual void opponentReady(const QByteArray& /*text*/) {}
  virtual void chatReceived(const QByteArray& /*text*/) {}
};
