#pragma once
// The olive panel that holds the card, and the card's keyboard play: once a
// card is dealt the panel takes the focus and frames one cell (in the gaps
// around it, so the cell's own colour stays whole); the arrow keys move the
// frame and Enter or Space picks the framed cell as a double click would.
#include <QFont>
#include <QList>
#include <QWidget>

class CellLabel;

class CardPanel : public QWidget {
  Q_OBJECT
 public:
  explicit CardPanel(QWidget* parent = nullptr);

  // The window's list of cells, in row order; it outlives the panel's use.
  void setCells(const QList<CellLabel*>* cells) { cells_ = cells; }

  // A card was dealt: the frame goes to the top-left cell and the panel takes
  // the keyboard focus.
  void takeFocusAtTopLeft();
  // The framed cell's index, or -1 before the first deal.
  int framedIndex() const { return framed_; }
  // The frame is drawn while the panel has the focus.
  bool frameShown() const;

 signals:
  // Enter or Space on the framed cell.
  void cellChosen(CellLabel* cell);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  CellLabel* cell(int index) const;
  int framed_ = -1;
  const QList<CellLabel*>* cells_ = nullptr;
};

// The cells' font at a size in points, narrowed just enough that every number
// of the card (1 to 25) sits inside a cell of the given side: the 36-point
// numbers of the large card are wider than its 50-pixel cells.
QFont cellFont(QFont font, int points, int side);
