#pragma once
// The window's language. Its texts are written in Japanese; a player whose
// first language is not Japanese gets them in English through Qt's
// translation system. Texts sent to the other program never pass through
// it, so the bytes on the wire are the same in every language.
#include <QLocale>
#include <QString>

namespace translation {

// The translation for a player whose languages are these (first
// preferred, as QLocale::uiLanguages() gives them): a resource path such as
// ":/translations/palvo_en.qm", or an empty text for Japanese, which needs
// none.
QString fileFor(const QStringList& uiLanguages);

// Installs the translation for the system's languages on the application;
// false when one was wanted and could not be loaded.
bool install();

}  // namespace translation
