#pragma once
// What the game and the link reported, for the link's tests (and its
// fuzzer): every event in order, and the ones a window shows in a box; the
// number of open boxes can be set, and a hook runs while a box is open.
#include <QByteArray>
#include <QList>

#include <functional>

#include "game/game_events.h"
#include "game/player_state.h"
#include "link/link_events.h"

class FakeLinkWindow : public GameEvents, public LinkEvents {
 public:
  explicit FakeLinkWindow(PlayerState& state) : state_(state) {}

  // --- GameEvents
  void cellsWanted() override {
    events.append("build");
    state_.CardBuilt = true;
  }
  void cellMarked(int index, int32_t) override { events.append("colour " + QByteArray::number(index)); }
  void startAvailable(bool available) override {
    startEnabled = available;
    events.append(available ? "start on" : "start off");
  }
  void gameWon() override { box("won"); }
  void gameDrawn() override { box("drawn"); }
  void gameLost() override { box("lost"); }
  void drawReported(const QByteArray& text) override { box(text); }
  void opponentReady(const QByteArray& text) override { box(text); }
  void chatReceived(const QByteArray& text) override { box(text); }
  void pickRefused(PickRefusal) override { box("refused"); }

  // --- LinkEvents
  void roleTaken(Role role) override { events.append("role " + QByteArray::number(int(role))); }
  void roleEnded(Role role) override { events.append("ended " + QByteArray::number(int(role))); }
  void connected() override { events.append("connected"); }
  void disconnected() override { events.append("disconnected"); }
  void readyToStart() override { events.append("ready to start"); }
  void namesExchanged() override { box("names " + state_.OpponentName); }
  void connectionError(protocol::ErrorKind kind) override {
    box("error " + QByteArray::number(int(kind)));
  }
  void sendFailed() override { box("send failed"); }
  void receiveFailed(Role side) override {
    box(side == Role::Child ? "receive failed (child)" : "receive failed (parent)");
  }
  void handlerFailed(const QByteArray& message) override { box("handler failed " + message); }
  int openBoxCount() const override { return open; }

  bool startEnabled = false;
  int open = 0;
  QList<QByteArray> boxes;
  QList<QByteArray> events;
  std::function<void(const QByteArray&)> onBox;

 private:
  void box(const QByteArray& text) {
    boxes.append(text);
    events.append("box " + text);
    ++open;
    if (onBox) onBox(text);
    --open;
  }

  PlayerState& state_;
};
