#include "bot/bot_side.h"

#include <QMetaObject>

#include "base/codec.h"
#include "base/command_error.h"
#include "link/link.h"
#include "link/protocol.h"

namespace bot {

const char* resultName(BotSide::Result result) {
  switch (result) {
    case BotSide::Result::Win: return "win";
    case BotSide::Result::Loss: return "loss";
    case BotSide::Result::Draw: return "draw";
  }
  return "draw";
}

QByteArray BotSide::chatAnswer() {
  return sjis("メッセージありがとうございます。よろしくお願いします。");
}

BotSide::BotSide(Level level, const QByteArray& name, uint64_t seed, QObject* parent)
    : QObject(parent), player(level, seed) {
  state.UserName = name;
  link = std::make_unique<Link>(state, game, *this);
}

BotSide::~BotSide() = default;

bool BotSide::listen(Ipv4 address, quint16 port, QByteArray* error) {
  link->setListenAddress(address);
  link->setAnyPortAllowed(true);
  state.Port = port;
  return guarded([this] { link->MenuOyaClick(); },
                 [error](const QByteArray& message) {
                   if (error) *error = message;
                 }) &&
         state.LinkActive;
}

quint16 BotSide::port() const { return link->listeningPort(); }

bool BotSide::connectTo(const QByteArray& address, quint16 port, QByteArray* error) {
  state.HostAddress = address;
  state.Port = port;
  attempting_ = true;
  const bool ok = guarded([this] { link->MenuKoClick(); },
                          [error](const QByteArray& message) {
                            if (error) *error = message;
                          });
  if (!ok) attempting_ = false;
  return ok;
}

void BotSide::close() { link->closeRoleSocket(); }

// --- What the link and the rules show ------------------------------------------------

void BotSide::BuildCells() { state.CardBuilt = true; }

void BotSide::setStatusText(int panel, const QByteArray& text) {
  if (panel == 0 && text == sjis("開始")) {
    // A new deal: a game begins (one broken off by it is not counted).
    gameRunning_ = true;
    ownWinsAtStart_ = state.OwnWins;
    opponentWinsAtStart_ = state.OpponentWins;
  }
  if (panel == 1 && text == sjis("接続") && !connected_) {
    connected_ = true;
    attempting_ = false;
    emit connectedChanged(true);
  }
  if (panel == 1 && text == sjis("切断")) {
    if (attempting_) failedAttempt_ = true;
    attempting_ = false;
    // The parent keeps listening, and its child may not be the one that
    // went: that shows once the link has settled (in act()).
    if (state.Role != RoleParent) lost();
  }
  later();
}

void BotSide::setStartEnabled(bool) { later(); }

void BotSide::okBox(const QByteArray& text, const QByteArray&) { box(text); }

void BotSide::questionBox(const QByteArray& text, const QByteArray&) { box(text); }

void BotSide::box(const QByteArray& text) {
  if (failedAttempt_) {
    failedAttempt_ = false;
    emit connectFailed(text);
  } else if (text == state.OpponentName + sjis("さんと接続")) {
    if (!named_) {
      named_ = true;
      emit namesExchanged();
    }
  } else if (protocol::byteAt(text, 0) == 'P') {
    // The opponent's ready line: it came right after our latest pick.
    player.observe(state.CardNumbers, state.CardMarks);
    player.opponentReady();
  } else if (text.startsWith("Message: ")) {
    // A chat: one polite line back, from the loop, not inside this read.
    QMetaObject::invokeMethod(
        this,
        [this] {
          guarded([this] { SendToOpponent(protocol::chatMessage(state.UserName, chatAnswer())); },
                  [this](const QByteArray& m) { errorBox(m); });
        },
        Qt::QueuedConnection);
  }
  // Every result ends with a box, after the game has been counted.
  checkGameEnd();
  later();
}

void BotSide::SendToOpponent(const QByteArray& text) { link->SendToOpponent(text); }

void BotSide::errorBox(const QByteArray& message) { emit errorShown(message); }

// --- Acting ------------------------------------------------------------------------

void BotSide::checkGameEnd() {
  if (!gameRunning_ || !state.GameOver) return;
  gameRunning_ = false;
  int picks = 0;
  for (int32_t mark : state.CardMarks) picks += mark != MarkFree;
  const Result result = state.OwnWins > ownWinsAtStart_           ? Result::Win
                        : state.OpponentWins > opponentWinsAtStart_ ? Result::Loss
                                                                    : Result::Draw;
  emit gameEnded(++gamesEnded_, result, picks);
}

void BotSide::lost() {
  if (!connected_) return;
  connected_ = false;
  named_ = false;
  gameRunning_ = false;
  emit connectedChanged(false);
}

void BotSide::later() {
  if (actQueued_) return;
  actQueued_ = true;
  QMetaObject::invokeMethod(this, &BotSide::act, Qt::QueuedConnection);
}

void BotSide::act() {
  actQueued_ = false;
  guarded(
      [this] {
        checkGameEnd();
        if (state.Role == RoleParent && !state.PeerSocket) lost();
        if (state.Role == RoleChild && connected_ && named_ && !gameRunning_ &&
            (gameLimit_ == 0 || gamesStarted_ < gameLimit_)) {
          // The Start command, as the player of a child chooses it.
          ++gamesStarted_;
          game.StartGame();
          return;
        }
        if (gameRunning_ && state.MyTurn && state.CardBuilt && !state.GameOver) {
          const int cell = player.choose(state.CardNumbers, state.CardMarks);
          if (cell < 0) return;
          // The path a double click on that cell takes.
          game.LNumberDblClick(cell);
          player.observe(state.CardNumbers, state.CardMarks);
        }
      },
      [this](const QByteArray& m) { errorBox(m); });
}

}  // namespace bot
