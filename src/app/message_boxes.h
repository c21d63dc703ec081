#pragma once
// Every notice of the program goes through one MessageBoxes object: the OK
// box, the question box, the error box and the input box. The real one
// shows Qt dialogs; tests substitute one that records and answers them.
//
// A box is modal and runs a nested event loop, so socket events, and other
// boxes, can run before show() returns. openCount() tells how many are open
// right now; closed() fires after each one closes.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

enum class BoxKind { Ok, Question, Error };
// The answers to quitting with settings changed since they were saved.
enum class SaveAnswer { Save, Discard, Cancel };

class MessageBoxes : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Shows a box and returns when the player closes it. Text and caption are
  // CP932 bytes.
  void show(BoxKind kind, const QByteArray& text, const QByteArray& caption);
  // The modal input box: caption, prompt, default text (CP932). Returns the
  // edited text when confirmed, the default text when cancelled.
  QByteArray inputBox(const QByteArray& caption, const QByteArray& prompt,
                      const QByteArray& defaultText);
  // The error box of a failed command: the message with the "." rule, the
  // application title as caption.
  void showError(const QByteArray& message);
  // Asks whether to save the name, address and port changed since the
  // settings file last had them, before the program ends: save, don't
  // save, or cancel (go on playing), with the desktop's standard buttons.
  SaveAnswer askToSave();

  int openCount() const { return open_; }

 signals:
  void closed();

 protected:
  virtual void present(BoxKind kind, const QByteArray& text, const QByteArray& caption) = 0;
  virtual QByteArray presentInput(const QByteArray& caption, const QByteArray& prompt,
                                  const QByteArray& defaultText) = 0;
  // A box that asks nobody lets the program end without saving.
  virtual SaveAnswer presentSaveQuestion() { return SaveAnswer::Discard; }

 private:
  int open_ = 0;
};

// The real boxes, on QMessageBox and QInputDialog.
class QtMessageBoxes : public MessageBoxes {
  Q_OBJECT
 public:
  using MessageBoxes::MessageBoxes;
  // The window a box stands over when no dialog is open: the main window,
  // also when another program has the focus.
  void setOwner(QWidget* owner) { owner_ = owner; }

 protected:
  void present(BoxKind kind, const QByteArray& text, const QByteArray& caption) override;
  QByteArray presentInput(const QByteArray& caption, const QByteArray& prompt,
                          const QByteArray& defaultText) override;
  SaveAnswer presentSaveQuestion() override;

 private:
  QWidget* parentForBox() const;
  QPointer<QWidget> owner_;
};

// The application title: the program file's name without its folder, cut
// at its first ".", every letter after the first in lower case. The error
// box's caption.
QByteArray applicationTitle();
QByteArray applicationTitleFor(const QString& programFilePath);
