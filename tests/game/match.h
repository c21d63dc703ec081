#pragma once
// Two sides of a match in memory: each a player state, a game and a fake
// window, joined by a fake link that queues every sent text for the other
// side and hands it to a small dispatcher for the kinds the game needs.
#include <QByteArray>
#include <QList>

#include <cstdint>
#include <utility>

#include "base/codec.h"
#include "game/game.h"
#include "game/player_state.h"
#include "fake_window.h"

struct Side {
  PlayerState state;
  FakeWindow window{state};
  Game game{state, window};

  // The number of a "Send" text: the byte after "Send " and, after a 1 or
  // a 2, the one after it; bytes past the end read as zero.
  static int32_t pickedNumber(const QByteArray& text) {
    const auto at = [&](qsizetype i) { return i < text.size() ? text[i] : '\0'; };
    const char d1 = at(5), d2 = at(6);
    if ((d1 == '1' || d1 == '2') && d2 != '\0') return (d1 & 0x0F) * 10 + (d2 & 0x0F);
    return d1 & 0x0F;
  }

  // The receiving side's dispatch of the game's messages.
  void HandleMessage(const QByteArray& text) {
    const char kind = text.isEmpty() ? '\0' : text[0];
    if (kind == 'O') {
      game.StartGame();
    } else if (kind == 'P') {
      window.okBox(text, sjis("確　認"));
    } else if (kind == 'S') {
      game.OpponentPicked(pickedNumber(text));
    } else if (kind == 'W') {
      ++state.OpponentWins;
      window.setStatusText(0, state.OpponentName + sjis(" さんの勝ち"));
      window.setStatusText(3, QByteArray::number(state.OpponentWins));
      window.questionBox(state.OpponentName + sjis("さんの勝ち"), sjis("確　認"));
      game.EnableStart();
      state.GameOver = true;
    } else if (kind == 'D') {
      window.okBox(text, sjis("確　認"));
      state.GameOver = true;
    }
  }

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
    parent.state.Role = RoleParent;
    parent.state.LinkActive = true;
    child.state.Role = RoleChild;
    child.state.LinkActive = true;
    child.state.MyTurn = true;
    child.window.setStartEnabled(true);
    child.window.onSend = [this](const QByteArray& text) { wire.append({&parent, text}); };
    parent.window.onSend = [this](const QByteArray& text) { wire.append({&child, text}); };
    const auto clock = [this] { return time; };
    child.game.setClock(clock);
    parent.game.setClock(clock);
  }
  Match(const Match&) = delete;
  Match& operator=(const Match&) = delete;

  // Delivers everything on the wire, answers included, in sending order.
  void deliver() {
    while (!wire.isEmpty()) {
      auto [to, text] = wire.takeFirst();
      to->HandleMessage(text);
    }
  }

  // A double click on the cell holding number on side's card, and what
  // follows on the wire.
  void pick(Side& side, int32_t number) {
    side.game.LNumberDblClick(side.indexOf(number));
    deliver();
  }

  Side child;
  Side parent;
  int64_t time = 0;
  QList<std::pair<Side*, QByteArray>> wire;
};
