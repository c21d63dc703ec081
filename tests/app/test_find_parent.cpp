// 通信 → 親を探す where no system bus answers: the list says at once that
// no search is possible here and how to connect by address.
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/find_parent_dialog.h"

class TestFindParent : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/palvo/system_bus_socket");
  }

  void noSystemBusSaysSoAtOnce() {
    FindParentDialog dialog;
    dialog.show();
    QCOMPARE(dialog.LabelStatus->text(),
             FindParentDialog::unavailableText(discovery::Browser::Unavailable::NoSystemBus));
    QVERIFY(dialog.LabelStatus->text().contains(QString::fromUtf8("接続先を表示")));
    QCOMPARE(dialog.ListParents->topLevelItemCount(), 0);
    QVERIFY(!dialog.BtnConnect->isEnabled());
    dialog.BtnClose->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.chosen());
  }
};

QTEST_MAIN(TestFindParent)
#include "test_find_parent.moc"
