#pragma once
// What the game reported, for the game's tests: every event in order, the
// cells as a window would show them, the Start command, what was sent, and
// the notices a window shows in a box. Hooks let a test act the way the
// event loop would while a send or a box is under way.
#include <QByteArray>
#include <QList>

#include <array>
#include <functional>
#include <optional>

#include "game/game.h"
#include "game/game_events.h"
#include "game/player_state.h"

enum class CellShown { Silver, White, Red, Blue };

class FakeWindow : public GameEvents {
 public:
  explicit FakeWindow(PlayerState& state) : state_(state) {}

  // Sends through this window (onSend, sent) unless a test wires the game
  // otherwise.
  void attach(Game& game) {
    game.setSender([this](const QByteArray& text) { send(text); });
  }

  // Like the real window: the cells come once, silver.
  void cellsWanted() override {
    ++buildCalls;
    events.append("build");
    if (state_.CardBuilt) return;
    captions.fill(QByteArray());
    colours.fill(CellShown::Silver);
    state_.CardBuilt = true;
  }
  void cardDealt(const std::array<int32_t, CellCount>& numbers) override {
    events.append("dealt");
    winning.clear();
    for (int i = 0; i < CellCount; ++i) {
      captions.at(i) = QByteArray::number(numbers[i]);
      colours.at(i) = CellShown::White;
    }
  }
  void cellMarked(int index, int32_t mark) override {
    colours.at(index) = mark == MarkOwn ? CellShown::Red : CellShown::Blue;
    events.append("colour " + QByteArray::number(index));
  }
  void startAvailable(bool available) override {
    startEnabled = available;
    events.append(available ? "start on" : "start off");
  }
  void gameStarted(bool myTurn) override { turn(myTurn ? "started, your turn" : "started"); }
  void yourTurn() override { turn("your turn"); }
  void turnPassed() override { turn("turn passed"); }
  void pickRefused(PickRefusal why) override {
    notice(why == PickRefusal::NotYourTurn ? "not your turn" : "cell used");
  }
  void winningLines(const QList<LineOfCells>& lines) override {
    winning = lines;
    QByteArray shown = "lines";
    for (const LineOfCells& line : lines) {
      QByteArrayList cells;
      for (int cell : line) cells.append(QByteArray::number(cell));
      shown += ' ' + cells.join(',');
    }
    events.append(shown);
  }
  void gameWon() override {
    turn("won");
    notice("won");
  }
  void gameDrawn() override {
    turn("drawn");
    notice("drawn");
  }
  void gameLost() override {
    turn("lost");
    notice("lost");
  }
  void drawReported(const QByteArray& text) override { notice("draw: " + text); }
  void opponentReady(const QByteArray& text) override { notice("ready: " + text); }
  void chatReceived(const QByteArray& text) override { notice("chat: " + text); }

  void send(const QByteArray& text) {
    sent.append(text);
    events.append("send " + text);
    if (onSend) onSend(text);
  }

  // What a failed send does: the link goes and the player is told. Here
  // the child's link is lost, as when its socket closes.
  void failSend() {
    state_.Role = Role::None;
    notice("send failed");
  }

  int buildCalls = 0;
  std::array<QByteArray, CellCount> captions{};
  std::array<CellShown, CellCount> colours{};
  // The game status panel's events (turns and results), in order.
  QList<QByteArray> turns;
  std::optional<bool> startEnabled;
  // The lines that won this game, until the next deal.
  QList<LineOfCells> winning;
  // What a window shows in a box, in order.
  QList<QByteArray> notices;
  QList<QByteArray> sent;
  QList<QByteArray> events;  // everything above, in the order it happened

  // Run inside a send and while a notice's box is open.
  std::function<void(const QByteArray&)> onSend;
  std::function<void(const QByteArray&)> onNotice;

 private:
  void turn(const QByteArray& what) {
    turns.append(what);
    events.append(what);
  }
  void notice(const QByteArray& what) {
    notices.append(what);
    events.append("notice " + what);
    if (onNotice) onNotice(what);
  }

  PlayerState& state_;
};
