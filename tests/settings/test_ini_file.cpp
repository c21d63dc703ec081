// The INI file: reading, writing in place, and failed writes.
#include <QtTest>

#include "base/codec.h"
#include "base/command_error.h"
#include "ini_fixture.h"
#include "settings/ini_file.h"

// Qt Test class: each slot with a _data partner runs once per row that partner adds, and
// QTEST_GUILESS_MAIN at the end runs every private slot in declaration order.
class TestIniFile : public QObject {
  Q_OBJECT
 private slots:
  void readString_data();
  void readString();
  void readInteger_data();
  void readInteger();
  void write_data();
  void write();
  void roundTripsJapaneseBytes();
  void failedWrite_data();
  void failedWrite();
  void utf16WithCharactersCp932LacksIsNotWritten();
  void oneObjectReadsTheFileOnce();
  void largeFile_data();
  void largeFile();
  void fileCutShorterAfterTheRead();
};

namespace {
// Row value meaning the file does not exist; IniFixture::put removes any file and writes nothing
// for it, and bytes() gives it back when no file is there.
const OptionalBytes NoFile = std::nullopt;
// The three-byte UTF-8 byte-order mark; rows check that reads skip it and that writes keep it at
// the front.
const QByteArray Bom = "\xEF\xBB\xBF";

// A literal's bytes, zero bytes included.
template <std::size_t N>
QByteArray raw(const char (&s)[N]) {
  // The length is given explicitly so embedded zero bytes survive, and N - 1 drops the literal's
  // terminating zero; raw("ab\0cd") gives 5 bytes, where the plain const char* constructor would
  // stop after "ab".
  return QByteArray(s, N - 1);
}

// UTF-16 with its byte-order mark, as editors save "Unicode" text.
QByteArray utf16(const char* utf8, bool bigEndian = false) {
  // FF FE marks little-endian and FE FF big-endian; every code unit after it is written as two
  // bytes in that order.
  QByteArray out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  // Iterating a QString yields UTF-16 code units, so a character beyond U+FFFF such as U+1F600
  // arrives as two surrogate units and the output is real UTF-16.
  for (const QChar ch : QString::fromUtf8(utf8)) {
    const char16_t c = ch.unicode();
    // The unit is split into its two bytes: 'A' (0x0041) gives lo 0x41 and hi 0x00, written 41 00
    // little-endian or 00 41 big-endian.
    const char lo = char(c & 0xFF), hi = char(c >> 8);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}
}

// Columns: the file's bytes (NoFile for no file), the key looked up in [User], and what ReadString
// must return.
void TestIniFile::readString_data() {
  QTest::addColumn<OptionalBytes>("file");
  QTest::addColumn<QByteArray>("key");
  QTest::addColumn<QByteArray>("expected");
  // Every row reads key of section "User" with the default "DEF".

  const QByteArray user = "[Form]\r\nTop=5\r\n[User]\r\nHostAddress=10.0.0.1\r\nUserName=Nodu\r\n";
  QTest::newRow("missing file") << NoFile << QByteArray("UserName") << QByteArray("DEF");
  QTest::newRow("empty file") << OptionalBytes("") << QByteArray("UserName") << QByteArray("DEF");
  QTest::newRow("present") << OptionalBytes(user) << QByteArray("UserName") << QByteArray("Nodu");
  QTest::newRow("missing key") << OptionalBytes(user) << QByteArray("Port") << QByteArray("DEF");
  QTest::newRow("key of another section")
      << OptionalBytes(user) << QByteArray("Top") << QByteArray("DEF");
  QTest::newRow("missing section")
      << OptionalBytes("[Form]\r\nUserName=x\r\n") << QByteArray("UserName") << QByteArray("DEF");
  // The key's presence, not its value, decides: an empty value is returned as empty instead of the
  // default.
  QTest::newRow("empty value is not the default")
      << OptionalBytes("[User]\r\nUserName=\r\n") << QByteArray("UserName") << QByteArray("");
  // Trimming removes the blanks and leaves an empty value, still not the default.
  QTest::newRow("blank value is empty")
      << OptionalBytes("[User]\r\nUserName=   \r\n") << QByteArray("UserName") << QByteArray("");
  QTest::newRow("letter case of section and key")
      << OptionalBytes("[uSER]\r\nUSERNAME=Nodu\r\n") << QByteArray("UserName") << QByteArray("Nodu");
  // Spaces and tabs around the brackets, the section name, the key and the value are trimmed; the
  // blank inside "a b" stays.
  QTest::newRow("blanks around names and value")
      << OptionalBytes("  [ User ]  \r\n \t UserName \t=  a b \t\r\n") << QByteArray("UserName")
      << QByteArray("a b");
  QTest::newRow("LF line ends")
      << OptionalBytes("[Form]\nTop=5\n[User]\nUserName=Nodu\n") << QByteArray("UserName")
      << QByteArray("Nodu");
  QTest::newRow("last line without line end")
      << OptionalBytes("[User]\r\nUserName=Nodu") << QByteArray("UserName") << QByteArray("Nodu");
  // Only the first '=' splits name from value, so the rest of the line, later '=' included, is the
  // value.
  QTest::newRow("equals sign in value")
      << OptionalBytes("[User]\r\nUserName=a=b\r\n") << QByteArray("UserName") << QByteArray("a=b");
  QTest::newRow("quotes kept")
      << OptionalBytes("[User]\r\nUserName=\"x\"\r\n") << QByteArray("UserName") << QByteArray("\"x\"");
  // With the key twice in one section, the first line wins.
  QTest::newRow("first of two keys")
      << OptionalBytes("[User]\r\nUserName=one\r\nUserName=two\r\n") << QByteArray("UserName")
      << QByteArray("one");
  // Only the text before a line's first '=' is its name: "xUserName", "Name" and "u=3
  // UserName=4"'s "u" do not match, while the trimmed, case-folded "username" of the last line
  // does.
  QTest::newRow("the name inside other lines is no key")
      << OptionalBytes("[User]\r\nxUserName=1\r\nName=UserName=2\r\n u=3 UserName=4\r\n\t username =five\r\n")
      << QByteArray("UserName") << QByteArray("five");
  // A header line, even with blanks around it, ends [User], so the UserName below it belongs to
  // [Other].
  QTest::newRow("key of the next section")
      << OptionalBytes("[User]\r\nPort=1\r\n [Other] \r\nUserName=x\r\n") << QByteArray("UserName")
      << QByteArray("DEF");
  // "[Other" lacks its ']' and so does not end [User]; the key after it is still found there.
  QTest::newRow("bracket without its close is no section")
      << OptionalBytes("[User]\r\n[Other\r\nUserName=Nodu\r\n") << QByteArray("UserName")
      << QByteArray("Nodu");
  QTest::newRow("comment is no key")
      << OptionalBytes("[User]\r\n;UserName=x\r\n") << QByteArray("UserName") << QByteArray("DEF");
  // Keys above the first header belong to no section and are not found in [User].
  QTest::newRow("key before any section")
      << OptionalBytes("UserName=x\r\n[User]\r\n") << QByteArray("UserName") << QByteArray("DEF");
  QTest::newRow("Japanese bytes unchanged")
      << OptionalBytes("[User]\r\nUserName=" + sjis("ソ表能　太郎") + "\r\n") << QByteArray("UserName")
      << sjis("ソ表能　太郎");
  // Values of 8-bit files are returned as raw bytes with no decoding, so even an invalid
  // lead/trail sequence comes back as is.
  QTest::newRow("invalid CP932 bytes unchanged")
      << OptionalBytes("[User]\r\nUserName=\x81\xFF\x82\r\n") << QByteArray("UserName")
      << QByteArray("\x81\xFF\x82");
  QTest::newRow("2047 bytes kept")
      << OptionalBytes("[User]\r\nUserName=" + QByteArray(2047, 'a') + "\r\n") << QByteArray("UserName")
      << QByteArray(2047, 'a');
  // Values are capped at 2047 bytes: 2047 'a' plus "bcd" is 2050 bytes, cut back to the 2047 'a'.
  QTest::newRow("longer value cut to 2047 bytes")
      << OptionalBytes("[User]\r\nUserName=" + QByteArray(2047, 'a') + "bcd\r\n")
      << QByteArray("UserName") << QByteArray(2047, 'a');
  QTest::newRow("zero byte ends the value")
      << OptionalBytes(raw("[User]\r\nUserName=ab\0cd\r\n")) << QByteArray("UserName")
      << QByteArray("ab");
  // The zero byte ends the value first and trimming follows, so "ab " becomes "ab".
  QTest::newRow("blanks before a zero byte")
      << OptionalBytes(raw("[User]\r\nUserName=ab \0 cd\r\n")) << QByteArray("UserName")
      << QByteArray("ab");
  QTest::newRow("CR line ends")
      << OptionalBytes("[Form]\rTop=5\r[User]\rUserName=Nodu\rPort=1\r") << QByteArray("UserName")
      << QByteArray("Nodu");
  // The extra CR before LF does not end up in the value: "Nodu" comes back without a trailing CR.
  QTest::newRow("CR CR LF line ends")
      << OptionalBytes("[User]\r\r\nUserName=Nodu\r\r\nPort=1\r\r\n") << QByteArray("UserName")
      << QByteArray("Nodu");
  QTest::newRow("lone CR at the end")
      << OptionalBytes("[User]\r\nUserName=Nodu\r") << QByteArray("UserName") << QByteArray("Nodu");
  QTest::newRow("line ends mixed")
      << OptionalBytes("[Form]\nTop=5\r[User]\r\nHostAddress=h\rUserName=Nodu\n")
      << QByteArray("UserName") << QByteArray("Nodu");
  QTest::newRow("UTF-8 byte-order mark")
      << OptionalBytes(Bom + "[User]\r\nUserName=Nodu\r\n") << QByteArray("UserName")
      << QByteArray("Nodu");
  // A UTF-16 file is read as text and its values are returned as the sjis bytes of the same text,
  // for both byte orders.
  QTest::newRow("UTF-16 little-endian")
      << OptionalBytes(utf16("[User]\r\nUserName=ソ表　太郎\r\n")) << QByteArray("UserName")
      << sjis("ソ表　太郎");
  QTest::newRow("UTF-16 big-endian")
      << OptionalBytes(utf16("[User]\r\nUserName=ソ表　太郎\r\n", true)) << QByteArray("UserName")
      << sjis("ソ表　太郎");
  // A character CP932 cannot hold becomes one '?', although UTF-16 stores U+1F600 as two units.
  QTest::newRow("UTF-16 character CP932 lacks")
      << OptionalBytes(utf16("[User]\r\nUserName=a\U0001F600b\r\n")) << QByteArray("UserName")
      << QByteArray("a?b");
}

void TestIniFile::readString() {
  QFETCH(OptionalBytes, file);
  QFETCH(QByteArray, key);
  QFETCH(QByteArray, expected);
  IniFixture fx;
  fx.put(file);
  // The default "DEF" differs from every expected value found in a file, so each row tells a
  // missing key apart from an empty one.
  QCOMPARE(IniFile(fx.path).ReadString("User", key, "DEF"), expected);
  QCOMPARE(fx.bytes(), file);  // reading creates and changes nothing
}

void TestIniFile::readInteger_data() {
  QTest::addColumn<OptionalBytes>("file");
  QTest::addColumn<int>("expected");
  // Every row reads "Port" of "User" with the default 1000.

  QTest::newRow("missing file") << NoFile << 1000;
  QTest::newRow("number") << OptionalBytes("[User]\r\nPort=2001\r\n") << 2001;
  QTest::newRow("blanks around") << OptionalBytes("[User]\r\nPort =  2001  \r\n") << 2001;
  QTest::newRow("negative") << OptionalBytes("[User]\r\nPort=-8\r\n") << -8;
  QTest::newRow("empty") << OptionalBytes("[User]\r\nPort=\r\n") << 1000;
  QTest::newRow("letters") << OptionalBytes("[User]\r\nPort=abc\r\n") << 1000;
  // 2147483648 is one more than the largest 32-bit int, so the value is rejected and the default
  // comes back.
  QTest::newRow("beyond 32 bits") << OptionalBytes("[User]\r\nPort=2147483648\r\n") << 1000;
  QTest::newRow("dollar hex") << OptionalBytes("[User]\r\nPort=$7D1\r\n") << 2001;
  // Both "$" and "0x" prefixes read as hex: 0x7D1 is 7·256 + 13·16 + 1 = 2001.
  QTest::newRow("0x hex") << OptionalBytes("[User]\r\nPort=0x7D1\r\n") << 2001;
  // As with strings, the zero byte ends the value, so "junk" is never parsed.
  QTest::newRow("zero byte after the digits")
      << OptionalBytes(raw("[User]\r\nPort=2001\0junk\r\n")) << 2001;
  QTest::newRow("CR line ends") << OptionalBytes("[User]\rPort=2001\r") << 2001;
  QTest::newRow("CR CR LF line ends") << OptionalBytes("[User]\r\r\nPort=2001\r\r\n") << 2001;
  QTest::newRow("lone CR at the end") << OptionalBytes("[User]\r\nPort=2001\r") << 2001;
  QTest::newRow("UTF-8 byte-order mark") << OptionalBytes(Bom + "[User]\r\nPort=2001\r\n") << 2001;
}

void TestIniFile::readInteger() {
  QFETCH(OptionalBytes, file);
  QFETCH(int, expected);
  IniFixture fx;
  fx.put(file);
  QCOMPARE(IniFile(fx.path).ReadInteger("User", "Port", 1000), expected);
}

// Columns: the file before, the section, key and value passed to WriteString, and the exact file
// bytes after it.
void TestIniFile::write_data() {
  QTest::addColumn<OptionalBytes>("before");
  QTest::addColumn<QByteArray>("section");
  QTest::addColumn<QByteArray>("key");
  QTest::addColumn<QByteArray>("value");
  QTest::addColumn<QByteArray>("after");

  QTest::newRow("new file gets CRLF")
      << NoFile << QByteArray("Form") << QByteArray("Top") << QByteArray("20")
      << QByteArray("[Form]\r\nTop=20\r\n");
  QTest::newRow("empty file gets CRLF")
      << OptionalBytes("") << QByteArray("Form") << QByteArray("Top") << QByteArray("20")
      << QByteArray("[Form]\r\nTop=20\r\n");
  QTest::newRow("replaced where it stands")
      << OptionalBytes("[User]\r\nPort=1000\r\nUserName=a\r\n") << QByteArray("User")
      << QByteArray("Port") << QByteArray("1001") << QByteArray("[User]\r\nPort=1001\r\nUserName=a\r\n");
  // The matched line is rewritten whole as "Top=7", with the key spelled as passed, while the
  // header keeps its "[form]" spelling.
  QTest::newRow("replaced whatever its case and blanks")
      << OptionalBytes("[form]\r\n  TOP = 5 \r\nLeft=1\r\n") << QByteArray("Form") << QByteArray("Top")
      << QByteArray("7") << QByteArray("[form]\r\nTop=7\r\nLeft=1\r\n");
  // A new key goes after the section's last line that is not blank, so the empty line separating
  // [Form] from [User] stays after it.
  QTest::newRow("added at the end of its section")
      << OptionalBytes("[Form]\r\nTop=1\r\n\r\n[User]\r\nPort=1\r\n") << QByteArray("Form")
      << QByteArray("Left") << QByteArray("2")
      << QByteArray("[Form]\r\nTop=1\r\nLeft=2\r\n\r\n[User]\r\nPort=1\r\n");
  // Lines of only spaces and tabs count as blank and stay after the inserted key.
  QTest::newRow("added before the blank lines that end the file")
      << OptionalBytes("[Form]\r\nTop=1\r\n \t \r\n\r\n") << QByteArray("Form") << QByteArray("Left")
      << QByteArray("2") << QByteArray("[Form]\r\nTop=1\r\nLeft=2\r\n \t \r\n\r\n");
  QTest::newRow("added to an empty section")
      << OptionalBytes("[User]\r\n[Form]\r\n") << QByteArray("User") << QByteArray("Port")
      << QByteArray("1") << QByteArray("[User]\r\nPort=1\r\n[Form]\r\n");
  // A missing section is appended, header and key, after everything already in the file, comments
  // included.
  QTest::newRow("section added at the end")
      << OptionalBytes("; mine\r\n[Form]\r\nTop=1\r\n") << QByteArray("User") << QByteArray("Port")
      << QByteArray("5") << QByteArray("; mine\r\n[Form]\r\nTop=1\r\n[User]\r\nPort=5\r\n");
  // New lines take the file's line end: an LF file gets LF lines, not CR LF.
  QTest::newRow("LF file stays LF")
      << OptionalBytes("[Form]\nTop=1\n") << QByteArray("User") << QByteArray("Port")
      << QByteArray("5") << QByteArray("[Form]\nTop=1\n[User]\nPort=5\n");
  // The unterminated last line first gets a line end, then the new key is added after it.
  QTest::newRow("last line without line end")
      << OptionalBytes("[Form]\r\nTop=1") << QByteArray("Form") << QByteArray("Left")
      << QByteArray("2") << QByteArray("[Form]\r\nTop=1\r\nLeft=2\r\n");
  // Only the matched line changes; its own LF end, the other lines' CR LF, and the unterminated
  // "noise" stay byte for byte.
  QTest::newRow("other lines kept byte for byte")
      << OptionalBytes("x\r\n[User]\r\n;comment\r\nFoo = bar \r\nUserName=x\nBaz=1\r\nnoise")
      << QByteArray("User") << QByteArray("UserName") << QByteArray("y")
      << QByteArray("x\r\n[User]\r\n;comment\r\nFoo = bar \r\nUserName=y\nBaz=1\r\nnoise");
  QTest::newRow("empty value")
      << OptionalBytes("[User]\r\nUserName=Nodu\r\n") << QByteArray("User") << QByteArray("UserName")
      << QByteArray("") << QByteArray("[User]\r\nUserName=\r\n");
  // The value is cut at its first line break, so the text after it cannot become a new section or
  // key in the file.
  QTest::newRow("value stops at a line break")
      << OptionalBytes("[User]\r\n") << QByteArray("User") << QByteArray("UserName")
      << QByteArray("a\r\n[Form]\r\nTop=5") << QByteArray("[User]\r\nUserName=a\r\n");
  // Of two sections with the same name, only the first is searched and changed.
  QTest::newRow("first of two sections")
      << OptionalBytes("[User]\r\nPort=1\r\n[User]\r\nPort=2\r\n") << QByteArray("User")
      << QByteArray("Port") << QByteArray("3") << QByteArray("[User]\r\nPort=3\r\n[User]\r\nPort=2\r\n");
  QTest::newRow("value stops at a zero byte")
      << OptionalBytes("[User]\r\n") << QByteArray("User") << QByteArray("UserName")
      << raw("ab\0cd") << QByteArray("[User]\r\nUserName=ab\r\n");
  QTest::newRow("CR file: replaced where it stands")
      << OptionalBytes("[User]\rPort=1\rUserName=a\r") << QByteArray("User") << QByteArray("Port")
      << QByteArray("2") << QByteArray("[User]\rPort=2\rUserName=a\r");
  QTest::newRow("CR file: added lines end in CR")
      << OptionalBytes("[Form]\rTop=1\r") << QByteArray("User") << QByteArray("Port")
      << QByteArray("5") << QByteArray("[Form]\rTop=1\r[User]\rPort=5\r");
  QTest::newRow("CR file: added to its section")
      << OptionalBytes("[User]\rPort=1\r\r[Form]\r") << QByteArray("User") << QByteArray("UserName")
      << QByteArray("x") << QByteArray("[User]\rPort=1\rUserName=x\r\r[Form]\r");
  // CR CR LF is treated as one line end, both when matching and when ending the added line.
  QTest::newRow("CR CR LF file keeps its line ends")
      << OptionalBytes("[User]\r\r\nPort=1\r\r\n") << QByteArray("User") << QByteArray("UserName")
      << QByteArray("x") << QByteArray("[User]\r\r\nPort=1\r\r\nUserName=x\r\r\n");
  QTest::newRow("lone CR at the end: replaced, CR kept")
      << OptionalBytes("[User]\r\nPort=1\r") << QByteArray("User") << QByteArray("Port")
      << QByteArray("2") << QByteArray("[User]\r\nPort=2\r");
  QTest::newRow("UTF-8 byte-order mark kept")
      << OptionalBytes(Bom + "[User]\r\nPort=1\r\n") << QByteArray("User") << QByteArray("Port")
      << QByteArray("2") << QByteArray(Bom + "[User]\r\nPort=2\r\n");
  // A file holding only the mark counts as empty, gets CR LF lines, and keeps the mark in front.
  QTest::newRow("UTF-8 byte-order mark alone")
      << OptionalBytes(Bom) << QByteArray("Form") << QByteArray("Top") << QByteArray("20")
      << QByteArray(Bom + "[Form]\r\nTop=20\r\n");
  // Writing to a UTF-16 file rewrites all of it as sjis bytes without a byte-order mark, the
  // untouched comment line too.
  QTest::newRow("UTF-16 file converted whole")
      << OptionalBytes(utf16("; 設定\r\n[User]\r\nPort=1\r\nUserName=太郎\r\n"))
      << QByteArray("User") << QByteArray("Port") << QByteArray("2")
      << sjis("; 設定\r\n[User]\r\nPort=2\r\nUserName=太郎\r\n");
  QTest::newRow("UTF-16 big-endian file converted whole")
      << OptionalBytes(utf16("[Form]\nTop=1\n", true)) << QByteArray("User") << QByteArray("Port")
      << QByteArray("2") << QByteArray("[Form]\nTop=1\n[User]\nPort=2\n");
}

// Every row gets its own temporary directory and a new IniFile, and the whole file is compared
// afterwards.
void TestIniFile::write() {
  QFETCH(OptionalBytes, before);
  QFETCH(QByteArray, section);
  QFETCH(QByteArray, key);
  QFETCH(QByteArray, value);
  QFETCH(QByteArray, after);
  IniFixture fx;
  fx.put(before);
  IniFile(fx.path).WriteString(section, key, value);
  QCOMPARE(fx.bytes(), OptionalBytes(after));
}

void TestIniFile::roundTripsJapaneseBytes() {
  IniFixture fx;
  IniFile ini(fx.path);
  // "ソ" and "表" end in 0x5C, the backslash byte.
  const QByteArray name = sjis("ソ表　ﾎﾟｰﾄ") + "\x81";  // a lone lead byte at the end too
  ini.WriteString("User", "UserName", name);
  ini.WriteInteger("User", "Port", -8);
  // INT32_MIN is written as "-2147483648", whose magnitude no positive int can hold, and reads
  // back unchanged.
  ini.WriteInteger("User", "Low", INT32_MIN);
  QCOMPARE(ini.ReadString("User", "UserName", ""), name);
  QCOMPARE(ini.ReadInteger("User", "Port", 0), -8);
  QCOMPARE(ini.ReadInteger("User", "Low", 0), INT32_MIN);
  QCOMPARE(fx.bytes(),
           OptionalBytes("[User]\r\nUserName=" + name + "\r\nPort=-8\r\nLow=-2147483648\r\n"));
}

// Three paths where writing must fail: below a regular file, in a directory that does not exist,
// and a path that is itself a directory.
void TestIniFile::failedWrite_data() {
  QTest::addColumn<QString>("where");
  QTest::newRow("parent is a file") << QStringLiteral("blocker/Palvo.ini");
  QTest::newRow("missing directory") << QStringLiteral("missing/Palvo.ini");
  QTest::newRow("path is a directory") << QStringLiteral("dir");
}

void TestIniFile::failedWrite() {
  QFETCH(QString, where);
  // Each row builds its own tree: a regular file "blocker" holding one section, and a directory
  // "dir" with "inside" in it.
  QTemporaryDir dir;
  {
    QFile blocker(dir.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("[User]\r\nPort=1\r\n");
  }
  QVERIFY(QDir(dir.path()).mkpath("dir/inside"));
  const QString path = dir.filePath(where);

  IniFile ini(path);
  try {
    // WriteInteger must throw CommandError here; QFAIL is reached only if it returns normally.
    ini.WriteInteger("User", "Port", 2);
    QFAIL("the write did not fail");
  } catch (const CommandError& e) {
    // The message is the path in UTF-8 followed by a fixed sjis suffix, the same for all three
    // cases.
    QCOMPARE(e.message(), path.toUtf8() + sjis(" に書き込めません"));
  }
  // Nothing in the way was touched, and nothing was left behind.
  QFile blocker(dir.filePath("blocker"));
  QVERIFY(blocker.open(QIODevice::ReadOnly));
  QCOMPARE(blocker.readAll(), QByteArray("[User]\r\nPort=1\r\n"));
  // Hidden entries are listed too, so any file the failed write left beside the target, or a
  // created "missing" directory, would show up here.
  QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
           QStringList({"blocker", "dir"}));
  // "dir" and its content survive, so the write neither removed nor replaced the directory at the
  // target path.
  QVERIFY(QFileInfo(dir.filePath("dir/inside")).isDir());
  // A read of the same path just gives the default.
  QCOMPARE(ini.ReadInteger("User", "Port", 1000), 1000);
}

void TestIniFile::utf16WithCharactersCp932LacksIsNotWritten() {
  // Converting would turn the emoji into "?"; appending 8-bit lines would
  // mix two encodings. Neither happens: the write fails.
  const QByteArray before = utf16("; \U0001F600\r\n[User]\r\nPort=1\r\n");
  IniFixture fx;
  fx.put(before);
  IniFile ini(fx.path);
  // Reading works on this file even though writing it is refused.
  QCOMPARE(ini.ReadInteger("User", "Port", 1000), 1);
  try {
    ini.WriteInteger("User", "Port", 2);
    QFAIL("the write did not fail");
  } catch (const CommandError& e) {
    QCOMPARE(e.message(), fx.path.toUtf8() + sjis(" に書き込めません"));
  }
  // The refused write leaves the file byte for byte as it was.
  QCOMPARE(fx.bytes(), OptionalBytes(before));
  // The object's own copy is unchanged too: Port is still 1, not 2.
  QCOMPARE(ini.ReadInteger("User", "Port", 1000), 1);
}

void TestIniFile::oneObjectReadsTheFileOnce() {
  // A command's reads and writes cost one read of the file: the object
  // works on the copy it read first (and on what its own writes made).
  IniFixture fx;
  fx.put(QByteArray("[User]\r\nPort=1\r\nUserName=a\r\n"));
  IniFile ini(fx.path);
  QCOMPARE(ini.ReadInteger("User", "Port", 0), 1);
  fx.put(QByteArray("[User]\r\nPort=9\r\nUserName=changed behind its back\r\n"));
  QCOMPARE(ini.ReadString("User", "UserName", ""), QByteArray("a"));
  ini.WriteInteger("User", "Port", 2);
  // The write is based on that copy as well, so the file's "Port=9" and changed UserName are
  // replaced by the copy with Port 2.
  QCOMPARE(fx.bytes(), OptionalBytes("[User]\r\nPort=2\r\nUserName=a\r\n"));
  // A new object reads the file afresh.
  QCOMPARE(IniFile(fx.path).ReadInteger("User", "Port", 0), 2);
}

void TestIniFile::largeFile_data() {
  QTest::addColumn<QByteArray>("start");
  QTest::newRow("plain") << QByteArray();
  QTest::newRow("byte-order mark") << Bom;
}

void TestIniFile::largeFile() {
  // Megabytes of other lines before and after the key.
  QFETCH(QByteArray, start);
  // Each pass adds a key line and a blank line, growing the block past 3 MiB, so the [User] lines
  // sit far from both ends of the file.
  QByteArray other = "[Other]\r\n";
  while (other.size() < 3 * 1024 * 1024) other += "k=v\r\n\r\n";
  // The [User] header ends in a lone CR and its Port line in CR LF, mixing line ends in mid-file.
  const QByteArray before = start + other + "[User]\rPort=1\r\n" + other;
  IniFixture fx;
  fx.put(before);
  IniFile ini(fx.path);
  QCOMPARE(ini.ReadInteger("User", "Port", 1000), 1);
  QCOMPARE(ini.ReadString("Other", "k", ""), QByteArray("v"));
  ini.WriteInteger("User", "Port", 2);
  ini.WriteString("User", "UserName", "Nodu");
  QCOMPARE(ini.ReadInteger("User", "Port", 1000), 2);
  const QByteArray after =
      start + other + "[User]\rPort=2\r\nUserName=Nodu\r\n" + other;  // the first line end: CR LF
  // QVERIFY on == reports only pass or fail, without printing the megabytes of both values as
  // QCOMPARE would on a mismatch.
  QVERIFY(fx.bytes() == OptionalBytes(after));
}

void TestIniFile::fileCutShorterAfterTheRead() {
  // An editor, or ">" in a shell, empties the file in place while a
  // command works on it: the command goes on with what it read.
  QByteArray other = "[Other]\r\n";
  while (other.size() < 4 * 1024 * 1024) other += "k=v\r\n";
  IniFixture fx;
  // About 4 MiB of [Other] lines come before [User], at the very end of the file.
  fx.put(other + "[User]\r\nPort=1\r\n");
  IniFile ini(fx.path);
  QCOMPARE(ini.ReadInteger("User", "Port", 1000), 1);
  QFile file(fx.path);
  // Opening with Truncate empties the same file in place at the same path after the first read.
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.close();
  QCOMPARE(ini.ReadString("Other", "k", ""), QByteArray("v"));
  QCOMPARE(ini.ReadInteger("User", "Port", 1000), 1);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "test_ini_file.moc"
