#include "settings/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>
#include <utility>
#include <vector>

#include "base/codec.h"
#include "base/command_error.h"
#include "settings/str_to_int.h"

namespace {

struct Line {
  QByteArray text;  // without its line end
  QByteArray eol;   // "\r\n", "\n", or empty for a last line without one
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArray trimmed(const QByteArray& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.mid(b, e - b);
}

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

unsigned char asciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Names match without regard to ASCII letter case. The second byte of a
// double-byte character may lie in A..Z; it is compared exactly, so two
// different Japanese characters never match.
bool sameName(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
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

std::vector<Line> splitLines(const QByteArray& data) {
  std::vector<Line> lines;
  qsizetype start = 0;
  while (start < data.size()) {
    const qsizetype nl = data.indexOf('\n', start);
    if (nl < 0) {
      lines.push_back({data.mid(start), {}});
      break;
    }
    qsizetype end = nl;
    if (end > start && data[end - 1] == '\r') --end;
    lines.push_back({data.mid(start, end - start), data.mid(end, nl + 1 - end)});
    start = nl + 1;
  }
  return lines;
}

// The line end of a file: the first one it has; CRLF for a file without any.
QByteArray lineEndOf(const std::vector<Line>& lines) {
  for (const Line& l : lines)
    if (!l.eol.isEmpty()) return l.eol;
  return "\r\n";
}

// "[name]" (blanks allowed around and inside the brackets): the name.
std::optional<QByteArray> sectionOf(const QByteArray& line) {
  const QByteArray t = trimmed(line);
  if (!t.startsWith('[')) return std::nullopt;
  const qsizetype close = t.indexOf(']');
  if (close < 0) return std::nullopt;
  return trimmed(t.mid(1, close - 1));
}

// "key=value": the key, blanks removed. Comments and lines without "=" have none.
std::optional<QByteArray> keyOf(const QByteArray& line) {
  const QByteArray t = trimmed(line);
  if (t.isEmpty() || t.startsWith(';')) return std::nullopt;
  const qsizetype eq = t.indexOf('=');
  if (eq < 0) return std::nullopt;
  return trimmed(t.left(eq));
}

QByteArray valueOf(const QByteArray& line) { return trimmed(line.mid(line.indexOf('=') + 1)); }

// Where a section's lines lie: its header, and one past its last line.
struct SectionSpan {
  std::size_t header, end;
};

std::optional<SectionSpan> findSection(const std::vector<Line>& lines, const QByteArray& section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto name = sectionOf(lines[i].text);
    if (!name || !sameName(*name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && !sectionOf(lines[end].text)) ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> findKey(const std::vector<Line>& lines, const SectionSpan& span,
                                   const QByteArray& key) {
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    const auto name = keyOf(lines[i].text);
    if (name && sameName(*name, key)) return i;
  }
  return std::nullopt;
}

// The file's bytes; nothing when it does not exist or cannot be read.
std::optional<QByteArray> readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

QByteArray cutAtLineBreak(const QByteArray& value) {
  qsizetype end = value.size();
  for (char stop : {'\r', '\n', '\0'}) {
    const qsizetype at = value.indexOf(stop);
    if (at >= 0 && at < end) end = at;
  }
  return value.left(end);
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QByteArray IniFile::ReadString(const QByteArray& section, const QByteArray& key,
                               const QByteArray& def) const {
  const auto data = readFile(path_);
  if (!data) return def;
  const std::vector<Line> lines = splitLines(*data);
  const auto span = findSection(lines, section);
  if (!span) return def;
  const auto at = findKey(lines, *span, key);
  if (!at) return def;
  return valueOf(lines[*at].text).left(MaxValueBytes);
}

int32_t IniFile::ReadInteger(const QByteArray& section, const QByteArray& key, int32_t def) const {
  return StrToInt(ReadString(section, key, QByteArray())).value_or(def);
}

void IniFile::WriteString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& value) {
  std::vector<Line> lines;
  if (QFileInfo::exists(path_)) {
    // A file that is there but cannot be read must not be replaced by one
    // holding only this key.
    const auto data = readFile(path_);
    if (!data) failWrite();
    lines = splitLines(*data);
  }
  const QByteArray eol = lineEndOf(lines);
  const QByteArray keyLine = key + '=' + cutAtLineBreak(value);

  // A line added after the last one needs that one to end first.
  auto insertAt = [&](std::size_t pos, QByteArray text) {
    if (pos > 0 && lines[pos - 1].eol.isEmpty()) lines[pos - 1].eol = eol;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pos), Line{std::move(text), eol});
  };

  if (const auto span = findSection(lines, section)) {
    if (const auto at = findKey(lines, *span, key)) {
      lines[*at].text = keyLine;
    } else {
      // After the section's last non-blank line, so blank lines that part
      // it from the next section stay where they are.
      std::size_t last = span->header;
      for (std::size_t i = span->header + 1; i < span->end; ++i)
        if (!trimmed(lines[i].text).isEmpty()) last = i;
      insertAt(last + 1, keyLine);
    }
  } else {
    insertAt(lines.size(), '[' + section + ']');
    insertAt(lines.size(), keyLine);
  }

  QByteArray out;
  for (const Line& l : lines) out += l.text + l.eol;

  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) failWrite();
  if (file.write(out) != out.size()) {
    file.cancelWriting();
    failWrite();
  }
  if (!file.commit()) failWrite();
}

void IniFile::WriteInteger(const QByteArray& section, const QByteArray& key, int32_t value) {
  WriteString(section, key, QByteArray::number(value));
}

void IniFile::failWrite() const {
  const QString full = QFileInfo(path_).absoluteFilePath();
  // A path CP932 cannot hold shows "?" for the characters it lacks.
  const QByteArray path = codec::sjis(full.toUtf8().constData());
  throw CommandError(path + sjis(" に書き込めません"));
}
