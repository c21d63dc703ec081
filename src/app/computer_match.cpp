#include "app/computer_match.h"

#include <QRandomGenerator>

#include <utility>

#include "app/notices.h"
#include "base/codec.h"
#include "base/command_error.h"
#include "bot/bot_side.h"
#include "link/link.h"

ComputerMatch::ComputerMatch(PlayerState& state, Game& game, Link& link, ErrorBox showError,
                             QObject* parent)
    : QObject(parent), state_(state), game_(game), link_(link), showError_(std::move(showError)) {}

ComputerMatch::~ComputerMatch() = default;

bool ComputerMatch::running() const { return !computer_.isNull(); }

bot::BotSide* ComputerMatch::computer() const { return computer_.data(); }

void ComputerMatch::start() {
  if (computer_ || state_.Role != Role::None) return;
  // A name that fits in the ten bytes a name has on the wire.
  auto* computer = new bot::BotSide(level_, QByteArrayLiteral("CPU"),
                                    QRandomGenerator::global()->generate64(), this);
  if (const auto failure = computer->listen(Ipv4::localHost(), 0)) {
    delete computer;
    emit finished();
    throw CommandError(notices::activationError(*failure, 0));
  }
  computer_ = computer;
  connect(computer, &bot::BotSide::namesKnown, this, [this] {
    guarded([this] {
      if (computer_ && state_.Role == Role::Child) game_.startGame();
    }, showError_);
  }, Qt::QueuedConnection);

  namedNodu_ = state_.UserName.isEmpty();
  if (namedNodu_) state_.UserName = "Nodu";
  // The address and port the player chose stay as they were.
  if (const auto failure = link_.becomeChild("127.0.0.1", computer->port())) {
    finish();
    throw CommandError(notices::activationError(*failure, computer->port(), "127.0.0.1"));
  }
}

void ComputerMatch::finish() {
  QPointer<bot::BotSide> computer = std::exchange(computer_, nullptr);
  if (!computer) return;
  // Like a disconnect: "切断" and no box, whether connected or still connecting.
  if (state_.Role == Role::Child) link_.endRole();
  computer->deleteLater();
  if (namedNodu_) state_.UserName.clear();
  namedNodu_ = false;
  emit finished();
}
