// A connection's lifetime: it stays valid while a handler holds it, even
// after it ended and the event loop ran; it goes once nobody does. Closing
// raises the disconnect event once, before close returns.
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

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
  ClientSocket client;
  QSignalSpy disconnects(&client, &ClientSocket::Disconnect);
  QSignalSpy connects(&client, &ClientSocket::Connect);
  client.open(QHostAddress::LocalHost, server.serverPort());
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
  ClientSocket client;
  QSignalSpy connects(&client, &ClientSocket::Connect);
  client.open(QHostAddress::LocalHost, server.serverPort());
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

QTEST_GUILESS_MAIN(TestConnection)
#include "test_connection.moc"
