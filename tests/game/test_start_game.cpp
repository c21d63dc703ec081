// Starting a game on either side.
#include <QtTest>

#include <ctime>

#include "side_fixture.h"

using Card = std::array<int32_t, CellCount>;

namespace {

// The cards of the second 1765800000, worked out by hand.
constexpr int64_t Second = 1765800000;
constexpr Card ParentCard{25, 3, 6, 21, 13, 10, 17, 19, 9, 2, 20, 16, 14,
                          18, 15, 11, 1, 22, 24, 5, 8, 7, 23, 12, 4};
constexpr Card ChildCard{3, 21, 13, 17, 9, 20, 16, 10, 11, 22, 25, 1, 14,
                         6, 23, 12, 8, 19, 5, 7, 24, 2, 4, 18, 15};

// A side in the middle of an earlier game: marks, flags and a used card.
void midGame(Lone& side) {
  side.setMarks("ooxx. x.o.. ..... oooo. x....");
  side.state.GameOver = true;
  side.state.ReadyAnnounced = true;
  side.window.startAvailable(true);
  side.window.events.clear();
}

void checkDealt(const Lone& side, const Card& card) {
  QCOMPARE(side.state.CardNumbers, card);
  QCOMPARE(side.state.CardMarks, Card{});
  for (int i = 0; i < CellCount; ++i) {
    QCOMPARE(side.window.captions[i], QByteArray::number(card[i]));
    QCOMPARE(side.window.colours[i], CellShown::White);
  }
  QVERIFY(!side.state.GameOver);
  QVERIFY(!side.state.ReadyAnnounced);
  QCOMPARE(side.window.startEnabled, std::optional(false));
}

}  // namespace

class StartGameTest : public QObject {
  Q_OBJECT

 private slots:
  // Without a role only the cells are built; the game is left as it was.
  void noRoleOnlyBuildsTheCells() {
    Lone side;
    midGame(side);
    side.state.CardBuilt = false;
    side.state.MyTurn = true;
    const PlayerState before = side.state;
    side.game.setClock([] { return Second; });

    side.game.startGame();

    QCOMPARE(side.window.buildCalls, 1);
    QCOMPARE(side.window.events, QList<QByteArray>{"build"});
    QVERIFY(side.state.CardBuilt);
    QCOMPARE(side.state.CardNumbers, before.CardNumbers);
    QCOMPARE(side.state.CardMarks, before.CardMarks);
    QCOMPARE(side.state.GameOver, true);
    QCOMPARE(side.state.ReadyAnnounced, true);
    QCOMPARE(side.state.MyTurn, true);
    QCOMPARE(side.window.startEnabled, std::optional(true));
  }

  void child() {
    Lone side;
    midGame(side);
    side.state.Role = Role::Child;
    side.game.setClock([] { return Second; });

    side.game.startGame();

    checkDealt(side, ChildCard);
    QCOMPARE(side.window.sent, QList<QByteArray>{"Open"});
    QVERIFY(side.state.MyTurn);
    QCOMPARE(side.window.turns, QList<QByteArray>{"started, your turn"});
    QVERIFY(side.window.notices.isEmpty());
    // The card is on the screen before "Open" goes out.
    QVERIFY(side.window.events.indexOf("dealt") < side.window.events.indexOf("send Open"));
  }

  // The parent deals for itself alone and waits for the child's first pick,
  // whatever turn an earlier game left it.
  void parent_data() {
    QTest::addColumn<bool>("myTurn");
    QTest::addColumn<QList<QByteArray>>("statusTexts");
    QTest::newRow("waiting for the child") << false << QList<QByteArray>{"started"};
    QTest::newRow("turn left from a broken-off game") << true << QList<QByteArray>{"started"};
  }
  void parent() {
    QFETCH(bool, myTurn);
    QFETCH(QList<QByteArray>, statusTexts);
    Lone side;
    midGame(side);
    side.state.Role = Role::Parent;
    side.state.MyTurn = myTurn;
    side.game.setClock([] { return Second; });

    side.game.startGame();

    checkDealt(side, ParentCard);
    QVERIFY(side.window.sent.isEmpty());
    QVERIFY(!side.state.MyTurn);
    QCOMPARE(side.window.turns, statusTexts);
  }

  // The seed is the low 32 bits of the calendar time.
  void seedFromTheLow32Bits() {
    Lone side;
    side.state.Role = Role::Parent;
    side.game.setClock([] { return (int64_t{7} << 32) + Second; });
    side.game.startGame();
    QCOMPARE(side.state.CardNumbers, ParentCard);
  }

  // Without a clock of its own the game seeds from the real time.
  void realClockByDefault() {
    Lone side;
    side.state.Role = Role::Child;
    const int64_t before = std::time(nullptr);
    side.game.startGame();
    const int64_t after = std::time(nullptr);
    bool matched = false;
    for (int64_t t = before; t <= after && !matched; ++t) {
      DealRandom random;
      random.seed(static_cast<uint32_t>(t));
      matched = DealCard(random, Role::Child) == side.state.CardNumbers;
    }
    QVERIFY(matched);
  }

  // Each start seeds afresh: the same second deals the same card again.
  void sameSecondSameCard() {
    Lone side;
    side.state.Role = Role::Child;
    side.game.setClock([] { return Second; });
    side.game.startGame();
    side.game.startGame();
    QCOMPARE(side.state.CardNumbers, ChildCard);
    QCOMPARE(side.window.buildCalls, 2);
  }

  // Sending "Open" runs the event loop; the link may close meanwhile. The
  // turn and the status text follow Role and MyTurn as they are afterwards.
  void stateReadAgainAfterSendingOpen_data() {
    QTest::addColumn<bool>("myTurnBefore");
    QTest::addColumn<int>("roleAfterSend");
    QTest::addColumn<bool>("myTurnAfterSend");
    QTest::addColumn<bool>("failSend");
    QTest::addColumn<bool>("myTurn");
    QTest::addColumn<bool>("turnText");
    QTest::newRow("sent") << false << int(Role::Child) << false << false << true << true;
    QTest::newRow("link lost while sending, no turn yet")
        << false << int(Role::None) << false << false << false << false;
    QTest::newRow("link lost while sending, turn from the role command")
        << true << int(Role::None) << true << false << false << false;
    QTest::newRow("send failed: socket closed, line-error box")
        << true << int(Role::None) << true << true << false << false;
    QTest::newRow("turn cleared while sending, still the child")
        << true << int(Role::Child) << false << false << true << true;
  }
  void stateReadAgainAfterSendingOpen() {
    QFETCH(bool, myTurnBefore);
    QFETCH(int, roleAfterSend);
    QFETCH(bool, myTurnAfterSend);
    QFETCH(bool, failSend);
    QFETCH(bool, myTurn);
    QFETCH(bool, turnText);
    Lone side;
    side.state.Role = Role::Child;
    side.state.MyTurn = myTurnBefore;
    side.game.setClock([] { return Second; });
    side.window.onSend = [&](const QByteArray&) {
      if (failSend) side.window.failSend();
      side.state.Role = Role(roleAfterSend);
      side.state.MyTurn = myTurnAfterSend;
    };

    side.game.startGame();

    checkDealt(side, ChildCard);
    QCOMPARE(side.window.sent, QList<QByteArray>{"Open"});
    QCOMPARE(side.state.MyTurn, myTurn);
    QCOMPARE(side.window.turns,
             QList<QByteArray>{turnText ? "started, your turn" : "started"});
    QCOMPARE(side.window.notices.size(), failSend ? 1 : 0);
  }

  // "Open" in the middle of a game: the parent deals a new card at once.
  void openInTheMiddleOfAGame() {
    Lone side;
    side.state.Role = Role::Parent;
    side.game.setClock([] { return Second; });
    side.game.startGame();
    side.setMarks("ooxx. x.o.. ..... oooo. x....");
    side.state.CardNumbers = ParentCard;
    side.state.ReadyAnnounced = true;
    side.game.setClock([] { return Second + 1; });

    side.game.startGame();

    QCOMPARE(side.state.CardMarks, Card{});
    QVERIFY(side.state.CardNumbers != ParentCard);
    QVERIFY(!side.state.ReadyAnnounced);
    QVERIFY(!side.state.GameOver);
  }
};

QTEST_GUILESS_MAIN(StartGameTest)
#include "test_start_game.moc"
