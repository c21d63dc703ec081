#pragma once
// The link's two sockets: the child's (one connection attempt at a time,
// to an IPv4 address or to the first IPv4 address of a computer's name)
// and the parent's listening socket (any number of accepted connections).
// They deliver the events of their connections on the GUI thread.
//
// Both stand on the system's sockets (socket, connect, accept4, recv,
// send) through QSocketNotifier, so that the programs link no QtNetwork.
// Measured on Debian 12 (Qt 6.4): QtNetwork brings nine more libraries into
// the program (libQt6Network, five of Kerberos and GSSAPI, com_err,
// keyutils, libproxy), about 1.5 MB more peak memory and 3 to 6% more
// processor time at start-up, for plain TCP over IPv4; and QTcpSocket
// reports a peer's reset as a close, which the link must tell apart. That
// is why the listening socket is our own too. Qt 6.4's QTcpServer itself
// would do there: out of descriptors it does not spin (measured: one
// failed accept4, acceptError, then it pauses until resumeAccepting()).
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

#include "base/ipv4.h"
#include "link/connection.h"

class QSocketNotifier;
class QThread;

class ChildSocket : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~ChildSocket() override;

  // Starts a connection attempt; its outcome arrives later as connected or
  // as failed with the connect kind. A connection still there
  // from before is closed first.
  void open(Ipv4 address, quint16 port);
  // Looks name up through the system's resolver (getaddrinfo, on a thread
  // of its own: it may take seconds) and then connects to its first IPv4
  // address as open() does; a name with no IPv4 address ends the attempt
  // with lookupFailed(typed). typed is the name as the player wrote it.
  void lookUp(const QString& name, const QByteArray& typed, quint16 port);
  bool isLookingUp() const { return lookup_ != nullptr; }
  // Ends the connection if it is established (ended
  // runs before this returns); a connection attempt under way goes on.
  void deactivate();
  // Ends the connection whatever its state, as at program end.
  void closeAll();
  // The current connection: the last attempt's, until it is disposed of.
  Connection* connection() const { return connection_.data(); }

 signals:
  void connected(Connection* socket);
  void ended(Connection* socket);
  void readable(Connection* socket);
  void failed(Connection* socket, int errorKind);
  void lookupFailed(const QByteArray& typed);

 private:
  void abortLookUp();

  QPointer<Connection> connection_;
  // The look-up under way; one that was given up finishes on its own and
  // its answer is dropped.
  QThread* lookup_ = nullptr;
};

class ParentSocket : public QObject {
  Q_OBJECT
 public:
  // Accepted connections kept open at once. Past it the oldest connection
  // that has not introduced itself goes first (then the oldest that may go
  // at all): the child the parent plays with has introduced itself and is
  // never among them, so a peer that opens idle connections only ever
  // closes its own.
  static constexpr int MaxConnections = 16;
  // While the process has no descriptor left, accepting rests this long
  // between tries, instead of spinning on a backlog it cannot take.
  static constexpr int AcceptRetryMs = 250;
  // Connections the system may hold for us before we accept them.
  static constexpr int Backlog = 50;

  explicit ParentSocket(QObject* parent = nullptr);
  ~ParentSocket() override;

  // Listens on address at port (0: any free port). On
  // failure returns false and tells why (the system's errno).
  bool listen(Ipv4 address, quint16 port, int* systemError);
  // Stops listening and closes every accepted connection
  // (each one's ended runs before this returns).
  void deactivate();
  bool isListening() const;
  quint16 port() const;
  // Accepted connections that have not been disposed of, oldest first.
  QList<Connection*> connections() const;
  // Which connection must not be closed to make room (the game's child).
  void setKeep(std::function<bool(const Connection*)> keep) { keep_ = std::move(keep); }

 signals:
  void accepted(Connection* socket);
  void ended(Connection* socket);
  void readable(Connection* socket);
  void failed(Connection* socket, int errorKind);
  // Accepting failed (told once while listening): the system has no
  // descriptor or memory left for another connection (its errno).
  void acceptFailed(int systemError);

 private:
  void acceptPending();
  void pauseAccepting();
  void onAcceptError(int systemError);
  void resumeAccepting();
  // Closes the connection that may go first (never spare); false when
  // none may.
  bool makeRoom(const Connection* spare);
  int openConnections() const;

  // Running out of descriptors pauses accepting instead of spinning on a
  // backlog nobody can take.
  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  QTimer* retry_;
  QList<QPointer<Connection>> connections_;
  std::function<bool(const Connection*)> keep_;
  bool failing_ = false;
};
