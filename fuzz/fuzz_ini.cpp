// Any bytes as a settings file, through the INI reader and writer.
//
// Input: byte 0 picks the section and the key, byte 1 the length of the
// value, then the value's bytes, then the file's bytes. For every file:
//   - reading never crashes, and for 8-bit files every key reads as a plain
//     line-by-line reading of the rules below says;
//   - a write, then a read by a new object, gives back the written value
//     (as far as one line holds it: up to a line break or zero byte, blanks
//     around it removed, at most 2047 bytes), and the same for an integer;
//   - the write changes at most the one line of the key (or adds lines
//     where nothing was): every other byte of the file stays, the UTF-8
//     byte-order mark included;
//   - a write that fails (a UTF-16 file with characters CP932 lacks)
//     leaves the file as it was.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "settings/ini_file.h"

namespace {

using View = std::string_view;

const QByteArray Default = "(default)";
const QByteArray Sections[] = {"User", "Form", "uSER", "Other"};
const QByteArray Keys[] = {"Port", "UserName", "TOP", "k", "Left", "HostAddress", "a b",
                           "\x83\x5C\x95\x5C"};

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_ini: %s\n", what);
  std::abort();
}

// A plain reading of the rules, line by line, to hold the reader against.
bool blank(char c) { return c == ' ' || c == '\t'; }
View trim(View s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}
bool same(View a, View b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = a[i], y = b[i];
    const bool lead = (x >= 0x81 && x <= 0x9F) || (x >= 0xE0 && x <= 0xFC);
    if (lead && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (std::tolower(x) != std::tolower(y) || (x >= 0x80 && x != y)) {
      return false;
    }
  }
  return true;
}

struct RefLine {
  size_t begin, end;
};
std::vector<RefLine> lines(View t) {
  std::vector<RefLine> out;
  size_t i = 0;
  while (i < t.size()) {
    size_t j = i;
    while (j < t.size() && t[j] != '\r' && t[j] != '\n') ++j;
    out.push_back({i, j});
    if (j == t.size()) break;
    if (t.substr(j, 3) == "\r\r\n") j += 3;
    else if (t.substr(j, 2) == "\r\n") j += 2;
    else j += 1;
    i = j;
  }
  return out;
}

struct RefValue {
  QByteArray value;
  RefLine line;
};
std::optional<RefValue> refRead(View t, View section, View key) {
  bool in = false;
  for (const RefLine& l : lines(t)) {
    const View line = t.substr(l.begin, l.end - l.begin);
    const View s = trim(line);
    if (s.starts_with('[') && s.find(']') != View::npos) {
      if (in) break;
      in = same(trim(s.substr(1, s.find(']') - 1)), section);
      continue;
    }
    if (!in || s.empty() || s[0] == ';' || s.find('=') == View::npos) continue;
    if (!same(trim(s.substr(0, s.find('='))), key)) continue;
    View v = line.substr(line.find('=') + 1);
    v = trim(v.substr(0, v.find('\0')));
    return RefValue{QByteArray(v.data(), qsizetype(v.size())).left(2047), l};
  }
  return std::nullopt;
}

// What a read gives back after a write of value.
QByteArray written(const QByteArray& value) {
  qsizetype end = value.size();
  for (char c : {'\r', '\n', '\0'})
    if (const qsizetype at = value.indexOf(c); at >= 0 && at < end) end = at;
  const QByteArray cut = value.left(end);
  const View v = trim(View(cut.constData(), size_t(cut.size())));
  return QByteArray(v.data(), qsizetype(v.size())).left(2047);
}

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& data) {
  QFile f(path);
  check(f.open(QIODevice::WriteOnly) && f.write(data) == data.size(), "cannot write the input file");
}

const QString& filePath() {
  // In memory where there is a RAM file system: every input is a write.
  static QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/fuzz_ini-XXXXXX")
                                                     : QDir::tempPath() + "/fuzz_ini-XXXXXX");
  static const QString path = dir.filePath("Palvo.ini");
  return path;
}

View view(const QByteArray& b) { return View(b.constData(), size_t(b.size())); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const QByteArray& section = Sections[data[0] & 3];
  const QByteArray& key = Keys[(data[0] >> 2) & 7];
  const size_t valueSize = std::min<size_t>(data[1], size - 2);
  const QByteArray value(reinterpret_cast<const char*>(data + 2), qsizetype(valueSize));
  const QByteArray before(reinterpret_cast<const char*>(data + 2 + valueSize),
                          qsizetype(size - 2 - valueSize));
  const QString& path = filePath();
  put(path, before);

  const bool utf16 = before.startsWith("\xFF\xFE") || before.startsWith("\xFE\xFF");
  const bool bom = before.startsWith("\xEF\xBB\xBF");
  const View text = view(before).substr(bom ? 3 : 0);

  // Reading.
  {
    const IniFile ini(path);
    for (const QByteArray& s : Sections)
      for (const QByteArray& k : Keys) {
        const QByteArray got = ini.ReadString(s, k, Default);
        ini.ReadInteger(s, k, 7);
        if (utf16) continue;
        const auto ref = refRead(text, view(s), view(k));
        check(got == (ref ? ref->value : QByteArray(Default)), "a read differs from the rules");
      }
  }

  // Writing.
  IniFile ini(path);
  try {
    ini.WriteString(section, key, value);
  } catch (const CommandError&) {
    check(utf16, "an 8-bit file could not be written");
    check(fileBytes(path) == before, "a failed write changed the file");
    return 0;
  }
  const QByteArray after = fileBytes(path);
  check(IniFile(path).ReadString(section, key, Default) == written(value),
        "a write does not read back");
  check(ini.ReadString(section, key, Default) == written(value),
        "the writing object does not read back its write");

  if (!utf16) {
    // Only the key's own line may change; everything else stays, in order.
    check(!bom || after.startsWith("\xEF\xBB\xBF"), "the byte-order mark was lost");
    const View b = view(before), a = view(after);
    size_t prefix = 0;
    while (prefix < b.size() && prefix < a.size() && b[prefix] == a[prefix]) ++prefix;
    size_t suffix = 0;
    while (suffix < b.size() - prefix && suffix < a.size() - prefix &&
           b[b.size() - 1 - suffix] == a[a.size() - 1 - suffix])
      ++suffix;
    const View removed = b.substr(prefix, b.size() - prefix - suffix);
    check(removed.find_first_of("\r\n") == View::npos, "a line end was changed");
    if (!removed.empty()) {
      const auto ref = refRead(text, view(section), view(key));
      const size_t shift = bom ? 3 : 0;
      check(ref && ref->line.begin + shift <= prefix && b.size() - suffix <= ref->line.end + shift,
            "a line other than the key's changed");
    }
  }

  const int32_t number = int32_t(uint32_t(data[0]) * 0x01010101u) ^ int32_t(valueSize);
  ini.WriteInteger(section, key, number);
  check(IniFile(path).ReadInteger(section, key, 0) == number, "an integer does not read back");
  return 0;
}
