#include "app/card_panel.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "base/codec.h"

namespace {

QColor colourOf(CellColour c) {
  switch (c) {
    case CellColour::Silver: return QColor(192, 192, 192);
    case CellColour::White: return QColor(255, 255, 255);
    case CellColour::Red: return QColor(255, 0, 0);
    case CellColour::Blue: return QColor(0, 0, 255);
  }
  return QColor(192, 192, 192);
}

}  // namespace

void CellLabel::setColour(CellColour colour) {
  if (colour == colour_) return;
  colour_ = colour;
  update();
}

QColor CellLabel::fillColour() const { return colourOf(colour_); }

QColor CellLabel::numberColour() const {
  // Black on pure blue is 2.4:1; white is 8.6:1. On red black stays
  // (5.3:1; white would be 4.0:1).
  return colour_ == CellColour::Blue ? QColor(Qt::white) : palette().color(QPalette::WindowText);
}

void CellLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), fillColour());
  // As QLabel draws plain text without a frame: the alignment in the
  // contents rectangle.
  p.setPen(numberColour());
  p.drawText(contentsRect(), int(alignment()), text());
}

void CellLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  // Only the left button picks; the others' double clicks do nothing.
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  event->accept();
  emit doubleClicked();
}

CardPanel::CardPanel(QWidget* parent) : QWidget(parent) {
  // A click on a cell gives the panel the focus too (Qt looks up the parents
  // of the clicked cell); the frame shows only once a card was dealt.
  setFocusPolicy(Qt::StrongFocus);
}

CellLabel* CardPanel::cell(int index) const {
  if (index < 0 || index >= cells_.size()) return nullptr;
  return cells_.at(index);
}

void CardPanel::buildCells(const CardGeometry& g) {
  if (!cells_.isEmpty()) return;
  const QFont font = cellFont(this->font(), g.fontPoints, g.side);
  for (int i = 0; i < 25; ++i) {
    auto* c = new CellLabel(this);
    c->setObjectName(QStringLiteral("Cell%1").arg(i));
    c->move(g.cellLeft(i), g.cellTop(i));
    c->setColour(CellColour::Silver);
    c->setAttribute(Qt::WA_OpaquePaintEvent);  // it fills itself
    c->resize(g.side, g.side);
    c->setVisible(true);
    c->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    c->setTextFormat(Qt::PlainText);
    c->setFont(font);  // 18 points, or 36 in the large size
    connect(c, &CellLabel::doubleClicked, this, [this, c] { emit cellChosen(c); });
    cells_.append(c);
  }
}

void CardPanel::layoutCells(const CardGeometry& g) {
  if (cells_.isEmpty()) return;
  const QFont font = cellFont(this->font(), g.fontPoints, g.side);
  for (int i = 0; i < cells_.size(); ++i) {
    CellLabel* c = cells_[i];
    c->setGeometry(g.cellLeft(i), g.cellTop(i), g.side, g.side);
    c->setFont(font);
  }
  update();  // the focus frame follows its cell
}

int CardPanel::indexOf(const QObject* cell) const {
  for (int i = 0; i < cells_.size(); ++i)
    if (cells_[i] == cell) return i;
  return -1;
}

void CardPanel::setCaption(int index, const QByteArray& caption) {
  if (CellLabel* c = cell(index)) c->setText(codec::toDisplay(caption));
}

void CardPanel::setColour(int index, CellColour colour) {
  if (CellLabel* c = cell(index)) c->setColour(colour);
}

void CardPanel::takeFocusAtTopLeft() {
  framed_ = 0;
  setFocus(Qt::OtherFocusReason);
  update();
}

bool CardPanel::frameShown() const { return hasFocus() && cell(framed_); }

void CardPanel::keyPressEvent(QKeyEvent* event) {
  // Keys with Alt, Ctrl or Shift are the menus' and shortcuts' business.
  if (!cell(framed_) || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  int row = framed_ / 5, column = framed_ % 5;
  switch (event->key()) {
    case Qt::Key_Left: column = std::max(column - 1, 0); break;
    case Qt::Key_Right: column = std::min(column + 1, 4); break;
    case Qt::Key_Up: row = std::max(row - 1, 0); break;
    case Qt::Key_Down: row = std::min(row + 1, 4); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // A key held down picks once: its repeats would only meet the boxes
      // that refuse a second pick.
      if (!event->isAutoRepeat()) emit cellChosen(cell(framed_));
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
  if (row * 5 + column == framed_) return;
  framed_ = row * 5 + column;
  update();
}

void CardPanel::setWinningLines(const QList<LineOfCells>& lines) {
  if (lines == winning_) return;
  winning_ = lines;
  update();
}

QColor CardPanel::winningLineColour() { return QColor(255, 255, 0); }

int CardPanel::frameWidth() const {
  const CellLabel* first = cell(0);
  const CellLabel* second = cell(1);
  if (!first || !second) return 0;
  return std::clamp(second->x() - first->x() - first->width(), 1, 3);
}

void CardPanel::paintEvent(QPaintEvent*) {
  const int width = frameWidth();
  if (width == 0) return;
  // Frames fill the gaps around cells, so that the cells themselves (drawn
  // over the panel) are shown as ever.
  QPainter p(this);
  auto around = [&](const CellLabel* c) { return c->geometry().adjusted(-width, -width, width, width); };
  for (const LineOfCells& line : winning_) {
    // A row or a column is one band; a diagonal, cells framed corner to corner.
    for (size_t k = 0; k < line.size(); ++k) {
      const CellLabel* c = cell(line[k]);
      if (!c) continue;
      QRect r = around(c);
      const CellLabel* before = k > 0 ? cell(line[k - 1]) : nullptr;
      if (before && (before->x() == c->x() || before->y() == c->y())) r = r.united(around(before));
      p.fillRect(r, winningLineColour());
    }
  }
  if (frameShown()) p.fillRect(around(cell(framed_)), Qt::black);
}

void CardPanel::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void CardPanel::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

QFont cellFont(QFont font, int points, int side) {
  font.setPointSize(points);
  font.setStretch(QFont::Unstretched);
  // One pixel stays clear on either side of the widest number.
  const int room = side - 2;
  auto widest = [](const QFont& f) {
    const QFontMetrics metrics(f);
    int w = 0;
    for (int n = 1; n <= 25; ++n) w = std::max(w, metrics.horizontalAdvance(QString::number(n)));
    return w;
  };
  const int natural = widest(font);
  if (natural <= room) return font;
  // Rounding of the narrowed glyphs may need a step or two more.
  for (int stretch = 100 * room / natural; stretch >= QFont::UltraCondensed; --stretch) {
    font.setStretch(stretch);
    if (widest(font) <= room) break;
  }
  return font;
}
