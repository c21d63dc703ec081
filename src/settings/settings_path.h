#pragma once
// Where "Palvo.ini" lives. Run from its build folder or an unpacked folder,
// the program keeps the file beside the program file. Installed, it cannot
// write there (/usr/bin), so each user has the file in the configuration
// folder instead: $XDG_CONFIG_HOME/Palvo/Palvo.ini, by default
// ~/.config/Palvo/Palvo.ini.
#include <QString>

namespace settings {

// True when programDir is an installed program's folder: the folder the
// build installs its programs to (installBinDir), or a "bin" folder whose
// prefix holds the installed desktop entry.
bool isInstalledProgramDir(const QString& programDir, const QString& installBinDir);

// The file's path for a program in programDir: beside the program unless it
// is installed or the folder is not writable, else in userConfigDir/Palvo.
QString settingsPathFor(const QString& programDir, bool programDirWritable,
                        const QString& installBinDir, const QString& userConfigDir);

// settingsPathFor() of the running program; creates the configuration
// folder when the file goes there.
QString defaultSettingsPath();

}  // namespace settings
