#pragma once
// A connection that answers sends from a script and keeps what it took,
// with a tick counter of its own that moves only while the sender waits.
#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "link/connection.h"

class ScriptedConnection : public Connection {
 public:
  // Each send takes the next entry: n >= 0 accepts up to n bytes, a
  // negative entry is returned as it is. An empty script accepts nothing.
  QList<qint64> script;
  QByteArray taken;
  QList<QByteArray> offers;
  int64_t ticks = 0;
  int64_t tickStep = 1;  // how far the clock moves per wait
  int waits = 0;
  bool open = true;

  int64_t now() const { return ticks; }

  qint64 send(const char* data, qint64 count) override {
    offers.append(QByteArray(data, count));
    if (!open) return 0;
    if (script.isEmpty()) return 0;
    qint64 n = script.takeFirst();
    if (n < 0) return n;
    n = std::min(n, count);
    taken.append(data, n);
    return n;
  }
  // Bytes "arrived" and waiting to be read.
  QByteArray incoming;
  void arrive(const QByteArray& bytes) { incoming += bytes; }

  qint64 receiveLength() override { return open ? incoming.size() : 0; }
  qint64 receive(char* buffer, qint64 count) override {
    if (!open) return 0;
    if (incoming.isEmpty()) return -1;
    const qint64 n = std::min<qint64>(count, incoming.size());
    std::memcpy(buffer, incoming.constData(), static_cast<size_t>(n));
    incoming.remove(0, n);
    return n;
  }
  // The peer closes its end: what arrived stays to be read.
  void peerCloses() { setPeerClosed(); }
  void close() override {
    if (ended()) return;
    open = false;
    raiseDisconnect();
  }
  bool isConnected() const override { return open && !ended(); }
  void waitForSendRoom(int) override {
    ++waits;
    ticks += tickStep;
  }
};
