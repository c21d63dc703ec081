#pragma once
// What the link makes of the socket layer: error kinds, the child's
// address as typed, and why a role could not be taken up.
#include <QByteArray>

#include <cstdint>
#include <optional>

#include "base/ipv4.h"

namespace protocol {

// Error kinds of a connection: what it was doing when the error came.
enum class ErrorKind : int { General = 0, Send = 1, Receive = 2, Connect = 3, Disconnect = 4, Accept = 5 };
// The socket layer hands kinds on as plain numbers.
constexpr int ErrorGeneral = int(ErrorKind::General);
constexpr int ErrorSend = int(ErrorKind::Send);
constexpr int ErrorReceive = int(ErrorKind::Receive);
constexpr int ErrorConnect = int(ErrorKind::Connect);
constexpr int ErrorDisconnect = int(ErrorKind::Disconnect);
constexpr int ErrorAccept = int(ErrorKind::Accept);
// A number from the socket layer as a kind; one it does not know reads as
// a general error.
ErrorKind errorKindOf(int kind);

// What a socket was doing when the system reported an error.
enum class SocketActivity { Connecting, Sending, Other };
// The error kind for the system's error number (errno) on a connection, or
// nothing when it is no error of ours (0: the peer closed its end, and has
// simply disconnected).
std::optional<int> errorKindFor(int systemError, SocketActivity activity);

// A dotted-decimal IPv4 address ("127.0.0.1"): four decimal parts 0..255,
// digits only. No name look-up, no short forms, no IPv6.
std::optional<Ipv4> parseIPv4(const QByteArray& text);
// Digits and dots only: meant as a dotted address, never looked up as a
// name ("127.1" is a mistake, not a host).
bool isNumericAddress(const QByteArray& text);
// Why a role's socket could not be activated.
enum class ActivationFailure {
  PortOutOfRange,     // the port number is not 1..65535
  PortInUse,          // another program listens there
  PortNeedsAdmin,     // below 1024 without the right to open it
  ListenFailed,       // any other reason the port could not be opened
  AddressEmpty,       // no address to connect to
  AddressMalformed,   // digits and dots, but no dotted-decimal IPv4 address
};
// The failure for the system's error number (errno) of listening at port.
ActivationFailure listenFailure(int systemError, int32_t port);

}  // namespace protocol
