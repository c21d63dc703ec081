#pragma once
// What the link reports to whoever shows it (the main window) or plays over
// it (the computer player). Each event comes from a socket event or a role
// call on the GUI thread; a handler may open a modal box, whose nested
// event loop can deliver further socket events before it returns. Every
// event does nothing unless overridden.
#include <QByteArray>

#include "game/player_state.h"
#include "link/protocol.h"

class LinkEvents {
 public:
  virtual ~LinkEvents() = default;

  // A role was taken up (PlayerState::Role is set), or has ended: the
  // parent's listening failed, the child's connection or attempt is over.
  virtual void roleTaken(Role /*role*/) {}
  virtual void roleEnded(Role /*role*/) {}
  // The child looks the parent's computer up by name.
  virtual void lookingUp() {}
  // A connection was made: the child's to its parent, or, on the parent,
  // the game's child has introduced itself.
  virtual void connected() {}
  // The child has introduced itself on its new connection: it may start.
  virtual void readyToStart() {}
  // Both names are known (PlayerState::OpponentName): the child received
  // the parent's, or the parent received a child's and answered it.
  virtual void namesExchanged() {}
  // The connection of the game ended: the child's (before roleEnded), or
  // the parent's to the game's child. Strangers' ends are not told.
  virtual void disconnected() {}
  // The parent's computer name was not found (name as typed); the attempt
  // has ended.
  virtual void lookupFailed(const QByteArray& /*name*/) {}
  // An error on a connection; the connection is closed (disconnected came
  // first).
  virtual void connectionError(protocol::ErrorKind /*kind*/) {}
  // A message could not be sent: the connection is closed.
  virtual void sendFailed() {}
  // A read found the connection closed under it: closed now. side: the
  // role whose connection it was.
  virtual void receiveFailed(Role /*side*/) {}
  // The parent cannot accept more connections for now (no descriptor
  // left); told once while it lasts.
  virtual void acceptPaused() {}
  // A socket event's handler failed with this message (CP932); the
  // handler stopped, the program goes on.
  virtual void handlerFailed(const QByteArray& /*message*/) {}

  // Boxes open right now: past Link::MaxOpenBoxes the link stops taking
  // messages until Link::resumeReading().
  virtual int openBoxCount() const { return 0; }
};
