#include "link/connection.h"

#include <QTcpSocket>
#include <QThread>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

Connection::Connection(QObject* parent) : QObject(parent) {}

Connection::~Connection() = default;

void Connection::waitForSendRoom(int ms) {
  if (ms <= 0) return;
  // A connection that is not open takes nothing until the event loop runs
  // again, which a send does not do: waiting in small steps would only
  // wake the processor for nothing.
  QThread::msleep(isConnected() ? 1 : ms);
}

void Connection::finishAfterPeerClose() {
  if (!peerClosed_ || ended_) return;
  if (const auto kind = std::exchange(endError_, std::nullopt)) {
    // The error handler closes the connection, which raises the
    // disconnect before its box.
    hold();
    emit errorEvent(this, *kind);
    release();
  }
  if (!ended_) raiseDisconnect();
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
  if (socket_->state() == QAbstractSocket::ConnectedState) keepDescriptor();
  // Qt's signals are taken up from the event loop: nothing of ours runs
  // inside QAbstractSocket's own code, which may not expect to be closed or
  // deleted under its feet. Only what must happen before Qt discards its
  // buffers (takeEnd) runs at once, and it raises nothing.
  // From the moment Qt knows, an error is no longer one of connecting.
  connect(socket_, &QTcpSocket::connected, this, [this] {
    connecting_ = false;
    keepDescriptor();
  });
  connect(socket_, &QTcpSocket::connected, this, &TcpConnection::onConnected,
          Qt::QueuedConnection);
  connect(socket_, &QTcpSocket::disconnected, this, [this] { takeEnd(std::nullopt); });
  connect(socket_, &QTcpSocket::readyRead, this, &TcpConnection::onReadyRead,
          Qt::QueuedConnection);
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    if (ended() || pendingError_) return;
    if (connecting_) {
      // Refused, unreachable, timed out: the attempt ends with its error.
      pendingError_ = protocol::errorKindFor(error, protocol::SocketActivity::Connecting)
                          .value_or(protocol::ErrorConnect);
      QMetaObject::invokeMethod(this, &TcpConnection::onErrorQueued, Qt::QueuedConnection);
      return;
    }
    takeEnd(error);
  });
}

TcpConnection::~TcpConnection() { detachSocket(); }

void TcpConnection::detachSocket() {
  if (!socket_) return;
  socket_->disconnect(this);
  socket_->abort();
  dropDescriptor();
}

void TcpConnection::keepDescriptor() {
  // Each message goes out at once: a pick sent right behind a ready
  // message must not wait for the peer's delayed acknowledgement.
  socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  if (fd_ >= 0) return;
  const auto native = socket_->socketDescriptor();
  // Out of descriptors: the connection still works, only a reset then
  // reads as a close.
  if (native >= 0) fd_ = ::fcntl(static_cast<int>(native), F_DUPFD_CLOEXEC, 0);
}

void TcpConnection::dropDescriptor() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

void TcpConnection::takeEnd(std::optional<QAbstractSocket::SocketError> error) {
  if (endTaken_ || ended() || connecting_ || pendingError_) return;
  endTaken_ = true;
  // What Qt had read, then what the system still holds: all of it came
  // before the end.
  if (socket_->isOpen() && socket_->bytesAvailable() > 0) framer().append(socket_->readAll());
  bool reset = false;
  if (fd_ >= 0) {
    tcp_info info{};
    socklen_t size = sizeof info;
    // The peer's FIN leaves the socket waiting for our close; a reset has
    // closed it already.
    if (::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &size) == 0)
      reset = info.tcpi_state == TCP_CLOSE;
    char chunk[4096];
    while (!framer().overflowed()) {
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n <= 0) break;
      framer().append(chunk, n);
    }
    dropDescriptor();
  }
  std::optional<int> kind;
  if (sending_) {
    // The bytes could not be written: the send has failed.
    kind = protocol::ErrorSend;
  } else if (!error || *error == QAbstractSocket::RemoteHostClosedError) {
    if (reset) kind = protocol::ErrorDisconnect;
  } else {
    kind = protocol::errorKindFor(*error, protocol::SocketActivity::Other);
  }
  if (sending_) {
    // The send that met it reports it before it gives up (sendText).
    setPeerClosed();
    pendingError_ = kind;
    QMetaObject::invokeMethod(this, &TcpConnection::onErrorQueued, Qt::QueuedConnection);
    return;
  }
  // The messages that came before the end are handled first; the read
  // handler then raises the end (finishAfterPeerClose).
  setPeerClosed(kind);
  QMetaObject::invokeMethod(this, &TcpConnection::onEnded, Qt::QueuedConnection);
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
  // Qt took the bytes, but the system refused them (the peer reset the
  // connection): they are lost, and the send has failed.
  if (endTaken_ || socket_->state() != QAbstractSocket::ConnectedState) return -1;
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
  dropDescriptor();
  connecting_ = false;
  pendingError_.reset();
  raiseDisconnect();
}

bool TcpConnection::isConnected() const {
  return !ended() && !peerClosed() && socket_->state() == QAbstractSocket::ConnectedState;
}

void TcpConnection::waitForSendRoom(int ms) {
  if (ms <= 0) return;
  // Not open (still connecting, or over): nothing changes before the event
  // loop runs again, which a send does not do, so the rest of the time is
  // slept at once instead of waking the processor every millisecond.
  if (!isConnected()) {
    QThread::msleep(ms);
    return;
  }
  if (socket_->bytesToWrite() > 0) {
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

void TcpConnection::onEnded() {
  if (ended()) return;
  // The read handler dispatches what is left, then raises the end.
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
