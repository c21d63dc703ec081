// 通信 → ブラウザで招待 in a real window: the window becomes the parent,
// palvo-web is started against it and its addresses are shown; a guest
// on the page's WebSocket joins, starts and picks, and the pick turns the
// host's cell blue; when the role or the window ends, palvo-web is gone
// and its port refuses. A palvo-web that does not run leaves a box and a
// parent that still takes a child.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

#include <signal.h>

#include <memory>

#include "app/invite_dialog.h"
#include "app/main_form.h"
#include "base/codec.h"
#include "common/recording_boxes.h"
#include "link/link.h"
#include "web/browser_invite.h"
#include "web/invitation.h"

namespace {

// The guest's page, as far as the game goes: its WebSocket and the last
// state it was told.
class Guest : public QObject {
 public:
  Guest(quint16 port, const QByteArray& token) {
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
    socket = std::make_unique<QWebSocket>(origin);
    connect(socket.get(), &QWebSocket::textMessageReceived, this, [this](const QString& text) {
      const QJsonObject m = QJsonDocument::fromJson(text.toUtf8()).object();
      if (m.value(QLatin1String("type")).toString() == QLatin1String("state")) state = m;
    });
    connect(socket.get(), &QWebSocket::connected, this, [this] { send({{"type", "hello"}}); });
    socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/%2/ws").arg(port).arg(QString::fromLatin1(token))));
  }
  void send(const QJsonObject& message) {
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
  }
  bool flag(const char* name) const { return state.value(QLatin1String(name)).toBool(); }

  std::unique_ptr<QWebSocket> socket;
  QJsonObject state;
};

bool processGone(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) != 0; }

bool portRefuses(quint16 port) {
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, port);
  if (s.waitForConnected(3000)) return false;
  return s.error() == QAbstractSocket::ConnectionRefusedError;
}

}  // namespace

class TestInviteWindow : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Nothing is announced on a real LAN from here: no system bus answers.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/palvo/system_bus_socket");
    if (!QFileInfo(program()).isExecutable()) QSKIP("palvo-web is not built beside the test");
  }

  void guestPlaysUntilTheRoleEnds_data() {
    QTest::addColumn<QString>("ending");
    QTest::newRow("role ends") << "role";
    QTest::newRow("exit") << "exit";
    QTest::newRow("window goes") << "window";
  }

  void guestPlaysUntilTheRoleEnds() {
    QFETCH(QString, ending);
    RecordingBoxes boxes;
    auto form = std::make_unique<TMainForm>(boxes);
    prepare(*form);
    form->MenuBrowserClick();
    QCOMPARE(form->state.Role, Role::Parent);
    QVERIFY(form->MenuOya->isChecked());
    QVERIFY(form->link->isListening());

    QTRY_VERIFY_WITH_TIMEOUT(form->inviteDialog() && form->inviteDialog()->isVisible(), 15000);
    const QStringList urls = form->inviteDialog()->urls();
    QVERIFY(!urls.isEmpty());
    QVERIFY(urls.last().startsWith(QLatin1String("http://127.0.0.1:")));
    QVERIFY(!form->inviteDialog()->code().isNull());
    const auto invitation = web::parseInvitation(urls.last());
    QVERIFY(invitation);
    const qint64 pid = form->browserInvite().processId();
    QVERIFY(pid > 0);
    // Invited again while it runs: the same addresses, the same program.
    form->inviteDialog()->hide();
    form->MenuBrowserClick();
    QVERIFY(form->inviteDialog()->isVisible());
    QCOMPARE(form->browserInvite().processId(), pid);

    Guest guest(invitation->port, invitation->token);
    QTRY_VERIFY_WITH_TIMEOUT(!guest.state.isEmpty(), 10000);
    guest.send({{"type", "join"}, {"name", QString::fromUtf8("ゲスト")}});
    QTRY_COMPARE_WITH_TIMEOUT(form->state.OpponentName, sjis("ゲスト"), 10000);
    QVERIFY(boxes.has(sjis("ゲストさんと接続")));
    // A busy parent: no second invitation.
    QVERIFY(!menuEnabled(*form));

    QTRY_VERIFY_WITH_TIMEOUT(guest.flag("startEnabled"), 10000);
    guest.send({{"type", "start"}});
    QTRY_VERIFY_WITH_TIMEOUT(guest.flag("dealt") && guest.flag("myTurn"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(form->state.CardNumbers[0] != 0, 10000);
    const int number = guest.state.value(QLatin1String("numbers")).toArray().at(7).toInt();
    guest.send({{"type", "pick"}, {"cell", 7}});
    const int hostIndex = indexOf(*form, number);
    QVERIFY(hostIndex >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(form->state.CardMarks[hostIndex], MarkOpponent, 10000);
    QTRY_VERIFY(form->state.MyTurn);

    if (ending == QLatin1String("role")) {
      form->link->endRole();
      QVERIFY(!form->MenuOya->isChecked());
      QVERIFY(!form->inviteDialog()->isVisible());
    } else if (ending == QLatin1String("exit")) {
      form->MenuExitClick();
    } else {
      form.reset();
    }
    QVERIFY(processGone(pid));
    QVERIFY(portRefuses(invitation->port));
  }

  // palvo-web that cannot be found, or that ends without an invitation:
  // a box says so, and the parent goes on listening for a child.
  void failingProgramLeavesAParent_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("says");
    QTest::newRow("missing") << "/nonexistent/palvo-web" << "見つからない";
    QTest::newRow("no invitation") << "/bin/true" << "動かない";
  }

  void failingProgramLeavesAParent() {
    QFETCH(QString, path);
    QFETCH(QString, says);
    RecordingBoxes boxes;
    TMainForm form(boxes);
    prepare(form);
    form.browserInvite().setProgram(path);
    form.MenuBrowserClick();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown.size(), 1, 10000);
    QCOMPARE(boxes.shown.first().kind, BoxKind::Error);
    QVERIFY2(codec::toDisplay(boxes.shown.first().text).contains(says),
             qPrintable(codec::toDisplay(boxes.shown.first().text)));
    QVERIFY(!form.inviteDialog() || !form.inviteDialog()->isVisible());
    QCOMPARE(form.state.Role, Role::Parent);
    QVERIFY(form.link->isListening());
    QVERIFY(menuEnabled(form));

    QTcpSocket child;
    child.connectToHost(QHostAddress::LocalHost, form.link->listeningPort());
    QVERIFY(child.waitForConnected(3000));
    child.write(sjis("Name 子") + '\0');
    QTRY_COMPARE_WITH_TIMEOUT(form.state.OpponentName, sjis("子"), 5000);
  }

  // Without a name there is no role and nothing is started, as for 親になる.
  void noNameNoRole() {
    RecordingBoxes boxes;
    TMainForm form(boxes);
    prepare(form);
    form.setNameCaption(QByteArray());
    form.state.UserName.clear();
    form.MenuBrowserClick();
    QCOMPARE(form.state.Role, Role::None);
    QVERIFY(boxes.has(sjis("　名前の入力をして下さい。　")));
    QVERIFY(!form.browserInvite().running());
  }

 private:
  static QString program() { return QDir(QCoreApplication::applicationDirPath()).filePath("palvo-web"); }

  static void prepare(TMainForm& form) {
    form.setNameCaption(sjis("ホスト"));
    form.link->setListenAddress(Ipv4::localHost());
    form.link->setAnyPortAllowed(true);
    form.state.Port = 0;
    form.browserInvite().setProgram(program());
  }

  static bool menuEnabled(TMainForm& form) {
    emit form.MenuComm->aboutToShow();
    return form.MenuBrowser->isEnabled();
  }

  static int indexOf(const TMainForm& form, int number) {
    for (int i = 0; i < CellCount; ++i)
      if (form.state.CardNumbers[i] == number) return i;
    return -1;
  }
};

QTEST_MAIN(TestInviteWindow)
#include "test_invite_window.moc"
