#include "app/translation.h"

#include <QCoreApplication>
#include <QTranslator>

// The translations are built into the program's library; Qt's macro must
// stand outside any namespace.
static void initTranslationResources() { Q_INIT_RESOURCE(palvo_translations); }

namespace translation {

QString fileFor(const QStringList& uiLanguages) {
  const QLocale first(uiLanguages.value(0, QStringLiteral("C")));
  if (first.language() == QLocale::Japanese) return QString();
  return QStringLiteral(":/translations/palvo_en.qm");
}

bool install() {
  initTranslationResources();
  const QString file = fileFor(QLocale::system().uiLanguages());
  if (file.isEmpty()) return true;
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(file)) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace translation
