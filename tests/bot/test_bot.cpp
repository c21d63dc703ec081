// The computer player: the careful cost and choice, the levels playing
// whole games by the game's rules, and two computer sides playing over real
// loopback sockets, with a chat answered in the wire's own bytes.
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "base/codec.h"
#include "bot/bot_side.h"
#include "game/messages.h"
#include "bot/strategy.h"
#include "bot/table_match.h"
#include "link/link.h"

using bot::Level;

namespace {

// Marks from a picture: '.' free, 'x' own pick, 'o' opponent's pick.
bot::Marks marksOf(const char* picture) {
  bot::Marks m{};
  for (int i = 0; i < CellCount; ++i)
    m[i] = picture[i] == 'x' ? MarkOwn : picture[i] == 'o' ? MarkOpponent : MarkFree;
  return m;
}

// Reads zero-terminated messages from a raw socket until one begins with prefix.
QByteArray waitForMessage(QTcpSocket& socket, QByteArray& buffer, const QByteArray& prefix) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 5000) {
    for (qsizetype zero; (zero = buffer.indexOf('\0')) >= 0;) {
      const QByteArray message = buffer.left(zero);
      buffer.remove(0, zero + 1);
      if (message.startsWith(prefix)) return message;
    }
    socket.waitForReadyRead(50);
    buffer += socket.readAll();
    QCoreApplication::processEvents();
  }
  return QByteArray();
}

}  // namespace

class TestBot : public QObject {
  Q_OBJECT

 private slots:
  void levelNames_data();
  void levelNames();
  void carefulCost_data();
  void carefulCost();
  void carefulTakesTheCheapestCell();
  void everyLevelPlaysWholeGames_data();
  void everyLevelPlaysWholeGames();
  void carefulBeatsRandom();
  void twoSidesPlayOverLoopback();
  void chatIsAnsweredPolitely();
  void refusedConnectionIsReported();
};

void TestBot::levelNames_data() {
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<int>("level");  // -1: not a level
  QTest::newRow("random") << QByteArray("random") << int(Level::Random);
  QTest::newRow("careful") << QByteArray("careful") << int(Level::Careful);
  QTest::newRow("capitals") << QByteArray("Careful") << -1;
  QTest::newRow("no longer a level") << QByteArray("strong") << -1;
  QTest::newRow("empty") << QByteArray() << -1;
}

void TestBot::levelNames() {
  QFETCH(QByteArray, name);
  QFETCH(int, level);
  const auto parsed = bot::levelFromName(name);
  QCOMPARE(parsed ? int(*parsed) : -1, level);
  if (parsed) QCOMPARE(QByteArray(bot::levelName(*parsed)), name);
}

void TestBot::carefulCost_data() {
  QTest::addColumn<QByteArray>("picture");
  QTest::addColumn<int>("cell");
  QTest::addColumn<int>("cost");
  // Cell 1 lies on row 1 and column 2; cell 0 on row 1, column 1 and a diagonal.
  QTest::newRow("empty card, two lines") << QByteArray(".........................") << 1 << 2;
  QTest::newRow("empty card, corner") << QByteArray(".........................") << 0 << 3;
  QTest::newRow("empty card, centre") << QByteArray(".........................") << 12 << 4;
  QTest::newRow("own pick blocks the row") << QByteArray("...x.....................") << 1 << 1;
  QTest::newRow("both lines blocked") << QByteArray("...x..x..................") << 1 << 0;
  QTest::newRow("opponent's pick in the row") << QByteArray("..o......................") << 1 << 4 + 1;
  QTest::newRow("row nearly filled") << QByteArray("o.ooo......................") << 1 << 256 + 1;
}

void TestBot::carefulCost() {
  QFETCH(QByteArray, picture);
  QFETCH(int, cell);
  QFETCH(int, cost);
  QCOMPARE(bot::carefulCost(marksOf(picture.constData()), cell), cost);
}

void TestBot::carefulTakesTheCheapestCell() {
  // Own picks in row 1 (cell 3) and column 2 (cell 16): cell 1 is the one
  // free cell whose lines are all blocked; cell 18 would be, but for its
  // diagonal.
  const bot::Marks marks = marksOf("...x." "....." "....." ".x..." ".....");
  bot::Rng rng(7);
  for (int i = 0; i < 20; ++i) QCOMPARE(bot::chooseCareful(marks, rng), 1);
  // A full card leaves nothing to pick.
  bot::Marks full;
  full.fill(MarkOwn);
  QCOMPARE(bot::chooseCareful(full, rng), -1);
  QCOMPARE(bot::chooseRandom(full, rng), -1);
}

void TestBot::everyLevelPlaysWholeGames_data() {
  QTest::addColumn<int>("a");
  QTest::addColumn<int>("b");
  QTest::newRow("random-random") << int(Level::Random) << int(Level::Random);
  QTest::newRow("careful-random") << int(Level::Careful) << int(Level::Random);
}

void TestBot::everyLevelPlaysWholeGames() {
  QFETCH(int, a);
  QFETCH(int, b);
  bot::TableMatch table(Level(a), Level(b), 42);
  for (int game = 0; game < 40; ++game) {
    const auto r = table.play(game % 2 == 0);
    // Every game ends: a win needs at least five picks of one side (nine
    // in all), a draw all 25 numbers.
    if (r.childResult == 0) {
      QCOMPARE(r.picks, 25);
    } else {
      QVERIFY2(r.picks >= 9 && r.picks <= 25, qPrintable(QString::number(r.picks)));
    }
  }
}

void TestBot::carefulBeatsRandom() {
  bot::TableMatch table(Level::Careful, Level::Random, 1);
  int wins = 0;
  for (int game = 0; game < 400; ++game) {
    const auto r = table.play(game % 2 == 0);
    wins += (game % 2 == 0 ? r.childResult : -r.childResult) > 0;
  }
  QVERIFY2(wins > 280, qPrintable(QString::number(wins)));
}

void TestBot::twoSidesPlayOverLoopback() {
  bot::BotSide parent(Level::Careful, sjis("親"), 1);
  bot::BotSide child(Level::Random, sjis("子ども"), 2);
  QVERIFY(!parent.listen(Ipv4::localHost(), 0));
  QVERIFY(parent.port() != 0);
  child.setGameLimit(3);
  QSignalSpy parentGames(&parent, &bot::BotSide::gameEnded);
  QSignalSpy childGames(&child, &bot::BotSide::gameEnded);
  QVERIFY(!child.connectTo("127.0.0.1", parent.port()));
  QTRY_COMPARE_WITH_TIMEOUT(childGames.size(), 3, 20000);
  QTRY_COMPARE_WITH_TIMEOUT(parentGames.size(), 3, 5000);
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(childGames[i][0].toInt(), i + 1);
    QCOMPARE(parentGames[i][0].toInt(), i + 1);
    const auto c = childGames[i][1].value<bot::BotSide::Result>();
    const auto p = parentGames[i][1].value<bot::BotSide::Result>();
    // Each side sees the other's result, and the same number of picks.
    QCOMPARE(int(c == bot::BotSide::Result::Win), int(p == bot::BotSide::Result::Loss));
    QCOMPARE(int(c == bot::BotSide::Result::Draw), int(p == bot::BotSide::Result::Draw));
    QCOMPARE(childGames[i][2].toInt(), parentGames[i][2].toInt());
  }
  QCOMPARE(parent.state.OpponentName, sjis("子ども"));
  QCOMPARE(child.state.OpponentName, sjis("親"));
  QCOMPARE(child.state.OwnWins + parent.state.OwnWins,
           child.state.OpponentWins + parent.state.OpponentWins);
  // No fourth game: the child starts no more than it was told.
  QTest::qWait(200);
  QCOMPARE(childGames.size(), 3);
  QVERIFY(child.state.GameOver);
}

void TestBot::chatIsAnsweredPolitely() {
  bot::BotSide parent(Level::Careful, "Bot", 3);
  QVERIFY(!parent.listen(Ipv4::localHost(), 0));
  QTcpSocket peer;
  peer.connectToHost(QHostAddress::LocalHost, parent.port());
  QTRY_VERIFY(peer.state() == QAbstractSocket::ConnectedState);
  QByteArray buffer;
  peer.write(QByteArray("Name Pat", 9));
  QCOMPARE(waitForMessage(peer, buffer, "Name"), QByteArray("Name Bot"));
  // A chat is a box like any other; it is answered with one fixed line.
  peer.write(QByteArray("Message: Pat ") + sjis("さんから\nこんにちは") + '\0');
  QCOMPARE(waitForMessage(peer, buffer, "Message"),
           "Message: Bot " + sjis("さんから\n") + messages::chatThanks());
  // The child's Open: the parent deals and waits for the child's pick.
  peer.write(QByteArray("Open", 5));
  QTRY_VERIFY(parent.state.CardNumbers[0] != 0);
  QVERIFY(!parent.state.MyTurn);
}

void TestBot::refusedConnectionIsReported() {
  // A port nobody listens on: take one and let it go.
  quint16 port = 0;
  {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    port = server.serverPort();
  }
  bot::BotSide child(Level::Careful, "Bot", 4);
  QSignalSpy failed(&child, &bot::BotSide::connectFailed);
  QVERIFY(!child.connectTo("127.0.0.1", port));
  QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000);
  QCOMPARE(failed[0][0].value<protocol::ErrorKind>(), protocol::ErrorKind::Connect);
  QCOMPARE(child.state.Role, Role::None);
}

QTEST_GUILESS_MAIN(TestBot)
#include "test_bot.moc"
