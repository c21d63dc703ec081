/*
 * Turns what the socket layer reports, plain kind numbers and system errno values, into the link's
 * error kinds and activation failures, and checks an address as typed.
 */
#include "link/protocol.h"

#include <cerrno>


namespace protocol {

// Kinds 0 to 5 pass as they are; any other number, such as 7 or -1, reads as General.
ErrorKind errorKindOf(int kind) {
  if (kind < int(ErrorKind::General) || kind > int(ErrorKind::Accept)) return ErrorKind::General;
  return static_cast<ErrorKind>(kind);
}

std::optional<int> errorKindFor(int systemError, SocketActivity activity) {
  // Zero is tested before the activity, so a clean close is no error even while connecting or
  // sending.
  if (systemError == 0) return std::nullopt;
  switch (activity) {
    case SocketActivity::Connecting: return ErrorConnect;
    case SocketActivity::Sending: return ErrorSend;
    case SocketActivity::Other: break;
  }
  // On an established connection: a reset, a network that went away or a
  // peer that stopped answering ends it; anything else failed the reading.
  switch (systemError) {
    case ECONNRESET:
    case EPIPE:
    case ETIMEDOUT:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case EHOSTUNREACH:
    case ECONNABORTED: return ErrorDisconnect;
    default: return ErrorReceive;
  }
}

std::optional<Ipv4> parseIPv4(const QByteArray& text) { return Ipv4::parse(text); }

bool isNumericAddress(const QByteArray& text) {
  for (char c : text)
    if (c != '.' && (c < '0' || c > '9')) return false;
  return true;
}

ActivationFailure listenFailure(int systemError, int32_t port) {
  if (systemError == EADDRINUSE) return ActivationFailure::PortInUse;
  // EACCES or EPERM on port 1024 or above is no question of rights: it reads as ListenFailed.
  if ((systemError == EACCES || systemError == EPERM) && port < 1024)
    return ActivationFailure::PortNeedsAdmin;
  return ActivationFailure::ListenFailed;
}

}  // namespace protocol
