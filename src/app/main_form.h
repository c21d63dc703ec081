#pragma once
// The main window: title and name labels, the card panel, the status bar,
// the menus, and the player state. The rules, the link and the settings
// live in their own modules; the menu and cell handlers here are the thin
// edges that call them, each wrapped so that a failing command shows the
// error box and the window goes on working. What the game and the link
// report comes back as events, which the window turns into its texts,
// status panels and boxes.
#include <QLabel>
#include <QList>
#include <QMainWindow>

#include <functional>
#include <memory>

#include "app/card_panel.h"
#include "desktop/frame.h"
#include "app/message_boxes.h"
#include "app/status_bar.h"
#include "game/game.h"
#include "game/game_events.h"
#include "game/player_state.h"
#include "link/link_events.h"
#include "settings/settings_window.h"

class ComputerMatch;
class FindParentDialog;
class InviteDialog;
namespace web {
class BrowserInvite;
}
namespace discovery {
class ParentAnnouncement;
}
class Link;
class QMenu;
class QAction;
class TAboutForm;
class TSetupForm;
class RulesWindow;

// The status bar's panels by what they show.
enum class StatusPanel { Game = 0, Link = 1, OwnWins = 2, OpponentWins = 3 };

class TMainForm : public QMainWindow,
                  public GameEvents,
                  public LinkEvents,
                  public SettingsWindow {
  Q_OBJECT
 public:
  // The boxes are shared by the whole program and outlive the window.
  explicit TMainForm(MessageBoxes& boxes, QWidget* parent = nullptr);
  ~TMainForm() override;

  // --- Controls, named as the form names them --------------------------
  StatusBar* StatusBar1 = nullptr;
  QLabel* LabelName = nullptr;
  QLabel* LabelTitle = nullptr;
  CardPanel* PanelLeft = nullptr;  // the card: its cells and keyboard play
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
  QAction* MenuOya = nullptr;  // become parent
  QAction* MenuKo = nullptr;   // become child
  QAction* MenuComputer = nullptr;  // play the computer (a child of it)
  QMenu* MenuLevel = nullptr;       // how strong the computer plays
  QAction* MenuLevelEasy = nullptr;    // random picks
  QAction* MenuLevelNormal = nullptr;  // the careful player
  QAction* MenuDisconnect = nullptr;  // ends the role held, whichever it is
  QAction* MenuSep21 = nullptr;
  QAction* MenuMessage = nullptr;
  QAction* MenuSep22 = nullptr;
  QAction* MenuWhere = nullptr;  // where the child connects; enabled while listening
  QAction* MenuFind = nullptr;   // the parents on the LAN, to join one as the child
  QAction* MenuBrowser = nullptr;  // become parent, and invite a guest in a web browser
  QAction* MenuRead = nullptr;
  QAction* MenuSep31 = nullptr;
  QAction* MenuInput = nullptr;
  QAction* MenuSep32 = nullptr;
  QAction* MenuOptionSave = nullptr;
  QAction* MenuSep33 = nullptr;
  QAction* MenuLarge = nullptr;
  QMenu* MenuHelp = nullptr;
  QAction* MenuRules = nullptr;  // the rules (F1)

  // The two dialogs, made when first shown (nothing at start-up that the
  // first window does not show: the setup dialog's edits load a font of
  // their own); a test may hand over its own.
  TSetupForm* SetupForm = nullptr;
  TAboutForm* AboutForm = nullptr;

  // --- Player state, rules, link -------------------------------------------
  PlayerState state;
  MessageBoxes& boxes() { return boxes_; }
  // The rules of the local side; they report here as GameEvents.
  Game game{state, *this};
  // The link to the other program; it reports here as LinkEvents and
  // sends what the game sends.
  std::unique_ptr<Link> link;
  // A match against the computer, while one runs.
  ComputerMatch* computerMatch() const { return computer_; }
  // What starts palvo-web for a browser guest (made on first use), and
  // the box with the guest's addresses (null until first shown).
  web::BrowserInvite& browserInvite();
  InviteDialog* inviteDialog() const { return inviteDialog_; }

  // The card's cells, in row order (empty until the first game start).
  const QList<CellLabel*>& CardCells() const { return PanelLeft->cells(); }

  // --- Handlers of the menu commands and the cells ---------------------------
  void FormCreate();
  void MenuStartClick();
  void MenuExitClick();
  void LNumberDblClick(QObject* sender);
  void MenuOyaClick();
  void MenuKoClick();
  // Starts a match against the computer player, or ends the one running.
  void MenuComputerClick();
  // Ends the role held: the parent stops listening and lets its child go,
  // the child (of a person or of the computer) closes its connection.
  void MenuDisconnectClick();
  void MenuAboutClick();
  void MenuMessageClick();
  void MenuWhereClick();
  void MenuFindClick();
  // Becomes the parent as MenuOyaClick does, then starts palvo-web for a
  // guest in a web browser and shows where the guest goes.
  void MenuBrowserClick();
  void MenuInputClick();
  void MenuOptionSaveClick();
  void MenuReadClick();
  void MenuLargeClick();
  void MenuRulesClick();
  // Whether the program may end now: true when the name, address and port
  // are as the settings file last had them, or the player saved them or
  // chose not to; false when the player cancelled or the save failed.
  bool mayQuit();

  // UserName and HostAddress from the captions of LabelName and
  // LabelHostAddress, while a name is shown.
  void SyncFromLabels();

  // --- Card view -----------------------------------------------------------
  // Creates the 25 cells the first time (scores shown from "0").
  void BuildCells();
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

  void setStatusText(StatusPanel panel, const QByteArray& text);
  void okBox(const QByteArray& text, const QByteArray& caption);
  void questionBox(const QByteArray& text, const QByteArray& caption);

  // --- GameEvents --------------------------------------------------------------
  void cellsWanted() override { BuildCells(); }
  void cardDealt(const std::array<int32_t, CellCount>& numbers) override;
  void cellMarked(int index, int32_t mark) override;
  void startAvailable(bool available) override;
  void gameStarted(bool myTurn) override;
  void yourTurn() override;
  void turnPassed() override;
  void pickRefused(PickRefusal why) override;
  void winningLines(const QList<LineOfCells>& lines) override;
  void gameWon() override;
  void gameDrawn() override;
  void gameLost() override;
  void drawReported(const QByteArray& text) override;
  void opponentReady(const QByteArray& text) override;
  void chatReceived(const QByteArray& text) override;

  // --- LinkEvents --------------------------------------------------------------
  void roleTaken(Role role) override;
  void roleEnded(Role role) override;
  void lookingUp() override;
  void connected() override;
  void readyToStart() override;
  void namesExchanged() override;
  void disconnected() override;
  void lookupFailed(const QByteArray& name) override;
  void connectionError(protocol::ErrorKind kind) override;
  void sendFailed() override;
  void receiveFailed(Role side) override;
  void acceptPaused() override;
  void handlerFailed(const QByteArray& message) override;
  int openBoxCount() const override { return boxes_.openCount(); }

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
  // Bound to the role the player chose; returns false when it stops.
  bool mayChooseRole();
  void computerMatchFinished();
  // Whether the parent's child of the game is connected (not counting
  // connections that never introduced themselves).
  bool childPlaying() const;
  // Whether a guest may be invited now: no role yet, or a parent that
  // listens with no child playing.
  bool mayInvite() const;
  void inviteReady(const QStringList& urls);
  void inviteFailed(const QString& why);
  // Ends the role (or the computer match) from this side: its connection's
  // end is no news to the player.
  void endRoleHere();
  // The game status while the parent listens with no child: the port.
  void showWaiting();
  void clearWaiting();
  // The other side left in the middle of a game: told once, unless an
  // error box about the same end comes first.
  void departureNoticed();

  // The name, address and port as the settings file last had them.
  struct SavedValues {
    QByteArray userName, hostAddress;
    int32_t port = 0;
    bool operator==(const SavedValues&) const = default;
  };
  SavedValues current() const { return {state.UserName, state.HostAddress, state.Port}; }
  SavedValues saved_;
  bool quitAgreed_ = false;  // the player has answered; the window may close
  bool askingToQuit_ = false;
  RulesWindow* rules_ = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

  MessageBoxes& boxes_;
  QWidget* client_ = nullptr;
  ComputerMatch* computer_ = nullptr;
  // Made on first use, so that nothing talks to D-Bus at start.
  FindParentDialog* findParent_ = nullptr;
  std::unique_ptr<discovery::ParentAnnouncement> announcement_;
  bool endingRole_ = false;   // this side is ending its role right now
  bool gameUnderWay_ = false;  // dealt here, no result yet
  bool departureDue_ = false;  // the box about the other side's leaving
  QByteArray waitingShown_;    // the waiting text the game panel shows

  // The dialogs this window made itself.
  std::unique_ptr<TSetupForm> ownSetupForm_;
  std::unique_ptr<TAboutForm> ownAboutForm_;
  // Made on first use: palvo-web runs only while a guest is invited.
  std::unique_ptr<web::BrowserInvite> invite_;
  InviteDialog* inviteDialog_ = nullptr;
};
