#include "base/command_line.h"

#include <cstdio>

namespace command_line {

QStringList arguments(int argc, char** argv) {
  QStringList out;
  for (int i = 0; i < argc; ++i) out << QString::fromLocal8Bit(argv[i]);
  return out;
}

StandardOptions::StandardOptions(QCommandLineParser& parser) {
  parser.addOption(help);
  parser.addOption(version);
}

QString helpText(const QCommandLineParser& parser, const QString& usage) {
  // The parser's own text begins with a usage line of its making (without
  // an application object it cannot name the program); the description and
  // the table of options follow.
  const QString text = parser.helpText();
  return usage + text.mid(text.indexOf(QLatin1Char('\n')) + 1);
}

namespace {
void print(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
  std::fflush(stream);
}
}  // namespace

void printOut(const QString& text) { print(stdout, text); }
void printError(const QString& text) { print(stderr, text); }

int badArguments(const QString& program, const QString& reason) {
  printError(QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, reason));
  return BadArguments;
}

QString givenTwice(const QCommandLineParser& parser, const QList<QCommandLineOption>& options) {
  const QStringList given = parser.optionNames();
  for (const QCommandLineOption& option : options) {
    qsizetype times = 0;
    for (const QString& name : option.names()) times += given.count(name);
    if (times > 1) return option.names().constLast();
  }
  return QString();
}

}  // namespace command_line
