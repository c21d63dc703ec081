// Loading at window creation, Save, the hidden re-read and SyncFromLabels.
#include <QCoreApplication>
#include <QDir>
#include <QtTest>

#include "base/codec.h"
#include "base/command_error.h"
#include "fake_settings_window.h"
#include "ini_fixture.h"
#include "settings/settings_file.h"

class TestSettingsCommands : public QObject {
  Q_OBJECT
 private slots:
  void formCreate_data();
  void formCreate();
  void formCreateResetsGameAndLink();
  void save_data();
  void save();
  void saveThenLoadGivesTheSameValues();
  void failedSaveChangesNothing();
  void reReadWithoutFile();
  void reReadFromFile();
  void syncFromLabels_data();
  void syncFromLabels();
  void path();
};

void TestSettingsCommands::formCreate_data() {
  // An OptionalBytes with no value stands for no Palvo.ini at all, as the "no file" row shows;
  // otherwise it holds the file's exact bytes.
  QTest::addColumn<OptionalBytes>("file");
  QTest::addColumn<int>("top");
  QTest::addColumn<int>("left");
  QTest::addColumn<QByteArray>("host");
  QTest::addColumn<int>("port");
  QTest::addColumn<QByteArray>("name");

  QTest::newRow("no file") << OptionalBytes() << 20 << 20 << QByteArray("127.0.0.1") << 1000
                           << QByteArray();
  QTest::newRow("every key")
      << OptionalBytes("[Form]\r\nTop=300\r\nLeft=400\r\n[User]\r\nHostAddress=192.168.1.5\r\n"
                       "Port=2001\r\nUserName=" + sjis("太郎") + "\r\n")
      << 300 << 400 << QByteArray("192.168.1.5") << 2001 << sjis("太郎");
  // Top and Left are used as read, with no clamping to the screen: -500 and 99999 reach the window
  // unchanged.
  QTest::newRow("off-screen position used unchanged")
      << OptionalBytes("[Form]\nTop=-500\nLeft=99999\n") << -500 << 99999 << QByteArray("127.0.0.1")
      << 1000 << QByteArray();
  // A text key that is present but empty gives an empty text, not the default address or name.
  QTest::newRow("empty texts are not defaults")
      << OptionalBytes("[User]\r\nHostAddress=\r\nUserName=\r\n") << 20 << 20 << QByteArray() << 1000
      << QByteArray();
  // Integers follow another rule: an empty value counts as missing and the default is used.
  QTest::newRow("empty integers are defaults")
      << OptionalBytes("[Form]\r\nTop=\r\nLeft=\r\n[User]\r\nPort=\r\n") << 20 << 20
      << QByteArray("127.0.0.1") << 1000 << QByteArray();
  QTest::newRow("port of letters")
      << OptionalBytes("[User]\r\nPort=abc\r\n") << 20 << 20 << QByteArray("127.0.0.1") << 1000
      << QByteArray();
  // 4294968296 is 2^32 + 1000 and does not fit in 32 bits; the row expects the port 1000.
  QTest::newRow("port beyond 32 bits")
      << OptionalBytes("[User]\r\nPort=4294968296\r\n") << 20 << 20 << QByteArray("127.0.0.1") << 1000
      << QByteArray();
  // The 0x prefix is read as hexadecimal: 7*256 + 13*16 + 1 = 2001.
  QTest::newRow("port in hexadecimal")
      << OptionalBytes("[User]\r\nPort=0x7D1\r\n") << 20 << 20 << QByteArray("127.0.0.1") << 2001
      << QByteArray();
  // Loading has no port range check: 70000 is stored as read.
  QTest::newRow("port beyond 65535 kept")
      << OptionalBytes("[User]\r\nPort=70000\r\n") << 20 << 20 << QByteArray("127.0.0.1") << 70000
      << QByteArray();
  // The explicit length 32 (8 + 9 + 4 + 1 + 8 + 2) keeps the zero byte and everything after it in
  // the file; the name read stops at the zero and is just Nodu.
  QTest::newRow("zero byte ends the name")
      << OptionalBytes(QByteArray("[User]\r\nUserName=Nodu\0<u>x</u>\r\n", 32)) << 20 << 20
      << QByteArray("127.0.0.1") << 1000 << QByteArray("Nodu");
  // Lone CR line ends separate lines just as CRLF does.
  QTest::newRow("CR line ends")
      << OptionalBytes("[Form]\rTop=300\rLeft=400\r[User]\rHostAddress=h\rPort=2001\rUserName=Nodu\r")
      << 300 << 400 << QByteArray("h") << 2001 << QByteArray("Nodu");
  // A leading UTF-8 byte-order mark does not hide the first section header.
  QTest::newRow("UTF-8 byte-order mark")
      << OptionalBytes("\xEF\xBB\xBF[Form]\r\nTop=300\r\nLeft=400\r\n") << 300 << 400
      << QByteArray("127.0.0.1") << 1000 << QByteArray();
}

void TestSettingsCommands::formCreate() {
  QFETCH(OptionalBytes, file);
  QFETCH(int, top);
  QFETCH(int, left);
  QFETCH(QByteArray, host);
  QFETCH(int, port);
  QFETCH(QByteArray, name);
  IniFixture fx;
  fx.put(file);
  PlayerState state;
  FakeSettingsWindow window;

  settings::FormCreate(state, window, fx.path);

  QCOMPARE(window.top, top);
  QCOMPARE(window.left, left);
  QCOMPARE(state.HostAddress, host);
  QCOMPARE(state.Port, port);
  QCOMPARE(state.UserName, name);
  QCOMPARE(window.host, host);
  QCOMPARE(window.name, name);
  QCOMPARE(fx.bytes(), file);  // loading never writes
}

void TestSettingsCommands::formCreateResetsGameAndLink() {
  IniFixture fx;
  PlayerState state;
  // Every game and link flag is set beforehand, so the checks below show which of them FormCreate
  // clears.
  state.CardBuilt = state.LinkActive = state.MyTurn = true;
  state.GameOver = state.ReadyAnnounced = true;
  state.Role = Role::Child;
  state.OwnWins = 3;
  state.OpponentWins = 4;
  FakeSettingsWindow window;

  settings::FormCreate(state, window, fx.path);

  QVERIFY(!state.CardBuilt && !state.LinkActive && !state.MyTurn);
  QCOMPARE(state.Role, Role::None);
  QCOMPARE(state.OwnWins, 0);
  QCOMPARE(state.OpponentWins, 0);
  // These two are left to their own initial values.
  QVERIFY(state.GameOver && state.ReadyAnnounced);
}

void TestSettingsCommands::save_data() {
  QTest::addColumn<OptionalBytes>("before");
  QTest::addColumn<bool>("normal");
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<QByteArray>("after");

  // Top 110 and Left 200 are the fake window's starting position, the same values
  // reReadWithoutFile checks; Port -8 is written signed, with no range check.
  QTest::newRow("first save")
      << OptionalBytes() << true << QByteArray("Nodu")
      << QByteArray("[Form]\r\nTop=110\r\nLeft=200\r\n[User]\r\nHostAddress=10.1.2.3\r\nPort=-8\r\n"
                    "UserName=Nodu\r\n");
  // With window.normal false, no [Form] section is written at all.
  QTest::newRow("first save minimized")
      << OptionalBytes() << false << QByteArray("Nodu")
      << QByteArray("[User]\r\nHostAddress=10.1.2.3\r\nPort=-8\r\nUserName=Nodu\r\n");
  // Keys already in a section are rewritten in place and missing ones are appended at the
  // section's end, so Port stays first with HostAddress and UserName after it; the stored Top and
  // Left stay as they were.
  QTest::newRow("minimized keeps the stored position")
      << OptionalBytes("[Form]\r\nTop=1\r\nLeft=2\r\n[User]\r\nPort=5\r\n") << false << QByteArray("Nodu")
      << QByteArray("[Form]\r\nTop=1\r\nLeft=2\r\n[User]\r\nPort=-8\r\nHostAddress=10.1.2.3\r\n"
                    "UserName=Nodu\r\n");
  // Comment lines, unknown keys and other sections pass through; new keys go after the section's
  // last key line, before the blank line, using the file's LF line ends.
  QTest::newRow("comments and other keys kept")
      << OptionalBytes("; Palvo\n[User]\nUserName=old\nColour=red\n\n[Form]\nLeft=2\nWidth=9\n[Other]\nA=1\n")
      << true << QByteArray("Nodu")
      << QByteArray("; Palvo\n[User]\nUserName=Nodu\nColour=red\nHostAddress=10.1.2.3\nPort=-8\n\n"
                    "[Form]\nLeft=200\nWidth=9\nTop=110\n[Other]\nA=1\n");
  // New lines reuse the file's lone-CR ending, and the existing [User] section is found rather
  // than added a second time.
  QTest::newRow("CR line ends kept, no second section")
      << OptionalBytes("[Form]\rTop=1\rLeft=2\r[User]\rPort=5\r") << true << QByteArray("Nodu")
      << QByteArray("[Form]\rTop=110\rLeft=200\r[User]\rPort=-8\rHostAddress=10.1.2.3\rUserName=Nodu\r");
  // The mark stays first; the [User] section, absent before, is appended with CRLF ends.
  QTest::newRow("byte-order mark kept, no second section")
      << OptionalBytes("\xEF\xBB\xBF[Form]\r\nTop=1\r\nLeft=2\r\n") << false << QByteArray("Nodu")
      << QByteArray("\xEF\xBB\xBF[Form]\r\nTop=1\r\nLeft=2\r\n[User]\r\nHostAddress=10.1.2.3\r\n"
                    "Port=-8\r\nUserName=Nodu\r\n");
  // An empty name is still written, as an empty UserName= line.
  QTest::newRow("empty name")
      << OptionalBytes() << false << QByteArray()
      << QByteArray("[User]\r\nHostAddress=10.1.2.3\r\nPort=-8\r\nUserName=\r\n");
}

void TestSettingsCommands::save() {
  QFETCH(OptionalBytes, before);
  QFETCH(bool, normal);
  QFETCH(QByteArray, name);
  QFETCH(QByteArray, after);
  IniFixture fx;
  fx.put(before);
  PlayerState state;
  state.HostAddress = "10.1.2.3";
  state.Port = -8;
  state.UserName = name;
  FakeSettingsWindow window;
  window.normal = normal;
  window.name = "caption";  // Save goes by the state, not by the captions
  window.host = "caption";

  settings::MenuOptionSaveClick(state, window, fx.path);

  QCOMPARE(fx.bytes(), OptionalBytes(after));
}

void TestSettingsCommands::saveThenLoadGivesTheSameValues() {
  IniFixture fx;
  PlayerState saved;
  saved.UserName = sjis("ソ表能") + "\x81";  // 0x5C second bytes and a cut character
  saved.HostAddress = "localhost";
  // INT32_MIN, a negative top and a left beyond any screen push the integer formats to their edges
  // through a full write and read.
  saved.Port = INT32_MIN;
  FakeSettingsWindow window;
  window.top = -30;
  window.left = 4000;
  settings::MenuOptionSaveClick(saved, window, fx.path);

  PlayerState loaded;
  FakeSettingsWindow fresh;
  // A fresh window is used so that its own starting position cannot satisfy the position checks by
  // accident.
  settings::FormCreate(loaded, fresh, fx.path);
  QCOMPARE(loaded.UserName, saved.UserName);
  QCOMPARE(loaded.HostAddress, saved.HostAddress);
  QCOMPARE(loaded.Port, saved.Port);
  QCOMPARE(fresh.top, -30);
  QCOMPARE(fresh.left, 4000);
}

void TestSettingsCommands::failedSaveChangesNothing() {
  QTemporaryDir dir;
  // An empty regular file named blocker sits where a directory would have to be, so
  // blocker/Palvo.ini cannot be created.
  QFile blocker(dir.filePath("blocker"));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString path = dir.filePath("blocker/Palvo.ini");
  PlayerState state;
  state.UserName = "Nodu";
  state.HostAddress = "127.0.0.1";
  state.Port = 1000;
  FakeSettingsWindow window;

  try {
    settings::MenuOptionSaveClick(state, window, path);
    QFAIL("Save did not fail");
  } catch (const CommandError& e) {
    // The failure comes as a thrown CommandError whose message is the path in UTF-8 followed by
    // the CP932 text.
    QCOMPARE(e.message(), path.toUtf8() + sjis(" に書き込めません"));
  }
  // A failed Save must leave the state's values as they were and the blocker file still empty.
  QCOMPARE(state.UserName, QByteArray("Nodu"));
  QCOMPARE(state.HostAddress, QByteArray("127.0.0.1"));
  QCOMPARE(state.Port, 1000);
  QCOMPARE(QFileInfo(dir.filePath("blocker")).size(), 0);
}

void TestSettingsCommands::reReadWithoutFile() {
  IniFixture fx;
  PlayerState state;
  state.UserName = "Taro";
  state.HostAddress = "10.0.0.9";
  state.Port = 5;
  FakeSettingsWindow window;
  window.name = "Taro";
  window.host = "10.0.0.9";

  settings::MenuReadClick(state, window, fx.path);

  QCOMPARE(state.UserName, QByteArray("Nodu"));
  QCOMPARE(state.HostAddress, QByteArray("127.0.0.1"));
  QCOMPARE(state.Port, 1000);
  QCOMPARE(window.name, QByteArray("Nodu"));
  QCOMPARE(window.host, QByteArray("10.0.0.9"));  // the address caption is left alone
  QCOMPARE(window.top, 110);                      // and so is the position
  QCOMPARE(window.left, 200);
  // The re-read creates no file.
  QVERIFY(!fx.bytes());

  // With a name shown, the next sync brings the earlier address back.
  settings::SyncFromLabels(state, window);
  QCOMPARE(state.UserName, QByteArray("Nodu"));
  QCOMPARE(state.HostAddress, QByteArray("10.0.0.9"));
}

void TestSettingsCommands::reReadFromFile() {
  IniFixture fx;
  fx.put(QByteArray("[Form]\r\nTop=1\r\nLeft=2\r\n[User]\r\nHostAddress=h\r\nPort=7\r\nUserName=\r\n"));
  PlayerState state;
  FakeSettingsWindow window;

  settings::MenuReadClick(state, window, fx.path);

  QCOMPARE(state.UserName, QByteArray());  // present and empty: not "Nodu"
  QCOMPARE(state.HostAddress, QByteArray("h"));
  QCOMPARE(state.Port, 7);
  QCOMPARE(window.name, QByteArray());
  // The re-read does not apply the file's Top=1 and Left=2; the window keeps 110 and 200.
  QCOMPARE(window.top, 110);
  QCOMPARE(window.left, 200);
}

void TestSettingsCommands::syncFromLabels_data() {
  QTest::addColumn<QByteArray>("nameCaption");
  QTest::addColumn<QByteArray>("hostCaption");
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<QByteArray>("host");

  QTest::newRow("name shown") << sjis("花子") << QByteArray("10.0.0.2") << sjis("花子")
                              << QByteArray("10.0.0.2");
  QTest::newRow("name shown, address empty")
      << QByteArray("Nodu") << QByteArray() << QByteArray("Nodu") << QByteArray();
  // With an empty name caption, SyncFromLabels copies neither caption, so the state keeps both of
  // its own texts.
  QTest::newRow("no name: address not copied alone")
      << QByteArray() << QByteArray("10.0.0.2") << QByteArray("state name") << QByteArray("state host");
}

void TestSettingsCommands::syncFromLabels() {
  QFETCH(QByteArray, nameCaption);
  QFETCH(QByteArray, hostCaption);
  QFETCH(QByteArray, name);
  QFETCH(QByteArray, host);
  PlayerState state;
  state.UserName = "state name";
  state.HostAddress = "state host";
  FakeSettingsWindow window;
  window.name = nameCaption;
  window.host = hostCaption;

  settings::SyncFromLabels(state, window);

  QCOMPARE(state.UserName, name);
  QCOMPARE(state.HostAddress, host);
}

void TestSettingsCommands::path() {
  // The default path is Palvo.ini in the program's own directory.
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath("Palvo.ini");
  // The current directory plays no part.
  QTemporaryDir elsewhere;
  const QString before = QDir::currentPath();
  QVERIFY(QDir::setCurrent(elsewhere.path()));
  QCOMPARE(settings::settingsFilePath(), beside);
  QVERIFY(QDir::setCurrent(before));
  // An explicit path replaces the default for later calls.
  settings::setSettingsFilePath("/somewhere/else.ini");
  QCOMPARE(settings::settingsFilePath(), QStringLiteral("/somewhere/else.ini"));
  // An empty path brings the default back.
  settings::setSettingsFilePath(QString());
  QCOMPARE(settings::settingsFilePath(), beside);
}

QTEST_GUILESS_MAIN(TestSettingsCommands)
#include "test_settings_commands.moc"
