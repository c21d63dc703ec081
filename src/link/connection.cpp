#include "link/connection.h"

#include <QSocketNotifier>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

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

namespace {

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

// Each message goes out at once: a pick sent right behind a ready message
// must not wait for the peer's delayed acknowledgement.
void sendAtOnce(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

TcpConnection::TcpConnection(QObject* parent) : Connection(parent) {}

TcpConnection::TcpConnection(int descriptor, QObject* parent)
    : Connection(parent), fd_(descriptor), state_(State::Connected) {
  sendAtOnce(fd_);
  watch();
  readable_->setEnabled(true);
}

TcpConnection::~TcpConnection() { closeDescriptor(); }

void TcpConnection::watch() {
  // Both start resting. Their handlers run from the event loop: the write
  // notifier (connecting) rests again before anything of ours runs; the
  // read notifier goes on watching while the read handler runs, so bytes
  // that arrive while one of its boxes is open are read from the box's
  // loop, as the link expects.
  readable_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  readable_->setEnabled(false);
  connect(readable_, &QSocketNotifier::activated, this, &TcpConnection::onReadable);
  writable_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
  writable_->setEnabled(false);
  connect(writable_, &QSocketNotifier::activated, this, &TcpConnection::onWritable);
}

void TcpConnection::closeDescriptor() {
  // The notifiers may be inside their own activation: they rest, and go
  // with the connection.
  if (readable_) readable_->setEnabled(false);
  if (writable_) writable_->setEnabled(false);
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void TcpConnection::connectTo(Ipv4 address, quint16 port) {
  if (state_ != State::Unconnected) return;
  state_ = State::Connecting;
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int error = fd_ < 0 ? errno : 0;
  if (fd_ >= 0) {
    sendAtOnce(fd_);
    watch();
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(address.value());
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS)
      error = errno;
  }
  if (error == 0) {
    // Established or under way: the socket becomes writable either way.
    writable_->setEnabled(true);
    return;
  }
  // Refused at once (or no socket at all): the outcome still arrives from
  // the event loop, as for an attempt under way.
  closeDescriptor();
  state_ = State::Closed;
  pendingError_ = protocol::ErrorConnect;
  QMetaObject::invokeMethod(this, &TcpConnection::onErrorQueued, Qt::QueuedConnection);
}

void TcpConnection::onWritable() {
  writable_->setEnabled(false);
  if (state_ != State::Connecting || ended()) return;
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
  if (error != 0) {
    // Refused, unreachable, timed out: the attempt ends with its error.
    closeDescriptor();
    state_ = State::Closed;
    raiseError(protocol::ErrorConnect);
    return;
  }
  state_ = State::Connected;
  readable_->setEnabled(true);
  ConnectionHold keep(this);
  emit connectedEvent(this);
}

void TcpConnection::onReadable() {
  if (ended() || peerClosed()) {
    readable_->setEnabled(false);
    return;
  }
  drained_ = false;
  {
    ConnectionHold keep(this);
    emit readEvent(this);
    if (!keep.get() || !isConnected()) return;
  }
  // The reader read until the system had nothing more: nothing to look
  // for (an end that comes later wakes the notifier again).
  if (drained_) return;
  int waiting = 0;
  if (::ioctl(fd_, FIONREAD, &waiting) != 0) return;
  if (waiting > 0) {
    // A link that stopped reading (too many boxes open) left bytes waiting:
    // the notifier rests until it reads again and finds nothing more
    // (receiveLength or receive), instead of waking the loop again and again.
    readable_->setEnabled(false);
    return;
  }
  // Readable with nothing to read and nobody who read to its end: the
  // peer's end (recv's 0, or its error: a reset).
  char probe;
  const ssize_t n = ::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n > 0) return;
  const int error = n == 0 ? 0 : errno;
  if (n < 0 && wouldBlock(error)) return;
  takeEnd(error, protocol::SocketActivity::Other);
}

void TcpConnection::takeEnd(int systemError, protocol::SocketActivity activity) {
  if (state_ != State::Connected || ended() || peerClosed()) return;
  // What the system still holds came before the end.
  char chunk[4096];
  while (!framer().overflowed()) {
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n <= 0) break;
    framer().append(chunk, n);
  }
  closeDescriptor();
  state_ = State::Closed;
  const std::optional<int> kind = protocol::errorKindFor(systemError, activity);
  if (activity == protocol::SocketActivity::Sending) {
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

qint64 TcpConnection::send(const char* data, qint64 count) {
  if (!isConnected()) return 0;
  const ssize_t n = ::send(fd_, data, static_cast<size_t>(count), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n >= 0) return n;
  const int error = errno;
  // The system's buffer is full: nothing can be taken now.
  if (wouldBlock(error) || error == ENOBUFS) return -1;
  // The peer reset the connection, or the network failed: the send has.
  takeEnd(error, protocol::SocketActivity::Sending);
  return -1;
}

qint64 TcpConnection::receiveLength() {
  if (!isConnected()) return 0;
  int waiting = 0;
  if (::ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0) return waiting;
  // Nothing yet: the notifier watches again (the peer's end shows there).
  readable_->setEnabled(true);
  return 0;
}

qint64 TcpConnection::receive(char* buffer, qint64 count) {
  if (!isConnected()) return 0;
  const ssize_t n = ::recv(fd_, buffer, static_cast<size_t>(count), MSG_DONTWAIT);
  if (n > 0) return n;
  const int error = n == 0 ? 0 : errno;
  if (n < 0 && wouldBlock(error)) {
    drained_ = true;
    readable_->setEnabled(true);
    return -1;
  }
  // The end is raised once what came before it is handled.
  takeEnd(error, protocol::SocketActivity::Other);
  return -1;
}

void TcpConnection::close() {
  if (ended()) return;
  // Ours to end: the system sends what it still holds, then the close.
  closeDescriptor();
  state_ = State::Closed;
  pendingError_.reset();
  raiseDisconnect();
}

bool TcpConnection::isConnected() const {
  return !ended() && !peerClosed() && state_ == State::Connected;
}

void TcpConnection::waitForSendRoom(int ms) {
  if (ms <= 0) return;
  // Not open (still connecting, or over): nothing changes before the event
  // loop runs again, which a send does not do, so the rest of the time is
  // slept at once instead of waking the processor every millisecond.
  if (!isConnected()) {
    QThread::msleep(static_cast<unsigned long>(ms));
    return;
  }
  // Until the system takes bytes again, or the socket fails (the next
  // send then says how).
  pollfd p{fd_, POLLOUT, 0};
  ::poll(&p, 1, ms);
}

void TcpConnection::raisePendingError() {
  if (!pendingError_ || ended()) return;
  raiseError(*pendingError_);
}

void TcpConnection::onEnded() {
  if (ended()) return;
  // The read handler dispatches what is left, then raises the end.
  ConnectionHold keep(this);
  emit readEvent(this);
}

void TcpConnection::onErrorQueued() {
  if (!pendingError_ || ended()) return;
  raiseError(*pendingError_);
}

void TcpConnection::raiseError(int kind) {
  pendingError_.reset();
  ConnectionHold keep(this);
  emit errorEvent(this, kind);
}
