// palvo-bot: the computer player as a program of its own, playing over the
// same link and messages as palvo against any program that speaks them.
//
//   palvo-bot --parent --port N [--level LEVEL] [--name NAME] [--games G]
//   palvo-bot --child --address HOST --port N [--level LEVEL] [--name NAME] [--games G]
//
// One line per game on standard output: its number, the result for the
// bot and how many numbers were picked. Exit status 0 after G games, when
// the opponent leaves, and for --help and --version; 1 when the port cannot
// be opened or the connection fails; 2 for arguments it cannot take, each
// named with its reason on standard error.
#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <random>
#include <variant>

#include "base/codec.h"
#include "base/command_line.h"
#include "bot/bot_side.h"
#include "link/protocol.h"

namespace {

const QString Program = QStringLiteral("palvo-bot");

struct Options {
  bool parent = false;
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
          .arg(protocol::MaxNameBytes),
      QStringLiteral("NAME"));
  const QCommandLineOption games(QStringLiteral("games"),
                                 QStringLiteral("Leave after G games (default: until the "
                                                "opponent leaves)."),
                                 QStringLiteral("G"));
  parser.addOptions({parent, child, address, port, level, name, games});

  if (!parser.parse(args)) return badArguments(Program, parser.errorText());
  if (parser.isSet(standard.help)) {
    printOut(helpText(parser,
                      QStringLiteral("Usage: palvo-bot --parent --port N [options]\n"
                                     "       palvo-bot --child --address HOST --port N [options]\n")) +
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
  const QString twice = givenTwice(parser, {parent, child, address, port, level, name, games});
  if (!twice.isEmpty()) return badArguments(Program, QStringLiteral("--%1 is given more than once").arg(twice));

  Options o;
  if (parser.isSet(parent) == parser.isSet(child))
    return badArguments(Program, parser.isSet(parent)
                                     ? QStringLiteral("--parent and --child exclude each other")
                                     : QStringLiteral("choose a role: --parent or --child"));
  o.parent = parser.isSet(parent);

  if (!parser.isSet(port)) return badArguments(Program, QStringLiteral("--port is missing"));
  const QString portText = parser.value(port);
  const auto portNumber = number(portText, 1, 65535);
  if (!portNumber)
    return badArguments(
        Program, QStringLiteral("--port '%1' is not a port number (1 to 65535)").arg(portText));
  o.port = static_cast<quint16>(*portNumber);

  if (o.parent && parser.isSet(address))
    return badArguments(Program, QStringLiteral("--address is for the child; the parent listens "
                                                "on every address"));
  if (!o.parent) {
    if (!parser.isSet(address)) return badArguments(Program, QStringLiteral("--child needs --address"));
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
    if (bytes->size() > protocol::MaxNameBytes)
      return badArguments(Program, QStringLiteral("--name '%1' is %2 bytes in Shift-JIS; the "
                                                  "opponent sees at most %3")
                                       .arg(text)
                                       .arg(bytes->size())
                                       .arg(protocol::MaxNameBytes));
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

// A notice of the link as one line in the terminal's encoding: what went
// wrong (its first line; the rest tells a window's player what to do).
QByteArray local(const QByteArray& cp932) {
  return codec::toDisplay(cp932).section(QLatin1Char('\n'), 0, 0).simplified().toLocal8Bit();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const Request request = parse(command_line::arguments(argc, argv));
  if (const int* status = std::get_if<int>(&request)) return *status;
  const Options& o = std::get<Options>(request);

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
  QObject::connect(&side, &bot::BotSide::namesExchanged, &app, [&] { played = true; });
  QObject::connect(&side, &bot::BotSide::connectedChanged, &app, [&](bool connected) {
    if (!connected && played) app.exit(0);  // the opponent has left
  });
  QObject::connect(&side, &bot::BotSide::connectFailed, &app, [&](const QByteArray& text) {
    std::fprintf(stderr,
                 "palvo-bot: cannot connect to %s port %u: %s\n"
                 "Check that the parent listens there (--address, --port).\n",
                 o.address.constData(), unsigned(o.port), local(text).constData());
    status = 1;
    app.exit(1);
  });
  QObject::connect(&side, &bot::BotSide::errorShown, &app, [](const QByteArray& message) {
    std::fprintf(stderr, "palvo-bot: %s\n", local(message).constData());
  });

  QByteArray error;
  if (o.parent) {
    if (!side.listen(Ipv4::any(), o.port, &error)) {
      std::fprintf(stderr,
                   "palvo-bot: cannot listen on port %u: %s\n"
                   "Choose another port with --port (1024 or above without administrator "
                   "rights).\n",
                   unsigned(o.port), local(error).constData());
      return 1;
    }
  } else if (!side.connectTo(o.address, o.port, &error)) {
    std::fprintf(stderr,
                 "palvo-bot: cannot connect to %s port %u: %s\n"
                 "Check that the parent listens there (--address, --port).\n",
                 o.address.constData(), unsigned(o.port), local(error).constData());
    return 1;
  }
  const int code = app.exec();
  return status ? status : code;
}
