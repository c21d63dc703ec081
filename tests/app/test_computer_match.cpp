// Playing the computer from the window: the Communication menu's item
// starts the computer player as the parent on loopback and makes the
// window its child; whole games run over real sockets as against a
// person, and choosing the item again ends the match like a disconnect.
#include <QAction>
#include <QMenu>
#include <QTcpServer>
#include <QtTest>

#include "app/main_form.h"
#include "base/codec.h"
#include "bot/bot_side.h"
#include "game/messages.h"
#include "common/recording_boxes.h"
#include "link/link.h"
#include "settings/settings_file.h"

namespace {

// The window plays the child's part: it picks its first free cell
// whenever it has the turn, until the game is over.
void playOut(TMainForm& form) {
  QElapsedTimer t;
  t.start();
  while (!form.state.GameOver && t.elapsed() < 10000) {
    if (form.state.MyTurn) {
      for (int i = 0; i < CellCount; ++i) {
        if (form.state.CardMarks[i] == MarkFree) {
          form.LNumberDblClick(form.CardCells()[i]);
          break;
        }
      }
    }
    QTest::qWait(2);
  }
}

int countBoxes(const RecordingBoxes& boxes, const QByteArray& text) {
  int n = 0;
  for (const auto& b : boxes.shown) n += b.text == text;
  return n;
}

}  // namespace

class TestComputerMatch : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

 private slots:
  void initTestCase();
  void menuItemFollowsTheChild();
  void wholeGamesAsAgainstAPerson_data();
  void wholeGamesAsAgainstAPerson();
  void choosingAgainEndsLikeADisconnect();
  void notAvailableWhileAnotherRoleIsChosen();
  void levelChosenForTheRun_data();
  void levelChosenForTheRun();
};

void TestComputerMatch::initTestCase() {
  QVERIFY(dir_.isValid());
  settings::setSettingsFilePath(dir_.filePath("Palvo.ini"));
}

void TestComputerMatch::menuItemFollowsTheChild() {
  RecordingBoxes boxes;
  TMainForm form(boxes);
  const QList<QAction*> items = form.MenuComm->actions();
  const int ko = items.indexOf(form.MenuKo);
  QVERIFY(ko >= 0);
  QCOMPARE(items.value(ko + 1), form.MenuComputer);
  QCOMPARE(form.MenuComputer->text(), QStringLiteral("コンピュータと対戦(&P)"));
  QVERIFY(form.MenuComputer->isCheckable());
  QVERIFY(!form.MenuComputer->isChecked());
  QVERIFY(form.MenuComputer->isEnabled());
}

void TestComputerMatch::wholeGamesAsAgainstAPerson_data() {
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<QByteArray>("playsAs");
  QTest::newRow("named") << sjis("太郎") << sjis("太郎");
  QTest::newRow("no name plays as Nodu") << QByteArray() << QByteArray("Nodu");
}

void TestComputerMatch::wholeGamesAsAgainstAPerson() {
  QFETCH(QByteArray, name);
  QFETCH(QByteArray, playsAs);
  RecordingBoxes boxes;
  TMainForm form(boxes);
  form.state.UserName = name;
  form.setNameCaption(name);
  const QByteArray host = form.state.HostAddress;
  const int32_t port = form.state.Port;

  form.MenuComputer->trigger();
  QVERIFY(form.MenuComputer->isChecked());
  QVERIFY(!form.MenuKo->isChecked());
  QCOMPARE(form.state.Role, Role::Child);
  // The player's own address and port are kept for the next time.
  QCOMPARE(form.state.HostAddress, host);
  QCOMPARE(form.state.Port, port);
  auto* computer = form.findChild<bot::BotSide*>();
  QVERIFY(computer);

  // The first game starts at once, with the child's turn.
  QTRY_VERIFY_WITH_TIMEOUT(form.state.CardNumbers[0] != 0 && !form.state.GameOver, 5000);
  QCOMPARE(form.StatusBar1->text(1), sjis("接続"));
  // The computer's name fits in the ten bytes the wire carries.
  QTRY_COMPARE(form.state.OpponentName, QByteArray("CPU"));
  QVERIFY(boxes.has(sjis("CPUさんと接続")));
  QCOMPARE(computer->state.OpponentName, playsAs);

  const int games = 3;
  for (int game = 1; game <= games; ++game) {
    if (game > 1) {
      // Later games: Start, as against a person.
      QVERIFY(form.MenuStart->isEnabled());
      form.MenuStart->trigger();
    }
    playOut(form);
    QVERIFY(form.state.GameOver);
    // The result's box, as against a person.
    const int results = countBoxes(boxes, playsAs + sjis("さんの勝ち")) +
                        countBoxes(boxes, sjis("CPUさんの勝ち")) +
                        countBoxes(boxes, sjis("　引き分け　")) +
                        countBoxes(boxes, sjis("Drow \n引き分け"));
    QCOMPARE(results, game);
    QTRY_VERIFY(computer->state.GameOver);
  }
  QCOMPARE(form.state.OwnWins, computer->state.OpponentWins);
  QCOMPARE(form.state.OpponentWins, computer->state.OwnWins);
  QCOMPARE(form.StatusBar1->text(2), QByteArray::number(form.state.OwnWins));
  QCOMPARE(form.StatusBar1->text(3), QByteArray::number(form.state.OpponentWins));

  // A chat is answered with one polite line.
  boxes.inputAnswers = {sjis("よろしく")};
  form.MenuMessage->trigger();
  const QByteArray answer = "Message: " + sjis("CPU さんから\n") + messages::chatThanks();
  QTRY_VERIFY(boxes.has(answer));
  QCOMPARE(form.state.UserName, playsAs);
}

void TestComputerMatch::choosingAgainEndsLikeADisconnect() {
  RecordingBoxes boxes;
  TMainForm form(boxes);
  form.setNameCaption(QByteArray());
  form.state.UserName.clear();
  for (int match = 0; match < 2; ++match) {
    form.MenuComputer->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(form.state.CardNumbers[0] != 0 && form.state.MyTurn, 5000);
    QVERIFY(!form.MenuOya->isEnabled());
    QVERIFY(!form.MenuKo->isEnabled());
    QPointer<bot::BotSide> computer = form.findChild<bot::BotSide*>();
    QVERIFY(computer);
    boxes.clear();

    // Chosen again, or 切断: the game under way ends without a box.
    QVERIFY(form.MenuDisconnect->isEnabled());
    (match == 0 ? form.MenuComputer : form.MenuDisconnect)->trigger();
    QCOMPARE(form.StatusBar1->text(1), sjis("切断"));
    QCOMPARE(form.state.Role, Role::None);
    QVERIFY(!form.MenuComputer->isChecked());
    QTRY_VERIFY(!computer);
    QTest::qWait(50);
    QVERIFY2(boxes.shown.isEmpty(), boxes.shown.isEmpty() ? "" : boxes.shown[0].text.constData());
    // Every role may be chosen again; the empty name is empty again.
    QVERIFY(form.MenuOya->isEnabled());
    QVERIFY(form.MenuKo->isEnabled());
    QVERIFY(form.MenuComputer->isEnabled());
    QVERIFY(!form.MenuDisconnect->isEnabled());
    QVERIFY(form.state.UserName.isEmpty());
  }
}

void TestComputerMatch::notAvailableWhileAnotherRoleIsChosen() {
  RecordingBoxes boxes;
  TMainForm form(boxes);
  form.state.UserName = "Ko";
  form.setNameCaption("Ko");
  // A child whose parent is not there: refused, and then free again.
  quint16 port = 0;
  {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    port = server.serverPort();
  }
  form.state.HostAddress = "127.0.0.1";
  form.setHostAddressCaption("127.0.0.1");
  form.state.Port = port;
  form.MenuKo->trigger();
  QCOMPARE(form.state.Role, Role::Child);
  QVERIFY(!form.MenuComputer->isEnabled());
  form.MenuComputer->trigger();
  QVERIFY(!form.findChild<bot::BotSide*>());
  QTRY_VERIFY_WITH_TIMEOUT(form.state.Role == Role::None, 5000);
  QVERIFY(form.MenuComputer->isEnabled());

  // A parent stays one: the computer never becomes available again.
  form.link->setAnyPortAllowed(true);
  form.link->setListenAddress(Ipv4::localHost());
  form.state.Port = 0;
  form.MenuOya->trigger();
  QCOMPARE(form.state.Role, Role::Parent);
  QVERIFY(!form.MenuComputer->isEnabled());
}

void TestComputerMatch::levelChosenForTheRun_data() {
  QTest::addColumn<QString>("item");  // the level item chosen, or none
  QTest::addColumn<int>("level");
  QTest::newRow("normal unless chosen") << QString() << int(bot::Level::Careful);
  QTest::newRow("easy") << "MenuLevelEasy" << int(bot::Level::Random);
  QTest::newRow("normal") << "MenuLevelNormal" << int(bot::Level::Careful);
}

void TestComputerMatch::levelChosenForTheRun() {
  QFETCH(QString, item);
  QFETCH(int, level);
  RecordingBoxes boxes;
  TMainForm form(boxes);
  form.state.UserName = "Taro";
  form.setNameCaption("Taro");
  QCOMPARE(form.MenuLevel->menuAction()->text(), QStringLiteral("コンピュータの強さ(&L)"));
  QCOMPARE(form.MenuLevel->actions(), (QList<QAction*>{form.MenuLevelEasy, form.MenuLevelNormal}));
  QCOMPARE(form.MenuLevelEasy->text(), QStringLiteral("かんたん(&E)"));
  QCOMPARE(form.MenuLevelNormal->text(), QStringLiteral("ふつう(&N)"));
  QVERIFY(form.MenuLevelNormal->isChecked());
  if (!item.isEmpty()) form.findChild<QAction*>(item)->trigger();
  // One check mark, on the level chosen.
  QCOMPARE(form.MenuLevelEasy->isChecked(), level == int(bot::Level::Random));
  QCOMPARE(form.MenuLevelNormal->isChecked(), level == int(bot::Level::Careful));

  // Every match of the run plays at that level; it cannot change during one.
  for (int match = 0; match < 2; ++match) {
    form.MenuComputer->trigger();
    auto* computer = form.findChild<bot::BotSide*>();
    QVERIFY(computer);
    QCOMPARE(int(computer->player.level()), level);
    QVERIFY(!form.MenuLevel->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(form.state.CardNumbers[0] != 0, 5000);
    playOut(form);
    QVERIFY(form.state.GameOver);
    form.MenuComputer->trigger();
    QVERIFY(form.MenuLevel->isEnabled());
    QTRY_VERIFY(!form.findChild<bot::BotSide*>());
  }
}

QTEST_MAIN(TestComputerMatch)
#include "test_computer_match.moc"
