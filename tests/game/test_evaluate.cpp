// Judging the own card after an opponent's pick.
#include <QtTest>

#include "game/lines.h"
#include "side_fixture.h"

namespace {

enum Outcome { NoOutcome, Win, Draw };

const char* const LineNames[12] = {"row 1", "row 2", "row 3", "row 4", "row 5",
                                   "column 1", "column 2", "column 3", "column 4",
                                   "column 5", "diagonal from top left",
                                   "diagonal from top right"};

// A free card with the given line filled with fill, except for its cell
// at position hole (0..4), which gets holeMark; hole -1 for none.
QByteArray lineCard(int line, char fill, int hole = -1, char holeMark = '.') {
  QByteArray picture(CellCount, '.');
  for (int k = 0; k < 5; ++k) picture[LineCells[line][k]] = k == hole ? holeMark : fill;
  return picture;
}

}  // namespace

class EvaluateTest : public QObject {
  Q_OBJECT

 private slots:
  void outcomes_data() {
    QTest::addColumn<QByteArray>("marks");
    QTest::addColumn<bool>("readyBefore");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("announce");
    QTest::addColumn<QList<int>>("winning");  // the lines that won, by number

    for (int line = 0; line < 12; ++line) {
      // A line completes one pick after it was ready, so the ready line is
      // known by then.
      QTest::addRow("five in %s", LineNames[line])
          << lineCard(line, 'o') << true << int(Win) << false << QList<int>{line};
      QTest::addRow("four and a free cell in %s", LineNames[line])
          << lineCard(line, 'o', line % 5) << false << int(NoOutcome) << true << QList<int>{};
      QTest::addRow("four and an own pick in %s", LineNames[line])
          << lineCard(line, 'o', (line + 2) % 5, 'x') << false << int(NoOutcome) << false
          << QList<int>{};
    }
    QTest::newRow("two lines ready at once, one announcement")
        << QByteArray("oooo. ..... ..... ..... o....") << false << int(NoOutcome) << true
        << QList<int>{};
    QTest::newRow("ready line when already announced")
        << QByteArray("oooo. ..... ..... ..... .....") << true << int(NoOutcome) << false
        << QList<int>{};
    QTest::newRow("centre completes row, column and both diagonals")
        << QByteArray("o.o.o .ooo. ooooo .ooo. o.o.o") << true << int(Win) << false
        << QList<int>{2, 7, 10, 11};
    QTest::newRow("win together with a first ready line: the ready follows")
        << QByteArray("ooooo oooo. ..... ..... .....") << false << int(Win) << true
        << QList<int>{0};
    QTest::newRow("ready line scanned before the completed one")
        << QByteArray("oooo. ooooo ..... ..... .....") << false << int(Win) << true
        << QList<int>{1};
    QTest::newRow("full card with a line is a win, not a draw")
        << QByteArray("ooooo xxxxx xxxxx xxxxx xxxxx") << true << int(Win) << false
        << QList<int>{0};
    QTest::newRow("full card without a line is a draw")
        << QByteArray("oxooo oooxo ooxoo xoooo oooox") << true << int(Draw) << false
        << QList<int>{};
    QTest::newRow("24 used cells without a line")
        << QByteArray(".xooo oooxo ooxoo xoooo oooox") << true << int(NoOutcome) << false
        << QList<int>{};
    QTest::newRow("empty card") << QByteArray(CellCount, '.') << false << int(NoOutcome) << false
                                 << QList<int>{};
  }

  void outcomes() {
    QFETCH(QByteArray, marks);
    QFETCH(bool, readyBefore);
    QFETCH(int, outcome);
    QFETCH(bool, announce);
    QFETCH(QList<int>, winning);
    Lone side;
    side.setMarks(marks);
    side.state.ReadyAnnounced = readyBefore;
    const auto marksBefore = side.state.CardMarks;

    side.game.evaluateCard();

    QList<QByteArray> sent;
    QList<QByteArray> notices;
    if (outcome == Win) {
      sent << messages::win(side.state.UserName);
      notices << "won";
    } else if (outcome == Draw) {
      sent << messages::draw();
      notices << "drawn";
    }
    if (announce) sent << "Palvo !!";
    QCOMPARE(side.window.sent, sent);
    QCOMPARE(side.window.notices, notices);
    QCOMPARE(side.window.turns, notices);
    QList<LineOfCells> lines;
    for (int line : winning)
      lines.append({LineCells[line][0], LineCells[line][1], LineCells[line][2], LineCells[line][3],
                    LineCells[line][4]});
    QCOMPARE(side.window.winning, lines);
    QCOMPARE(side.state.GameOver, outcome != NoOutcome);
    QCOMPARE(side.state.OwnWins, outcome == Win ? 1 : 0);
    QCOMPARE(side.window.startEnabled, outcome != NoOutcome ? std::optional(true) : std::nullopt);
    QCOMPARE(side.state.ReadyAnnounced, readyBefore || announce);
    QCOMPARE(side.state.CardMarks, marksBefore);
    QCOMPARE(side.state.MyTurn, false);  // the turn is the dispatcher's business
  }

  // The steps of a win, in order; the game is over (and counted) before the
  // send can run the event loop.
  void winStepsInOrder() {
    Lone side;
    side.setMarks("..... ooooo ..... ..... .....");
    side.state.ReadyAnnounced = true;
    side.state.OwnWins = 9;
    bool overWhileSending = false;
    int32_t winsWhileSending = 0;
    side.window.onSend = [&](const QByteArray&) {
      overWhileSending = side.state.GameOver;
      winsWhileSending = side.state.OwnWins;
    };
    side.game.evaluateCard();
    QCOMPARE(side.window.events,
             (QList<QByteArray>{"lines 5,6,7,8,9", "start on", "send " + messages::win(sjis("太郎")),
                                "won", "notice won"}));
    QVERIFY(overWhileSending);
    QCOMPARE(winsWhileSending, 10);
  }

  void drawStepsInOrder() {
    Lone side;
    side.setMarks("oxooo oooxo ooxoo xoooo oooox");
    bool overWhileSending = false;
    side.window.onSend = [&](const QByteArray&) { overWhileSending = side.state.GameOver; };
    side.game.evaluateCard();
    QCOMPARE(side.window.events,
             (QList<QByteArray>{"start on", "send " + messages::draw(), "drawn", "notice drawn"}));
    QVERIFY(overWhileSending);
  }

  // The ready announcement comes after the result's box has been closed.
  void readyAfterTheWinBox() {
    Lone side;
    side.setMarks("ooooo oooo. ..... ..... .....");
    side.game.evaluateCard();
    QCOMPARE(side.window.events.last(), QByteArray("send Palvo !!"));
    QVERIFY(side.window.events.indexOf("notice won") <
            side.window.events.indexOf("send Palvo !!"));
  }

  // Once the game is over, evaluating again (a stray pick after the end)
  // changes nothing: no second win is counted or sent, a finished draw does
  // not turn into a win, and a lost game stays lost.
  void nothingAfterTheGameEnded_data() {
    QTest::addColumn<QByteArray>("marks");
    QTest::addColumn<bool>("evaluateFirst");
    QTest::newRow("after a win found here") << QByteArray("ooooo ..... ..... ..... .....") << true;
    QTest::newRow("after a draw found here") << QByteArray("oxooo oooxo ooxoo xoooo oooox") << true;
    QTest::newRow("after the opponent's win or draw")
        << QByteArray("ooooo ..... ..... ..... .....") << false;
  }
  void nothingAfterTheGameEnded() {
    QFETCH(QByteArray, marks);
    QFETCH(bool, evaluateFirst);
    Lone side;
    side.setMarks(marks);
    side.state.ReadyAnnounced = true;
    if (evaluateFirst) {
      side.game.evaluateCard();
      QVERIFY(side.state.GameOver);
    } else {
      side.state.GameOver = true;
    }
    const auto events = side.window.events;
    const int32_t wins = side.state.OwnWins;

    side.game.evaluateCard();

    QCOMPARE(side.window.events, events);
    QCOMPARE(side.state.OwnWins, wins);
    QVERIFY(side.state.GameOver);
  }

  // A failed send closes the link and shows its box; the result is still
  // counted and shown here.
  void failedSendStillShowsTheResult() {
    Lone side;
    side.state.Role = Role::Child;
    side.setMarks("ooooo oooo. ..... ..... .....");
    side.window.onSend = [&](const QByteArray&) { side.window.failSend(); };
    side.game.evaluateCard();
    QCOMPARE(side.window.sent, (QList<QByteArray>{messages::win(sjis("太郎")), "Palvo !!"}));
    QCOMPARE(side.window.notices, (QList<QByteArray>{"send failed", "won", "send failed"}));
    QCOMPARE(side.state.OwnWins, 1);
    QCOMPARE(side.window.turns, QList<QByteArray>{"won"});
    QVERIFY(side.state.ReadyAnnounced);
  }

  // A pick that arrives while the win is being sent or its box is open
  // does not win the game a second time.
  void pickArrivingDuringTheResult_data() {
    QTest::addColumn<bool>("duringSend");
    QTest::newRow("during the send") << true;
    QTest::newRow("while the box is open") << false;
  }
  void pickArrivingDuringTheResult() {
    QFETCH(bool, duringSend);
    Lone side;
    side.setMarks("ooooo ..... ..... ..... .....");
    side.state.ReadyAnnounced = true;
    bool delivered = false;
    const auto arrive = [&] {
      if (delivered) return;
      delivered = true;
      side.game.opponentPicked(7);
    };
    if (duringSend)
      side.window.onSend = [&](const QByteArray&) { arrive(); };
    else
      side.window.onNotice = [&](const QByteArray&) { arrive(); };
    side.game.evaluateCard();
    QVERIFY(delivered);
    QCOMPARE(side.state.OwnWins, 1);
    QCOMPARE(side.window.sent, QList<QByteArray>{messages::win(sjis("太郎"))});
    QCOMPARE(side.window.notices.size(), 1);
    QVERIFY(side.state.GameOver);
    QVERIFY(!side.state.MyTurn);
  }
};

QTEST_GUILESS_MAIN(EvaluateTest)
#include "test_evaluate.moc"
