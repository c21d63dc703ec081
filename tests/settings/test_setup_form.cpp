// The setup dialog: its form, and the Input command that shows it.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "base/codec.h"
#include "base/command_error.h"
#include "fake_settings_window.h"
#include "settings/setup_form.h"

namespace {

// Turns a UTF-8 literal into CP932 bytes with sjis and then into the text the widgets display, so
// expectations are compared with what the dialog shows rather than with raw bytes.
QString shown(const char* utf8) { return codec::toDisplay(sjis(utf8)); }

// The ways a test can end the dialog; answer() carries out the chosen one.
enum Answer { PressOK, PressCancel, CloseBox, EnterThenEscape, AltO, AltC };

// Answers the dialog once its modal loop runs.
void answer(TSetupForm& dialog, const std::function<void()>& typing, Answer how) {
  // A zero-delay timer fires only once exec() has started its modal loop, so the dialog is already
  // visible; typing is copied into the lambda because the caller's function object may be gone by
  // then, while the dialog itself must outlive the timer.
  QTimer::singleShot(0, &dialog, [&dialog, typing, how] {
    // A step that fails below must not leave the test waiting on the dialog.
    struct Closer {
      TSetupForm& d;
      ~Closer() {
        if (d.isVisible()) d.done(-1);
      }
    } closer{dialog};
    QVERIFY(dialog.isVisible());
    if (typing) typing();
    // Access keys reach the dialog only while it is the active window, so it is activated first
    // and the test waits for that.
    if (how == AltO || how == AltC) {
      dialog.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }
    switch (how) {
      // OK ends exec() with 1; Cancel and the close box end it with 2, as modalResults_data lists.
      case PressOK: QTest::mouseClick(dialog.BtnOK, Qt::LeftButton); break;
      case PressCancel: QTest::mouseClick(dialog.BtnCancel, Qt::LeftButton); break;
      case CloseBox: dialog.close(); break;
      case EnterThenEscape:
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(dialog.isVisible());  // no button is the default
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        break;
      // An access key clicks its button a moment later, as a click would look.
      case AltO:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY(!dialog.isVisible());
        break;
      case AltC:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!dialog.isVisible());
        break;
    }
  });
}

}  // namespace

// Lets Answer serve as a test-data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Answer)

class TestSetupForm : public QObject {
  Q_OBJECT
 private slots:
  void form();
  void controls_data();
  void controls();
  void tabOrder();
  void modalResults_data();
  void modalResults();
  void opensBelowTheWindowWithSyncedValues();
  void input_data();
  void input();
  void okWithoutChangesKeepsTheName_data();
  void okWithoutChangesKeepsTheName();
  void focusedButtonTakesEnterAndSpace_data();
  void focusedButtonTakesEnterAndSpace();
  void cancelledTextIsNotShownAgain();
  void nameStopsAtTheLimit_data();
  void nameStopsAtTheLimit();
};

void TestSetupForm::form() {
  TSetupForm dialog;
  QCOMPARE(dialog.windowTitle(), shown("設定"));
  QCOMPARE(dialog.size(), QSize(286 - 8, 190 - 27));
  // The font name is compared in its display form, through the same conversion shown applies.
  QCOMPARE(dialog.font().family(), shown("ＭＳ Ｐゴシック"));
  QCOMPARE(dialog.font().pixelSize(), 12);
  // Minimize and close are offered; maximize is not.
  QVERIFY(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
  QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
  QCOMPARE(dialog.PanelOption->frameShadow(), QFrame::Sunken);
  // Neither button is default or auto-default, which is why Enter in an edit presses nothing (see
  // focusedButtonTakesEnterAndSpace).
  for (QPushButton* b : {dialog.BtnOK, dialog.BtnCancel}) {
    QVERIFY(!b->isDefault());
    QVERIFY(!b->autoDefault());
  }
  QCOMPARE(dialog.BtnOK->text(), QStringLiteral("&OK"));
  QCOMPARE(dialog.BtnCancel->text(), QStringLiteral("&Cancel"));
  // The host and port edits take any text; a bad port is caught only when OK is handled, as the
  // error rows of input_data show.
  for (QLineEdit* e : {dialog.EditHostAddress, dialog.EditPort}) {
    QVERIFY(!e->validator());
    QVERIFY(e->inputMask().isEmpty());
  }
}

void TestSetupForm::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("caption");

  const QString form = "SetupForm", panel = "PanelOption";
  // Each geometry is relative to the parent named in its row: labels and edits sit in PanelOption,
  // while the panel and both buttons sit in the form.
  QTest::newRow("PanelOption") << panel << form << QRect(4, 12, 269, 101) << QString();
  QTest::newRow("LabelUsername") << "LabelUsername" << panel << QRect(8, 12, 57, 20) << shown("名　　前");
  QTest::newRow("LabelHostAddress") << "LabelHostAddress" << panel << QRect(8, 40, 45, 20)
                                    << shown("アドレス");
  QTest::newRow("LabelPort") << "LabelPort" << panel << QRect(8, 68, 49, 20) << shown("ﾎﾟｰﾄ番号");
  QTest::newRow("EditUserName") << "EditUserName" << panel << QRect(64, 12, 181, 20) << QString();
  QTest::newRow("EditHostAddress") << "EditHostAddress" << panel << QRect(64, 40, 181, 20) << QString();
  QTest::newRow("EditPort") << "EditPort" << panel << QRect(64, 68, 77, 20) << QString();
  QTest::newRow("BtnOK") << "BtnOK" << form << QRect(64, 128, 65, 25) << "&OK";
  QTest::newRow("BtnCancel") << "BtnCancel" << form << QRect(152, 128, 65, 25) << "&Cancel";
}

void TestSetupForm::controls() {
  QFETCH(QString, name);
  QFETCH(QString, parent);
  QFETCH(QRect, geometry);
  QFETCH(QString, caption);
  TSetupForm dialog;
  auto* w = dialog.findChild<QWidget*>(name);
  QVERIFY(w);
  QCOMPARE(w->parentWidget()->objectName(), parent);
  QCOMPARE(w->geometry(), geometry);
  if (auto* label = qobject_cast<QLabel*>(w)) {
    QCOMPARE(label->text(), caption);
    // Only labels have a caption and a vertical alignment to check; other widgets are checked for
    // parent and geometry alone.
    QCOMPARE(label->alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
  }
}

void TestSetupForm::tabOrder() {
  TSetupForm dialog;
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  // Focus starts on BtnOK.
  QCOMPARE(dialog.focusWidget(), dialog.BtnOK);
  const QList<QWidget*> order = {dialog.BtnCancel, dialog.EditUserName, dialog.EditHostAddress,
                                 dialog.EditPort, dialog.BtnOK};
  QWidget* w = dialog.BtnOK;
  for (QWidget* next : order) {
    // Widgets without TabFocus, such as the labels and the panel, are skipped just as Tab skips
    // them; from OK the walk must visit Cancel, then the three edits in order, then come back to
    // OK.
    do w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus));
    QCOMPARE(w, next);
  }
}

void TestSetupForm::modalResults_data() {
  QTest::addColumn<Answer>("how");
  QTest::addColumn<int>("result");
  QTest::newRow("OK") << PressOK << 1;
  QTest::newRow("Cancel") << PressCancel << 2;
  QTest::newRow("close box") << CloseBox << 2;
  QTest::newRow("Enter does nothing, Escape cancels") << EnterThenEscape << 2;
  QTest::newRow("Alt+O") << AltO << 1;
  QTest::newRow("Alt+C") << AltC << 2;
}

void TestSetupForm::modalResults() {
  QFETCH(Answer, how);
  QFETCH(int, result);
  TSetupForm dialog;
  // With no typing step, the dialog is answered as soon as it opens.
  answer(dialog, nullptr, how);
  QCOMPARE(dialog.exec(), result);
  QVERIFY(!dialog.isVisible());
}

void TestSetupForm::opensBelowTheWindowWithSyncedValues() {
  PlayerState state;
  state.UserName = "field";
  state.HostAddress = "10.0.0.1";
  state.Port = -8;
  FakeSettingsWindow window;
  window.top = 300;
  window.left = -40;
  window.name = sjis("表示");
  window.host = "10.0.0.2";
  TSetupForm dialog;
  QPoint pos;
  QStringList texts;
  answer(
      dialog,
      [&] {
        pos = dialog.pos();
        texts = {dialog.EditUserName->text(), dialog.EditHostAddress->text(), dialog.EditPort->text()};
      },
      PressCancel);

  settings::MenuInputClick(state, window, dialog);

  // The dialog opens at the window's left and 30 pixels below its top: left -40, top 300 + 30 =
  // 330.
  QCOMPARE(pos, QPoint(-40, 330));
  // The name and address edits are filled from the captions, through the sync, not from the
  // state's "field" name; the port comes from the state as text.
  QCOMPARE(texts, QStringList({shown("表示"), "10.0.0.2", "-8"}));
  // Cancel keeps what the sync took from the captions, and nothing else.
  QCOMPARE(state.UserName, sjis("表示"));
  QCOMPARE(state.HostAddress, QByteArray("10.0.0.2"));
  QCOMPARE(state.Port, -8);
}

void TestSetupForm::input_data() {
  QTest::addColumn<QString>("typedName");  // a null text leaves the edit alone
  QTest::addColumn<QString>("typedHost");
  QTest::addColumn<QString>("typedPort");
  QTest::addColumn<Answer>("how");
  QTest::addColumn<QByteArray>("error");  // empty: the command succeeds
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<QByteArray>("host");
  QTest::addColumn<int>("port");
  QTest::addColumn<QByteArray>("nameCaption");
  QTest::addColumn<QByteArray>("hostCaption");
  // Before each row: name "Nodu", address "127.0.0.1", port 1000, in the
  // state and in the captions.

  const QString same;  // untouched
  const QByteArray ok;
  // same is a null QString, which input() skips, while "" in later rows is empty but not null and
  // clears the edit; ok, an empty error, means the command succeeds.
  QTest::newRow("OK without changes")
      << same << same << same << PressOK << ok << QByteArray("Nodu") << QByteArray("127.0.0.1") << 1000
      << QByteArray("Nodu") << QByteArray("127.0.0.1");
  // Leading blanks and a plus sign are accepted: " +2001" stores 2001.
  QTest::newRow("OK with new values")
      << shown("花子") << "10.0.0.7" << " +2001" << PressOK << ok << sjis("花子") << QByteArray("10.0.0.7")
      << 2001 << sjis("花子") << QByteArray("10.0.0.7");
  QTest::newRow("OK with an empty name and address")
      << "" << "" << "0" << PressOK << ok << QByteArray() << QByteArray() << 0 << QByteArray()
      << QByteArray();
  // A $ prefix marks hexadecimal: $7D1 is 2001.
  QTest::newRow("port in hexadecimal")
      << same << same << "$7D1" << PressOK << ok << QByteArray("Nodu") << QByteArray("127.0.0.1") << 2001
      << QByteArray("Nodu") << QByteArray("127.0.0.1");
  QTest::newRow("port above 65535 kept")
      << same << same << "70000" << PressOK << ok << QByteArray("Nodu") << QByteArray("127.0.0.1")
      << 70000 << QByteArray("Nodu") << QByteArray("127.0.0.1");
  QTest::newRow("port abc")
      << "Taro" << "10.0.0.7" << "abc" << PressOK << sjis("'abc' は整数ではありません")
      << QByteArray("Taro") << QByteArray("10.0.0.7") << 1000 << QByteArray("Nodu")
      << QByteArray("127.0.0.1");
  // Trailing blanks, full-width digits and an empty text are all rejected, and the typed text is
  // quoted in the message.
  QTest::newRow("port with a trailing space")
      << same << same << "2001 " << PressOK << sjis("'2001 ' は整数ではありません") << QByteArray("Nodu")
      << QByteArray("127.0.0.1") << 1000 << QByteArray("Nodu") << QByteArray("127.0.0.1");
  QTest::newRow("port in full-width digits")
      << same << same << shown("２００１") << PressOK << sjis("'２００１' は整数ではありません")
      << QByteArray("Nodu") << QByteArray("127.0.0.1") << 1000 << QByteArray("Nodu")
      << QByteArray("127.0.0.1");
  QTest::newRow("empty port")
      << same << same << "" << PressOK << sjis("'' は整数ではありません") << QByteArray("Nodu")
      << QByteArray("127.0.0.1") << 1000 << QByteArray("Nodu") << QByteArray("127.0.0.1");
  // A character CP932 cannot encode appears as ? in the quoted text.
  QTest::newRow("port with a character CP932 lacks")
      << same << same << QString::fromUtf8("1\xF0\x9F\x98\x80") << PressOK
      << sjis("'1?' は整数ではありません") << QByteArray("Nodu") << QByteArray("127.0.0.1") << 1000
      << QByteArray("Nodu") << QByteArray("127.0.0.1");
  // A name or address that does not encode stops the command before anything is stored, so even
  // the typed address and port are dropped.
  QTest::newRow("name with a character CP932 lacks")
      << QString::fromUtf8("Taro\xF0\x9F\x98\x80") << "10.0.0.7" << "2001" << PressOK
      << sjis("名前に使えない文字が含まれています") << QByteArray("Nodu") << QByteArray("127.0.0.1") << 1000
      << QByteArray("Nodu") << QByteArray("127.0.0.1");
  QTest::newRow("address with a character CP932 lacks")
      << "Taro" << QString::fromUtf8("10.0.0.\xC3\xA9") << "2001" << PressOK
      << sjis("アドレスに使えない文字が含まれています") << QByteArray("Nodu") << QByteArray("127.0.0.1")
      << 1000 << QByteArray("Nodu") << QByteArray("127.0.0.1");
  // The name takes what the opponent sees, ten bytes; the address has no
  // length limit (Qt's default would cut at 32,767).
  QTest::newRow("name of 40,000 characters")
      << QString(40000, u'n') << same << same << PressOK << ok << QByteArray(10, 'n')
      << QByteArray("127.0.0.1") << 1000 << QByteArray(10, 'n') << QByteArray("127.0.0.1");
  // The address and port edits have no length cut: 40,000 h's reach both the state and the
  // caption.
  QTest::newRow("address of 40,000 characters")
      << same << QString(40000, u'h') << same << PressOK << ok << QByteArray("Nodu")
      << QByteArray(40000, 'h') << 1000 << QByteArray("Nodu") << QByteArray(40000, 'h');
  // 39,999 blanks and a 7 make 40,000 characters; the whole text reaches the parser, which skips
  // the blanks and stores 7.
  QTest::newRow("port after 39,999 blanks")
      << same << same << QString(39999, u' ') + "7" << PressOK << ok << QByteArray("Nodu")
      << QByteArray("127.0.0.1") << 7 << QByteArray("Nodu") << QByteArray("127.0.0.1");
  // Cancel and the close box discard every typed value; the state and captions keep their starting
  // values.
  QTest::newRow("Cancel")
      << "Taro" << "10.0.0.7" << "2001" << PressCancel << ok << QByteArray("Nodu")
      << QByteArray("127.0.0.1") << 1000 << QByteArray("Nodu") << QByteArray("127.0.0.1");
  QTest::newRow("close box")
      << "Taro" << "10.0.0.7" << "2001" << CloseBox << ok << QByteArray("Nodu") << QByteArray("127.0.0.1")
      << 1000 << QByteArray("Nodu") << QByteArray("127.0.0.1");
}

void TestSetupForm::input() {
  QFETCH(QString, typedName);
  QFETCH(QString, typedHost);
  QFETCH(QString, typedPort);
  QFETCH(Answer, how);
  QFETCH(QByteArray, error);
  QFETCH(QByteArray, name);
  QFETCH(QByteArray, host);
  QFETCH(int, port);
  QFETCH(QByteArray, nameCaption);
  QFETCH(QByteArray, hostCaption);

  PlayerState state;
  state.UserName = "Nodu";
  state.HostAddress = "127.0.0.1";
  state.Port = 1000;
  FakeSettingsWindow window;
  window.name = state.UserName;
  window.host = state.HostAddress;
  TSetupForm dialog;
  answer(
      dialog,
      [&] {
        // Each edit is cleared by selecting all and pressing Delete, then given its text in one
        // insert, so the edit's own limits apply as they would to typing or pasting.
        const std::pair<QLineEdit*, QString> typing[] = {
            {dialog.EditUserName, typedName}, {dialog.EditHostAddress, typedHost},
            {dialog.EditPort, typedPort}};
        for (const auto& [edit, text] : typing) {
          if (text.isNull()) continue;
          edit->selectAll();
          QTest::keyClick(edit, Qt::Key_Delete);
          edit->insert(text);  // as typed or pasted
        }
      },
      how);

  QByteArray raised;
  try {
    // MenuInputClick runs the dialog's exec(), which the answer timer ends; any error is thrown
    // after the dialog has closed, as the visibility check below expects.
    settings::MenuInputClick(state, window, dialog);
  } catch (const CommandError& e) {
    raised = e.message();
  }

  QCOMPARE(raised, error);
  QVERIFY(!dialog.isVisible());
  QCOMPARE(state.UserName, name);
  QCOMPARE(state.HostAddress, host);
  QCOMPARE(state.Port, port);
  QCOMPARE(window.name, nameCaption);
  QCOMPARE(window.host, hostCaption);
}

void TestSetupForm::okWithoutChangesKeepsTheName_data() {
  QTest::addColumn<QByteArray>("name");
  // A name from a hand-edited file may hold bytes that do not decode; an OK
  // without changes must store them as they were, not fail or mangle them.
  QTest::newRow("bytes that do not decode") << sjis("太") + "\xFF\x81";
  // Nor may the edit cut a long one short.
  QTest::newRow("40,000 bytes") << QByteArray(40000, 'n');
}

void TestSetupForm::okWithoutChangesKeepsTheName() {
  QFETCH(QByteArray, name);
  PlayerState state;
  state.UserName = name;
  state.HostAddress = "127.0.0.1";
  state.Port = 1000;
  FakeSettingsWindow window;
  window.name = name;
  window.host = "127.0.0.1";
  TSetupForm dialog;
  answer(dialog, nullptr, PressOK);

  settings::MenuInputClick(state, window, dialog);

  // Both the state and the name caption must come back byte for byte.
  QCOMPARE(state.UserName, name);
  QCOMPARE(window.name, name);
}

void TestSetupForm::cancelledTextIsNotShownAgain() {
  PlayerState state;
  state.UserName = "Nodu";
  state.Port = 1000;
  FakeSettingsWindow window;
  window.name = "Nodu";
  window.host = "";
  TSetupForm dialog;
  // The same dialog is opened twice; the second opening refills the edits from the name caption,
  // so text typed before the Cancel must not reappear.
  answer(dialog, [&] { dialog.EditUserName->setText("typed"); }, PressCancel);
  settings::MenuInputClick(state, window, dialog);

  QString seen;
  answer(dialog, [&] { seen = dialog.EditUserName->text(); }, PressCancel);
  settings::MenuInputClick(state, window, dialog);
  QCOMPARE(seen, QStringLiteral("Nodu"));
}

void TestSetupForm::focusedButtonTakesEnterAndSpace_data() {
  QTest::addColumn<QString>("focus");
  QTest::addColumn<int>("key");
  // 1 and 2 are the OK and Cancel results.
  QTest::addColumn<int>("result");  // 0: the dialog stays open
  QTest::newRow("OK, Return") << "BtnOK" << int(Qt::Key_Return) << 1;
  QTest::newRow("OK, keypad Enter") << "BtnOK" << int(Qt::Key_Enter) << 1;
  QTest::newRow("OK, Space") << "BtnOK" << int(Qt::Key_Space) << 1;
  QTest::newRow("Cancel, Return") << "BtnCancel" << int(Qt::Key_Return) << 2;
  QTest::newRow("Cancel, keypad Enter") << "BtnCancel" << int(Qt::Key_Enter) << 2;
  QTest::newRow("Cancel, Space") << "BtnCancel" << int(Qt::Key_Space) << 2;
  // Neither button is the default: Enter in an edit presses nothing.
  QTest::newRow("name edit, Return") << "EditUserName" << int(Qt::Key_Return) << 0;
  QTest::newRow("address edit, Return") << "EditHostAddress" << int(Qt::Key_Return) << 0;
  QTest::newRow("port edit, keypad Enter") << "EditPort" << int(Qt::Key_Enter) << 0;
}

void TestSetupForm::focusedButtonTakesEnterAndSpace() {
  QFETCH(QString, focus);
  QFETCH(int, key);
  QFETCH(int, result);
  TSetupForm dialog;
  bool stayedOpen = false;
  QTimer::singleShot(0, &dialog, [&] {
    struct Closer {
      TSetupForm& d;
      ~Closer() {
        if (d.isVisible()) d.done(-1);
      }
    } closer{dialog};
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* w = dialog.findChild<QWidget*>(focus);
    QVERIFY(w);
    w->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), w);
    // Keypad Enter carries the keypad modifier, as a real keypad sends it.
    const Qt::KeyboardModifiers modifiers =
        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    // As the keyboard sends it: to the focused control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    if (result == 0) {
      // A short wait gives any delayed click time to close the dialog before the check; the Cancel
      // click then ends exec() with 2.
      QTest::qWait(50);
      stayedOpen = dialog.isVisible();
      QTest::mouseClick(dialog.BtnCancel, Qt::LeftButton);
    }
  });
  // exec() returns the result the key chose, or 2 from the Cancel click when the key did nothing.
  const int got = dialog.exec();
  if (result == 0) {
    QVERIFY(stayedOpen);
    QCOMPARE(got, 2);
  } else {
    QCOMPARE(got, result);
  }
}


void TestSetupForm::nameStopsAtTheLimit_data() {
  QTest::addColumn<QString>("before");  // the name the dialog was filled with
  QTest::addColumn<int>("at");          // where the player types or pastes
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("pasted");     // all at once rather than key by key
  QTest::addColumn<QString>("shown");
  const QString none;
  // The name edit takes at most TSetupForm::NameBytes of CP932, ten here: of eleven letters, ten
  // are kept.
  QTest::newRow("letters stop at ten") << none << 0 << "Christopher" << false << "Christophe";
  // Full-width katakana take two bytes each: five fit in ten, and a sixth would make twelve.
  QTest::newRow("two bytes each") << none << 0 << shown("コンピュータ") << false << shown("コンピュー");
  // abc takes 3 bytes and three katakana 6 more, 9 in all; the next would make 11, so input stops
  // one byte short rather than splitting a character.
  QTest::newRow("a character that would cross the limit")
      << none << 0 << shown("abcコンピュータ") << false << shown("abcコンピ");
  // Half-width katakana and their sound marks take one byte each: of eleven characters, ten are
  // kept.
  QTest::newRow("half-width katakana, one byte each")
      << none << 0 << shown("ﾊﾟﾙﾎﾞﾌﾟﾚｲﾔｰ") << false << shown("ﾊﾟﾙﾎﾞﾌﾟﾚｲﾔ");
  QTest::newRow("pasted") << none << 0 << "Christopher Robin" << true << "Christophe";
  // Pasting between a and b leaves 8 bytes for the paste, so only four two-byte characters go in,
  // ahead of b.
  QTest::newRow("pasted in the middle") << "ab" << 1 << shown("コンピュータ") << true
                                        << shown("aコンピュb");
  // A name already longer than ten bytes is shown whole but takes no more: typing at its end or
  // pasting in its middle changes nothing.
  QTest::newRow("a longer name from the file cannot grow")
      << "Christopher" << 11 << "s" << false << "Christopher";
  QTest::newRow("nor take more in the middle") << "Christopher" << 5 << "xyz" << true
                                               << "Christopher";
}

void TestSetupForm::nameStopsAtTheLimit() {
  QFETCH(QString, before);
  QFETCH(int, at);
  QFETCH(QString, typed);
  QFETCH(bool, pasted);
  QFETCH(QString, shown);
  TSetupForm dialog;
  // fill takes CP932 bytes, so the display text is converted back first; fromDisplay's optional
  // result is dereferenced because every row's text encodes.
  dialog.fill(*codec::fromDisplay(before), "127.0.0.1", "1000");
  QCOMPARE(dialog.EditUserName->text(), before);  // shown whole, however long
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  dialog.EditUserName->setFocus();
  dialog.EditUserName->setCursorPosition(at);
  if (pasted) {
    QGuiApplication::clipboard()->setText(typed);
    QTest::keyClick(dialog.EditUserName, Qt::Key_V, Qt::ControlModifier);
  } else {
    // One character at a time, as an input method commits Japanese.
    for (const QChar c : typed) {
      QInputMethodEvent commit;
      commit.setCommitString(QString(c));
      QApplication::sendEvent(dialog.EditUserName, &commit);
    }
  }
  QCOMPARE(dialog.EditUserName->text(), shown);
  // textOf gives the edit's text as CP932 bytes; it may exceed NameBytes only when the text is
  // still the longer name the dialog started with.
  QVERIFY(dialog.textOf(dialog.EditUserName)->size() <= TSetupForm::NameBytes ||
          shown == before);
}

// QTEST_MAIN, rather than the GUI-less form, because dialogs, focus, the clipboard and window
// activation need a full application.
QTEST_MAIN(TestSetupForm)
#include "test_setup_form.moc"
