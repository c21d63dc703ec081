// A peer that does not play by the rules, on a raw socket beside a real
// child: random bytes, no zero byte, closing right after its messages,
// many connections opened and dropped; and a child of its own that floods
// chat messages. The parent never crashes, holds its memory and boxes
// bounded, hears nothing from strangers, loses nothing its child sent,
// and goes on serving the real child.
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "link/connection.h"
#include "players.h"
#include "settings/settings_file.h"

namespace {

const QByteArray Taro = sjis("太郎");
const QByteArray Hanako = sjis("花子");

QByteArray chatFrom(const QByteArray& name, const QByteArray& typed) {
  return "Message: " + name + sjis(" さんから\n") + typed;
}

}  // namespace

class TestHostileWindows : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void randomBytes();
  void noZeroByteIsCutOff();
  void messagesBeforeCloseAreHandled();
  void floodOfChatMessages();
  void manyConnectionsOpenedAndDropped();

 private:
  // The parent and its real child, connected, names exchanged.
  void connectRealChild();
  std::unique_ptr<QTcpSocket> hostile();
  // The real child is still served both ways.
  void stillServesChild(const QByteArray& tag);

  QTemporaryDir dir_;
  std::unique_ptr<Player> parent_;
  std::unique_ptr<Player> child_;
};

void TestHostileWindows::initTestCase() {
  QVERIFY(dir_.isValid());
  settings::setSettingsFilePath(dir_.filePath("Palvo.ini"));
}

void TestHostileWindows::init() {
  parent_ = std::make_unique<Player>(Hanako);
  child_ = std::make_unique<Player>(Taro);
  connectRealChild();
}

void TestHostileWindows::cleanup() {
  child_.reset();
  parent_.reset();
}

void TestHostileWindows::connectRealChild() {
  parent_->becomeParent();
  child_->becomeChildOf(*parent_);
  QTRY_VERIFY(child_->find(connectedBox(Hanako)));
  QTRY_VERIFY(parent_->find(connectedBox(Taro)));
}

std::unique_ptr<QTcpSocket> TestHostileWindows::hostile() {
  auto socket = std::make_unique<QTcpSocket>();
  socket->connectToHost(QHostAddress::LocalHost, parent_->form.link->listeningPort());
  if (!socket->waitForConnected(5000)) return nullptr;
  return socket;
}

void TestHostileWindows::stillServesChild(const QByteArray& tag) {
  parent_->boxes.onShow = nullptr;
  child_->chat("child " + tag);
  QTRY_VERIFY(parent_->find(chatFrom(Taro, "child " + tag)));
  QTRY_VERIFY(parent_->form.link->current());
  parent_->chat("parent " + tag);
  QTRY_VERIFY(child_->find(chatFrom(Hanako, "parent " + tag)));
  QCOMPARE(child_->state.Role, Role::Child);
}

void TestHostileWindows::randomBytes() {
  auto h = hostile();
  QVERIFY(h);
  QRandomGenerator random(4711);
  for (int i = 0; i < 16; ++i) {
    QByteArray chunk(2048, Qt::Uninitialized);
    for (char& c : chunk) {
      const quint32 r = random.bounded(256u);
      c = r < 16 ? '\0' : char(r);  // now and then a zero byte
    }
    h->write(chunk);
    settle(5);
  }
  h->waitForBytesWritten(5000);
  settle(200);
  h->abort();
  QTRY_COMPARE(parent_->form.link->acceptedConnections().size(), 1);
  stillServesChild("after noise");
}

void TestHostileWindows::noZeroByteIsCutOff() {
  auto h = hostile();
  QVERIFY(h);
  const qsizetype boxes = parent_->boxes.shown.size();
  h->write("Message: ");
  h->write(QByteArray(100 * 1024, 'x'));
  // A stranger is cut off without a word.
  QTRY_COMPARE(h->state(), QAbstractSocket::UnconnectedState);
  QCOMPARE(parent_->boxes.shown.size(), boxes);
  QVERIFY(!parent_->find(QByteArray("Message: ") + QByteArray(10, 'x')));
  QCOMPARE(parent_->state.Role, Role::Parent);
  QVERIFY(parent_->form.link->isListening());
  stillServesChild("after cut");
}

void TestHostileWindows::messagesBeforeCloseAreHandled() {
  auto h = hostile();
  QVERIFY(h);
  QTRY_COMPARE(parent_->form.link->acceptedConnections().size(), 2);
  const qsizetype boxes = parent_->boxes.shown.size();
  h->write(chatFrom("h", "bye") + '\0' + QByteArray("Palvo !!\0", 9));
  h->disconnectFromHost();  // at once, right behind the bytes
  // A stranger's messages and its end pass unseen: the link is the child's.
  QTRY_COMPARE(parent_->form.link->acceptedConnections().size(), 1);
  settle(50);
  QCOMPARE(parent_->boxes.shown.size(), boxes);
  QCOMPARE(parent_->status(1), sjis("接続"));
  stillServesChild("after close");
}

void TestHostileWindows::floodOfChatMessages() {
  // The flood comes from the game's child: the real one leaves, and the raw
  // peer introduces itself in its place.
  child_->command(&TMainForm::MenuExitClick);
  QTRY_COMPARE(parent_->form.link->acceptedConnections().size(), 0);
  auto h = hostile();
  QVERIFY(h);
  h->write(QByteArray("Name h", 7));
  QTRY_VERIFY(parent_->find(connectedBox("h")));
  Connection* flooded = parent_->form.link->current();
  QPointer<Connection> floodedAlive(flooded);
  constexpr int Count = 8000;
  const qsizetype before = parent_->boxes.shown.size();
  int deepest = 0;
  qsizetype mostHeld = 0;
  // Each box lets the event loop run a little, as a real one does while
  // the player reads it: further messages may open boxes inside it.
  parent_->boxes.onShow = [&](const RecordedBox&) {
    deepest = std::max(deepest, parent_->boxes.openCount());
    if (floodedAlive) mostHeld = std::max(mostHeld, floodedAlive->framer().pendingBytes());
    // The first boxes stay open long enough for the rest to pile up.
    if (parent_->boxes.shown.size() < before + 40) {
      settle(10);
    } else {
      for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
  };
  QByteArray all;
  for (int i = 0; i < Count; ++i) all += chatFrom("h", QByteArray::number(i)) + '\0';
  // Many reads' worth, arriving while boxes are open.
  QVERIFY(all.size() > 128 * 1024);
  h->write(all);
  QTRY_COMPARE_WITH_TIMEOUT(parent_->boxes.shown.size(), before + Count, 120000);
  // Every message, once, in the order sent.
  for (int i = 0; i < Count; ++i)
    QCOMPARE(parent_->boxes.shown[before + i].text, chatFrom("h", QByteArray::number(i)));
  // Boxes nested up to the bound and no further; memory stayed bounded.
  QCOMPARE(deepest, Link::MaxOpenBoxes);
  QVERIFY(mostHeld <= MessageFramer::MaxPartial + Link::ReadChunk);
  h->disconnectFromHost();
  QTRY_COMPARE(parent_->form.link->acceptedConnections().size(), 0);
  parent_->boxes.onShow = nullptr;
  child_->becomeChildOf(*parent_);
  QTRY_VERIFY(child_->count(connectedBox(Hanako)) == 2);
  stillServesChild("after flood");
}

void TestHostileWindows::manyConnectionsOpenedAndDropped() {
  for (int batch = 0; batch < 10; ++batch) {
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < 20; ++i) {
      auto s = hostile();
      QVERIFY(s);
      if (i % 3 == 0) s->write(QByteArray("Name x\0", 7));
      sockets.push_back(std::move(s));
    }
    settle(10);
    for (size_t i = 0; i < sockets.size(); ++i) {
      if (i % 2) {
        sockets[i]->abort();
      } else {
        sockets[i]->disconnectFromHost();
      }
    }
    sockets.clear();
  }
  // Every dropped connection is gone again; only the real child is left.
  QTRY_COMPARE_WITH_TIMEOUT(parent_->form.link->acceptedConnections().size(), 1, 20000);
  stillServesChild("after crowd");
}

QTEST_MAIN(TestHostileWindows)
#include "test_hostile_windows.moc"
