// Putting a message on a connection: the zero byte, partial sends, the
// time limit, not spinning meanwhile, and no waiting at all where no byte
// can arrive any more.
#include <QElapsedTimer>
#include <QtTest>

#include <ctime>

#include "link/send_text.h"
#include "scripted_connection.h"

class TestSendText : public QObject {
  Q_OBJECT

 private slots:
  void openIsFiveBytes();
  void partialSends_data();
  void partialSends();
  void timeLimit_data();
  void timeLimit();
  void lastByteTakenJustInTime();
  void noConnectionFailsAtOnce();
  void overConnectionFailsAtOnce_data();
  void overConnectionFailsAtOnce();
  void realWaitTakesOverASecondWithoutSpinning();
};

namespace {
TickCounter ticksOf(const ScriptedConnection& c) {
  return [&c] { return c.now(); };
}
}  // namespace

void TestSendText::openIsFiveBytes() {
  ScriptedConnection c;
  c.script = {100};
  QVERIFY(sendText(&c, "Open", ticksOf(c)));
  QCOMPARE(c.taken, QByteArray::fromHex("4F70656E00"));
  QCOMPARE(c.offers.size(), 1);
}

void TestSendText::partialSends_data() {
  QTest::addColumn<QList<qint64>>("script");
  QTest::addColumn<QByteArrayList>("offers");
  const QByteArray all("Send 12\0", 8);
  QTest::newRow("3 then the rest") << QList<qint64>{3, 100}
                                   << QByteArrayList{all, all.mid(3)};
  QTest::newRow("negative changes nothing")
      << QList<qint64>{-1, 2, -5, 100} << QByteArrayList{all, all, all.mid(2), all.mid(2)};
  QTest::newRow("zero, then byte by byte")
      << QList<qint64>{0, 1, 1, 1, 1, 1, 1, 1, 1}
      << QByteArrayList{all, all, all.mid(1), all.mid(2), all.mid(3), all.mid(4), all.mid(5),
                        all.mid(6), all.mid(7)};
}

void TestSendText::partialSends() {
  QFETCH(QList<qint64>, script);
  QFETCH(QByteArrayList, offers);
  ScriptedConnection c;
  c.script = script;
  QVERIFY(sendText(&c, "Send 12", ticksOf(c)));
  QCOMPARE(c.taken, QByteArray("Send 12\0", 8));
  QCOMPARE(c.offers, offers);
}

void TestSendText::timeLimit_data() {
  QTest::addColumn<uint>("start");
  QTest::addColumn<uint>("step");
  QTest::addColumn<qint64>("reply");  // what every send returns
  QTest::newRow("takes nothing") << 5000u << 1u << qint64(0);
  QTest::newRow("late start") << 0xFFFFFE00u << 1u << qint64(0);
  QTest::newRow("big steps") << 0xFFFFFFF0u << 7u << qint64(0);
  QTest::newRow("negative every time") << 0u << 3u << qint64(-1);
}

void TestSendText::timeLimit() {
  QFETCH(uint, start);
  QFETCH(uint, step);
  QFETCH(qint64, reply);
  ScriptedConnection c;
  c.ticks = start;
  c.tickStep = step;
  c.script = QList<qint64>(5000, reply);
  QVERIFY(!sendText(&c, "Send 7", ticksOf(c)));
  // It gave up at the first look after more than 1000 ms, not before.
  const int64_t elapsed = c.ticks - start;
  QVERIFY2(elapsed > 1000, qPrintable(QString::number(elapsed)));
  QVERIFY(elapsed <= 1000 + step);
  QCOMPARE(c.offers.size(), c.waits + 1);
  QVERIFY(c.taken.isEmpty());
}

void TestSendText::lastByteTakenJustInTime() {
  // Accepts nothing until 1000 ms have passed exactly, then all: still in time.
  ScriptedConnection c;
  c.ticks = 0xFFFFFF00u;
  c.tickStep = 10;
  c.script = QList<qint64>(100, 0);
  c.script.append(100);  // the 101st offer comes at +1000
  QVERIFY(sendText(&c, "Win \nx", ticksOf(c)));
  QCOMPARE(c.taken, QByteArray("Win \nx\0", 7));
}

void TestSendText::noConnectionFailsAtOnce() {
  int looks = 0;
  QVERIFY(!sendText(nullptr, "Open", [&looks] { return uint32_t(++looks); }));
  QCOMPARE(looks, 0);
}

void TestSendText::overConnectionFailsAtOnce_data() {
  QTest::addColumn<bool>("closedByUs");
  QTest::newRow("ended") << true;
  QTest::newRow("peer closed its end") << false;
}

void TestSendText::overConnectionFailsAtOnce() {
  QFETCH(bool, closedByUs);
  ScriptedConnection c;
  if (closedByUs) {
    c.close();
  } else {
    c.open = false;
    c.peerCloses();
  }
  QVERIFY(!sendText(&c, "Name taro", ticksOf(c)));
  QCOMPARE(c.offers.size(), 1);
  QCOMPARE(c.waits, 0);
}

void TestSendText::realWaitTakesOverASecondWithoutSpinning() {
  NoConnection deaf;  // takes nothing, waits as the base class does
  QElapsedTimer wall;
  wall.start();
  const std::clock_t cpu0 = std::clock();
  QVERIFY(!sendText(&deaf, "Open", systemTicks));
  const double cpuMs = double(std::clock() - cpu0) * 1000.0 / CLOCKS_PER_SEC;
  // More than 1000 ticks of a millisecond counter: at least 1000 ms of wall time.
  QVERIFY(wall.elapsed() >= 1000);
  // Waiting, not spinning: far less processor time than wall time.
  QVERIFY2(cpuMs < 500, qPrintable(QString::number(cpuMs)));
}

QTEST_GUILESS_MAIN(TestSendText)
#include "test_send_text.moc"
