// palvo-bot: the computer player as a program of its own, playing over the
// same link and messages as palvo against any program that speaks them.
//
//   palvo-bot --parent --port N [--level LEVEL] [--name NAME] [--games G]
//   palvo-bot --child --address HOST --port N [--level LEVEL] [--name NAME] [--games G]
//   palvo-bot --child [--find NAME] [--level LEVEL] [--name NAME] [--games G]
//
// The parent is announced on the LAN (through the Avahi daemon, where one
// runs) while it listens with no child playing; a child without --address
// joins the first parent announced there, or the first of the player NAME,
// and writes which on standard output first.
//
// One line per game on standard output: its number, the result for the
// bot and how many numbers were picked. Exit status 0 after G games, when
// the opponent leaves, and for --help and --version; 1 when the port cannot
// be opened or the connection fails; 2 for arguments it cannot take, each
// named with its reason on standard error.
#include <QCoreApplication>
#include <QTimer>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <random>
#include <variant>

#include "base/codec.h"
#include "base/command_line.h"
#include "bot/bot_side.h"
#include "discovery/parent_announcement.h"
#include "discovery/parent_finder.h"
#include "game/messages.h"
#include "link/protocol.h"

namespace {

const QString Program = QStringLiteral("palvo-bot");

// How long a child without an address looks for a parent on the LAN.
constexpr int FindSeconds = 30;

struct Options {
  bool parent = false;
  bool search = false;  // the child finds its parent on the LAN
  QString find;         // ... of this player's name (any when empty)
  QByteArray address;
  quint16 port = 0;
  bot::Level level = bot::Level::Careful;
  QByteArray name = "Bot";
  int games = 0;
};

// What the command line asks for: a match with these options, or an exit
// with this status once the help, the version or the reason is written.
using Request = std::variant<Options, int>;

QString levelNames() {
  QStringList names;
  for (bot::Level l : bot::AllLevels) names << QString::fromLatin1(bot::levelName(l));
  return names.join(QLatin1String(", "));
}

// A whole decimal number in lowest..highest, digits only.
std::optional<int> number(const QString& text, int lowest, int highest) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
  if (!digits.match(text).hasMatch()) return std::nullopt;
  const qlonglong n = text.toLongLong();
  if (n < lowest || n > highest) return std::nullopt;
  return static_cast<int>(n);
}

// A computer's name as the resolver takes it: letters, digits and hyphens
// in dot-separated labels.
bool isHostName(const QString& text) {
  static const QRegularExpression name(
      QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,62})(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,62}))*\\.?$"));
  return text.size() <= 253 && name.match(text).hasMatch();
}

Request parse(const QStringList& args) {
  using namespace command_line;
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Plays Palvo without a window: as the parent it listens and moves second, as\n"
      "the child it connects to the parent and moves first, starting each game.\n"
      "Writes one line per game: its number, the result for the bot, the picks."));
  const StandardOptions standard(parser);
  const QCommandLineOption parent(QStringLiteral("parent"),
                                  QStringLiteral("Listen for the child on every IPv4 address."));
  const QCommandLineOption child(QStringLiteral("child"), QStringLiteral("Connect to the parent."));
  const QCommandLineOption address(
      QStringLiteral("address"),
      QStringLiteral("The parent's computer: a dotted IPv4 address or a name (child only)."),
      QStringLiteral("HOST"));
  const QCommandLineOption port(QStringLiteral("port"),
                                QStringLiteral("The TCP port both sides use, 1 to 65535."),
                                QStringLiteral("N"));
  const QCommandLineOption level(
      QStringLiteral("level"),
      QStringLiteral("How the bot picks: %1 (default careful).").arg(levelNames()),
      QStringLiteral("LEVEL"));
  const QCommandLineOption name(
      QStringLiteral("name"),
      QStringLiteral("The name the opponent sees, at most %1 bytes in Shift-JIS (default Bot).")
          .arg(messages::MaxNameBytes),
      QStringLiteral("NAME"));
  const QCommandLineOption games(QStringLiteral("games"),
                                 QStringLiteral("Leave after G games (default: until the "
                                                "opponent leaves)."),
                                 QStringLiteral("G"));
  const QCommandLineOption find(
      QStringLiteral("find"),
      QStringLiteral("Join the parent of this player's name announced on the LAN (child only; "
                     "without --address the first parent found is joined)."),
      QStringLiteral("NAME"));
  parser.addOptions({parent, child, address, port, find, level, name, games});

  if (!parser.parse(args)) return badArguments(Program, parser.errorText());
  if (parser.isSet(standard.help)) {
    printOut(helpText(parser,
                      QStringLiteral("Usage: palvo-bot --parent --port N [options]\n"
                                     "       palvo-bot --child --address HOST --port N [options]\n"
                                     "       palvo-bot --child [--find NAME] [options]\n")) +
             QStringLiteral("\nExit status: 0 after the games or when the opponent leaves; 1 when "
                            "the port\ncannot be opened or the connection fails; 2 for arguments "
                            "it cannot take.\n"));
    return 0;
  }
  if (parser.isSet(standard.version)) {
    printOut(QStringLiteral("palvo-bot " PALVO_VERSION "\n"));
    return 0;
  }
  if (!parser.positionalArguments().isEmpty())
    return badArguments(Program, QStringLiteral("unexpected argument '%1'")
                                     .arg(parser.positionalArguments().constFirst()));
  const QString twice = givenTwice(parser, {parent, child, address, port, find, level, name, games});
  if (!twice.isEmpty()) return badArguments(Program, QStringLiteral("--%1 is given more than once").arg(twice));

  Options o;
  if (parser.isSet(parent) == parser.isSet(child))
    return badArguments(Program, parser.isSet(parent)
                                     ? QStringLiteral("--parent and --child exclude each other")
                                     : QStringLiteral("choose a role: --parent or --child"));
  o.parent = parser.isSet(parent);

  if (parser.isSet(find)) {
    if (o.parent)
      return badArguments(Program, QStringLiteral("--find is for the child; the parent is found"));
    if (parser.isSet(address))
      return badArguments(Program, QStringLiteral("--find and --address exclude each other"));
    o.find = parser.value(find);
    if (o.find.isEmpty()) return badArguments(Program, QStringLiteral("--find is empty"));
  }
  // A child without an address takes the address and port of the parent
  // it finds on the LAN.
  o.search = !o.parent && !parser.isSet(address);
  if (o.search) {
    if (parser.isSet(port))
      return badArguments(Program, QStringLiteral("--port comes from the parent found on the LAN; "
                                                  "give it with --address"));
  } else if (!parser.isSet(port)) {
    return badArguments(Program, QStringLiteral("--port is missing"));
  }
  if (!o.search) {
    const QString portText = parser.value(port);
    const auto portNumber = number(portText, 1, 65535);
    if (!portNumber)
      return badArguments(
          Program, QStringLiteral("--port '%1' is not a port number (1 to 65535)").arg(portText));
    o.port = static_cast<quint16>(*portNumber);
  }

  if (o.parent && parser.isSet(address))
    return badArguments(Program, QStringLiteral("--address is for the child; the parent listens "
                                                "on every address"));
  if (!o.parent && !o.search) {
    const QString host = parser.value(address);
    const QByteArray bytes = host.toLatin1();
    if (protocol::isNumericAddress(bytes) ? !protocol::parseIPv4(bytes) : !isHostName(host))
      return badArguments(Program,
                          QStringLiteral("--address '%1' is neither a dotted IPv4 address nor a "
                                         "computer's name")
                              .arg(host));
    o.address = bytes;
  }

  if (parser.isSet(level)) {
    const auto l = bot::levelFromName(parser.value(level).toUtf8());
    if (!l)
      return badArguments(Program, QStringLiteral("--level '%1' is not a level (%2)")
                                       .arg(parser.value(level), levelNames()));
    o.level = *l;
  }
  if (parser.isSet(name)) {
    const QString text = parser.value(name);
    const auto bytes = codec::fromDisplay(text);
    if (text.isEmpty()) return badArguments(Program, QStringLiteral("--name is empty"));
    if (!bytes)
      return badArguments(Program,
                          QStringLiteral("--name '%1' cannot be written in Shift-JIS").arg(text));
    if (bytes->size() > messages::MaxNameBytes)
      return badArguments(Program, QStringLiteral("--name '%1' is %2 bytes in Shift-JIS; the "
                                                  "opponent sees at most %3")
                                       .arg(text)
                                       .arg(bytes->size())
                                       .arg(messages::MaxNameBytes));
    o.name = *bytes;
  }
  if (parser.isSet(games)) {
    const auto n = number(parser.value(games), 1, 1000000000);
    if (!n)
      return badArguments(Program, QStringLiteral("--games '%1' is not a number of games (1 or "
                                                  "more)")
                                       .arg(parser.value(games)));
    o.games = *n;
  }
  return o;
}

// A message (CP932) as one line in the terminal's encoding: what went
// wrong (its first line).
QByteArray local(const QByteArray& cp932) {
  return codec::toDisplay(cp932).section(QLatin1Char('\n'), 0, 0).simplified().toLocal8Bit();
}

const char* describe(protocol::ActivationFailure failure) {
  using protocol::ActivationFailure;
  switch (failure) {
    case ActivationFailure::PortOutOfRange: return "the port number is not 1 to 65535";
    case ActivationFailure::PortInUse: return "another program uses the port";
    case ActivationFailure::PortNeedsAdmin: return "a port below 1024 needs the administrator's rights";
    case ActivationFailure::ListenFailed: return "the port cannot be opened";
    case ActivationFailure::AddressEmpty: return "no address";
    case ActivationFailure::AddressMalformed: return "not an IPv4 address";
  }
  return "failed";
}

const char* describe(protocol::ErrorKind kind) {
  using protocol::ErrorKind;
  switch (kind) {
    case ErrorKind::Connect: return "connection error";
    case ErrorKind::Send: return "send error";
    case ErrorKind::Receive: return "receive error";
    case ErrorKind::Disconnect: return "disconnect error";
    case ErrorKind::General:
    case ErrorKind::Accept: break;
  }
  return "line error";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const Request request = parse(command_line::arguments(argc, argv));
  if (const int* status = std::get_if<int>(&request)) return *status;
  Options o = std::get<Options>(request);

  bot::BotSide side(o.level, o.name, std::random_device{}());
  side.setGameLimit(o.games);
  int status = 0;
  bool played = false;
  QObject::connect(&side, &bot::BotSide::gameEnded, &app,
                   [&](int number, bot::BotSide::Result result, int picks) {
                     std::printf("game %d: %s, %d picks\n", number, bot::resultName(result), picks);
                     std::fflush(stdout);
                     if (o.games > 0 && number >= o.games) {
                       // The result has gone out; leave from the loop.
                       QMetaObject::invokeMethod(
                           &app, [&] { side.close(); app.exit(0); }, Qt::QueuedConnection);
                     }
                   });
  // An opponent is one that told its name: a connection that only opens and
  // closes again (a port scan) is no match to end.
  // The parent is offered on the LAN while no child plays.
  discovery::ParentAnnouncement announcement;
  QObject::connect(&side, &bot::BotSide::namesKnown, &app, [&] {
    played = true;
    if (o.parent) announcement.childJoined();
  });
  QObject::connect(&side, &bot::BotSide::connectedChanged, &app, [&](bool connected) {
    if (!connected && played) app.exit(0);  // the opponent has left
    if (!connected && o.parent) announcement.childLeft();
  });
  QObject::connect(&side, &bot::BotSide::connectFailed, &app, [&](protocol::ErrorKind kind) {
    std::fprintf(stderr,
                 "palvo-bot: cannot connect to %s port %u: %s\n"
                 "Check that the parent listens there (--address, --port).\n",
                 o.address.constData(), unsigned(o.port), describe(kind));
    status = 1;
    app.exit(1);
  });
  QObject::connect(&side, &bot::BotSide::errorShown, &app, [](const QByteArray& message) {
    std::fprintf(stderr, "palvo-bot: %s\n", local(message).constData());
  });

  const auto join = [&]() {
    const auto failure = side.connectTo(o.address, o.port);
    if (!failure) return true;
    std::fprintf(stderr,
                 "palvo-bot: cannot connect to %s port %u: %s\n"
                 "Check that the parent listens there (--address, --port).\n",
                 o.address.constData(), unsigned(o.port), describe(*failure));
    return false;
  };
  std::unique_ptr<discovery::ParentFinder> finder;
  QTimer giveUp;
  if (o.parent) {
    if (const auto failure = side.listen(Ipv4::any(), o.port)) {
      std::fprintf(stderr,
                   "palvo-bot: cannot listen on port %u: %s\n"
                   "Choose another port with --port (1024 or above without administrator "
                   "rights).\n",
                   unsigned(o.port), describe(*failure));
      return 1;
    }
    announcement.listening(codec::toDisplay(o.name), side.port());
  } else if (o.search) {
    finder = std::make_unique<discovery::ParentFinder>();
    QObject::connect(finder.get(), &discovery::ParentFinder::found, &app,
                     [&](const discovery::Parent& parent) {
                       giveUp.stop();
                       // Names from the LAN are plain, bounded text already.
                       std::printf("joining %s on %s (%s) port %u\n", parent.name.toLocal8Bit().constData(),
                                   parent.host.toLocal8Bit().constData(),
                                   parent.address.toLatin1().constData(), unsigned(parent.port));
                       std::fflush(stdout);
                       o.address = parent.address.toLatin1();
                       o.port = parent.port;
                       if (!join()) app.exit(1);
                     });
    QObject::connect(finder.get(), &discovery::ParentFinder::unavailable, &app,
                     [&](const QString& reason) {
                       std::fprintf(stderr,
                                    "palvo-bot: cannot look for a parent on the LAN: %s\n"
                                    "Give the parent's address and port with --address and --port.\n",
                                    reason.toLocal8Bit().constData());
                       app.exit(1);
                     });
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &app, [&] {
      const QByteArray whom = o.find.isEmpty()
                                  ? QByteArray("no parent")
                                  : "no parent named " + discovery::lanText(o.find).toLocal8Bit();
      std::fprintf(stderr,
                   "palvo-bot: %s found on the LAN in %d seconds\n"
                   "Give the parent's address and port with --address and --port.\n",
                   whom.constData(), FindSeconds);
      app.exit(1);
    });
    giveUp.start(FindSeconds * 1000);
    // Without a bus or a daemon it says so at once, before the loop runs.
    QMetaObject::invokeMethod(&app, [&] { finder->find(o.find); }, Qt::QueuedConnection);
  } else if (!join()) {
    return 1;
  }
  const int code = app.exec();
  return status ? status : code;
}
