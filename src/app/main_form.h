#pragma once
// The main window: title and name labels, the card panel, the status bar,
// the menus, and the player state. Game, link and settings logic live in
// their own modules; the handlers here are the thin edges that call them,
// each wrapped so that a failing command shows the error box and the window
// goes on working.
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

#include "app/card_panel.h"
#include "app/frame.h"
#include "app/message_boxes.h"
#include "app/status_bar.h"
#include "game/game.h"
#include "game/game_window.h"
#include "game/player_state.h"
#include "link/link_window.h"
#include "settings/settings_window.h"

class Link;
namespace bot {
class BotSide;
}
class QMenu;
class QAction;
class TAboutForm;
class TSetupForm;

// A cell of the card: a label that reports double clicks.
class CellLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  CellColour colour() const { return colour_; }
  void setColour(CellColour colour);

 signals:
  void doubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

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

class TMainForm : public QMainWindow, public LinkWindow, public SettingsWindow {
  Q_OBJECT
 public:
  // The boxes are shared by the whole program and outlive the window.
  explicit TMainForm(MessageBoxes& boxes, QWidget* parent = nullptr);
  ~TMainForm() override;

  // --- Controls, named as the form names them --------------------------
  StatusBar* StatusBar1 = nullptr;
  QLabel* LabelName = nullptr;
  QLabel* LabelTitle = nullptr;
  CardPanel* PanelLeft = nullptr;  // also the card's keyboard play
  QLabel* LNumber = nullptr;  // a hidden template cell; never shown or used
  QLabel* LabelHostAddress = nullptr;  // never visible; holds HostAddress
  QMenu* MenuOpe = nullptr;
  QMenu* MenuComm = nullptr;
  QMenu* MenuOption = nullptr;
  QAction* MenuStart = nullptr;
  QAction* MenuSep11 = nullptr;
  QAction* MenuAbout = nullptr;
  QAction* Menusep12 = nullptr;
  QAction* MenuExit = nullptr;
  QAction* MenuOya = nullptr;
  QAction* MenuKo = nullptr;
  QAction* MenuComputer = nullptr;  // play the computer (a child of it)
  QAction* MenuSep21 = nullptr;
  QAction* MenuMessage = nullptr;
  QAction* MenuSep22 = nullptr;
  QAction* MenuWhere = nullptr;  // where the child connects; enabled while listening
  QAction* MenuRead = nullptr;
  QAction* MenuSep31 = nullptr;
  QAction* MenuInput = nullptr;
  QAction* MenuSep32 = nullptr;
  QAction* MenuOptionSave = nullptr;
  QAction* MenuSep33 = nullptr;
  QAction* MenuLarge = nullptr;

  // The two dialogs belong to the application; main() hands them over.
  TSetupForm* SetupForm = nullptr;
  TAboutForm* AboutForm = nullptr;

  // --- Player state and the card's cells ---------------------------------
  PlayerState state;
  QList<CellLabel*> CardCells;  // row order; refers to cells owned by the window

  MessageBoxes& boxes() { return boxes_; }
  // The rules of the local side; it acts on this window through GameWindow.
  Game game{state, *this};
  // The link to the other program: roles, sockets, messages, chat. It acts
  // on this window through LinkWindow; it goes before the game and state.
  std::unique_ptr<Link> link;

  // --- Handlers ------------------------------------------------------------
  void FormCreate();
  void MenuStartClick();
  void MenuExitClick();
  void LNumberDblClick(QObject* sender);
  void MenuOyaClick();
  void MenuKoClick();
  // Starts a match against the computer player, or ends the one running.
  void MenuComputerClick();
  void MenuAboutClick();
  void MenuMessageClick();
  void MenuWhereClick();
  void MenuInputClick();
  void MenuOptionSaveClick();
  void MenuReadClick();
  void MenuLargeClick();

  // Operations the other modules call on the window.
  void StartGame() { game.StartGame(); }
  void EnableStart() { game.EnableStart(); }
  void EvaluateCard() { game.EvaluateCard(); }
  void MarkOpponentPick(int32_t n) { game.MarkOpponentPick(n); }

  void SyncFromLabels() override;

  // --- Card view -----------------------------------------------------------
  void BuildCells() override;
  // A dealt card takes the keyboard focus, framed at its top-left cell.
  void cardDealt() override;
  void LayoutCells();
  bool isLarge() const;
  const CardGeometry& geometry() const;

  // --- Window size as the player's desktop frames it ------------------------
  // The form gives outer sizes (frame, caption and menu bar included); the
  // client area below the menu bar is 8 pixels narrower and 46 lower.
  static constexpr int FrameWidth = frame::Width;
  static constexpr int FrameHeight = frame::Height + frame::MenuHeight;
  int outerWidth() const;
  int outerHeight() const;
  void setOuterWidth(int width);
  void setOuterHeight(int height);
  QWidget* clientArea() const { return client_; }

  // --- GameWindow ------------------------------------------------------------
  void setCellCaption(int index, const QByteArray& caption) override;
  void setCellColour(int index, CellColour colour) override;
  void setStatusText(int panel, const QByteArray& text) override;
  void setStartEnabled(bool enabled) override;
  void okBox(const QByteArray& text, const QByteArray& caption) override;
  void questionBox(const QByteArray& text, const QByteArray& caption) override;
  void SendToOpponent(const QByteArray& text) override;

  // --- LinkWindow --------------------------------------------------------------
  void setParentChecked(bool checked) override;
  void setChildChecked(bool checked) override;
  QByteArray inputBox(const QByteArray& caption, const QByteArray& prompt,
                      const QByteArray& defaultText) override;
  int openBoxCount() const override { return boxes_.openCount(); }
  void errorBox(const QByteArray& message) override { boxes_.showError(message); }

  // --- SettingsWindow ------------------------------------------------------------
  int windowTop() const override { return y(); }
  int windowLeft() const override { return x(); }
  void setWindowTop(int top) override { move(x(), top); }
  void setWindowLeft(int left) override { move(left, y()); }
  bool windowStateNormal() const override;
  QByteArray nameCaption() const override;
  QByteArray hostAddressCaption() const override;
  void setNameCaption(const QByteArray& caption) override;
  void setHostAddressCaption(const QByteArray& caption) override;

  // Runs one command; an exception it raises is shown in the error box.
  bool runCommand(const std::function<void()>& command);

 private:
  void createControls();
  int menuHeight() const;
  void createMenus();

  // The computer player of a match against the computer, while it runs;
  // the window is its child on loopback.
  void finishComputerMatch();
  QPointer<bot::BotSide> computer_;
  bool choosingComputer_ = false;   // the child role is being chosen for it
  bool computerNamedNodu_ = false;  // the player had no name: played as Nodu

  MessageBoxes& boxes_;
  QWidget* client_ = nullptr;
};

// Maps the font names the window asks for onto installed fonts with their
// metrics (IPA P Gothic and P Mincho).
void installFontSubstitutes();
// The window's fonts: "ＭＳ Ｐゴシック" / "ＭＳ Ｐ明朝".
extern const char* const GothicFamily;
extern const char* const MinchoFamily;
