#pragma once
// The olive panel that holds the card: its 25 cells, once built, and the
// card's keyboard play: once a
// card is dealt the panel takes the focus and frames one cell (in the gaps
// around it, so the cell's own colour stays whole); the arrow keys move the
// frame and Enter or Space picks the framed cell as a double click would.
// At a game's end the lines that won are framed in the gaps too, in a
// colour of their own, until the next deal.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QList>
#include <QWidget>

#include "game/game_events.h"

enum class CellColour { Silver, White, Red, Blue };

// A cell of the card: a label that reports double clicks of the left button.
// The cell paints its colour itself (no palette per cell: a palette change
// is resolved through the widget tree and sends change events, which a
// pick's round trip paid four times).
class CellLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  CellColour colour() const { return colour_; }
  void setColour(CellColour colour);
  // What the cell shows: its fill, and its number's colour (white on the
  // blue, where black would be hard to read; the window's text colour on
  // the rest).
  QColor fillColour() const;
  QColor numberColour() const;

 signals:
  void doubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  CellColour colour_ = CellColour::Silver;
};

// The geometry of the card in one display size.
struct CardGeometry {
  int side, gap, margin, fontPoints;
  int cellLeft(int i) const { return margin + (i % 5) * (side + gap); }
  int cellTop(int i) const { return margin + (i / 5) * (side + gap); }
};
inline constexpr CardGeometry NormalGeometry{28, 2, 4, 18};
inline constexpr CardGeometry LargeGeometry{50, 5, 10, 36};

class CardPanel : public QWidget {
  Q_OBJECT
 public:
  explicit CardPanel(QWidget* parent = nullptr);

  // Creates the 25 cells, silver and without numbers, the first time;
  // does nothing afterwards.
  void buildCells(const CardGeometry& geometry);
  // Places the cells (once built) for a display size.
  void layoutCells(const CardGeometry& geometry);
  // The cells in row order (cell i is row i / 5, column i % 5); empty
  // before they are built.
  const QList<CellLabel*>& cells() const { return cells_; }
  // The index of a cell of this card, or -1.
  int indexOf(const QObject* cell) const;
  void setCaption(int index, const QByteArray& caption);  // CP932
  void setColour(int index, CellColour colour);

  // A card was dealt: the frame goes to the top-left cell and the panel takes
  // the keyboard focus.
  void takeFocusAtTopLeft();
  // The framed cell's index, or -1 before the first deal.
  int framedIndex() const { return framed_; }
  // The frame is drawn while the panel has the focus.
  bool frameShown() const;

  // The lines that won the game, framed until they are cleared (empty).
  void setWinningLines(const QList<LineOfCells>& lines);
  const QList<LineOfCells>& winningLines() const { return winning_; }
  static QColor winningLineColour();

 signals:
  // Enter or Space on the framed cell, or a double click on a cell.
  void cellChosen(CellLabel* cell);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  CellLabel* cell(int index) const;
  // The width of the frames: the gap between cells, at most 3 pixels.
  int frameWidth() const;
  int framed_ = -1;
  QList<LineOfCells> winning_;
  QList<CellLabel*> cells_;
};

// The cells' font at a size in points, narrowed just enough that every number
// of the card (1 to 25) sits inside a cell of the given side: the 36-point
// numbers of the large card are wider than its 50-pixel cells.
QFont cellFont(QFont font, int points, int side);
