#include "link/sockets.h"

#include <QSocketNotifier>
#include <QThread>
#include <QUrl>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <utility>

// --- ChildSocket -------------------------------------------------------------------

ChildSocket::~ChildSocket() {
  abortLookUp();
  // Whatever is left goes without raising events into a window that is
  // going away.
  if (connection_) {
    connection_->disconnect(this);
    delete connection_.data();
  }
}

namespace {

// The first IPv4 address of name, asked of the system's resolver (hosts
// file, DNS, mDNS as the system is set up). Blocks: runs on a thread.
std::optional<Ipv4> resolveIPv4(const QByteArray& name) {
  if (name.isEmpty()) return std::nullopt;
  addrinfo hints{};
  hints.ai_family = AF_INET;  // the parent listens on IPv4 only
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(name.constData(), nullptr, &hints, &found) != 0) return std::nullopt;
  std::optional<Ipv4> address;
  for (const addrinfo* a = found; a && !address; a = a->ai_next) {
    if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in))
      address = Ipv4(ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr));
  }
  ::freeaddrinfo(found);
  return address;
}

}  // namespace

void ChildSocket::lookUp(const QString& name, const QByteArray& typed, quint16 port) {
  if (connection_) closeAll();
  abortLookUp();
  // A name in other scripts goes to the resolver in its ASCII form.
  const QByteArray ace = QUrl::toAce(name);
  auto answer = std::make_shared<std::optional<Ipv4>>();
  QThread* thread = QThread::create([ace, answer] { *answer = resolveIPv4(ace); });
  lookup_ = thread;
  // The thread's object goes once it has finished, whoever still waits.
  connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  // From the event loop (the thread emits it); dropped if this goes first.
  connect(thread, &QThread::finished, this, [this, thread, answer, typed, port] {
    if (lookup_ != thread) return;  // given up, or another look-up since
    lookup_ = nullptr;
    if (*answer) {
      open(**answer, port);
    } else {
      emit lookupFailed(typed);
    }
  });
  thread->start();
}

void ChildSocket::abortLookUp() { lookup_ = nullptr; }

void ChildSocket::open(Ipv4 address, quint16 port) {
  abortLookUp();
  if (connection_) closeAll();
  auto* c = new TcpConnection(this);
  connection_ = c;
  connect(c, &Connection::connectedEvent, this, &ChildSocket::connected);
  connect(c, &Connection::disconnectedEvent, this, &ChildSocket::ended);
  connect(c, &Connection::readEvent, this, &ChildSocket::readable);
  connect(c, &Connection::errorEvent, this, &ChildSocket::failed);
  c->setDisposeWhenDone(true);
  c->connectTo(address, port);
}

void ChildSocket::deactivate() {
  if (connection_ && connection_->isConnected()) connection_->close();
}

void ChildSocket::closeAll() {
  abortLookUp();
  if (connection_) connection_->close();
}

// --- ParentSocket -------------------------------------------------------------------

ParentSocket::ParentSocket(QObject* parent) : QObject(parent), retry_(new QTimer(this)) {
  retry_->setSingleShot(true);
  retry_->setInterval(AcceptRetryMs);
  connect(retry_, &QTimer::timeout, this, &ParentSocket::resumeAccepting);
}

ParentSocket::~ParentSocket() {
  for (const auto& c : connections_) {
    if (!c) continue;
    c->disconnect(this);
    delete c.data();
  }
  delete notifier_;
  if (fd_ >= 0) ::close(fd_);
}

bool ParentSocket::listen(Ipv4 address, quint16 port, int* systemError) {
  if (fd_ >= 0) return true;
  auto fail = [systemError](int code) {
    if (systemError) *systemError = code;
    return false;
  };
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(errno);
  // A port left in TIME_WAIT by the last match may be taken again at once.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(address.value());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(fd, Backlog) != 0) {
    const int code = errno;
    ::close(fd);
    return fail(code);
  }
  fd_ = fd;
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  // Accepting raises our own events, which may open boxes: it runs from
  // the event loop, never inside the notifier's activation.
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    pauseAccepting();
    QMetaObject::invokeMethod(this, &ParentSocket::acceptPending, Qt::QueuedConnection);
  });
  failing_ = false;
  return true;
}

void ParentSocket::deactivate() {
  retry_->stop();
  failing_ = false;
  delete std::exchange(notifier_, nullptr);
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  // Closing runs handlers that may accept nothing more but could, in a
  // box, see more connections end: work on a copy and skip the gone.
  const auto list = connections_;
  for (const auto& c : list)
    if (c) c->close();
}

bool ParentSocket::isListening() const { return fd_ >= 0; }

quint16 ParentSocket::port() const {
  if (fd_ < 0) return 0;
  sockaddr_in a{};
  socklen_t size = sizeof a;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) != 0) return 0;
  return ntohs(a.sin_port);
}

QList<Connection*> ParentSocket::connections() const {
  QList<Connection*> list;
  for (const auto& c : connections_)
    if (c) list.append(c.data());
  return list;
}

int ParentSocket::openConnections() const {
  int open = 0;
  for (const auto& c : connections_)
    if (c && !c->ended()) ++open;
  return open;
}

bool ParentSocket::makeRoom(const Connection* spare) {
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

void ParentSocket::pauseAccepting() {
  if (notifier_) notifier_->setEnabled(false);
}

void ParentSocket::resumeAccepting() {
  if (notifier_) notifier_->setEnabled(true);
}

void ParentSocket::onAcceptError(int systemError) {
  // Out of descriptors: the oldest idle connection makes room at once;
  // without one, try again a little later. Either way the listening
  // socket's notifier stays off meanwhile, so nothing spins.
  pauseAccepting();
  if (makeRoom(nullptr)) {
    QMetaObject::invokeMethod(this, &ParentSocket::resumeAccepting, Qt::QueuedConnection);
  } else {
    retry_->start();
  }
  // The player hears of it once while listening: a peer that keeps the
  // descriptors taken would otherwise bury the window in boxes.
  if (std::exchange(failing_, true)) return;
  emit acceptFailed(systemError);
}

void ParentSocket::acceptPending() {
  connections_.removeAll(nullptr);
  while (fd_ >= 0) {
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      const int code = errno;
      if (code == EINTR || code == ECONNABORTED || code == EPROTO) continue;
      if (code == EAGAIN || code == EWOULDBLOCK) break;
      onAcceptError(code);
      return;
    }
    auto* c = new TcpConnection(fd, this);
    connections_.append(c);
    connect(c, &Connection::disconnectedEvent, this, &ParentSocket::ended);
    connect(c, &Connection::readEvent, this, &ParentSocket::readable);
    connect(c, &Connection::errorEvent, this, &ParentSocket::failed);
    c->setDisposeWhenDone(true);
    ConnectionHold keep(c);
    if (openConnections() > MaxConnections) makeRoom(c);
    emit accepted(c);
  }
  resumeAccepting();
}
