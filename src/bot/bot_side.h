#pragma once
// The computer player on the link: a player state, the game's rules and
// the same Link the window uses, so it speaks exactly what the program
// speaks. It acts on the game's and the link's events, never waits, and
// acts from the event loop, never inside the send or the message that
// caused it: the child starts each game, and a side whose turn it is picks.
#include <QByteArray>
#include <QObject>

#include <memory>
#include <optional>

#include "base/ipv4.h"
#include "bot/strategy.h"
#include "game/game.h"
#include "game/game_events.h"
#include "game/player_state.h"
#include "link/link_events.h"
#include "link/protocol.h"

class Link;

namespace bot {

class BotSide : public QObject, public GameEvents, public LinkEvents {
  Q_OBJECT
 public:
  enum class Result { Win, Loss, Draw };

  BotSide(Level level, const QByteArray& name, uint64_t seed, QObject* parent = nullptr);
  ~BotSide() override;

  // As parent: listens at address and port (0: any free port). The reason
  // when the port cannot be opened.
  std::optional<protocol::ActivationFailure> listen(Ipv4 address, quint16 port);
  quint16 port() const;
  // As child: connects to address and port; the outcome comes as
  // connectedChanged() or connectFailed(). The reason when the attempt
  // cannot even start.
  std::optional<protocol::ActivationFailure> connectTo(const QByteArray& address, quint16 port);
  // The child starts a game by itself once the names are exchanged and
  // after each game, until it has started this many (0: no limit).
  void setGameLimit(int games) { gameLimit_ = games; }
  // Ends the connection of the current role.
  void close();

  PlayerState state;
  Game game{state, *this};
  std::unique_ptr<Link> link;
  Player player;

  // The line it answers every chat with (CP932); empty: no answer. The
  // program's polite thanks unless told otherwise.
  void setChatAnswer(const QByteArray& answer) { chatAnswer_ = answer; }
  const QByteArray& chatAnswer() const { return chatAnswer_; }

 signals:
  void connectedChanged(bool connected);
  // Both names are known on this connection.
  void namesKnown();
  // A child's connection attempt failed, with the error kind of the link.
  void connectFailed(protocol::ErrorKind kind);
  // A game ended: its number (from 1), the result for this side and how
  // many numbers were picked.
  void gameEnded(int number, bot::BotSide::Result result, int picks);
  // A socket event's handler failed with this message.
  void errorShown(const QByteArray& message);

 private:
  // --- GameEvents ---------------------------------------------------------
  void cellsWanted() override { state.CardBuilt = true; }
  void startAvailable(bool) override { later(); }
  void gameStarted(bool myTurn) override;
  void yourTurn() override { later(); }
  void turnPassed() override { later(); }
  void gameWon() override { gameOver(); }
  void gameDrawn() override { gameOver(); }
  void gameLost() override { gameOver(); }
  void drawReported(const QByteArray&) override { gameOver(); }
  void opponentReady(const QByteArray& text) override;
  void chatReceived(const QByteArray& text) override;
  // --- LinkEvents ---------------------------------------------------------
  void connected() override;
  void readyToStart() override { later(); }
  void namesExchanged() override;
  void disconnected() override;
  void connectionError(protocol::ErrorKind kind) override;
  void sendFailed() override { later(); }
  void receiveFailed(Role) override { later(); }
  void handlerFailed(const QByteArray& message) override { emit errorShown(message); }
  void roleEnded(Role) override { later(); }

  void gameOver();
  void checkGameEnd();
  void later();
  void act();
  void lost();

  QByteArray chatAnswer_;
  bool connected_ = false;
  bool named_ = false;
  bool attempting_ = false;     // a child's connection attempt under way
  bool failedAttempt_ = false;  // it ended without connecting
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
