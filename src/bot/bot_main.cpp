// palvo-bot: the computer player as a program of its own, playing over the
// same link and messages as palvo against any program that speaks them.
//
//   palvo-bot --parent --port N [--level random|careful|strong] [--name NAME] [--games G]
//   palvo-bot --child --address A --port N [--level ...] [--name NAME] [--games G]
//
// One line per game on standard output: its number, the result for the
// bot and how many numbers were picked. Exit status 0 after G games, or
// when the opponent leaves; 1 when the port cannot be opened or the
// connection fails; 2 for arguments it does not understand.
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <random>

#include "base/codec.h"
#include "bot/bot_side.h"
#include "link/protocol.h"

namespace {

const char* const Usage =
    "usage: palvo-bot --parent --port N [--level random|careful|strong] [--name NAME] [--games G]\n"
    "       palvo-bot --child --address A --port N [--level random|careful|strong] [--name NAME] "
    "[--games G]\n";

struct Options {
  bool parent = false;
  QByteArray address;
  quint16 port = 0;
  bot::Level level = bot::Level::Careful;
  QByteArray name = "Bot";
  int games = 0;
};

std::optional<long> number(const QString& text, long lowest, long highest) {
  bool ok = false;
  const long n = text.toLong(&ok, 10);
  if (!ok || n < lowest || n > highest || text.startsWith('+')) return std::nullopt;
  return n;
}

std::optional<Options> parse(const QStringList& args) {
  Options o;
  bool parent = false, child = false, port = false, address = false, level = false, name = false,
       games = false;
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    const auto once = [](bool& seen) { return !std::exchange(seen, true); };
    if (a == "--parent") {
      if (!once(parent)) return std::nullopt;
    } else if (a == "--child") {
      if (!once(child)) return std::nullopt;
    } else if (a == "--port" && hasValue) {
      const auto n = number(args[++i], 1, 65535);
      if (!n || !once(port)) return std::nullopt;
      o.port = static_cast<quint16>(*n);
    } else if (a == "--address" && hasValue) {
      const QByteArray text = args[++i].toLatin1();
      if (!protocol::parseIPv4(text) || !once(address)) return std::nullopt;
      o.address = text;
    } else if (a == "--level" && hasValue) {
      const auto l = bot::levelFromName(args[++i].toUtf8());
      if (!l || !once(level)) return std::nullopt;
      o.level = *l;
    } else if (a == "--name" && hasValue) {
      const auto bytes = codec::fromDisplay(args[++i]);
      if (!bytes || bytes->isEmpty() || bytes->contains('\0') || !once(name)) return std::nullopt;
      o.name = *bytes;
    } else if (a == "--games" && hasValue) {
      const auto n = number(args[++i], 1, 1000000000);
      if (!n || !once(games)) return std::nullopt;
      o.games = static_cast<int>(*n);
    } else {
      return std::nullopt;
    }
  }
  // One role; the child needs an address, the parent takes none.
  if (parent == child || !port || child != address) return std::nullopt;
  o.parent = parent;
  return o;
}

// A notice of the link as one line in the terminal's encoding.
QByteArray local(const QByteArray& cp932) {
  return codec::toDisplay(cp932).simplified().toLocal8Bit();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const auto options = parse(app.arguments());
  if (!options) {
    std::fputs(Usage, stderr);
    return 2;
  }
  const Options& o = *options;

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
    std::fprintf(stderr, "palvo-bot: cannot connect to %s port %u: %s\n", o.address.constData(),
                 unsigned(o.port), local(text).constData());
    status = 1;
    app.exit(1);
  });
  QObject::connect(&side, &bot::BotSide::errorShown, &app, [](const QByteArray& message) {
    std::fprintf(stderr, "palvo-bot: %s\n", local(message).constData());
  });

  QByteArray error;
  if (o.parent) {
    if (!side.listen(Ipv4::any(), o.port, &error)) {
      std::fprintf(stderr, "palvo-bot: cannot listen on port %u: %s\n", unsigned(o.port),
                   local(error).constData());
      return 1;
    }
  } else if (!side.connectTo(o.address, o.port, &error)) {
    std::fprintf(stderr, "palvo-bot: cannot connect to %s port %u: %s\n", o.address.constData(),
                 unsigned(o.port), local(error).constData());
    return 1;
  }
  const int code = app.exec();
  return status ? status : code;
}
