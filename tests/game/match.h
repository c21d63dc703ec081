#pragma once
// Two sides of a match in memory: each a player state, a game and a fake
// window; what one side's game sends is queued and handed to the other
// side's Game::handleMessage in sending order, as the link would.
#include <QByteArray>
#include <QList>

#include <cstdint>
#include <utility>

#include "fake_window.h"
#include "game/game.h"
#include "game/player_state.h"

struct Side {
  PlayerState state;
  FakeWindow window{state};
  Game game{state, window};

  int indexOf(int32_t number) const {
    for (int i = 0; i < CellCount; ++i)
      if (state.CardNumbers[i] == number) return i;
    return -1;
  }
};

class Match {
 public:
  Match(const QByteArray& childName, const QByteArray& parentName) {
    child.state.UserName = childName;
    child.state.OpponentName = parentName;
    parent.state.UserName = parentName;
    parent.state.OpponentName = childName;
    // As after the role commands and the name exchange: the child may
    // start and has the first turn, the parent waits.
    parent.state.Role = Role::Parent;
    parent.state.LinkActive = true;
    child.state.Role = Role::Child;
    child.state.LinkActive = true;
    child.state.MyTurn = true;
    child.window.startAvailable(true);
    for (auto [from, to] : {std::pair{&child, &parent}, std::pair{&parent, &child}}) {
      from->window.attach(from->game);
      from->window.onSend = [this, to](const QByteArray& text) { wire.append({to, text}); };
      from->game.setClock([this] { return time; });
    }
  }
  Match(const Match&) = delete;
  Match& operator=(const Match&) = delete;

  // Delivers everything on the wire, answers included, in sending order.
  void deliver() {
    while (!wire.isEmpty()) {
      auto [to, text] = wire.takeFirst();
      to->game.handleMessage(text);
    }
  }

  // The local player of side picks the cell holding number, and what
  // follows on the wire.
  void pick(Side& side, int32_t number) {
    side.game.pick(side.indexOf(number));
    deliver();
  }

  Side child;
  Side parent;
  int64_t time = 0;
  QList<std::pair<Side*, QByteArray>> wire;
};
