// palvo and palvo-bot on the command line, run as a terminal runs them:
// help and version on standard output with exit status 0 (palvo's without
// a display), and each argument they cannot take named with its reason on
// standard error with exit status 2, nothing on standard output.
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// Runs each program once per data row, then checks its exit code, standard output and standard
// error against the row's regular expressions.
class TestCommandLines : public QObject {
  Q_OBJECT

 private slots:
  void answers_data();
  void answers();
};

// Builds one row per command line. The refused palvo-bot command lines come from the bad table, so
// each reason is written once and wrapped by refused.
void TestCommandLines::answers_data() {
  QTest::addColumn<QString>("program");
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("out");  // a pattern standard output matches; empty: nothing
  QTest::addColumn<QString>("err");  // the same for standard error

  const QString palvo = QStringLiteral(PALVO_PROGRAM);
  const QString bot = QStringLiteral(PALVO_BOT_PROGRAM);
  // The version is escaped because it is placed inside a regular expression, where a dot in it
  // would otherwise match any character.
  const QString version = QRegularExpression::escape(QStringLiteral(PALVO_VERSION));
  // Builds the whole expected standard error, anchored by ^ and $, so the reason and the help hint
  // must be the only text. For example, refused("palvo", "Unknown option 'bogus'\\.") matches
  // exactly "palvo: Unknown option 'bogus'.\nTry 'palvo --help' for more information.\n". Both %1
  // are replaced by the program name.
  const auto refused = [](const QString& program, const QString& reason) {
    return QStringLiteral("^%1: %2\nTry '%1 --help' for more information.\n$")
        .arg(program, reason);
  };

  // palvo: the window's program.
  QTest::newRow("palvo --help") << palvo << QStringList{"--help"} << 0
                                << "^Usage: palvo \\[options\\]\n(.|\n)*--version" << "";
  // Only the start of the help is checked here, because the --help row already checks it through
  // to --version.
  QTest::newRow("palvo -h") << palvo << QStringList{"-h"} << 0 << "^Usage: palvo " << "";
  QTest::newRow("palvo --version") << palvo << QStringList{"--version"} << 0
                                   << "^palvo " + version + "\n$" << "";
  // Qt's own -platform offscreen must be accepted, and -v must print the version line alone with
  // exit status 0.
  QTest::newRow("palvo with Qt's option") << palvo << QStringList{"-platform", "offscreen", "-v"}
                                          << 0 << "^palvo " + version + "\n$" << "";
  QTest::newRow("palvo --bogus") << palvo << QStringList{"--bogus"} << 2 << ""
                                 << refused("palvo", "Unknown option 'bogus'\\.");
  QTest::newRow("palvo extra") << palvo << QStringList{"game.ini"} << 2 << ""
                               << refused("palvo", "unexpected argument 'game\\.ini'");

  // palvo-bot: the computer player.
  QTest::newRow("bot --help") << bot << QStringList{"--help"} << 0
                              << "^Usage: palvo-bot --parent --port N \\[options\\]\n"
                                 "       palvo-bot --child --address HOST --port N \\[options\\]\n"
                                 "       palvo-bot --child \\[--find NAME\\] \\[options\\]\n(.|\n)*"
                                 "--level <LEVEL> +How the bot picks: random, careful "
                              << "";
  QTest::newRow("bot --version") << bot << QStringList{"--version"} << 0
                                 << "^palvo-bot " + version + "\n$" << "";
  // Each entry holds a row name, the arguments and the reason. The reason goes into a regular
  // expression through refused, so its . ( ) + are escaped with backslashes.
  const struct {
    const char* name;
    QStringList arguments;
    const char* reason;
  } bad[] = {
      {"no role", {}, "choose a role: --parent or --child"},
      {"no port", {"--parent"}, "--port is missing"},
      {"both roles", {"--parent", "--child", "--port", "5000"}, "--parent and --child exclude each other"},
      {"parent with an address", {"--parent", "--port", "5000", "--address", "127.0.0.1"},
       "--address is for the child; the parent listens on every address"},
      {"child finding with a port", {"--child", "--port", "5000"},
       "--port comes from the parent found on the LAN; give it with --address"},
      {"parent finding", {"--parent", "--port", "5000", "--find", "Taro"},
       "--find is for the child; the parent is found"},
      {"find with an address", {"--child", "--address", "127.0.0.1", "--port", "5000", "--find", "Taro"},
       "--find and --address exclude each other"},
      {"find empty", {"--child", "--find", ""}, "--find is empty"},
      {"address out of range", {"--child", "--address", "300.1.1.1", "--port", "5000"},
       "--address '300\\.1\\.1\\.1' is neither a dotted IPv4 address nor a computer's name"},
      {"address with a space", {"--child", "--address", "taro pc", "--port", "5000"},
       "--address 'taro pc' is neither a dotted IPv4 address nor a computer's name"},
      {"port 0", {"--parent", "--port", "0"}, "--port '0' is not a port number \\(1 to 65535\\)"},
      {"port 70000", {"--parent", "--port", "70000"}, "--port '70000' is not a port number \\(1 to 65535\\)"},
      {"port with a sign", {"--parent", "--port", "+5000"}, "--port '\\+5000' is not a port number \\(1 to 65535\\)"},
      {"port without a value", {"--parent", "--port"}, "Missing value after '--port'\\."},
      {"port twice", {"--parent", "--port", "5000", "--port", "5001"}, "--port is given more than once"},
      {"role twice", {"--parent", "--parent", "--port", "5000"}, "--parent is given more than once"},
      {"level unknown", {"--parent", "--port", "5000", "--level", "strong"},
       "--level 'strong' is not a level \\(random, careful\\)"},
      {"no games", {"--parent", "--port", "5000", "--games", "0"},
       "--games '0' is not a number of games \\(1 or more\\)"},
      {"name empty", {"--parent", "--port", "5000", "--name", ""}, "--name is empty"},
      {"name too long", {"--parent", "--port", "5000", "--name", "Christopher"},
       "--name 'Christopher' is 11 bytes in Shift-JIS; the opponent sees at most 10"},
      {"name not in Shift-JIS", {"--parent", "--port", "5000", "--name", "Bot\u00e9\u20ac"},
       "--name 'Bot\u00e9\u20ac' cannot be written in Shift-JIS"},
      {"unknown option", {"--parent", "--port", "5000", "--speed", "9"}, "Unknown option 'speed'\\."},
      {"extra argument", {"--parent", "--port", "5000", "extra"}, "unexpected argument 'extra'"},
  };
  // Each row is named "bot " plus the entry's name, so row names stay unique only while the names
  // in bad do.
  for (const auto& b : bad)
    QTest::newRow(qPrintable(QStringLiteral("bot ") + QString::fromUtf8(b.name)))
        << bot << b.arguments << 2 << "" << refused("palvo-bot", QString::fromUtf8(b.reason));
}

void TestCommandLines::answers() {
  QFETCH(QString, program);
  QFETCH(QStringList, arguments);
  QFETCH(int, status);
  QFETCH(QString, out);
  QFETCH(QString, err);

  QProcess process;
  // No display to be had: help and version must not need one, and a
  // program that tried to open a window would fail here.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  // Naming xcb keeps Qt on one platform plugin, and with DISPLAY removed that plugin has nothing
  // to connect to.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  // The programs' messages are decoded as UTF-8 below, which the name rows with é and € depend on.
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  process.setProcessEnvironment(env);
  process.start(program, arguments);
  // waitForFinished returns false after 20 seconds or when the program could not be started;
  // either way the row fails and names the program.
  QVERIFY2(process.waitForFinished(20000), qPrintable(program + " did not end"));
  const QString gotOut = QString::fromUtf8(process.readAllStandardOutput());
  const QString gotErr = QString::fromUtf8(process.readAllStandardError());
  // An empty pattern means the stream must be empty, because an empty regular expression would
  // match any text.
  const auto matches = [](const QString& pattern, const QString& text) {
    return pattern.isEmpty() ? text.isEmpty() : QRegularExpression(pattern).match(text).hasMatch();
  };
  // A crash is reported as such rather than as a wrong exit code.
  QCOMPARE(process.exitStatus(), QProcess::NormalExit);
  // Both streams are checked before the exit code, so a failing row prints what the program
  // actually wrote.
  QVERIFY2(matches(out, gotOut), qPrintable("standard output: " + gotOut));
  QVERIFY2(matches(err, gotErr), qPrintable("standard error: " + gotErr));
  QCOMPARE(process.exitCode(), status);
}

// The test process itself needs no GUI application, since only the started programs are under
// test.
QTEST_GUILESS_MAIN(TestCommandLines)
#include "test_command_lines.moc"
