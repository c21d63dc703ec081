// The main window plays its own side: as the child, connected to a bare
// parent socket, the Start command puts "Open" on the wire and a double
// click on a real cell turns it red and sends "Send n".
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "base/codec.h"
#include "app/main_form.h"
#include "common/recording_boxes.h"
#include "settings/settings_file.h"

class TestPlayCell : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    settings::setSettingsFilePath(dir_.filePath("Palvo.ini"));
  }
  void doubleClickPicksAndSends();
};

namespace {
// The next zero-terminated message from the parent's end of the link.
QByteArray nextMessage(QTcpSocket* peer, QByteArray& pending) {
  QElapsedTimer timer;
  timer.start();
  while (!pending.contains('\0') && timer.elapsed() < 5000) {
    QTest::qWait(10);
    pending += peer->readAll();
  }
  const qsizetype end = pending.indexOf('\0');
  if (end < 0) return "<nothing>";
  const QByteArray message = pending.left(end);
  pending.remove(0, end + 1);
  return message;
}
}  // namespace

void TestPlayCell::doubleClickPicksAndSends() {
  QTcpServer parent;
  QVERIFY(parent.listen(QHostAddress::LocalHost, 0));

  RecordingBoxes boxes;
  TMainForm form(boxes);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.state.Port = parent.serverPort();
  form.setHostAddressCaption("127.0.0.1");
  form.setNameCaption(sjis("太郎"));

  form.MenuKo->trigger();
  QVERIFY(form.MenuKo->isChecked());
  QVERIFY(!form.MenuStart->isEnabled());  // until the connection is up
  QTRY_VERIFY(parent.hasPendingConnections());
  QTcpSocket* peer = parent.nextPendingConnection();
  QByteArray pending;
  QCOMPARE(nextMessage(peer, pending), "Name " + sjis("太郎"));
  QTRY_COMPARE(form.StatusBar1->text(1), sjis("接続"));
  QVERIFY(form.MenuStart->isEnabled());

  form.MenuStart->trigger();
  QCOMPARE(nextMessage(peer, pending), QByteArray("Open"));
  QCOMPARE(form.CardCells().size(), 25);
  QVERIFY(!form.MenuStart->isEnabled());
  QCOMPARE(form.StatusBar1->text(0), sjis("太郎さんの番です。"));

  CellLabel* cell = form.CardCells()[7];
  const int32_t number = form.state.CardNumbers[7];
  QCOMPARE(cell->text(), QString::number(number));
  QTest::mouseDClick(cell, Qt::LeftButton);
  QCOMPARE(nextMessage(peer, pending), "Send " + QByteArray::number(number));
  QCOMPARE(cell->fillColour(), QColor(255, 0, 0));
  QCOMPARE(form.state.CardMarks[7], int32_t(MarkOwn));
  QVERIFY(!form.state.MyTurn);
  // The parent that never told its name is "the opponent" in the turn text.
  QCOMPARE(form.StatusBar1->text(0), sjis("相手の番です。"));
  QVERIFY(boxes.shown.isEmpty());

  // The parent's pick comes back blue, and the turn with it.
  const int32_t theirs = form.state.CardNumbers[0];
  peer->write("Send " + QByteArray::number(theirs) + '\0');
  QTRY_VERIFY(form.state.MyTurn);
  QCOMPARE(form.CardCells()[0]->fillColour(), QColor(0, 0, 255));
  form.MenuExit->trigger();
  QVERIFY(!form.isVisible());
  QTRY_COMPARE(peer->state(), QAbstractSocket::UnconnectedState);
}

QTEST_MAIN(TestPlayCell)
#include "test_play_cell.moc"
