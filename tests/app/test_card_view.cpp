// The card as the player uses it: only the left button's double click picks;
// a dealt card takes the keyboard, with a frame the arrow keys move and Enter
// or Space picking the framed cell; the lines that won are framed until the
// next deal; every number sits inside its cell in both display sizes. The window plays the child against a bare parent
// socket, so each pick is read off the wire.
#include <QImage>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <utility>

#include "app/fonts.h"
#include "app/main_form.h"
#include "base/codec.h"
#include "game/lines.h"
#include "common/recording_boxes.h"
#include "settings/settings_file.h"

namespace {

const QColor Olive(128, 128, 0), White(255, 255, 255), Red(255, 0, 0), Black(0, 0, 0);
const QColor Yellow = CardPanel::winningLineColour();

// A child window connected to a bare parent, its first card dealt.
struct DealtCard {
  QTcpServer parent;
  RecordingBoxes boxes;
  std::unique_ptr<TMainForm> form;
  QTcpSocket* peer = nullptr;
  QByteArray pending;

  bool deal() {
    if (!parent.listen(QHostAddress::LocalHost, 0)) return false;
    form = std::make_unique<TMainForm>(boxes);
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get())) return false;
    form->state.Port = parent.serverPort();
    form->setHostAddressCaption("127.0.0.1");
    form->setNameCaption("Ko");
    form->MenuKo->trigger();
    if (!QTest::qWaitFor([&] { return parent.hasPendingConnections(); }, 5000)) return false;
    peer = parent.nextPendingConnection();
    if (next() != "Name Ko") return false;
    form->MenuStart->trigger();
    return next() == "Open";
  }

  // The next zero-terminated message the parent receives, or "<nothing>".
  QByteArray next(int waitMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!pending.contains('\0') && timer.elapsed() < waitMs) {
      QTest::qWait(10);
      pending += peer->readAll();
    }
    const qsizetype end = pending.indexOf('\0');
    if (end < 0) return "<nothing>";
    const QByteArray message = pending.left(end);
    pending.remove(0, end + 1);
    return message;
  }

  QByteArray sendOf(int index) const {
    return "Send " + QByteArray::number(form->state.CardNumbers[index]);
  }
  QColor colourOf(int index) const {
    return form->CardCells()[index]->fillColour();
  }
};

// The colour just outside a cell's left edge, half-way down: the gap the
// focus frame fills.
QColor leftOf(const QImage& panel, const CellLabel* cell) {
  return panel.pixelColor(cell->x() - 1, cell->y() + cell->height() / 2);
}

}  // namespace

class TestCardView : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    settings::setSettingsFilePath(dir_.filePath("Palvo.ini"));
  }
  void onlyTheLeftButtonPicks_data();
  void onlyTheLeftButtonPicks();
  void dealtCardTakesTheKeyboard();
  void keysMoveTheFrameAndPick_data();
  void keysMoveTheFrameAndPick();
  void frameFollowsTheDisplaySize();
  void winningLineFramedUntilTheNextDeal_data();
  void winningLineFramedUntilTheNextDeal();
  void numbersSitInsideTheirCells_data();
  void numbersSitInsideTheirCells();
  void cellPaintsAsItsLabelWithReadableNumbers_data();
  void cellPaintsAsItsLabelWithReadableNumbers();
};

void TestCardView::onlyTheLeftButtonPicks_data() {
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::addColumn<bool>("picks");
  QTest::newRow("left") << Qt::LeftButton << true;
  QTest::newRow("right") << Qt::RightButton << false;
  QTest::newRow("middle") << Qt::MiddleButton << false;
}

void TestCardView::onlyTheLeftButtonPicks() {
  QFETCH(Qt::MouseButton, button);
  QFETCH(bool, picks);
  DealtCard card;
  QVERIFY(card.deal());
  QTest::mouseDClick(card.form->CardCells()[7], button);
  if (picks) {
    QCOMPARE(card.next(), card.sendOf(7));
    QCOMPARE(card.colourOf(7), Red);
    QVERIFY(!card.form->state.MyTurn);
  } else {
    QCOMPARE(card.next(300), QByteArray("<nothing>"));
    QCOMPARE(card.colourOf(7), White);
    QCOMPARE(card.form->state.CardMarks[7], int32_t(MarkFree));
    QVERIFY(card.form->state.MyTurn);
  }
  QVERIFY(card.boxes.shown.isEmpty());
}

void TestCardView::dealtCardTakesTheKeyboard() {
  RecordingBoxes boxes;
  TMainForm form(boxes);
  form.show();
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  // Cells without a deal (Start with no role) take nothing.
  form.game.startGame();
  QCOMPARE(form.CardCells().size(), 25);
  QCOMPARE(form.PanelLeft->framedIndex(), -1);
  QVERIFY(!form.PanelLeft->frameShown());
  QList<QRect> before;
  for (CellLabel* cell : form.CardCells()) before << cell->geometry();
  const QImage undealt = form.PanelLeft->grab().toImage();
  QCOMPARE(leftOf(undealt, form.CardCells()[0]), Olive);

  form.state.Role = Role::Parent;  // the parent deals on Open, without sending
  form.game.startGame();
  QCOMPARE(form.focusWidget(), form.PanelLeft);
  QVERIFY(form.PanelLeft->hasFocus());
  QCOMPARE(form.PanelLeft->framedIndex(), 0);
  QVERIFY(form.PanelLeft->frameShown());
  const QImage dealt = form.PanelLeft->grab().toImage();
  QCOMPARE(leftOf(dealt, form.CardCells()[0]), Black);
  QCOMPARE(leftOf(dealt, form.CardCells()[2]), Olive);
  // The frame lies in the gaps: every cell keeps its place and its colour
  // up to its edges (where the players' test reads it).
  for (int i = 0; i < 25; ++i) {
    const CellLabel* cell = form.CardCells()[i];
    QCOMPARE(cell->geometry(), before[i]);
    QCOMPARE(dealt.pixelColor(cell->geometry().topLeft()), White);
    QCOMPARE(dealt.pixelColor(cell->geometry().bottomRight()), White);
    QCOMPARE(dealt.pixelColor(cell->x() + 2, cell->y() + cell->height() - 3), White);
  }
  QVERIFY(boxes.shown.isEmpty());
}

void TestCardView::keysMoveTheFrameAndPick_data() {
  QTest::addColumn<QList<int>>("keys");
  QTest::addColumn<int>("framed");
  using K = QList<int>;
  QTest::newRow("no key") << K{} << 0;
  QTest::newRow("stops at the top-left edges") << K{Qt::Key_Up, Qt::Key_Left} << 0;
  QTest::newRow("right") << K{Qt::Key_Right} << 1;
  QTest::newRow("down") << K{Qt::Key_Down} << 5;
  QTest::newRow("stops at the right edge") << K(6, Qt::Key_Right) << 4;
  QTest::newRow("stops at the bottom edge") << K(6, Qt::Key_Down) << 20;
  QTest::newRow("to the far corner") << K(5, Qt::Key_Right) + K(5, Qt::Key_Down) << 24;
  QTest::newRow("round about") << K{Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left,
                                    Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Right}
                               << 8;
  QTest::newRow("other keys do not move it") << K{Qt::Key_Right, Qt::Key_A, Qt::Key_Tab, Qt::Key_Home}
                                             << 1;
  // Keys held with Shift or Ctrl are left to others; a keypad arrow moves it.
  QTest::newRow("with Shift or Ctrl, and on the keypad")
      << K{(Qt::ShiftModifier | Qt::Key_Right).toCombined(),
           (Qt::ControlModifier | Qt::Key_Down).toCombined(),
           (Qt::KeypadModifier | Qt::Key_Down).toCombined()}
      << 5;
}

void TestCardView::keysMoveTheFrameAndPick() {
  QFETCH(QList<int>, keys);
  QFETCH(int, framed);
  DealtCard card;
  QVERIFY(card.deal());
  CardPanel* panel = card.form->PanelLeft;
  QCOMPARE(QApplication::focusWidget(), panel);
  for (int key : keys)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key & ~Qt::KeyboardModifierMask),
                    Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
  QCOMPARE(panel->framedIndex(), framed);
  const QImage shown = panel->grab().toImage();
  for (const CellLabel* cell : card.form->CardCells())
    QCOMPARE(shown.pixelColor(cell->geometry().topLeft()), White);
  QCOMPARE(leftOf(shown, card.form->CardCells()[framed]), Black);
  QVERIFY(card.boxes.shown.isEmpty());

  // Enter picks the framed cell by the double click's road.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCOMPARE(card.next(), card.sendOf(framed));
  QCOMPARE(card.colourOf(framed), Red);
  QVERIFY(!card.form->state.MyTurn);
  // Out of turn, Space meets the box a double click meets.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QCOMPARE(card.boxes.shown.size(), 1);
  QCOMPARE(card.boxes.shown[0].text, sjis("　あなたの手番ではありません。　"));
  // The parent picks; the turn comes back, and the framed cell is used now.
  const int other = framed == 24 ? 0 : 24;
  card.peer->write(card.sendOf(other) + '\0');
  QTRY_VERIFY(card.form->state.MyTurn);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QCOMPARE(card.boxes.shown.size(), 2);
  QCOMPARE(card.boxes.shown[1].text, sjis("　すでに使用済み　別の場所を選択して下さい。　"));
  // Keypad Enter on a free cell.
  QTest::keyClick(QApplication::focusWidget(), framed % 5 < 4 ? Qt::Key_Right : Qt::Key_Left);
  const int moved = panel->framedIndex();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
  QCOMPARE(card.next(), card.sendOf(moved));
  QCOMPARE(card.boxes.shown.size(), 2);
}

void TestCardView::frameFollowsTheDisplaySize() {
  DealtCard card;
  QVERIFY(card.deal());
  QTest::keyClick(card.form->PanelLeft, Qt::Key_Down);
  QTest::keyClick(card.form->PanelLeft, Qt::Key_Right);
  for (int large = 1; large >= 0; --large) {
    card.form->MenuLarge->trigger();
    QCOMPARE(card.form->MenuLarge->isChecked(), bool(large));
    QCOMPARE(card.form->PanelLeft->framedIndex(), 6);
    QVERIFY(card.form->PanelLeft->hasFocus());
    const QImage shown = card.form->PanelLeft->grab().toImage();
    const CellLabel* cell = card.form->CardCells()[6];
    QCOMPARE(cell->width(), large ? 50 : 28);
    QCOMPARE(leftOf(shown, cell), Black);
    QCOMPARE(shown.pixelColor(cell->geometry().topLeft() - QPoint(1, 1)), Black);
    QCOMPARE(shown.pixelColor(cell->geometry().bottomRight() + QPoint(1, 1)), Black);
    QCOMPARE(leftOf(shown, card.form->CardCells()[0]), Olive);
    QCOMPARE(shown.pixelColor(cell->geometry().topLeft()), White);
  }
}

void TestCardView::winningLineFramedUntilTheNextDeal_data() {
  QTest::addColumn<int>("line");
  QTest::newRow("row 3") << 2;
  QTest::newRow("column 1") << 5;
  QTest::newRow("diagonal from top right") << 11;
}

// The parent's picks fill one line of the child's card while the child picks
// elsewhere: the line is framed in the gaps, in both sizes, with the cells
// whole; the next deal takes the frame away.
void TestCardView::winningLineFramedUntilTheNextDeal() {
  QFETCH(int, line);
  DealtCard card;
  QVERIFY(card.deal());
  TMainForm& form = *card.form;
  QList<int> inLine(std::begin(LineCells[line]), std::end(LineCells[line]));
  QList<int> elsewhere;
  for (int i = 0; i < 25; ++i)
    if (!inLine.contains(i)) elsewhere << i;
  for (int k = 0; k < 5; ++k) {
    form.LNumberDblClick(form.CardCells()[elsewhere[k]]);
    QByteArray sent = card.next();
    if (sent == "Palvo !!") sent = card.next();  // four in the line, the turn before
    QCOMPARE(sent, card.sendOf(elsewhere[k]));
    card.peer->write(card.sendOf(inLine[k]) + '\0');
    QTRY_COMPARE(card.colourOf(inLine[k]), QColor(0, 0, 255));
  }
  QTRY_VERIFY(form.state.GameOver);
  QCOMPARE(form.state.OwnWins, 1);
  QCOMPARE(form.PanelLeft->winningLines(),
           (QList<LineOfCells>{{inLine[0], inLine[1], inLine[2], inLine[3], inLine[4]}}));

  // Around every cell of the line, and in the gaps between them; not around
  // a cell with no neighbour in the line.
  auto near = [&](int a, int b) { return std::abs(a / 5 - b / 5) <= 1 && std::abs(a % 5 - b % 5) <= 1; };
  form.PanelLeft->clearFocus();  // the keyboard's frame aside
  for (int large = 0; large <= 2; ++large) {
    if (large > 0) form.MenuLarge->trigger();
    const QImage shown = form.PanelLeft->grab().toImage();
    for (int i = 0; i < 25; ++i) {
      const CellLabel* cell = form.CardCells()[i];
      const QColor corner = shown.pixelColor(cell->geometry().topLeft() - QPoint(1, 1));
      if (inLine.contains(i)) {
        QCOMPARE(corner, Yellow);
        QCOMPARE(shown.pixelColor(cell->geometry().bottomRight() + QPoint(1, 1)), Yellow);
        QCOMPARE(shown.pixelColor(cell->x() + 2, cell->y() + cell->height() - 3), QColor(0, 0, 255));
      } else if (std::none_of(inLine.begin(), inLine.end(), [&](int c) { return near(c, i); })) {
        QCOMPARE(corner, Olive);
      }
    }
    // A row's or a column's frame runs through the gaps between its cells.
    const CellLabel* first = form.CardCells()[inLine[0]];
    const CellLabel* second = form.CardCells()[inLine[1]];
    if (first->y() == second->y())
      QCOMPARE(shown.pixelColor(second->x() - 1, second->y() + second->height() / 2), Yellow);
    if (first->x() == second->x())
      QCOMPARE(shown.pixelColor(second->x() + second->width() / 2, second->y() - 1), Yellow);
  }

  QCOMPARE(card.next(), "Win \n" + form.state.UserName + sjis("さんの勝ち"));
  form.MenuStart->trigger();
  QCOMPARE(card.next(), QByteArray("Open"));
  QVERIFY(form.PanelLeft->winningLines().isEmpty());
  form.PanelLeft->clearFocus();
  const QImage next = form.PanelLeft->grab().toImage();
  for (CellLabel* cell : form.CardCells())
    QCOMPARE(next.pixelColor(cell->geometry().topLeft() - QPoint(1, 1)), Olive);
}

void TestCardView::numbersSitInsideTheirCells_data() {
  QTest::addColumn<bool>("large");
  QTest::addColumn<int>("side");
  QTest::addColumn<int>("points");
  QTest::newRow("normal") << false << 28 << 18;
  QTest::newRow("large") << true << 50 << 36;
}

void TestCardView::numbersSitInsideTheirCells() {
  QFETCH(bool, large);
  QFETCH(int, side);
  QFETCH(int, points);
  RecordingBoxes boxes;
  TMainForm form(boxes);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  if (large) form.MenuLarge->trigger();
  form.BuildCells();
  // Every number of a card, the widest ones included.
  for (int i = 0; i < 25; ++i) {
    form.PanelLeft->setCaption(i, QByteArray::number(i + 1));
    form.PanelLeft->setColour(i, CellColour::White);
  }
  const QImage shown = form.PanelLeft->grab().toImage();
  for (int i = 0; i < 25; ++i) {
    const CellLabel* cell = form.CardCells()[i];
    QCOMPARE(cell->size(), QSize(side, side));
    QCOMPARE(cell->font().pointSize(), points);
    QVERIFY(QFontMetrics(cell->font()).horizontalAdvance(cell->text()) <= side - 2);
    // No ink on the cell's outer columns: the number does not touch (or
    // get cut at) its neighbours.
    for (int x : {cell->x(), cell->x() + side - 1})
      for (int y = cell->y(); y < cell->y() + side; ++y)
        QVERIFY2(shown.pixelColor(x, y) == White,
                 qPrintable(QString("%1 touches its cell's edge at %2,%3")
                                .arg(cell->text()).arg(x - cell->x()).arg(y - cell->y())));
  }
}


void TestCardView::cellPaintsAsItsLabelWithReadableNumbers_data() {
  QTest::addColumn<int>("colour");
  QTest::addColumn<QString>("number");
  const std::pair<const char*, CellColour> colours[] = {{"silver", CellColour::Silver},
                                                         {"white", CellColour::White},
                                                         {"red", CellColour::Red},
                                                         {"blue", CellColour::Blue}};
  for (const auto& [name, colour] : colours)
    for (const char* number : {"", "7", "25"})
      QTest::addRow("%s %s", name, number) << int(colour) << QString::fromLatin1(number);
}

void TestCardView::cellPaintsAsItsLabelWithReadableNumbers() {
  QFETCH(int, colour);
  QFETCH(QString, number);
  installFontSubstitutes();
  const QFont font = cellFont(QFont(QString::fromUtf8(GothicFamily)), 18, 28);
  CellLabel cell;
  QLabel label;  // a cell as a label with a palette of its own would look
  for (QLabel* l : {static_cast<QLabel*>(&cell), &label}) {
    l->setFont(font);
    l->resize(28, 28);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setTextFormat(Qt::PlainText);
    l->setText(number);
  }
  cell.setColour(CellColour(colour));
  label.setAutoFillBackground(true);
  QPalette pal = label.palette();
  pal.setColor(QPalette::Window, cell.fillColour());
  pal.setColor(QPalette::WindowText, cell.numberColour());
  label.setPalette(pal);
  // The same pixels, drawn without a palette of its own.
  QCOMPARE(cell.grab().toImage(), label.grab().toImage());
  // The number stands out at 4.5:1 or more (WCAG's contrast ratio).
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double a = luminance(cell.fillColour()), b = luminance(cell.numberColour());
  const double ratio = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
  QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
  // The colours keep their meaning.
  const QColor fills[] = {{192, 192, 192}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}};
  QCOMPARE(cell.fillColour(), fills[colour]);
}

QTEST_MAIN(TestCardView)
#include "test_card_view.moc"
