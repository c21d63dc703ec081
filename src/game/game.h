#pragma once
// The rules of one side of a match: starting a game, the local player's
// picks, the opponent's picks, judging the own card, and what every
// received message does. Game works on the player state, reports what
// happened through GameEvents, and sends through the sender its owner
// gives it (the link, or a table in memory).
//
// Event handlers and sends may run a nested event loop, during which the
// link can deliver messages that call back into this object (a pick, a
// result, a new game). Each operation therefore reads the player state
// again after such a point instead of holding on to what it saw before.
#include <QByteArray>

#include <cstdint>
#include <functional>

#include "game/dealing.h"
#include "game/game_events.h"
#include "game/player_state.h"

class Game {
 public:
  // Calendar time in whole seconds since 1970-01-01 00:00 UTC.
  using Clock = std::function<int64_t()>;
  // Puts one message on its way to the opponent; on failure the sender
  // ends the connection and tells the player. May run the event loop.
  using Sender = std::function<void(const QByteArray&)>;

  // An empty clock means the real calendar time.
  Game(PlayerState& state, GameEvents& events, Clock clock = {});
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  void setClock(Clock clock);
  void setSender(Sender sender) { sender_ = std::move(sender); }

  // Deals a new card and resets the game flags. The child deals from the
  // Start command and sends "Open"; the parent deals when "Open" arrives.
  // Without a role only the cells are built.
  void startGame();
  // The local player picks cell cellIndex (0..24) of the own card. An
  // index outside the card is ignored.
  void pick(int cellIndex);
  // Acts on one received message (the text up to its zero byte).
  void handleMessage(const QByteArray& text);

  // The steps handleMessage is made of, for their own tests.
  // A "Send" message arrived with the number n: mark it, judge the card,
  // and take the turn unless the game ended.
  void opponentPicked(int32_t n);
  // Marks the opponent's number n on the own card and gives the turn.
  void markOpponentPick(int32_t n);
  // Judges the own card after an opponent's pick: a line of five opponent
  // picks wins, a full card without one is a draw, and the first ready line
  // of a game is announced with "Palvo !!".
  void evaluateCard();

 private:
  int64_t now() const;
  void send(const QByteArray& text);
  void enableStart();

  PlayerState& state_;
  GameEvents& events_;
  Clock clock_;
  Sender sender_;
  DealRandom random_;
};
