#pragma once
// The rules in a few lines beside a small picture of a card: which line
// wins whom, what red and blue mean, the ready announcement, who moves
// first. One window for the whole run, shown from the Help menu (F1).
#include <QDialog>
#include <QWidget>

// A card of the example: own picks red, the opponent's blue, and the
// column the opponent's picks filled framed, as the window frames the line
// that won.
class CardPicture : public QWidget {
  Q_OBJECT
 public:
  explicit CardPicture(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class RulesWindow : public QDialog {
  Q_OBJECT
 public:
  explicit RulesWindow(QWidget* parent = nullptr);
};
