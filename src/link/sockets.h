#pragma once
// The two socket components of the main window: the child's client socket
// (one connection attempt at a time to a dotted-decimal IPv4 address) and
// the parent's listening socket (any number of accepted connections). They
// deliver the events of their connections on the GUI thread.
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

#include "link/connection.h"

class QTcpServer;

class ClientSocket : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~ClientSocket() override;

  // Active := true: starts a connection attempt; its outcome arrives later
  // as Connect or as Error with the connect kind. A connection still there
  // from before is closed first.
  void open(const QHostAddress& address, quint16 port);
  // Active := false: ends the connection if it is established (Disconnect
  // runs before this returns); a connection attempt under way goes on.
  void deactivate();
  // Ends the connection whatever its state, as at program end.
  void closeAll();
  // The current connection: the last attempt's, until it is disposed of.
  Connection* connection() const { return connection_.data(); }

 signals:
  void Connect(Connection* socket);
  void Disconnect(Connection* socket);
  void Read(Connection* socket);
  void Error(Connection* socket, int errorKind);

 private:
  QPointer<Connection> connection_;
};

class ServerSocket : public QObject {
  Q_OBJECT
 public:
  explicit ServerSocket(QObject* parent = nullptr);
  ~ServerSocket() override;

  // Active := true: listens on address at port (0: any free port). On
  // failure returns false and tells why.
  bool listen(const QHostAddress& address, quint16 port, QAbstractSocket::SocketError* error);
  // Active := false: stops listening and closes every accepted connection
  // (each one's ClientDisconnect runs before this returns).
  void deactivate();
  bool isListening() const;
  quint16 port() const;
  // Accepted connections that have not been disposed of, oldest first.
  QList<Connection*> connections() const;

 signals:
  void ClientConnect(Connection* socket);
  void ClientDisconnect(Connection* socket);
  void ClientRead(Connection* socket);
  void ClientError(Connection* socket, int errorKind);

 private:
  void acceptPending();

  QTcpServer* server_;
  QList<QPointer<Connection>> connections_;
};
