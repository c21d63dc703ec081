#pragma once
// One side of a game on its own: player state, fake window and game, with
// a card laid out from a picture of its marks.
#include <QByteArray>

#include "base/codec.h"
#include "fake_window.h"
#include "game/game.h"
#include "game/messages.h"
#include "game/player_state.h"

struct Lone {
  PlayerState state;
  FakeWindow window{state};
  Game game{state, window};

  Lone() {
    state.UserName = sjis("太郎");
    window.attach(game);
  }

  // Numbers 1..25 in reading order.
  void dealInOrder() {
    for (int i = 0; i < CellCount; ++i) state.CardNumbers[i] = i + 1;
    state.CardBuilt = true;
  }

  // Marks from a picture of 25 cells in reading order (spaces ignored):
  // '.' free, 'x' picked here, 'o' picked by the opponent.
  void setMarks(const QByteArray& picture) {
    dealInOrder();
    int i = 0;
    for (char c : picture) {
      if (c == ' ') continue;
      Q_ASSERT(i < CellCount);
      state.CardMarks[i++] = c == 'o' ? MarkOpponent : c == 'x' ? MarkOwn : MarkFree;
    }
    Q_ASSERT(i == CellCount);
  }
};
