#include "settings/ini_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/codec.h"
#include "base/command_error.h"
#include "settings/str_to_int.h"

namespace {

// The reads and the writes work on views into the file's text: nothing is
// split or copied per line.
using View = std::string_view;

View view(const QByteArray& b) { return View(b.constData(), static_cast<size_t>(b.size())); }
QByteArray bytes(View v) { return QByteArray(v.data(), static_cast<qsizetype>(v.size())); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

View trimmed(View s) {
  size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

unsigned char asciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Names match without regard to ASCII letter case. The second byte of a
// double-byte character may lie in A..Z; it is compared exactly, so two
// different Japanese characters never match.
bool sameName(View a, View b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (isLeadByte(ca) && i + 1 < a.size()) {
      if (ca != cb || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (asciiLower(ca) != asciiLower(cb)) return false;
  }
  return true;
}

// One line: its bytes are [begin, end), its line end [end, next).
struct Line {
  size_t begin = 0, end = 0, next = 0;
  bool hasEnd() const { return next > end; }
};

// The line that starts at pos. CR LF, LF and a lone CR end a line; so does
// CR CR LF, as one line end, so that a line added after it keeps the pair.
Line lineAt(View text, size_t pos) {
  const size_t n = text.size();
  size_t e = pos;
  while (e < n && text[e] != '\n' && text[e] != '\r') ++e;
  size_t next = e;
  if (e < n) {
    if (text[e] == '\n') next = e + 1;
    else if (e + 1 < n && text[e + 1] == '\n') next = e + 2;
    else if (e + 2 < n && text[e + 1] == '\r' && text[e + 2] == '\n') next = e + 3;
    else next = e + 1;
  }
  return {pos, e, next};
}

// The line end for added lines: the file's first one; CR LF without any.
View lineEndOf(View text) {
  const Line first = lineAt(text, 0);
  if (!first.hasEnd()) return "\r\n";
  return text.substr(first.end, first.next - first.end);
}

// "[name]" (blanks allowed around and inside the brackets): the name.
std::optional<View> sectionOf(View trimmedLine) {
  if (trimmedLine.empty() || trimmedLine.front() != '[') return std::nullopt;
  const size_t close = trimmedLine.find(']');
  if (close == View::npos) return std::nullopt;
  return trimmed(trimmedLine.substr(1, close - 1));
}

// "key=value": the key, blanks removed. Comments and lines without "=" have none.
std::optional<View> keyOf(View trimmedLine) {
  if (trimmedLine.empty() || trimmedLine.front() == ';') return std::nullopt;
  const size_t eq = trimmedLine.find('=');
  if (eq == View::npos) return std::nullopt;
  return trimmed(trimmedLine.substr(0, eq));
}

// The value of a key line: up to a zero byte, blanks removed.
View valueOf(View line) {
  View v = line.substr(line.find('=') + 1);
  v = v.substr(0, v.find('\0'));
  return trimmed(v);
}

// Where a key stands, or where it would go.
struct Place {
  bool section = false;      // the section is there
  std::optional<Line> key;   // the key's line in it
  Line last;                 // the section's last non-blank line (its header at least)
};

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// The start of the line that holds pos, when only blanks stand before pos
// on it; nothing otherwise.
std::optional<size_t> lineStartBefore(View text, size_t pos) {
  while (pos > 0 && isBlank(text[pos - 1])) --pos;
  if (pos > 0 && !isLineEnd(text[pos - 1])) return std::nullopt;
  return pos;
}

// A section header line and its name.
struct Header {
  Line line;
  View name;
};

// The first section header that starts at or after pos. Only a "[" opens
// a section, so the search jumps from one "[" to the next.
std::optional<Header> nextHeader(View text, size_t pos) {
  while (pos < text.size()) {
    const size_t open = text.find('[', pos);
    if (open == View::npos) break;
    pos = open + 1;
    const auto begin = lineStartBefore(text, open);
    if (!begin) continue;
    const Line line = lineAt(text, *begin);
    pos = line.next;
    if (const auto name = sectionOf(trimmed(text.substr(line.begin, line.end - line.begin))))
      return Header{line, *name};
  }
  return std::nullopt;
}

// The header line of the first section of that name.
std::optional<Line> findSection(View text, View section) {
  for (auto header = nextHeader(text, 0); header; header = nextHeader(text, header->line.next))
    if (sameName(header->name, section)) return header->line;
  return std::nullopt;
}

// The start of the first section header at or after pos, or the text's end.
size_t sectionEnd(View text, size_t pos) {
  const auto header = nextHeader(text, pos);
  return header ? header->line.begin : text.size();
}

// The first byte of a key line is its name's first byte, in either case:
// only lines that start so are looked at, found with memchr, so a long
// section costs one quick pass per key however many lines it has. For a
// name that starts with no letter both searches are the same.
std::optional<Line> findKey(View text, size_t from, size_t to, View key) {
  const unsigned char c = static_cast<unsigned char>(key[0]);
  const char lower = static_cast<char>(asciiLower(c));
  const char upper = static_cast<char>((lower >= 'a' && lower <= 'z') ? lower - ('a' - 'A') : lower);
  auto next = [&](char wanted, size_t pos) -> size_t {
    if (pos >= to) return to;
    const void* at = std::memchr(text.data() + pos, wanted, to - pos);
    return at ? size_t(static_cast<const char*>(at) - text.data()) : to;
  };
  size_t atLower = next(lower, from), atUpper = upper == lower ? to : next(upper, from);
  while (true) {
    const size_t at = std::min(atLower, atUpper);
    if (at >= to) return std::nullopt;
    if (const auto begin = lineStartBefore(text, at); begin && *begin >= from) {
      const Line line = lineAt(text, *begin);
      const View t = trimmed(text.substr(line.begin, line.end - line.begin));
      if (const auto k = keyOf(t); k && sameName(*k, key)) return line;
    }
    if (at == atLower) atLower = next(lower, at + 1);
    if (at == atUpper) atUpper = next(upper, at + 1);
  }
}

Place locate(View text, View section, View key) {
  Place place;
  const auto header = findSection(text, section);
  if (!header) return place;
  place.section = true;
  place.last = *header;
  const size_t from = header->next, to = sectionEnd(text, from);
  if (!key.empty()) {
    if ((place.key = findKey(text, from, to, key))) return place;
  } else {
    // A line "=value" has the empty name: every line is looked at.
    for (size_t pos = from; pos < to;) {
      const Line line = lineAt(text, pos);
      pos = line.next;
      if (const auto k = keyOf(trimmed(text.substr(line.begin, line.end - line.begin))); k && k->empty()) {
        place.key = line;
        return place;
      }
    }
  }
  // The section's last non-blank line: back from its end over blanks and
  // line ends, then to the start of that line.
  size_t e = to;
  while (e > from && (isBlank(text[e - 1]) || isLineEnd(text[e - 1]))) --e;
  if (e > from) {
    size_t b = e - 1;
    while (b > from && !isLineEnd(text[b - 1])) --b;
    place.last = lineAt(text, b);
  }
  return place;
}

QByteArray cutAtLineBreak(const QByteArray& value) {
  qsizetype end = value.size();
  for (char stop : {'\r', '\n', '\0'}) {
    const qsizetype at = value.indexOf(stop);
    if (at >= 0 && at < end) end = at;
  }
  return value.left(end);
}

const QByteArray Utf8Bom = "\xEF\xBB\xBF";

// CP932 bytes of a text, "?" for each character CP932 lacks.
QByteArray toCp932Marked(const QString& text) {
  QByteArray out;
  for (qsizetype pos = 0; pos <= text.size();) {
    qsizetype nl = text.indexOf(u'\n', pos);
    if (nl < 0) nl = text.size();
    const QString line = text.mid(pos, nl - pos);
    if (const auto b = codec::fromDisplay(line)) {
      out += *b;
    } else {
      for (const char32_t c : line.toUcs4()) {
        const auto one = codec::fromDisplay(QString::fromUcs4(&c, 1));
        out += one ? *one : QByteArray("?");
      }
    }
    if (nl < text.size()) out += '\n';
    pos = nl + 1;
  }
  return out;
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

namespace {

// The file's bytes: nothing when there is no file; an empty optional
// inside when it is there but cannot be read (not a regular file, larger
// than the cap, or a read that failed).
struct Read {
  bool exists = false;
  std::optional<QByteArray> data;
};

bool isRegular(const struct stat& st) { return S_ISREG(st.st_mode); }

Read readFile(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  // Only a regular file is opened: a FIFO would block the open, a device
  // such as /dev/zero would never end.
  if (::stat(name.constData(), &st) != 0) return {};
  if (!isRegular(st) || st.st_size > IniFile::MaxFileBytes) return {true, std::nullopt};
  // Without waiting, in case it was swapped for a FIFO since the look.
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {true, std::nullopt};
  Read r{true, std::nullopt};
  if (::fstat(fd, &st) == 0 && isRegular(st) && st.st_size <= IniFile::MaxFileBytes) {
    // One byte more than the size: a file that grew since is read on to
    // its end, as long as it stays within the cap. One cut shorter ends
    // the read early and gives what was there.
    QByteArray data(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype have = 0;
    bool ok = true;
    for (;;) {
      if (have == data.size()) {
        if (data.size() > IniFile::MaxFileBytes) {
          ok = false;
          break;
        }
        data.resize(std::min<qsizetype>(data.size() * 2, IniFile::MaxFileBytes + 1));
      }
      const ssize_t n = ::read(fd, data.data() + have, size_t(data.size() - have));
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      have += n;
    }
    if (ok) {
      data.truncate(have);
      r.data = std::move(data);
    }
  }
  ::close(fd);
  return r;
}

}  // namespace

const IniFile::Content& IniFile::content() const {
  if (content_) return *content_;
  Content c;
  Read file = readFile(path_);
  c.exists = file.exists;
  c.readable = !file.exists || file.data.has_value();
  if (file.data) {
    QByteArray data = std::move(*file.data);
    const bool le = data.startsWith("\xFF\xFE");
    if (le || data.startsWith("\xFE\xFF")) {
      QStringDecoder decode(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
      const QString text = decode(QByteArrayView(data).sliced(2));
      std::optional<QByteArray> cp932;
      if (!decode.hasError()) cp932 = codec::fromDisplay(text);
      c.convertible = cp932.has_value();
      c.data = cp932 ? *cp932 : toCp932Marked(text);
    } else {
      c.textStart = data.startsWith(Utf8Bom) ? Utf8Bom.size() : 0;
      c.data = std::move(data);
    }
  }
  content_ = std::move(c);
  return *content_;
}

QByteArray IniFile::ReadString(const QByteArray& section, const QByteArray& key,
                               const QByteArray& def) const {
  const Content& c = content();
  const View text = view(c.data).substr(static_cast<size_t>(c.textStart));
  const Place place = locate(text, view(section), view(key));
  if (!place.key) return def;
  const Line& l = *place.key;
  return bytes(valueOf(text.substr(l.begin, l.end - l.begin))).left(MaxValueBytes);
}

int32_t IniFile::ReadInteger(const QByteArray& section, const QByteArray& key, int32_t def) const {
  return StrToInt(ReadString(section, key, QByteArray())).value_or(def);
}

void IniFile::WriteString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& value) {
  const Content& before = content();
  // A file that is there but cannot be read must not be replaced by one
  // holding only this key, nor a text lose characters to the conversion.
  if (!before.readable || !before.convertible) failWrite();

  const View text = view(before.data).substr(static_cast<size_t>(before.textStart));
  const View eol = lineEndOf(text);
  const QByteArray keyLine = key + '=' + cutAtLineBreak(value);
  const Place place = locate(text, view(section), view(key));

  QByteArray out;
  out.reserve(before.data.size() + keyLine.size() + section.size() + 12);
  out += before.data.left(before.textStart);  // the byte-order mark
  auto add = [&out](View v) { out.append(v.data(), static_cast<qsizetype>(v.size())); };
  if (place.key) {
    add(text.substr(0, place.key->begin));
    out += keyLine;
    add(text.substr(place.key->end));
  } else if (place.section) {
    // After the section's last non-blank line, so blank lines that part
    // it from the next section stay where they are.
    const Line& last = place.last;
    add(text.substr(0, last.next));
    if (!last.hasEnd()) add(eol);  // the file's last line ends first
    out += keyLine;
    add(eol);
    add(text.substr(last.next));
  } else {
    add(text);
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') add(eol);
    out += '[' + section + ']';
    add(eol);
    out += keyLine;
    add(eol);
  }

  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) failWrite();
  if (file.write(out) != out.size()) {
    file.cancelWriting();
    failWrite();
  }
  if (!file.commit()) failWrite();

  Content after;
  after.exists = true;
  after.textStart = before.textStart;
  after.data = std::move(out);
  content_ = std::move(after);
}

void IniFile::WriteInteger(const QByteArray& section, const QByteArray& key, int32_t value) {
  WriteString(section, key, QByteArray::number(value));
}

void IniFile::failWrite() const {
  const QString full = QFileInfo(path_).absoluteFilePath();
  // A path CP932 cannot hold shows "?" for the characters it lacks.
  const QByteArray path = codec::toSjis(full);
  throw CommandError(
      codec::fill(QCoreApplication::translate("IniFile", "%1 に書き込めません"), {path}));
}
