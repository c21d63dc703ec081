// The question before quitting with the name, address or port changed
// since they were saved: the desktop's standard Save, Don't Save and Cancel
// buttons, Escape cancelling, each answer reported, and the box counted as
// open while it waits, as every box is.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include "app/main_form.h"
#include "app/message_boxes.h"
#include "app/rules_window.h"
#include "app/status_bar.h"
#include "common/recording_boxes.h"
#include "link/link.h"
#include "settings/settings_file.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in a static function at global
// scope. It registers the resource that holds the English translation file loaded below.
static void initTranslations() { Q_INIT_RESOURCE(palvo_translations); }

namespace {

// Answers the question once its modal loop runs.
void answerWith(const std::function<void(QMessageBox&)>& press, int* openWhileShown,
                MessageBoxes* boxes) {
  // The timer is queued before the box opens and fires inside the box's modal loop. At that moment
  // the box is the active modal widget and openCount reflects it as shown.
  QTimer::singleShot(0, [=] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box);
    *openWhileShown = boxes->openCount();
    press(*box);
  });
}

}  // namespace

// SaveAnswer needs a metatype to be used as a QTest data column.
Q_DECLARE_METATYPE(SaveAnswer)

class TestSaveQuestion : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { initTranslations(); }
  void answers_data();
  void answers();
  void standardButtonsInEitherLanguage_data();
  void standardButtonsInEitherLanguage();
  void savedNoticePassesOver();
  void quitting_data();
  void quitting();
  void saveShowsANotice();
  void keysOfTheMenus();

 private:
  QTemporaryDir dir_;
};

void TestSaveQuestion::answers_data() {
  QTest::addColumn<int>("how");  // a standard button, or 0 for Escape
  QTest::addColumn<SaveAnswer>("answer");
  QTest::newRow("Save") << int(QMessageBox::Save) << SaveAnswer::Save;
  QTest::newRow("Don't save") << int(QMessageBox::Discard) << SaveAnswer::Discard;
  QTest::newRow("Cancel") << int(QMessageBox::Cancel) << SaveAnswer::Cancel;
  QTest::newRow("Escape") << 0 << SaveAnswer::Cancel;
}

void TestSaveQuestion::answers() {
  QFETCH(int, how);
  QFETCH(SaveAnswer, answer);
  QtMessageBoxes boxes;
  int open = -1;
  answerWith(
      [how](QMessageBox& box) {
        if (how == 0) {
          QTest::keyClick(&box, Qt::Key_Escape);
        } else {
          box.button(QMessageBox::StandardButton(how))->click();
        }
      },
      &open, &boxes);
  // askToSave blocks until the queued answer presses a button. The open count is 1 while the box
  // waits and 0 once it has returned.
  QCOMPARE(boxes.askToSave(), answer);
  QCOMPARE(open, 1);
  QCOMPARE(boxes.openCount(), 0);
}

void TestSaveQuestion::standardButtonsInEitherLanguage_data() {
  QTest::addColumn<bool>("english");
  QTest::addColumn<QStringList>("captions");  // Save, Don't Save, Cancel
  QTest::newRow("Japanese") << false
                            << QStringList{"保存する(&S)", "保存しない(&N)", "キャンセル"};
  QTest::newRow("English") << true << QStringList{"&Save", "Do&n't Save", "Cancel"};
}

void TestSaveQuestion::standardButtonsInEitherLanguage() {
  QFETCH(bool, english);
  QFETCH(QStringList, captions);
  QTranslator translator;
  if (english) {
    // Only the English row installs a translator. The Japanese row expects the captions the box
    // shows with no translator installed.
    QVERIFY(translator.load(QStringLiteral(":/translations/palvo_en.qm")));
    QCoreApplication::installTranslator(&translator);
  }
  QtMessageBoxes boxes;
  int open = -1;
  QStringList shown;
  QList<QMessageBox::ButtonRole> roles;
  QMessageBox::StandardButton byDefault = QMessageBox::NoButton;
  answerWith(
      [&](QMessageBox& box) {
        for (auto b : {QMessageBox::Save, QMessageBox::Discard, QMessageBox::Cancel}) {
          shown << box.button(b)->text();
          roles << box.buttonRole(box.button(b));
        }
        byDefault = box.standardButton(box.defaultButton());
        box.button(QMessageBox::Cancel)->click();
      },
      &open, &boxes);
  boxes.askToSave();
  // The translator is removed before the comparisons, because a failing QCOMPARE returns at once
  // and would otherwise leave it installed for later tests.
  QCoreApplication::removeTranslator(&translator);
  QCOMPARE(shown, captions);
  // Cancel has the reject role, which is why Escape in the answers test gives SaveAnswer::Cancel.
  QCOMPARE(roles, (QList<QMessageBox::ButtonRole>{QMessageBox::AcceptRole,
                                                   QMessageBox::DestructiveRole,
                                                   QMessageBox::RejectRole}));
  QCOMPARE(byDefault, QMessageBox::Save);
}

void TestSaveQuestion::savedNoticePassesOver() {
  StatusBar bar;
  bar.setText(0, "kept");
  // For 50 milliseconds the notice covers panel 0 without replacing its text. QTRY_VERIFY waits
  // for the notice to lapse.
  bar.showNotice(QStringLiteral("saved"), 50);
  QCOMPARE(bar.notice(), QStringLiteral("saved"));
  QCOMPARE(bar.text(0), QByteArray("kept"));  // beneath the notice
  QTRY_VERIFY(bar.notice().isEmpty());
  QCOMPARE(bar.text(0), QByteArray("kept"));
}

void TestSaveQuestion::quitting_data() {
  QTest::addColumn<bool>("changed");    // the name changed since it was loaded
  QTest::addColumn<bool>("byExit");     // the Exit command, or the close box
  QTest::addColumn<SaveAnswer>("answer");
  QTest::addColumn<bool>("asked");
  QTest::addColumn<bool>("closed");
  QTest::addColumn<bool>("written");    // the settings file holds the new name
  // The question is asked only when the name has changed. Only Cancel keeps the window open, and
  // only Save writes the file.
  QTest::newRow("nothing changed") << false << true << SaveAnswer::Cancel << false << true << false;
  QTest::newRow("save") << true << true << SaveAnswer::Save << true << true << true;
  QTest::newRow("don't save") << true << true << SaveAnswer::Discard << true << true << false;
  QTest::newRow("cancel") << true << true << SaveAnswer::Cancel << true << false << false;
  QTest::newRow("close box, save") << true << false << SaveAnswer::Save << true << true << true;
  QTest::newRow("close box, cancel") << true << false << SaveAnswer::Cancel << true << false << false;
}

void TestSaveQuestion::quitting() {
  QFETCH(bool, changed);
  QFETCH(bool, byExit);
  QFETCH(SaveAnswer, answer);
  QFETCH(bool, asked);
  QFETCH(bool, closed);
  QFETCH(bool, written);
  QVERIFY(dir_.isValid());
  // Each row writes its own file named after its data tag, so one row's saved name cannot satisfy
  // another row's check.
  const QString ini = dir_.filePath(QStringLiteral("%1.ini").arg(QTest::currentDataTag()));
  settings::setSettingsFilePath(ini);
  RecordingBoxes boxes;
  boxes.saveAnswer = answer;
  TMainForm form(boxes);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  if (changed) {
    // Both the state and the label are set, so the form sees a name that differs from the one it
    // loaded.
    form.state.UserName = "Taro";
    form.setNameCaption("Taro");
  }
  if (byExit) {
    form.MenuExitClick();
  } else {
    form.close();
  }
  QCOMPARE(boxes.saveQuestions, asked ? 1 : 0);
  QCOMPARE(form.isVisible(), !closed);
  QFile file(ini);
  // A file that does not exist counts the same as one without the new name.
  const bool holdsName = file.open(QIODevice::ReadOnly) && file.readAll().contains("UserName=Taro");
  QCOMPARE(holdsName, written);
  // Resetting the path keeps later tests from writing into this row's file.
  settings::setSettingsFilePath(QString());
}

void TestSaveQuestion::saveShowsANotice() {
  settings::setSettingsFilePath(dir_.filePath(QStringLiteral("notice.ini")));
  RecordingBoxes boxes;
  TMainForm form(boxes);
  QVERIFY(form.StatusBar1->notice().isEmpty());
  // Saving makes the stored settings current again, so the close below asks nothing.
  form.MenuOptionSave->trigger();
  QCOMPARE(form.StatusBar1->notice(), QStringLiteral("設定を保存しました"));
  // Saved: quitting asks nothing.
  form.close();
  QCOMPARE(boxes.saveQuestions, 0);
  settings::setSettingsFilePath(QString());
}

void TestSaveQuestion::keysOfTheMenus() {
  settings::setSettingsFilePath(dir_.filePath(QStringLiteral("keys.ini")));
  RecordingBoxes boxes;
  TMainForm form(boxes);
  QCOMPARE(form.MenuExit->shortcut(), QKeySequence(QKeySequence::Quit));
  QCOMPARE(form.MenuStart->shortcut(), QKeySequence(QKeySequence::New));
  QCOMPARE(form.MenuRules->shortcut(), QKeySequence(QKeySequence::HelpContents));
  QCOMPARE(form.MenuHelp->title(), QStringLiteral("ヘルプ(&H)"));
  QCOMPARE(form.MenuRules->text(), QStringLiteral("遊び方(&R)"));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.MenuRules->trigger();
  // The rules window is looked up as a child of the form. It may become visible only after the
  // event loop runs, so visibility is polled.
  auto* rules = form.findChild<RulesWindow*>();
  QVERIFY(rules);
  QTRY_VERIFY(rules->isVisible());
  settings::setSettingsFilePath(QString());
}

QTEST_MAIN(TestSaveQuestion)
#include "test_save_question.moc"
