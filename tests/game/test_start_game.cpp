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
  side.window.setStartEnabled(true);
  side.window.events.clear();
  side.window.statusLog.clear();
}

void checkDealt(const Lone& side, const Card& card) {
  QCOMPARE(side.state.CardNumbers, card);
  QCOMPARE(side.state.CardMarks, Card{});
  for (int i = 0; i < CellCount; ++i) {
    QCOMPARE(side.window.captions[i], QByteArray::number(card[i]));
    QCOMPARE(side.window.colours[i], CellColour::White);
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

    side.game.StartGame();

    QCOMPARE(side.window.buildCalls, 1);
    QCOMPARE(side.window.events, (QList<QByteArray>{"build", "status2 0", "status3 0"}));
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
    side.state.Role = RoleChild;
    side.game.setClock([] { return Second; });

    side.game.StartGame();

    checkDealt(side, ChildCard);
    QCOMPARE(side.window.sent, QList<QByteArray>{"Open"});
    QVERIFY(side.state.MyTurn);
    QCOMPARE(side.window.statusLog, (QList<QByteArray>{sjis("開始"), turnText(sjis("太郎"))}));
    QVERIFY(side.window.boxes.isEmpty());
    // The card is on the screen before "Open" goes out.
    QVERIFY(side.window.events.indexOf("colour 24") < side.window.events.indexOf("send Open"));
  }

  // The parent deals for itself alone and leaves the turn as it was.
  void parent_data() {
    QTest::addColumn<bool>("myTurn");
    QTest::addColumn<QList<QByteArray>>("statusTexts");
    QTest::newRow("waiting for the child") << false << QList<QByteArray>{sjis("開始")};
    QTest::newRow("turn kept from a broken-off game")
        << true << QList<QByteArray>{sjis("開始"), turnText(sjis("太郎"))};
  }
  void parent() {
    QFETCH(bool, myTurn);
    QFETCH(QList<QByteArray>, statusTexts);
    Lone side;
    midGame(side);
    side.state.Role = RoleParent;
    side.state.MyTurn = myTurn;
    side.game.setClock([] { return Second; });

    side.game.StartGame();

    checkDealt(side, ParentCard);
    QVERIFY(side.window.sent.isEmpty());
    QCOMPARE(side.state.MyTurn, myTurn);
    QCOMPARE(side.window.statusLog, statusTexts);
  }

  // The seed is the low 32 bits of the calendar time.
  void seedFromTheLow32Bits() {
    Lone side;
    side.state.Role = RoleParent;
    side.game.setClock([] { return (int64_t{7} << 32) + Second; });
    side.game.StartGame();
    QCOMPARE(side.state.CardNumbers, ParentCard);
  }

  // Without a clock of its own the game seeds from the real time.
  void realClockByDefault() {
    Lone side;
    side.state.Role = RoleChild;
    const int64_t before = std::time(nullptr);
    side.game.StartGame();
    const int64_t after = std::time(nullptr);
    bool matched = false;
    for (int64_t t = before; t <= after && !matched; ++t) {
      DealRandom random;
      random.seed(static_cast<uint32_t>(t));
      matched = DealCard(random, RoleChild) == side.state.CardNumbers;
    }
    QVERIFY(matched);
  }

  // Each start seeds afresh: the same second deals the same card again.
  void sameSecondSameCard() {
    Lone side;
    side.state.Role = RoleChild;
    side.game.setClock([] { return Second; });
    side.game.StartGame();
    side.game.StartGame();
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
    QTest::newRow("sent") << false << int(RoleChild) << false << false << true << true;
    QTest::newRow("link lost while sending, no turn yet")
        << false << int(RoleNone) << false << false << false << false;
    QTest::newRow("link lost while sending, turn from the role command")
        << true << int(RoleNone) << true << false << true << true;
    QTest::newRow("send failed: socket closed, line-error box")
        << true << int(RoleNone) << true << true << true << true;
    QTest::newRow("turn cleared while sending, still the child")
        << true << int(RoleChild) << false << false << true << true;
  }
  void stateReadAgainAfterSendingOpen() {
    QFETCH(bool, myTurnBefore);
    QFETCH(int, roleAfterSend);
    QFETCH(bool, myTurnAfterSend);
    QFETCH(bool, failSend);
    QFETCH(bool, myTurn);
    QFETCH(bool, turnText);
    Lone side;
    side.state.Role = RoleChild;
    side.state.MyTurn = myTurnBefore;
    side.game.setClock([] { return Second; });
    side.window.onSend = [&](const QByteArray&) {
      if (failSend) side.window.failSend();
      side.state.Role = roleAfterSend;
      side.state.MyTurn = myTurnAfterSend;
    };

    side.game.StartGame();

    checkDealt(side, ChildCard);
    QCOMPARE(side.window.sent, QList<QByteArray>{"Open"});
    QCOMPARE(side.state.MyTurn, myTurn);
    QList<QByteArray> status{sjis("開始")};
    if (turnText) status << ::turnText(sjis("太郎"));
    QCOMPARE(side.window.statusLog, status);
    QCOMPARE(side.window.boxes.size(), failSend ? 1 : 0);
  }

  // "Open" in the middle of a game: the parent deals a new card at once.
  void openInTheMiddleOfAGame() {
    Lone side;
    side.state.Role = RoleParent;
    side.game.setClock([] { return Second; });
    side.game.StartGame();
    side.setMarks("ooxx. x.o.. ..... oooo. x....");
    side.state.CardNumbers = ParentCard;
    side.state.ReadyAnnounced = true;
    side.game.setClock([] { return Second + 1; });

    side.game.StartGame();

    QCOMPARE(side.state.CardMarks, Card{});
    QVERIFY(side.state.CardNumbers != ParentCard);
    QVERIFY(!side.state.ReadyAnnounced);
    QVERIFY(!side.state.GameOver);
  }
};

QTEST_GUILESS_MAIN(StartGameTest)
#include "test_start_game.moc"
