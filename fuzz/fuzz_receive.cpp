// The receive path under arbitrary bytes: whatever a peer sends, cut into
// whatever reads TCP makes of it, goes through the framing and
// Game::handleMessage into the game of either role, mixed with the local
// player's picks and Start, and with boxes held open past the link's bound.
// Nothing may crash, and the player state stays one the game can be in.
//
// Input: byte 0 chooses the role (bit 0: parent). Then operations, each
// one byte:
//   0x00-0xDF  the next (op % 64) + 1 bytes arrive and the read handler runs
//   0xE0-0xEF  the local player double-clicks cell (next byte % 25)
//   0xF0-0xF3  Start
//   0xF4-0xF7  boxes: as many open as the link allows, or none again
//   0xF8-0xFB  the peer closes its end
//   0xFC-0xFF  the pending events run
#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/game.h"
#include "link/fake_link_window.h"
#include "link/link.h"

namespace {

// A connection whose peer takes everything sent; what arrives comes from
// the fuzzer's input.
class FuzzConnection : public Connection {
 public:
  QByteArray incoming;
  bool open = true;

  qint64 send(const char*, qint64 count) override { return open ? count : 0; }
  qint64 receiveLength() override { return open ? incoming.size() : 0; }
  qint64 receive(char* buffer, qint64 count) override {
    if (!open) return 0;
    if (incoming.isEmpty()) return -1;
    const qint64 n = std::min<qint64>(count, incoming.size());
    std::memcpy(buffer, incoming.constData(), static_cast<size_t>(n));
    incoming.remove(0, n);
    return n;
  }
  void close() override {
    if (ended()) return;
    open = false;
    raiseDisconnect();
  }
  bool isConnected() const override { return open && !ended(); }
  void waitForSendRoom(int) override {}
};

void check(bool ok) {
  if (!ok) std::abort();
}

void checkState(const PlayerState& s) {
  for (int i = 0; i < CellCount; ++i) {
    check(s.CardMarks[i] >= -1 && s.CardMarks[i] <= 1);
    check(s.CardNumbers[i] >= 0 && s.CardNumbers[i] <= CellCount);
  }
  check(s.OpponentName.size() <= 10);
  check(s.OwnWins >= 0 && s.OpponentWins >= 0);
  check(s.Role == Role::None || s.Role == Role::Parent || s.Role == Role::Child);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool parent = data[0] & 1;
  PlayerState state;
  FakeLinkWindow window(state);
  Game game(state, window, [] { return int64_t(1700000000); });
  Link link(state, game, window);
  uint32_t ticks = 0;
  // Every reading of the clock moves it past the send limit: a send that
  // is not taken at once fails without waiting.
  link.setTickCounter([&ticks] { return ticks += 1001; });
  auto* connection = new FuzzConnection;
  QPointer<Connection> alive(connection);
  state.Role = parent ? Role::Parent : Role::Child;
  state.UserName = "fuzz";
  state.LinkActive = true;
  link.attach(connection);
  auto read = [&] {
    if (alive) emit alive->readEvent(alive);
  };

  size_t at = 1;
  while (at < size) {
    const uint8_t op = data[at++];
    if (op < 0xE0) {
      const size_t want = (op % 64) + 1;
      const size_t n = std::min(want, size - at);
      if (alive && connection->open)
        connection->incoming.append(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(n));
      at += n;
      read();
    } else if (op < 0xF0) {
      if (at < size) game.pick(data[at++] % CellCount);
    } else if (op < 0xF4) {
      game.startGame();
    } else if (op < 0xF8) {
      window.open = window.open ? 0 : Link::MaxOpenBoxes;
      if (!window.open) link.resumeReading();
    } else if (op < 0xFC) {
      if (alive) connection->close();
    } else {
      QCoreApplication::processEvents();
    }
    checkState(state);
    check(window.open == 0 || window.open == Link::MaxOpenBoxes);
  }
  window.open = 0;
  link.resumeReading();
  QCoreApplication::processEvents();
  checkState(state);
  if (alive) delete alive.data();
  return 0;
}
