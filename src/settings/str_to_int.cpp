#include "settings/str_to_int.h"

namespace {

int digitValue(unsigned char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

}  // namespace

std::optional<int32_t> StrToInt(const QByteArray& text) {
  const qsizetype n = text.size();
  qsizetype i = 0;
  auto at = [&](qsizetype k) { return static_cast<unsigned char>(text[k]); };

  // A zero byte is not a blank: it is an ordinary character that fails.
  while (i < n && at(i) >= 0x01 && at(i) <= 0x20) ++i;
  if (i >= n) return std::nullopt;

  bool negative = false;
  int base = 10;
  if (at(i) == '+' || at(i) == '-') {
    negative = at(i) == '-';
    ++i;
  } else if (at(i) == '$') {
    base = 16;
    ++i;
  } else if (at(i) == '0' && i + 1 < n && (at(i + 1) == 'x' || at(i + 1) == 'X')) {
    base = 16;
    i += 2;
  }

  // The largest magnitude allowed: 2^31 for a negative number, 2^31 - 1 else.
  const int64_t limit = negative ? INT64_C(2147483648) : INT64_C(2147483647);
  int64_t value = 0;
  const qsizetype first = i;
  for (; i < n; ++i) {
    const int d = digitValue(at(i), base);
    if (d < 0) return std::nullopt;  // anything after, or instead of, the digits
    value = value * base + d;
    if (value > limit) return std::nullopt;
  }
  if (i == first) return std::nullopt;  // a sign or prefix without digits
  return static_cast<int32_t>(negative ? -value : value);
}
