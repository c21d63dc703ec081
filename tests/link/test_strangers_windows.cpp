// One game, one child: a parent window and its real child over 127.0.0.1,
// and a stranger beside them (a raw socket, or a second real child). What
// the stranger sends, before a game or during one, opens no box on the
// parent and changes nothing there; a second child is turned away with a
// notice; the real game goes on and both real sides agree at its end.
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "game/messages.h"
#include "players.h"
#include "settings/settings_file.h"

namespace {

const QByteArray Taro = sjis("太郎");
const QByteArray Hanako = sjis("花子");

// What the parent knows of the game, to see that nothing changed it.
struct Snapshot {
  explicit Snapshot(const PlayerState& s)
      : numbers(s.CardNumbers), marks(s.CardMarks), gameOver(s.GameOver), myTurn(s.MyTurn),
        ready(s.ReadyAnnounced), opponent(s.OpponentName), own(s.OwnWins), theirs(s.OpponentWins) {}
  bool operator==(const Snapshot&) const = default;
  std::array<int32_t, CellCount> numbers, marks;
  bool gameOver, myTurn, ready;
  QByteArray opponent;
  int32_t own, theirs;
};

void connectPair(Player& parent, Player& child) {
  parent.becomeParent();
  child.becomeChildOf(parent);
  QTRY_VERIFY(child.find(connectedBox(Hanako)));
  QTRY_VERIFY(parent.find(connectedBox(Taro)));
}

// A raw connection to the parent.
std::unique_ptr<QTcpSocket> stranger(Player& parent) {
  auto s = std::make_unique<QTcpSocket>();
  s->connectToHost(QHostAddress::LocalHost, parent.form.link->listeningPort());
  if (!s->waitForConnected(5000)) return nullptr;
  return s;
}

// Everything the parent sends until it closes the connection (the parent
// runs in this thread: the loop must turn while we wait).
QByteArray readToEnd(QTcpSocket& s) {
  QByteArray all;
  QElapsedTimer t;
  t.start();
  while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < 5000) {
    QTest::qWait(20);
    all += s.readAll();
  }
  return all + s.readAll();
}

// The rest of a game in which the child's picks fill the parent's top row
// (the parent wins), from the child's pick k on; the parent picks from its
// second row, first if the turn is its own.
void playToTheParentsWin(Player& child, Player& parent, int k) {
  const auto p = parent.state.CardNumbers;
  if (parent.state.MyTurn) parent.pick(p[5 + k - 1]);
  for (; k < 5; ++k) {
    QTRY_VERIFY(child.state.MyTurn);
    child.pick(p[k]);
    QTRY_VERIFY(parent.state.MyTurn || parent.state.GameOver);
    if (parent.state.GameOver) break;
    parent.pick(p[5 + k]);
  }
  QTRY_VERIFY(child.state.GameOver);
}

// Both sides saw the same picks and the same result.
void checkBothAgree(const Player& parent, const Player& child) {
  QVERIFY(parent.state.GameOver && child.state.GameOver);
  QCOMPARE(parent.state.OpponentWins, child.state.OwnWins);
  QCOMPARE(parent.state.OwnWins, child.state.OpponentWins);
  for (int i = 0; i < CellCount; ++i) {
    const int32_t n = parent.state.CardNumbers[i];
    const int j = int(std::find(child.state.CardNumbers.begin(), child.state.CardNumbers.end(), n) -
                      child.state.CardNumbers.begin());
    QCOMPARE(parent.state.CardMarks[i], -child.state.CardMarks[j]);
  }
}

}  // namespace

class TestStrangersWindows : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void strangerMessage_data();
  void strangerMessage();
  void secondChildIsTurnedAway();
  void strangersChatFloodDelaysNoPick();
  void strangersLeaveTheLinkStatusAlone();
  void newChildFindsNoTurnLeftOver();
  void longNameIsCutBeforeACharacter();

 private:
  QTemporaryDir dir_;
};

void TestStrangersWindows::initTestCase() {
  QVERIFY(dir_.isValid());
  settings::setSettingsFilePath(dir_.filePath("Palvo.ini"));
}

void TestStrangersWindows::strangerMessage_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<bool>("duringGame");
  const QList<std::pair<const char*, QByteArray>> kinds{
      {"Name", "Name evil"},
      {"Open", "Open"},
      {"Send", "Send 0"},  // the number is put in below: one still free on the parent's card
      {"Ready", "Palvo !!"},
      {"Win", messages::win("evil")},
      {"Draw", messages::draw()},
      {"chat", messages::chat("evil", "hi")},
  };
  for (bool during : {false, true})
    for (const auto& [name, text] : kinds)
      QTest::addRow("%s, %s", name, during ? "during a game" : "before a game") << text << during;
}

void TestStrangersWindows::strangerMessage() {
  QFETCH(QByteArray, text);
  QFETCH(bool, duringGame);
  Player parent(Hanako), child(Taro);
  connectPair(parent, child);
  if (duringGame) {
    child.command(&TMainForm::MenuStartClick);
    QTRY_VERIFY(parent.state.CardNumbers[0] != 0);
    child.pick(parent.state.CardNumbers[0]);
    QTRY_VERIFY(parent.state.MyTurn);
  }
  if (text == "Send 0") text = "Send " + QByteArray::number(duringGame ? parent.state.CardNumbers[7] : 7);

  const qsizetype boxesBefore = parent.boxes.shown.size();
  const Snapshot before(parent.state);
  auto s = stranger(parent);
  QVERIFY(s);
  s->write(text + '\0');
  s->flush();
  QByteArray answer;
  if (text.startsWith("Name")) {
    answer = readToEnd(*s);  // the parent closes it
  } else {
    s->waitForBytesWritten(1000);
    settle(100);
    s->disconnectFromHost();
  }
  // Its end comes after its messages: once it is gone, they were handled.
  QTRY_COMPARE(parent.form.link->acceptedConnections().size(), 1);
  settle(50);

  QCOMPARE(parent.boxes.shown.size(), boxesBefore);
  QVERIFY(Snapshot(parent.state) == before);
  QCOMPARE(parent.status(1), sjis("接続"));
  if (text.startsWith("Name")) {
    // Told why, as a chat message, and nothing else (no name back).
    QVERIFY2(answer.startsWith("Message: " + Hanako + sjis(" さんから\n")), answer.constData());
    QCOMPARE(answer.count('\0'), 1);
  }

  // The real game goes on to its end, the same on both sides.
  if (!duringGame) {
    child.command(&TMainForm::MenuStartClick);
    QTRY_VERIFY(parent.state.CardNumbers[0] != 0);
  }
  playToTheParentsWin(child, parent, duringGame ? 1 : 0);
  checkBothAgree(parent, child);
  QCOMPARE(parent.state.OwnWins, 1);
  QCOMPARE(parent.state.OpponentName, Taro);
}

void TestStrangersWindows::secondChildIsTurnedAway() {
  Player parent(Hanako), first(Taro);
  connectPair(parent, first);
  first.command(&TMainForm::MenuStartClick);
  QTRY_VERIFY(parent.state.CardNumbers[0] != 0);
  first.pick(parent.state.CardNumbers[0]);
  QTRY_VERIFY(parent.state.MyTurn);
  const qsizetype boxesBefore = parent.boxes.shown.size();

  Player second(sjis("次郎"));
  second.becomeChildOf(parent);
  // The newcomer is told the game is busy, then its connection ends.
  QTRY_COMPARE(second.state.Role, Role::None);
  QCOMPARE(second.boxes.shown.size(), 1);
  QVERIFY(second.boxes.shown[0].text.startsWith("Message: " + Hanako + sjis(" さんから\n")));
  QCOMPARE(second.status(1), sjis("切断"));
  QVERIFY(!second.find(connectedBox(Hanako)));
  // The parent's player was not interrupted, and plays on with the first.
  QCOMPARE(parent.boxes.shown.size(), boxesBefore);
  QCOMPARE(parent.state.OpponentName, Taro);
  QCOMPARE(parent.status(1), sjis("接続"));
  playToTheParentsWin(first, parent, 1);
  checkBothAgree(parent, first);

  // Once the first child has gone, the next one is taken.
  first.command(&TMainForm::MenuExitClick);
  QTRY_COMPARE(parent.status(1), sjis("切断"));
  second.becomeChildOf(parent);
  QTRY_VERIFY(second.find(connectedBox(Hanako)));
  QTRY_VERIFY(parent.find(connectedBox(sjis("次郎"))));
  QCOMPARE(parent.status(1), sjis("接続"));
}

// A stranger's flood of chat opens no box, so nothing holds the child's
// messages back: its pick is applied at once.
void TestStrangersWindows::strangersChatFloodDelaysNoPick() {
  Player parent(Hanako), child(Taro);
  connectPair(parent, child);
  child.command(&TMainForm::MenuStartClick);
  QTRY_VERIFY(parent.state.CardNumbers[0] != 0);
  const qsizetype boxesBefore = parent.boxes.shown.size();
  // A person reads each box a while before closing it.
  parent.boxes.onShow = [](const RecordedBox&) { QTest::qWait(500); };
  auto s = stranger(parent);
  QVERIFY(s);
  QByteArray flood;
  for (int i = 0; i < 100; ++i) flood += messages::chat("evil", QByteArray::number(i)) + '\0';
  s->write(flood);
  s->waitForBytesWritten(1000);
  settle(100);

  const int32_t number = parent.state.CardNumbers[12];
  QElapsedTimer t;
  t.start();
  child.pick(number);
  QTRY_VERIFY_WITH_TIMEOUT(parent.state.MyTurn, 2000);
  QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
  QCOMPARE(parent.state.CardMarks[12], MarkOpponent);
  QCOMPARE(parent.boxes.shown.size(), boxesBefore);
}

// Connections that open and close beside the game (a port scan) leave
// the parent's link status alone.
void TestStrangersWindows::strangersLeaveTheLinkStatusAlone() {
  Player parent(Hanako);
  parent.becomeParent();
  for (int i = 0; i < 3; ++i) {
    auto s = stranger(parent);
    QVERIFY(s);
    s->disconnectFromHost();
  }
  QTRY_COMPARE(parent.form.link->acceptedConnections().size(), 0);
  QCOMPARE(parent.status(1), QByteArray());

  Player child(Taro);
  child.becomeChildOf(parent);
  QTRY_VERIFY(parent.find(connectedBox(Taro)));
  QCOMPARE(parent.status(1), sjis("接続"));
  auto s = stranger(parent);
  QVERIFY(s);
  s->abort();
  QTRY_COMPARE(parent.form.link->acceptedConnections().size(), 1);
  settle(50);
  QCOMPARE(parent.status(1), sjis("接続"));
  QVERIFY(parent.boxes.shown.size() == 1);
}

// A game broken off while the parent had the turn leaves no turn behind:
// in the next game the child moves first and the parent waits.
void TestStrangersWindows::newChildFindsNoTurnLeftOver() {
  Player parent(Hanako);
  {
    Player first(Taro);
    connectPair(parent, first);
    first.command(&TMainForm::MenuStartClick);
    QTRY_VERIFY(parent.state.CardNumbers[0] != 0);
    first.pick(parent.state.CardNumbers[0]);
    QTRY_VERIFY(parent.state.MyTurn);
    first.command(&TMainForm::MenuExitClick);
  }
  QTRY_COMPARE(parent.status(1), sjis("切断"));
  Player next(sjis("次郎"));
  next.becomeChildOf(parent);
  QTRY_VERIFY(next.find(connectedBox(Hanako)));
  QTRY_VERIFY(next.form.MenuStart->isEnabled());
  next.command(&TMainForm::MenuStartClick);
  // The new deal frees the cell the first child had picked.
  QTRY_VERIFY(parent.state.CardMarks[0] == MarkFree);
  settle(50);
  QVERIFY(!parent.state.MyTurn);
  QVERIFY(next.state.MyTurn);
  QCOMPARE(parent.status(0), sjis("次郎さんの番です。"));
  // A pick of the parent now is refused as out of turn.
  parent.pick(parent.state.CardNumbers[3]);
  QCOMPARE(parent.boxes.shown.last().text, sjis("　あなたの手番ではありません。　"));
}

// A name longer than ten bytes is cut before the double-byte character
// that would not fit, so the box after it reads whole.
void TestStrangersWindows::longNameIsCutBeforeACharacter() {
  const QByteArray kana = sjis("あいうえお");
  Player parent(Hanako), child("A" + kana);
  parent.becomeParent();
  child.becomeChildOf(parent);
  QTRY_VERIFY(parent.find(connectedBox("A" + kana.left(8))));
  QCOMPARE(parent.state.OpponentName, "A" + kana.left(8));
}

QTEST_MAIN(TestStrangersWindows)
#include "test_strangers_windows.moc"
