#pragma once
// The texts the two programs exchange and the rules for reading them, plus
// the notices the link shows. All texts are CP932 bytes.
#include <QByteArray>

#include <cstdint>
#include <optional>

#include "base/ipv4.h"

namespace protocol {

// The byte at position i of a received text; past its end a text reads as
// zero bytes, and nothing beyond it is ever read.
inline char byteAt(const QByteArray& text, qsizetype i) {
  return i >= 0 && i < text.size() ? text[i] : '\0';
}

// The picked number of a "Send" text: the byte after "Send " and, after a
// "1" or a "2", the one after it, each by its low four bits.
int32_t pickedNumber(const QByteArray& text);

// The name of a "Name" text: the bytes after the first five, up to a zero
// byte, at most ten of them (a double-byte character may be cut in two).
QByteArray nameField(const QByteArray& text);
constexpr qsizetype MaxNameBytes = 10;

// Texts we send.
QByteArray nameMessage(const QByteArray& userName);
QByteArray chatMessage(const QByteArray& userName, const QByteArray& typed);

// Error kinds of a connection, as the error handlers receive them.
enum ErrorKind : int {
  ErrorGeneral = 0,
  ErrorSend = 1,
  ErrorReceive = 2,
  ErrorConnect = 3,
  ErrorDisconnect = 4,
  ErrorAccept = 5,
};
// The notice for an error kind; a kind outside 0..4 reads as a line error.
QByteArray errorText(int kind);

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
// The notice for a host name the resolver does not know.
QByteArray hostNotFoundText(const QByteArray& name);

// Why a role's socket could not be activated, and the notice that says
// what went wrong and what to do about it.
enum class ActivationFailure {
  PortOutOfRange,     // the port number is not 1..65535
  PortInUse,          // another program listens there
  PortNeedsAdmin,     // below 1024 without the right to open it
  ListenFailed,       // any other reason the port could not be opened
  AddressEmpty,       // no address to connect to
  AddressMalformed,   // digits and dots, but no dotted-decimal IPv4 address
};
QByteArray activationErrorText(ActivationFailure failure, int32_t port,
                               const QByteArray& address = QByteArray());
// The failure for the system's error number (errno) of listening at port.
ActivationFailure listenFailure(int systemError, int32_t port);

}  // namespace protocol
