// A connection's lifetime: it stays valid while a handler holds it, even
// after it ended and the event loop ran; it goes once nobody does. Closing
// raises the disconnect event once, before close returns. Over real
// sockets: the peer's close told from its reset, and no send that waits
// for a peer that has gone.
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <sys/socket.h>

#include <memory>

#include "link/send_text.h"
#include "link/sockets.h"
#include "scripted_connection.h"

class TestConnection : public QObject {
  Q_OBJECT

 private slots:
  void closeRaisesDisconnectOnceBeforeReturning();
  void heldConnectionOutlivesDeferredDelete();
  void endedConnectionGoesWhenNobodyHolds();
  void clientDeactivateLeavesAttemptAlone();
  void sendRefusedWhenTooMuchUnsent();
  void peerEndIsReadAndSendFailsAtOnce_data();
  void peerEndIsReadAndSendFailsAtOnce();
};

namespace {
void runDeferredDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}
}  // namespace

void TestConnection::closeRaisesDisconnectOnceBeforeReturning() {
  ScriptedConnection c;
  int raised = 0;
  connect(&c, &Connection::disconnectedEvent, this, [&](Connection* which) {
    QCOMPARE(which, &c);
    QVERIFY(c.ended());
    ++raised;
    c.close();  // closing again from the handler does nothing
  });
  c.close();
  QCOMPARE(raised, 1);
  c.close();
  QCOMPARE(raised, 1);
}

void TestConnection::heldConnectionOutlivesDeferredDelete() {
  auto* c = new ScriptedConnection;
  QPointer<Connection> alive(c);
  c->setDisposeWhenDone(true);
  {
    ConnectionHold hold(c);
    c->close();
    runDeferredDeletes();  // a box's event loop inside the handler
    QVERIFY(alive);
    QCOMPARE(c->send("x", 1), qint64(0));  // offering bytes accepts none
  }
  runDeferredDeletes();
  QVERIFY(!alive);
}

void TestConnection::endedConnectionGoesWhenNobodyHolds() {
  auto* c = new ScriptedConnection;
  QPointer<Connection> alive(c);
  c->close();
  c->setDisposeWhenDone(true);
  runDeferredDeletes();
  QVERIFY(!alive);
  // A hold on a connection deleted outright is harmless.
  auto* d = new ScriptedConnection;
  {
    ConnectionHold hold(d);
    delete d;
  }
}

void TestConnection::clientDeactivateLeavesAttemptAlone() {
  // Nobody accepts yet: the attempt is under way until the loop runs.
  QTcpServer server;
  QVERIFY(server.listen(QHostAddress::LocalHost, 0));
  ChildSocket client;
  QSignalSpy disconnects(&client, &ChildSocket::ended);
  QSignalSpy connects(&client, &ChildSocket::connected);
  client.open(Ipv4::localHost(), server.serverPort());
  client.deactivate();
  QCOMPARE(disconnects.size(), 0);
  QTRY_COMPARE(connects.size(), 1);
  // Established: now deactivating ends it, the event before returning.
  client.deactivate();
  QCOMPARE(disconnects.size(), 1);
}

void TestConnection::sendRefusedWhenTooMuchUnsent() {
  QTcpServer server;
  QVERIFY(server.listen(QHostAddress::LocalHost, 0));
  ChildSocket client;
  QSignalSpy connects(&client, &ChildSocket::connected);
  client.open(Ipv4::localHost(), server.serverPort());
  QTRY_COMPARE(connects.size(), 1);
  // The peer never reads: sooner or later nothing more is accepted.
  const QByteArray block(4096, 'x');
  qint64 last = 1;
  qint64 total = 0;
  for (int i = 0; i < 100000 && last > 0; ++i) {
    last = client.connection()->send(block.constData(), block.size());
    if (last > 0) total += last;
  }
  QVERIFY(last < 0);
  QVERIFY(total < 64 * 1024 * 1024);
}

void TestConnection::peerEndIsReadAndSendFailsAtOnce_data() {
  QTest::addColumn<bool>("reset");
  QTest::newRow("close") << false;
  QTest::newRow("reset") << true;
}

void TestConnection::peerEndIsReadAndSendFailsAtOnce() {
  QFETCH(bool, reset);
  QTcpServer server;
  QVERIFY(server.listen(QHostAddress::LocalHost, 0));
  ChildSocket client;
  QSignalSpy connects(&client, &ChildSocket::connected);
  client.open(Ipv4::localHost(), server.serverPort());
  QTRY_COMPARE(connects.size(), 1);
  QTRY_VERIFY(server.hasPendingConnections());
  std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
  Connection* c = client.connection();
  ConnectionHold keep(c);
  // Read as the link does: everything there is, into the framer.
  connect(&client, &ChildSocket::readable, this, [](Connection* from) {
    char buffer[64];
    while (from->receiveLength() > 0) {
      const qint64 n = from->receive(buffer, sizeof buffer);
      if (n <= 0) break;
      from->framer().append(buffer, n);
    }
  });
  peer->write(QByteArray("Name oya\0", 9));
  peer->flush();
  if (reset) {
    const linger hard{1, 0};
    ::setsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  }
  peer->close();
  QTRY_VERIFY(c->peerClosed());
  // What came before the end is kept; the end is a close or a reset.
  QCOMPARE(c->framer().next().value_or(QByteArray()), QByteArray("Name oya"));
  QCOMPARE(c->endError().has_value(), reset);
  if (reset) QCOMPARE(*c->endError(), int(protocol::ErrorDisconnect));
  // Nobody will ever take these bytes: the send fails without waiting.
  QElapsedTimer t;
  t.start();
  QVERIFY(!sendText(c, "Name ko", systemTicks));
  QVERIFY2(t.elapsed() < 500, qPrintable(QString::number(t.elapsed())));
}

QTEST_GUILESS_MAIN(TestConnection)
#include "test_connection.moc"
