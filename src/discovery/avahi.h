#pragma once
// The few names and numbers of the Avahi daemon's D-Bus interface this
// module uses (the interface files of Debian's avahi-daemon package).
#include <QDBusConnection>
#include <QString>

namespace discovery::avahi {

inline const QString Service = QStringLiteral("org.freedesktop.Avahi");
inline const QString ServerPath = QStringLiteral("/");
inline const QString Server = QStringLiteral("org.freedesktop.Avahi.Server");
inline const QString EntryGroup = QStringLiteral("org.freedesktop.Avahi.EntryGroup");
inline const QString ServiceBrowser = QStringLiteral("org.freedesktop.Avahi.ServiceBrowser");
inline const QString CollisionError = QStringLiteral("org.freedesktop.Avahi.CollisionError");

constexpr int AnyInterface = -1;
constexpr int AnyProtocol = -1;
constexpr int IPv4 = 0;

// Server and entry group states.
constexpr int ServerRunning = 2;
constexpr int GroupEstablished = 2;
constexpr int GroupCollision = 3;
constexpr int GroupFailure = 4;

// Whether the bus answers and Avahi owns its name there (asks the bus only:
// starts no daemon); when not, reason says why.
bool reachable(QDBusConnection& bus, QString& reason);

}  // namespace discovery::avahi
