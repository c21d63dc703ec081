// The main window as the player first sees it, the two display sizes, the
// status bar's panels in each, the card's cells, the Exit paths, and failing
// commands.
#include <QAction>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "app/about_form.h"
#include "base/codec.h"
#include "base/command_error.h"
#include "app/main_form.h"
#include "common/recording_boxes.h"
#include "settings/settings_file.h"
#include "settings/setup_form.h"

// Each slot builds its own TMainForm over a RecordingBoxes, so any box the window would raise is
// recorded instead of shown modally, and the test can count the boxes and read their text, kind
// and caption. The only state shared between slots is the temporary directory holding the settings
// file.
class TestMainForm : public QObject {
  Q_OBJECT

 private:
  // Lives as long as the test object, so the settings path that initTestCase points into it stays
  // valid for every slot.
  QTemporaryDir dir_;

 private slots:
  void initTestCase();
  void startState();
  void menuTree_data();
  void menuTree();
  void fontsResolveToInstalledJapaneseFonts();
  void displaySizes_data();
  void displaySizes();
  void countsInViewInBothSizes();
  void buildCellsOnceKeepsCounts();
  void cellsFollowDisplaySize();
  void cellDoubleClickReachesHandler();
  void exitWithoutRoleClosesWindow();
  void closeBoxClosesWindow();
  void errorBoxText_data();
  void errorBoxText();
  void failingCommandShowsErrorBoxAndWindowGoesOn();
  void applicationTitle_data();
  void applicationTitle();
  void aboutDialogIsReusedWhereLeft();
  void dialogsMadeOnFirstUse();
  void syncFromLabels();
};

void TestMainForm::initTestCase() {
  // No settings file: every window starts from the defaults.
  QVERIFY(dir_.isValid());
  // QtTest runs initTestCase before any other slot, so every TMainForm below is built after this
  // call and reads a settings file that does not exist yet, which gives the default name, address
  // and port.
  settings::setSettingsFilePath(dir_.filePath("Palvo.ini"));
}

void TestMainForm::startState() {
  RecordingBoxes boxes;
  TMainForm form(boxes);
  // The comparison is exact, so the two spaces between the words are part of the expected title.
  QCOMPARE(form.windowTitle(), QStringLiteral("Palvo  Nodu"));
  QVERIFY(!form.MenuStart->isEnabled());
  QVERIFY(!form.MenuRead->isVisible());
  QVERIFY(!form.MenuSep31->isVisible());
  QVERIFY(!form.MenuLarge->isChecked());
  QVERIFY(!form.MenuOya->isChecked());
  QVERIFY(!form.MenuKo->isChecked());
  // The panels start empty. The win counts only appear once the cells are built, as
  // buildCellsOnceKeepsCounts shows with BuildCells writing "0" into panels 2 and 3.
  for (int i = 0; i < StatusBar::PanelCount; ++i) QVERIFY(form.StatusBar1->text(i).isEmpty());
  // The panels fill the normal client area's 172 pixels, the counts within.
  int width = 0;
  for (int i = 0; i < StatusBar::PanelCount; ++i) width += form.StatusBar1->panelWidth(i);
  // In the normal size the client area is 172 pixels wide, as countsInViewInBothSizes also checks,
  // so the panel widths must add up to exactly that with no gap and no overflow.
  QCOMPARE(width, 172);
  QVERIFY(form.StatusBar1->panelWidth(3) > 0);
  // Panels 2 and 3 hold the own and opponent win counts (see their tool tips below) and are
  // centred. Panel 0 holds the game text and starts at the left.
  QCOMPARE(form.StatusBar1->panelAlignment(2), Qt::AlignHCenter);
  QCOMPARE(form.StatusBar1->panelAlignment(3), Qt::AlignHCenter);
  QCOMPARE(form.StatusBar1->panelAlignment(0), Qt::AlignLeft);
  // The card panel shows only its olive colour: no cells yet.
  QVERIFY(form.CardCells().isEmpty());
  QVERIFY(!form.state.CardBuilt);
  QCOMPARE(form.PanelLeft->palette().color(QPalette::Window), QColor(128, 128, 0));
  // Before BuildCells the only label on the panel is the template. After BuildCells the panel
  // holds 25 CellLabel children.
  QCOMPARE(form.PanelLeft->findChildren<QLabel*>().size(), 1);  // the hidden template
  QVERIFY(!form.LNumber->isVisibleTo(&form));
  QVERIFY(!form.LabelHostAddress->isVisibleTo(&form));
  QCOMPARE(form.state.Role, Role::None);
  QCOMPARE(form.state.OwnWins, 0);
  QCOMPARE(form.state.OpponentWins, 0);
  for (int i = 0; i < CellCount; ++i) {
    QCOMPARE(form.state.CardNumbers[i], 0);
    QCOMPARE(form.state.CardMarks[i], 0);
  }
  // Without the maximise hint the player cannot stretch the window past the two fixed sizes that
  // Large switches between.
  QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
  QCOMPARE(form.LabelTitle->palette().color(QPalette::WindowText), QColor(0, 128, 128));
  QVERIFY(boxes.shown.isEmpty());
}

void TestMainForm::menuTree_data() {
  QTest::addColumn<QString>("menu");
  QTest::addColumn<QStringList>("items");
  // Separators show as "-".
  QTest::newRow("操作") << "操作(&O)" << QStringList{"開始(&S)", "-", "ﾊﾞｰｼﾞｮﾝ(&A)", "-", "終了(&X)"};
  QTest::newRow("通信") << "通信(&C)"
                      << QStringList{"親になる(後攻)(&S)", "子になる(先行)(&C)", "コンピュータと対戦(&P)",
                                     "コンピュータの強さ(&L)", "切断(&D)", "-",
                                     "メッセージ(&M)",
                                     "-", "接続先を表示(&W)", "親を探す(&F)", "ブラウザで招待(&B)"};
  QTest::newRow("設定") << "設定(&S)"
                      << QStringList{"読み込み(&R)", "-", "入力(&I)...", "-", "保存(&S)", "-", "表示大(&L)"};
}

void TestMainForm::menuTree() {
  QFETCH(QString, menu);
  QFETCH(QStringList, items);
  RecordingBoxes boxes;
  TMainForm form(boxes);
  QMenu* found = nullptr;
  for (QAction* a : form.menuBar()->actions())
    if (a->text() == menu) found = a->menu();
  QVERIFY2(found, qPrintable(menu));
  QStringList captions;
  for (QAction* a : found->actions()) {
    captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // The desktop's keys for quitting and starting only (test_save_question).
    if (a != form.MenuExit && a != form.MenuStart) QVERIFY(a->shortcut().isEmpty());
  }
  QCOMPARE(captions, items);
}

void TestMainForm::fontsResolveToInstalledJapaneseFonts() {
  RecordingBoxes boxes;
  TMainForm form(boxes);
  // QFontInfo reports the family actually resolved, not the one requested. On a machine without
  // these fonts the test fails instead of passing on a fallback font.
  QCOMPARE(QFontInfo(form.font()).family(), QStringLiteral("IPAPGothic"));
  QCOMPARE(QFontInfo(form.LabelTitle->font()).family(), QStringLiteral("IPAPGothic"));
  QCOMPARE(QFontInfo(form.LabelName->font()).family(), QStringLiteral("IPAPMincho"));
  QVERIFY(form.LabelTitle->font().bold());
  QVERIFY(form.LabelName->font().bold());
  // The form's font is set in pixels, while the labels are compared in points in displaySizes.
  QCOMPARE(form.font().pixelSize(), 12);
}

void TestMainForm::displaySizes_data() {
  // switches counts how many times Large is triggered. Odd counts end in the large size and even
  // counts in the normal size; for example, 3 gives normal, large, normal, large.
  QTest::addColumn<int>("switches");
  QTest::addColumn<QSize>("window");
  QTest::addColumn<QRect>("title");
  QTest::addColumn<QRect>("name");
  QTest::addColumn<QRect>("panel");
  QTest::addColumn<int>("labelPoints");
  QTest::addColumn<int>("statusTop");
  QTest::newRow("normal, as created") << 0 << QSize(180, 250) << QRect(8, 2, 53, 15)
                                      << QRect(96, 2, 60, 15) << QRect(7, 20, 156, 156) << 12 << 182;
  QTest::newRow("large") << 1 << QSize(330, 420) << QRect(15, 6, 115, 30) << QRect(172, 6, 130, 30)
                         << QRect(15, 40, 290, 290) << 24 << 352;
  // The title label comes back 55 pixels wide, not 53.
  QTest::newRow("normal, switched back") << 2 << QSize(180, 250) << QRect(8, 2, 55, 15)
                                         << QRect(96, 2, 60, 15) << QRect(7, 20, 156, 156) << 12 << 182;
  // A third switch gives the same large geometry as the first, so the large layout does not depend
  // on what came before it.
  QTest::newRow("large again") << 3 << QSize(330, 420) << QRect(15, 6, 115, 30)
                               << QRect(172, 6, 130, 30) << QRect(15, 40, 290, 290) << 24 << 352;
}

void TestMainForm::displaySizes() {
  QFETCH(int, switches);
  QFETCH(QSize, window);
  QFETCH(QRect, title);
  QFETCH(QRect, name);
  QFETCH(QRect, panel);
  QFETCH(int, labelPoints);
  QFETCH(int, statusTop);
  RecordingBoxes boxes;
  TMainForm form(boxes);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // The odd size is set only when Large will be triggered. The layouts expected in the rows then
  // show that each switch sets the size itself and ignores the size the window had before. The
  // untouched row checks the window exactly as it was created.
  if (switches > 0) form.resize(400, 100);  // whatever the player dragged it to
  for (int i = 0; i < switches; ++i) form.MenuLarge->trigger();
  // The checked state follows the parity of the trigger count: 1 and 3 are checked, 2 is not.
  QCOMPARE(form.MenuLarge->isChecked(), switches % 2 == 1);
  QCOMPARE(QSize(form.outerWidth(), form.outerHeight()), window);
  QCOMPARE(form.LabelTitle->geometry(), title);
  QCOMPARE(form.LabelName->geometry(), name);
  QCOMPARE(form.PanelLeft->geometry(), panel);
  QCOMPARE(form.LabelTitle->font().pointSize(), labelPoints);
  QCOMPARE(form.LabelName->font().pointSize(), labelPoints);
  QCOMPARE(form.StatusBar1->geometry().top(), statusTop);
  QCOMPARE(form.StatusBar1->width(), window.width() - TMainForm::FrameWidth);
  // Font names and colours stay as created.
  QCOMPARE(QFontInfo(form.LabelName->font()).family(), QStringLiteral("IPAPMincho"));
  // LNumber stays hidden in both sizes.
  QVERIFY(!form.LNumber->isVisibleTo(&form));
}

// The win counts lie inside the window in either size and show their
// digits; in the large size a word says whose each is, and the tool tips say
// it in either. A text too long for its panel ends in "…" and shows whole in
// the tool tip.
void TestMainForm::countsInViewInBothSizes() {
  RecordingBoxes boxes;
  TMainForm form(boxes);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.game.startGame();  // the cells, and both counts at "0"
  form.setStatusText(StatusPanel::OwnWins, "12");
  StatusBar* bar = form.StatusBar1;
  // Dark pixels in the panel's text area.
  const auto ink = [&](int panel) {
    const QImage image = bar->grab().toImage();
    const QRect area = bar->panelRect(panel).adjusted(2, 4, -4, -2);
    int dark = 0;
    for (int x = area.left(); x <= area.right(); ++x)
      for (int y = area.top(); y <= area.bottom(); ++y) dark += qGray(image.pixel(x, y)) < 96;
    return dark;
  };
  // The first pass checks the normal size. The second pass triggers Large once, so it runs in the
  // large size.
  for (const bool large : {false, true}) {
    if (large) form.MenuLarge->trigger();
    QCOMPARE(bar->large(), large);
    QCOMPARE(form.clientArea()->width(), large ? 322 : 172);
    for (int panel : {2, 3}) {
      // A count whose right edge lay past the client width would be clipped by the window. The
      // panel index goes into the failure message.
      QVERIFY2(bar->panelRect(panel).right() < form.clientArea()->width(), qPrintable(QString::number(panel)));
      QVERIFY(!bar->elided(panel));
      QVERIFY(ink(panel) > 0);
    }
    // shownText adds a word naming whose count it is, and only in the large size. text(2), checked
    // after the loop, keeps the bare count.
    QCOMPARE(bar->shownText(2), large ? QStringLiteral("自分 12") : QStringLiteral("12"));
    QCOMPARE(bar->shownText(3), large ? QStringLiteral("相手 0") : QStringLiteral("0"));
    QCOMPARE(bar->toolTipText(2), QStringLiteral("自分の勝ち数"));
    QCOMPARE(bar->toolTipText(3), QStringLiteral("相手の勝ち数"));
    // panelAt maps the centre of panel 3 back to index 3, so hovering there finds the opponent's
    // tool tip.
    QCOMPARE(bar->panelAt(bar->panelRect(3).center()), 3);
  }
  // The bare counts are what the panels hold.
  QCOMPARE(bar->text(2), QByteArray("12"));

  // sjis gives the CP932 bytes that the panels store. The bar is still large here, so even the
  // wider panel cannot hold this text.
  const QByteArray longText = sjis("ながいなまえのひとさんの番です。");
  form.setStatusText(StatusPanel::Game, longText);
  QVERIFY(bar->elided(0));  // in the large size too
  QCOMPARE(bar->toolTipText(0), codec::toDisplay(longText));
  form.setStatusText(StatusPanel::Game, sjis("開始"));
  QVERIFY(!bar->elided(0));
  // The tool tip is set only while the text is elided. A text that fits clears it again.
  QCOMPARE(bar->toolTipText(0), QString());
  form.MenuLarge->trigger();
  // The third trigger returns to the normal size, and the word before the count goes with it.
  QCOMPARE(bar->shownText(2), QStringLiteral("12"));
}

void TestMainForm::buildCellsOnceKeepsCounts() {
  RecordingBoxes boxes;
  TMainForm form(boxes);
  // BuildCells works before any game has started. It makes 25 silver, empty, centred cells and
  // writes "0" into both count panels.
  form.BuildCells();
  QCOMPARE(form.CardCells().size(), 25);
  QVERIFY(form.state.CardBuilt);
  QCOMPARE(form.StatusBar1->text(2), QByteArray("0"));
  QCOMPARE(form.StatusBar1->text(3), QByteArray("0"));
  for (CellLabel* cell : form.CardCells()) {
    QCOMPARE(cell->parentWidget(), form.PanelLeft);
    QCOMPARE(cell->colour(), CellColour::Silver);
    QCOMPARE(cell->fillColour(), QColor(192, 192, 192));
    QVERIFY(cell->text().isEmpty());
    QCOMPARE(cell->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  }
  const QList<CellLabel*> first = form.CardCells();
  form.setStatusText(StatusPanel::OwnWins, "3");
  form.setStatusText(StatusPanel::OpponentWins, "4");
  // The second call finds the card already built. It keeps the same 25 cells, adds no new
  // children, and leaves the counts 3 and 4 that were set between the calls.
  form.BuildCells();
  QCOMPARE(form.CardCells(), first);
  QCOMPARE(form.PanelLeft->findChildren<CellLabel*>().size(), 25);
  QCOMPARE(form.StatusBar1->text(2), QByteArray("3"));
  QCOMPARE(form.StatusBar1->text(3), QByteArray("4"));
}

void TestMainForm::cellsFollowDisplaySize() {
  RecordingBoxes boxes;
  TMainForm form(boxes);
  // Large before the first game: the cells are created large.
  form.MenuLargeClick();
  form.BuildCells();
  // In the large layout, cell i sits at 10 + 55 × column and 10 + 55 × row. Cell 7 is at column 2,
  // row 1, giving (120, 65). Cell 24 is at column 4, row 4, giving (230, 230).
  QCOMPARE(form.CardCells()[7]->geometry(), QRect(120, 65, 50, 50));
  QCOMPARE(form.CardCells()[24]->geometry(), QRect(230, 230, 50, 50));
  QCOMPARE(form.CardCells()[0]->font().pointSize(), 36);
  form.PanelLeft->setCaption(7, "13");
  form.PanelLeft->setColour(7, CellColour::Blue);
  // Back to normal during a game: numbers and colours stay.
  form.MenuLargeClick();
  // The existing cells are moved and resized rather than rebuilt, so the caption 13 and the blue
  // fill set above survive the switch.
  QCOMPARE(form.CardCells()[7]->geometry(), QRect(64, 34, 28, 28));
  QCOMPARE(form.CardCells()[24]->geometry(), QRect(124, 124, 28, 28));
  QCOMPARE(form.CardCells()[7]->font().pointSize(), 18);
  QCOMPARE(form.CardCells()[7]->text(), QStringLiteral("13"));
  QCOMPARE(form.CardCells()[7]->fillColour(), QColor(0, 0, 255));
  for (int i = 0; i < 25; ++i)
    QCOMPARE(form.CardCells()[i]->pos(), QPoint(4 + (i % 5) * 30, 4 + (i / 5) * 30));
}

void TestMainForm::cellDoubleClickReachesHandler() {
  RecordingBoxes boxes;
  TMainForm form(boxes);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.BuildCells();
  // The double click reaches the game with the clicked cell: without the
  // turn it is refused with a box; on a used cell the other box shows.
  QTest::mouseDClick(form.CardCells()[3], Qt::LeftButton);
  QCOMPARE(boxes.shown.size(), 1);
  // MyTurn starts false, so the game refuses the first double click before it looks at the cell.
  QCOMPARE(boxes.shown[0].text, sjis("　あなたの手番ではありません。　"));
  form.state.MyTurn = true;
  form.state.CardNumbers[3] = 4;
  // The cell now has a number and the opponent's mark. With the turn given, the refusal comes from
  // the cell being used, not from the turn.
  form.state.CardMarks[3] = MarkOpponent;
  // A fresh double click, well after the first one.
  QTest::mouseDClick(form.CardCells()[3], Qt::LeftButton, {}, QPoint(),
                     2 * QApplication::doubleClickInterval());
  QCOMPARE(boxes.shown.size(), 2);
  QCOMPARE(boxes.shown[1].text, sjis("　すでに使用済み　別の場所を選択して下さい。　"));
  QCOMPARE(boxes.shown[1].kind, BoxKind::Question);
}

void TestMainForm::exitWithoutRoleClosesWindow() {
  RecordingBoxes boxes;
  TMainForm form(boxes);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.MenuExit->trigger();
  // With no role and no setting changed since the defaults were loaded, Exit closes the window
  // without any box, neither a confirmation nor the save question.
  QVERIFY(!form.isVisible());
  QVERIFY(boxes.shown.isEmpty());
}

void TestMainForm::closeBoxClosesWindow() {
  RecordingBoxes boxes;
  TMainForm form(boxes);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // close() returns true only when the close event is accepted, so the close box needs no answer
  // here either.
  QVERIFY(form.close());
  QVERIFY(!form.isVisible());
  QVERIFY(boxes.shown.isEmpty());
}

void TestMainForm::errorBoxText_data() {
  QTest::addColumn<QByteArray>("message");
  QTest::addColumn<QByteArray>("shown");
  // Taken together, the rows fix the rule for the full stop. A message gets a '.' unless it is
  // empty or its last byte is '.', '!' or '-'. '!' and '-' sort before '.', while '/', letters and
  // digits sort after it and do get a stop. The double-byte full stop is not counted as one, so it
  // gets a '.' as well.
  QTest::newRow("Japanese ending") << sjis("'abc' は整数ではありません") << sjis("'abc' は整数ではありません.");
  QTest::newRow("ends in a full stop") << QByteArray("Failed.") << QByteArray("Failed.");
  QTest::newRow("ends in a letter") << QByteArray("Failed") << QByteArray("Failed.");
  QTest::newRow("ends in a digit") << QByteArray("port 80") << QByteArray("port 80.");
  QTest::newRow("ends in '!' (sorts before '.')") << QByteArray("Oops!") << QByteArray("Oops!");
  QTest::newRow("ends in '-'") << QByteArray("a-") << QByteArray("a-");
  QTest::newRow("ends in '/' (sorts after '.')") << QByteArray("C:/") << QByteArray("C:/.");
  QTest::newRow("empty") << QByteArray() << QByteArray();
  QTest::newRow("ends in a double-byte full stop") << sjis("失敗。") << sjis("失敗。") + '.';
}

void TestMainForm::errorBoxText() {
  QFETCH(QByteArray, message);
  QFETCH(QByteArray, shown);
  // The global qualifier selects the free function, because this slot has the same name.
  QCOMPARE(::errorBoxText(message), shown);
}

void TestMainForm::failingCommandShowsErrorBoxAndWindowGoesOn() {
  RecordingBoxes boxes;
  TMainForm form(boxes);
  bool after = false;
  // runCommand returns false when the callable throws. The throw ends the lambda before after is
  // set, and the message comes back in an Error box with a full stop added and the application
  // title as its caption.
  QVERIFY(!form.runCommand([&] {
    throw CommandError(sjis("'x' は整数ではありません"));
    after = true;
  }));
  QVERIFY(!after);
  QCOMPARE(boxes.shown.size(), 1);
  QCOMPARE(boxes.shown[0].kind, BoxKind::Error);
  QCOMPARE(boxes.shown[0].text, sjis("'x' は整数ではありません."));
  QCOMPARE(boxes.shown[0].caption, ::applicationTitle());
  // Any other exception is caught at the edge too.
  QVERIFY(!form.runCommand([] { throw std::runtime_error("boom"); }));
  QCOMPARE(boxes.shown.size(), 2);
  QCOMPARE(boxes.shown[1].text, QByteArray("boom."));
  // The window still takes commands.
  form.MenuLarge->trigger();
  QVERIFY(form.MenuLarge->isChecked());
  // This is the large width from displaySizes, so the Large command still works after two
  // failures.
  QCOMPARE(form.outerWidth(), 330);
}

void TestMainForm::applicationTitle_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QByteArray>("title");
  // Across the rows, the title is the file name up to its first dot, with the first letter kept as
  // it is and the rest lowered. For example, PALVO becomes Palvo and pALVO2.bin becomes palvo2.
  QTest::newRow("plain") << "/usr/games/palvo" << QByteArray("palvo");
  QTest::newRow("capitals") << "/opt/PALVO" << QByteArray("Palvo");
  QTest::newRow("cut at first dot") << "/x/Palvo.Game.exe" << QByteArray("Palvo");
  QTest::newRow("mixed") << "/x/pALVO2.bin" << QByteArray("palvo2");
}

void TestMainForm::applicationTitle() {
  QFETCH(QString, path);
  QFETCH(QByteArray, title);
  QCOMPARE(applicationTitleFor(path), title);
}

void TestMainForm::dialogsMadeOnFirstUse() {
  RecordingBoxes boxes;
  TMainForm form(boxes);
  // This lambda counts the setup and about dialogs among all application widgets. Constructing the
  // form must create neither of them.
  auto dialogs = [] {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
      if (qobject_cast<TSetupForm*>(w) || qobject_cast<TAboutForm*>(w)) ++n;
    return n;
  };
  // Nothing the first window does not show.
  QCOMPARE(dialogs(), 0);
  QVERIFY(!form.SetupForm && !form.AboutForm);
  auto cancelWhenOpen = [] {
    // The zero-delay timer fires inside the dialog's modal loop and rejects whatever modal dialog
    // is active. It has to be queued before each click, because the click does not return until
    // the dialog closes.
    QTimer::singleShot(0, [] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
  };
  for (int round = 0; round < 2; ++round) {
    // In the second round these QPointers hold the dialogs made in the first round, so the
    // comparison below proves they are reused. A deleted dialog would null its pointer and fail
    // the comparison.
    const QPointer<TSetupForm> setup(form.SetupForm);
    const QPointer<TAboutForm> about(form.AboutForm);
    cancelWhenOpen();
    form.MenuInputClick();
    cancelWhenOpen();
    form.MenuAboutClick();
    QVERIFY(form.SetupForm && form.AboutForm);
    // Made once, then the same dialogs each time.
    if (round == 1) QVERIFY(setup == form.SetupForm && about == form.AboutForm);
  }
  // Two menu clicks in each of two rounds leave exactly one dialog of each kind.
  QCOMPARE(dialogs(), 2);
}

void TestMainForm::aboutDialogIsReusedWhereLeft() {
  RecordingBoxes boxes;
  TMainForm form(boxes);
  TAboutForm about;
  // The test owns this stack dialog and places it in the form, so the About command opens this
  // instance instead of making its own.
  form.AboutForm = &about;
  QCOMPARE(about.windowTitle(), QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報"));
  QCOMPARE(about.pos(), QPoint(250, 203));
  QCOMPARE(about.LabelVersion->text(), QStringLiteral("Ver 1.10"));
  QCOMPARE(about.LabelSub->text(), QString::fromUtf8("\u3000LAN対応 対戦型"));
  QCOMPARE(about.BtnOK->text(), QStringLiteral("&OK"));
  QVERIFY(!about.LabelNotice->text().isEmpty());
  int shown = 0;
  QPoint openedAt;
  QWidget* focus = nullptr;
  auto pressOkWhenOpen = [&] {
    // The timer uses the dialog as its context, so the callback is dropped if the dialog is
    // destroyed. It runs inside the modal loop and records the opening count, the position and the
    // focus before pressing OK with Space.
    QTimer::singleShot(0, &about, [&] {
      ++shown;
      openedAt = about.pos();
      focus = about.focusWidget();
      about.move(300, 250);  // the player drags it away
      QTest::keyClick(about.BtnOK, Qt::Key_Space);
    });
  };
  pressOkWhenOpen();
  form.MenuAbout->trigger();
  QCOMPARE(shown, 1);
  QCOMPARE(focus, about.BtnOK);
  QVERIFY(about.isModal());
  QVERIFY(!about.isVisible());
  pressOkWhenOpen();
  form.MenuAboutClick();
  QCOMPARE(shown, 2);
  // The second opening happens where the player left the dialog, so the dialog is not moved back
  // to its starting point when it is reopened.
  QCOMPARE(openedAt, QPoint(300, 250));
  // Closing by the close box acts like OK.
  QTimer::singleShot(0, &about, [&] { about.close(); });
  form.MenuAboutClick();
  QVERIFY(!about.isVisible());
  QVERIFY(boxes.shown.isEmpty());
}

void TestMainForm::syncFromLabels() {
  RecordingBoxes boxes;
  TMainForm form(boxes);
  form.state.UserName = "old";
  form.state.HostAddress = "10.0.0.1";
  // No name shown: nothing is copied, not even the address.
  form.LabelHostAddress->setText("192.0.2.7");
  form.SyncFromLabels();
  QCOMPARE(form.state.UserName, QByteArray("old"));
  QCOMPARE(form.state.HostAddress, QByteArray("10.0.0.1"));
  form.LabelName->setText(QString::fromUtf8("太郎"));
  form.SyncFromLabels();
  // Once a name is shown, both the name and the address are copied, and the name is stored as
  // CP932 bytes.
  QCOMPARE(form.state.UserName, sjis("太郎"));
  QCOMPARE(form.state.HostAddress, QByteArray("192.0.2.7"));
}

QTEST_MAIN(TestMainForm)
#include "test_main_form.moc"
