#include "link/send_text.h"

#include <chrono>

#include "link/connection.h"

uint32_t systemTicks() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

bool sendText(Connection* connection, const QByteArray& text, const TickCounter& ticks) {
  if (!connection) return false;
  ConnectionHold keep(connection);
  // A zero byte ends a message on the wire: whatever follows one would
  // reach the other program as a message of its own.
  const qsizetype zero = text.indexOf('\0');
  QByteArray bytes = zero < 0 ? text : text.left(zero);
  bytes.append('\0');
  const char* next = bytes.constData();
  qint64 left = bytes.size();
  const uint32_t start = ticks();
  for (;;) {
    qint64 accepted = connection->send(next, left);
    // An error the socket met while taking the bytes is reported now, so
    // the player sees it before the send gives up.
    connection->raisePendingError();
    if (accepted < 0) accepted = 0;
    if (accepted > left) accepted = left;
    next += accepted;
    left -= accepted;
    if (left == 0) return true;
    // Unsigned arithmetic: the difference is right across a wrap to zero.
    const uint32_t elapsed = ticks() - start;
    if (elapsed > SendTimeLimitMs) return false;
    connection->waitForSendRoom(static_cast<int>(SendTimeLimitMs - elapsed) + 1);
  }
}
