// The parent's player looks up where the child connects: 通信 → 接続先を表示
// is there only while the parent listens, and its box lists this computer's
// IPv4 addresses, loopback last, with the port being listened on; the link
// panel's tool tip shows the same text.
#include <QAction>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>
#include <QtTest>

#include "app/main_form.h"
#include "base/codec.h"
#include "common/recording_boxes.h"
#include "desktop/addresses.h"
#include "link/link.h"
#include "settings/settings_file.h"

class TestWhereToConnect : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void shownOnlyWhileListening();

 private:
  QTemporaryDir dir_;
};

void TestWhereToConnect::initTestCase() {
  QVERIFY(dir_.isValid());
  settings::setSettingsFilePath(dir_.filePath("Palvo.ini"));
}

void TestWhereToConnect::shownOnlyWhileListening() {
  RecordingBoxes boxes;
  TMainForm form(boxes);
  const auto enabledWhenOpened = [&] {
    emit form.MenuComm->aboutToShow();
    return form.MenuWhere->isEnabled();
  };
  // The tool tip where the pointer rests on a status panel; empty for none.
  const auto tipOver = [&](int panel) {
    QToolTip::hideText();  // goes after a moment
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return QStringLiteral("stays");
    const QPoint at = form.StatusBar1->panelRect(panel).center();
    QHelpEvent help(QEvent::ToolTip, at, form.StatusBar1->mapToGlobal(at));
    QCoreApplication::sendEvent(form.StatusBar1, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  form.show();

  QVERIFY(!enabledWhenOpened());
  form.MenuWhere->trigger();
  QVERIFY(boxes.shown.isEmpty());
  QCOMPARE(tipOver(1), QString());

  form.link->setListenAddress(Ipv4::localHost());
  form.link->setAnyPortAllowed(true);
  form.state.Port = 0;
  form.setNameCaption("Oya");
  form.MenuOya->trigger();
  QVERIFY(form.link->isListening());
  const quint16 port = form.link->listeningPort();
  QVERIFY(port != 0);
  boxes.clear();

  QVERIFY(enabledWhenOpened());
  form.MenuWhere->trigger();
  QCOMPARE(boxes.shown.size(), 1);
  const RecordedBox box = boxes.shown.first();
  QCOMPARE(box.kind, BoxKind::Ok);
  QCOMPARE(box.caption, desktop::whereToConnectCaption());
  const QString text = codec::toDisplay(box.text);
  QVERIFY2(text.endsWith(QStringLiteral("ポート: ") + QString::number(port)), qPrintable(text));
  // The last address line is loopback; every other address comes before it.
  const QStringList lines = text.split('\n');
  const int last = lines.lastIndexOf(QRegularExpression("^    \\S+$"));
  QVERIFY2(last > 0, qPrintable(text));
  QVERIFY(Ipv4::parse(lines[last].trimmed().toLatin1()).value_or(Ipv4::any()).isLoopback());
  for (const Ipv4 a : desktop::localConnectAddresses())
    QVERIFY2(lines.contains("    " + a.toString()), qPrintable(a.toString()));
  QCOMPARE(tipOver(1), text);
  QVERIFY(tipOver(0) != text);  // the link panel alone

  // Leaving the parent's side takes the command away again.
  form.link->endRole();
  QVERIFY(!enabledWhenOpened());
  QCOMPARE(tipOver(1), QString());
}

QTEST_MAIN(TestWhereToConnect)
#include "test_where_to_connect.moc"
