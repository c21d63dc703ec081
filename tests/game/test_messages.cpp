// The messages: how their texts are written and read, and what each one
// does when it arrives (Game::handleMessage).
#include <QtTest>

#include "base/codec.h"
#include "game/messages.h"
#include "side_fixture.h"

// Each slot feeds a text to a messages:: function or to Game::handleMessage on a fresh Receiver,
// then checks the returned value or the recorded window events and state, so no case depends on
// another.
class TestMessages : public QObject {
  Q_OBJECT

 private slots:
  void pickedNumber_data();
  void pickedNumber();
  void nameField_data();
  void nameField();
  void messageTexts();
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
};

// Digits are read from byte 5 on, after the five-byte prefix; a second digit is taken only when
// the first is 1 or 2, so 25 is the largest two-digit result and "Send 37" yields 3.
void TestMessages::pickedNumber_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<int>("number");
  QTest::newRow("7") << QByteArray("Send 7") << 7;
  QTest::newRow("12") << QByteArray("Send 12") << 12;
  QTest::newRow("25") << QByteArray("Send 25") << 25;
  QTest::newRow("1") << QByteArray("Send 1") << 1;
  QTest::newRow("2") << QByteArray("Send 2") << 2;
  QTest::newRow("37: second digit only after 1 or 2") << QByteArray("Send 37") << 3;
  QTest::newRow("29: on no card") << QByteArray("Send 29") << 29;
  QTest::newRow("no digits") << QByteArray("Send ") << 0;
  QTest::newRow("empty") << QByteArray() << 0;
  // Only each digit byte's low four bits are used: 'J' is 0x4A, whose low nibble gives 10, with no
  // check that it was a digit.
  QTest::newRow("low four bits, no digit test") << QByteArray("SxxxxJ") << 10;
  QTest::newRow("first five bytes not compared") << QByteArray("Sabcd15") << 15;
}

void TestMessages::pickedNumber() {
  QFETCH(QByteArray, text);
  QFETCH(int, number);
  QCOMPARE(messages::pickedNumber(text), number);
}

// The name is at most ten bytes after the prefix, and the cut never splits a Shift JIS double-byte
// character.
void TestMessages::nameField_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("name");
  QTest::newRow("twelve letters") << QByteArray("Name ABCDEFGHIJKL") << QByteArray("ABCDEFGHIJ");
  // One letter and five double-byte characters: cut inside the fifth.
  const QByteArray kana = sjis("あいうえお");
  // Worked cut: 'A' takes one byte and four kana take eight, nine in all; the fifth kana would
  // need bytes ten and eleven, so it is dropped and nine bytes remain.
  QTest::newRow("double-byte cut before") << QByteArray("Name A" + kana) << QByteArray("A" + kana.left(8));
  QTest::newRow("double-byte fits") << QByteArray("Name " + kana) << kana;
  QTest::newRow("half-width kana are single bytes")
      << QByteArray("Name ") + sjis("ｱｲｳｴｵｶｷｸｹｺｻ") << sjis("ｱｲｳｴｵｶｷｸｹｺ");
  // 0x82 is a lead byte whose second byte is missing, so it is dropped rather than kept as half a
  // character.
  QTest::newRow("lead byte without its second") << QByteArray("Name AB\x82") << QByteArray("AB");
  QTest::newRow("alone") << QByteArray("Name ") << QByteArray();
  QTest::newRow("shorter than five") << QByteArray("Nam") << QByteArray();
  QTest::newRow("prefix not compared") << QByteArray("Nxxxxtaro") << QByteArray("taro");
  QTest::newRow("exactly ten") << QByteArray("Name 0123456789") << QByteArray("0123456789");
}

void TestMessages::nameField() {
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, name);
  QCOMPARE(messages::nameField(text), name);
}

void TestMessages::messageTexts() {
  QCOMPARE(messages::name(sjis("太郎")), QByteArray("Name ") + sjis("太郎"));
  QCOMPARE(messages::chat(sjis("太郎"), sjis("こんにちは")),
           QByteArray("Message: ") + sjis("太郎 さんから\nこんにちは"));
}

namespace {
// A side of the given role, its numbers in reading order.
struct Receiver : Lone {
  // Every Receiver has a live link and the user name 花子, so win messages and sends have a name and
  // a link to go out on.
  explicit Receiver(Role role) {
    state.Role = role;
    state.UserName = sjis("花子");
    state.LinkActive = true;
    // Pins the game's clock to 1000, so every run sees the same time, whatever that time feeds.
    game.setClock([] { return int64_t(1000); });
  }
};
}  // namespace

void TestMessages::nameMessage_data() {
  QTest::addColumn<int>("role");
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("name");
  QTest::newRow("child") << int(Role::Child) << QByteArray("Name ABCDEFGHIJKL") << QByteArray("ABCDEFGHIJ");
  QTest::newRow("parent") << int(Role::Parent) << QByteArray("Name taro") << QByteArray("taro");
  QTest::newRow("alone, child") << int(Role::Child) << QByteArray("Name ") << QByteArray();
}

// The name is stored; what the link makes of it (the answer, the box) is
// the link's.
void TestMessages::nameMessage() {
  QFETCH(int, role);
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, name);
  // The role travels through the data table as an int and is cast back here.
  Receiver side{Role(role)};
  side.state.OpponentName = "old";
  side.game.handleMessage(text);
  QCOMPARE(side.state.OpponentName, name);
  QVERIFY(side.window.events.isEmpty());
}

void TestMessages::kindsThatOnlyShowABox_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("notice");
  QTest::newRow("ready") << QByteArray("Palvo !!") << QByteArray("ready: Palvo !!");
  const QByteArray chat = QByteArray("Message: a ") + sjis("さんから\nhi");
  QTest::newRow("chat") << chat << "chat: " + chat;
  // Only the first byte 'M' selects a chat, and the box shows the whole received text after "chat:
  // ".
  QTest::newRow("chat by first byte only") << QByteArray("Mxyz") << QByteArray("chat: Mxyz");
}

void TestMessages::kindsThatOnlyShowABox() {
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, notice);
  Receiver side(Role::Child);
  side.game.handleMessage(text);
  QCOMPARE(side.window.events, QList<QByteArray>{"notice " + notice});
  QVERIFY(!side.state.GameOver);
}

void TestMessages::ignoredTexts_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("other letter") << QByteArray("Xylophone");
  QTest::newRow("lower case") << QByteArray("send 5");
  // A text that starts with a byte above ASCII matches no kind.
  QTest::newRow("high byte") << sjis("名前");
}

void TestMessages::ignoredTexts() {
  QFETCH(QByteArray, text);
  Receiver side(Role::Parent);
  // Copies the whole state first, so the checks below compare against the values from before the
  // call.
  const PlayerState before = side.state;
  side.game.handleMessage(text);
  QVERIFY(side.window.events.isEmpty());
  QCOMPARE(side.state.OpponentName, before.OpponentName);
  QCOMPARE(side.state.GameOver, before.GameOver);
  QCOMPARE(side.state.MyTurn, before.MyTurn);
}

void TestMessages::winMessage() {
  Receiver side(Role::Parent);
  side.state.OpponentName = sjis("太郎");
  side.state.OpponentWins = 2;
  // The game is over before the box opens, so an Open message that comes
  // while it is open starts a game that stays alive.
  bool overWhileOpen = false;
  // Runs when the box opens, so it records whether GameOver was already set at that moment.
  side.window.onNotice = [&](const auto&) { overWhileOpen = side.state.GameOver; };
  side.game.handleMessage("Win \n" + sjis("太郎さんの勝ち"));
  // The opponent's count goes from 2 to 3, while the Start button is enabled before the loss is
  // shown.
  QCOMPARE(side.state.OpponentWins, 3);
  QVERIFY(side.state.GameOver);
  QVERIFY(overWhileOpen);
  QCOMPARE(side.window.events, (QList<QByteArray>{"start on", "lost", "notice lost"}));
}

void TestMessages::drawMessage() {
  Receiver side(Role::Child);
  bool overWhileOpen = false;
  side.window.onNotice = [&](const auto&) { overWhileOpen = side.state.GameOver; };
  side.game.handleMessage(messages::draw());
  QVERIFY(side.state.GameOver);
  QVERIFY(overWhileOpen);
  // The child learns of every draw from this message: it may start the
  // next game.
  QCOMPARE(side.window.events,
           (QList<QByteArray>{"start on", "notice draw: " + messages::draw()}));
}

void TestMessages::sendMessageMarksAndGivesTurn() {
  Receiver side(Role::Parent);
  // Numbers 1..25 in reading order make number n sit at index n - 1, so "Send 12" lands on index
  // 11.
  for (int i = 0; i < CellCount; ++i) side.state.CardNumbers[i] = i + 1;
  side.game.handleMessage("Send 12");
  QCOMPARE(side.state.CardMarks[11], int32_t(MarkOpponent));
  QVERIFY(side.state.MyTurn);
  // 29 is on no card: nothing marked, the turn all the same.
  side.state.MyTurn = false;
  side.game.handleMessage("Send 29");
  QVERIFY(side.state.MyTurn);
  int marked = 0;
  for (int32_t m : side.state.CardMarks) marked += m == MarkOpponent;
  // The count stays at one: the pick of 29 marked no cell.
  QCOMPARE(marked, 1);
}

void TestMessages::sendThatEndsGameKeepsTurn() {
  Receiver side(Role::Parent);
  for (int i = 0; i < CellCount; ++i) side.state.CardNumbers[i] = i + 1;
  for (int i = 0; i < 4; ++i) side.state.CardMarks[i] = MarkOpponent;
  side.state.ReadyAnnounced = true;
  side.state.MyTurn = false;
  // Cells 0..3 already hold opponent marks, so marking 5 at index 4 completes row 1; the win is
  // counted here, and the turn is not handed over because the game is over.
  side.game.handleMessage("Send 5");
  QVERIFY(side.state.GameOver);
  QVERIFY(!side.state.MyTurn);
  QCOMPARE(side.state.OwnWins, 1);
}

void TestMessages::openStartsGame() {
  Receiver side(Role::Parent);
  side.game.handleMessage("Open");
  QVERIFY(side.window.events.contains("build"));
  // A nonzero first number shows that "Open" both built the card and dealt its numbers.
  QVERIFY(side.state.CardNumbers[0] != 0);
}

QTEST_GUILESS_MAIN(TestMessages)
#include "test_messages.moc"
