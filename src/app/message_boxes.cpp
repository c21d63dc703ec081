/*
 * Each public entry point of MessageBoxes wraps its box in an OpenScope, so openCount() counts the
 * boxes that are up and closed() fires as each one goes. The pure virtual present hooks do the
 * actual showing. QtMessageBoxes implements those hooks with application-modal QMessageBox and
 * QInputDialog, placed by parentForBox(). The free functions build the error box's caption from
 * the program file's name.
 */
#include "app/message_boxes.h"

#include <QApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "base/codec.h"
#include "base/command_error.h"

namespace {
// Keeps openCount() right even if a box's code unwinds.
struct OpenScope {
  // A reference to the owner's open_ counter, so the scope changes that object's count directly.
  int& n;
  MessageBoxes* boxes;
  explicit OpenScope(int& count, MessageBoxes* b) : n(count), boxes(b) { ++n; }
  // Runs on a normal return and during unwinding alike. The count drops before closed() is
  // emitted, so a slot sees the lowered openCount(). A box opened inside another goes 1, 2, 1, 0,
  // with a signal after each close.
  ~OpenScope() {
    --n;
    emit boxes->closed();
  }
};
}  // namespace

void MessageBoxes::show(BoxKind kind, const QByteArray& text, const QByteArray& caption) {
  OpenScope scope(open_, this);
  present(kind, text, caption);
}

QByteArray MessageBoxes::inputBox(const QByteArray& caption, const QByteArray& prompt,
                                  const QByteArray& defaultText) {
  OpenScope scope(open_, this);
  return presentInput(caption, prompt, defaultText);
}

// show() takes the scope here, so an error box adds one to the count, not two.
void MessageBoxes::showError(const QByteArray& message) {
  show(BoxKind::Error, errorBoxText(message), applicationTitle());
}

SaveAnswer MessageBoxes::askToSave() {
  OpenScope scope(open_, this);
  return presentSaveQuestion();
}

// Save and Discard map directly. Any other result of exec(), such as Escape or closing the window,
// becomes Cancel.
SaveAnswer QtMessageBoxes::presentSaveQuestion() {
  QMessageBox box(parentForBox());
  box.setObjectName(QStringLiteral("SaveQuestion"));
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowTitle(QStringLiteral("Palvo"));
  box.setIcon(QMessageBox::Question);
  box.setTextFormat(Qt::PlainText);
  box.setText(tr("名前、アドレス、ポート番号の変更が保存されていません。"));
  box.setInformativeText(tr("終了する前に保存しますか?"));
  box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
  box.setDefaultButton(QMessageBox::Save);
  // Makes Escape press Cancel, which the default branch below also returns.
  box.setEscapeButton(QMessageBox::Cancel);
  // These are the buttons set above, so button() finds each one. The "&" marks the keyboard
  // mnemonic.
  box.button(QMessageBox::Save)->setText(tr("保存する(&S)"));
  box.button(QMessageBox::Discard)->setText(tr("保存しない(&N)"));
  box.button(QMessageBox::Cancel)->setText(tr("キャンセル"));
  switch (box.exec()) {
    case QMessageBox::Save: return SaveAnswer::Save;
    case QMessageBox::Discard: return SaveAnswer::Discard;
    default: return SaveAnswer::Cancel;
  }
}

// Every kind gets a single OK button; the kind only chooses the icon.
void QtMessageBoxes::present(BoxKind kind, const QByteArray& text, const QByteArray& caption) {
  QMessageBox box(parentForBox());
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowTitle(codec::toDisplay(caption));
  box.setText(codec::toDisplay(text));
  // Plain text keeps characters that look like markup in a message shown as typed.
  box.setTextFormat(Qt::PlainText);
  box.setStandardButtons(QMessageBox::Ok);
  switch (kind) {
    case BoxKind::Ok: box.setIcon(QMessageBox::NoIcon); break;
    case BoxKind::Question: box.setIcon(QMessageBox::Question); break;
    case BoxKind::Error: box.setIcon(QMessageBox::Critical); break;
  }
  box.exec();
}

QByteArray QtMessageBoxes::presentInput(const QByteArray& caption, const QByteArray& prompt,
                                        const QByteArray& defaultText) {
  QInputDialog dialog(parentForBox());
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(codec::toDisplay(caption));
  dialog.setLabelText(codec::toDisplay(prompt));
  dialog.setTextValue(codec::toDisplay(defaultText));
  // The input box takes at most 255 characters.
  if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMaxLength(255);
  // On cancel or close, the caller's default bytes come back unchanged, without any round trip
  // through the display encoding.
  if (dialog.exec() != QDialog::Accepted) return defaultText;
  // A character CP932 cannot hold (an emoji, say) travels as "?", so the
  // rest of the line still reaches the opponent.
  return sjis(dialog.textValue().toUtf8().constData());
}

// The order of the checks is: the open modal widget, then the owner, then the active window.
// owner_ is a QPointer, so a destroyed owner reads as null and the check falls through. With no
// active window the box gets no parent.
QWidget* QtMessageBoxes::parentForBox() const {
  // Over the dialog or box that is open, else over the main window.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (owner_) return owner_;
  return QApplication::activeWindow();
}

// For example, "/usr/bin/PALVO.EXE" becomes "PALVO.EXE", then "PALVO", then "Palvo". A one-letter
// name is left as it is. When fromDisplay yields no value, the UTF-8 bytes are used.
QByteArray applicationTitleFor(const QString& programFilePath) {
  QString name = QFileInfo(programFilePath).fileName();
  const qsizetype dot = name.indexOf(u'.');
  if (dot >= 0) name.truncate(dot);
  if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
  return codec::fromDisplay(name).value_or(name.toUtf8());
}

QByteArray applicationTitle() {
  return applicationTitleFor(QCoreApplication::applicationFilePath());
}
