#pragma once
// The rules of one side of a match: starting a game, the opponent's picks,
// judging the own card, and the local player's picks. Game works on the
// player state and reaches the screen and the link only through GameWindow.
//
// Boxes and sends may run a nested event loop, during which the link can
// deliver messages that call back into this object (a pick, a result, a new
// game). Each operation therefore reads the player state again after such a
// point instead of holding on to what it saw before.
#include <QByteArray>

#include <cstdint>
#include <functional>

#include "game/dealing.h"
#include "game/game_window.h"
#include "game/player_state.h"

class Game {
 public:
  // Calendar time in whole seconds since 1970-01-01 00:00 UTC.
  using Clock = std::function<int64_t()>;

  // An empty clock means the real calendar time.
  Game(PlayerState& state, GameWindow& window, Clock clock = {});
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Deals a new card and resets the game flags. The child deals from the
  // Start command and sends "Open"; the parent deals when "Open" arrives.
  // Without a role only the cells are built.
  void StartGame();
  // Makes the Start command available again.
  void EnableStart();
  // Judges the own card after an opponent's pick: a line of five opponent
  // picks wins, a full card without one is a draw, and the first ready line
  // of a game is announced with "Palvo !!".
  void EvaluateCard();
  // Marks the opponent's number n on the own card (blue, +1) and shows that
  // it is the local player's turn.
  void MarkOpponentPick(int32_t n);
  // A double click on cell cellIndex (0..24) of the own card: the local
  // player's pick. An index outside the card is ignored.
  void LNumberDblClick(int cellIndex);
  // A "Send" message arrived with the number n: mark it, judge the card,
  // and take the turn unless the game ended.
  void OpponentPicked(int32_t n);

  void setClock(Clock clock);

 private:
  int64_t now() const;

  PlayerState& state_;
  GameWindow& window_;
  Clock clock_;
  DealRandom random_;
};
