// Real network faults against a real window, over 127.0.0.1: a peer that
// resets the connection or closes it normally, while idle or while we
// send; what it sent before is never lost. Also the role commands' own
// faults: Start before the connection, a zero byte in a message text, and
// a parent whose listening failed.
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "link/connection.h"
#include "game/messages.h"
#include "players.h"
#include "settings/settings_file.h"

namespace {

const QByteArray Taro = sjis("太郎");
const QByteArray Hanako = sjis("花子");

QByteArray chatFrom(const QByteArray& name, const QByteArray& typed) {
  return "Message: " + name + sjis(" さんから\n") + typed;
}

enum class End { Close, Reset, HalfClose };

// Ends a raw socket as a crashed or killed program does (a TCP reset),
// with a normal close, or by closing only its sending half.
void endPeer(QTcpSocket& peer, End end) {
  const int fd = static_cast<int>(peer.socketDescriptor());
  if (end == End::Reset) {
    const linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    peer.abort();
  } else if (end == End::HalfClose) {
    ::shutdown(fd, SHUT_WR);
  } else {
    peer.disconnectFromHost();
  }
}

// Lets the peer's end reach this machine's socket without letting the
// event loop see it.
void letWireSettle() { ::usleep(50 * 1000); }

// A raw program on the other end of a real player: the child's parent,
// or a child of the real parent.
struct RawPeer {
  QTcpServer server;
  std::unique_ptr<QTcpSocket> socket;
  QByteArray received;

  // Becomes the parent of child; the greeting is answered.
  bool parentOf(Player& child) {
    if (!server.listen(QHostAddress::LocalHost, 0)) return false;
    child.state.Port = server.serverPort();
    child.command(&TMainForm::MenuKoClick);
    if (!server.waitForNewConnection(5000)) return false;
    socket.reset(server.nextPendingConnection());
    socket->setParent(nullptr);
    return greet(child);
  }
  // Connects to parent as a child that introduces itself.
  bool childOf(Player& parent) {
    socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, parent.form.link->listeningPort());
    if (!socket->waitForConnected(5000)) return false;
    return greet(parent);
  }
  // The other side of player, which becomes parent (and this its child)
  // or child (and this its parent).
  bool opposite(Player& player, bool playerIsParent) {
    if (!playerIsParent) return parentOf(player);
    player.becomeParent();
    return childOf(player);
  }
  bool greet(Player& player) {
    socket->write(QByteArray("Name raw", 9));
    socket->flush();
    const QByteArray box = connectedBox("raw");
    return QTest::qWaitFor([&] { return player.find(box) != nullptr; }, 5000);
  }
  void send(const QByteArray& text) {
    socket->write(text + '\0');
    socket->waitForBytesWritten(1000);
  }
  // Everything that has arrived from the player so far.
  QByteArray drain() {
    while (socket->waitForReadyRead(200)) received += socket->readAll();
    received += socket->readAll();
    return received;
  }
};

}  // namespace

Q_DECLARE_METATYPE(End)

class TestFaultsWindows : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void peerEnds_data();
  void peerEnds();
  void sendAfterReset_data();
  void sendAfterReset();
  void startWaitsForConnection();
  void zeroByteEndsTheText();
  void failedListenLeavesNoRole();

 private:
  QTemporaryDir dir_;
};

void TestFaultsWindows::initTestCase() {
  QVERIFY(dir_.isValid());
  settings::setSettingsFilePath(dir_.filePath("Palvo.ini"));
}

void TestFaultsWindows::peerEnds_data() {
  QTest::addColumn<bool>("asParent");  // the real player's role
  QTest::addColumn<End>("end");
  QTest::addColumn<bool>("messagesFirst");
  QTest::addColumn<bool>("midGame");
  QTest::newRow("child, peer closes") << false << End::Close << false << false;
  QTest::newRow("child, peer resets") << false << End::Reset << false << false;
  QTest::newRow("child, messages then reset") << false << End::Reset << true << false;
  QTest::newRow("child, messages then half-close") << false << End::HalfClose << true << false;
  QTest::newRow("child, mid-game, peer closes") << false << End::Close << false << true;
  QTest::newRow("child, mid-game, peer resets") << false << End::Reset << false << true;
  QTest::newRow("parent, peer closes") << true << End::Close << false << false;
  QTest::newRow("parent, peer resets") << true << End::Reset << false << false;
  QTest::newRow("parent, messages then reset") << true << End::Reset << true << false;
  QTest::newRow("parent, messages then half-close") << true << End::HalfClose << true << false;
  QTest::newRow("parent, mid-game, messages then half-close") << true << End::HalfClose << true << true;
  QTest::newRow("parent, mid-game, peer resets") << true << End::Reset << false << true;
}

// A close is the end of a match ("切断", no box between games, a box saying
// the other side left in the middle of one); a reset is an error reported
// with the close ("切断", then "切断エラー", and only that box). What the
// peer sent before is handled before either.
void TestFaultsWindows::peerEnds() {
  QFETCH(bool, asParent);
  QFETCH(End, end);
  QFETCH(bool, messagesFirst);
  QFETCH(bool, midGame);
  const bool reset = end == End::Reset;
  Player player(asParent ? Hanako : Taro);
  RawPeer peer;
  QVERIFY(peer.opposite(player, asParent));
  QCOMPARE(player.status(1), sjis("接続"));
  if (midGame) {
    // The child deals with Start; the parent when Open comes.
    if (asParent)
      peer.send("Open");
    else
      player.command(&TMainForm::MenuStartClick);
    QTRY_VERIFY(player.state.CardNumbers[0] != 0);
  }
  player.boxes.clear();
  QList<QByteArray> statusAtBoxes;
  player.boxes.onShow = [&](const RecordedBox&) { statusAtBoxes.append(player.status(1)); };
  if (messagesFirst) {
    peer.send(chatFrom("raw", "last words"));
    peer.send("Palvo !!");
    letWireSettle();
  }
  // A peer that closes with bytes unread resets the connection: read them.
  peer.drain();
  endPeer(*peer.socket, end);
  QTRY_COMPARE(player.status(1), sjis("切断"));
  settle(100);

  QList<QByteArray> expected;
  if (messagesFirst) expected << chatFrom("raw", "last words") << "Palvo !!";
  if (reset) expected << sjis("切断エラー");
  if (midGame && !reset) expected << sjis("対戦の途中でrawさんとの接続が切れました");
  QList<QByteArray> shown;
  for (const auto& b : player.boxes.shown) shown.append(b.text);
  QCOMPARE(shown, expected);
  for (const auto& b : player.boxes.shown) QCOMPARE(b.caption, confirm());
  if (messagesFirst) QCOMPARE(statusAtBoxes.first(), sjis("接続"));  // handled before the end
  if (reset) QCOMPARE(statusAtBoxes.last(), sjis("切断"));            // the end came first
  QCOMPARE(player.state.Role, asParent ? Role::Parent : Role::None);
  if (asParent) QVERIFY(!player.form.link->current());
}

void TestFaultsWindows::sendAfterReset_data() {
  QTest::addColumn<bool>("asParent");
  QTest::addColumn<bool>("messagesFirst");
  QTest::newRow("child") << false << false;
  QTest::newRow("child, messages before the reset") << false << true;
  QTest::newRow("parent") << true << false;
  QTest::newRow("parent, messages before the reset") << true << true;
}

// The peer has reset the connection, and the player sends before the
// program has noticed: the send fails ("送信エラー" after "切断"), then
// "回線エラー"; what had arrived before the reset is handled first.
void TestFaultsWindows::sendAfterReset() {
  QFETCH(bool, asParent);
  QFETCH(bool, messagesFirst);
  Player player(asParent ? Hanako : Taro);
  RawPeer peer;
  QVERIFY(peer.opposite(player, asParent));
  player.boxes.clear();
  if (messagesFirst) {
    peer.send(chatFrom("raw", "before"));
    letWireSettle();
  }
  endPeer(*peer.socket, End::Reset);
  letWireSettle();
  QList<QByteArray> statusAtBoxes;
  player.boxes.onShow = [&](const RecordedBox&) { statusAtBoxes.append(player.status(1)); };
  // No event has run since the reset: the window still shows the link up.
  QCOMPARE(player.status(1), sjis("接続"));
  player.form.link->sendToOpponent(chatFrom(player.state.UserName, "into the void"));

  QList<QByteArray> expected;
  if (messagesFirst) expected << chatFrom("raw", "before");
  expected << sjis("送信エラー") << sjis("回線エラー");
  QList<QByteArray> shown;
  for (const auto& b : player.boxes.shown) shown.append(b.text);
  QCOMPARE(shown, expected);
  QCOMPARE(player.boxes.shown.last().caption, sjis("確認"));
  QCOMPARE(player.boxes.shown.value(shown.size() - 2).caption, confirm());
  QCOMPARE(statusAtBoxes.value(shown.size() - 2), sjis("切断"));
  if (messagesFirst) QCOMPARE(statusAtBoxes.first(), sjis("接続"));
  QCOMPARE(player.state.Role, asParent ? Role::Parent : Role::None);
}

// The child's Start is offered only once its connection is up: an Open
// message sent before would be lost, the parent would never deal, and the
// match would be stuck.
void TestFaultsWindows::startWaitsForConnection() {
  Player parent(Hanako);
  Player child(Taro);
  parent.becomeParent();
  child.becomeChildOf(parent);
  QCOMPARE(child.state.Role, Role::Child);
  QVERIFY(!child.form.MenuStart->isEnabled());
  QTRY_VERIFY(child.find(connectedBox(Hanako)));
  QVERIFY(child.form.MenuStart->isEnabled());
  child.command(&TMainForm::MenuStartClick);
  QTRY_VERIFY(parent.state.CardBuilt);
  QVERIFY(child.state.MyTurn);
  // When the parent goes, so does the game to start.
  parent.command(&TMainForm::MenuExitClick);
  QTRY_COMPARE(child.state.Role, Role::None);
  QVERIFY(!child.form.MenuStart->isEnabled());
}

// A zero byte ends a message on the wire: a name or text that holds one
// is cut there, never split into a second message.
void TestFaultsWindows::zeroByteEndsTheText() {
  Player child(Taro);
  RawPeer peer;
  QVERIFY(peer.parentOf(child));
  peer.drain();
  child.state.UserName = QByteArray("ab\0Win", 6);
  child.boxes.inputAnswers.append(QByteArray("hi\0Win \nx", 9));
  child.command(&TMainForm::MenuMessageClick);
  child.form.link->sendToOpponent(messages::name(child.state.UserName));
  const QByteArray got = peer.drain();
  QVERIFY2(!got.contains("Win"), got.toHex(' ').constData());
  QVERIFY(got.endsWith(QByteArray("Name ab\0", 8)));
}

void TestFaultsWindows::failedListenLeavesNoRole() {
  QTcpServer other;
  QVERIFY(other.listen(QHostAddress::LocalHost, 0));
  Player parent(Hanako);
  parent.state.Port = other.serverPort();
  parent.becomeParent();
  QCOMPARE(parent.boxes.shown.value(0).kind, BoxKind::Error);
  QCOMPARE(parent.state.Role, Role::None);
  QVERIFY(!parent.form.MenuOya->isChecked());
  // Either role may be chosen at once: here the child, to the port in use.
  parent.command(&TMainForm::MenuKoClick);
  QCOMPARE(parent.state.Role, Role::Child);
  QVERIFY(parent.form.MenuKo->isChecked());
}

QTEST_MAIN(TestFaultsWindows)
#include "test_faults_windows.moc"
