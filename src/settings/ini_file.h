#pragma once
// An INI file on disk, read and written the way Windows' private-profile
// functions do it, so that files written by Windows programs read the same:
//
// - "[Section]" lines open sections; "key=value" lines inside them hold
//   values. Section and key names match without regard to ASCII letter
//   case; blanks (space, tab) around names and values are ignored. Lines
//   whose first non-blank byte is ";" are comments. The first section and
//   the first key of a name count; later duplicates are left alone.
// - A line ends at CR LF, LF or a lone CR (and at CR CR LF, which some
//   editors write), so a line never holds a CR or LF byte.
// - Values are raw bytes (CP932), neither converted nor quoted. A value
//   read ends before its first zero byte and is cut to its first 2047 bytes.
// - Writing replaces a key's line where it stands, adds a missing key after
//   the last line of its section and a missing section at the end of the
//   file. Every other line, and every line end, stays byte for byte. Added
//   lines end the way the file's first line does; a new file gets CR LF.
// - A UTF-8 byte-order mark at the start is skipped when reading and kept
//   when writing. A file with a UTF-16 byte-order mark is read as its CP932
//   text; the first write replaces it with that 8-bit text whole, or fails
//   when a character in it has no CP932 form, so a file never ends up with
//   lines in two encodings and no text of the player's is lost.
//
// One object reads the file at most once, at its first call, and works on
// that copy: a command that reads or writes several keys costs one read.
// Only a regular file of at most MaxFileBytes is read; anything else there
// (a FIFO, a link to a device, a larger file) counts as unreadable: every
// read gives its default and a write fails, so it is never replaced. The
// read never waits for a writer, and a file cut shorter while it is read
// gives what was there. Each write still replaces the whole file
// atomically (a temporary file beside it, then a rename), so a failed
// write leaves the former file whole. A failed write throws CommandError
// "<path> に書き込めません" and leaves the object as it was. Nothing
// outlives the object.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

class IniFile {
 public:
  // The longest value a read gives back, in bytes.
  static constexpr qsizetype MaxValueBytes = 2047;
  // The largest file read: a settings file is a few lines long.
  static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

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
  // The file as this object read it, or as its last write left it.
  struct Content {
    bool exists = false;      // false: no file, every read gives its default
    bool readable = true;     // false: there but unreadable; a write must not replace it
    bool convertible = true;  // false: UTF-16 text with characters CP932 lacks
    QByteArray data;          // the 8-bit text, after a UTF-8 byte-order mark
    qsizetype textStart = 0;  // where the text starts: past the mark, if any
  };
  const Content& content() const;
  [[noreturn]] void failWrite() const;

  QString path_;
  mutable std::optional<Content> content_;
};
