#pragma once
// The version dialog: title, version and a notice line. One window, reused:
// a later showing opens where the player last left it.
#include <QDialog>

class QLabel;
class QPushButton;
class QFrame;

class TAboutForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutForm(QWidget* parent = nullptr);

  QPushButton* BtnOK = nullptr;
  QFrame* PanelMain = nullptr;
  QLabel* LabelName = nullptr;
  QLabel* LabelVersion = nullptr;
  QLabel* LabelNotice = nullptr;
  QLabel* LabelSub = nullptr;

};
