#pragma once
// The link between the two programs: the parent and child roles with their
// socket components, the connection events, sending a message, receiving
// and dispatching messages, the name exchange and chat. Link works on the
// player state and the game, and reaches the screen through LinkWindow;
// the main window's commands of the same names forward here.
//
// Boxes run a nested event loop in which socket events go on arriving, so
// a handler may find the state, and its connection, changed after a box or
// a send. Connections stay valid while a handler holds them (see
// Connection); everything else is read again after such a point.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

#include "base/ipv4.h"
#include "game/game.h"
#include "game/player_state.h"
#include "link/connection.h"
#include "link/link_window.h"
#include "link/send_text.h"
#include "link/sockets.h"

class Link : public QObject {
  Q_OBJECT
 public:
  // Past this many boxes open at once, messages wait in their connection
  // (and TCP holds the peer back) until a box closes.
  static constexpr int MaxOpenBoxes = 8;
  // Bytes taken from a socket at a time.
  static constexpr qint64 ReadChunk = 4096;

  Link(PlayerState& state, Game& game, LinkWindow& window, QObject* parent = nullptr);
  ~Link() override;

  // --- Commands --------------------------------------------------------------
  // Become parent: listen on Port. Throws CommandError when the port
  // cannot be opened (no role then, LinkActive unchanged).
  void MenuOyaClick();
  // Become child: connect to HostAddress at Port. Throws CommandError when
  // the address or port cannot be used (the attempt ends as disconnected).
  void MenuKoClick();
  // Type a line and send it to the opponent as a chat message.
  void MenuMessageClick();
  // The Exit command's first step: close the socket of the current role.
  void closeRoleSocket();

  // --- Messages --------------------------------------------------------------
  // Sends text to the opponent by role; on failure closes that connection
  // and shows "回線エラー".
  void SendToOpponent(const QByteArray& text);
  // Sends text and its zero byte on connection (see sendText).
  bool SendText(Connection* connection, const QByteArray& text);
  // Acts on one received message.
  void HandleMessage(const QByteArray& text);

  // --- Connection events -------------------------------------------------------
  void ClientSocketConnect(Connection* socket);
  void ClientSocketDisconnect(Connection* socket);
  void ClientSocketError(Connection* socket, int errorEvent, int& errorCode);
  void ClientSocketRead(Connection* socket);
  void ServerSocketClientConnect(Connection* socket);
  void ServerSocketClientDisconnect(Connection* socket);
  void ServerSocketClientError(Connection* socket, int errorEvent, int& errorCode);
  void ServerSocketClientRead(Connection* socket);

  ClientSocket* ClientSocket1 = nullptr;
  ServerSocket* ServerSocket1 = nullptr;

  // --- Set-up -----------------------------------------------------------------
  void setTickCounter(TickCounter ticks) { ticks_ = std::move(ticks); }
  // Where the parent listens (all IPv4 addresses unless told otherwise).
  void setListenAddress(Ipv4 address) { listenAddress_ = address; }
  // Lets Port 0 mean "any free port" for the parent (tests).
  void setAnyPortAllowed(bool allowed) { anyPortAllowed_ = allowed; }
  quint16 listeningPort() const;

 public slots:
  // A box closed: connections that waited for it go on.
  void resumeReading();

 private:
  enum class Side { Client, Server };
  void readMessages(Connection* socket, Side side);
  void dispatch(Connection* socket, Side side, const QByteArray& text);
  void queueRead(Connection* socket, Side side);
  void errorHandler(Connection* socket, Side side, int errorEvent, int& errorCode);
  void wire(ClientSocket* client, ServerSocket* server);
  // Runs an event's handler; an exception it raises goes to the error box.
  void shielded(const std::function<void()>& handler);
  // The steps both role commands begin with; false when the command stops.
  bool mayChooseRole();
  [[noreturn]] void failChildActivation(protocol::ActivationFailure failure);
  [[noreturn]] void failParentActivation(const QByteArray& message);

  PlayerState& state_;
  Game& game_;
  LinkWindow& window_;
  TickCounter ticks_ = systemTicks;
  Ipv4 listenAddress_ = Ipv4::any();
  bool anyPortAllowed_ = false;
  // The child's connection when there is none: takes nothing, so a send
  // fails after the time limit, as on a connection that has ended.
  std::unique_ptr<Connection> noConnection_;
  struct Waiting {
    QPointer<Connection> socket;
    Side side;
  };
  QList<Waiting> waiting_;
};
