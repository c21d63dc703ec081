#pragma once
// The computer player on the link: a player state, the game's rules and
// the same Link the window uses, so it speaks exactly what the program
// speaks. Its window shows nothing and never waits: a box is only looked
// at (the names exchanged, a ready line announced, a chat to answer, the
// end of a game). After every event it looks whether it may act, and acts
// from the event loop, never inside the send or the message that caused it:
// the child starts each game, and a side whose turn it is picks.
#include <QByteArray>
#include <QObject>

#include <memory>

#include "base/ipv4.h"
#include "bot/strategy.h"
#include "game/game.h"
#include "game/player_state.h"
#include "link/link_window.h"

class Link;

namespace bot {

class BotSide : public QObject, public LinkWindow {
  Q_OBJECT
 public:
  enum class Result { Win, Loss, Draw };

  BotSide(Level level, const QByteArray& name, uint64_t seed, QObject* parent = nullptr);
  ~BotSide() override;

  // As parent: listens at address and port (0: any free port). False, with
  // the reason in *error, when the port cannot be opened.
  bool listen(Ipv4 address, quint16 port, QByteArray* error);
  quint16 port() const;
  // As child: connects to address and port; the outcome comes as
  // connectedChanged() or connectFailed(). False, with the reason, when
  // the attempt cannot even start.
  bool connectTo(const QByteArray& address, quint16 port, QByteArray* error);
  // The child starts a game by itself once the names are exchanged and
  // after each game, until it has started this many (0: no limit).
  void setGameLimit(int games) { gameLimit_ = games; }
  // Ends the connection of the current role.
  void close();

  PlayerState state;
  Game game{state, *this};
  std::unique_ptr<Link> link;
  Player player;

  // The polite line it answers every chat with (CP932).
  static QByteArray chatAnswer();

 signals:
  void connectedChanged(bool connected);
  // Both names are known on this connection.
  void namesExchanged();
  // A child's connection attempt failed; text is the box the link showed.
  void connectFailed(const QByteArray& text);
  // A game ended: its number (from 1), the result for this side and how
  // many numbers were picked.
  void gameEnded(int number, bot::BotSide::Result result, int picks);
  // The error box of a socket event's handler.
  void errorShown(const QByteArray& message);

 public:
  // --- GameWindow ---------------------------------------------------------
  void BuildCells() override;
  void setCellCaption(int, const QByteArray&) override {}
  void setCellColour(int, CellColour) override {}
  void setStatusText(int panel, const QByteArray& text) override;
  void setStartEnabled(bool enabled) override;
  void okBox(const QByteArray& text, const QByteArray& caption) override;
  void questionBox(const QByteArray& text, const QByteArray& caption) override;
  void SendToOpponent(const QByteArray& text) override;
  // --- LinkWindow ---------------------------------------------------------
  void setParentChecked(bool) override {}
  void setChildChecked(bool) override {}
  void SyncFromLabels() override {}
  QByteArray inputBox(const QByteArray&, const QByteArray&, const QByteArray& defaultText) override {
    return defaultText;
  }
  int openBoxCount() const override { return 0; }
  void errorBox(const QByteArray& message) override;

 private:
  void box(const QByteArray& text);
  void checkGameEnd();
  void later();
  void act();
  void lost();

  bool connected_ = false;
  bool named_ = false;
  bool attempting_ = false;    // a child's connection attempt under way
  bool failedAttempt_ = false;  // it ended without connecting: the box says why
  bool gameRunning_ = false;
  bool actQueued_ = false;
  int gamesStarted_ = 0;
  int gamesEnded_ = 0;
  int gameLimit_ = 0;
  int32_t ownWinsAtStart_ = 0;
  int32_t opponentWinsAtStart_ = 0;
};

const char* resultName(BotSide::Result result);

}  // namespace bot
