#pragma once
// The web server of one invitation: it serves the page's three files to
// whoever shows the invitation's token and seats one browser at a time on
// a WebSocket. Qt HTTP Server and Qt WebSockets do all the parsing.
//
// Rules it keeps for a server everyone on the network can reach:
// - every request whose path does not start with /TOKEN/ gets 403 and an
//   empty body; below it only the page's own files exist (never a path
//   taken from the request);
// - a WebSocket is kept only when its path carries the token and its
//   Origin is the page's own address;
// - one seat: the first page to say hello gets a session key; only a page
//   that shows that key later (the same browser after a sleep) takes the
//   seat again; any other is told a game is under way and closed;
// - frames and messages are bounded in size, each socket in its rate, and
//   a socket that does not say hello in time, sends binary or anything
//   that is not a JSON object is closed.
#include <QAbstractHttpServer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QPointer>

class QWebSocket;

namespace web {

class GuestServer : public QAbstractHttpServer {
  Q_OBJECT
 public:
  static constexpr qint64 MaxMessageBytes = 2048;
  static constexpr int BurstMessages = 20;     // a socket may send this many at once,
  static constexpr int MessagesPerSecond = 10;  // then this many each second
  static constexpr int MaxWaitingSockets = 4;  // not yet said hello
  static constexpr int HelloMilliseconds = 5000;

  explicit GuestServer(const QByteArray& token, QObject* parent = nullptr);
  ~GuestServer() override;

  const QByteArray& token() const { return token_; }
  // Sends a message to the seated page, if there is one.
  void send(const QJsonObject& message);
  bool hasGuest() const { return !seat_.isNull(); }

 signals:
  // A page took the seat (for the first time or again): tell it everything.
  void guestArrived();
  // A well-formed message of the seated page (not its hello).
  void pageMessage(const QJsonObject& message);

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  struct Peer;
  void takeSockets();
  void received(QWebSocket* socket, const QString& text);
  void hello(QWebSocket* socket, const QJsonObject& message);
  void drop(QWebSocket* socket, const char* why);
  bool withinRate(Peer& peer);
  Peer* peerOf(QWebSocket* socket);

  QByteArray token_;
  QByteArray session_;  // given to the first page; empty until then
  QPointer<QWebSocket> seat_;
  QList<Peer*> peers_;
};

}  // namespace web
