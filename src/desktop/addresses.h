#pragma once
// Where the child connects: this computer's IPv4 addresses and the port
// the parent listens on, for the parent's player to read out.
#include <QByteArray>
#include <QList>

#include "base/ipv4.h"

namespace desktop {

// The given addresses, each once, in their order but with loopback
// addresses last (the child on another computer cannot use them).
QList<Ipv4> connectAddresses(const QList<Ipv4>& all);
// connectAddresses() of the IPv4 addresses of this computer's interfaces
// (getifaddrs), in the order the system lists them.
QList<Ipv4> localConnectAddresses();

// The text of the box that tells the player where to connect (CP932).
QByteArray whereToConnectText(const QList<Ipv4>& addresses, quint16 port);
// Its caption (CP932).
QByteArray whereToConnectCaption();

}  // namespace desktop
