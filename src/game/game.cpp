#include "game/game.h"

#include <ctime>

#include "base/codec.h"

namespace {

// The twelve lines of a card, in the order they are summed: rows top to
// bottom, columns left to right, then the two diagonals.
constexpr int LineCells[12][5] = {
    {0, 1, 2, 3, 4},      {5, 6, 7, 8, 9},      {10, 11, 12, 13, 14},
    {15, 16, 17, 18, 19}, {20, 21, 22, 23, 24}, {0, 5, 10, 15, 20},
    {1, 6, 11, 16, 21},   {2, 7, 12, 17, 22},   {3, 8, 13, 18, 23},
    {4, 9, 14, 19, 24},   {0, 6, 12, 18, 24},   {4, 8, 12, 16, 20},
};

QByteArray confirmCaption() { return sjis("確　認"); }
QByteArray yourTurnText(const QByteArray& name) { return name + sjis("さんの番です。"); }
QByteArray winText(const QByteArray& name) { return name + sjis("さんの勝ち"); }

}  // namespace

Game::Game(PlayerState& state, GameWindow& window, Clock clock)
    : state_(state), window_(window), clock_(std::move(clock)) {}

void Game::setClock(Clock clock) { clock_ = std::move(clock); }

int64_t Game::now() const {
  if (clock_) return clock_();
  return static_cast<int64_t>(std::time(nullptr));
}

void Game::StartGame() {
  window_.BuildCells();
  if (state_.Role == RoleNone) return;

  random_.seed(static_cast<uint32_t>(now()));
  const auto numbers = DealCard(random_, state_.Role);
  for (int i = 0; i < CellCount; ++i) {
    state_.CardMarks[i] = MarkFree;
    state_.CardNumbers[i] = numbers[i];
    window_.setCellCaption(i, QByteArray::number(numbers[i]));
    window_.setCellColour(i, CellColour::White);
  }
  window_.cardDealt();

  // The child deals first and tells the parent to deal too. The send may
  // lose the link and run the event loop, so Role and MyTurn are read
  // afresh below.
  if (state_.Role == RoleChild) window_.SendToOpponent("Open");

  state_.GameOver = false;
  state_.ReadyAnnounced = false;
  if (state_.Role == RoleChild) state_.MyTurn = true;
  window_.setStartEnabled(false);
  window_.setStatusText(0, sjis("開始"));
  if (state_.MyTurn) window_.setStatusText(0, yourTurnText(state_.UserName));
}

void Game::EnableStart() { window_.setStartEnabled(true); }

void Game::EvaluateCard() {
  // A game that has ended has no second outcome: a stray pick after a win,
  // a loss or a draw must not count or announce a win again.
  if (state_.GameOver) return;

  const bool readyOnEntry = state_.ReadyAnnounced;
  bool lineComplete = false;
  for (const auto& line : LineCells) {
    int sum = 0;
    for (int cell : line) sum += state_.CardMarks[cell];
    if (sum == 5) lineComplete = true;
    if (sum == 4) state_.ReadyAnnounced = true;
  }
  bool freeCell = false;
  for (int32_t mark : state_.CardMarks) freeCell = freeCell || mark == MarkFree;

  if (lineComplete) {
    state_.GameOver = true;
    EnableStart();
    ++state_.OwnWins;
    window_.SendToOpponent("Win \n" + winText(state_.UserName));
    window_.setStatusText(0, winText(state_.UserName));
    window_.setStatusText(2, QByteArray::number(state_.OwnWins));
    window_.questionBox(winText(state_.UserName), confirmCaption());
  } else if (!freeCell) {
    // The game is over before the send can run the event loop, so nothing
    // that arrives meanwhile finds this draw a second time.
    state_.GameOver = true;
    EnableStart();
    window_.SendToOpponent(sjis("Drow \n引き分け"));
    window_.setStatusText(0, sjis("引き分け"));
    window_.questionBox(sjis("　引き分け　"), confirmCaption());
  }

  if (state_.ReadyAnnounced && !readyOnEntry) window_.SendToOpponent("Palvo !!");
}

void Game::MarkOpponentPick(int32_t n) {
  for (int i = 0; i < CellCount; ++i) {
    if (state_.CardNumbers[i] == n) {
      state_.CardMarks[i] = MarkOpponent;
      window_.setCellColour(i, CellColour::Blue);
      break;
    }
  }
  window_.setStatusText(0, yourTurnText(state_.UserName));
}

void Game::LNumberDblClick(int cellIndex) {
  if (cellIndex < 0 || cellIndex >= CellCount) return;
  if (state_.GameOver) return;
  if (!state_.MyTurn) {
    window_.questionBox(sjis("　あなたの手番ではありません。　"), confirmCaption());
    return;
  }
  // Cells built without a deal (Start chosen with no role) show no number:
  // there is nothing to pick there, and "Send 0" would only hand the
  // opponent a turn before any game has begun.
  if (state_.CardNumbers[cellIndex] == 0) return;
  if (state_.CardMarks[cellIndex] != MarkFree) {
    window_.questionBox(sjis("　すでに使用済み　別の場所を選択して下さい。　"), confirmCaption());
    return;
  }

  window_.setCellColour(cellIndex, CellColour::Red);
  state_.CardMarks[cellIndex] = MarkOwn;
  window_.SendToOpponent("Send " + QByteArray::number(state_.CardNumbers[cellIndex]));

  // The opponent's answer (a win, a draw) may have arrived while sending.
  if (state_.GameOver) return;
  state_.MyTurn = false;
  window_.setStatusText(0, QByteArray());
}

void Game::OpponentPicked(int32_t n) {
  MarkOpponentPick(n);
  EvaluateCard();
  if (!state_.GameOver) state_.MyTurn = true;
}
