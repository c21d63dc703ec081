// The window's languages: the translation chosen by the player's first
// language, every text the sources hand to Qt's translator translated in
// the English file built into the program, and no text of the layers that
// write the messages sent to the other program handed to it at all.
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include "app/rules_window.h"
#include "app/translation.h"

static void initTranslations() { Q_INIT_RESOURCE(palvo_translations); }

namespace {

struct Message {
  QString context, source;
  QStringList files;  // where the sources use it
};

// The messages of a .ts file.
QList<Message> readTs(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QList<Message> out;
  QXmlStreamReader xml(&file);
  QString context;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("name")) context = xml.readElementText();
    if (xml.name() == QLatin1String("message")) out.append({context, QString(), {}});
    if (xml.name() == QLatin1String("source")) out.last().source = xml.readElementText();
    if (xml.name() == QLatin1String("location"))
      out.last().files << xml.attributes().value(QLatin1String("filename")).toString();
  }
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
  void rulesInBothLanguages();

 private:
  QTemporaryDir dir_;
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
  lupdate.start(QStringLiteral(PALVO_LUPDATE),
                {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("absolute"),
                 QStringLiteral(PALVO_SOURCE_DIR "/src"), QStringLiteral("-ts"), ts});
  QVERIFY(lupdate.waitForFinished(60000));
  QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());
  scanned_ = readTs(ts);
  QVERIFY(!scanned_.isEmpty());
}

void TestTranslation::chosenByTheFirstLanguage_data() {
  QTest::addColumn<QStringList>("languages");
  QTest::addColumn<QString>("file");
  const QString english = QStringLiteral(":/translations/palvo_en.qm");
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
      for (const char* layer : {"/src/game/", "/src/link/", "/src/bot/", "/src/base/"})
        QVERIFY2(!file.contains(QLatin1String(layer)),
                 qPrintable(QStringLiteral("\"%1\" is translated in %2").arg(m.source, file)));
    }
  }
}

void TestTranslation::rulesInBothLanguages() {
  const auto japanese = [](const QString& text) {
    for (const QChar c : text)
      if ((c >= QChar(0x3040) && c <= QChar(0x30FF)) || (c >= QChar(0x4E00) && c <= QChar(0x9FFF)))
        return true;
    return false;
  };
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
  QCoreApplication::removeTranslator(&english);
  QCOMPARE(rules.windowTitle(), QStringLiteral("How to Play"));
  QVERIFY2(!japanese(texts(rules)), qPrintable(texts(rules)));
}

QTEST_MAIN(TestTranslation)
#include "test_translation.moc"
