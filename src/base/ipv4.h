#pragma once
// An IPv4 address as a value: four bytes, held as one number in host byte
// order. Parsed from and written as the dotted-decimal form players type.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

class Ipv4 {
 public:
  constexpr Ipv4() = default;
  constexpr explicit Ipv4(uint32_t hostOrder) : value_(hostOrder) {}
  // 0.0.0.0: every address of this computer, for listening.
  static constexpr Ipv4 any() { return Ipv4(0); }
  // 127.0.0.1.
  static constexpr Ipv4 localHost() { return Ipv4(0x7F000001u); }

  // Four decimal parts 0..255, digits only ("127.0.0.1", "010.0.0.1");
  // no short forms, no signs, no spaces, no IPv6.
  static std::optional<Ipv4> parse(const QByteArray& dotted);

  constexpr uint32_t value() const { return value_; }
  // 127.0.0.0/8.
  constexpr bool isLoopback() const { return (value_ >> 24) == 127; }
  QByteArray toText() const;
  QString toString() const { return QString::fromLatin1(toText()); }

  friend constexpr bool operator==(Ipv4, Ipv4) = default;

 private:
  uint32_t value_ = 0;
};
