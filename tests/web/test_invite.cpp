// Inviting a browser guest, the window's part: the invitation's address read
// back and given for each of this computer's addresses, the QR code a phone
// reads, and palvo-web started and stopped against a parent's port.
#include <QHostAddress>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "web/browser_invite.h"
#include "web/invitation.h"
#include "web/qr_code.h"

namespace {

// The status line of a plain GET, or 0 when nobody answers.
int httpStatus(quint16 port, const QByteArray& path) {
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, port);
  // 0 means nothing accepted the connection within two seconds, which startsAndStops takes as the
  // server being gone.
  if (!s.waitForConnected(2000)) return 0;
  s.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  QByteArray reply;
  while (!reply.contains("\r\n") && s.waitForReadyRead(2000)) reply += s.readAll();
  // For "HTTP/1.1 200 OK", mid(9, 3) is "200"; a reply in another form gives -1, kept apart from
  // the 0 for no answer.
  return reply.startsWith("HTTP/1.1 ") ? reply.mid(9, 3).toInt() : -1;
}

}  // namespace

class TestInvite : public QObject {
  Q_OBJECT

 private slots:
  // A token is 32 bytes, two calls give different ones, and an address built with one parses back.
  void tokensAreNewEachTime() {
    const QByteArray a = web::newToken(), b = web::newToken();
    QCOMPARE(a.size(), 32);
    QVERIFY(a != b);
    QVERIFY(web::parseInvitation(web::invitationUrl(*Ipv4::parse("10.0.0.5"), 8080, a)));
  }

  // A port of 0 marks text parseInvitation must reject: only http with an explicit port, a
  // 32-character lowercase token and a closing slash pass, optionally followed by a line end.
  void parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");
    const QString t = QStringLiteral("0123456789abcdef0123456789abcdef");
    QTest::newRow("address") << "http://192.168.1.20:41237/" + t + "/" << 41237;
    QTest::newRow("line end") << "http://127.0.0.1:80/" + t + "/\n" << 80;
    QTest::newRow("no port") << "http://127.0.0.1/" + t + "/" << 0;
    QTest::newRow("https") << "https://127.0.0.1:8/" + t + "/" << 0;
    QTest::newRow("short token") << "http://127.0.0.1:8/" + t.left(31) + "/" << 0;
    QTest::newRow("capitals") << "http://127.0.0.1:8/" + t.toUpper() + "/" << 0;
    QTest::newRow("more path") << "http://127.0.0.1:8/" + t + "/x" << 0;
    QTest::newRow("no slash") << "http://127.0.0.1:8/" + t << 0;
    QTest::newRow("words") << QStringLiteral("palvo-web: cannot serve the page") << 0;
  }
  void parse() {
    QFETCH(QString, text);
    QFETCH(int, port);
    const auto invitation = web::parseInvitation(text);
    // Rejected text is compared as port 0, so an accepted invitation must carry a nonzero port.
    QCOMPARE(invitation ? int(invitation->port) : 0, port);
    if (invitation) QCOMPARE(invitation->token, QByteArray("0123456789abcdef0123456789abcdef"));
  }

  void oneAddressEachLoopbackLast() {
    const web::Invitation invitation{5000, QByteArray(32, 'a')};
    const QStringList urls = web::invitationUrls(
        {*Ipv4::parse("127.0.0.1"), *Ipv4::parse("192.168.1.20"), *Ipv4::parse("10.1.2.3"),
         *Ipv4::parse("127.0.1.1"), *Ipv4::parse("192.168.1.20")},
        invitation);
    const QString t = QString(32, QLatin1Char('a'));
    QCOMPARE(urls, QStringList({"http://192.168.1.20:5000/" + t + "/", "http://10.1.2.3:5000/" + t + "/",
                                "http://127.0.0.1:5000/" + t + "/", "http://127.0.1.1:5000/" + t + "/"}));
  }

  // A phone's camera reads the address back from the code.
  void qrCodeReadsBack() {
    // The test is skipped rather than failed when zbarimg cannot be found on the PATH.
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty()) QSKIP("zbarimg is not installed (tools/deps.sh test)");
    // A fifteen-character address with port 65535 gives the longest address form to encode.
    const QString url = web::invitationUrl(*Ipv4::parse("192.168.100.200"), 65535, web::newToken());
    const QImage code = web::qrCode(url, 4);
    QVERIFY(!code.isNull());
    QCOMPARE(code.width(), code.height());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    QVERIFY(code.save(file));
    QProcess read;
    // With --raw zbarimg prints only the decoded text, and --quiet drops its summary; trimmed()
    // removes the line end.
    read.start(zbar, {QStringLiteral("--quiet"), QStringLiteral("--raw"), file});
    QVERIFY(read.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(read.readAllStandardOutput()).trimmed(), url);
  }

  // palvo-web started against a parent's port: its invitation answers with
  // the page on loopback, and is gone once stopped, or once its owner is.
  void startsAndStops() {
    if (web::BrowserInvite::programPath().isEmpty()) QSKIP("palvo-web is not built beside the test");
    QTcpServer parent;
    // Port 0 lets the system pick a free port; the parent only listens and never accepts.
    QVERIFY(parent.listen(QHostAddress::LocalHost, 0));
    // The first pass ends the invitation with stop(), the second by destroying the BrowserInvite.
    for (const bool byOwner : {false, true}) {
      auto invite = std::make_unique<web::BrowserInvite>();
      QSignalSpy ready(invite.get(), &web::BrowserInvite::ready);
      QSignalSpy failed(invite.get(), &web::BrowserInvite::failed);
      invite->start(parent.serverPort());
      // ready may already have been emitted before wait() starts, so a nonempty spy also counts.
      QVERIFY(ready.wait(10000) || !ready.isEmpty());
      QCOMPARE(failed.size(), 0);
      const QStringList urls = invite->urls();
      QVERIFY(!urls.isEmpty());
      QVERIFY(urls.last().startsWith(QLatin1String("http://127.0.0.1:")));
      const auto invitation = web::parseInvitation(urls.last());
      QVERIFY(invitation);
      QCOMPARE(httpStatus(invitation->port, '/' + invitation->token + '/'), 200);
      // Only the token's path serves the page; the root answers 403.
      QCOMPARE(httpStatus(invitation->port, "/"), 403);
      // A second start while one runs must leave the same addresses.
      invite->start(parent.serverPort());  // one at a time: nothing new
      QCOMPARE(invite->urls(), urls);
      if (byOwner) {
        invite.reset();
      } else {
        invite->stop();
        QVERIFY(!invite->running());
      }
      // 0 from httpStatus shows that nothing listens on the invitation's port any more.
      QCOMPARE(httpStatus(invitation->port, '/' + invitation->token + '/'), 0);
    }
  }

  void missingProgramFails() {
    web::BrowserInvite invite;
    invite.setProgram(QStringLiteral("/nonexistent/palvo-web"));
    QSignalSpy failed(&invite, &web::BrowserInvite::failed);
    invite.start(1000);
    // failed may arrive before wait() starts, so a nonempty spy also passes.
    QVERIFY(failed.wait(5000) || !failed.isEmpty());
    QVERIFY(invite.urls().isEmpty());
  }
};

// The tests need no GUI, so the runner is started without a window system.
QTEST_GUILESS_MAIN(TestInvite)
#include "test_invite.moc"
