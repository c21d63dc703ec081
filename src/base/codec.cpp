#include "base/codec.h"

#include <QList>

#include <iconv.h>

#include <cerrno>

namespace codec {
namespace {

// A conversion descriptor per direction, opened once; everything runs on
// the GUI thread, but be safe against the rare worker thread anyway.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much of [in, in+len) as it can into out. Returns the number
  // of input bytes consumed; stops at the first invalid or incomplete input.
  size_t convert(const char* in, size_t len, QByteArray& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    size_t left = len;
    char buf[512];
    while (left > 0) {
      char* dst = buf;
      size_t room = sizeof buf;
      size_t r = iconv(cd_, &src, &left, &dst, &room);
      out.append(buf, static_cast<qsizetype>(dst - buf));
      if (r == static_cast<size_t>(-1) && errno != E2BIG) break;
    }
    return len - left;
  }

 private:
  iconv_t cd_;
};

Converter& decoder() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}
Converter& encoder() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}

}  // namespace

QString toDisplay(const QByteArray& cp932) {
  Converter& c = decoder();
  if (!c.ok()) return QString::fromLatin1(cp932);
  QByteArray utf8;
  utf8.reserve(cp932.size() * 2);
  size_t pos = 0;
  const size_t n = static_cast<size_t>(cp932.size());
  while (pos < n) {
    pos += c.convert(cp932.constData() + pos, n - pos, utf8);
    if (pos < n) {
      utf8.append("\xEF\xBF\xBD");  // U+FFFD for the byte that does not decode
      ++pos;
    }
  }
  return QString::fromUtf8(utf8);
}

std::optional<QByteArray> fromDisplay(const QString& text) {
  Converter& c = encoder();
  if (!c.ok()) return std::nullopt;
  const QByteArray utf8 = text.toUtf8();
  QByteArray out;
  out.reserve(utf8.size());
  if (c.convert(utf8.constData(), static_cast<size_t>(utf8.size()), out) !=
      static_cast<size_t>(utf8.size()))
    return std::nullopt;
  return out;
}

QByteArray sjis(const char* utf8) { return toSjis(QString::fromUtf8(utf8)); }

QByteArray toSjis(const QString& text) {
  if (auto bytes = fromDisplay(text)) return *bytes;
  QByteArray out;
  for (const uint cp : text.toUcs4()) {
    const char32_t one32 = cp;
    auto one = fromDisplay(QString::fromUcs4(&one32, 1));
    out.append(one ? *one : QByteArray("?"));
  }
  return out;
}

QByteArray fill(const QString& pattern, const QList<QByteArray>& args) {
  // No CP932 trail byte is "%" or a digit, so the marks are found in the
  // bytes themselves.
  const QByteArray bytes = toSjis(pattern);
  QByteArray out;
  out.reserve(bytes.size() + 16);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '%' && i + 1 < bytes.size() && bytes[i + 1] >= '1' && bytes[i + 1] <= '9') {
      const qsizetype n = bytes[i + 1] - '1';
      if (n < args.size()) {
        out += args[n];
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace codec
