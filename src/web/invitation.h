#pragma once
// The address a guest opens in a browser: http://ADDRESS:PORT/TOKEN/, where
// TOKEN is 128 random bits in hexadecimal made for this one invitation.
// Kept free of the web server's libraries: the window reads invitations too.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "base/ipv4.h"

namespace web {

// 32 lowercase hexadecimal digits from the system's random source.
QByteArray newToken();

QString invitationUrl(Ipv4 address, quint16 port, const QByteArray& token);

struct Invitation {
  quint16 port = 0;
  QByteArray token;
};
// The port and token of an invitation's address; nothing when the text is
// not one.
std::optional<Invitation> parseInvitation(const QString& url);

// One address for each of the given addresses, each once, loopback last.
QStringList invitationUrls(const QList<Ipv4>& addresses, const Invitation& invitation);

}  // namespace web
