// Any bytes through the text-to-integer conversion: it never crashes, it
// agrees with a plain reading of its rules built on std::from_chars, and a
// number it gives back converts again to itself.
#include <QByteArray>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "settings/str_to_int.h"

namespace {

// The reference reading that StrToInt is held against. It skips leading bytes 0x01 to 0x20 but not
// zero bytes, then takes one sign, or `$`, or `0x`/`0X` for base 16, never a sign with a prefix:
// in "-$10" the `$` is left for from_chars, which rejects it.
std::optional<int32_t> expected(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x01 && static_cast<unsigned char>(s[i]) <= 0x20) ++i;
  s.remove_prefix(i);
  bool negative = false;
  int base = 10;
  if (s.starts_with('+') || s.starts_with('-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  } else if (s.starts_with('$')) {
    base = 16;
    s.remove_prefix(1);
  } else if (s.starts_with("0x") || s.starts_with("0X")) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return std::nullopt;
  uint64_t magnitude = 0;
  // from_chars reads no sign itself, so "+-5" fails. It must consume every remaining byte. A value
  // too big for uint64_t comes back as an error, not a wrapped number.
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  // The negative side has one more: "-2147483648" gives INT32_MIN, while "2147483648" and
  // "$80000000" give nothing.
  if (magnitude > (negative ? UINT64_C(2147483648) : UINT64_C(2147483647))) return std::nullopt;
  return static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
}

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_str_to_int: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto got = StrToInt(text);
  check(got == expected(std::string_view(text.constData(), size)), "differs from the rules");
  // QByteArray::number writes plain decimal, so this checks the base-10 path on every value the
  // hex forms can also reach.
  if (got) check(StrToInt(QByteArray::number(*got)) == got, "its own decimal text converts to another number");
  return 0;
}
