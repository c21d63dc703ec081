#include "app/main_form.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QResizeEvent>

#include <utility>

#include "app/about_form.h"
#include "app/where_to_connect_tip.h"
#include "base/codec.h"
#include "bot/bot_side.h"
#include "base/command_error.h"
#include "desktop/addresses.h"
#include "link/link.h"
#include "settings/settings_file.h"
#include "settings/setup_form.h"

const char* const GothicFamily = "ＭＳ Ｐゴシック";
const char* const MinchoFamily = "ＭＳ Ｐ明朝";

void installFontSubstitutes() {
  // fontconfig knows no alias for the MS P fonts; IPAPGothic and IPAPMincho
  // have their metrics.
  QFont::insertSubstitution(QString::fromUtf8(GothicFamily), "IPAPGothic");
  QFont::insertSubstitution(QString::fromUtf8(MinchoFamily), "IPAPMincho");
  QFont::insertSubstitution("MS PGothic", "IPAPGothic");
  QFont::insertSubstitution("MS PMincho", "IPAPMincho");
}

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

void CellLabel::setColour(CellColour colour) {
  colour_ = colour;
  fillBackground(this, colourOf(colour));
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
  // Messages held back while too many boxes were open go on after one closes.
  connect(&boxes_, &MessageBoxes::closed, link.get(), &Link::resumeReading, Qt::QueuedConnection);
  // The link panel's tool tip tells the parent's player where to connect.
  new WhereToConnectTip(StatusBar1, [this]() -> std::optional<quint16> {
    if (!link->ServerSocket1->isListening()) return std::nullopt;
    return link->listeningPort();
  });
  setOuterHeight(250);
  setOuterWidth(180);
  move(200, 110);  // the form's own place, until the settings file says otherwise

  // A failure while loading is shown, and start-up goes on without the rest.
  runCommand([this] { FormCreate(); });
}

TMainForm::~TMainForm() = default;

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
  PanelLeft->setCells(&CardCells);
  // Enter or Space on the framed cell picks it as a double click does.
  connect(PanelLeft, &CardPanel::cellChosen, this,
          [this](CellLabel* cell) { runCommand([this, cell] { LNumberDblClick(cell); }); });
  PanelLeft->setGeometry(7, 20, 156, 156);
  fillBackground(PanelLeft, QColor(128, 128, 0));

  LNumber = new QLabel(PanelLeft);
  LNumber->setObjectName("LNumber");
  LNumber->setGeometry(8, 8, 28, 28);
  LNumber->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  fillBackground(LNumber, colourOf(CellColour::Silver));
  QFont templateFont(QString::fromUtf8(GothicFamily));
  templateFont.setPointSize(36);
  LNumber->setFont(templateFont);
  LNumber->setVisible(false);

  StatusBar1 = new StatusBar(client_);
  client->bar = StatusBar1;
}

void TMainForm::createMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");
  // The menu bar keeps the desktop's own colours, not the window's white.
  bar->setAutoFillBackground(true);

  auto command = [this](QMenu* menu, const char* name, const char* caption,
                        void (TMainForm::*handler)()) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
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

  MenuOpe = bar->addMenu(QString::fromUtf8("操作(&O)"));
  MenuOpe->setObjectName("MenuOpe");
  MenuStart = command(MenuOpe, "MenuStart", "開始(&S)", &TMainForm::MenuStartClick);
  MenuStart->setEnabled(false);
  MenuSep11 = separator(MenuOpe, "MenuSep11");
  MenuAbout = command(MenuOpe, "MenuAbout", "ﾊﾞｰｼﾞｮﾝ(&A)", &TMainForm::MenuAboutClick);
  Menusep12 = separator(MenuOpe, "Menusep12");
  MenuExit = command(MenuOpe, "MenuExit", "終了(&X)", &TMainForm::MenuExitClick);

  MenuComm = bar->addMenu(QString::fromUtf8("通信(&C)"));
  MenuComm->setObjectName("MenuComm");
  MenuOya = command(MenuComm, "MenuOya", "親になる(後攻)(&S)", &TMainForm::MenuOyaClick);
  MenuOya->setCheckable(true);
  MenuKo = command(MenuComm, "MenuKo", "子になる(先行)(&C)", &TMainForm::MenuKoClick);
  MenuKo->setCheckable(true);
  MenuComputer = command(MenuComm, "MenuComputer", "コンピュータと対戦(&P)", &TMainForm::MenuComputerClick);
  MenuComputer->setCheckable(true);
  MenuSep21 = separator(MenuComm, "MenuSep21");
  MenuMessage = command(MenuComm, "MenuMessage", "メッセージ(&M)", &TMainForm::MenuMessageClick);
  // Below the rest, so that nothing else moves: the parent's addresses and port.
  MenuSep22 = separator(MenuComm, "MenuSep22");
  MenuWhere = command(MenuComm, "MenuWhere", "接続先を表示(&W)", &TMainForm::MenuWhereClick);
  MenuWhere->setEnabled(false);
  connect(MenuComm, &QMenu::aboutToShow, this,
          [this] { MenuWhere->setEnabled(link && link->ServerSocket1->isListening()); });

  MenuOption = bar->addMenu(QString::fromUtf8("設定(&S)"));
  MenuOption->setObjectName("MenuOption");
  // The re-read command exists but nothing ever shows it.
  MenuRead = command(MenuOption, "MenuRead", "読み込み(&R)", &TMainForm::MenuReadClick);
  MenuRead->setVisible(false);
  MenuSep31 = separator(MenuOption, "MenuSep31");
  MenuSep31->setVisible(false);
  MenuInput = command(MenuOption, "MenuInput", "入力(&I)...", &TMainForm::MenuInputClick);
  MenuSep32 = separator(MenuOption, "MenuSep32");
  MenuOptionSave = command(MenuOption, "MenuOptionSave", "保存(&S)", &TMainForm::MenuOptionSaveClick);
  MenuSep33 = separator(MenuOption, "MenuSep33");
  MenuLarge = command(MenuOption, "MenuLarge", "表示大(&L)", &TMainForm::MenuLargeClick);
  MenuLarge->setCheckable(true);  // the check mark is the display size
}

bool TMainForm::runCommand(const std::function<void()>& command) {
  return guarded(command, [this](const QByteArray& message) { boxes_.showError(message); });
}

// --- Window size ----------------------------------------------------------------

// The menu bar is part of Qt's window but not of the form's client area.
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

void TMainForm::MenuStartClick() { game.StartGame(); }

void TMainForm::MenuExitClick() {
  link->closeRoleSocket();
  close();
}

void TMainForm::LNumberDblClick(QObject* sender) {
  const int index = CardCells.indexOf(qobject_cast<CellLabel*>(sender));
  if (index < 0) return;
  game.LNumberDblClick(index);
}

void TMainForm::MenuOyaClick() { link->MenuOyaClick(); }

void TMainForm::MenuKoClick() { link->MenuKoClick(); }

void TMainForm::MenuComputerClick() {
  if (computer_) {
    finishComputerMatch();
    return;
  }
  if (state.Role != RoleNone) return;
  // The computer listens as the parent on a free port of loopback; this
  // window connects to it as the child, as if the player had chosen the
  // child role with that address and port.
  SyncFromLabels();
  auto* computer = new bot::BotSide(bot::Level::Careful, sjis("コンピュータ"),
                                    QRandomGenerator::global()->generate64(), this);
  QByteArray error;
  if (!computer->listen(Ipv4::localHost(), 0, &error)) {
    delete computer;
    throw CommandError(error);
  }
  computer_ = computer;
  // The first game starts as soon as the names are known; later ones with Start.
  connect(computer, &bot::BotSide::namesExchanged, this, [this] {
    runCommand([this] {
      if (computer_ && state.Role == RoleChild) game.StartGame();
    });
  }, Qt::QueuedConnection);

  computerNamedNodu_ = state.UserName.isEmpty();
  if (computerNamedNodu_) state.UserName = "Nodu";
  const QByteArray host = state.HostAddress;
  const int32_t port = state.Port;
  state.HostAddress = "127.0.0.1";
  state.Port = computer->port();
  choosingComputer_ = true;
  MenuOya->setEnabled(false);
  MenuKo->setEnabled(false);
  // The settings the player chose stay as they were.
  const bool chosen = runCommand([this] { link->MenuKoClick(); });
  choosingComputer_ = false;
  state.HostAddress = host;
  state.Port = port;
  if (!chosen) finishComputerMatch();
}

void TMainForm::finishComputerMatch() {
  QPointer<bot::BotSide> computer = std::exchange(computer_, nullptr);
  if (!computer) return;
  // Like a disconnect: "切断" and no box, whether connected or still connecting.
  if (state.Role == RoleChild) {
    link->ClientSocket1->closeAll();
    if (state.Role == RoleChild) link->ClientSocketDisconnect(nullptr);
  }
  computer->deleteLater();
  if (computerNamedNodu_) state.UserName.clear();
  computerNamedNodu_ = false;
  MenuComputer->setChecked(false);
  MenuOya->setEnabled(true);
  MenuKo->setEnabled(true);
  MenuComputer->setEnabled(state.Role == RoleNone);
}

void TMainForm::MenuAboutClick() {
  if (AboutForm) AboutForm->exec();
}

void TMainForm::MenuMessageClick() { link->MenuMessageClick(); }

void TMainForm::MenuWhereClick() {
  if (!link->ServerSocket1->isListening()) return;
  okBox(desktop::whereToConnectText(desktop::localConnectAddresses(), link->listeningPort()),
        desktop::whereToConnectCaption());
}

void TMainForm::MenuInputClick() {
  if (SetupForm) settings::MenuInputClick(state, *this, *SetupForm);
}

void TMainForm::MenuOptionSaveClick() { settings::MenuOptionSaveClick(state, *this); }

void TMainForm::MenuReadClick() { settings::MenuReadClick(state, *this); }

void TMainForm::SyncFromLabels() {
  // The child of the computer connects to loopback, whatever is shown.
  if (choosingComputer_) return;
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
  const CardGeometry& g = geometry();
  if (state.CardBuilt) return;
  const QFont font = cellFont(PanelLeft->font(), g.fontPoints, g.side);
  for (int i = 0; i < CellCount; ++i) {
    auto* cell = new CellLabel(PanelLeft);
    cell->setObjectName(QStringLiteral("Cell%1").arg(i));
    cell->move(g.cellLeft(i), g.cellTop(i));
    cell->setColour(CellColour::Silver);
    cell->resize(g.side, g.side);
    cell->setVisible(true);
    cell->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    cell->setTextFormat(Qt::PlainText);
    cell->setFont(font);  // 18 points, or 36 in the large size
    connect(cell, &CellLabel::doubleClicked, this,
            [this, cell] { runCommand([this, cell] { LNumberDblClick(cell); }); });
    CardCells.append(cell);
  }
  state.CardBuilt = true;
  setStatusText(2, "0");
  setStatusText(3, "0");
}

void TMainForm::LayoutCells() {
  const CardGeometry& g = geometry();
  if (!state.CardBuilt) return;
  const QFont font = cellFont(PanelLeft->font(), g.fontPoints, g.side);
  for (int i = 0; i < CardCells.size(); ++i) {
    CellLabel* cell = CardCells[i];
    cell->setGeometry(g.cellLeft(i), g.cellTop(i), g.side, g.side);
    cell->setFont(font);
  }
  PanelLeft->update();  // the focus frame follows its cell
}

void TMainForm::cardDealt() { PanelLeft->takeFocusAtTopLeft(); }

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
  } else {
    LabelTitle->setGeometry(8, 2, 55, 15);
    setPointSize(LabelTitle, 12);
    LabelName->setGeometry(96, 2, 60, 15);
    setPointSize(LabelName, 12);
    LayoutCells();
    PanelLeft->setGeometry(7, 20, 156, 156);
    setOuterHeight(250);
    setOuterWidth(180);
  }
}

// --- GameWindow -----------------------------------------------------------------------

void TMainForm::setCellCaption(int index, const QByteArray& caption) {
  if (index >= 0 && index < CardCells.size()) CardCells[index]->setText(codec::toDisplay(caption));
}

void TMainForm::setCellColour(int index, CellColour colour) {
  if (index >= 0 && index < CardCells.size()) CardCells[index]->setColour(colour);
}

void TMainForm::setStatusText(int panel, const QByteArray& text) { StatusBar1->setText(panel, text); }

void TMainForm::setStartEnabled(bool enabled) { MenuStart->setEnabled(enabled); }

void TMainForm::okBox(const QByteArray& text, const QByteArray& caption) {
  boxes_.show(BoxKind::Ok, text, caption);
}

void TMainForm::questionBox(const QByteArray& text, const QByteArray& caption) {
  boxes_.show(BoxKind::Question, text, caption);
}

void TMainForm::SendToOpponent(const QByteArray& text) { link->SendToOpponent(text); }

// --- LinkWindow -----------------------------------------------------------------------

void TMainForm::setParentChecked(bool checked) {
  MenuOya->setChecked(checked);
  // A parent stays one: the computer is never available again.
  if (checked) MenuComputer->setEnabled(false);
}

void TMainForm::setChildChecked(bool checked) {
  if (!computer_) {
    MenuKo->setChecked(checked);
    MenuComputer->setEnabled(!checked && state.Role == RoleNone);
    return;
  }
  // The child of the computer shows its check mark on the computer's item;
  // a connection that ends ends the match (from the loop, not inside the
  // socket's event).
  MenuComputer->setChecked(checked);
  if (!checked) {
    QMetaObject::invokeMethod(
        this, [this] { if (computer_ && state.Role != RoleChild) finishComputerMatch(); },
        Qt::QueuedConnection);
  }
}

QByteArray TMainForm::inputBox(const QByteArray& caption, const QByteArray& prompt,
                               const QByteArray& defaultText) {
  return boxes_.inputBox(caption, prompt, defaultText);
}
