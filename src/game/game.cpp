#include "game/game.h"

#include <ctime>

#include "game/lines.h"
#include "game/messages.h"

Game::Game(PlayerState& state, GameEvents& events, Clock clock)
    : state_(state), events_(events), clock_(std::move(clock)) {}

void Game::setClock(Clock clock) { clock_ = std::move(clock); }

int64_t Game::now() const {
  if (clock_) return clock_();
  return static_cast<int64_t>(std::time(nullptr));
}

void Game::send(const QByteArray& text) {
  if (sender_) sender_(text);
}

void Game::enableStart() { events_.startAvailable(true); }

void Game::startGame() {
  events_.cellsWanted();
  if (state_.Role == Role::None) return;

  random_.seed(static_cast<uint32_t>(now()));
  const auto numbers = DealCard(random_, state_.Role);
  state_.CardNumbers = numbers;
  state_.CardMarks.fill(MarkFree);
  events_.cardDealt(numbers);

  // The child deals first and tells the parent to deal too. The send may
  // lose the link and run the event loop, so the role and the turn are
  // read afresh below.
  if (state_.Role == Role::Child) send(messages::open());

  // Both roles start from the same flags, so nothing from before the game
  // (a pick, a result) leaks into it: the child moves first.
  state_.GameOver = false;
  state_.ReadyAnnounced = false;
  state_.MyTurn = state_.Role == Role::Child;
  events_.startAvailable(false);
  events_.gameStarted(state_.MyTurn);
}

void Game::evaluateCard() {
  // A game that has ended has no second outcome: a stray pick after a win,
  // a loss or a draw must not count or announce a win again.
  if (state_.GameOver) return;

  const bool readyOnEntry = state_.ReadyAnnounced;
  QList<LineOfCells> complete;
  for (const auto& line : LineCells) {
    int sum = 0;
    for (int cell : line) sum += state_.CardMarks[cell];
    if (sum == 5) complete.append({line[0], line[1], line[2], line[3], line[4]});
    if (sum == 4) state_.ReadyAnnounced = true;
  }
  const bool lineComplete = !complete.isEmpty();
  bool freeCell = false;
  for (int32_t mark : state_.CardMarks) freeCell = freeCell || mark == MarkFree;

  if (lineComplete) {
    state_.GameOver = true;
    // Shown before the send can run the event loop: a next game dealt
    // meanwhile (its Open message) must find them already there to clear.
    events_.winningLines(complete);
    enableStart();
    ++state_.OwnWins;
    send(messages::win(state_.UserName));
    events_.gameWon();
  } else if (!freeCell) {
    // The game is over before the send can run the event loop, so nothing
    // that arrives meanwhile finds this draw a second time.
    state_.GameOver = true;
    enableStart();
    send(messages::draw());
    events_.gameDrawn();
  }

  if (state_.ReadyAnnounced && !readyOnEntry) send(messages::ready());
}

void Game::markOpponentPick(int32_t n) {
  for (int i = 0; i < CellCount; ++i) {
    if (state_.CardNumbers[i] == n) {
      state_.CardMarks[i] = MarkOpponent;
      events_.cellMarked(i, MarkOpponent);
      break;
    }
  }
  events_.yourTurn();
}

void Game::pick(int cellIndex) {
  if (cellIndex < 0 || cellIndex >= CellCount) return;
  if (state_.GameOver) return;
  if (!state_.MyTurn) {
    events_.pickRefused(PickRefusal::NotYourTurn);
    return;
  }
  // Cells built without a deal (Start chosen with no role) show no number:
  // there is nothing to pick there, and "Send 0" would only hand the
  // opponent a turn before any game has begun.
  if (state_.CardNumbers[cellIndex] == 0) return;
  if (state_.CardMarks[cellIndex] != MarkFree) {
    events_.pickRefused(PickRefusal::CellUsed);
    return;
  }

  state_.CardMarks[cellIndex] = MarkOwn;
  events_.cellMarked(cellIndex, MarkOwn);
  send(messages::pick(state_.CardNumbers[cellIndex]));

  // The opponent's answer (a win, a draw) may have arrived while sending.
  if (state_.GameOver) return;
  state_.MyTurn = false;
  events_.turnPassed();
}

void Game::opponentPicked(int32_t n) {
  markOpponentPick(n);
  evaluateCard();
  if (!state_.GameOver) state_.MyTurn = true;
}

void Game::handleMessage(const QByteArray& text) {
  switch (messages::kindOf(text)) {
    case messages::Kind::Name:
      state_.OpponentName = messages::nameField(text);
      break;
    case messages::Kind::Open:
      startGame();
      break;
    case messages::Kind::Chat:
      events_.chatReceived(text);
      break;
    case messages::Kind::Ready:
      events_.opponentReady(text);
      break;
    case messages::Kind::Send:
      opponentPicked(messages::pickedNumber(text));
      break;
    case messages::Kind::Win:
      // The game is over before the event's box opens: the winner's child
      // may choose Start while it is still open, and the game its Open
      // message begins must not be ended again when the box closes.
      ++state_.OpponentWins;
      state_.GameOver = true;
      enableStart();
      events_.gameLost();
      break;
    case messages::Kind::Draw:
      // The draw is always found by the parent, so the child learns of it
      // here; without Start it could never begin the next game.
      state_.GameOver = true;
      enableStart();
      events_.drawReported(text);
      break;
    case messages::Kind::Other:
      break;
  }
}
