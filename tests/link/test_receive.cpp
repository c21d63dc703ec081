// The received messages and what each one does, the read handlers over a
// scripted connection: framing, the parent's name reply, the flood bound,
// and a peer that never sends a zero byte.
#include <QtTest>

#include "base/codec.h"
#include "fake_link_window.h"
#include "game/game.h"
#include "link/link.h"
#include "scripted_connection.h"

namespace {

struct Side {
  PlayerState state;
  FakeLinkWindow window;
  Game game{state, window, [] { return int64_t(1000); }};
  Link link{state, game, window};

  explicit Side(int32_t role) {
    state.Role = role;
    state.UserName = sjis("花子");
    state.LinkActive = true;
    link.setTickCounter([this] { return ticks += 10; });
  }
  uint32_t ticks = 0;
};

const QByteArray Confirm = sjis("確　認");

}  // namespace

class TestReceive : public QObject {
  Q_OBJECT

 private slots:
  void nameMessage_data();
  void nameMessage();
  void kindsThatOnlyShowABox_data();
  void kindsThatOnlyShowABox();
  void ignoredTexts_data();
  void ignoredTexts();
  void winMessage();
  void drawMessage();
  void sendMessageMarksAndGivesTurn();
  void sendThatEndsGameKeepsTurn();
  void openStartsGame();

  void everyMessageOfAReadIsDispatched();
  void messageOverManyReadsIsDispatchedOnce();
  void parentAnswersNameOnItsConnection();
  void parentNameReplyFailureClosesWithoutBox();
  void floodBoundHoldsMessagesUntilABoxCloses();
  void noZeroByteIsCutOff();
  void childReadFailureCaption();
};

void TestReceive::nameMessage_data() {
  QTest::addColumn<int>("role");
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("name");
  QTest::newRow("child") << int(RoleChild) << QByteArray("Name ABCDEFGHIJKL") << QByteArray("ABCDEFGHIJ");
  QTest::newRow("parent") << int(RoleParent) << QByteArray("Name taro") << QByteArray("taro");
  QTest::newRow("alone, child") << int(RoleChild) << QByteArray("Name ") << QByteArray();
}

void TestReceive::nameMessage() {
  QFETCH(int, role);
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, name);
  Side side(role);
  side.state.OpponentName = "old";
  side.link.HandleMessage(text);
  QCOMPARE(side.state.OpponentName, name);
  if (role == RoleChild) {
    QCOMPARE(side.window.boxes.size(), 1);
    QCOMPARE(side.window.boxes[0].text, name + sjis("さんと接続"));
    QCOMPARE(side.window.boxes[0].caption, Confirm);
    QVERIFY(!side.window.boxes[0].question);
  } else {
    QCOMPARE(side.window.boxes.size(), 0);  // the parent's box follows its reply
  }
}

void TestReceive::kindsThatOnlyShowABox_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::newRow("ready") << QByteArray("Palvo !!");
  QTest::newRow("chat") << QByteArray("Message: a ") + sjis("さんから\nhi");
  QTest::newRow("chat by first byte only") << QByteArray("Mxyz");
}

void TestReceive::kindsThatOnlyShowABox() {
  QFETCH(QByteArray, text);
  Side side(RoleChild);
  side.link.HandleMessage(text);
  QCOMPARE(side.window.boxes.size(), 1);
  QCOMPARE(side.window.boxes[0].text, text);
  QCOMPARE(side.window.boxes[0].caption, Confirm);
  QVERIFY(!side.window.boxes[0].question);
  QVERIFY(!side.state.GameOver);
}

void TestReceive::ignoredTexts_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("other letter") << QByteArray("Xylophone");
  QTest::newRow("lower case") << QByteArray("send 5");
  QTest::newRow("high byte") << sjis("名前");
}

void TestReceive::ignoredTexts() {
  QFETCH(QByteArray, text);
  Side side(RoleParent);
  const PlayerState before = side.state;
  side.link.HandleMessage(text);
  QVERIFY(side.window.events.isEmpty());
  QCOMPARE(side.state.OpponentName, before.OpponentName);
  QCOMPARE(side.state.GameOver, before.GameOver);
  QCOMPARE(side.state.MyTurn, before.MyTurn);
}

void TestReceive::winMessage() {
  Side side(RoleParent);
  side.state.OpponentName = sjis("太郎");
  side.state.OpponentWins = 2;
  // The game is over before the box opens, so an Open message that comes
  // while it is open starts a game that stays alive.
  bool overWhileOpen = false;
  side.window.onBox = [&](const auto&) { overWhileOpen = side.state.GameOver; };
  side.link.HandleMessage("Win \n" + sjis("太郎さんの勝ち"));
  QCOMPARE(side.state.OpponentWins, 3);
  QVERIFY(side.state.GameOver);
  QVERIFY(overWhileOpen);
  QCOMPARE(side.window.events,
           (QList<QByteArray>{"status0 " + sjis("太郎 さんの勝ち"), "status3 3", "start on",
                              "question " + sjis("太郎さんの勝ち")}));
  QCOMPARE(side.window.boxes[0].caption, Confirm);
}

void TestReceive::drawMessage() {
  Side side(RoleChild);
  bool overWhileOpen = false;
  side.window.onBox = [&](const auto&) { overWhileOpen = side.state.GameOver; };
  side.link.HandleMessage(sjis("Drow \n引き分け"));
  QVERIFY(side.state.GameOver);
  QVERIFY(overWhileOpen);
  // The child learns of every draw from this message: it may start the
  // next game.
  QCOMPARE(side.window.events,
           (QList<QByteArray>{"start on", "ok " + sjis("Drow \n引き分け")}));
  QVERIFY(side.window.startEnabled);
}

void TestReceive::sendMessageMarksAndGivesTurn() {
  Side side(RoleParent);
  for (int i = 0; i < CellCount; ++i) side.state.CardNumbers[i] = i + 1;
  side.link.HandleMessage("Send 12");
  QCOMPARE(side.state.CardMarks[11], int32_t(MarkOpponent));
  QVERIFY(side.state.MyTurn);
  // 29 is on no card: nothing marked, the turn all the same.
  side.state.MyTurn = false;
  side.link.HandleMessage("Send 29");
  QVERIFY(side.state.MyTurn);
  int marked = 0;
  for (int32_t m : side.state.CardMarks) marked += m == MarkOpponent;
  QCOMPARE(marked, 1);
}

void TestReceive::sendThatEndsGameKeepsTurn() {
  Side side(RoleParent);
  for (int i = 0; i < CellCount; ++i) side.state.CardNumbers[i] = i + 1;
  for (int i = 0; i < 4; ++i) side.state.CardMarks[i] = MarkOpponent;
  side.state.ReadyAnnounced = true;
  side.state.MyTurn = false;
  side.link.HandleMessage("Send 5");
  QVERIFY(side.state.GameOver);
  QVERIFY(!side.state.MyTurn);
  QCOMPARE(side.state.OwnWins, 1);
}

void TestReceive::openStartsGame() {
  Side side(RoleParent);
  side.link.HandleMessage("Open");
  QVERIFY(side.window.events.contains("build"));
  QVERIFY(side.state.CardNumbers[0] != 0);
}

void TestReceive::everyMessageOfAReadIsDispatched() {
  Side side(RoleChild);
  ScriptedConnection c;
  c.arrive(QByteArray("Palvo !!\0Send 3\0Message: x\0", 27));
  for (int i = 0; i < CellCount; ++i) side.state.CardNumbers[i] = i + 1;
  side.link.ClientSocketRead(&c);
  QCOMPARE(side.window.boxes.size(), 2);
  QCOMPARE(side.window.boxes[0].text, QByteArray("Palvo !!"));
  QCOMPARE(side.window.boxes[1].text, QByteArray("Message: x"));
  QCOMPARE(side.state.CardMarks[2], int32_t(MarkOpponent));  // the pick was not lost
}

void TestReceive::messageOverManyReadsIsDispatchedOnce() {
  Side side(RoleChild);
  ScriptedConnection c;
  const QByteArray whole = "Message: " + sjis("太郎 さんから\nおはよう");
  for (qsizetype i = 0; i < whole.size(); i += 3) {
    c.arrive(whole.mid(i, 3));
    side.link.ClientSocketRead(&c);
    QCOMPARE(side.window.boxes.size(), 0);  // nothing until its zero byte
  }
  c.arrive(QByteArray(1, '\0'));
  side.link.ClientSocketRead(&c);
  QCOMPARE(side.window.boxes.size(), 1);
  QCOMPARE(side.window.boxes[0].text, whole);
}

void TestReceive::parentAnswersNameOnItsConnection() {
  Side side(RoleParent);
  ScriptedConnection peer, other;
  peer.script = {100, 100};
  side.state.PeerSocket = &other;  // a later child took over; the answer goes back all the same
  bool repliedBeforeBox = false;
  side.window.onBox = [&](const FakeLinkWindow::Box&) { repliedBeforeBox = !peer.taken.isEmpty(); };
  peer.arrive(QByteArray("Name taro\0", 10));
  side.link.ServerSocketClientRead(&peer);
  QCOMPARE(peer.taken, "Name " + sjis("花子") + QByteArray(1, '\0'));
  QVERIFY(other.offers.isEmpty());
  QVERIFY(repliedBeforeBox);
  QCOMPARE(side.window.boxes.size(), 1);
  QCOMPARE(side.window.boxes[0].text, QByteArray("taro") + sjis("さんと接続"));
  QCOMPARE(side.window.boxes[0].caption, Confirm);
  // Again on the same connection: answered again, shown again.
  peer.arrive(QByteArray("Name jiro\0", 10));
  side.link.ServerSocketClientRead(&peer);
  QCOMPARE(peer.taken.count("Name "), 2);
  QCOMPARE(side.window.boxes.size(), 2);
}

void TestReceive::parentNameReplyFailureClosesWithoutBox() {
  Side side(RoleParent);
  ScriptedConnection peer;  // takes nothing
  int disconnects = 0;
  connect(&peer, &Connection::disconnectedEvent, this, [&] { ++disconnects; });
  peer.arrive(QByteArray("Name taro\0", 10));
  side.link.ServerSocketClientRead(&peer);
  QCOMPARE(disconnects, 1);
  QVERIFY(side.ticks > 1000);  // it tried for the whole time limit
  QCOMPARE(side.window.boxes.size(), 1);  // only the connection box
  QCOMPARE(side.window.boxes[0].text, QByteArray("taro") + sjis("さんと接続"));
}

void TestReceive::floodBoundHoldsMessagesUntilABoxCloses() {
  Side side(RoleChild);
  ScriptedConnection c;
  QByteArray many;
  for (int i = 0; i < 20; ++i) many += "Message: " + QByteArray::number(i) + '\0';
  c.arrive(many);
  side.window.open = Link::MaxOpenBoxes;  // as many boxes as allowed are open
  side.link.ClientSocketRead(&c);
  QCOMPARE(side.window.boxes.size(), 0);
  QVERIFY(!c.incoming.isEmpty() || c.framer().hasMessage());
  // A box closes: what waited goes on, in order, nothing lost.
  side.window.open = 0;
  side.link.resumeReading();
  QCOMPARE(side.window.boxes.size(), 20);
  for (int i = 0; i < 20; ++i)
    QCOMPARE(side.window.boxes[i].text, "Message: " + QByteArray::number(i));
}

void TestReceive::noZeroByteIsCutOff() {
  Side side(RoleParent);
  ScriptedConnection c;
  int disconnects = 0;
  connect(&c, &Connection::disconnectedEvent, this, [&] { ++disconnects; });
  c.arrive(QByteArray("Palvo !!\0", 9) + QByteArray(MessageFramer::MaxPartial + 10, 'x'));
  for (int i = 0; i < 40 && !c.ended(); ++i) side.link.ServerSocketClientRead(&c);
  QCOMPARE(disconnects, 1);
  QCOMPARE(side.window.boxes.size(), 2);
  QCOMPARE(side.window.boxes[0].text, QByteArray("Palvo !!"));
  QCOMPARE(side.window.boxes[1].text, sjis("受信エラー"));
  QCOMPARE(side.window.boxes[1].caption, Confirm);
  QVERIFY(c.framer().pendingBytes() <= MessageFramer::MaxPartial);
}

void TestReceive::childReadFailureCaption() {
  // A read that finds the connection gone: the child's caption has no
  // full-width space, the parent's has.
  for (int role : {int(RoleChild), int(RoleParent)}) {
    Side side(role);
    class Vanishing : public ScriptedConnection {
     public:
      qint64 receiveLength() override { return 5; }
      qint64 receive(char*, qint64) override { return 0; }
    } c;
    if (role == RoleChild) {
      side.link.ClientSocketRead(&c);
    } else {
      side.link.ServerSocketClientRead(&c);
    }
    QVERIFY(c.ended());
    QCOMPARE(side.window.boxes.size(), 1);
    QCOMPARE(side.window.boxes[0].text, sjis("回線エラー"));
    QCOMPARE(side.window.boxes[0].caption, role == RoleChild ? sjis("確認") : Confirm);
  }
}

QTEST_GUILESS_MAIN(TestReceive)
#include "test_receive.moc"
