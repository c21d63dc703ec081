#include "desktop/platform.h"

#include <QtGlobal>

namespace desktop {

QByteArray preferredPlatform(const QByteArray& qpaPlatform, const QByteArray& waylandDisplay,
                             const QByteArray& display) {
  if (!qpaPlatform.trimmed().isEmpty()) return {};
  if (waylandDisplay.isEmpty() || display.isEmpty()) return {};
  // Falls back to Wayland should the X11 plugin fail to load or connect.
  return "xcb;wayland";
}

void preferX11OnWayland() {
  const QByteArray platform = preferredPlatform(
      qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"));
  if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);
}

}  // namespace desktop
