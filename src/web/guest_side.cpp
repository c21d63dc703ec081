/*
 * Connects a browser page to the game's link, playing the guest's side of a match. The page's
 * requests arrive as JSON through handlePage, are checked against the connection and game flags,
 * and go to Game or Link inside guarded calls; a failure those calls report becomes a "handler"
 * error entry. Game and link events set flags and call later(), which turns any number of changes
 * in one pass of the event loop into a single changed() signal and emits ended() once after the
 * connection is lost. Log entries keep only the newest MaxLogEntries, and each one is emitted as
 * it is added. Names and chats are converted to CP932 bytes before they reach the wire.
 */
#include "web/guest_side.h"

#include <QMetaObject>

#include <algorithm>
#include <optional>

#include "base/codec.h"
#include "base/command_error.h"
#include "game/messages.h"
#include "link/link.h"

namespace web {

namespace {

const QString Type = QStringLiteral("type");

// C0 controls, DEL, C1 controls and the Unicode line and paragraph separators; names drop them and
// chats turn them into spaces.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029; }

// One character's CP932 bytes, or nothing when CP932 has no such character.
std::optional<QByteArray> cp932(char32_t c) { return codec::fromDisplay(QString::fromUcs4(&c, 1)); }

// Any kind not listed falls to "line", the same code that send and receive failures report.
QString errorCode(protocol::ErrorKind kind) {
  switch (kind) {
    case protocol::ErrorKind::Send: return QStringLiteral("send");
    case protocol::ErrorKind::Receive: return QStringLiteral("receive");
    case protocol::ErrorKind::Connect: return QStringLiteral("connect");
    case protocol::ErrorKind::Disconnect: return QStringLiteral("disconnect");
    default: return QStringLiteral("line");
  }
}

}  // namespace

GuestSide::GuestSide(const QByteArray& parentAddress, quint16 parentPort, QObject* parent)
    : QObject(parent), parentAddress_(parentAddress), parentPort_(parentPort) {
  // The link is given this object as its event sink, and it shares state and game with the rules.
  link = std::make_unique<Link>(state, game, *this);
}

GuestSide::~GuestSide() = default;

QByteArray GuestSide::wireName(const QString& name) {
  QByteArray bytes;
  // Characters CP932 cannot encode are skipped rather than replaced. A character whose bytes would
  // pass ten ends the name, so a two-byte character is never split: nine ASCII letters followed by
  // a two-byte character give 9 + 2 = 11 > 10, and the result keeps the nine letters.
  for (char32_t c : name.trimmed().toUcs4()) {
    if (isControl(c)) continue;
    const auto b = cp932(c);
    if (!b || b->isEmpty()) continue;
    if (bytes.size() + b->size() > 10) break;  // the wire keeps ten bytes of a name
    bytes += *b;
  }
  return bytes.trimmed();
}

QByteArray GuestSide::wireChat(const QString& text) {
  QByteArray bytes;
  int characters = 0;
  for (char32_t c : text.toUcs4()) {
    // This counts characters, not bytes, and control characters count too: with 255 as the limit,
    // the 256th character and all after it are dropped.
    if (++characters > MaxChatCharacters) break;
    if (isControl(c)) {
      bytes += ' ';  // the window's input box is one line
      continue;
    }
    const auto b = cp932(c);
    bytes += b && !b->isEmpty() ? *b : QByteArray("?");
  }
  // Trimming makes a chat of only spaces or control characters empty, so chat() sends nothing for
  // it.
  return bytes.trimmed();
}

// --- The page's requests -----------------------------------------------------------

void GuestSide::handlePage(const QJsonObject& message) {
  const QString type = message.value(Type).toString();
  if (type == QLatin1String("join")) {
    join(message.value(QLatin1String("name")).toString());
  } else if (type == QLatin1String("pick")) {
    const QJsonValue cell = message.value(QLatin1String("cell"));
    // A fractional or non-numeric cell comes out as -1, which pick's range check refuses; unknown
    // message types are ignored.
    if (cell.isDouble()) pick(cell.toInt(-1));
  } else if (type == QLatin1String("start")) {
    start();
  } else if (type == QLatin1String("chat")) {
    chat(message.value(QLatin1String("text")).toString());
  }
}

void GuestSide::join(const QString& name) {
  // joined_ is set even when connecting fails, so a second join cannot try again.
  if (joined_) return;
  QByteArray bytes = wireName(name.left(64));
  if (bytes.isEmpty()) bytes = sjis("ゲスト");
  joined_ = true;
  state.UserName = bytes;
  state.HostAddress = parentAddress_;
  state.Port = parentPort_;
  guarded(
      [this] {
        // A true result is treated as failure: the error is logged and lost_ is set, so the queued
        // later() emits ended().
        if (link->becomeChild(parentAddress_, parentPort_)) {
          error(QStringLiteral("connect"));
          lost_ = true;
        }
      },
      [this](const QByteArray& m) { handlerFailed(m); });
  later();
}

void GuestSide::pick(int cell) {
  // Turn and used-cell checks are left to the game, which answers through pickRefused.
  if (!connected_ || cell < 0 || cell >= CellCount || !state.CardBuilt) return;
  guarded([this, cell] { game.pick(cell); }, [this](const QByteArray& m) { handlerFailed(m); });
  later();
}

void GuestSide::start() {
  // The window's Start command, while it is enabled.
  if (!connected_ || !startEnabled_) return;
  guarded([this] { game.startGame(); }, [this](const QByteArray& m) { handlerFailed(m); });
  later();
}

void GuestSide::chat(const QString& text) {
  if (!connected_) return;
  const QByteArray bytes = wireChat(text);
  if (bytes.isEmpty()) return;
  // A chat is a box on the host's screen: a few at once, then one a second.
  if (chatClock_.isValid())
    chatAllowance_ = std::min(3.0, chatAllowance_ + chatClock_.restart() / 1000.0);
  else
    chatClock_.start();
  // The allowance refills one unit per second, up to 3, and starts at 3; the first chat only
  // starts the clock. Three quick chats leave 0, a fourth 0.4 s later finds 0.4 and is refused,
  // and one 1.2 s after the third goes out and leaves 0.2.
  if (chatAllowance_ < 1) {
    log(QStringLiteral("chatLimit"), QString());
    return;
  }
  chatAllowance_ -= 1;
  // The page's own chat is logged as mine, with the guest's name, before it is handed to the link.
  log(QStringLiteral("chat"), codec::toDisplay(bytes), codec::toDisplay(state.UserName), true);
  guarded([this, bytes] { link->sendToOpponent(messages::chat(state.UserName, bytes)); },
          [this](const QByteArray& m) { handlerFailed(m); });
}

// --- What the rules tell ------------------------------------------------------------

void GuestSide::startAvailable(bool available) {
  startEnabled_ = available;
  later();
}

void GuestSide::gameStarted(bool) {
  gameRunning_ = true;
  result_.clear();
  opponentReady_ = false;
  // The win counts at the start let checkGameEnd tell which side's count rose by the end.
  ownWinsAtStart_ = state.OwnWins;
  opponentWinsAtStart_ = state.OpponentWins;
  later();
}

void GuestSide::pickRefused(PickRefusal why) {
  log(why == PickRefusal::NotYourTurn ? QStringLiteral("notYourTurn") : QStringLiteral("used"),
      QString());
}

void GuestSide::opponentReady(const QByteArray& text) {
  opponentReady_ = true;
  log(QStringLiteral("ready"), codec::toDisplay(text), codec::toDisplay(state.OpponentName));
  later();
}

void GuestSide::chatReceived(const QByteArray& text) {
  // "Message: NAME さんから\nTEXT"
  const qsizetype end = text.indexOf('\n');
  // The sender sits between the 9-byte "Message: " prefix and the newline. For "Message: Ko
  // さんから\nhi", from is "Ko さんから", the tail is cut off to leave "Ko", and the text is "hi". Any
  // other shape is logged whole, with no sender.
  QByteArray from = text.mid(9, end < 0 ? -1 : end - 9);
  const QByteArray tail = sjis(" さんから");
  if (text.startsWith("Message: ") && end >= 0 && from.endsWith(tail)) {
    from.chop(tail.size());
    log(QStringLiteral("chat"), codec::toDisplay(text.mid(end + 1)), codec::toDisplay(from));
  } else {
    log(QStringLiteral("chat"), codec::toDisplay(text));
  }
}

void GuestSide::gameOver() {
  // gameRunning_ is cleared on the first call, so the result is decided once per game even though
  // later() checks again.
  checkGameEnd();
  later();
}

// --- What the link tells -------------------------------------------------------------

void GuestSide::connected() {
  connected_ = true;
  later();
}

void GuestSide::namesExchanged() {
  log(QStringLiteral("connected"), codec::toDisplay(state.OpponentName));
  later();
}

void GuestSide::disconnected() {
  connected_ = false;
  // A disconnect before join does not end the match.
  lost_ = lost_ || joined_;
  later();
}

void GuestSide::roleEnded(Role) {
  connected_ = false;
  lost_ = lost_ || joined_;
  later();
}

void GuestSide::connectionError(protocol::ErrorKind kind) { error(errorCode(kind)); }
void GuestSide::sendFailed() { error(QStringLiteral("line")); }
void GuestSide::receiveFailed(Role) { error(QStringLiteral("line")); }
void GuestSide::handlerFailed(const QByteArray& message) {
  error(QStringLiteral("handler"), codec::toDisplay(message));
}

void GuestSide::error(const QString& code, const QString& text) {
  // The code goes in the entry's code field; text is empty except for handler messages.
  log(QStringLiteral("error"), text, QString(), false, code);
  later();
}

void GuestSide::log(const QString& kind, const QString& text, const QString& from, bool mine,
                    const QString& code) {
  QJsonObject entry{{Type, QStringLiteral("log")}, {QStringLiteral("kind"), kind},
                    {QStringLiteral("text"), text}};
  // The from and code fields are added only when they are not null strings.
  if (!from.isNull()) entry.insert(QStringLiteral("from"), from);
  if (mine) entry.insert(QStringLiteral("mine"), true);
  if (!code.isNull()) entry.insert(QStringLiteral("code"), code);
  log_.append(entry);
  while (log_.size() > MaxLogEntries) log_.removeFirst();
  emit logged(entry);
}

// --- Telling the page --------------------------------------------------------------

void GuestSide::checkGameEnd() {
  if (!gameRunning_ || !state.GameOver) return;
  gameRunning_ = false;
  // Win if our count rose since the start, otherwise loss if the opponent's rose, otherwise draw.
  // Starting at 2–1 and ending at 2–2 gives "loss".
  result_ = state.OwnWins > ownWinsAtStart_             ? QStringLiteral("win")
            : state.OpponentWins > opponentWinsAtStart_ ? QStringLiteral("loss")
                                                        : QStringLiteral("draw");
}

void GuestSide::later() {
  // Changes made before the queued call runs share one changed(). checkGameEnd runs first so that
  // the state sent includes the result, and endedSent_ keeps ended() to a single emission.
  if (changeQueued_) return;
  changeQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        changeQueued_ = false;
        checkGameEnd();
        emit changed();
        if (lost_ && !endedSent_) {
          endedSent_ = true;
          emit ended();
        }
      },
      Qt::QueuedConnection);
}

QJsonObject GuestSide::stateMessage() const {
  QJsonArray numbers, marks;
  for (int i = 0; i < CellCount; ++i) {
    numbers.append(state.CardNumbers[i]);
    marks.append(state.CardMarks[i]);
  }
  return QJsonObject{
      {Type, QStringLiteral("state")},
      {QStringLiteral("joined"), joined_},
      {QStringLiteral("connected"), connected_},
      {QStringLiteral("ended"), endedSent_ || lost_},
      {QStringLiteral("name"), codec::toDisplay(state.UserName)},
      {QStringLiteral("opponent"), codec::toDisplay(state.OpponentName)},
      {QStringLiteral("dealt"), state.CardBuilt && state.CardNumbers[0] != 0},
      {QStringLiteral("numbers"), numbers},
      {QStringLiteral("marks"), marks},
      {QStringLiteral("myTurn"), state.MyTurn && !state.GameOver},
      {QStringLiteral("gameOver"), state.GameOver},
      {QStringLiteral("startEnabled"), startEnabled_ && connected_},
      {QStringLiteral("ownWins"), state.OwnWins},
      {QStringLiteral("opponentWins"), state.OpponentWins},
      {QStringLiteral("result"), result_},
      {QStringLiteral("opponentReady"), opponentReady_},
  };
}

QJsonObject GuestSide::logMessage() const {
  return QJsonObject{{Type, QStringLiteral("logAll")}, {QStringLiteral("entries"), log_}};
}

}  // namespace web
