#pragma once
// The link between the two programs: it takes up a role (the parent
// listens, the child connects), frames what arrives on each connection,
// hands every message to Game::handleMessage, routes what the game sends
// to the opponent, answers the child's name, and reports what happened
// through LinkEvents. The sockets and the parent's current connection are
// its own.
//
// Event handlers run nested event loops (boxes), in which socket events go
// on arriving, so a handler may find the state, and its connection, changed
// after an event or a send. Connections stay valid while a handler holds
// them (see Connection); everything else is read again after such a point.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "base/ipv4.h"
#include "game/game.h"
#include "game/player_state.h"
#include "link/connection.h"
#include "link/link_events.h"
#include "link/protocol.h"
#include "link/send_text.h"

class ChildSocket;
class ParentSocket;

class Link : public QObject {
  Q_OBJECT
 public:
  // Past this many boxes open at once, messages wait in their connection
  // (and TCP holds the peer back) until a box closes.
  static constexpr int MaxOpenBoxes = 8;
  // Bytes taken from a socket at a time.
  static constexpr qint64 ReadChunk = 4096;

  // Sends what game sends (Game::setSender).
  Link(PlayerState& state, Game& game, LinkEvents& events, QObject* parent = nullptr);
  ~Link() override;

  // --- Roles -------------------------------------------------------------------
  // Each works from no role only (PlayerState::Role None: else nothing
  // happens and nothing is returned); the name is the caller's business.
  // Becomes parent: listens on port. On failure there is no role again.
  std::optional<protocol::ActivationFailure> becomeParent(int32_t port);
  // Becomes child of host (a dotted IPv4 address or a computer's name) at
  // port; the outcome arrives as events. On failure the attempt has ended
  // as a disconnect does.
  std::optional<protocol::ActivationFailure> becomeChild(const QByteArray& host, int32_t port);
  // Ends the role: the parent stops listening and closes its connections,
  // the child closes its connection or attempt. No message is sent.
  void endRole();

  // --- Messages ----------------------------------------------------------------
  // Sends text to the opponent by role; on failure closes that connection
  // (sendFailed). A parent without a child fails at once.
  void sendToOpponent(const QByteArray& text);

  // --- What tests and the window may look at -----------------------------------
  bool isListening() const;
  quint16 listeningPort() const;
  // The connection the game is played on: the parent's current child, the
  // child's connection to its parent; null when there is none.
  Connection* current() const;
  // The parent's accepted connections not yet disposed of, oldest first.
  QList<Connection*> acceptedConnections() const;
  // Takes connection, open, as the one the current role plays on (the
  // parent's child, or the child's connection), as if it had been accepted
  // or connected: for tests of the receive path over a scripted connection.
  void attach(Connection* connection);

  // --- Set-up ------------------------------------------------------------------
  void setTickCounter(TickCounter ticks) { ticks_ = std::move(ticks); }
  // Where the parent listens (all IPv4 addresses unless told otherwise).
  void setListenAddress(Ipv4 address) { listenAddress_ = address; }
  // Lets port 0 mean "any free port" for the parent.
  void setAnyPortAllowed(bool allowed) { anyPortAllowed_ = allowed; }

 public slots:
  // A box closed: connections that waited for it go on.
  void resumeReading();

 private:
  bool sendText(Connection* connection, const QByteArray& text);
  void childConnected(Connection* socket);
  void childDisconnected();
  void acceptedDisconnected(Connection* socket);
  void readMessages(Connection* socket, Role side);
  void dispatch(Connection* socket, Role side, const QByteArray& text);
  void queueRead(Connection* socket, Role side);
  // A second child while one plays: a notice, then the connection closed.
  void turnAway(Connection* socket);
  void errorHandler(Connection* socket, Role side, int errorKind);
  void wire();
  // Runs an event's handler; an exception it raises becomes handlerFailed.
  void shielded(const std::function<void()>& handler);
  std::optional<protocol::ActivationFailure> failChild(protocol::ActivationFailure failure);

  PlayerState& state_;
  Game& game_;
  LinkEvents& events_;
  ChildSocket* childSocket_ = nullptr;
  ParentSocket* parentSocket_ = nullptr;
  // The parent's game's child (owned by the parent's socket): the connection that
  // introduced itself with a Name while no other child played, until it
  // ends. Other connections are strangers.
  Connection* peer_ = nullptr;
  // A connection given by attach() to a child.
  QPointer<Connection> attached_;
  TickCounter ticks_ = systemTicks;
  Ipv4 listenAddress_ = Ipv4::any();
  bool anyPortAllowed_ = false;
  // The child's connection when there is none: takes nothing, so a send
  // fails after the time limit, as on a connection that has ended.
  std::unique_ptr<Connection> noConnection_;
  struct Waiting {
    QPointer<Connection> socket;
    Role side;
  };
  QList<Waiting> waiting_;
};
