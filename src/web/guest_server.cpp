#include "web/guest_server.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <memory>

#include "web/invitation.h"

// The page lives in this library's resources; a static library's are
// linked in only when something names them.
static void initPageResources() { Q_INIT_RESOURCE(web); }

namespace web {

namespace {

struct PageFile {
  const char* name;  // the path below /TOKEN/
  const char* resource;
  const char* type;
};

constexpr PageFile PageFiles[] = {
    {"", ":/web/index.html", "text/html; charset=utf-8"},
    {"app.js", ":/web/app.js", "text/javascript; charset=utf-8"},
    {"style.css", ":/web/style.css", "text/css; charset=utf-8"},
    {"icon.svg", ":/web/icon.svg", "image/svg+xml"},  // the program's own icon
};

// Equal without telling, by how long it took, how much of a guess was right.
bool sameSecret(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size() || a.isEmpty()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

QByteArray pageFile(const char* resource) {
  QFile file(QString::fromLatin1(resource));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

struct GuestServer::Peer {
  std::unique_ptr<QWebSocket> socket;
  QElapsedTimer sinceRefill;
  double allowance = BurstMessages;
  bool saidHello = false;
};

GuestServer::GuestServer(const QByteArray& token, QObject* parent)
    : QAbstractHttpServer(parent), token_(token) {
  initPageResources();
  connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &GuestServer::takeSockets);
}

GuestServer::~GuestServer() {
  for (Peer* peer : peers_) {
    peer->socket->disconnect(this);
    delete peer;
  }
}

bool GuestServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  QHttpServerResponder responder = makeResponder(request, socket);
  const QString path = request.url().path();
  const QString prefix = QLatin1Char('/') + QString::fromLatin1(token_) + QLatin1Char('/');
  if (!sameSecret(path.left(prefix.size()).toLatin1(), prefix.toLatin1())) {
    responder.write(QHttpServerResponder::StatusCode::Forbidden);
    return true;
  }
  const QString name = path.mid(prefix.size());
  // A WebSocket's handshake comes here first: only the page's own socket,
  // from the page's own address, is let through to be upgraded.
  if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
    const QUrl origin(QString::fromLatin1(request.value("origin")));
    const QByteArray host = request.value("host");
    const bool ok = name == QLatin1String("ws") && origin.scheme() == QLatin1String("http") &&
                    origin.path().isEmpty() && !host.isEmpty() &&
                    origin.authority().toLatin1().compare(host, Qt::CaseInsensitive) == 0;
    return ok;  // refused: the missing handler answers 403
  }
  for (const PageFile& file : PageFiles) {
    if (name != QLatin1String(file.name)) continue;
    if (request.method() != QHttpServerRequest::Method::Get) {
      responder.write(QHttpServerResponder::StatusCode::MethodNotAllowed);
      return true;
    }
    // Nothing of the page comes from elsewhere, nothing may frame it, and
    // the token in its address is never handed on as a referrer.
    responder.write(pageFile(file.resource),
                    {{"Content-Type", file.type},
                     {"Cache-Control", "no-store"},
                     {"X-Content-Type-Options", "nosniff"},
                     {"Referrer-Policy", "no-referrer"},
                     {"X-Frame-Options", "DENY"},
                     {"Content-Security-Policy",
                      "default-src 'none'; script-src 'self'; style-src 'self'; "
                      "img-src 'self'; connect-src 'self'; base-uri 'none'; "
                      "form-action 'none'; frame-ancestors 'none'"}});
    return true;
  }
  responder.write(QHttpServerResponder::StatusCode::NotFound);
  return true;
}

void GuestServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  makeResponder(request, socket).write(QHttpServerResponder::StatusCode::Forbidden);
}

void GuestServer::takeSockets() {
  while (hasPendingWebSocketConnections()) {
    std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
    if (!socket) continue;
    QWebSocket* ws = socket.get();
    ws->setMaxAllowedIncomingFrameSize(MaxMessageBytes);
    ws->setMaxAllowedIncomingMessageSize(MaxMessageBytes);

    // Only the page of this invitation, from where it was loaded, may talk.
    const QUrl url = ws->requestUrl();
    const QUrl origin(ws->origin());
    const bool tokenOk = sameSecret(url.path().toLatin1(), '/' + token_ + "/ws");
    const bool originOk = origin.scheme() == QLatin1String("http") &&
                          origin.host().compare(url.host(), Qt::CaseInsensitive) == 0 &&
                          origin.port(80) == url.port(80) && origin.path().isEmpty();
    int waiting = 0;
    for (const Peer* p : peers_) waiting += !p->saidHello;

    auto* peer = new Peer{std::move(socket), {}, double(BurstMessages), false};
    peer->sinceRefill.start();
    peers_.append(peer);
    connect(ws, &QWebSocket::textMessageReceived, this,
            [this, ws](const QString& text) { received(ws, text); });
    connect(ws, &QWebSocket::binaryMessageReceived, this,
            [this, ws](const QByteArray&) { drop(ws, "text only"); });
    // Whoever closes (this server, or Qt on a frame too large), a peer
    // that never answers the close is cut off.
    const auto cutOffLater = [ws] { QTimer::singleShot(2000, ws, [ws] { ws->abort(); }); };
    connect(ws, &QWebSocket::aboutToClose, ws, cutOffLater);
    connect(ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), ws,
            cutOffLater);  // a frame too large, say
    connect(ws, &QWebSocket::stateChanged, ws, [cutOffLater](QAbstractSocket::SocketState state) {
      if (state == QAbstractSocket::ClosingState) cutOffLater();
    });
    connect(ws, &QWebSocket::disconnected, this, [this, ws] {
      for (qsizetype i = 0; i < peers_.size(); ++i) {
        if (peers_[i]->socket.get() != ws) continue;
        Peer* gone = peers_.takeAt(i);
        gone->socket.release()->deleteLater();
        delete gone;
        break;
      }
    });
    if (!tokenOk || !originOk) {
      drop(ws, "forbidden");
    } else if (waiting >= MaxWaitingSockets) {
      drop(ws, "too many");
    } else {
      QTimer::singleShot(HelloMilliseconds, ws, [this, ws] {
        Peer* p = peerOf(ws);
        if (p && !p->saidHello) drop(ws, "no hello");
      });
    }
  }
}

GuestServer::Peer* GuestServer::peerOf(QWebSocket* socket) {
  for (Peer* p : peers_)
    if (p->socket.get() == socket) return p;
  return nullptr;
}

bool GuestServer::withinRate(Peer& peer) {
  peer.allowance = std::min<double>(
      BurstMessages, peer.allowance + peer.sinceRefill.restart() * MessagesPerSecond / 1000.0);
  if (peer.allowance < 1) return false;
  peer.allowance -= 1;
  return true;
}

void GuestServer::received(QWebSocket* socket, const QString& text) {
  Peer* peer = peerOf(socket);
  if (!peer || socket->state() != QAbstractSocket::ConnectedState) return;
  if (!withinRate(*peer)) return drop(socket, "too fast");
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    return drop(socket, "not a message");
  const QJsonObject message = document.object();
  if (!peer->saidHello) {
    if (message.value(QLatin1String("type")).toString() != QLatin1String("hello"))
      return drop(socket, "no hello");
    peer->saidHello = true;
    return hello(socket, message);
  }
  if (socket != seat_) return;
  if (message.value(QLatin1String("type")).toString() == QLatin1String("ping")) {
    // The page checks, after a sleep, that its socket still carries.
    socket->sendTextMessage(QStringLiteral("{\"type\":\"pong\"}"));
    return;
  }
  emit pageMessage(message);
}

void GuestServer::hello(QWebSocket* socket, const QJsonObject& message) {
  const QByteArray shown = message.value(QLatin1String("session")).toString().toLatin1();
  if (session_.isEmpty()) {
    session_ = newToken();
  } else if (!sameSecret(shown, session_)) {
    // Someone else has the seat: tell this browser, then let it go.
    socket->sendTextMessage(QStringLiteral("{\"type\":\"busy\"}"));
    socket->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("busy"));
    return;
  }
  // The seated browser again (after a sleep, say): its new socket replaces
  // the old one, which is told so and does not come back on its own.
  if (seat_ && seat_ != socket) {
    QWebSocket* old = seat_;
    old->sendTextMessage(QStringLiteral("{\"type\":\"replaced\"}"));
    old->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("replaced"));
  }
  seat_ = socket;
  send(QJsonObject{{QStringLiteral("type"), QStringLiteral("welcome")},
                   {QStringLiteral("session"), QString::fromLatin1(session_)}});
  emit guestArrived();
}

void GuestServer::send(const QJsonObject& message) {
  if (seat_ && seat_->state() == QAbstractSocket::ConnectedState)
    seat_->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void GuestServer::drop(QWebSocket* socket, const char* why) {
  if (socket == seat_) seat_.clear();
  socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QString::fromLatin1(why));
  QTimer::singleShot(2000, socket, [socket] { socket->abort(); });
}

}  // namespace web
