#pragma once
// An INI file on disk, read and written the way Windows' private-profile
// functions do it, as the original program's files were written:
//
// - "[Section]" lines open sections; "key=value" lines inside them hold
//   values. Section and key names match without regard to ASCII letter
//   case; blanks (space, tab) around names and values are ignored. Lines
//   whose first non-blank byte is ";" are comments. The first section and
//   the first key of a name count; later duplicates are left alone.
// - Values are raw bytes (CP932), neither converted nor quoted. A value
//   read is cut to its first 2047 bytes.
// - Writing replaces a key's line where it stands, adds a missing key after
//   the last line of its section and a missing section at the end of the
//   file. Every other line, and every line end, stays byte for byte. A file
//   keeps the line ends it has (CRLF or LF); a new file gets CRLF.
//
// Nothing is kept open or cached: each call reads the file afresh, and each
// write replaces the whole file atomically (a temporary file beside it, then
// a rename), so a failed write leaves the former file whole. A failed write
// throws CommandError "<path> に書き込めません".
#include <QByteArray>
#include <QString>

#include <cstdint>

class IniFile {
 public:
  // The longest value a read gives back, in bytes.
  static constexpr qsizetype MaxValueBytes = 2047;

  explicit IniFile(QString path);
  const QString& path() const { return path_; }

  // The value of a key, or def when the file, the section or the key is
  // missing. A key present with an empty value gives the empty text.
  QByteArray ReadString(const QByteArray& section, const QByteArray& key,
                        const QByteArray& def) const;
  // The value converted by StrToInt; def when missing, empty or not a number.
  int32_t ReadInteger(const QByteArray& section, const QByteArray& key, int32_t def) const;

  // A value holding a line break (or a zero byte) cannot be stored on one
  // line: only the part before it is written, which is what a read gives
  // back anyway.
  void WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value);
  // Signed decimal: "-8", "1000".
  void WriteInteger(const QByteArray& section, const QByteArray& key, int32_t value);

 private:
  [[noreturn]] void failWrite() const;

  QString path_;
};
