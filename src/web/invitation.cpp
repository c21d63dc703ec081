/*
 * Makes invitation addresses and reads them back: a 128-bit random token written as 32 hexadecimal
 * digits, a URL built from an address, port and token, and a parser that accepts only that exact
 * shape.
 */
#include "web/invitation.h"

#include <QRandomGenerator>
#include <QUrl>

#include <array>

#include "desktop/addresses.h"

namespace web {

QByteArray newToken() {
  std::array<quint32, 4> bits{};
  QRandomGenerator::system()->fillRange(bits.data(), bits.size());
  // Four 32-bit words make 16 bytes, and toHex writes them as 32 lowercase digits, the form
  // parseInvitation checks for.
  return QByteArray(reinterpret_cast<const char*>(bits.data()), sizeof bits).toHex();
}

QString invitationUrl(Ipv4 address, quint16 port, const QByteArray& token) {
  return QStringLiteral("http://%1:%2/%3/")
      .arg(address.toString())
      .arg(port)
      .arg(QString::fromLatin1(token));
}

std::optional<Invitation> parseInvitation(const QString& text) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  // url.port() is -1 when the URL has no port, so the port must be written out.
  if (!url.isValid() || url.scheme() != QLatin1String("http") || url.port() <= 0) return {};
  const QString path = url.path();
  // 34 characters: a slash, the 32-digit token and a closing slash.
  if (path.size() != 34 || !path.startsWith('/') || !path.endsWith('/')) return {};
  const QByteArray token = path.mid(1, 32).toLatin1();
  // Uppercase hex is refused, so only newToken's lowercase form passes.
  for (char c : token)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
  return Invitation{static_cast<quint16>(url.port()), token};
}

QStringList invitationUrls(const QList<Ipv4>& addresses, const Invitation& invitation) {
  QStringList urls;
  // Order and duplicate removal come from connectAddresses.
  for (const Ipv4 a : desktop::connectAddresses(addresses))
    urls.append(invitationUrl(a, invitation.port, invitation.token));
  return urls;
}

}  // namespace web
