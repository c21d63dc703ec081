#pragma once
// What palvo and palvo-bot share on the command line: help and version on
// standard output with exit status 0, and each argument they cannot take
// named with its reason on standard error, exit status 2.
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace command_line {

// Exit status for arguments a program does not understand.
constexpr int BadArguments = 2;

// The arguments as the program was given them (argv[0] first), decoded as
// the terminal wrote them. Needs no application object.
QStringList arguments(int argc, char** argv);

// -h/--help and -v/--version, added to the parser.
struct StandardOptions {
  QCommandLineOption help{{"h", "help"}, "Show this help and exit."};
  QCommandLineOption version{{"v", "version"}, "Show the version and exit."};
  explicit StandardOptions(QCommandLineParser& parser);
};

// The help: the program's own usage lines and description, then the
// parser's table of options.
QString helpText(const QCommandLineParser& parser, const QString& usage);

// Writes text (in the terminal's encoding) to standard output or error.
void printOut(const QString& text);
void printError(const QString& text);

// "PROGRAM: reason" and where to find help, on standard error; returns
// BadArguments.
int badArguments(const QString& program, const QString& reason);

// The first of these options given more than once (its long name), or an
// empty text.
QString givenTwice(const QCommandLineParser& parser, const QList<QCommandLineOption>& options);

}  // namespace command_line
