// The local player's picks and the opponent's.
#include <QtTest>

#include "side_fixture.h"

namespace {

// A side whose turn it is in a running game, the numbers in reading order
// and a few cells already used.
void ownTurn(Lone& side) {
  side.state.Role = Role::Parent;
  side.setMarks("x.... .o... ..... ..... .....");
  side.state.MyTurn = true;
  side.window.events.clear();
}

}  // namespace

class PicksTest : public QObject {
  Q_OBJECT

 private slots:
  void pick_data() {
    QTest::addColumn<int>("cell");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("one digit") << 2 << QByteArray("Send 3");
    QTest::newRow("two digits") << 24 << QByteArray("Send 25");
  }
  void pick() {
    QFETCH(int, cell);
    QFETCH(QByteArray, message);
    Lone side;
    ownTurn(side);
    side.game.pick(cell);
    QCOMPARE(side.state.CardMarks[cell], MarkOwn);
    QCOMPARE(side.window.events,
             (QList<QByteArray>{"colour " + QByteArray::number(cell), "send " + message, "turn passed"}));
    QCOMPARE(side.window.colours[cell], CellShown::Red);
    QVERIFY(!side.state.MyTurn);
    QVERIFY(side.window.notices.isEmpty());
  }

  // Refused double clicks change nothing but the box they show.
  void refused_data() {
    QTest::addColumn<bool>("gameOver");
    QTest::addColumn<bool>("myTurn");
    QTest::addColumn<int>("cell");
    QTest::addColumn<QList<QByteArray>>("notices");
    QTest::newRow("game over") << true << true << 2 << QList<QByteArray>{};
    QTest::newRow("game over, not your turn") << true << false << 2 << QList<QByteArray>{};
    QTest::newRow("not your turn") << false << false << 2 << QList<QByteArray>{"not your turn"};
    QTest::newRow("own pick") << false << true << 0 << QList<QByteArray>{"cell used"};
    QTest::newRow("opponent's pick") << false << true << 6 << QList<QByteArray>{"cell used"};
    QTest::newRow("index before the card") << false << true << -1 << QList<QByteArray>{};
    QTest::newRow("index after the card") << false << true << 25 << QList<QByteArray>{};
  }
  void refused() {
    QFETCH(bool, gameOver);
    QFETCH(bool, myTurn);
    QFETCH(int, cell);
    QFETCH(QList<QByteArray>, notices);
    Lone side;
    ownTurn(side);
    side.state.GameOver = gameOver;
    side.state.MyTurn = myTurn;
    const auto marks = side.state.CardMarks;

    side.game.pick(cell);

    QCOMPARE(side.window.notices, notices);
    QCOMPARE(side.window.events.size(), notices.size());
    QCOMPARE(side.state.CardMarks, marks);
    QCOMPARE(side.state.MyTurn, myTurn);
    QCOMPARE(side.state.GameOver, gameOver);
  }

  // After a refused cell the same player picks another one.
  void anotherCellAfterAUsedOne() {
    Lone side;
    ownTurn(side);
    side.game.pick(6);
    side.game.pick(7);
    QCOMPARE(side.window.sent, QList<QByteArray>{"Send 8"});
    QCOMPARE(side.window.notices, QList<QByteArray>{"cell used"});
    QVERIFY(!side.state.MyTurn);
  }

  // Cells built without a deal show no number and cannot be picked.
  void nothingToPickOnAnUndealtCard() {
    Lone side;
    side.game.startGame();  // Start chosen after the child's link was lost
    QVERIFY(side.state.CardBuilt);
    side.state.Role = Role::Child;  // then the child role is chosen again
    side.state.MyTurn = true;
    side.window.events.clear();
    side.game.pick(3);
    QVERIFY(side.window.events.isEmpty());
    QCOMPARE(side.state.CardMarks[3], MarkFree);
    QVERIFY(side.state.MyTurn);
  }

  // What arrives while the pick is being sent decides how it ends: a
  // result ends the game and the picker keeps its status; a lost link
  // still passes the turn.
  void stateReadAgainAfterSending_data() {
    QTest::addColumn<bool>("gameOverWhileSending");
    QTest::addColumn<bool>("failSend");
    QTest::addColumn<bool>("myTurn");
    QTest::newRow("opponent's win arrived") << true << false << true;
    QTest::newRow("send failed") << false << true << false;
    QTest::newRow("send failed, then a result") << true << true << true;
  }
  void stateReadAgainAfterSending() {
    QFETCH(bool, gameOverWhileSending);
    QFETCH(bool, failSend);
    QFETCH(bool, myTurn);
    Lone side;
    ownTurn(side);
    side.window.onSend = [&](const QByteArray&) {
      if (failSend) side.window.failSend();
      if (gameOverWhileSending) side.game.handleMessage("Win \nx");
    };
    side.game.pick(12);
    QCOMPARE(side.window.sent, QList<QByteArray>{"Send 13"});
    QCOMPARE(side.state.CardMarks[12], MarkOwn);
    QCOMPARE(side.window.colours[12], CellShown::Red);
    QCOMPARE(side.state.MyTurn, myTurn);
    // The picker's status: the loss that came, or the turn passed.
    QCOMPARE(side.window.turns, QList<QByteArray>{gameOverWhileSending ? "lost" : "turn passed"});
    QCOMPARE(side.window.notices.contains("send failed"), failSend);
  }

  // A new game dealt while the pick was being sent: the cell index still
  // names the same place, and the turn passes.
  void newDealWhileSending() {
    Lone side;
    ownTurn(side);
    side.game.setClock([] { return 1765800000; });
    side.window.onSend = [&](const QByteArray&) { side.game.startGame(); };
    side.game.pick(4);
    QCOMPARE(side.window.sent, QList<QByteArray>{"Send 5"});
    QVERIFY(!side.state.MyTurn);
    QCOMPARE(side.window.turns.last(), QByteArray("turn passed"));
  }

  // The first cell holding the number turns blue and +1 whatever it held;
  // the turn text shows also when no cell holds it.
  void markOpponentPick_data() {
    QTest::addColumn<int32_t>("number");
    QTest::addColumn<int32_t>("markBefore");
    QTest::addColumn<int>("cell");
    QTest::newRow("free cell") << 9 << int32_t(MarkFree) << 8;
    QTest::newRow("own pick") << 9 << int32_t(MarkOwn) << 8;
    QTest::newRow("opponent's pick") << 9 << int32_t(MarkOpponent) << 8;
    QTest::newRow("first of two cells") << 4 << int32_t(MarkFree) << 3;
    QTest::newRow("zero") << 0 << int32_t(MarkFree) << -1;
    QTest::newRow("26") << 26 << int32_t(MarkFree) << -1;
    QTest::newRow("29") << 29 << int32_t(MarkFree) << -1;
  }
  void markOpponentPick() {
    QFETCH(int32_t, number);
    QFETCH(int32_t, markBefore);
    QFETCH(int, cell);
    Lone side;
    side.dealInOrder();
    side.state.CardNumbers[20] = 4;  // a second 4, after the first
    if (cell >= 0) side.state.CardMarks[cell] = markBefore;
    auto marks = side.state.CardMarks;

    side.game.markOpponentPick(number);

    QList<QByteArray> events;
    if (cell >= 0) {
      marks[cell] = MarkOpponent;
      events << "colour " + QByteArray::number(cell);
    }
    events << "your turn";
    QCOMPARE(side.state.CardMarks, marks);
    QCOMPARE(side.window.events, events);
    if (cell >= 0) QCOMPARE(side.window.colours[cell], CellShown::Blue);
  }

  // The receiving side of a pick takes the turn unless the game ended.
  void opponentPicked_data() {
    QTest::addColumn<QByteArray>("marks");
    QTest::addColumn<int32_t>("number");
    QTest::addColumn<bool>("myTurn");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QList<QByteArray>>("sent");
    QTest::newRow("nothing yet") << QByteArray("..... ..... ..... ..... .....") << 1 << true
                                 << QByteArray("your turn") << QList<QByteArray>{};
    QTest::newRow("a ready line") << QByteArray("ooo.. ..... ..... ..... .....") << 4 << true
                                  << QByteArray("your turn") << QList<QByteArray>{"Palvo !!"};
    QTest::newRow("no such number") << QByteArray("..... ..... ..... ..... .....") << 0 << true
                                    << QByteArray("your turn") << QList<QByteArray>{};
    QTest::newRow("a win") << QByteArray("oooo. ..... ..... ..... .....") << 5 << false
                           << QByteArray("won") << QList<QByteArray>{messages::win(sjis("太郎"))};
    QTest::newRow("a draw") << QByteArray(".xooo oooxo ooxoo xoooo oooox") << 1 << false
                            << QByteArray("drawn") << QList<QByteArray>{messages::draw()};
  }
  void opponentPicked() {
    QFETCH(QByteArray, marks);
    QFETCH(int32_t, number);
    QFETCH(bool, myTurn);
    QFETCH(QByteArray, status);
    QFETCH(QList<QByteArray>, sent);
    Lone side;
    side.setMarks(marks);
    side.state.ReadyAnnounced = marks.count('o') >= 4;
    side.game.opponentPicked(number);
    QCOMPARE(side.state.MyTurn, myTurn);
    QCOMPARE(side.window.turns.last(), status);
    QCOMPARE(side.window.sent, sent);
  }
};

QTEST_GUILESS_MAIN(PicksTest)
#include "test_picks.moc"
