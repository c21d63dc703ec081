// The window's languages: the translation chosen by the player's first
// language, every text the sources hand to Qt's translator translated in
// the English file built into the program, and no text of the layers that
// write the messages sent to the other program handed to it at all.
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTreeWidget>
#include <QXmlStreamReader>
#include <QtTest>

#include "app/about_form.h"
#include "app/find_parent_dialog.h"
#include "app/invite_dialog.h"
#include "app/main_form.h"
#include "app/notices.h"
#include "app/rules_window.h"
#include "app/translation.h"
#include "base/codec.h"
#include "common/recording_boxes.h"
#include "desktop/addresses.h"
#include "game/messages.h"
#include "settings/settings_file.h"
#include "settings/setup_form.h"

static void initTranslations() { Q_INIT_RESOURCE(palvo_translations); }

namespace {

// One translatable text as lupdate wrote it: the context it belongs to, the source text handed to
// the translator, and every file lupdate found it in.
struct Message {
  QString context, source;
  QStringList files;  // where the sources use it
};

// The messages of a .ts file.
QList<Message> readTs(const QString& path) {
  QFile file(path);
  // A file that cannot be opened gives an empty list, which initTestCase then reports through its
  // isEmpty check.
  if (!file.open(QIODevice::ReadOnly)) return {};
  QList<Message> out;
  QXmlStreamReader xml(&file);
  QString context;
  // Start elements are taken in document order. Each context's name comes before its messages, so
  // the current context is the last name read, and each source or location element is attached to
  // the message opened most recently.
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("name")) context = xml.readElementText();
    if (xml.name() == QLatin1String("message")) out.append({context, QString(), {}});
    if (xml.name() == QLatin1String("source")) out.last().source = xml.readElementText();
    // The filename attribute is kept as written; sentTextsAreNeverTranslated looks for layer
    // directories inside it.
    if (xml.name() == QLatin1String("location"))
      out.last().files << xml.attributes().value(QLatin1String("filename")).toString();
  }
  return out;
}

// Whether a text holds Japanese: kana, kanji, the full-width punctuation
// and space, or half-width katakana.
bool japanese(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) ||
        (u >= 0xFF01 && u <= 0xFF9F))
      return true;
  }
  // This is reached when no character falls in those ranges, including for an empty text.
  return false;
}

// Every text a widget and its children show: titles, labels, buttons,
// menus, list headers, tool tips.
QStringList shownTexts(const QWidget& top) {
  // Widgets with no title, tip or label text add empty strings, which pass the japanese check
  // harmlessly.
  QStringList out{top.windowTitle(), top.toolTip()};
  // findChildren searches recursively, so widgets nested in layouts and group boxes are included.
  for (const QWidget* w : top.findChildren<QWidget*>()) {
    out << w->toolTip();
    if (const auto* label = qobject_cast<const QLabel*>(w)) out << label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) out << button->text();
    if (const auto* tree = qobject_cast<const QTreeWidget*>(w)) {
      // Each header column of a tree is collected, since list headers are set apart from the
      // widget's own text.
      for (int i = 0; i < tree->columnCount(); ++i) out << tree->headerItem()->text(i);
    }
  }
  for (const QAction* a : top.findChildren<QAction*>()) out << a->text() << a->toolTip();
  // Menu titles are gathered separately because a QMenu is neither a label nor a button in the
  // loop above.
  for (const QMenu* m : top.findChildren<QMenu*>()) out << m->title();
  return out;
}

}  // namespace

class TestTranslation : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void chosenByTheFirstLanguage_data();
  void chosenByTheFirstLanguage();
  void everyTextIsTranslated();
  void sentTextsAreNeverTranslated();
  void translationsFitCp932();
  void sentTextsInEveryLanguage();
  void windowsInEnglish();
  void noticesInEnglish();
  void rulesInBothLanguages();

 private:
  // This holds the lupdate output and the settings file used by windowsInEnglish, and it is
  // removed with the test object.
  QTemporaryDir dir_;
  // This is filled once in initTestCase and read by the tests that walk every scanned text.
  QList<Message> scanned_;  // what the sources hand to the translator now
};

void TestTranslation::initTestCase() {
  initTranslations();
  QVERIFY(dir_.isValid());
  // lupdate reads the sources as they are, so a text added without its
  // translation shows here, not in the committed .ts file.
  const QString ts = dir_.filePath(QStringLiteral("scan_en.ts"));
  QProcess lupdate;
  lupdate.setProcessChannelMode(QProcess::MergedChannels);
  // PALVO_LUPDATE and PALVO_SOURCE_DIR come from the build. Asking for locations makes each
  // message list the files it came from, which the layer check needs.
  lupdate.start(QStringLiteral(PALVO_LUPDATE),
                {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("absolute"),
                 QStringLiteral(PALVO_SOURCE_DIR "/src"), QStringLiteral("-ts"), ts});
  // waitForFinished returns false if lupdate fails to start or runs longer than 60 seconds.
  QVERIFY(lupdate.waitForFinished(60000));
  // With the channels merged, readAll returns lupdate's standard output and error together as the
  // failure message.
  QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());
  scanned_ = readTs(ts);
  QVERIFY(!scanned_.isEmpty());
}

void TestTranslation::chosenByTheFirstLanguage_data() {
  QTest::addColumn<QStringList>("languages");
  QTest::addColumn<QString>("file");
  const QString english = QStringLiteral(":/translations/palvo_en.qm");
  // An empty file name means no translation is loaded, so the Japanese source texts are shown as
  // written. Only the first language counts: "fr-FR" before "ja-JP" still gets English, and so
  // does an empty list.
  QTest::newRow("Japanese") << QStringList{"ja-JP"} << QString();
  QTest::newRow("Japanese first") << QStringList{"ja", "en-US"} << QString();
  QTest::newRow("English") << QStringList{"en-US"} << english;
  QTest::newRow("German") << QStringList{"de-DE"} << english;
  QTest::newRow("Japanese second") << QStringList{"fr-FR", "ja-JP"} << english;
  QTest::newRow("none (C)") << QStringList{} << english;
}

void TestTranslation::chosenByTheFirstLanguage() {
  QFETCH(QStringList, languages);
  QFETCH(QString, file);
  QCOMPARE(translation::fileFor(languages), file);
}

void TestTranslation::everyTextIsTranslated() {
  QTranslator english;
  QVERIFY(english.load(QStringLiteral(":/translations/palvo_en.qm")));
  for (const Message& m : scanned_) {
    const QString translated =
        english.translate(m.context.toUtf8().constData(), m.source.toUtf8().constData());
    // translate returns an empty string for a text the .qm file lacks. A result equal to the
    // source is counted as untranslated too, and the message names the context, the text and its
    // files.
    QVERIFY2(!translated.isEmpty() && translated != m.source,
             qPrintable(QStringLiteral("no English for %1 \"%2\" (%3)")
                            .arg(m.context, m.source, m.files.join(QLatin1Char(' ')))));
  }
}

void TestTranslation::sentTextsAreNeverTranslated() {
  // The game, the link and the computer player write what goes on the
  // wire; none of their texts may depend on the player's language.
  for (const Message& m : scanned_) {
    for (const QString& file : m.files) {
      // A single location inside any of the four layer directories fails the test, even if the
      // same text is also used in a window.
      for (const char* layer : {"/src/game/", "/src/link/", "/src/bot/", "/src/base/"})
        QVERIFY2(!file.contains(QLatin1String(layer)),
                 qPrintable(QStringLiteral("\"%1\" is translated in %2").arg(m.source, file)));
    }
  }
}

void TestTranslation::translationsFitCp932() {
  // The notices and boxes keep their texts as CP932 bytes: a character
  // CP932 lacks would show as "?".
  QTranslator english;
  QVERIFY(english.load(QStringLiteral(":/translations/palvo_en.qm")));
  for (const Message& m : scanned_) {
    const QString translated =
        english.translate(m.context.toUtf8().constData(), m.source.toUtf8().constData());
    // fromDisplay gives no value when a character has no CP932 form, for example an emoji.
    QVERIFY2(codec::fromDisplay(translated).has_value(), qPrintable(translated));
  }
}

void TestTranslation::sentTextsInEveryLanguage() {
  QTranslator english;
  QVERIFY(english.load(QStringLiteral(":/translations/palvo_en.qm")));
  // The translator is installed while the texts are built, so a message that went through it would
  // come out in English.
  QCoreApplication::installTranslator(&english);
  const QByteArray name = "Taro";
  const QByteArray win = messages::win(name);
  const QByteArray draw = messages::draw();
  const QByteArray chat = messages::chat(name, "hi");
  const QByteArray thanks = messages::chatThanks();
  const QByteArray shownWinner = notices::winner(name);
  QCoreApplication::removeTranslator(&english);
  // The same words in the window are English meanwhile.
  QCOMPARE(shownWinner, QByteArray("Taro wins"));
  QCOMPARE(messages::name(name), QByteArray("Name Taro"));
  QCOMPARE(messages::ready(), QByteArray("Palvo !!"));
  // The wire messages still equal the fixed Japanese bytes with the translator installed, while
  // notices::winner came out as "Taro wins".
  QCOMPARE(win, "Win \nTaro" + sjis("さんの勝ち"));
  QCOMPARE(draw, sjis("Drow \n引き分け"));
  QCOMPARE(chat, "Message: Taro" + sjis(" さんから") + "\nhi");
  QCOMPARE(thanks, sjis("メッセージありがとうございます。よろしくお願いします。"));
}

void TestTranslation::windowsInEnglish() {
  // What the windows show once built under the English translation: a
  // text shown without passing through the translator would be Japanese.
  settings::setSettingsFilePath(dir_.filePath(QStringLiteral("english.ini")));
  QTranslator english;
  QVERIFY(english.load(QStringLiteral(":/translations/palvo_en.qm")));
  QCoreApplication::installTranslator(&english);
  RecordingBoxes boxes;
  TMainForm form(boxes);
  TSetupForm setup;
  TAboutForm about;
  FindParentDialog find;
  InviteDialog invite;
  QStringList shown = shownTexts(form) + shownTexts(setup) + shownTexts(about) + shownTexts(find) +
                      shownTexts(invite);
  shown << FindParentDialog::searchingText() << FindParentDialog::noneYetText()
        << FindParentDialog::chooseText();
  using discovery::Browser;
  // Every reason the finder lists for being unavailable is checked, so each of its texts has to be
  // English.
  for (const auto why : {Browser::Unavailable::NoSystemBus, Browser::Unavailable::NoAvahi,
                         Browser::Unavailable::AvahiStopped, Browser::Unavailable::Failed})
    shown << FindParentDialog::unavailableText(why);
  // The link's lasting states fit its status panel, as the Japanese words do.
  const QStringList linkStates{codec::toDisplay(notices::linkConnected()),
                               codec::toDisplay(notices::linkClosed())};
  QCoreApplication::removeTranslator(&english);
  settings::setSettingsFilePath(QString());
  // The texts were captured while the translator was installed, so removing it first does not
  // change what is checked.
  for (const QString& text : shown) QVERIFY2(!japanese(text), qPrintable(text));
  // The room is the width of panel 1 less its text margins. Each link state measured in the status
  // bar's font must fit inside it.
  const int room = form.StatusBar1->panelWidth(1) - StatusBar::TextMargins;
  for (const QString& text : linkStates)
    QVERIFY2(form.StatusBar1->fontMetrics().horizontalAdvance(text) <= room, qPrintable(text));
  QCOMPARE(form.MenuOpe->title(), QStringLiteral("&Game"));
  QCOMPARE(setup.windowTitle(), QStringLiteral("Settings"));
}

void TestTranslation::noticesInEnglish() {
  QTranslator english;
  QVERIFY(english.load(QStringLiteral(":/translations/palvo_en.qm")));
  QCoreApplication::installTranslator(&english);
  // The Japanese name shows that names are inserted untranslated. For that reason the three texts
  // built with it are compared byte for byte below instead of being passed through the japanese
  // check.
  const QByteArray name = sjis("太郎");  // a name is never translated
  QByteArrayList texts{notices::confirm(), notices::confirmPlain(), notices::started(),
                       notices::drawStatus(), notices::drawBox(), notices::notYourTurn(),
                       notices::cellUsed(), notices::nameRequired(), notices::notConnected(),
                       notices::linkConnected(), notices::linkClosed(), notices::linkLookingUp(),
                       notices::lineError(), notices::acceptPaused(), notices::chatCaption(),
                       notices::chatPrompt(), desktop::whereToConnectCaption(),
                       desktop::whereToConnectText({}, 1000),
                       desktop::whereToConnectText({Ipv4::localHost()}, 1000)};
  // Kinds 0 to 5 are each mapped through errorKindOf and must all give English text.
  for (int kind = 0; kind <= 5; ++kind) texts << notices::errorText(protocol::errorKindOf(kind));
  using protocol::ActivationFailure;
  for (const auto failure :
       {ActivationFailure::PortOutOfRange, ActivationFailure::PortInUse,
        ActivationFailure::PortNeedsAdmin, ActivationFailure::ListenFailed,
        ActivationFailure::AddressEmpty, ActivationFailure::AddressMalformed})
    texts << notices::activationError(failure, 1000, "host");
  texts << notices::hostNotFound("host");
  const QByteArray turn = notices::yourTurn(name);
  const QByteArray won = notices::winnerSpaced(name);
  const QByteArray with = notices::connectedWith(name);
  QCoreApplication::removeTranslator(&english);
  for (const QByteArray& text : texts)
    QVERIFY2(!japanese(codec::toDisplay(text)), qPrintable(codec::toDisplay(text)));
  QCOMPARE(turn, name + "'s turn.");
  QCOMPARE(won, name + " wins");
  QCOMPARE(with, "Connected with " + name);
}

void TestTranslation::rulesInBothLanguages() {
  const auto texts = [](const RulesWindow& w) {
    QString all = w.windowTitle();
    for (const QLabel* label : w.findChildren<QLabel*>()) all += label->text();
    for (const QPushButton* button : w.findChildren<QPushButton*>()) all += button->text();
    return all;
  };
  {
    RulesWindow rules;
    QCOMPARE(rules.windowTitle(), QStringLiteral("遊び方"));
    QVERIFY(rules.findChild<CardPicture*>());
  }
  QTranslator english;
  QVERIFY(english.load(QStringLiteral(":/translations/palvo_en.qm")));
  QCoreApplication::installTranslator(&english);
  RulesWindow rules;
  // The translator is removed right after construction. The window keeps the English texts it set
  // while being built.
  QCoreApplication::removeTranslator(&english);
  QCOMPARE(rules.windowTitle(), QStringLiteral("How to Play"));
  QVERIFY2(!japanese(texts(rules)), qPrintable(texts(rules)));
  // The longer English text is shown whole.
  rules.show();
  QVERIFY(QTest::qWaitForWindowExposed(&rules));
  const QLabel* text = rules.findChild<QLabel*>(QStringLiteral("Rules"));
  QVERIFY(text);
  // heightForWidth gives the height the wrapped text needs at the label's width. A label at least
  // that tall shows the longer English text without cutting off lines.
  QVERIFY(text->height() >= text->heightForWidth(text->width()));
}

QTEST_MAIN(TestTranslation)
#include "test_translation.moc"
