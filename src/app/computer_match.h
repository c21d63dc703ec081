#pragma once
// A match against the computer: a computer player (bot::BotSide) listens as
// the parent on a free port of 127.0.0.1, and the window's own link becomes
// its child, so the match runs over real sockets as against a person. The
// first game starts as soon as the names are known; later ones with Start.
#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>

#include "bot/strategy.h"
#include "game/game.h"
#include "game/player_state.h"

class Link;
namespace bot {
class BotSide;
}

class ComputerMatch : public QObject {
  Q_OBJECT
 public:
  // showError: the error box, for a failure from the event loop.
  using ErrorBox = std::function<void(const QByteArray&)>;
  ComputerMatch(PlayerState& state, Game& game, Link& link, ErrorBox showError,
                QObject* parent = nullptr);
  ~ComputerMatch() override;

  bool running() const;
  bot::BotSide* computer() const;

  // How strong the computer plays from the next match on: the careful
  // player unless chosen otherwise. Kept for the program's run only.
  void setLevel(bot::Level level) { level_ = level; }
  bot::Level level() const { return level_; }

  // Starts a match from no role. A player without a name plays as "Nodu"
  // for the match. Throws CommandError when it cannot start.
  void start();
  // Ends the match: the connection closes as at a disconnect ("切断", no
  // box), the computer player goes, the name is as it was. Emits finished().
  void finish();

 signals:
  void finished();

 private:
  PlayerState& state_;
  Game& game_;
  Link& link_;
  ErrorBox showError_;
  QPointer<bot::BotSide> computer_;
  bot::Level level_ = bot::Level::Careful;
  bool namedNodu_ = false;  // the player had no name: played as Nodu
};
