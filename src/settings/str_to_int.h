#pragma once
// Text to a signed 32-bit integer, the way the settings file and the setup
// dialog read numbers: leading blanks (bytes 0x01 to 0x20) are skipped, then
// either an optional "+" or "-" and decimal digits, or, without a sign,
// hexadecimal digits after "$", "0x" or "0X". Nothing may follow the digits.
// Empty text, any other byte (full-width digits included) or a value outside
// -2147483648..2147483647 gives nothing.
#include <QByteArray>

#include <cstdint>
#include <optional>

std::optional<int32_t> StrToInt(const QByteArray& text);
