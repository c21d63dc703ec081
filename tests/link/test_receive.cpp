// The read path over a scripted connection: framing, the name exchange
// and the parent's reply, the flood bound, a peer that never sends a zero
// byte, a read that finds the connection gone.
#include <QtTest>

#include "base/codec.h"
#include "fake_link_window.h"
#include "game/game.h"
#include "link/link.h"
#include "scripted_connection.h"

namespace {

struct Side {
  PlayerState state;
  FakeLinkWindow window{state};
  Game game{state, window, [] { return int64_t(1000); }};
  Link link{state, game, window};

  explicit Side(Role role) {
    state.Role = role;
    state.UserName = sjis("花子");
    state.LinkActive = true;
    link.setTickCounter([this] { return ticks += 10; });
  }
  // Bytes arrived on c, which the role plays on: its read event.
  void read(Connection& c) {
    if (!attached.contains(&c)) {
      link.attach(&c);
      attached.append(&c);
    }
    emit c.readEvent(&c);
  }
  uint32_t ticks = 0;
  QList<Connection*> attached;
};

}  // namespace

class TestReceive : public QObject {
  Q_OBJECT

 private slots:

  void everyMessageOfAReadIsDispatched();
  void messageOverManyReadsIsDispatchedOnce();
  void childShowsTheParentsName();
  void parentAnswersNameOnItsConnection();
  void parentNameReplyFailureClosesWithoutBox();
  void floodBoundHoldsMessagesUntilABoxCloses();
  void noZeroByteIsCutOff();
  void childReadFailureCaption();
};

void TestReceive::everyMessageOfAReadIsDispatched() {
  Side side(Role::Child);
  ScriptedConnection c;
  c.arrive(QByteArray("Palvo !!\0Send 3\0Message: x\0", 27));
  for (int i = 0; i < CellCount; ++i) side.state.CardNumbers[i] = i + 1;
  side.read(c);
  QCOMPARE(side.window.boxes, (QList<QByteArray>{"Palvo !!", "Message: x"}));
  QCOMPARE(side.state.CardMarks[2], int32_t(MarkOpponent));  // the pick was not lost
}

void TestReceive::messageOverManyReadsIsDispatchedOnce() {
  Side side(Role::Child);
  ScriptedConnection c;
  const QByteArray whole = "Message: " + sjis("太郎 さんから\nおはよう");
  for (qsizetype i = 0; i < whole.size(); i += 3) {
    c.arrive(whole.mid(i, 3));
    side.read(c);
    QCOMPARE(side.window.boxes.size(), 0);  // nothing until its zero byte
  }
  c.arrive(QByteArray(1, '\0'));
  side.read(c);
  QCOMPARE(side.window.boxes, QList<QByteArray>{whole});
}

void TestReceive::childShowsTheParentsName() {
  Side side(Role::Child);
  ScriptedConnection c;
  c.script = {100};
  c.arrive(QByteArray("Name ABCDEFGHIJKL\0", 18));
  side.read(c);
  QCOMPARE(side.state.OpponentName, QByteArray("ABCDEFGHIJ"));
  QCOMPARE(side.window.boxes, QList<QByteArray>{"names ABCDEFGHIJ"});
  QVERIFY(c.offers.isEmpty());  // the child does not answer
}

void TestReceive::parentAnswersNameOnItsConnection() {
  Side side(Role::Parent);
  ScriptedConnection peer;
  peer.script = {100, 100};
  side.link.attach(&peer);
  bool repliedBeforeBox = false;
  side.window.onBox = [&](const QByteArray&) { repliedBeforeBox = !peer.taken.isEmpty(); };
  peer.arrive(QByteArray("Name taro\0", 10));
  emit peer.readEvent(&peer);
  QCOMPARE(peer.taken, "Name " + sjis("花子") + QByteArray(1, '\0'));
  QVERIFY(repliedBeforeBox);
  QCOMPARE(side.window.boxes, QList<QByteArray>{"names taro"});
  // Again on the same connection: answered again, shown again.
  peer.arrive(QByteArray("Name jiro\0", 10));
  emit peer.readEvent(&peer);
  QCOMPARE(peer.taken.count("Name "), 2);
  QCOMPARE(side.window.boxes.size(), 2);
}

void TestReceive::parentNameReplyFailureClosesWithoutBox() {
  Side side(Role::Parent);
  ScriptedConnection peer;  // takes nothing
  int disconnects = 0;
  connect(&peer, &Connection::disconnectedEvent, this, [&] { ++disconnects; });
  peer.arrive(QByteArray("Name taro\0", 10));
  side.read(peer);
  QCOMPARE(disconnects, 1);
  QVERIFY(side.ticks > 1000);  // it tried for the whole time limit
  QCOMPARE(side.window.boxes, QList<QByteArray>{"names taro"});  // only the connection box
}

void TestReceive::floodBoundHoldsMessagesUntilABoxCloses() {
  Side side(Role::Child);
  ScriptedConnection c;
  QByteArray many;
  for (int i = 0; i < 20; ++i) many += "Message: " + QByteArray::number(i) + '\0';
  c.arrive(many);
  side.window.open = Link::MaxOpenBoxes;  // as many boxes as allowed are open
  side.read(c);
  QCOMPARE(side.window.boxes.size(), 0);
  QVERIFY(!c.incoming.isEmpty() || c.framer().hasMessage());
  // A box closes: what waited goes on, in order, nothing lost.
  side.window.open = 0;
  side.link.resumeReading();
  QCOMPARE(side.window.boxes.size(), 20);
  for (int i = 0; i < 20; ++i) QCOMPARE(side.window.boxes[i], "Message: " + QByteArray::number(i));
}

void TestReceive::noZeroByteIsCutOff() {
  Side side(Role::Parent);
  ScriptedConnection c;
  int disconnects = 0;
  connect(&c, &Connection::disconnectedEvent, this, [&] { ++disconnects; });
  c.arrive(QByteArray("Palvo !!\0", 9) + QByteArray(MessageFramer::MaxPartial + 10, 'x'));
  for (int i = 0; i < 40 && !c.ended(); ++i) side.read(c);
  QCOMPARE(disconnects, 1);
  QCOMPARE(side.window.boxes, (QList<QByteArray>{"Palvo !!", "error 2"}));  // receive
  QVERIFY(c.framer().pendingBytes() <= MessageFramer::MaxPartial);
}

void TestReceive::childReadFailureCaption() {
  // A read that finds the connection gone: the box says whose it was (the
  // child's caption has no full-width space, the parent's has).
  for (Role role : {Role::Child, Role::Parent}) {
    Side side(role);
    class Vanishing : public ScriptedConnection {
     public:
      qint64 receiveLength() override { return 5; }
      qint64 receive(char*, qint64) override { return 0; }
    } c;
    side.read(c);
    QVERIFY(c.ended());
    QCOMPARE(side.window.boxes, QList<QByteArray>{role == Role::Child ? "receive failed (child)"
                                                                      : "receive failed (parent)"});
  }
}

QTEST_GUILESS_MAIN(TestReceive)
#include "test_receive.moc"
