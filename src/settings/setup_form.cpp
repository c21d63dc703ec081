#include "settings/setup_form.h"

#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QValidator>

#include <limits>

#include "base/codec.h"
#include "base/command_error.h"
#include "desktop/frame.h"
#include "settings/settings_file.h"
#include "settings/str_to_int.h"

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top,
                  int width, int height) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setGeometry(left, top, width, height);
  return label;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, int left, int top, int width) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(left, top, width, 20);
  // No length limit: Qt's default of 32,767 characters would cut a longer
  // text short.
  edit->setMaxLength(std::numeric_limits<int>::max());
  return edit;
}

// The name field takes no more than the opponent's program shows of a
// name: an edit that would make it longer in CP932 loses what it inserted
// from its end, a whole character at a time, so typing stops at the limit
// and a pasted name is cut at a character boundary. A longer name from the
// settings file is shown whole and kept unless the player edits it; it
// cannot grow.
class NameLengthValidator : public QValidator {
 public:
  explicit NameLengthValidator(QLineEdit* edit) : QValidator(edit) {
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
  }
  State validate(QString& input, int& pos) const override {
    qsizetype inserted = input.size() - before_.size();
    while (inserted > 0 && pos > 0 && cp932Length(input) > TSetupForm::NameBytes) {
      const int width =
          pos >= 2 && input.at(pos - 1).isLowSurrogate() && input.at(pos - 2).isHighSurrogate() ? 2
                                                                                             : 1;
      input.remove(pos - width, width);
      pos -= width;
      inserted -= width;
    }
    return Acceptable;
  }

 private:
  // Characters CP932 lacks count as the one byte of their "?".
  static qsizetype cp932Length(const QString& text) {
    return sjis(text.toUtf8().constData()).size();
  }
  QString before_;  // the text before the edit being checked
};

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, int left) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(left, 128, 65, 25);
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

}  // namespace

TSetupForm::TSetupForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SetupForm"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(tr("設定"));
  QFont font(QString::fromUtf8("ＭＳ Ｐゴシック"));
  font.setPixelSize(12);
  setFont(font);
  resize(OuterWidth - frame::Width, OuterHeight - frame::Height);
  move(192, 107);  // the designed place; every showing replaces it

  PanelOption = new QFrame(this);
  PanelOption->setObjectName(QStringLiteral("PanelOption"));
  PanelOption->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PanelOption->setGeometry(4, 12, 269, 101);

  LabelUsername = makeLabel(PanelOption, "LabelUsername", tr("名　　前"), 8, 12, 57, 20);
  LabelHostAddress = makeLabel(PanelOption, "LabelHostAddress", tr("アドレス"), 8, 40, 45, 20);
  LabelPort = makeLabel(PanelOption, "LabelPort", tr("ﾎﾟｰﾄ番号"), 8, 68, 49, 20);
  EditUserName = makeEdit(PanelOption, "EditUserName", 64, 12, 181);
  nameLength_ = new NameLengthValidator(EditUserName);
  EditUserName->setValidator(nameLength_);
  EditHostAddress = makeEdit(PanelOption, "EditHostAddress", 64, 40, 181);
  EditPort = makeEdit(PanelOption, "EditPort", 64, 68, 77);

  BtnOK = makeButton(this, "BtnOK", "&OK", 64);
  BtnCancel = makeButton(this, "BtnCancel", "&Cancel", 152);
  connect(BtnOK, &QPushButton::clicked, this, [this] { done(ResultOK); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
  BtnOK->installEventFilter(this);
  BtnCancel->installEventFilter(this);

  // The buttons first, then the edits inside the panel.
  setTabOrder(BtnOK, BtnCancel);
  setTabOrder(BtnCancel, EditUserName);
  setTabOrder(EditUserName, EditHostAddress);
  setTabOrder(EditHostAddress, EditPort);
}

void TSetupForm::fill(const QByteArray& userName, const QByteArray& hostAddress,
                      const QByteArray& port) {
  const std::pair<QLineEdit*, Filled*> edits[] = {
      {EditUserName, &filledName_}, {EditHostAddress, &filledAddress_}, {EditPort, &filledPort_}};
  const QByteArray* values[] = {&userName, &hostAddress, &port};
  for (int i = 0; i < 3; ++i) {
    Filled& f = *edits[i].second;
    f.bytes = *values[i];
    f.shown = codec::toDisplay(f.bytes);
    // A name longer than the limit, from the file, is shown as it is.
    if (edits[i].first == EditUserName) EditUserName->setValidator(nullptr);
    edits[i].first->setText(f.shown);
    if (edits[i].first == EditUserName) EditUserName->setValidator(nameLength_);
    // setText may shorten a text past the edit's limit; compare with what it shows.
    f.shown = edits[i].first->text();
  }
}

const TSetupForm::Filled* TSetupForm::filledFor(const QLineEdit* edit) const {
  if (edit == EditUserName) return &filledName_;
  if (edit == EditHostAddress) return &filledAddress_;
  if (edit == EditPort) return &filledPort_;
  return nullptr;
}

std::optional<QByteArray> TSetupForm::textOf(const QLineEdit* edit) const {
  const Filled* f = filledFor(edit);
  if (f && edit->text() == f->shown && codec::toDisplay(f->bytes) == f->shown) return f->bytes;
  return codec::fromDisplay(edit->text());
}

void TSetupForm::reject() { done(ResultCancel); }

void TSetupForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  BtnOK->setFocus(Qt::OtherFocusReason);  // the first in the tab order
}

bool TSetupForm::eventFilter(QObject* watched, QEvent* event) {
  // A focused button takes Enter as it takes Space, though neither is the
  // default button.
  if ((watched == BtnOK || watched == BtnCancel) && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      if (!key->isAutoRepeat()) static_cast<QPushButton*>(watched)->click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TSetupForm::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      // Escape cancels, as in every dialog of the desktop.
      if (event->modifiers() == Qt::NoModifier) {
        reject();
        return;
      }
      event->ignore();
      return;
    case Qt::Key_Enter:
    case Qt::Key_Return:
      event->ignore();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

namespace settings {

void MenuInputClick(PlayerState& state, SettingsWindow& window, TSetupForm& dialog) {
  if (dialog.isVisible()) return;  // already open further up this call chain

  SyncFromLabels(state, window);
  dialog.move(window.windowLeft(), window.windowTop() + 30);
  dialog.fill(state.UserName, state.HostAddress, QByteArray::number(state.Port));

  // The dialog runs a nested event loop; the state and the window belong to
  // the main window, which outlives it, but the dialog is checked again.
  QPointer<TSetupForm> alive(&dialog);
  const int result = dialog.exec();
  if (!alive || result != TSetupForm::ResultOK) return;

  // A character CP932 lacks could be neither kept nor sent: refuse the
  // name and the address as a whole rather than store a mangled text.
  const std::optional<QByteArray> name = dialog.textOf(dialog.EditUserName);
  if (!name) throw CommandError(codec::toSjis(TSetupForm::tr("名前に使えない文字が含まれています")));
  const std::optional<QByteArray> address = dialog.textOf(dialog.EditHostAddress);
  if (!address) throw CommandError(codec::toSjis(TSetupForm::tr("アドレスに使えない文字が含まれています")));
  state.UserName = *name;
  state.HostAddress = *address;

  // A port holding such a character is no integer either; the message shows
  // "?" in its place.
  const QByteArray portText = dialog.textOf(dialog.EditPort)
                                  .value_or(sjis(dialog.EditPort->text().toUtf8().constData()));
  const std::optional<int32_t> port = StrToInt(portText);
  if (!port) throw CommandError(codec::fill(TSetupForm::tr("'%1' は整数ではありません"), {portText}));
  state.Port = *port;

  window.setNameCaption(state.UserName);
  window.setHostAddressCaption(state.HostAddress);
}

}  // namespace settings
