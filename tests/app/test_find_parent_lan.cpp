// 通信 → 親を探す on a LAN of the test's own (tests/discovery/lan.sh): the
// list is live, two parents of one name are both there, a parent window is
// there while it listens with no child, a child window joins one from the
// list and plays a whole game, and without Avahi the list says so at once.
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "app/find_parent_dialog.h"
#include "discovery/announcer.h"
#include "link/players.h"
#include "settings/settings_file.h"

using discovery::Announcer;

namespace {

constexpr int Wait = 10000;

// The rows of the list as "name|computer|port".
QStringList rows(const FindParentDialog& dialog) {
  QStringList out;
  for (int i = 0; i < dialog.ListParents->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = dialog.ListParents->topLevelItem(i);
    out << item->text(0) + '|' + item->text(1) + '|' + item->text(2);
  }
  out.sort();
  return out;
}

// A window on the LAN: the parent listens on every IPv4 address (the child
// connects to the address the LAN gives), at a free port.
struct LanPlayer : Player {
  explicit LanPlayer(const QByteArray& name) : Player(name) {
    form.setHostAddressCaption("");
    form.link->setListenAddress(Ipv4::any());
  }
};

// The row of the list that shows name; -1 when none.
int rowOf(const FindParentDialog& dialog, const QString& name) {
  for (int i = 0; i < dialog.ListParents->topLevelItemCount(); ++i) {
    if (dialog.ListParents->topLevelItem(i)->text(0) == name) return i;
  }
  return -1;
}

// Plays one game to its end: each side picks its lowest free number.
void playGame(Player& child, Player& parent) {
  child.command(&TMainForm::MenuStartClick);
  QTRY_VERIFY(parent.state.CardBuilt && !parent.state.GameOver && parent.state.CardNumbers[0] != 0);
  for (int turn = 0; turn < 25 && !child.state.GameOver; ++turn) {
    Player& side = turn % 2 == 0 ? child : parent;
    QTRY_VERIFY_WITH_TIMEOUT(side.state.MyTurn || side.state.GameOver, Wait);
    if (side.state.GameOver) break;
    int32_t lowest = 99;
    for (int i = 0; i < CellCount; ++i) {
      if (side.state.CardMarks[i] == MarkFree) lowest = std::min(lowest, side.state.CardNumbers[i]);
    }
    side.pick(lowest);
  }
  QTRY_VERIFY_WITH_TIMEOUT(child.state.GameOver && parent.state.GameOver, Wait);
}

}  // namespace

class TestFindParentLan : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("PALVO_AVAHI_CONF")) {
      QSKIP("needs the network namespace of tests/discovery/lan.sh");
    }
    QVERIFY(dir_.isValid());
    settings::setSettingsFilePath(dir_.filePath("Palvo.ini"));
  }

  // A parent window is in the list while it listens, and goes at exit.
  void parentWindowComesAndGoes() {
    FindParentDialog dialog;
    dialog.show();
    auto parent = std::make_unique<LanPlayer>(sjis("親太郎"));
    parent->becomeParent();
    QVERIFY(parent->form.link->isListening());
    const QString row = QString::fromUtf8("親太郎|palvo-lan.local|") +
                        QString::number(parent->form.link->listeningPort());
    QTRY_COMPARE_WITH_TIMEOUT(rows(dialog), QStringList{row}, Wait);
    parent->command(&TMainForm::MenuExitClick);
    QTRY_COMPARE_WITH_TIMEOUT(rows(dialog), QStringList{}, Wait);
    parent.reset();
  }

  // The child window's 親を探す: the chosen parent's address and port go
  // into the settings and the child joins it, plays a whole game; the
  // parent is not offered while its child plays, and is again once the
  // child has left.
  void childWindowJoinsFromTheList() {
    LanPlayer parent(sjis("Oya")), other(sjis("Betsu")), child(sjis("Ko"));
    parent.becomeParent();
    other.becomeParent();
    discovery::Browser browser;
    browser.start();
    QTRY_COMPARE_WITH_TIMEOUT(browser.parents().size(), 2, Wait);
    // Opened through the menu command, the list is modal: choose "Oya"
    // once it is there.
    bool chose = false;
    QTimer chooser;
    connect(&chooser, &QTimer::timeout, this, [&] {
      auto* dialog = child.form.findChild<FindParentDialog*>();
      if (!dialog || !dialog->isVisible()) return;
      const int row = rowOf(*dialog, "Oya");
      if (row < 0 || rowOf(*dialog, "Betsu") < 0) return;
      chooser.stop();
      dialog->ListParents->setCurrentItem(dialog->ListParents->topLevelItem(row));
      dialog->BtnConnect->click();
      chose = true;
    });
    chooser.start(20);
    child.command(&TMainForm::MenuFindClick);
    QVERIFY(chose);
    QCOMPARE(child.state.Role, Role::Child);
    QCOMPARE(child.state.HostAddress, QByteArray("10.254.0.1"));
    QCOMPARE(child.state.Port, int32_t(parent.form.link->listeningPort()));
    QCOMPARE(child.form.hostAddressCaption(), QByteArray("10.254.0.1"));
    QTRY_VERIFY_WITH_TIMEOUT(child.find(connectedBox("Oya")), Wait);
    QTRY_VERIFY_WITH_TIMEOUT(parent.find(connectedBox("Ko")), Wait);

    QTRY_COMPARE_WITH_TIMEOUT(browser.parents().size(), 1, Wait);
    QCOMPARE(browser.parents()[0].name, QStringLiteral("Betsu"));

    playGame(child, parent);
    QCOMPARE(child.state.OwnWins + child.state.OpponentWins, parent.state.OwnWins + parent.state.OpponentWins);

    child.command(&TMainForm::MenuExitClick);
    QTRY_COMPARE_WITH_TIMEOUT(browser.parents().size(), 2, Wait);
  }

  void listIsLive() {
    FindParentDialog dialog;
    dialog.show();
    QCOMPARE(dialog.LabelStatus->text(), FindParentDialog::searchingText());
    QTRY_COMPARE_WITH_TIMEOUT(dialog.LabelStatus->text(), FindParentDialog::noneYetText(), Wait);
    {
      Announcer a, b, c;
      a.announce(QStringLiteral("Taro"), 40101);
      b.announce(QStringLiteral("Taro"), 40102);
      c.announce(QString::fromUtf8("はなこ"), 40103);
      QTRY_COMPARE_WITH_TIMEOUT(rows(dialog),
                                QStringList({"Taro #2|palvo-lan.local|40102", "Taro|palvo-lan.local|40101",
                                             QString::fromUtf8("はなこ|palvo-lan.local|40103")}),
                                Wait);
      QCOMPARE(dialog.LabelStatus->text(), FindParentDialog::chooseText());
      QVERIFY(dialog.BtnConnect->isEnabled());
      b.withdraw();
      QTRY_COMPARE_WITH_TIMEOUT(rows(dialog).size(), 2, Wait);
      QVERIFY(!rows(dialog).contains("Taro #2|palvo-lan.local|40102"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(rows(dialog).size(), 0, Wait);
    QCOMPARE(dialog.LabelStatus->text(), FindParentDialog::noneYetText());
    QVERIFY(!dialog.BtnConnect->isEnabled());
  }

  void choosingGivesAddressAndPort() {
    Announcer a;
    a.announce(QStringLiteral("Saburo"), 40111);
    FindParentDialog dialog;
    dialog.show();
    QTRY_COMPARE_WITH_TIMEOUT(dialog.ListParents->topLevelItemCount(), 1, Wait);
    emit dialog.ListParents->itemActivated(dialog.ListParents->topLevelItem(0), 0);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.chosen());
    QCOMPARE(dialog.chosen()->name, QStringLiteral("Saburo"));
    QCOMPARE(dialog.chosen()->address, QStringLiteral("10.254.0.1"));
    QCOMPARE(dialog.chosen()->port, quint16(40111));
    // Closed, it searches no more; shown again, it starts afresh.
    QCOMPARE(dialog.ListParents->topLevelItemCount(), 0);
    dialog.show();
    QTRY_COMPARE_WITH_TIMEOUT(dialog.ListParents->topLevelItemCount(), 1, Wait);
    dialog.BtnClose->click();
    QVERIFY(!dialog.chosen());
  }

  // Last: stops the daemon.
  void withoutAvahiSaysSoAtOnce() {
    FindParentDialog open;
    open.show();
    QTRY_VERIFY_WITH_TIMEOUT(open.LabelStatus->text() != FindParentDialog::searchingText(), Wait);
    QCOMPARE(QProcess::execute("avahi-daemon", {"-k"}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(open.LabelStatus->text(),
                              FindParentDialog::unavailableText(discovery::Browser::Unavailable::AvahiStopped),
                              Wait);
    FindParentDialog dialog;
    dialog.show();
    QCOMPARE(dialog.LabelStatus->text(),
             FindParentDialog::unavailableText(discovery::Browser::Unavailable::NoAvahi));
    QCOMPARE(dialog.ListParents->topLevelItemCount(), 0);
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(TestFindParentLan)
#include "test_find_parent_lan.moc"
