#pragma once
// What the LAN says about parents, as this program may show it: the
// service type of a game, one announced parent, and the bound on texts
// that come from other computers.
#include <QMetaType>
#include <QString>

namespace discovery {

// The DNS-SD service type a listening parent is announced under.
inline const QString ServiceType = QStringLiteral("_palvo._tcp");

// The longest name from the LAN shown, in characters (a DNS label holds
// 63 bytes; a host name may be longer).
constexpr int MaxShownLength = 63;

// One parent announced on the LAN. name and host are plain text, bounded
// and without control characters (see lanText).
struct Parent {
  QString key;      // tells announcements apart: the name and its domain
  QString name;     // the parent's player (Avahi may have added " #2")
  QString host;     // the parent's computer, e.g. "taro-pc.local"
  QString address;  // its IPv4 address, dotted
  quint16 port = 0;
  bool local = false;  // announced by this computer
};

// Text from the LAN made safe to show and print: control, format and
// separator characters become U+FFFD (no line breaks, no terminal escapes,
// no reordering marks) and past MaxShownLength characters it is cut with
// "…".
QString lanText(const QString& text);

// The player's name as an instance name: at most 63 bytes of UTF-8, cut at
// a character's edge; "Palvo" when nothing is left.
QString instanceName(const QString& playerName);

}  // namespace discovery

Q_DECLARE_METATYPE(discovery::Parent)
