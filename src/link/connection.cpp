#include "link/connection.h"

#include <QTcpSocket>
#include <QThread>

#include <algorithm>

Connection::Connection(QObject* parent) : QObject(parent) {}

Connection::~Connection() = default;

void Connection::waitForSendRoom(int ms) {
  if (ms > 0) QThread::msleep(1);
}

void Connection::finishAfterPeerClose() {
  if (peerClosed_ && !ended_) raiseDisconnect();
}

void Connection::setDisposeWhenDone(bool dispose) {
  dispose_ = dispose;
  disposeIfDone();
}

void Connection::hold() { ++holds_; }

void Connection::release() {
  if (holds_ > 0) --holds_;
  disposeIfDone();
}

void Connection::raiseDisconnect() {
  if (ended_) return;
  ended_ = true;
  // The handlers may close other connections or run a box; this one stays
  // valid until they have returned.
  hold();
  emit disconnectedEvent(this);
  release();
}

void Connection::disposeIfDone() {
  if (dispose_ && ended_ && holds_ == 0) {
    dispose_ = false;  // once
    deleteLater();
  }
}

// --- TcpConnection ---------------------------------------------------------------

TcpConnection::TcpConnection(QTcpSocket* socket, QObject* parent)
    : Connection(parent), socket_(socket) {
  socket_->setParent(this);
  socket_->setReadBufferSize(ReadBufferSize);
  // Qt's signals are taken up from the event loop: nothing of ours runs
  // inside QAbstractSocket's own code, which may not expect to be closed or
  // deleted under its feet.
  // From the moment Qt knows, an error is no longer one of connecting.
  connect(socket_, &QTcpSocket::connected, this, [this] { connecting_ = false; });
  connect(socket_, &QTcpSocket::connected, this, &TcpConnection::onConnected,
          Qt::QueuedConnection);
  connect(socket_, &QTcpSocket::disconnected, this, &TcpConnection::onDisconnected,
          Qt::QueuedConnection);
  connect(socket_, &QTcpSocket::readyRead, this, &TcpConnection::onReadyRead,
          Qt::QueuedConnection);
  // Only note an error here; it is raised from the event loop, or by a
  // send that wants to know at once.
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    if (ended() || pendingError_) return;
    const auto activity = connecting_  ? protocol::SocketActivity::Connecting
                          : sending_   ? protocol::SocketActivity::Sending
                                       : protocol::SocketActivity::Other;
    const auto kind = protocol::errorKindFor(error, activity);
    if (!kind) return;  // the peer closed its end: the disconnect follows
    pendingError_ = *kind;
    QMetaObject::invokeMethod(this, &TcpConnection::onErrorQueued, Qt::QueuedConnection);
  });
}

TcpConnection::~TcpConnection() { detachSocket(); }

void TcpConnection::detachSocket() {
  if (!socket_) return;
  socket_->disconnect(this);
  socket_->abort();
}

void TcpConnection::connectTo(const QHostAddress& address, quint16 port) {
  connecting_ = true;
  socket_->connectToHost(address, port);
}

qint64 TcpConnection::send(const char* data, qint64 count) {
  if (!isConnected()) return 0;
  const qint64 room = MaxUnsent - socket_->bytesToWrite();
  if (room <= 0) return -1;
  sending_ = true;
  const qint64 written = socket_->write(data, std::min(count, room));
  // Hand the bytes to the system now; what it cannot take yet stays queued.
  socket_->flush();
  sending_ = false;
  return written < 0 ? -1 : written;
}

qint64 TcpConnection::receiveLength() {
  if (ended()) return 0;
  return socket_->bytesAvailable();
}

qint64 TcpConnection::receive(char* buffer, qint64 count) {
  if (ended()) return 0;
  if (socket_->bytesAvailable() <= 0) return socket_->state() == QAbstractSocket::ConnectedState ? -1 : 0;
  return socket_->read(buffer, count);
}

void TcpConnection::close() {
  if (ended()) return;
  // Ours to end: whatever Qt still reports about it is of no interest.
  socket_->disconnect(this);
  if (socket_->state() == QAbstractSocket::ConnectedState) socket_->flush();
  socket_->abort();
  connecting_ = false;
  pendingError_.reset();
  raiseDisconnect();
}

bool TcpConnection::isConnected() const {
  return !ended() && !peerClosed() && socket_->state() == QAbstractSocket::ConnectedState;
}

void TcpConnection::waitForSendRoom(int ms) {
  if (ms <= 0) return;
  if (isConnected() && socket_->bytesToWrite() > 0) {
    sending_ = true;
    const bool progressed = socket_->waitForBytesWritten(ms);
    sending_ = false;
    if (progressed) return;
  }
  QThread::msleep(1);
}

void TcpConnection::raisePendingError() {
  if (!pendingError_ || ended()) return;
  raiseError(*pendingError_);
}

void TcpConnection::onConnected() {
  if (ended()) return;
  connecting_ = false;
  ConnectionHold keep(this);
  emit connectedEvent(this);
}

void TcpConnection::onDisconnected() {
  if (ended() || peerClosed()) return;
  // What the peer sent before it closed is still ours: move it into the
  // framer (Qt's buffer is bounded, so this is too), let the read handler
  // dispatch it, and only then raise the disconnect.
  QByteArray rest = socket_->readAll();
  framer().append(rest);
  setPeerClosed();
  ConnectionHold keep(this);
  emit readEvent(this);
}

void TcpConnection::onReadyRead() {
  if (ended() || peerClosed()) return;
  ConnectionHold keep(this);
  emit readEvent(this);
}

void TcpConnection::onErrorQueued() {
  if (!pendingError_ || ended()) return;
  raiseError(*pendingError_);
}

void TcpConnection::raiseError(int kind) {
  pendingError_.reset();
  connecting_ = false;
  ConnectionHold keep(this);
  emit errorEvent(this, kind);
}
