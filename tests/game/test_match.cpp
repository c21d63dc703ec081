// A child and a parent play in memory: one game to a win, the next to a
// draw.
#include <QtTest>

#include <algorithm>
#include <tuple>

#include "base/codec.h"
#include "game/messages.h"
#include "match.h"

namespace {

// Five cells, one in each row and each column, that also meet both
// diagonals: a card owner who picked them can never lose a line.
QList<QList<int>> blockingCells() {
  QList<QList<int>> all;
  std::array<int, 5> column{0, 1, 2, 3, 4};
  do {
    bool down = false, up = false;
    QList<int> cells;
    for (int row = 0; row < 5; ++row) {
      down = down || column[row] == row;
      up = up || column[row] == 4 - row;
      cells << row * 5 + column[row];
    }
    if (down && up) all << cells;
  } while (std::next_permutation(column.begin(), column.end()));
  return all;
}

// Splits 1..25 into the child's 13 picks and the parent's 12 so that
// neither card ever fills a line: each side's own picks block its card.
bool drawingPicks(const PlayerState& child, const PlayerState& parent, QList<int32_t>& childPicks,
                  QList<int32_t>& parentPicks) {
  const auto blocks = blockingCells();
  for (const auto& c : blocks) {
    for (const auto& p : blocks) {
      QList<int32_t> mine, theirs;
      for (int cell : c) mine << child.CardNumbers[cell];
      for (int cell : p) theirs << parent.CardNumbers[cell];
      if (std::any_of(mine.begin(), mine.end(), [&](int32_t n) { return theirs.contains(n); }))
        continue;
      for (int32_t n = 1; n <= CellCount; ++n) {
        if (mine.contains(n) || theirs.contains(n)) continue;
        (mine.size() < 13 ? mine : theirs) << n;
      }
      childPicks = mine;
      parentPicks = theirs;
      return true;
    }
  }
  return false;
}

}  // namespace

class MatchTest : public QObject {
  Q_OBJECT

 private slots:
  void winThenDraw() {
    Match match(sjis("太郎"), sjis("花子"));
    Side& child = match.child;
    Side& parent = match.parent;
    const QByteArray taro = sjis("太郎"), hanako = sjis("花子");

    // Game 1: the child's Start deals both cards.
    match.time = 1765800000;
    child.game.startGame();
    match.deliver();
    QCOMPARE(parent.state.CardNumbers[0], 25);  // the parent dealt when "Open" came
    QCOMPARE(child.state.CardNumbers[0], 3);
    QVERIFY(child.state.MyTurn);
    QVERIFY(!parent.state.MyTurn);
    QCOMPARE(child.window.startEnabled, std::optional(false));
    QCOMPARE(parent.window.startEnabled, std::optional(false));
    QCOMPARE(child.window.turns.last(), QByteArray("started, your turn"));
    QCOMPARE(parent.window.turns.last(), QByteArray("started"));

    // The parent fills the top row of the child's card; the child picks
    // along its bottom row.
    const auto childCard = child.state.CardNumbers;
    for (int k = 0; k < 5; ++k) {
      match.pick(child, childCard[20 + k]);
      QVERIFY(!child.state.MyTurn);
      QVERIFY(parent.state.MyTurn);
      QCOMPARE(child.state.CardMarks[20 + k], MarkOwn);
      QCOMPARE(parent.state.CardMarks[parent.indexOf(childCard[20 + k])], MarkOpponent);
      // A pick out of turn is refused.
      child.game.pick(child.indexOf(childCard[k]));
      QCOMPARE(child.window.notices.last(), QByteArray("not your turn"));
      child.window.notices.removeLast();
      match.pick(parent, childCard[k]);
    }

    QVERIFY(child.state.GameOver);
    QVERIFY(parent.state.GameOver);
    QCOMPARE(child.state.OwnWins, 1);
    QCOMPARE(parent.state.OpponentWins, 1);
    QCOMPARE(parent.state.OwnWins, 0);
    QVERIFY(!child.state.MyTurn);
    QVERIFY(!parent.state.MyTurn);
    QCOMPARE(child.window.startEnabled, std::optional(true));
    QCOMPARE(parent.window.startEnabled, std::optional(true));

    QList<QByteArray> childSent{"Open"};
    for (int k = 0; k < 5; ++k) {
      if (k == 4) childSent << "Palvo !!";  // after the parent's fourth pick
      childSent << "Send " + QByteArray::number(childCard[20 + k]);
    }
    childSent << messages::win(taro);
    QCOMPARE(child.window.sent, childSent);
    QList<QByteArray> parentSent;
    for (int k = 0; k < 5; ++k) parentSent << "Send " + QByteArray::number(childCard[k]);
    QCOMPARE(parent.window.sent, parentSent);

    QCOMPARE(child.window.notices, QList<QByteArray>{"won"});
    QCOMPARE(parent.window.notices, (QList<QByteArray>{"ready: Palvo !!", "lost"}));

    QList<QByteArray> childTurns{"started, your turn"};
    QList<QByteArray> parentTurns{"started"};
    for (int k = 0; k < 5; ++k) {
      childTurns << "turn passed" << "your turn";
      parentTurns << "your turn" << "turn passed";
    }
    childTurns << "won";
    parentTurns << "lost";
    QCOMPARE(child.window.turns, childTurns);
    QCOMPARE(parent.window.turns, parentTurns);

    // After the end neither side can pick.
    const auto eventsBefore = child.window.events;
    child.game.pick(child.indexOf(childCard[10]));
    QCOMPARE(child.window.events, eventsBefore);

    // Game 2, an hour later: played to a full card.
    match.time += 3600;
    for (Side* side : {&child, &parent}) {
      side->window.notices.clear();
      side->window.sent.clear();
      side->window.turns.clear();
    }
    child.game.startGame();
    match.deliver();
    QVERIFY(!child.state.GameOver && !parent.state.GameOver);
    QVERIFY(child.state.MyTurn);
    QVERIFY(!parent.state.MyTurn);
    QCOMPARE(child.state.CardMarks, decltype(child.state.CardMarks){});
    QCOMPARE(parent.state.CardMarks, decltype(parent.state.CardMarks){});
    QCOMPARE(parent.window.startEnabled, std::optional(false));

    QList<int32_t> childPicks, parentPicks;
    QVERIFY(drawingPicks(child.state, parent.state, childPicks, parentPicks));
    for (int k = 0; k < 13; ++k) {
      QVERIFY(!child.state.GameOver);
      match.pick(child, childPicks[k]);
      if (k < 12) match.pick(parent, parentPicks[k]);
    }

    // The 25th pick is the child's, so the parent finds the draw.
    QVERIFY(child.state.GameOver);
    QVERIFY(parent.state.GameOver);
    QVERIFY(std::none_of(child.state.CardMarks.begin(), child.state.CardMarks.end(),
                         [](int32_t m) { return m == MarkFree; }));
    QCOMPARE(parent.window.sent.last(), messages::draw());
    QCOMPARE(parent.window.turns.last(), QByteArray("drawn"));
    QCOMPARE(child.window.turns.last(), QByteArray("turn passed"));
    // Both may start the next game: the child learns of the draw from the
    // parent's message.
    QCOMPARE(parent.window.startEnabled, std::optional(true));
    QCOMPARE(child.window.startEnabled, std::optional(true));
    QVERIFY(!child.state.MyTurn);
    QVERIFY(!parent.state.MyTurn);
    // Nobody won: the scores stand as after game 1.
    QCOMPARE(child.state.OwnWins, 1);
    QCOMPARE(child.state.OpponentWins, 0);
    QCOMPARE(parent.state.OwnWins, 0);
    QCOMPARE(parent.state.OpponentWins, 1);
    // One Send per pick, and at most one ready announcement each way,
    // shown on the other side before the result.
    const auto sends = [](const Side& side) {
      return std::count_if(side.window.sent.begin(), side.window.sent.end(),
                           [](const QByteArray& text) { return text.startsWith("Send "); });
    };
    QCOMPARE(sends(child), 13);
    QCOMPARE(sends(parent), 12);
    const QByteArray drawBox = "drawn";
    const QByteArray drawNotice = "draw: " + messages::draw();
    for (auto [from, to, last] : {std::tuple{&child, &parent, drawBox},
                                  std::tuple{&parent, &child, drawNotice}}) {
      QVERIFY(from->window.sent.count("Palvo !!") <= 1);
      QList<QByteArray> expected;
      if (from->window.sent.contains("Palvo !!")) expected << "ready: Palvo !!";
      expected << last;
      QCOMPARE(to->window.notices, expected);
    }
  }
};

QTEST_GUILESS_MAIN(MatchTest)
#include "test_match.moc"
