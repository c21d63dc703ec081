#pragma once
// Putting one message on a connection: its text and the zero byte that
// ends it, offered again and again until all is taken or more than a
// second has passed.
#include <QByteArray>

#include <cstdint>
#include <functional>

class Connection;

// Milliseconds on a steady clock: never set back, never wrapping.
using TickCounter = std::function<int64_t()>;
// std::chrono::steady_clock's.
int64_t systemTicks();

// How long a send keeps offering bytes: it gives up once more than this
// many milliseconds have passed since its first offer.
constexpr int64_t SendTimeLimitMs = 1000;

// Sends text and its zero byte on connection. Bytes that are not taken are
// offered again (the connection waits for room between offers rather than
// spinning) until all are taken: true; or until more than SendTimeLimitMs
// have passed: false. No connection at all fails at once, and so does one
// that has ended or whose peer has closed its end (no byte can arrive
// there any more; waiting would only freeze the window).
bool sendText(Connection* connection, const QByteArray& text, const TickCounter& ticks);
