#pragma once
// One TCP connection between the two programs, as the link uses it: send,
// receive length, receive, close; the bytes received but not yet handled;
// and the events (connected, disconnected, readable, error) that the
// socket components hand on to the link's handlers.
//
// Lifetime: a connection that ended stays a valid object until every
// handler that was running with it has returned. Whoever uses a connection
// across code that may run the event loop (a box, a send) holds it with a
// ConnectionHold; the owner disposes of it only when it has ended and no
// one holds it.
#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <optional>
#include <utility>

#include "base/ipv4.h"
#include "link/message_framer.h"
#include "link/protocol.h"

class QSocketNotifier;

class Connection : public QObject {
  Q_OBJECT
 public:
  explicit Connection(QObject* parent = nullptr);
  ~Connection() override;

  // Offers count bytes for sending. Returns how many were accepted (0 to
  // count); 0 when the connection is not open; a negative number when
  // nothing can be accepted now.
  virtual qint64 send(const char* data, qint64 count) = 0;
  // Bytes waiting to be read; 0 when the connection is not open.
  virtual qint64 receiveLength() = 0;
  // Copies at most count waiting bytes into buffer and returns how many;
  // 0 when the connection is not open; negative when nothing can be read.
  virtual qint64 receive(char* buffer, qint64 count) = 0;
  // Ends the connection if it has not ended, raising the disconnect event
  // before it returns; does nothing on one that has ended.
  virtual void close() = 0;
  // Established and not ended.
  virtual bool isConnected() const = 0;

  // Waits at most ms for the connection to take more bytes. Never spins:
  // the default sleeps a millisecond while open, and the whole time when
  // not (nothing can change before the event loop runs again).
  virtual void waitForSendRoom(int ms);
  // Raises, now, an error the socket reported that has not been raised
  // yet (a send wants to know before it goes on). Default: nothing.
  virtual void raisePendingError() {}

  // Received bytes not yet handed on, cut into messages.
  MessageFramer& framer() { return framer_; }
  // The disconnect event has been raised: the connection is over for us.
  bool ended() const { return ended_; }
  // The peer closed its end; the bytes it sent before may still be waiting
  // in the framer. The disconnect event follows once they are handled.
  bool peerClosed() const { return peerClosed_; }
  // Raises the end after a peer's close, once the bytes it sent before
  // have been handled: the error event when the end was an error (a reset),
  // else the disconnect event.
  void finishAfterPeerClose();
  // The error the end will be reported with, if it was one.
  std::optional<int> endError() const { return endError_; }

  // The peer has introduced itself with a Name message.
  bool introduced() const { return introduced_; }
  void setIntroduced() { introduced_ = true; }

  // Marks that a call of the read handler is queued for this connection;
  // false when one already was. Cleared when that call runs.
  bool markReadQueued() { return !std::exchange(readQueued_, true); }
  void clearReadQueued() { readQueued_ = false; }

  // Let the connection delete itself once it has ended and nobody holds it.
  void setDisposeWhenDone(bool dispose);
  void hold();
  void release();
  int holds() const { return holds_; }

 signals:
  void connectedEvent(Connection* connection);
  void disconnectedEvent(Connection* connection);
  void readEvent(Connection* connection);
  void errorEvent(Connection* connection, int errorKind);

 protected:
  // Marks the connection ended and raises the disconnect event (once).
  void raiseDisconnect();
  // The peer's end has come (with error kind endError, if it was one);
  // what it sent before is in the framer.
  void setPeerClosed(std::optional<int> endError = std::nullopt) {
    peerClosed_ = true;
    endError_ = endError;
  }

 private:
  void disposeIfDone();

  MessageFramer framer_;
  bool ended_ = false;
  bool peerClosed_ = false;
  bool dispose_ = false;
  bool readQueued_ = false;
  bool introduced_ = false;
  std::optional<int> endError_;
  int holds_ = 0;
};

// A connection that is never open: every offer is taken as 0 bytes, so a
// send on it fails after the time limit, as on one that has ended.
class NoConnection : public Connection {
 public:
  using Connection::Connection;
  qint64 send(const char*, qint64) override { return 0; }
  qint64 receiveLength() override { return 0; }
  qint64 receive(char*, qint64) override { return 0; }
  void close() override {}
  bool isConnected() const override { return false; }
};

// Keeps a connection valid for as long as it lives (see Connection). Safe
// with null and with a connection its owner destroys outright.
class ConnectionHold {
 public:
  explicit ConnectionHold(Connection* c) : c_(c) {
    if (c_) c_->hold();
  }
  ~ConnectionHold() {
    if (c_) c_->release();
  }
  ConnectionHold(const ConnectionHold&) = delete;
  ConnectionHold& operator=(const ConnectionHold&) = delete;
  Connection* get() const { return c_.data(); }

 private:
  QPointer<Connection> c_;
};

// A connection over a TCP socket of the system, non-blocking, watched by
// QSocketNotifier on the GUI thread. Nothing is buffered here: a send hands
// the bytes to the system at once (TCP_NODELAY: each message goes out
// without waiting for the peer's delayed acknowledgement), and while the
// link does not read, the system's buffers fill and TCP holds the peer back.
//
// Reading: when bytes arrive the read event is raised from the notifier,
// at once (no queued pass of the loop); a reader that reads until receive
// finds nothing more costs no further call. When the link leaves bytes unread
// (too many boxes open) the notifier rests until the link has read
// everything (receiveLength or receive found nothing more), so it is not
// woken again and again. The end of the peer's side is
// found by reading: recv's 0 is a close, its error (ECONNRESET) a reset;
// what arrived before it is handled first (peerClosed), then the end.
class TcpConnection : public Connection {
  Q_OBJECT
 public:
  // A fresh socket for connectTo().
  explicit TcpConnection(QObject* parent = nullptr);
  // Takes over an accepted, connected socket descriptor.
  explicit TcpConnection(int descriptor, QObject* parent = nullptr);
  ~TcpConnection() override;

  // Starts a connection attempt; its outcome arrives as the connect event
  // or as the error event with the connect kind, from the event loop.
  void connectTo(Ipv4 address, quint16 port);

  qint64 send(const char* data, qint64 count) override;
  qint64 receiveLength() override;
  qint64 receive(char* buffer, qint64 count) override;
  void close() override;
  bool isConnected() const override;
  void waitForSendRoom(int ms) override;
  void raisePendingError() override;

  // The system's socket, -1 once it is closed.
  int descriptor() const { return fd_; }

 private:
  enum class State { Unconnected, Connecting, Connected, Closed };
  void watch();
  void onReadable();
  void onWritable();
  void onEnded();
  void onErrorQueued();
  void raiseError(int kind);
  // The peer's side has ended (systemError 0: a close) or the socket
  // failed: keep every byte that had arrived, let go of the socket, and
  // let the read handler raise the end once those bytes are handled.
  void takeEnd(int systemError, protocol::SocketActivity activity);
  void closeDescriptor();

  int fd_ = -1;
  State state_ = State::Unconnected;
  // A receive found nothing more since the read event was raised.
  bool drained_ = false;
  QSocketNotifier* readable_ = nullptr;
  QSocketNotifier* writable_ = nullptr;
  // An error that has not been raised yet, with the kind it had when it
  // happened.
  std::optional<int> pendingError_;
};
