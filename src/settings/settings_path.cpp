/*
 * Chooses where Palvo.ini lives. It goes beside the program when that folder is writable and not
 * an installed bin folder; otherwise it goes in a Palvo subfolder of the user's generic
 * configuration folder, which defaultSettingsPath creates.
 */
#include "settings/settings_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef PALVO_INSTALL_BINDIR
// Empty means no bin folder is known from the build, so only the desktop-entry test below applies.
#define PALVO_INSTALL_BINDIR ""
#endif
#ifndef PALVO_DESKTOP_ENTRY
#define PALVO_DESKTOP_ENTRY "palvo.desktop"
#endif

namespace settings {
namespace {

const QString FileName = QStringLiteral("Palvo.ini");

QString canonicalDir(const QString& dir) {
  // canonicalFilePath gives the empty text for a path that does not exist; the cleaned absolute
  // path then still lets two spellings compare equal.
  const QString canonical = QFileInfo(dir).canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(QDir(dir).absolutePath()) : canonical;
}

}  // namespace

bool isInstalledProgramDir(const QString& programDir, const QString& installBinDir) {
  const QString dir = canonicalDir(programDir);
  if (!installBinDir.isEmpty() && dir == canonicalDir(installBinDir)) return true;
  // Installed under another prefix (a package, cmake --install --prefix).
  return QFileInfo(dir).fileName() == QLatin1String("bin") &&
         QFileInfo::exists(dir + QStringLiteral("/../share/applications/") +
                           QLatin1String(PALVO_DESKTOP_ENTRY));
}

// Example: a writable, uninstalled /home/u/palvo gives /home/u/palvo/Palvo.ini, while an installed
// /usr/bin gives <config>/Palvo/Palvo.ini.
QString settingsPathFor(const QString& programDir, bool programDirWritable,
                        const QString& installBinDir, const QString& userConfigDir) {
  if (programDirWritable && !isInstalledProgramDir(programDir, installBinDir))
    return QDir(programDir).filePath(FileName);
  return QDir(userConfigDir).filePath(QStringLiteral("Palvo/") + FileName);
}

QString defaultSettingsPath() {
  const QString programDir = QCoreApplication::applicationDirPath();
  const QString path = settingsPathFor(
      programDir, QFileInfo(programDir).isWritable(), QStringLiteral(PALVO_INSTALL_BINDIR),
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  // The folder must be there before the first save writes into it.
  if (QFileInfo(path).dir() != QDir(programDir)) QDir().mkpath(QFileInfo(path).absolutePath());
  return path;
}

}  // namespace settings
