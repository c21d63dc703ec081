#include "link/sockets.h"

#include <QTcpServer>
#include <QTcpSocket>

// --- ClientSocket -------------------------------------------------------------------

ClientSocket::~ClientSocket() {
  // Whatever is left goes without raising events into a window that is
  // going away.
  if (connection_) {
    connection_->disconnect(this);
    delete connection_.data();
  }
}

void ClientSocket::open(const QHostAddress& address, quint16 port) {
  if (connection_) closeAll();
  auto* c = new TcpConnection(new QTcpSocket, this);
  connection_ = c;
  connect(c, &Connection::connectedEvent, this, &ClientSocket::Connect);
  connect(c, &Connection::disconnectedEvent, this, &ClientSocket::Disconnect);
  connect(c, &Connection::readEvent, this, &ClientSocket::Read);
  connect(c, &Connection::errorEvent, this, &ClientSocket::Error);
  c->setDisposeWhenDone(true);
  c->connectTo(address, port);
}

void ClientSocket::deactivate() {
  if (connection_ && connection_->isConnected()) connection_->close();
}

void ClientSocket::closeAll() {
  if (connection_) connection_->close();
}

// --- ServerSocket -------------------------------------------------------------------

ServerSocket::ServerSocket(QObject* parent)
    : QObject(parent), server_(new QTcpServer(this)), retry_(new QTimer(this)) {
  // Accepting is cheap and raises only our own events, but keep it off
  // Qt's notifier all the same.
  connect(server_, &QTcpServer::newConnection, this, &ServerSocket::acceptPending,
          Qt::QueuedConnection);
  // Qt stops accepting after an error; we take it up again later.
  connect(server_, &QTcpServer::acceptError, this, &ServerSocket::onAcceptError,
          Qt::QueuedConnection);
  retry_->setSingleShot(true);
  retry_->setInterval(AcceptRetryMs);
  connect(retry_, &QTimer::timeout, this, &ServerSocket::resumeAccepting);
}

ServerSocket::~ServerSocket() {
  for (const auto& c : connections_) {
    if (!c) continue;
    c->disconnect(this);
    delete c.data();
  }
}

bool ServerSocket::listen(const QHostAddress& address, quint16 port,
                          QAbstractSocket::SocketError* error) {
  if (server_->isListening()) return true;
  if (server_->listen(address, port)) return true;
  if (error) *error = server_->serverError();
  return false;
}

void ServerSocket::deactivate() {
  retry_->stop();
  failing_ = false;
  server_->close();
  // Closing runs handlers that may accept nothing more but could, in a
  // box, see more connections end: work on a copy and skip the gone.
  const auto list = connections_;
  for (const auto& c : list)
    if (c) c->close();
}

bool ServerSocket::isListening() const { return server_->isListening(); }

quint16 ServerSocket::port() const { return server_->serverPort(); }

QList<Connection*> ServerSocket::connections() const {
  QList<Connection*> list;
  for (const auto& c : connections_)
    if (c) list.append(c.data());
  return list;
}

int ServerSocket::openConnections() const {
  int open = 0;
  for (const auto& c : connections_)
    if (c && !c->ended()) ++open;
  return open;
}

bool ServerSocket::makeRoom(const Connection* spare) {
  Connection* victim = nullptr;
  for (const auto& c : connections_) {
    if (!c || c == spare || c->ended() || (keep_ && keep_(c))) continue;
    if (!c->introduced()) {
      victim = c;
      break;
    }
    if (!victim) victim = c;
  }
  if (!victim) return false;
  victim->close();
  return true;
}

void ServerSocket::onAcceptError(QAbstractSocket::SocketError error) {
  if (!server_->isListening()) return;
  // Out of descriptors: the oldest idle connection makes room at once;
  // without one, try again a little later. Either way the listening
  // socket's notifier stays off meanwhile, so nothing spins.
  if (makeRoom(nullptr)) {
    QMetaObject::invokeMethod(this, &ServerSocket::resumeAccepting, Qt::QueuedConnection);
  } else {
    retry_->start();
  }
  if (std::exchange(failing_, true)) return;
  emit AcceptError(error);
}

void ServerSocket::resumeAccepting() {
  if (server_->isListening()) server_->resumeAccepting();
}

void ServerSocket::acceptPending() {
  connections_.removeAll(nullptr);
  while (server_->hasPendingConnections()) {
    QTcpSocket* socket = server_->nextPendingConnection();
    if (!socket) break;
    failing_ = false;
    auto* c = new TcpConnection(socket, this);
    connections_.append(c);
    connect(c, &Connection::disconnectedEvent, this, &ServerSocket::ClientDisconnect);
    connect(c, &Connection::readEvent, this, &ServerSocket::ClientRead);
    connect(c, &Connection::errorEvent, this, &ServerSocket::ClientError);
    c->setDisposeWhenDone(true);
    ConnectionHold keep(c);
    if (openConnections() > MaxConnections) makeRoom(c);
    emit ClientConnect(c);
  }
}
