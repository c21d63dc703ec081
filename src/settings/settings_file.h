#pragma once
// The settings file "Palvo.ini" (beside the program file, or in the user's
// configuration folder when installed: see settings_path.h), and the commands
// of the main window that load, save and re-read it.
//
//   [Form]  Top, Left                   the main window's position
//   [User]  HostAddress, Port, UserName the player state's values
//
// Each command opens the file afresh on its full path; nothing is cached.
#include <QByteArray>
#include <QString>

#include "game/player_state.h"
#include "settings/settings_window.h"

namespace settings {

// "Palvo.ini" beside the running program file (never the current
// directory) or, when installed, in the user's configuration folder
// (defaultSettingsPath()), unless a test has set another path.
QString settingsFilePath();
// Tests point the commands at a file of their own; an empty path restores
// the one beside the program.
void setSettingsFilePath(const QString& path);

// Loads the file while the main window is created, before it is first
// shown: resets the game and link flags and the scores, moves the window
// to the stored position (20, 20 without one), loads HostAddress, Port and
// UserName and sets both captions. Reading never fails; a missing file or
// key gives the defaults.
void FormCreate(PlayerState& state, SettingsWindow& window,
                const QString& path = settingsFilePath());

// The Save command: Top and Left (only when the window is in its normal
// state), then HostAddress, Port and UserName, each written on its own.
// A failed write throws CommandError; the keys written before it stay.
void MenuOptionSaveClick(const PlayerState& state, const SettingsWindow& window,
                         const QString& path = settingsFilePath());

// The hidden re-read: HostAddress, Port and UserName again (the name
// defaulting to "Nodu"), and the name's caption. The address caption and
// the window's position stay as they are.
void MenuReadClick(PlayerState& state, SettingsWindow& window,
                   const QString& path = settingsFilePath());

// Takes the name and the address back from the captions, but only while
// a name is shown: with an empty name caption both stay as they are.
void SyncFromLabels(PlayerState& state, const SettingsWindow& window);

}  // namespace settings
