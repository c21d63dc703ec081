#include "app/main_form.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QKeySequence>
#include <QFileInfo>
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>

#include <utility>

#include "app/about_form.h"
#include "app/computer_match.h"
#include "app/find_parent_dialog.h"
#include "app/fonts.h"
#include "app/invite_dialog.h"
#include "app/notices.h"
#include "app/rules_window.h"
#include "app/where_to_connect_tip.h"
#include "base/codec.h"
#include "base/command_error.h"
#include "desktop/addresses.h"
#include "discovery/parent_announcement.h"
#include "game/messages.h"
#include "link/link.h"
#include "settings/settings_file.h"
#include "settings/setup_form.h"
#include "web/browser_invite.h"

namespace {

void fillBackground(QWidget* w, const QColor& colour) {
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, colour);
  w->setPalette(pal);
}

void setTextColour(QWidget* w, const QColor& colour) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, colour);
  w->setPalette(pal);
}

void setPointSize(QWidget* w, int points) {
  QFont f = w->font();
  f.setPointSize(points);
  w->setFont(f);
}

// The client area below the menu bar; keeps the status bar docked to its
// bottom edge whatever size the player drags the window to.
class ClientArea : public QWidget {
 public:
  using QWidget::QWidget;
  StatusBar* bar = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    if (bar) bar->setGeometry(0, event->size().height() - StatusBar::Height,
                              event->size().width(), StatusBar::Height);
  }
};

}  // namespace

TMainForm::TMainForm(MessageBoxes& boxes, QWidget* parent)
    : QMainWindow(parent), boxes_(boxes) {
  installFontSubstitutes();
  setObjectName("MainForm");
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Palvo  Nodu"));
  QFont font(QString::fromUtf8(GothicFamily));
  font.setPixelSize(12);
  setFont(font);

  createControls();
  createMenus();
  link = std::make_unique<Link>(state, game, *this);
  computer_ = new ComputerMatch(state, game, *link,
                                [this](const QByteArray& message) { boxes_.showError(message); }, this);
  connect(computer_, &ComputerMatch::finished, this, &TMainForm::computerMatchFinished);
  MenuLevelEasy->setChecked(computer_->level() == bot::Level::Random);
  MenuLevelNormal->setChecked(computer_->level() == bot::Level::Careful);
  // Messages held back while too many boxes were open go on after one closes.
  connect(&boxes_, &MessageBoxes::closed, link.get(), &Link::resumeReading, Qt::QueuedConnection);
  // The link panel's tool tip tells the parent's player where to connect.
  new WhereToConnectTip(StatusBar1, [this]() -> std::optional<quint16> {
    if (!link->isListening()) return std::nullopt;
    return link->listeningPort();
  });
  setOuterHeight(250);
  setOuterWidth(180);
  move(200, 110);  // the window's own place, until the settings file says otherwise

  // A failure while loading is shown, and start-up goes on without the rest.
  runCommand([this] { FormCreate(); });
  // What quitting compares with (what was loaded, however far it got).
  saved_ = current();
}

TMainForm::~TMainForm() {
  // palvo-web goes with the window; what it reports as it ends is not
  // for a window half gone.
  if (invite_) {
    invite_->disconnect(this);
    invite_.reset();
  }
}

void TMainForm::createControls() {
  auto* client = new ClientArea(this);
  client_ = client;
  client_->setObjectName("ClientArea");
  fillBackground(client_, Qt::white);
  setCentralWidget(client_);

  LabelTitle = new QLabel(QStringLiteral("Palvo"), client_);
  LabelTitle->setObjectName("LabelTitle");
  LabelTitle->setGeometry(8, 2, 53, 15);
  LabelTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont titleFont(QString::fromUtf8(GothicFamily));
  titleFont.setBold(true);
  titleFont.setPointSize(12);
  LabelTitle->setFont(titleFont);
  setTextColour(LabelTitle, QColor(0, 128, 128));

  LabelName = new QLabel(client_);
  LabelName->setObjectName("LabelName");
  LabelName->setGeometry(96, 2, 60, 15);
  LabelName->setAlignment(Qt::AlignRight | Qt::AlignTop);
  LabelName->setTextFormat(Qt::PlainText);  // a name shows as typed, never as markup
  QFont nameFont(QString::fromUtf8(MinchoFamily));
  nameFont.setBold(true);
  nameFont.setPointSize(12);
  LabelName->setFont(nameFont);
  setTextColour(LabelName, Qt::black);

  LabelHostAddress = new QLabel(client_);
  LabelHostAddress->setObjectName("LabelHostAddress");
  LabelHostAddress->setGeometry(16, 188, 45, 29);
  LabelHostAddress->setTextFormat(Qt::PlainText);
  LabelHostAddress->setVisible(false);

  PanelLeft = new CardPanel(client_);
  PanelLeft->setObjectName("PanelLeft");
  // A double click on a cell, or Enter or Space on the framed one, picks it.
  connect(PanelLeft, &CardPanel::cellChosen, this,
          [this](CellLabel* cell) { runCommand([this, cell] { LNumberDblClick(cell); }); });
  PanelLeft->setGeometry(7, 20, 156, 156);
  fillBackground(PanelLeft, QColor(128, 128, 0));

  LNumber = new QLabel(PanelLeft);
  LNumber->setObjectName("LNumber");
  LNumber->setGeometry(8, 8, 28, 28);
  LNumber->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  fillBackground(LNumber, QColor(192, 192, 192));
  QFont templateFont(QString::fromUtf8(GothicFamily));
  templateFont.setPointSize(36);
  LNumber->setFont(templateFont);
  LNumber->setVisible(false);

  StatusBar1 = new StatusBar(client_);
  client->bar = StatusBar1;
  // Whose count is whose: a word beside each in the large size, a tool tip
  // in either.
  const int own = static_cast<int>(StatusPanel::OwnWins);
  const int opponents = static_cast<int>(StatusPanel::OpponentWins);
  StatusBar1->setLabel(own, tr("自分"));
  StatusBar1->setLabel(opponents, tr("相手"));
  StatusBar1->setToolTipText(own, tr("自分の勝ち数"));
  StatusBar1->setToolTipText(opponents, tr("相手の勝ち数"));
  // The link's panel as wide as its lasting words in the window's language
  // (the passing 検索中 may end in "…"), the game's panel the rest.
  StatusBar1->setFont(font());
  StatusBar1->fitNormalWidth(static_cast<int>(StatusPanel::Link),
                             {codec::toDisplay(notices::linkConnected()),
                              codec::toDisplay(notices::linkClosed())});
}

void TMainForm::createMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");
  // The menu bar keeps the desktop's own colours, not the window's white.
  bar->setAutoFillBackground(true);

  auto command = [this](QMenu* menu, const char* name, const QString& caption,
                        void (TMainForm::*handler)()) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this, a, handler](bool checked) {
      // Check marks are the handlers' business: undo Qt's own toggle first.
      if (a->isCheckable()) a->setChecked(!checked);
      runCommand([this, handler] { (this->*handler)(); });
    });
    return a;
  };
  auto separator = [](QMenu* menu, const char* name) {
    QAction* a = menu->addSeparator();
    a->setObjectName(name);
    return a;
  };

  MenuOpe = bar->addMenu(tr("操作(&O)"));
  MenuOpe->setObjectName("MenuOpe");
  MenuStart = command(MenuOpe, "MenuStart", tr("開始(&S)"), &TMainForm::MenuStartClick);
  MenuStart->setEnabled(false);
  MenuSep11 = separator(MenuOpe, "MenuSep11");
  MenuAbout = command(MenuOpe, "MenuAbout", tr("ﾊﾞｰｼﾞｮﾝ(&A)"), &TMainForm::MenuAboutClick);
  Menusep12 = separator(MenuOpe, "Menusep12");
  MenuExit = command(MenuOpe, "MenuExit", tr("終了(&X)"), &TMainForm::MenuExitClick);

  MenuComm = bar->addMenu(tr("通信(&C)"));
  MenuComm->setObjectName("MenuComm");
  MenuOya = command(MenuComm, "MenuOya", tr("親になる(後攻)(&S)"), &TMainForm::MenuOyaClick);
  MenuOya->setCheckable(true);
  MenuKo = command(MenuComm, "MenuKo", tr("子になる(先行)(&C)"), &TMainForm::MenuKoClick);
  MenuKo->setCheckable(true);
  MenuComputer = command(MenuComm, "MenuComputer", tr("コンピュータと対戦(&P)"), &TMainForm::MenuComputerClick);
  MenuComputer->setCheckable(true);
  // Chosen before a match, for the rest of the run; not while one is played.
  MenuLevel = MenuComm->addMenu(tr("コンピュータの強さ(&L)"));
  MenuLevel->setObjectName("MenuLevel");
  auto* levels = new QActionGroup(MenuLevel);
  const auto level = [this, levels](const char* name, const QString& caption, bot::Level value) {
    QAction* a = MenuLevel->addAction(caption);
    a->setObjectName(name);
    a->setCheckable(true);
    levels->addAction(a);
    connect(a, &QAction::triggered, this, [this, value] { computer_->setLevel(value); });
    return a;
  };
  MenuLevelEasy = level("MenuLevelEasy", tr("かんたん(&E)"), bot::Level::Random);
  MenuLevelNormal = level("MenuLevelNormal", tr("ふつう(&N)"), bot::Level::Careful);
  MenuDisconnect = command(MenuComm, "MenuDisconnect", tr("切断(&D)"), &TMainForm::MenuDisconnectClick);
  MenuDisconnect->setEnabled(false);
  MenuSep21 = separator(MenuComm, "MenuSep21");
  MenuMessage = command(MenuComm, "MenuMessage", tr("メッセージ(&M)"), &TMainForm::MenuMessageClick);
  // Below the rest, so that nothing else moves: the parent's addresses and port.
  MenuSep22 = separator(MenuComm, "MenuSep22");
  MenuWhere = command(MenuComm, "MenuWhere", tr("接続先を表示(&W)"), &TMainForm::MenuWhereClick);
  MenuWhere->setEnabled(false);
  // The child's counterpart: parents announced on the LAN, joined by a choice.
  MenuFind = command(MenuComm, "MenuFind", tr("親を探す(&F)"), &TMainForm::MenuFindClick);
  // The parent's side for a guest with no Palvo: a web browser's page.
  MenuBrowser = command(MenuComm, "MenuBrowser", tr("ブラウザで招待(&B)"), &TMainForm::MenuBrowserClick);
  connect(MenuComm, &QMenu::aboutToShow, this, [this] {
    MenuWhere->setEnabled(link && link->isListening());
    MenuFind->setEnabled(state.Role == Role::None && !computer_->running());
    MenuBrowser->setEnabled(mayInvite());
    MenuDisconnect->setEnabled(state.Role != Role::None || computer_->running());
  });

  MenuOption = bar->addMenu(tr("設定(&S)"));
  MenuOption->setObjectName("MenuOption");
  // The re-read command exists but nothing ever shows it.
  MenuRead = command(MenuOption, "MenuRead", tr("読み込み(&R)"), &TMainForm::MenuReadClick);
  MenuRead->setVisible(false);
  MenuSep31 = separator(MenuOption, "MenuSep31");
  MenuSep31->setVisible(false);
  MenuInput = command(MenuOption, "MenuInput", tr("入力(&I)..."), &TMainForm::MenuInputClick);
  MenuSep32 = separator(MenuOption, "MenuSep32");
  MenuOptionSave = command(MenuOption, "MenuOptionSave", tr("保存(&S)"), &TMainForm::MenuOptionSaveClick);
  MenuSep33 = separator(MenuOption, "MenuSep33");
  MenuLarge = command(MenuOption, "MenuLarge", tr("表示大(&L)"), &TMainForm::MenuLargeClick);
  MenuLarge->setCheckable(true);  // the check mark is the display size

  MenuHelp = bar->addMenu(tr("ヘルプ(&H)"));
  MenuHelp->setObjectName("MenuHelp");
  MenuRules = command(MenuHelp, "MenuRules", tr("遊び方(&R)"), &TMainForm::MenuRulesClick);

  // The desktop's usual keys: Ctrl+Q quits, Ctrl+N starts a game while
  // Start is enabled, F1 shows the rules.
  MenuExit->setShortcut(QKeySequence::Quit);
  MenuStart->setShortcut(QKeySequence::New);
  MenuRules->setShortcut(QKeySequence::HelpContents);
}

bool TMainForm::runCommand(const std::function<void()>& command) {
  return guarded(command, [this](const QByteArray& message) { boxes_.showError(message); });
}

// --- Window size ----------------------------------------------------------------

// The menu bar is part of Qt's window but not of the window's client area.
int TMainForm::menuHeight() const { return menuBar()->sizeHint().height(); }

int TMainForm::outerWidth() const { return width() + FrameWidth; }

int TMainForm::outerHeight() const { return height() - menuHeight() + FrameHeight; }

void TMainForm::setOuterWidth(int width) { resize(width - FrameWidth, height()); }

void TMainForm::setOuterHeight(int height) {
  resize(width(), menuHeight() + height - FrameHeight);
}

// --- Handlers -------------------------------------------------------------------------

void TMainForm::FormCreate() {
  // Resets the flags and scores and loads the settings file; the window's
  // position is set here, before it is first shown.
  settings::FormCreate(state, *this);
}

void TMainForm::MenuStartClick() { game.startGame(); }

void TMainForm::MenuExitClick() {
  // Asked before the connection goes: a player who cancels plays on.
  if (!mayQuit()) return;
  quitAgreed_ = true;
  endRoleHere();
  close();
}

bool TMainForm::mayQuit() {
  if (askingToQuit_) return false;  // the question is open further up
  if (current() == saved_) return true;
  askingToQuit_ = true;
  const SaveAnswer answer = boxes_.askToSave();
  askingToQuit_ = false;
  switch (answer) {
    case SaveAnswer::Save: return runCommand([this] { MenuOptionSaveClick(); });
    case SaveAnswer::Discard: return true;
    case SaveAnswer::Cancel: return false;
  }
  return false;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (!quitAgreed_ && !mayQuit()) {
    event->ignore();
    return;
  }
  quitAgreed_ = true;
  QMainWindow::closeEvent(event);
}

void TMainForm::MenuRulesClick() {
  if (!rules_) rules_ = new RulesWindow(this);
  rules_->show();
  rules_->raise();
  rules_->activateWindow();
}

void TMainForm::LNumberDblClick(QObject* sender) {
  const int index = PanelLeft->indexOf(sender);
  if (index < 0) return;
  game.pick(index);
}

bool TMainForm::mayChooseRole() {
  // A role is chosen once, and only with a name.
  if (state.Role != Role::None) return false;
  SyncFromLabels();
  if (state.UserName.isEmpty()) {
    questionBox(notices::nameRequired(), notices::confirm());
    return false;
  }
  return true;
}

void TMainForm::MenuOyaClick() {
  if (!mayChooseRole()) return;
  const int32_t port = state.Port;
  if (const auto failure = link->becomeParent(port))
    throw CommandError(notices::activationError(*failure, port));
  if (!link->isListening()) return;
  showWaiting();
  // Offered on the LAN while it listens (where an Avahi daemon runs).
  if (!announcement_) announcement_ = std::make_unique<discovery::ParentAnnouncement>();
  announcement_->listening(codec::toDisplay(state.UserName), link->listeningPort());
}

void TMainForm::MenuKoClick() {
  if (!mayChooseRole()) return;
  const QByteArray host = state.HostAddress;
  const int32_t port = state.Port;
  if (const auto failure = link->becomeChild(host, port))
    throw CommandError(notices::activationError(*failure, port, host));
}

void TMainForm::MenuComputerClick() {
  if (computer_->running()) {
    endRoleHere();
    return;
  }
  if (state.Role != Role::None) return;
  SyncFromLabels();
  MenuOya->setEnabled(false);
  MenuKo->setEnabled(false);
  MenuLevel->setEnabled(false);
  computer_->start();
}

void TMainForm::MenuDisconnectClick() {
  if (state.Role == Role::None && !computer_->running()) return;
  endRoleHere();
  setStatusText(StatusPanel::Link, notices::linkClosed());
}

void TMainForm::endRoleHere() {
  const bool wasEnding = std::exchange(endingRole_, true);
  if (computer_->running()) {
    computer_->finish();
  } else {
    // A browser guest's program plays on no parent's port.
    if (invite_ && state.Role == Role::Parent) invite_->stop();
    link->endRole();
  }
  endingRole_ = wasEnding;
  gameUnderWay_ = false;
  departureDue_ = false;
}

void TMainForm::computerMatchFinished() {
  MenuDisconnect->setEnabled(state.Role != Role::None);
  MenuComputer->setChecked(false);
  MenuOya->setEnabled(true);
  MenuKo->setEnabled(true);
  MenuLevel->setEnabled(true);
  MenuComputer->setEnabled(state.Role == Role::None);
}

void TMainForm::MenuAboutClick() {
  if (!AboutForm) {
    ownAboutForm_ = std::make_unique<TAboutForm>();
    AboutForm = ownAboutForm_.get();
  }
  AboutForm->exec();
}

void TMainForm::MenuMessageClick() {
  if (!state.LinkActive) {
    okBox(notices::notConnected(), notices::confirmPlain());
    return;
  }
  QByteArray typed = boxes_.inputBox(notices::chatCaption(), notices::chatPrompt(), QByteArray());
  // A zero byte would end the message early on the wire.
  const qsizetype zero = typed.indexOf('\0');
  if (zero >= 0) typed.truncate(zero);
  if (typed.isEmpty()) return;
  // Name and role as they are now that the box has closed.
  link->sendToOpponent(messages::chat(state.UserName, typed));
}

void TMainForm::MenuWhereClick() {
  if (!link->isListening()) return;
  okBox(desktop::whereToConnectText(desktop::localConnectAddresses(), link->listeningPort()),
        desktop::whereToConnectCaption());
}

void TMainForm::MenuFindClick() {
  if (state.Role != Role::None || computer_->running()) return;
  if (!findParent_) findParent_ = new FindParentDialog(this);
  if (findParent_->exec() != QDialog::Accepted) return;
  const auto parent = findParent_->chosen();
  if (!parent) return;
  // As if typed in 設定 → 入力 (so 保存 keeps them), then 子になる.
  const QByteArray address = parent->address.toLatin1();
  setHostAddressCaption(address);
  state.HostAddress = address;
  state.Port = parent->port;
  MenuKoClick();
}

bool TMainForm::mayInvite() const {
  if (computer_->running()) return false;
  if (state.Role == Role::None) return true;
  return state.Role == Role::Parent && link->isListening() && !childPlaying();
}

void TMainForm::MenuBrowserClick() {
  if (!mayInvite()) return;
  // The parent's name check, port rules and errors are those of 親になる.
  if (state.Role == Role::None) MenuOyaClick();
  // Read again: the name's question box ran the event loop.
  if (!mayInvite() || state.Role != Role::Parent) return;
  web::BrowserInvite& invite = browserInvite();
  if (invite.running()) {
    // Invited already: the same addresses again.
    if (!invite.urls().isEmpty()) inviteReady(invite.urls());
    return;
  }
  invite.start(link->listeningPort());
}

web::BrowserInvite& TMainForm::browserInvite() {
  if (invite_) return *invite_;
  invite_ = std::make_unique<web::BrowserInvite>();
  connect(invite_.get(), &web::BrowserInvite::ready, this, &TMainForm::inviteReady);
  // Its box waits for the player: shown from the loop, not inside the
  // process's event or the command that started it.
  connect(invite_.get(), &web::BrowserInvite::failed, this, &TMainForm::inviteFailed,
          Qt::QueuedConnection);
  connect(invite_.get(), &web::BrowserInvite::finished, this, [this] {
    if (inviteDialog_) inviteDialog_->hide();
  });
  return *invite_;
}

void TMainForm::inviteReady(const QStringList& urls) {
  if (!inviteDialog_) inviteDialog_ = new InviteDialog(this);
  inviteDialog_->setUrls(urls);
  inviteDialog_->show();
  inviteDialog_->raise();
  inviteDialog_->activateWindow();
}

void TMainForm::inviteFailed(const QString& why) {
  qWarning("palvo: %s", qPrintable(why));
  if (inviteDialog_) inviteDialog_->hide();
  const bool missing = !invite_ || !QFileInfo(invite_->program()).isExecutable();
  const QString text = missing
                           ? tr("palvo-web が見つからないため、ブラウザで招待できません。\n"
                                "palvo と同じフォルダーか PATH に palvo-web を入れて下さい。\n"
                                "親として子の接続を待ち続けます。")
                           : tr("palvo-web が動かないため、ブラウザで招待できません。\n"
                                "親として子の接続を待ち続けます。");
  boxes_.show(BoxKind::Error, codec::fromDisplay(text).value_or(QByteArray()), notices::confirm());
}

void TMainForm::MenuInputClick() {
  if (!SetupForm) {
    ownSetupForm_ = std::make_unique<TSetupForm>();
    SetupForm = ownSetupForm_.get();
  }
  settings::MenuInputClick(state, *this, *SetupForm);
}

void TMainForm::MenuOptionSaveClick() {
  settings::MenuOptionSaveClick(state, *this);
  saved_ = current();
  StatusBar1->showNotice(tr("設定を保存しました"));
}

void TMainForm::MenuReadClick() { settings::MenuReadClick(state, *this); }

void TMainForm::SyncFromLabels() {
  // The name and address are taken back from the labels that show them,
  // but only while a name is shown: the address is never copied alone.
  settings::SyncFromLabels(state, *this);
}

// --- The labels that hold the name and the address ---------------------------------
// A label shows display text; the CP932 bytes it was given are kept beside
// it, so that a name with bytes that do not decode comes back unchanged.

namespace {

const char* const CaptionBytes = "captionBytes";

void setCaptionBytes(QLabel* label, const QByteArray& bytes) {
  label->setProperty(CaptionBytes, bytes);
  label->setText(codec::toDisplay(bytes));
}

QByteArray captionBytes(const QLabel* label) {
  const QByteArray bytes = label->property(CaptionBytes).toByteArray();
  const QString text = label->text();
  if (codec::toDisplay(bytes) == text) return bytes;
  // Set as text by other code: its CP932 form, "?" for what CP932 lacks.
  return sjis(text.toUtf8().constData());
}

}  // namespace

bool TMainForm::windowStateNormal() const {
  return !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

QByteArray TMainForm::nameCaption() const { return captionBytes(LabelName); }
QByteArray TMainForm::hostAddressCaption() const { return captionBytes(LabelHostAddress); }
void TMainForm::setNameCaption(const QByteArray& caption) { setCaptionBytes(LabelName, caption); }
void TMainForm::setHostAddressCaption(const QByteArray& caption) {
  setCaptionBytes(LabelHostAddress, caption);
}

// --- Card view ------------------------------------------------------------------------

bool TMainForm::isLarge() const { return MenuLarge->isChecked(); }

const CardGeometry& TMainForm::geometry() const {
  return isLarge() ? LargeGeometry : NormalGeometry;
}

void TMainForm::BuildCells() {
  if (state.CardBuilt) return;
  PanelLeft->buildCells(geometry());
  state.CardBuilt = true;
  setStatusText(StatusPanel::OwnWins, "0");
  setStatusText(StatusPanel::OpponentWins, "0");
}

void TMainForm::LayoutCells() {
  if (!state.CardBuilt) return;
  PanelLeft->layoutCells(geometry());
}

void TMainForm::MenuLargeClick() {
  // Larger: from the outside in. Smaller: from the inside out.
  MenuLarge->setChecked(!MenuLarge->isChecked());
  if (MenuLarge->isChecked()) {
    setOuterHeight(420);
    setOuterWidth(330);
    LabelTitle->setGeometry(15, 6, 115, 30);
    setPointSize(LabelTitle, 24);
    LabelName->setGeometry(172, 6, 130, 30);
    setPointSize(LabelName, 24);
    PanelLeft->setGeometry(15, 40, 290, 290);
    LayoutCells();
    StatusBar1->setLarge(true);
  } else {
    LabelTitle->setGeometry(8, 2, 55, 15);
    setPointSize(LabelTitle, 12);
    LabelName->setGeometry(96, 2, 60, 15);
    setPointSize(LabelName, 12);
    LayoutCells();
    PanelLeft->setGeometry(7, 20, 156, 156);
    StatusBar1->setLarge(false);
    setOuterHeight(250);
    setOuterWidth(180);
  }
}

// --- Status and boxes -------------------------------------------------------------------

void TMainForm::setStatusText(StatusPanel panel, const QByteArray& text) {
  StatusBar1->setText(static_cast<int>(panel), text);
}

void TMainForm::showWaiting() {
  if (state.Role != Role::Parent || !link->isListening()) return;
  waitingShown_ = notices::waiting(link->listeningPort());
  setStatusText(StatusPanel::Game, waitingShown_);
}

void TMainForm::clearWaiting() {
  // Unless a game's text has taken its place.
  if (waitingShown_.isEmpty()) return;
  if (StatusBar1->text(static_cast<int>(StatusPanel::Game)) == waitingShown_)
    setStatusText(StatusPanel::Game, QByteArray());
  waitingShown_.clear();
}

void TMainForm::okBox(const QByteArray& text, const QByteArray& caption) {
  boxes_.show(BoxKind::Ok, text, caption);
}

void TMainForm::questionBox(const QByteArray& text, const QByteArray& caption) {
  boxes_.show(BoxKind::Question, text, caption);
}

// --- GameEvents -----------------------------------------------------------------------

void TMainForm::cardDealt(const std::array<int32_t, CellCount>& numbers) {
  PanelLeft->setWinningLines({});
  for (int i = 0; i < CellCount; ++i) {
    PanelLeft->setCaption(i, QByteArray::number(numbers[i]));
    PanelLeft->setColour(i, CellColour::White);
  }
  // The dealt card takes the keyboard focus, framed at its top-left cell.
  PanelLeft->takeFocusAtTopLeft();
}

void TMainForm::cellMarked(int index, int32_t mark) {
  PanelLeft->setColour(index, mark == MarkOwn ? CellColour::Red : CellColour::Blue);
}

void TMainForm::startAvailable(bool available) { MenuStart->setEnabled(available); }

void TMainForm::gameStarted(bool myTurn) {
  gameUnderWay_ = true;
  setStatusText(StatusPanel::Game, notices::started());
  // Whose turn it is, on either side.
  setStatusText(StatusPanel::Game, myTurn ? notices::yourTurn(state.UserName) : notices::opponentsTurn(state.OpponentName));
}

void TMainForm::yourTurn() { setStatusText(StatusPanel::Game, notices::yourTurn(state.UserName)); }

void TMainForm::turnPassed() { setStatusText(StatusPanel::Game, notices::opponentsTurn(state.OpponentName)); }

void TMainForm::pickRefused(PickRefusal why) {
  questionBox(why == PickRefusal::NotYourTurn ? notices::notYourTurn() : notices::cellUsed(),
              notices::confirm());
}

void TMainForm::winningLines(const QList<LineOfCells>& lines) {
  // Framed on the card until the next deal.
  PanelLeft->setWinningLines(lines);
}

void TMainForm::gameWon() {
  gameUnderWay_ = false;
  setStatusText(StatusPanel::Game, notices::winner(state.UserName));
  setStatusText(StatusPanel::OwnWins, QByteArray::number(state.OwnWins));
  questionBox(notices::winner(state.UserName), notices::confirm());
}

void TMainForm::gameDrawn() {
  gameUnderWay_ = false;
  setStatusText(StatusPanel::Game, notices::drawStatus());
  questionBox(notices::drawBox(), notices::confirm());
}

void TMainForm::gameLost() {
  gameUnderWay_ = false;
  setStatusText(StatusPanel::Game, notices::winnerSpaced(state.OpponentName));
  setStatusText(StatusPanel::OpponentWins, QByteArray::number(state.OpponentWins));
  questionBox(notices::winner(state.OpponentName), notices::confirm());
}

void TMainForm::drawReported(const QByteArray& text) {
  gameUnderWay_ = false;
  okBox(text, notices::confirm());
}

void TMainForm::opponentReady(const QByteArray& text) { okBox(text, notices::confirm()); }

void TMainForm::chatReceived(const QByteArray& text) { okBox(text, notices::confirm()); }

// --- LinkEvents -----------------------------------------------------------------------

void TMainForm::roleTaken(Role role) {
  MenuDisconnect->setEnabled(true);
  if (role == Role::Parent) {
    MenuOya->setChecked(true);
    MenuKo->setChecked(false);
    // No computer match while a parent.
    MenuComputer->setEnabled(false);
    return;
  }
  MenuOya->setChecked(false);
  if (computer_->running()) {
    // The child of the computer shows its check mark on the computer's item.
    MenuComputer->setChecked(true);
  } else {
    MenuKo->setChecked(true);
    MenuComputer->setEnabled(false);
  }
  // Start waits for the connection.
  MenuStart->setEnabled(false);
}

void TMainForm::roleEnded(Role role) {
  MenuDisconnect->setEnabled(state.Role != Role::None || computer_->running());
  if (role == Role::Parent) {
    MenuOya->setChecked(false);
    clearWaiting();
    // Every role command is available again, the computer's too (after a
    // listen that failed as well as after a parent's end).
    MenuComputer->setEnabled(state.Role == Role::None);
    if (announcement_) announcement_->ended();
    // The browser guest's program has no parent left to play.
    if (invite_) invite_->stop();
    return;
  }
  if (computer_->running()) {
    // A connection that ends ends the match (from the loop, not inside the
    // socket's event).
    MenuComputer->setChecked(false);
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (computer_->running() && state.Role != Role::Child) computer_->finish();
        },
        Qt::QueuedConnection);
  } else {
    MenuKo->setChecked(false);
    MenuComputer->setEnabled(state.Role == Role::None);
  }
  // No connection, no game to start.
  MenuStart->setEnabled(false);
}

void TMainForm::lookingUp() { setStatusText(StatusPanel::Link, notices::linkLookingUp()); }

void TMainForm::connected() {
  setStatusText(StatusPanel::Link, notices::linkConnected());
  clearWaiting();
}

void TMainForm::readyToStart() { MenuStart->setEnabled(true); }

void TMainForm::namesExchanged() {
  // A parent with a child playing is not offered on the LAN.
  if (state.Role == Role::Parent && announcement_) announcement_->childJoined();
  okBox(notices::connectedWith(state.OpponentName), notices::confirm());
}

void TMainForm::disconnected() {
  setStatusText(StatusPanel::Link, notices::linkClosed());
  if (std::exchange(gameUnderWay_, false) && !endingRole_) {
    // Told from the loop, once the link has done with this end; an error
    // box about it, should one come first, says enough.
    departureDue_ = true;
    QMetaObject::invokeMethod(this, [this] { departureNoticed(); }, Qt::QueuedConnection);
  }
  if (state.Role != Role::Parent || endingRole_) return;
  // Still listening: waiting for the next child.
  showWaiting();
  if (!announcement_) return;
  // Offered again once its child has gone, from the loop, unless a new
  // child has introduced itself by then.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (state.Role == Role::Parent && announcement_ && !childPlaying()) announcement_->childLeft();
      },
      Qt::QueuedConnection);
}

void TMainForm::departureNoticed() {
  if (!std::exchange(departureDue_, false)) return;
  okBox(notices::opponentLeft(state.OpponentName), notices::confirm());
}

bool TMainForm::childPlaying() const {
  const Connection* c = link->current();
  return c && c->isConnected() && c->introduced();
}

void TMainForm::lookupFailed(const QByteArray& name) {
  okBox(notices::hostNotFound(name), notices::confirm());
}

void TMainForm::connectionError(protocol::ErrorKind kind) {
  departureDue_ = false;
  QByteArray text = notices::errorText(kind);
  // A refused connection says what to look at.
  if (kind == protocol::ErrorKind::Connect)
    text += '\n' + notices::connectErrorHint();
  okBox(text, notices::confirm());
}

void TMainForm::sendFailed() {
  departureDue_ = false;
  okBox(notices::lineError(), notices::confirmPlain());
}

void TMainForm::receiveFailed(Role side) {
  departureDue_ = false;
  // The child's box has no full-width space in its caption, the parent's has.
  okBox(notices::lineError(), side == Role::Child ? notices::confirmPlain() : notices::confirm());
}

void TMainForm::acceptPaused() { boxes_.showError(notices::acceptPaused()); }

void TMainForm::handlerFailed(const QByteArray& message) { boxes_.showError(message); }
