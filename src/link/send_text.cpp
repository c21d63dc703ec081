#include "link/send_text.h"

#include <chrono>

#include "link/connection.h"

int64_t systemTicks() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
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
  const int64_t start = ticks();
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
    if (!keep.get() || connection->ended() || connection->peerClosed()) return false;
    const int64_t elapsed = ticks() - start;
    if (elapsed > SendTimeLimitMs) return false;
    connection->waitForSendRoom(static_cast<int>(SendTimeLimitMs - elapsed) + 1);
  }
}
