#include "link/link.h"

#include <algorithm>
#include <utility>

#include "base/codec.h"
#include "base/command_error.h"
#include "game/messages.h"
#include "link/sockets.h"

Link::Link(PlayerState& state, Game& game, LinkEvents& events, QObject* parent)
    : QObject(parent),
      state_(state),
      game_(game),
      events_(events),
      childSocket_(new ChildSocket(this)),
      parentSocket_(new ParentSocket(this)),
      noConnection_(std::make_unique<NoConnection>()) {
  wire();
  game_.setSender([this](const QByteArray& text) { sendToOpponent(text); });
}

Link::~Link() {
  game_.setSender({});
  // The sockets go first, while everything their events might reach is
  // still here; they raise nothing as they go.
  childSocket_->disconnect(this);
  parentSocket_->disconnect(this);
  delete childSocket_;
  delete parentSocket_;
}

void Link::wire() {
  // Socket events come from the event loop: no exception may go back there.
  auto guard = [this](auto handler) {
    return [this, handler](Connection* socket) { shielded([&] { handler(socket); }); };
  };
  auto guardError = [this](Role side) {
    return [this, side](Connection* socket, int kind) {
      shielded([&] { errorHandler(socket, side, kind); });
    };
  };
  ChildSocket* child = childSocket_;
  ParentSocket* parent = parentSocket_;
  connect(child, &ChildSocket::connected, this, guard([this](Connection* c) { childConnected(c); }));
  connect(child, &ChildSocket::ended, this, guard([this](Connection*) { childDisconnected(); }));
  connect(child, &ChildSocket::readable, this,
          guard([this](Connection* c) { readMessages(c, Role::Child); }));
  connect(child, &ChildSocket::failed, this, guardError(Role::Child));
  // An accepted connection is nobody's child until it introduces itself
  // (dispatch): its acceptance alone is no news.
  connect(parent, &ParentSocket::ended, this,
          guard([this](Connection* c) { acceptedDisconnected(c); }));
  connect(parent, &ParentSocket::readable, this,
          guard([this](Connection* c) { readMessages(c, Role::Parent); }));
  connect(parent, &ParentSocket::failed, this, guardError(Role::Parent));
  connect(child, &ChildSocket::lookupFailed, this, [this](const QByteArray& typed) {
    // No such computer: the attempt ends as a refused one does.
    shielded([&] {
      childDisconnected();
      events_.lookupFailed(typed);
    });
  });
  parent->setKeep([this](const Connection* c) { return c == peer_; });
  connect(parent, &ParentSocket::acceptFailed, this,
          [this](int) { events_.acceptPaused(); });
}

void Link::shielded(const std::function<void()>& handler) {
  guarded(handler, [this](const QByteArray& message) { events_.handlerFailed(message); });
}

bool Link::isListening() const { return parentSocket_->isListening(); }

quint16 Link::listeningPort() const { return parentSocket_->port(); }

Connection* Link::current() const {
  if (state_.Role == Role::Parent) return peer_;
  if (attached_) return attached_.data();
  return childSocket_->connection();
}

QList<Connection*> Link::acceptedConnections() const { return parentSocket_->connections(); }

void Link::attach(Connection* connection) {
  const Role side = state_.Role == Role::Parent ? Role::Parent : Role::Child;
  if (side == Role::Parent) {
    peer_ = connection;
  } else {
    attached_ = connection;
  }
  connect(connection, &Connection::readEvent, this,
          [this, side](Connection* c) { shielded([&] { readMessages(c, side); }); });
  connect(connection, &Connection::errorEvent, this,
          [this, side](Connection* c, int kind) { shielded([&] { errorHandler(c, side, kind); }); });
  connect(connection, &Connection::disconnectedEvent, this, [this, side](Connection* c) {
    shielded([&] {
      if (side == Role::Parent) {
        acceptedDisconnected(c);
      } else {
        childDisconnected();
      }
    });
  });
}

// --- Roles ------------------------------------------------------------------------------

std::optional<protocol::ActivationFailure> Link::becomeParent(int32_t port) {
  using protocol::ActivationFailure;
  if (state_.Role != Role::None) return std::nullopt;
  state_.Role = Role::Parent;
  events_.roleTaken(Role::Parent);

  std::optional<ActivationFailure> failure;
  const int32_t lowest = anyPortAllowed_ ? 0 : 1;
  int error = 0;
  if (port < lowest || port > 65535) {
    failure = ActivationFailure::PortOutOfRange;
  } else if (!parentSocket_->listen(listenAddress_, static_cast<quint16>(port), &error)) {
    failure = protocol::listenFailure(error, port);
  }
  if (failure) {
    // A parent that does not listen has no role: the player mends the port
    // and chooses again.
    state_.Role = Role::None;
    events_.roleEnded(Role::Parent);
    return failure;
  }
  state_.LinkActive = true;
  return std::nullopt;
}

std::optional<protocol::ActivationFailure> Link::becomeChild(const QByteArray& host, int32_t port) {
  using protocol::ActivationFailure;
  if (state_.Role != Role::None) return std::nullopt;
  state_.Role = Role::Child;
  state_.MyTurn = true;
  // Start waits for the connection (readyToStart): an Open message sent
  // before it would be lost, and the parent would never deal.
  events_.roleTaken(Role::Child);

  if (host.isEmpty()) return failChild(ActivationFailure::AddressEmpty);
  const auto address = protocol::parseIPv4(host);
  if (!address && protocol::isNumericAddress(host))
    return failChild(ActivationFailure::AddressMalformed);
  if (port < 1 || port > 65535) return failChild(ActivationFailure::PortOutOfRange);
  if (address) {
    childSocket_->open(*address, static_cast<quint16>(port));
  } else {
    // A computer's name: the resolver answers in the background while the
    // window goes on.
    events_.lookingUp();
    childSocket_->lookUp(codec::toDisplay(host), host, static_cast<quint16>(port));
  }
  state_.LinkActive = true;
  return std::nullopt;
}

std::optional<protocol::ActivationFailure> Link::failChild(protocol::ActivationFailure failure) {
  // The attempt that could not start ends as a connection does.
  childDisconnected();
  return failure;
}

void Link::endRole() {
  if (state_.Role == Role::Parent) {
    // Each accepted connection's end is reported as it closes.
    parentSocket_->deactivate();
    state_.Role = Role::None;
    events_.roleEnded(Role::Parent);
  } else if (state_.Role == Role::Child) {
    childSocket_->closeAll();
    // An attempt still under way (or a name still being looked up) ends
    // without a disconnect of its own.
    if (state_.Role == Role::Child) childDisconnected();
  }
}

// --- Sending --------------------------------------------------------------------------

bool Link::sendText(Connection* connection, const QByteArray& text) {
  return ::sendText(connection, text, ticks_);
}

void Link::sendToOpponent(const QByteArray& text) {
  const bool parent = state_.Role == Role::Parent;
  Connection* connection = current();
  if (!parent && !connection) connection = noConnection_.get();
  ConnectionHold keep(connection);
  if (sendText(connection, text)) return;
  // Close the connection the send failed on (still valid: held). The
  // child's socket ends only an established connection; an attempt
  // under way goes on.
  if (Connection* c = keep.get()) {
    if (parent || c->isConnected()) c->close();
  }
  events_.sendFailed();
}

// --- Receiving ------------------------------------------------------------------------

void Link::readMessages(Connection* socket, Role side) {
  if (!socket) return;
  ConnectionHold keep(socket);
  // Every complete message is handled, in the order it came, however TCP
  // cut the bytes. A message's boxes may let this run again, nested, for
  // the same connection: the framer hands each message out once.
  // Whether the system may hold more bytes than were read: unknown at first
  // and after a message (its boxes run the loop); not after a read that
  // took less than it could.
  bool mayHoldMore = true;
  while (keep.get() && !socket->ended()) {
    if (events_.openBoxCount() >= MaxOpenBoxes) {
      // Leave the rest where it is (in the framer and in the socket) until
      // a box closes; not reading makes TCP hold the peer back.
      for (const Waiting& w : waiting_)
        if (w.socket == socket) return;
      waiting_.append({socket, side});
      return;
    }
    if (auto text = socket->framer().next()) {
      // Should this message open a box, what follows it is taken up from
      // the box's event loop, as if it had arrived on its own.
      if (socket->framer().hasMessage() || (mayHoldMore && socket->receiveLength() > 0))
        queueRead(socket, side);
      dispatch(socket, side, *text);
      mayHoldMore = true;
      continue;
    }
    if (socket->framer().overflowed()) {
      // Not our protocol: the receive error cuts it off.
      errorHandler(socket, side, protocol::ErrorReceive);
      return;
    }
    if (socket->peerClosed()) {
      // All it sent before closing has been handled.
      socket->finishAfterPeerClose();
      return;
    }
    // Read until the system has nothing more (no need to ask first how
    // much is waiting: a read says it, and finds the peer's end too).
    if (!socket->isConnected()) return;
    char buffer[ReadChunk];
    const qint64 received = socket->receive(buffer, ReadChunk);
    if (received == 0) {
      const bool stranger = side == Role::Parent && socket != peer_;
      socket->close();
      if (!stranger) events_.receiveFailed(side);
      return;
    }
    if (received < 0) return;
    mayHoldMore = received == ReadChunk;
    socket->framer().append(buffer, static_cast<qsizetype>(received));
  }
}

void Link::queueRead(Connection* socket, Role side) {
  if (!socket->markReadQueued()) return;
  QPointer<Connection> later(socket);
  QMetaObject::invokeMethod(
      this,
      [this, later, side] {
        if (!later) return;
        later->clearReadQueued();
        shielded([&] { readMessages(later, side); });
      },
      Qt::QueuedConnection);
}

void Link::dispatch(Connection* socket, Role side, const QByteArray& text) {
  const bool name = messages::kindOf(text) == messages::Kind::Name;
  if (side == Role::Parent && socket != peer_) {
    // Not the game's child: a stranger's messages open no box and change
    // nothing. Only a Name counts, and only while no child plays.
    if (!name || !socket->isConnected()) return;
    if (peer_ && peer_->isConnected()) {
      turnAway(socket);
      return;
    }
    // The child that introduces itself is the one the parent plays with.
    socket->setIntroduced();
    peer_ = socket;
    events_.connected();
  }
  game_.handleMessage(text);
  if (!name) return;
  if (side == Role::Parent) {
    // The parent answers every name on the connection it came from.
    if (!sendText(socket, messages::name(state_.UserName))) socket->close();
    events_.namesExchanged();
  } else if (state_.Role == Role::Child) {
    events_.namesExchanged();
  }
}

void Link::turnAway(Connection* socket) {
  // Told why, as a chat message it can show, then let go; the parent's
  // player is not disturbed.
  ConnectionHold keep(socket);
  sendText(socket, messages::busy(state_.UserName));
  if (keep.get()) keep.get()->close();
}

void Link::resumeReading() {
  const auto list = std::exchange(waiting_, {});
  for (const Waiting& w : list) {
    if (!w.socket) continue;
    shielded([&] { readMessages(w.socket, w.side); });
  }
}

// --- Connection events ------------------------------------------------------------------

void Link::childConnected(Connection* socket) {
  ConnectionHold keep(socket);
  events_.connected();
  if (!sendText(socket, messages::name(state_.UserName))) {
    if (keep.get()) keep.get()->close();
    events_.sendFailed();
    return;
  }
  if (keep.get() && keep.get()->isConnected() && state_.Role == Role::Child) events_.readyToStart();
}

void Link::childDisconnected() {
  events_.disconnected();
  state_.Role = Role::None;
  events_.roleEnded(Role::Child);
}

void Link::acceptedDisconnected(Connection* socket) {
  // Only the game's child's end is news to the player.
  if (peer_ != socket) return;
  peer_ = nullptr;
  events_.disconnected();
}

void Link::errorHandler(Connection* socket, Role side, int errorKind) {
  if (socket && side == Role::Parent && socket != peer_) {
    // A stranger's trouble is its own: it goes without a word.
    socket->close();
    return;
  }
  if (socket) {
    ConnectionHold keep(socket);
    // Messages that came before the error are handled before it, as far
    // as the open boxes allow; the rest go with the connection.
    while (keep.get() && !socket->ended() && events_.openBoxCount() < MaxOpenBoxes) {
      const auto text = socket->framer().next();
      if (!text) break;
      dispatch(socket, side, *text);
    }
    // Its disconnect handler runs now, before the box.
    if (keep.get()) socket->close();
  }
  events_.connectionError(protocol::errorKindOf(errorKind));
}
