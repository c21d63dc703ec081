#pragma once
// The setup dialog: the player's name, the host address and the port.
// It has no logic of its own; MenuInputClick fills it, shows it modally and
// takes the values out of it.
#include <QByteArray>
#include <QDialog>

#include <optional>

#include "game/player_state.h"
#include "settings/settings_window.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QValidator;

class TSetupForm : public QDialog {
  Q_OBJECT
 public:
  // What exec() returns: the OK button, and Cancel or the close box.
  static constexpr int ResultOK = 1;
  static constexpr int ResultCancel = 2;
  // The outer size as the player's desktop frames it; the client area is
  // the outer size less the frame.
  static constexpr int OuterWidth = 286;
  static constexpr int OuterHeight = 190;
  // The most of a name the opponent's program takes, in CP932 bytes; the
  // name field stops there.
  static constexpr qsizetype NameBytes = 10;

  explicit TSetupForm(QWidget* parent = nullptr);

  QFrame* PanelOption = nullptr;
  QLabel* LabelUsername = nullptr;
  QLabel* LabelHostAddress = nullptr;
  QLabel* LabelPort = nullptr;
  QLineEdit* EditUserName = nullptr;
  QLineEdit* EditHostAddress = nullptr;
  QLineEdit* EditPort = nullptr;
  QPushButton* BtnOK = nullptr;
  QPushButton* BtnCancel = nullptr;

  // Fills the three edits (CP932 bytes).
  void fill(const QByteArray& userName, const QByteArray& hostAddress, const QByteArray& port);
  // An edit's text as CP932 bytes: the very bytes it was filled with while
  // the player has not changed it (so bytes that are not valid CP932 survive
  // an OK without changes); nothing when it holds a character CP932 lacks.
  std::optional<QByteArray> textOf(const QLineEdit* edit) const;

 public slots:
  // The close box: Cancel's result.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape cancels; Enter presses no button, since none is the default.
  void keyPressEvent(QKeyEvent* event) override;
  // Enter on a focused button presses it, as Space does.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Filled {
    QString shown;
    QByteArray bytes;
  };
  Filled filledName_, filledAddress_, filledPort_;
  QValidator* nameLength_ = nullptr;
  const Filled* filledFor(const QLineEdit* edit) const;
};

namespace settings {

// The Input command: takes the name and the address back from the
// captions, places the dialog 30 px below the window's top-left corner,
// fills it, shows it modally and, after OK, stores the name and the
// address, converts and stores the port and sets both captions. Cancel and
// the close box change nothing.
//
// A port that is not an integer throws CommandError "'<text>' は整数では
// ありません" with the name and the address already stored, the port and
// the captions as they were. A name or address holding a character CP932
// cannot hold throws CommandError before anything is stored.
void MenuInputClick(PlayerState& state, SettingsWindow& window, TSetupForm& dialog);

}  // namespace settings
