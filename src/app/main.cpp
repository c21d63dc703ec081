// Palvo: starts the application, creates the main window, the setup dialog
// and the version dialog in that order (the two dialogs hidden), and runs
// the event loop until the main window closes. Always exits with 0: a
// failure during start-up is shown in the error box first.
#include <QApplication>
#include <QProxyStyle>

#include <exception>
#include <memory>

#include "app/about_form.h"
#include "base/command_error.h"
#include "app/main_form.h"
#include "app/message_boxes.h"
#include "app/program_icon.h"
#include "desktop/platform.h"
#include "settings/setup_form.h"

namespace {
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
  // Before the application picks its platform plugin.
  desktop::preferX11OnWayland();
  QApplication app(argc, argv);
  // Plain OK buttons, as on the desktop the game came from: no icons.
  app.setStyle(new PlainButtonsStyle);
  // The main window, both dialogs and the boxes carry the program's icon.
  installProgramIcon();
  QtMessageBoxes boxes;
  std::unique_ptr<TMainForm> mainForm;
  std::unique_ptr<TSetupForm> setupForm;
  std::unique_ptr<TAboutForm> aboutForm;
  guarded(
      [&] {
        mainForm = std::make_unique<TMainForm>(boxes);
        boxes.setOwner(mainForm.get());
        setupForm = std::make_unique<TSetupForm>();
        mainForm->SetupForm = setupForm.get();
        aboutForm = std::make_unique<TAboutForm>();
        mainForm->AboutForm = aboutForm.get();
        mainForm->show();
        app.exec();
      },
      [&](const QByteArray& message) { boxes.showError(message); });
  return 0;
}
