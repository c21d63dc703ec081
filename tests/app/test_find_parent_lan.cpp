// 通信 → 親を探す on a LAN of the test's own (tests/discovery/lan.sh): the
// list is live, two parents of one name are both there, choosing one gives
// its address and port, and without Avahi the list says so at once.
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/find_parent_dialog.h"
#include "discovery/announcer.h"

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

}  // namespace

class TestFindParentLan : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("PALVO_AVAHI_CONF")) {
      QSKIP("needs the network namespace of tests/discovery/lan.sh");
    }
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
};

QTEST_MAIN(TestFindParentLan)
#include "test_find_parent_lan.moc"
