// Two main windows in one process, parent and child over real sockets on
// 127.0.0.1: connecting and the names, whole games with whose turn it is and
// the line that won, chat, either side leaving (between games and in the
// middle of one), the 切断 command, the listening parent's port, a refused
// connection, activation failures, and a peer that leaves while a box is
// open. (A second child: test_strangers_windows.)
#include <QMenu>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <array>

#include "players.h"
#include "settings/settings_file.h"

namespace {

const QByteArray Taro = sjis("太郎");
const QByteArray Hanako = sjis("花子");

QByteArray turnOf(const QByteArray& name) { return name + sjis("さんの番です。"); }

// The listening parent's game panel.
QByteArray waitingOn(const Player& parent) {
  return sjis("待受ポート ") + QByteArray::number(parent.form.link->listeningPort());
}

// Both roles chosen and the names exchanged.
void connectPair(Player& parent, Player& child) {
  parent.becomeParent();
  QVERIFY(parent.state.LinkActive);
  child.becomeChildOf(parent);
  QTRY_VERIFY(child.find(connectedBox(parent.state.UserName)));
  QTRY_VERIFY(parent.find(connectedBox(child.state.UserName)));
}

// Picks alternating from the child, each after the other side has taken
// its turn. Stops early when a game ends.
void play(Player& child, Player& parent, const QList<int32_t>& childPicks,
          const QList<int32_t>& parentPicks) {
  for (qsizetype i = 0; i < childPicks.size(); ++i) {
    QTRY_VERIFY(child.state.MyTurn);
    child.pick(childPicks[i]);
    QTRY_VERIFY(parent.state.MyTurn || parent.state.GameOver);
    if (parent.state.GameOver || i >= parentPicks.size()) return;
    parent.pick(parentPicks[i]);
    QTRY_VERIFY(child.state.MyTurn || child.state.GameOver);
    if (child.state.GameOver) return;
  }
}

constexpr int Lines[12][5] = {
    {0, 1, 2, 3, 4},      {5, 6, 7, 8, 9},      {10, 11, 12, 13, 14},
    {15, 16, 17, 18, 19}, {20, 21, 22, 23, 24}, {0, 5, 10, 15, 20},
    {1, 6, 11, 16, 21},   {2, 7, 12, 17, 22},   {3, 8, 13, 18, 23},
    {4, 9, 14, 19, 24},   {0, 6, 12, 18, 24},   {4, 8, 12, 16, 20},
};

// Whether the numbers fill a whole line of the card.
bool fillsLine(const std::array<int32_t, CellCount>& card, const QList<int32_t>& numbers) {
  for (const auto& line : Lines) {
    bool all = true;
    for (int cell : line) all = all && numbers.contains(card[cell]);
    if (all) return true;
  }
  return false;
}

}  // namespace

class TestTwoWindows : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void connectExchangesNames();
  void winThenDraw();
  void chatBothWays();
  void chatCancelledSendsNothing();
  void childLeaves();
  void parentLeaves();
  void otherSideLeavesMidGame_data();
  void otherSideLeavesMidGame();
  void disconnectCommandEndsTheRole();
  void listeningParentShowsItsPort();
  void refusedConnection();
  void parentWithoutChildFailsAtOnce();
  void childSendBeforeConnectedFailsAfterLimit();
  void emptyNameRefusesBothRoles();
  void parentActivationFails();
  void childActivationFails_data();
  void childActivationFails();
  void childByName_data();
  void childByName();
  void peerLeavesWhileBoxOpen();
  void boxOpenWhileMessagesArrive();

 private:
  QTemporaryDir dir_;
};

void TestTwoWindows::initTestCase() {
  QVERIFY(dir_.isValid());
  settings::setSettingsFilePath(dir_.filePath("Palvo.ini"));
}

void TestTwoWindows::connectExchangesNames() {
  Player parent(Hanako), child(Taro);
  connectPair(parent, child);
  QCOMPARE(parent.status(1), sjis("接続"));
  QCOMPARE(child.status(1), sjis("接続"));
  QCOMPARE(parent.state.OpponentName, Taro);
  QCOMPARE(child.state.OpponentName, Hanako);
  QCOMPARE(parent.find(connectedBox(Taro))->caption, confirm());
  QCOMPARE(child.find(connectedBox(Hanako))->caption, confirm());
  QCOMPARE(parent.count(connectedBox(Taro)), 1);
  QCOMPARE(child.count(connectedBox(Hanako)), 1);
  QVERIFY(parent.form.link->current());
  QCOMPARE(parent.state.Role, Role::Parent);
  QCOMPARE(child.state.Role, Role::Child);
  QVERIFY(parent.form.MenuOya->isChecked() && !parent.form.MenuKo->isChecked());
  QVERIFY(child.form.MenuKo->isChecked() && !child.form.MenuOya->isChecked());
  QVERIFY(child.form.MenuStart->isEnabled());
  QVERIFY(child.state.MyTurn);
  QVERIFY(!parent.state.MyTurn);
  // Choosing a role again, or the other one, does nothing.
  parent.command(&TMainForm::MenuKoClick);
  child.command(&TMainForm::MenuOyaClick);
  QCOMPARE(parent.state.Role, Role::Parent);
  QCOMPARE(child.state.Role, Role::Child);
  QVERIFY(parent.boxes.shown.size() == 1 && child.boxes.shown.size() == 1);
}

void TestTwoWindows::winThenDraw() {
  Player parent(Hanako), child(Taro);
  connectPair(parent, child);
  child.command(&TMainForm::MenuStartClick);
  QTRY_VERIFY(parent.state.CardBuilt && parent.state.CardNumbers[0] != 0);
  // Both sides say whose turn it is, the waiting one too.
  QCOMPARE(child.status(0), turnOf(Taro));
  QCOMPARE(parent.status(0), turnOf(Taro));
  // The child fills the parent's top row; the parent picks from its second.
  const auto& p = parent.state.CardNumbers;
  child.pick(p[0]);
  QCOMPARE(child.status(0), turnOf(Hanako));
  QTRY_VERIFY(parent.state.MyTurn);
  QCOMPARE(parent.status(0), turnOf(Hanako));
  parent.pick(p[5]);
  QCOMPARE(parent.status(0), turnOf(Taro));
  QTRY_COMPARE(child.status(0), turnOf(Taro));
  play(child, parent, {p[1], p[2], p[3], p[4]}, {p[6], p[7], p[8]});
  QTRY_VERIFY(child.state.GameOver);
  QVERIFY(parent.state.GameOver);
  QCOMPARE(parent.state.OwnWins, 1);
  QCOMPARE(child.state.OpponentWins, 1);
  QCOMPARE(child.status(0), Hanako + sjis(" さんの勝ち"));
  QCOMPARE(child.status(3), QByteArray("1"));
  const RecordedBox* lost = child.find(Hanako + sjis("さんの勝ち"));
  QVERIFY(lost);
  QCOMPARE(lost->kind, BoxKind::Question);
  QVERIFY(parent.find(Hanako + sjis("さんの勝ち")));
  // The ready line came one pick before the win.
  QTRY_COMPARE(child.count("Palvo !!"), 1);
  QVERIFY(child.form.MenuStart->isEnabled());
  QVERIFY(parent.form.MenuStart->isEnabled());
  // The winner's card frames the row that won; the loser's card has none.
  QCOMPARE(parent.form.PanelLeft->winningLines(), (QList<LineOfCells>{{0, 1, 2, 3, 4}}));
  QVERIFY(child.form.PanelLeft->winningLines().isEmpty());

  // The next game runs on the same connection, its card unframed, to a draw.
  child.command(&TMainForm::MenuStartClick);
  QTRY_VERIFY(!parent.state.GameOver);
  QVERIFY(parent.form.PanelLeft->winningLines().isEmpty());
  QVERIFY(!child.state.GameOver);
  QVERIFY(child.state.MyTurn);
  // Thirteen numbers for the child that fill no line of the parent's card,
  // twelve for the parent that fill none of the child's.
  QRandomGenerator random(12345);
  QList<int32_t> all;
  for (int n = 1; n <= 25; ++n) all.append(n);
  QList<int32_t> childPicks, parentPicks;
  for (int tries = 0; tries < 100000; ++tries) {
    std::shuffle(all.begin(), all.end(), random);
    childPicks = all.mid(0, 13);
    parentPicks = all.mid(13);
    if (!fillsLine(parent.state.CardNumbers, childPicks) &&
        !fillsLine(child.state.CardNumbers, parentPicks))
      break;
    childPicks.clear();
  }
  QVERIFY(!childPicks.isEmpty());
  play(child, parent, childPicks, parentPicks);
  // The 25th pick is the child's: the parent finds the draw.
  QTRY_VERIFY(child.state.GameOver);
  QVERIFY(parent.state.GameOver);
  const RecordedBox* draw = child.find(sjis("Drow \n引き分け"));
  QVERIFY(draw);
  QCOMPARE(draw->kind, BoxKind::Ok);
  QCOMPARE(draw->caption, confirm());
  QVERIFY(parent.form.MenuStart->isEnabled());
  QCOMPARE(parent.state.OwnWins + parent.state.OpponentWins, 1);  // the first game's
  // The child, who moves first, can go on to the next game.
  QVERIFY(child.form.MenuStart->isEnabled());
  child.form.MenuStart->trigger();
  QTRY_VERIFY(!parent.state.GameOver);
  QVERIFY(!child.state.GameOver);
  QVERIFY(child.state.MyTurn);
  QCOMPARE(std::count(parent.state.CardMarks.begin(), parent.state.CardMarks.end(), 0), 25);
}

void TestTwoWindows::chatBothWays() {
  Player parent(Hanako), child(Taro);
  connectPair(parent, child);
  child.chat(sjis("よろしく"));
  const QByteArray fromChild = "Message: " + Taro + sjis(" さんから\nよろしく");
  QTRY_VERIFY(parent.find(fromChild));
  QCOMPARE(parent.find(fromChild)->caption, confirm());
  QCOMPARE(child.boxes.inputPrompts.value(0), sjis("入力") + '|' + sjis("メッセージの入力"));
  // 255 characters go whole.
  const QByteArray longText(255, 'z');
  parent.chat(longText);
  QTRY_VERIFY(child.find("Message: " + Hanako + sjis(" さんから\n") + longText));
  QVERIFY(!child.find(fromChild));  // the sender does not see its own
}

void TestTwoWindows::chatCancelledSendsNothing() {
  Player parent(Hanako), child(Taro);
  connectPair(parent, child);
  const qsizetype before = parent.boxes.shown.size();
  child.command(&TMainForm::MenuMessageClick);  // no answer queued: cancelled
  child.chat(QByteArray());                     // confirmed empty
  child.chat("last");
  QTRY_COMPARE(parent.boxes.shown.size(), before + 1);
  QCOMPARE(parent.boxes.shown.last().text, "Message: " + Taro + sjis(" さんから\nlast"));

  // Before any role: no input box at all.
  Player lone(Taro);
  lone.chat("x");
  QCOMPARE(lone.boxes.inputPrompts.size(), 0);
  QCOMPARE(lone.boxes.shown.value(0).text, sjis("接続されてません"));
  QCOMPARE(lone.boxes.shown.value(0).caption, sjis("確認"));
}

void TestTwoWindows::childLeaves() {
  Player parent(Hanako);
  {
    Player child(Taro);
    connectPair(parent, child);
    child.command(&TMainForm::MenuExitClick);
    QCOMPARE(child.status(1), sjis("切断"));
  }
  QTRY_COMPARE(parent.status(1), sjis("切断"));
  QVERIFY(!parent.form.link->current());
  QCOMPARE(parent.state.Role, Role::Parent);
  QVERIFY(parent.form.MenuOya->isChecked());
  QVERIFY(parent.form.link->isListening());
  // A send now fails with the line error.
  parent.chat("anyone?");
  QCOMPARE(parent.boxes.shown.last().text, sjis("回線エラー"));
  QCOMPARE(parent.boxes.shown.last().caption, sjis("確認"));
  // Still listening: another child connects and is greeted.
  Player next(sjis("次郎"));
  next.becomeChildOf(parent);
  QTRY_VERIFY(next.find(connectedBox(Hanako)));
  QTRY_VERIFY(parent.find(connectedBox(sjis("次郎"))));
}

void TestTwoWindows::parentLeaves() {
  Player child(Taro);
  {
    Player parent(Hanako);
    connectPair(parent, child);
    parent.command(&TMainForm::MenuExitClick);
    QCOMPARE(parent.status(1), sjis("切断"));
  }
  QTRY_COMPARE(child.state.Role, Role::None);
  QCOMPARE(child.status(1), sjis("切断"));
  QVERIFY(!child.form.MenuKo->isChecked());
  QVERIFY(child.state.LinkActive);
  QCOMPARE(child.boxes.shown.size(), 1);  // only the greeting: leaving is no error
  // Either role may be chosen again.
  child.becomeParent();
  QCOMPARE(child.state.Role, Role::Parent);
}

void TestTwoWindows::otherSideLeavesMidGame_data() {
  QTest::addColumn<bool>("childLeaves");
  QTest::addColumn<bool>("byDisconnect");  // 切断, else 終了
  QTest::newRow("child quits") << true << false;
  QTest::newRow("child chooses 切断") << true << true;
  QTest::newRow("parent quits") << false << false;
  QTest::newRow("parent chooses 切断") << false << true;
}

// One box tells the side that stays, once; a stranger coming and going
// first tells nothing, and the side that leaves is not told of its own end.
void TestTwoWindows::otherSideLeavesMidGame() {
  QFETCH(bool, childLeaves);
  QFETCH(bool, byDisconnect);
  Player parent(Hanako), child(Taro);
  connectPair(parent, child);
  child.command(&TMainForm::MenuStartClick);
  QTRY_VERIFY(parent.state.CardNumbers[0] != 0);
  {
    QTcpSocket stranger;
    stranger.connectToHost(QHostAddress::LocalHost, parent.form.link->listeningPort());
    QVERIFY(stranger.waitForConnected(5000));
    QTRY_COMPARE(parent.form.link->acceptedConnections().size(), 2);
    stranger.disconnectFromHost();
  }
  QTRY_COMPARE(parent.form.link->acceptedConnections().size(), 1);
  settle();
  QCOMPARE(parent.boxes.shown.size(), 1);

  Player& leaver = childLeaves ? child : parent;
  Player& stayer = childLeaves ? parent : child;
  const qsizetype leaverBoxes = leaver.boxes.shown.size();
  if (byDisconnect)
    leaver.form.MenuDisconnect->trigger();
  else
    leaver.command(&TMainForm::MenuExitClick);
  const QByteArray told = sjis("対戦の途中で") + leaver.state.UserName + sjis("さんとの接続が切れました");
  QTRY_COMPARE(stayer.count(told), 1);
  settle(100);
  QCOMPARE(stayer.count(told), 1);
  QCOMPARE(stayer.boxes.shown.size(), 2);
  QCOMPARE(stayer.find(told)->caption, confirm());
  QCOMPARE(stayer.status(1), sjis("切断"));
  QCOMPARE(leaver.boxes.shown.size(), leaverBoxes);
  // The parent that stays waits for the next child.
  if (childLeaves) QCOMPARE(parent.status(0), waitingOn(parent));
}

// 切断 is offered while a role is held and ends it: the child's connection
// closes (its parent waits for the next), the parent stops listening and
// lets its child go. Between games no box is shown; either role may be
// taken again.
void TestTwoWindows::disconnectCommandEndsTheRole() {
  Player parent(Hanako), child(Taro);
  const auto offered = [](Player& p) {
    emit p.form.MenuComm->aboutToShow();
    return p.form.MenuDisconnect->isEnabled();
  };
  QVERIFY(!offered(parent));
  parent.form.MenuDisconnect->trigger();
  QCOMPARE(parent.status(1), QByteArray());
  connectPair(parent, child);
  QVERIFY(offered(parent));
  QVERIFY(offered(child));

  child.form.MenuDisconnect->trigger();
  QCOMPARE(child.state.Role, Role::None);
  QVERIFY(!child.form.MenuKo->isChecked());
  QCOMPARE(child.status(1), sjis("切断"));
  QVERIFY(!offered(child));
  QTRY_COMPARE(parent.status(1), sjis("切断"));
  QVERIFY(parent.form.link->isListening());
  QCOMPARE(parent.status(0), waitingOn(parent));

  child.becomeChildOf(parent);
  QTRY_COMPARE(parent.count(connectedBox(Taro)), 2);
  parent.form.MenuDisconnect->trigger();
  QCOMPARE(parent.state.Role, Role::None);
  QVERIFY(!parent.form.link->isListening());
  QVERIFY(!parent.form.MenuOya->isChecked());
  QCOMPARE(parent.status(0), QByteArray());
  QCOMPARE(parent.status(1), sjis("切断"));
  QVERIFY(!offered(parent));
  QVERIFY(parent.form.MenuComputer->isEnabled());
  QTRY_COMPARE(child.state.Role, Role::None);
  settle();
  for (const Player* p : {&parent, &child})
    for (const RecordedBox& box : p->boxes.shown) QVERIFY(box.text.endsWith(sjis("さんと接続")));

  parent.becomeParent();
  QVERIFY(parent.form.link->isListening());
  child.becomeChildOf(parent);
  QTRY_COMPARE(parent.count(connectedBox(Taro)), 3);
}

// The listening parent's game panel gives its port until a child joins,
// and again once that child has gone.
void TestTwoWindows::listeningParentShowsItsPort() {
  Player parent(Hanako);
  parent.becomeParent();
  QVERIFY(parent.form.link->listeningPort() != 0);
  QCOMPARE(parent.status(0), waitingOn(parent));
  QCOMPARE(parent.status(1), QByteArray());
  {
    Player child(Taro);
    child.becomeChildOf(parent);
    QTRY_VERIFY(parent.find(connectedBox(Taro)));
    QCOMPARE(parent.status(0), QByteArray());
    child.command(&TMainForm::MenuExitClick);
  }
  QTRY_COMPARE(parent.status(0), waitingOn(parent));
}

void TestTwoWindows::refusedConnection() {
  Player child(Taro);
  QByteArray statusAtBox;
  child.boxes.onShow = [&](const RecordedBox&) { statusAtBox = child.status(1); };
  child.state.Port = closedPort();
  child.command(&TMainForm::MenuKoClick);
  QCOMPARE(child.state.Role, Role::Child);
  // Start waits for the connection: an Open sent before it would be lost.
  QVERIFY(!child.form.MenuStart->isEnabled());
  // The error's name, then what to look at.
  const QByteArray refused =
      sjis("接続エラー\n親が待ち受けているか、アドレスとポート番号が親と同じか確かめて下さい");
  QTRY_VERIFY(child.find(refused));
  QCOMPARE(child.find(refused)->caption, confirm());
  QCOMPARE(statusAtBox, sjis("切断"));  // the disconnect came first
  QCOMPARE(child.state.Role, Role::None);
  QVERIFY(!child.form.MenuKo->isChecked());
  QVERIFY(child.state.LinkActive);
  QVERIFY(child.state.MyTurn);
  QVERIFY(!child.form.MenuStart->isEnabled());
  // A new attempt.
  child.command(&TMainForm::MenuKoClick);
  QCOMPARE(child.state.Role, Role::Child);
  QTRY_COMPARE(child.count(refused), 2);
}

void TestTwoWindows::parentWithoutChildFailsAtOnce() {
  Player parent(Hanako);
  parent.becomeParent();
  QElapsedTimer timer;
  timer.start();
  parent.chat("hello?");
  QVERIFY(timer.elapsed() < 1000);
  QCOMPARE(parent.boxes.shown.size(), 1);
  QCOMPARE(parent.boxes.shown[0].text, sjis("回線エラー"));
  QCOMPARE(parent.boxes.shown[0].caption, sjis("確認"));
  QCOMPARE(parent.state.Role, Role::Parent);
}

void TestTwoWindows::childSendBeforeConnectedFailsAfterLimit() {
  // Start chosen at once, while the connection attempt is still under way.
  QTcpServer parentSide;
  QVERIFY(parentSide.listen(QHostAddress::LocalHost, 0));
  Player child(Taro);
  child.state.Port = parentSide.serverPort();
  child.command(&TMainForm::MenuKoClick);
  QElapsedTimer timer;
  timer.start();
  child.command(&TMainForm::MenuStartClick);
  QVERIFY(timer.elapsed() >= 1000);
  QCOMPARE(child.boxes.shown.value(0).text, sjis("回線エラー"));
  QCOMPARE(child.boxes.shown.value(0).caption, sjis("確認"));
  QVERIFY(child.state.CardBuilt);  // the card was dealt all the same
  QCOMPARE(child.state.Role, Role::Child);
  // The attempt went on: it connects and sends the name.
  QTRY_COMPARE(child.status(1), sjis("接続"));
  QTRY_VERIFY(parentSide.hasPendingConnections());
  QTcpSocket* peer = parentSide.nextPendingConnection();
  QTRY_VERIFY(peer->bytesAvailable() >= 10);
  QCOMPARE(peer->readAll(), QByteArray("Name ") + Taro + QByteArray(1, '\0'));
}

void TestTwoWindows::emptyNameRefusesBothRoles() {
  Player p{QByteArray()};
  p.state.UserName.clear();
  p.command(&TMainForm::MenuOyaClick);
  p.command(&TMainForm::MenuKoClick);
  QCOMPARE(p.boxes.shown.size(), 2);
  for (const auto& b : p.boxes.shown) {
    QCOMPARE(b.kind, BoxKind::Question);
    QCOMPARE(b.text, sjis("　名前の入力をして下さい。　"));
    QCOMPARE(b.caption, confirm());
  }
  QCOMPARE(p.state.Role, Role::None);
  QVERIFY(!p.state.LinkActive);
  QVERIFY(!p.form.link->isListening());
  QVERIFY(!p.form.link->current());
}

void TestTwoWindows::parentActivationFails() {
  QTcpServer other;
  QVERIFY(other.listen(QHostAddress::Any, 0));
  Player parent(Hanako);
  parent.state.Port = other.serverPort();
  parent.form.link->setListenAddress(Ipv4::any());
  parent.becomeParent();
  QCOMPARE(parent.boxes.shown.size(), 1);
  const RecordedBox& box = parent.boxes.shown[0];
  QCOMPARE(box.kind, BoxKind::Error);
  QVERIFY(box.text.contains(QByteArray::number(other.serverPort())));
  QVERIFY(box.text.contains(sjis("使用中")));
  // The failure leaves no role: not listening, not active, no check mark.
  QCOMPARE(parent.state.Role, Role::None);
  QVERIFY(!parent.form.MenuOya->isChecked());
  QVERIFY(!parent.state.LinkActive);
  QVERIFY(!parent.form.link->isListening());
  // Every role command is available again, the computer's too.
  QVERIFY(parent.form.MenuOya->isEnabled() && parent.form.MenuKo->isEnabled());
  QVERIFY(parent.form.MenuComputer->isEnabled());
  // The player mends the port and tries again at once.
  parent.state.Port = 0;
  parent.becomeParent();
  QCOMPARE(parent.state.Role, Role::Parent);
  QVERIFY(parent.form.MenuOya->isChecked());
  QVERIFY(parent.form.link->isListening());

  Player far(Taro);
  far.state.Port = 70000;
  far.becomeParent();
  QCOMPARE(far.boxes.shown.value(0).kind, BoxKind::Error);
  QVERIFY(far.boxes.shown.value(0).text.contains("70000"));
}

void TestTwoWindows::childByName_data() {
  QTest::addColumn<QByteArray>("host");
  QTest::addColumn<bool>("found");
  QTest::newRow("localhost") << QByteArray("localhost") << true;
  QTest::newRow("LOCALHOST") << QByteArray("LOCALHOST") << true;
  QTest::newRow("no such name") << QByteArray("palvo-no-such-host.invalid") << false;
}

// The parent's computer by name: looked up without holding the window,
// then connected as to an address; a name nobody knows ends the attempt
// like a refused connection, with a box that names it.
void TestTwoWindows::childByName() {
  QFETCH(QByteArray, host);
  QFETCH(bool, found);
  Player parent(Hanako), child(Taro);
  parent.becomeParent();
  child.form.setHostAddressCaption(host);
  child.becomeChildOf(parent);
  QCOMPARE(child.state.Role, Role::Child);
  QVERIFY(child.boxes.shown.isEmpty());
  QCOMPARE(child.status(1), sjis("検索中"));
  if (found) {
    QTRY_VERIFY(child.find(connectedBox(Hanako)));
    QTRY_VERIFY(parent.find(connectedBox(Taro)));
    QCOMPARE(child.status(1), sjis("接続"));
    return;
  }
  QByteArray statusAtBox;
  child.boxes.onShow = [&](const RecordedBox&) { statusAtBox = child.status(1); };
  QTRY_VERIFY_WITH_TIMEOUT(!child.boxes.shown.isEmpty(), 30000);
  const RecordedBox& box = child.boxes.shown.first();
  QCOMPARE(box.kind, BoxKind::Ok);
  QVERIFY(box.text.contains(host));
  QCOMPARE(box.caption, confirm());
  QCOMPARE(statusAtBox, sjis("切断"));
  QCOMPARE(child.state.Role, Role::None);
  QVERIFY(!child.form.MenuKo->isChecked());
  // The player mends the name and tries again.
  child.form.setHostAddressCaption("localhost");
  child.becomeChildOf(parent);
  QTRY_VERIFY(child.find(connectedBox(Hanako)));
}

void TestTwoWindows::childActivationFails_data() {
  QTest::addColumn<QByteArray>("address");
  QTest::addColumn<int>("port");
  QTest::addColumn<QByteArray>("mentions");
  QTest::newRow("empty address") << QByteArray() << 1000 << sjis("アドレス");
  QTest::newRow("digits, not an address") << QByteArray("192.168.1") << 1000 << QByteArray("192.168.1");
  QTest::newRow("short form") << QByteArray("127.1") << 1000 << QByteArray("127.1");
  QTest::newRow("port zero") << QByteArray("127.0.0.1") << 0 << QByteArray("65535");
}

void TestTwoWindows::childActivationFails() {
  QFETCH(QByteArray, address);
  QFETCH(int, port);
  QFETCH(QByteArray, mentions);
  Player child(Taro);
  child.form.setHostAddressCaption(address);
  child.state.Port = port;
  child.command(&TMainForm::MenuKoClick);
  QCOMPARE(child.boxes.shown.size(), 1);
  QCOMPARE(child.boxes.shown[0].kind, BoxKind::Error);
  QVERIFY(child.boxes.shown[0].text.contains(mentions));
  // The attempt that could not start ended as a disconnect.
  QCOMPARE(child.status(1), sjis("切断"));
  QCOMPARE(child.state.Role, Role::None);
  QVERIFY(!child.form.MenuKo->isChecked());
  QVERIFY(!child.state.LinkActive);
}

void TestTwoWindows::peerLeavesWhileBoxOpen() {
  // The parent's box for a chat message stays open while the child goes
  // away and more happens; the read handler resumes on an ended connection.
  Player parent(Hanako);
  auto child = std::make_unique<Player>(Taro);
  connectPair(parent, *child);
  bool inBox = false;
  parent.boxes.onShow = [&](const RecordedBox& box) {
    if (!box.text.startsWith("Message: ") || inBox) return;
    inBox = true;
    child.reset();  // the child's program ends: its connection closes
    QTRY_COMPARE(parent.status(1), sjis("切断"));
    QVERIFY(!parent.form.link->current());
    settle();
    inBox = false;
  };
  child->chat("one");
  child->chat("two");
  QTRY_VERIFY(!child);
  settle();
  QVERIFY(parent.find("Message: " + Taro + sjis(" さんから\none")));
  // The second message came before the close: it is not lost either.
  QTRY_VERIFY(parent.find("Message: " + Taro + sjis(" さんから\ntwo")));
  QCOMPARE(parent.state.Role, Role::Parent);

  // The child's side: its box open while the parent leaves.
  Player parent2(Hanako);
  Player child2(Taro);
  bool gone = false;
  child2.boxes.onShow = [&](const RecordedBox& box) {
    if (!box.text.startsWith("Message: ")) return;
    parent2.command(&TMainForm::MenuExitClick);
    QTRY_COMPARE(child2.state.Role, Role::None);
    gone = true;
  };
  connectPair(parent2, child2);
  parent2.chat("bye");
  QTRY_VERIFY(gone);
  settle();
  QCOMPARE(child2.status(1), sjis("切断"));
}

void TestTwoWindows::boxOpenWhileMessagesArrive() {
  // Boxes run the event loop: the messages that come meanwhile are handled
  // inside them, in order, none lost.
  Player parent(Hanako), child(Taro);
  connectPair(parent, child);
  int depth = 0, deepest = 0;
  parent.boxes.onShow = [&](const RecordedBox&) {
    ++depth;
    deepest = std::max(deepest, depth);
    settle(20);
    --depth;
  };
  for (int i = 0; i < 5; ++i) child.chat(QByteArray::number(i));
  QTRY_COMPARE(parent.boxes.shown.size(), 1 + 5);
  for (int i = 0; i < 5; ++i)
    QCOMPARE(parent.boxes.shown[1 + i].text, "Message: " + Taro + sjis(" さんから\n") + QByteArray::number(i));
  QVERIFY(deepest >= 1);
}

QTEST_MAIN(TestTwoWindows)
#include "test_two_windows.moc"
