#include "bot/bot_side.h"

#include <QMetaObject>

#include "base/command_error.h"
#include "game/messages.h"
#include "link/link.h"

namespace bot {

const char* resultName(BotSide::Result result) {
  switch (result) {
    case BotSide::Result::Win: return "win";
    case BotSide::Result::Loss: return "loss";
    case BotSide::Result::Draw: return "draw";
  }
  return "draw";
}

BotSide::BotSide(Level level, const QByteArray& name, uint64_t seed, QObject* parent)
    : QObject(parent), player(level, seed), chatAnswer_(messages::chatThanks()) {
  state.UserName = name;
  link = std::make_unique<Link>(state, game, *this);
}

BotSide::~BotSide() = default;

std::optional<protocol::ActivationFailure> BotSide::listen(Ipv4 address, quint16 port) {
  link->setListenAddress(address);
  link->setAnyPortAllowed(true);
  state.Port = port;
  return link->becomeParent(port);
}

quint16 BotSide::port() const { return link->listeningPort(); }

std::optional<protocol::ActivationFailure> BotSide::connectTo(const QByteArray& address,
                                                              quint16 port) {
  state.HostAddress = address;
  state.Port = port;
  attempting_ = true;
  const auto failure = link->becomeChild(address, port);
  if (failure) attempting_ = failedAttempt_ = false;
  return failure;
}

void BotSide::close() { link->endRole(); }

// --- What the game and the link report -----------------------------------------------

void BotSide::gameStarted(bool) {
  // A new deal: a game begins (one broken off by it is not counted).
  gameRunning_ = true;
  ownWinsAtStart_ = state.OwnWins;
  opponentWinsAtStart_ = state.OpponentWins;
  later();
}

void BotSide::opponentReady(const QByteArray&) {
  // The opponent's ready line: it came right after our latest pick.
  player.observe(state.CardNumbers, state.CardMarks);
  player.opponentReady();
  later();
}

void BotSide::chatReceived(const QByteArray&) {
  // One polite line back, from the loop, not inside this read.
  if (!chatAnswer_.isEmpty()) {
    QMetaObject::invokeMethod(
        this,
        [this] {
          guarded([this] { link->sendToOpponent(messages::chat(state.UserName, chatAnswer_)); },
                  [this](const QByteArray& m) { emit errorShown(m); });
        },
        Qt::QueuedConnection);
  }
  later();
}

void BotSide::connected() {
  if (!connected_) {
    connected_ = true;
    attempting_ = false;
    emit connectedChanged(true);
  }
  later();
}

void BotSide::namesExchanged() {
  if (!named_) {
    named_ = true;
    emit namesKnown();
  }
  later();
}

void BotSide::disconnected() {
  if (attempting_) failedAttempt_ = true;
  attempting_ = false;
  // The parent keeps listening, and its child may not be the one that
  // went: that shows once the link has settled (in act()).
  if (state.Role != Role::Parent) lost();
  later();
}

void BotSide::connectionError(protocol::ErrorKind kind) {
  if (failedAttempt_) {
    failedAttempt_ = false;
    emit connectFailed(kind);
  }
  later();
}

void BotSide::gameOver() {
  checkGameEnd();
  later();
}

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
        if (state.Role == Role::Parent && !link->current()) lost();
        if (state.Role == Role::Child && connected_ && named_ && !gameRunning_ &&
            (gameLimit_ == 0 || gamesStarted_ < gameLimit_)) {
          // The Start command, as the player of a child chooses it.
          ++gamesStarted_;
          game.startGame();
          return;
        }
        if (gameRunning_ && state.MyTurn && state.CardBuilt && !state.GameOver) {
          const int cell = player.choose(state.CardNumbers, state.CardMarks);
          if (cell < 0) return;
          // The path a double click on that cell takes.
          game.pick(cell);
          player.observe(state.CardNumbers, state.CardMarks);
        }
      },
      [this](const QByteArray& m) { emit errorShown(m); });
}

}  // namespace bot
