#pragma once
// Two computer players at one table, in memory: each side is a player
// state with the game's own rules (Game), and what one side sends is handed
// to the other's Game::handleMessage in sending order, as the link would. No socket,
// no event loop: whole games as fast as the rules can be played.
#include <QByteArray>
#include <QList>

#include <cstdint>
#include <memory>

#include "bot/strategy.h"
#include "game/game.h"
#include "game/game_events.h"
#include "game/player_state.h"

namespace bot {

class TableMatch {
 public:
  struct Result {
    int childResult;  // +1 the child won, -1 it lost, 0 a draw
    int picks;        // numbers picked in the game
  };

  TableMatch(Level a, Level b, uint64_t seed);
  ~TableMatch();

  // Plays one whole game: the child deals and moves first.
  // aIsChild says which player takes the child's side.
  Result play(bool aIsChild);

  Player& player(int which);

 private:
  class Side;
  void deliver();

  std::unique_ptr<Side> a_;
  std::unique_ptr<Side> b_;
  Rng seeds_;
  int64_t time_ = 0;
  QList<std::pair<Side*, QByteArray>> wire_;
};

}  // namespace bot
