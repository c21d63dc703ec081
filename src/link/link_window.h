#pragma once
// What the link needs of the main window besides what the game needs:
// the role check marks, reading the name and address back from their
// labels, the input box, and how many boxes are open right now.
#include <QByteArray>

#include "game/game_window.h"

class LinkWindow : public GameWindow {
 public:
  // Check marks of MenuOya (parent) and MenuKo (child).
  virtual void setParentChecked(bool checked) = 0;
  virtual void setChildChecked(bool checked) = 0;
  // UserName and HostAddress from the captions of LabelName and
  // LabelHostAddress, while a name is shown.
  virtual void SyncFromLabels() = 0;
  // The modal input box: the typed text (CP932), or defaultText when
  // cancelled. Runs a nested event loop.
  virtual QByteArray inputBox(const QByteArray& caption, const QByteArray& prompt,
                              const QByteArray& defaultText) = 0;
  // Message boxes and input boxes open right now.
  virtual int openBoxCount() const = 0;
  // The error box for an exception that ended a socket event's handler
  // (the message as CP932): the handler stops, the program goes on.
  virtual void errorBox(const QByteArray& message) = 0;
};
