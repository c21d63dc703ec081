/*
 * Parses dotted IPv4 text into one host-order number, with the first part in the top byte, and
 * writes it back out without leading zeros.
 */
#include "base/ipv4.h"

#include <QList>

std::optional<Ipv4> Ipv4::parse(const QByteArray& dotted) {
  const QList<QByteArray> parts = dotted.split('.');
  if (parts.size() != 4) return std::nullopt;
  uint32_t value = 0;
  for (const QByteArray& part : parts) {
    if (part.isEmpty() || part.size() > 3) return std::nullopt;
    int n = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n > 255) return std::nullopt;
    value = (value << 8) | static_cast<uint32_t>(n);
  }
  return Ipv4(value);
}

QByteArray Ipv4::toText() const {
  QByteArray text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (shift != 24) text += '.';
    text += QByteArray::number((value_ >> shift) & 0xFF);
  }
  return text;
}
