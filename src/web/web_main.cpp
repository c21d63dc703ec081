// palvo-web: a guest plays from a web browser. It is a child of a parent
// (palvo, or any program that speaks the same messages) and serves one
// page to one browser, which shows the guest's card and sends the guest's
// picks, Start and chats; the rules run here, in the game's own code.
//
//   palvo-web --address A --port N [--web-port W] [--web-address B]
//
// The first line of output is the invitation's address (its token
// included). It ends when the connection to the parent ends: status 0
// after a match, 1 when the web port cannot be opened or the parent cannot
// be reached, 2 for arguments it does not understand.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTimer>

#include <cstdio>

#include "base/codec.h"
#include "desktop/addresses.h"
#include "link/protocol.h"
#include "web/guest_server.h"
#include "web/guest_side.h"
#include "web/invitation.h"

namespace {

std::optional<quint16> portNumber(const QString& text, int lowest) {
  bool ok = false;
  const int n = text.toInt(&ok, 10);
  if (!ok || n < lowest || n > 65535 || text.startsWith('+')) return std::nullopt;
  return static_cast<quint16>(n);
}

[[noreturn]] void usage(const QCommandLineParser& parser, const QString& why) {
  std::fprintf(stderr, "palvo-web: %s\n\n%s", qPrintable(why), qPrintable(parser.helpText()));
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("palvo-web"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "A guest plays Palvo from a web browser, as the child of the parent at ADDRESS and PORT.\n"
      "The first line of output is the address the guest opens."));
  parser.addHelpOption();
  const QCommandLineOption address(QStringLiteral("address"),
                                   QStringLiteral("The parent's IPv4 address."),
                                   QStringLiteral("A"));
  const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("The parent's port."),
                                QStringLiteral("N"));
  const QCommandLineOption webPort(QStringLiteral("web-port"),
                                   QStringLiteral("The port of the page (default: any free one)."),
                                   QStringLiteral("W"), QStringLiteral("0"));
  const QCommandLineOption webAddress(
      QStringLiteral("web-address"),
      QStringLiteral("Serve the page on this IPv4 address only (default: all of them)."),
      QStringLiteral("B"));
  parser.addOptions({address, port, webPort, webAddress});
  if (!parser.parse(app.arguments())) usage(parser, parser.errorText());
  if (parser.isSet(QStringLiteral("help"))) {
    std::fputs(qPrintable(parser.helpText()), stdout);
    return 0;
  }
  if (!parser.positionalArguments().isEmpty()) usage(parser, QStringLiteral("unexpected arguments"));
  const QByteArray parentAddress = parser.value(address).toLatin1();
  if (!protocol::parseIPv4(parentAddress)) usage(parser, QStringLiteral("--address needs an IPv4 address"));
  const auto parentPort = portNumber(parser.value(port), 1);
  if (!parentPort) usage(parser, QStringLiteral("--port needs a port number"));
  const auto pagePort = portNumber(parser.value(webPort), 0);
  if (!pagePort) usage(parser, QStringLiteral("--web-port needs a port number"));
  Ipv4 bindTo = Ipv4::any();
  if (parser.isSet(webAddress)) {
    const auto a = Ipv4::parse(parser.value(webAddress).toLatin1());
    if (!a) usage(parser, QStringLiteral("--web-address needs an IPv4 address"));
    bindTo = *a;
  }

  web::GuestServer server(web::newToken());
  const quint16 listening = server.listen(QHostAddress(bindTo.value()), *pagePort);
  if (listening == 0) {
    std::fprintf(stderr, "palvo-web: cannot serve the page on port %u\n", unsigned(*pagePort));
    return 1;
  }
  // The address to open: this computer's first address others can reach.
  QList<Ipv4> addresses{bindTo};
  if (bindTo == Ipv4::any()) {
    addresses = desktop::localConnectAddresses();
    if (addresses.isEmpty()) addresses = {Ipv4::localHost()};
  }
  std::printf("%s\n", qPrintable(web::invitationUrl(addresses.first(), listening, server.token())));
  std::fflush(stdout);

  web::GuestSide side(parentAddress, *parentPort);
  QObject::connect(&server, &web::GuestServer::guestArrived, &side, [&] {
    server.send(side.stateMessage());
    server.send(side.logMessage());
  });
  QObject::connect(&server, &web::GuestServer::pageMessage, &side, &web::GuestSide::handlePage);
  QObject::connect(&side, &web::GuestSide::changed, &server,
                   [&] { server.send(side.stateMessage()); });
  QObject::connect(&side, &web::GuestSide::logged, &server,
                   [&](const QJsonObject& entry) { server.send(entry); });
  int status = 0;
  QObject::connect(&side, &web::GuestSide::ended, &app, [&] {
    server.send(side.stateMessage());
    if (side.state.OpponentName.isEmpty()) {
      std::fprintf(stderr, "palvo-web: cannot play with the parent at %s port %u\n",
                   parentAddress.constData(), unsigned(*parentPort));
      status = 1;
    }
    // Let the page hear of it, then leave.
    QTimer::singleShot(300, &app, [&] { app.exit(status); });
  });
  return app.exec();
}
