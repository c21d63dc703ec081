#pragma once
// The guest's side of a match: a child of the host's parent over the
// ordinary link, with the game's own rules, as the computer player's side
// is. It does nothing by itself: the page asks it to join with a name,
// to pick a cell, to start the next game, to send a chat; it tells the page
// everything a window would show as a state (card, turn, scores, result)
// and a log (chats both ways, notices).
#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>

#include "game/game.h"
#include "game/game_events.h"
#include "game/player_state.h"
#include "link/link_events.h"

class Link;

namespace web {

class GuestSide : public QObject, public GameEvents, public LinkEvents {
  Q_OBJECT
 public:
  static constexpr int MaxChatCharacters = 255;  // what the window's input box takes
  static constexpr int MaxLogEntries = 50;

  GuestSide(const QByteArray& parentAddress, quint16 parentPort, QObject* parent = nullptr);
  ~GuestSide() override;

  // The page's requests; anything out of place is refused by the rules as a
  // window's player would meet them, or ignored.
  void join(const QString& name);
  void pick(int cell);
  void start();
  void chat(const QString& text);
  // One message of the page: {"type": "join"|"pick"|"start"|"chat", ...}.
  void handlePage(const QJsonObject& message);

  // All the page shows, and the log of chats and notices.
  QJsonObject stateMessage() const;
  QJsonObject logMessage() const;

  // A player name the wire can carry: CP932, no control characters, at most
  // ten bytes cut at a character's end; empty when nothing is left.
  static QByteArray wireName(const QString& name);
  // A chat line: CP932 with "?" for what it cannot hold, one line, at most
  // MaxChatCharacters characters.
  static QByteArray wireChat(const QString& text);

  PlayerState state;
  Game game{state, *this};
  std::unique_ptr<Link> link;

 signals:
  // The state changed: send stateMessage() to the page.
  void changed();
  // A new line of the log (already in logMessage()).
  void logged(const QJsonObject& entry);
  // The connection to the host ended, or could not be made: the match is over.
  void ended();

 private:
  // --- GameEvents ---------------------------------------------------------
  void cellsWanted() override { state.CardBuilt = true; }
  void cardDealt(const std::array<int32_t, CellCount>&) override { later(); }
  void cellMarked(int, int32_t) override { later(); }
  void startAvailable(bool available) override;
  void gameStarted(bool myTurn) override;
  void yourTurn() override { later(); }
  void turnPassed() override { later(); }
  void pickRefused(PickRefusal why) override;
  void gameWon() override { gameOver(); }
  void gameDrawn() override { gameOver(); }
  void gameLost() override { gameOver(); }
  void drawReported(const QByteArray&) override { gameOver(); }
  void opponentReady(const QByteArray& text) override;
  void chatReceived(const QByteArray& text) override;
  // --- LinkEvents ---------------------------------------------------------
  void connected() override;
  void readyToStart() override { startAvailable(true); }
  void namesExchanged() override;
  void disconnected() override;
  void roleEnded(Role) override;
  void connectionError(protocol::ErrorKind kind) override;
  void sendFailed() override;
  void receiveFailed(Role) override;
  void handlerFailed(const QByteArray& message) override;

  void error(const QString& code, const QString& text = QString());
  void log(const QString& kind, const QString& text, const QString& from = QString(),
           bool mine = false, const QString& code = QString());
  void gameOver();
  void checkGameEnd();
  void later();

  QByteArray parentAddress_;
  quint16 parentPort_;
  bool joined_ = false;
  bool connected_ = false;
  bool startEnabled_ = false;
  bool gameRunning_ = false;
  bool opponentReady_ = false;
  bool changeQueued_ = false;
  bool lost_ = false;  // the connection to the host ended, or never came
  bool endedSent_ = false;
  QString result_;  // of the last game: "win", "loss", "draw", or empty
  int32_t ownWinsAtStart_ = 0;
  int32_t opponentWinsAtStart_ = 0;
  QElapsedTimer chatClock_;
  double chatAllowance_ = 3;
  QJsonArray log_;
};

}  // namespace web
