#pragma once
// Where the child connects: this computer's IPv4 addresses and the port
// the parent listens on, for the parent's player to read out.
#include <QByteArray>
#include <QHostAddress>
#include <QList>

namespace desktop {

// The IPv4 addresses among the given ones, each once, in their order but
// with loopback addresses last (the child on another computer cannot use
// them).
QList<QHostAddress> connectAddresses(const QList<QHostAddress>& all);
// connectAddresses() of every address of this computer's interfaces.
QList<QHostAddress> localConnectAddresses();

// The text of the box that tells the player where to connect (CP932).
QByteArray whereToConnectText(const QList<QHostAddress>& addresses, quint16 port);
// Its caption (CP932).
QByteArray whereToConnectCaption();

}  // namespace desktop
