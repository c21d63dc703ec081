#include "app/program_icon.h"

#include <QApplication>

// The resources live in a static library: the linker keeps them only if
// their initialiser is called (outside any namespace, as Qt asks).
static void initResources() { Q_INIT_RESOURCE(palvo); }

QIcon programIcon() {
  initResources();
  return QIcon(QStringLiteral(":/icons/palvo.svg"));
}

void installProgramIcon() { QApplication::setWindowIcon(programIcon()); }
