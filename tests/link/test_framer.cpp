// Cutting received bytes into messages however TCP split or joined them.
#include <QtTest>

#include "link/message_framer.h"

class TestFramer : public QObject {
  Q_OBJECT

 private slots:
  void reads_data();
  void reads();
  void overflowCutsOff();
  void overflowKeepsCompleteMessages();
  void staysSmallOverManyMessages();
};

// Each row gives the chunks handed to the framer one after another and the messages expected from
// them, in order. Chunks holding a zero byte are built with an explicit length, because the plain
// literal constructor would stop at the first zero.
void TestFramer::reads_data() {
  QTest::addColumn<QByteArrayList>("reads");
  QTest::addColumn<QByteArrayList>("messages");
  QTest::newRow("two in one read") << QByteArrayList{QByteArray("Palvo !!\0Send 12\0", 17)}
                                   << QByteArrayList{"Palvo !!", "Send 12"};
  QTest::newRow("one over three reads")
      << QByteArrayList{"Mess", "age: a さんから\n", QByteArray("hi\0", 3)}
      << QByteArrayList{"Message: a さんから\nhi"};
  // The zero byte is the last byte of each read, so a message must be complete without waiting for
  // more input.
  QTest::newRow("zero at a read's edge")
      << QByteArrayList{QByteArray("Open\0", 5), QByteArray("Send 7\0", 7)}
      << QByteArrayList{"Open", "Send 7"};
  // A zero byte arriving on its own finishes the message buffered from the previous read.
  QTest::newRow("zero alone in the next read")
      << QByteArrayList{"Send 25", QByteArray("\0", 1)} << QByteArrayList{"Send 25"};
  QTest::newRow("no zero yet") << QByteArrayList{"Name taro"} << QByteArrayList{};
  QTest::newRow("complete then unfinished")
      << QByteArrayList{QByteArray("Open\0Sen", 8)} << QByteArrayList{"Open"};
  // A leading zero byte yields an empty message rather than being skipped.
  QTest::newRow("empty message") << QByteArrayList{QByteArray("\0Open\0", 6)}
                                 << QByteArrayList{"", "Open"};
  QTest::newRow("empty reads") << QByteArrayList{"", QByteArray("Open\0", 5), ""}
                               << QByteArrayList{"Open"};
}

void TestFramer::reads() {
  QFETCH(QByteArrayList, reads);
  QFETCH(QByteArrayList, messages);
  MessageFramer framer;
  QByteArrayList got;
  // Every read is drained before the next append, so the unfinished tail has to survive across
  // appends. At the end, hasMessage is false even if a tail without a zero byte is still pending.
  for (const QByteArray& r : reads) {
    QVERIFY(framer.append(r));
    while (auto m = framer.next()) got.append(*m);
  }
  QCOMPARE(got, messages);
  QVERIFY(!framer.hasMessage());
}

void TestFramer::overflowCutsOff() {
  MessageFramer framer;
  const QByteArray chunk(4096, 'x');
  qsizetype sent = 0;
  // The chunks hold no zero byte, so the partial grows by 4096 each time. Sixteen appends reach
  // 65536 and are accepted; the seventeenth fails, and sent is not counted for it.
  while (framer.append(chunk)) {
    sent += chunk.size();
    QVERIFY(sent <= MessageFramer::MaxPartial);
  }
  QCOMPARE(sent, MessageFramer::MaxPartial);  // exactly 64 KiB is still taken
  QVERIFY(framer.overflowed());
  // On overflow the partial is dropped, and the framer stays refused: even a lone zero byte is not
  // accepted.
  QVERIFY(framer.pendingBytes() == 0);
  QVERIFY(!framer.append(QByteArray("\0", 1)));
}

void TestFramer::overflowKeepsCompleteMessages() {
  MessageFramer framer;
  QVERIFY(framer.append(QByteArray("Open\0", 5)));
  // A failing append still leaves the messages framed before it to be taken, exactly once.
  QVERIFY(!framer.append(QByteArray(MessageFramer::MaxPartial + 1, 'x')));
  QCOMPARE(framer.next(), std::optional<QByteArray>("Open"));
  QCOMPARE(framer.next(), std::nullopt);

  // In one large read: the messages before the endless tail still count.
  MessageFramer one;
  QVERIFY(!one.append(QByteArray("Send 3\0", 7) + QByteArray(MessageFramer::MaxPartial + 1, 'y')));
  QCOMPARE(one.next(), std::optional<QByteArray>("Send 3"));
  QCOMPARE(one.next(), std::nullopt);
}

void TestFramer::staysSmallOverManyMessages() {
  MessageFramer framer;
  const QByteArray msg("Send 12\0", 8);
  // Every third pass leaves its message queued, so at most two wait at the check. Staying under 64
  // bytes shows that the bytes of taken messages are released instead of piling up over the 800000
  // bytes sent.
  for (int i = 0; i < 100000; ++i) {
    QVERIFY(framer.append(msg));
    if (i % 3 == 0) continue;  // leave some waiting
    while (framer.next()) {
    }
    QVERIFY(framer.pendingBytes() < 64);
  }
}

QTEST_GUILESS_MAIN(TestFramer)
#include "test_framer.moc"
