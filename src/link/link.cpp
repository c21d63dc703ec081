#include "link/link.h"

#include <algorithm>
#include <utility>

#include "base/codec.h"
#include "base/command_error.h"
#include "link/protocol.h"

namespace {

QByteArray confirmCaption() { return sjis("確　認"); }
// The caption of the send-failure box has no full-width space.
QByteArray sendFailCaption() { return sjis("確認"); }
QByteArray lineError() { return sjis("回線エラー"); }
QByteArray connectedText(const QByteArray& name) { return name + sjis("さんと接続"); }

}  // namespace

Link::Link(PlayerState& state, Game& game, LinkWindow& window, QObject* parent)
    : QObject(parent),
      state_(state),
      game_(game),
      window_(window),
      noConnection_(std::make_unique<NoConnection>()) {
  wire(new ClientSocket(this), new ServerSocket(this));
}

Link::~Link() {
  // The sockets go first, while everything their events might reach is
  // still here; they raise nothing as they go.
  ClientSocket1->disconnect(this);
  ServerSocket1->disconnect(this);
  delete ClientSocket1;
  delete ServerSocket1;
}

void Link::wire(ClientSocket* client, ServerSocket* server) {
  ClientSocket1 = client;
  ServerSocket1 = server;
  // Socket events come from the event loop: no exception may go back there.
  auto guard = [this](auto handler) {
    return [this, handler](Connection* socket) { shielded([&] { (this->*handler)(socket); }); };
  };
  auto guardError = [this](auto handler) {
    return [this, handler](Connection* socket, int kind) {
      int errorCode = kind;
      shielded([&] { (this->*handler)(socket, kind, errorCode); });
    };
  };
  connect(client, &ClientSocket::Connect, this, guard(&Link::ClientSocketConnect));
  connect(client, &ClientSocket::Disconnect, this, guard(&Link::ClientSocketDisconnect));
  connect(client, &ClientSocket::Read, this, guard(&Link::ClientSocketRead));
  connect(client, &ClientSocket::Error, this, guardError(&Link::ClientSocketError));
  connect(server, &ServerSocket::ClientConnect, this, guard(&Link::ServerSocketClientConnect));
  connect(server, &ServerSocket::ClientDisconnect, this, guard(&Link::ServerSocketClientDisconnect));
  connect(server, &ServerSocket::ClientRead, this, guard(&Link::ServerSocketClientRead));
  connect(server, &ServerSocket::ClientError, this, guardError(&Link::ServerSocketClientError));
  connect(client, &ClientSocket::LookupFailed, this, [this](const QByteArray& typed) {
    // No such computer: the attempt ends as a refused one does.
    shielded([&] {
      ClientSocketDisconnect(nullptr);
      window_.okBox(protocol::hostNotFoundText(typed), confirmCaption());
    });
  });
  server->setKeep([this](const Connection* c) { return c == state_.PeerSocket; });
  connect(server, &ServerSocket::AcceptError, this, [this](int) {
    // The listening socket's own trouble: told once, while it lasts.
    window_.errorBox(sjis("新しい接続を受け付けられません（同時に開ける接続の数が上限に達しました）。"
                          "接続が閉じられると、受け付けを再開します"));
  });
}

void Link::shielded(const std::function<void()>& handler) {
  guarded(handler, [this](const QByteArray& message) { window_.errorBox(message); });
}

quint16 Link::listeningPort() const { return ServerSocket1->port(); }

// --- Commands ---------------------------------------------------------------------------

bool Link::mayChooseRole() {
  // A role is chosen once, and only with a name.
  if (state_.Role != RoleNone) return false;
  window_.SyncFromLabels();
  if (state_.UserName.isEmpty()) {
    window_.questionBox(sjis("　名前の入力をして下さい。　"), confirmCaption());
    return false;
  }
  return true;
}

void Link::MenuOyaClick() {
  if (!mayChooseRole()) return;
  state_.Role = RoleParent;
  window_.setParentChecked(true);
  window_.setChildChecked(false);

  using protocol::ActivationFailure;
  const int32_t port = state_.Port;
  const int32_t lowest = anyPortAllowed_ ? 0 : 1;
  if (port < lowest || port > 65535)
    failParentActivation(protocol::activationErrorText(ActivationFailure::PortOutOfRange, port));
  int error = 0;
  if (!ServerSocket1->listen(listenAddress_, static_cast<quint16>(port), &error))
    failParentActivation(
        protocol::activationErrorText(protocol::listenFailure(error, port), port));
  state_.LinkActive = true;
}

void Link::failParentActivation(const QByteArray& message) {
  // A parent that does not listen has no role: the player mends the port
  // and chooses again.
  state_.Role = RoleNone;
  window_.setParentChecked(false);
  throw CommandError(message);
}

void Link::MenuKoClick() {
  if (!mayChooseRole()) return;
  state_.Role = RoleChild;
  state_.MyTurn = true;
  window_.setParentChecked(false);
  window_.setChildChecked(true);
  // Start waits for the connection: an Open message sent before it would
  // be lost, and the parent would never deal.
  window_.setStartEnabled(false);

  using protocol::ActivationFailure;
  const QByteArray& host = state_.HostAddress;
  if (host.isEmpty()) failChildActivation(ActivationFailure::AddressEmpty);
  const auto address = protocol::parseIPv4(host);
  if (!address && protocol::isNumericAddress(host))
    failChildActivation(ActivationFailure::AddressMalformed);
  if (state_.Port < 1 || state_.Port > 65535) failChildActivation(ActivationFailure::PortOutOfRange);
  const auto port = static_cast<quint16>(state_.Port);
  if (address) {
    ClientSocket1->open(*address, port);
  } else {
    // A computer's name: the resolver answers in the background while the
    // window goes on; the link status shows the search.
    window_.setStatusText(1, sjis("検索中"));
    ClientSocket1->lookUp(codec::toDisplay(host), host, port);
  }
  state_.LinkActive = true;
}

void Link::failChildActivation(protocol::ActivationFailure failure) {
  // The attempt that could not start ends as a connection does.
  const QByteArray message = protocol::activationErrorText(failure, state_.Port, state_.HostAddress);
  ClientSocketDisconnect(nullptr);
  throw CommandError(message);
}

void Link::MenuMessageClick() {
  if (!state_.LinkActive) {
    window_.okBox(sjis("接続されてません"), sendFailCaption());
    return;
  }
  QByteArray typed = window_.inputBox(sjis("入力"), sjis("メッセージの入力"), QByteArray());
  // A zero byte would end the message early on the wire.
  const qsizetype zero = typed.indexOf('\0');
  if (zero >= 0) typed.truncate(zero);
  if (typed.isEmpty()) return;
  // Name and role as they are now that the box has closed.
  SendToOpponent(protocol::chatMessage(state_.UserName, typed));
}

void Link::closeRoleSocket() {
  if (!state_.LinkActive) return;
  if (state_.Role == RoleParent) {
    ServerSocket1->deactivate();
  } else {
    ClientSocket1->deactivate();
  }
}

// --- Sending --------------------------------------------------------------------------

bool Link::SendText(Connection* connection, const QByteArray& text) {
  return sendText(connection, text, ticks_);
}

void Link::SendToOpponent(const QByteArray& text) {
  const bool parent = state_.Role == RoleParent;
  Connection* connection = parent ? state_.PeerSocket : ClientSocket1->connection();
  if (!parent && !connection) connection = noConnection_.get();
  ConnectionHold keep(connection);
  if (SendText(connection, text)) return;
  // Close the connection the send failed on (still valid: held). The
  // child's client socket ends only an established connection; an attempt
  // under way goes on.
  if (Connection* c = keep.get()) {
    if (parent || c->isConnected()) c->close();
  }
  window_.okBox(lineError(), sendFailCaption());
}

// --- Receiving ------------------------------------------------------------------------

void Link::ClientSocketRead(Connection* socket) { readMessages(socket, Side::Client); }

void Link::ServerSocketClientRead(Connection* socket) { readMessages(socket, Side::Server); }

void Link::readMessages(Connection* socket, Side side) {
  if (!socket) return;
  ConnectionHold keep(socket);
  // Every complete message is handled, in the order it came, however TCP
  // cut the bytes. A message's boxes may let this run again, nested, for
  // the same connection: the framer hands each message out once.
  while (keep.get() && !socket->ended()) {
    if (window_.openBoxCount() >= MaxOpenBoxes) {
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
      if (socket->framer().hasMessage() || socket->receiveLength() > 0) queueRead(socket, side);
      dispatch(socket, side, *text);
      continue;
    }
    if (socket->framer().overflowed()) {
      // Not our protocol: the receive error cuts it off.
      int errorCode = protocol::ErrorReceive;
      errorHandler(socket, side, protocol::ErrorReceive, errorCode);
      return;
    }
    if (socket->peerClosed()) {
      // All it sent before closing has been handled.
      socket->finishAfterPeerClose();
      return;
    }
    const qint64 waiting = socket->receiveLength();
    if (waiting <= 0) return;
    QByteArray buffer(static_cast<qsizetype>(std::min(waiting, ReadChunk)), Qt::Uninitialized);
    const qint64 received = socket->receive(buffer.data(), buffer.size());
    if (received == 0) {
      socket->close();
      window_.okBox(lineError(), side == Side::Client ? sendFailCaption() : confirmCaption());
      return;
    }
    if (received < 0) return;
    socket->framer().append(buffer.constData(), static_cast<qsizetype>(received));
  }
}

void Link::queueRead(Connection* socket, Side side) {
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

void Link::dispatch(Connection* socket, Side side, const QByteArray& text) {
  if (side == Side::Server && protocol::byteAt(text, 0) == 'N' && socket->isConnected()) {
    // A child that introduces itself is the one the parent plays with.
    socket->setIntroduced();
    state_.PeerSocket = socket;
  }
  HandleMessage(text);
  if (side == Side::Server && protocol::byteAt(text, 0) == 'N') {
    // The parent answers every name on the connection it came from.
    if (!SendText(socket, protocol::nameMessage(state_.UserName))) socket->close();
    window_.okBox(connectedText(state_.OpponentName), confirmCaption());
  }
}

void Link::resumeReading() {
  const auto list = std::exchange(waiting_, {});
  for (const Waiting& w : list) {
    if (!w.socket) continue;
    shielded([&] {
      if (w.side == Side::Client) {
        ClientSocketRead(w.socket);
      } else {
        ServerSocketClientRead(w.socket);
      }
    });
  }
}

void Link::HandleMessage(const QByteArray& text) {
  const char kind = protocol::byteAt(text, 0);
  if (kind == 'N') {
    state_.OpponentName = protocol::nameField(text);
    if (state_.Role == RoleChild)
      window_.okBox(connectedText(state_.OpponentName), confirmCaption());
  }
  if (kind == 'O') game_.StartGame();
  if (kind == 'M') window_.okBox(text, confirmCaption());
  if (kind == 'P') window_.okBox(text, confirmCaption());
  if (kind == 'S') game_.OpponentPicked(protocol::pickedNumber(text));
  // A result ends the game before its box opens: the winner's child may
  // choose Start while the box is still open here, and the game its Open
  // message begins must not be ended again when the box closes.
  if (kind == 'W') {
    ++state_.OpponentWins;
    window_.setStatusText(0, state_.OpponentName + sjis(" さんの勝ち"));
    window_.setStatusText(3, QByteArray::number(state_.OpponentWins));
    state_.GameOver = true;
    game_.EnableStart();
    window_.questionBox(state_.OpponentName + sjis("さんの勝ち"), confirmCaption());
  }
  if (kind == 'D') {
    // The draw is always found by the parent, so the child learns of it
    // here; without Start it could never begin the next game.
    state_.GameOver = true;
    game_.EnableStart();
    window_.okBox(text, confirmCaption());
  }
}

// --- Connection events ------------------------------------------------------------------

void Link::ClientSocketConnect(Connection* socket) {
  ConnectionHold keep(socket);
  window_.setStatusText(1, sjis("接続"));
  if (!SendText(socket, protocol::nameMessage(state_.UserName))) {
    if (keep.get()) keep.get()->close();
    window_.okBox(lineError(), sendFailCaption());
    return;
  }
  if (keep.get() && keep.get()->isConnected() && state_.Role == RoleChild)
    window_.setStartEnabled(true);
}

void Link::ClientSocketDisconnect(Connection*) {
  window_.setStatusText(1, sjis("切断"));
  state_.Role = RoleNone;
  window_.setChildChecked(false);
  // No connection, no game to start.
  window_.setStartEnabled(false);
}

void Link::ServerSocketClientConnect(Connection* socket) {
  window_.setStatusText(1, sjis("接続"));
  // A connection takes over at once unless the child of the game has
  // introduced itself: then it takes over only with its own Name message,
  // so that idle connections cannot draw the moves away from the game.
  Connection* current = state_.PeerSocket;
  if (!current || !current->introduced() || !current->isConnected()) state_.PeerSocket = socket;
}

void Link::ServerSocketClientDisconnect(Connection* socket) {
  window_.setStatusText(1, sjis("切断"));
  if (state_.PeerSocket != socket) return;
  // The child that took over has gone: moves go back to the latest child
  // still connected, if any, rather than to no one while it still plays.
  state_.PeerSocket = nullptr;
  const QList<Connection*> accepted = ServerSocket1->connections();
  for (auto it = accepted.crbegin(); it != accepted.crend(); ++it) {
    if (*it != socket && (*it)->isConnected()) {
      state_.PeerSocket = *it;
      break;
    }
  }
}

void Link::ClientSocketError(Connection* socket, int errorEvent, int& errorCode) {
  errorHandler(socket, Side::Client, errorEvent, errorCode);
}

void Link::ServerSocketClientError(Connection* socket, int errorEvent, int& errorCode) {
  errorHandler(socket, Side::Server, errorEvent, errorCode);
}

void Link::errorHandler(Connection* socket, Side side, int errorEvent, int& errorCode) {
  errorCode = 0;  // handled here: nothing else reports it
  if (socket) {
    ConnectionHold keep(socket);
    // Messages that came before the error are handled before it, as far
    // as the open boxes allow; the rest go with the connection.
    while (keep.get() && !socket->ended() && window_.openBoxCount() < MaxOpenBoxes) {
      const auto text = socket->framer().next();
      if (!text) break;
      dispatch(socket, side, *text);
    }
    // Its disconnect handler runs now, before the box.
    if (keep.get()) socket->close();
  }
  window_.okBox(protocol::errorText(errorEvent), confirmCaption());
}
