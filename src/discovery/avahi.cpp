#include "discovery/avahi.h"

#include <QDBusConnectionInterface>

namespace discovery::avahi {

bool reachable(QDBusConnection& bus, QString& reason) {
  if (!bus.isConnected()) {
    reason = QStringLiteral("no D-Bus system bus");
    return false;
  }
  // Asks the bus who owns the name; starts nothing.
  const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(Service);
  if (!owned.isValid() || !owned.value()) {
    reason = QStringLiteral("the Avahi daemon is not running");
    return false;
  }
  return true;
}

}  // namespace discovery::avahi
