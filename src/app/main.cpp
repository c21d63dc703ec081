// Palvo: starts the application, creates the main window (the setup and
// version dialogs follow when first chosen), and runs the event loop until
// the main window closes. Exits with 0: a failure during start-up is shown
// in the error box first. The command line takes only --help and --version
// (answered without a display) and Qt's own options; anything else is
// named on standard error with exit status 2.
#include <QApplication>
#include <QProxyStyle>

#include <exception>
#include <memory>
#include <optional>

#include "base/command_error.h"
#include "base/command_line.h"
#include "app/main_form.h"
#include "app/message_boxes.h"
#include "app/program_icon.h"
#include "app/translation.h"
#include "desktop/platform.h"

namespace {

// The exit status when the command line asks for no window, or nothing.
std::optional<int> answerCommandLine(int argc, char** argv) {
  using namespace command_line;
  const QString program = QStringLiteral("palvo");
  QCommandLineParser parser;
  // Qt's options are single words after one dash ("-platform xcb").
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(QStringLiteral(
      "A two-player number-card game over a LAN: each player's card holds the\n"
      "numbers 1 to 25; a line filled by the opponent's picks wins.\n"
      "LAN で二人で遊ぶ数字カードゲーム。"));
  const StandardOptions standard(parser);
  // QApplication takes these itself; they are known here only so that
  // they are not refused.
  for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin",
                           "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display",
                           "geometry", "style", "stylesheet", "qmljsdebugger"}) {
    QCommandLineOption qt(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    qt.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(qt);
  }
  for (const char* name : {"reverse", "widgetcount", "nograb", "dograb"}) {
    QCommandLineOption qt(QString::fromLatin1(name));
    qt.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(qt);
  }
  if (!parser.parse(arguments(argc, argv))) return badArguments(program, parser.errorText());
  if (parser.isSet(standard.help)) {
    printOut(helpText(parser, QStringLiteral("Usage: palvo [options]\n")) +
             QStringLiteral("\nQt's own options (-platform, -style, ...) are taken as well.\n"));
    return 0;
  }
  if (parser.isSet(standard.version)) {
    printOut(QStringLiteral("palvo " PALVO_VERSION "\n"));
    return 0;
  }
  if (!parser.positionalArguments().isEmpty())
    return badArguments(program, QStringLiteral("unexpected argument '%1'")
                                     .arg(parser.positionalArguments().constFirst()));
  return std::nullopt;
}

class PlainButtonsStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
  // The menu bar asks for its extension arrow as it is made: drawn here,
  // instead of read from an image file through every image plugin.
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                     const QWidget* widget) const override {
    if (icon == SP_ToolBarHorizontalExtensionButton) return menuExtensionIcon(Qt::Horizontal);
    if (icon == SP_ToolBarVerticalExtensionButton) return menuExtensionIcon(Qt::Vertical);
    return QProxyStyle::standardIcon(icon, option, widget);
  }
};
}  // namespace

int main(int argc, char** argv) {
  if (const auto status = answerCommandLine(argc, argv)) return *status;
  // Before the application picks its platform plugin.
  desktop::preferX11OnWayland();
  QApplication app(argc, argv);
  // English for a player whose language is not Japanese.
  translation::install();
  // Plain OK buttons, as on the desktop the game came from: no icons.
  app.setStyle(new PlainButtonsStyle);
  // The main window, both dialogs and the boxes carry the program's icon.
  installProgramIcon();
  QtMessageBoxes boxes;
  std::unique_ptr<TMainForm> mainForm;
  guarded(
      [&] {
        // The setup and version dialogs are made when first chosen.
        mainForm = std::make_unique<TMainForm>(boxes);
        boxes.setOwner(mainForm.get());
        mainForm->show();
        app.exec();
      },
      [&](const QByteArray& message) { boxes.showError(message); });
  return 0;
}
