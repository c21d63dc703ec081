// The deal's generator and whole deals, against values worked out by hand
// from the generator's definition.
#include <QtTest>

#include <algorithm>
#include <array>

#include "game/dealing.h"

using Card = std::array<int32_t, CellCount>;
// Lets Card values go in a data table column and come back out through QFETCH.
Q_DECLARE_METATYPE(Card)

class DealingTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives a seed, the first four draws after seeding it, and the generator's 64-bit state
  // after those draws.
  void firstDraws_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QList<quint32>>("draws");
    QTest::addColumn<quint64>("stateAfter");
    QTest::newRow("seed 0") << quint32(0) << QList<quint32>{0, 346, 13854878, 1621890440}
                            << quint64(0xe0ac15889caa84bcULL);
    // Seed 1 yields seed 0's sequence one step later, as the two rows show: 346, 13854878 and
    // 1621890440 appear in both.
    QTest::newRow("seed 1") << quint32(1) << QList<quint32>{346, 13854878, 1621890440, 816282396}
                            << quint64(0xb0a77b1c63bec2edULL);
    QTest::newRow("seed 12345") << quint32(12345)
                                << QList<quint32>{4271370, 1382990846, 2021515706, 1387358403}
                                << quint64(0x52b168c3bbd58da5ULL);
    // The top bit of the state's upper half never shows in a draw.
    QTest::newRow("seed 2^32-1") << quint32(0xFFFFFFFFu)
                                 << QList<quint32>{19674, 386986254, 633379648, 1472523813}
                                 << quint64(0xd7c4ee25d596468bULL);
  }
  // Seeding sets the state to the seed itself, which is checked before any draw.
  void firstDraws() {
    QFETCH(quint32, seed);
    QFETCH(QList<quint32>, draws);
    QFETCH(quint64, stateAfter);
    DealRandom random;
    random.seed(seed);
    QCOMPARE(random.state(), quint64(seed));
    QList<quint32> got;
    for (qsizetype i = 0; i < draws.size(); ++i) got.append(random.draw());
    QCOMPARE(got, draws);
    QCOMPARE(random.state(), stateAfter);
  }

  // Reseeding with the same value must reset the state fully, so the draw after the second
  // seed(99) equals the first even though a draw came in between.
  void seedingStartsAfresh() {
    DealRandom random;
    random.seed(99);
    const uint32_t first = random.draw();
    random.draw();
    random.seed(99);
    QCOMPARE(random.draw(), first);
  }

  // Rows pair a seed and role with the exact card DealCard gives; the role is stored as int and
  // converted back with Role(role) in knownDeals.
  void knownDeals_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("role");
    QTest::addColumn<Card>("expected");
    QTest::newRow("seed 0 parent") << quint32(0) << int(Role::Parent)
        << Card{1, 22, 4, 16, 25, 9, 8, 7, 17, 13, 19, 5, 18, 10, 15, 21, 2, 11, 23, 20, 14, 12, 24, 6, 3};
    QTest::newRow("seed 0 child") << quint32(0) << int(Role::Child)
        << Card{22, 16, 25, 8, 17, 13, 5, 1, 2, 18, 11, 21, 15, 12, 23, 10, 4, 20, 7, 14, 9, 19, 6, 3, 24};
    QTest::newRow("seed 1 parent") << quint32(1) << int(Role::Parent)
        << Card{22, 4, 16, 25, 9, 8, 7, 17, 13, 19, 5, 18, 1, 10, 15, 21, 2, 11, 23, 20, 14, 12, 24, 6, 3};
    QTest::newRow("seed 1 child") << quint32(1) << int(Role::Child)
        << Card{4, 22, 9, 7, 19, 18, 10, 15, 21, 5, 23, 20, 8, 14, 1, 17, 24, 6, 16, 11, 25, 12, 3, 2, 13};
    QTest::newRow("seed 1765800000 parent") << quint32(1765800000) << int(Role::Parent)
        << Card{25, 3, 6, 21, 13, 10, 17, 19, 9, 2, 20, 16, 14, 18, 15, 11, 1, 22, 24, 5, 8, 7, 23, 12, 4};
    QTest::newRow("seed 1765800000 child") << quint32(1765800000) << int(Role::Child)
        << Card{3, 21, 13, 17, 9, 20, 16, 10, 11, 22, 25, 1, 14, 6, 23, 12, 8, 19, 5, 7, 24, 2, 4, 18, 15};
    QTest::newRow("seed 2^32-1 parent") << quint32(0xFFFFFFFFu) << int(Role::Parent)
        << Card{25, 5, 24, 14, 20, 15, 12, 16, 22, 23, 13, 3, 10, 6, 21, 9, 8, 1, 4, 18, 11, 7, 2, 19, 17};
    QTest::newRow("seed 2^32-1 child") << quint32(0xFFFFFFFFu) << int(Role::Child)
        << Card{5, 14, 15, 16, 23, 20, 13, 3, 6, 9, 1, 21, 11, 19, 22, 24, 25, 10, 2, 12, 8, 17, 4, 18, 7};
  }
  void knownDeals() {
    QFETCH(quint32, seed);
    QFETCH(int, role);
    QFETCH(Card, expected);
    DealRandom random;
    random.seed(seed);
    // A fresh generator per row means the card depends only on seed and role.
    QCOMPARE(DealCard(random, Role(role)), expected);
  }

  // Every deal, for either role, holds each of 1..25 exactly once, and the
  // two roles seeded in the same second never hold the same card.
  void everyDealIsAPermutationAndRolesDiffer() {
    // Holds 1..25 in order, which any card must equal once sorted.
    Card sorted;
    for (int i = 0; i < CellCount; ++i) sorted[i] = i + 1;
    // Checks 3000 consecutive seeds starting at 1765800000, the same start as a knownDeals row.
    for (uint32_t seed = 1765800000; seed < 1765800000 + 3000; ++seed) {
      DealRandom random;
      random.seed(seed);
      const Card parent = DealCard(random, Role::Parent);
      // Reseeding before the child's deal gives both roles the same starting state, so any
      // difference comes from the role alone.
      random.seed(seed);
      const Card child = DealCard(random, Role::Child);
      // The seed goes into the failure message so the failing case can be rerun in knownDeals.
      QVERIFY2(parent != child, qPrintable(QString::number(seed)));
      // card is a copy, so sorting it leaves parent and child as dealt.
      for (Card card : {parent, child}) {
        std::sort(card.begin(), card.end());
        QVERIFY2(card == sorted, qPrintable(QString::number(seed)));
      }
    }
  }
};

QTEST_GUILESS_MAIN(DealingTest)
#include "test_dealing.moc"
