#pragma once
// Which Qt platform plugin the program asks for. A Wayland client cannot
// place its own windows, so the stored window position and the dialogs'
// placement would be lost; where the session offers X11 too (XWayland),
// the program runs on X11 instead. A platform the user chose stays.
#include <QByteArray>

namespace desktop {

// The platform to ask for, from the environment's QT_QPA_PLATFORM,
// WAYLAND_DISPLAY and DISPLAY: "xcb" when both displays are offered and
// no platform was chosen; empty to leave Qt's own choice.
QByteArray preferredPlatform(const QByteArray& qpaPlatform, const QByteArray& waylandDisplay,
                             const QByteArray& display);

// Sets QT_QPA_PLATFORM from preferredPlatform() on this process's
// environment. Call before the QApplication is created.
void preferX11OnWayland();

}  // namespace desktop
