/*
 * Carries the player state and the main window's position between memory and the settings file.
 * Each command builds its own IniFile on the path it is given, so its reads share one read of the
 * file, while every write rewrites the whole file on its own. The path is the one a test has set,
 * or else the default from settings_path.h.
 */
#include "settings/settings_file.h"

#include <QCoreApplication>
#include <QDir>

#include "settings/ini_file.h"
#include "settings/settings_path.h"

namespace settings {
namespace {

// A function-local static: one path for the whole process, empty until a test sets one, and empty
// again to fall back to the default.
QString& pathOverride() {
  static QString path;
  return path;
}

const QByteArray FormSection = "Form";
const QByteArray UserSection = "User";
const QByteArray DefaultHostAddress = "127.0.0.1";
constexpr int32_t DefaultPort = 1000;
constexpr int DefaultPosition = 20;

}  // namespace

QString settingsFilePath() {
  if (!pathOverride().isEmpty()) return pathOverride();
  return defaultSettingsPath();
}

void setSettingsFilePath(const QString& path) { pathOverride() = path; }

void FormCreate(PlayerState& state, SettingsWindow& window, const QString& path) {
  state.CardBuilt = false;
  state.LinkActive = false;
  state.MyTurn = false;
  state.Role = Role::None;
  state.OwnWins = 0;
  state.OpponentWins = 0;

  // Const, so it only reads: the file is read once, at the first ReadInteger, and the five reads
  // below all work on that copy.
  const IniFile ini(path);
  window.setWindowTop(ini.ReadInteger(FormSection, "Top", DefaultPosition));
  window.setWindowLeft(ini.ReadInteger(FormSection, "Left", DefaultPosition));
  state.HostAddress = ini.ReadString(UserSection, "HostAddress", DefaultHostAddress);
  state.Port = ini.ReadInteger(UserSection, "Port", DefaultPort);
  state.UserName = ini.ReadString(UserSection, "UserName", QByteArray());
  window.setHostAddressCaption(state.HostAddress);
  window.setNameCaption(state.UserName);
}

void MenuOptionSaveClick(const PlayerState& state, const SettingsWindow& window,
                         const QString& path) {
  // Not const, because each Write call replaces the file. If one throws, the keys written before
  // it are already on disk.
  IniFile ini(path);
  // A minimized or maximized window's place is not the one to come back to.
  if (window.windowStateNormal()) {
    ini.WriteInteger(FormSection, "Top", window.windowTop());
    ini.WriteInteger(FormSection, "Left", window.windowLeft());
  }
  ini.WriteString(UserSection, "HostAddress", state.HostAddress);
  ini.WriteInteger(UserSection, "Port", state.Port);
  ini.WriteString(UserSection, "UserName", state.UserName);
}

void MenuReadClick(PlayerState& state, SettingsWindow& window, const QString& path) {
  const IniFile ini(path);
  state.HostAddress = ini.ReadString(UserSection, "HostAddress", DefaultHostAddress);
  state.Port = ini.ReadInteger(UserSection, "Port", DefaultPort);
  // The name defaults to "Nodu" here but to the empty text in FormCreate, so a missing key gives
  // different names.
  state.UserName = ini.ReadString(UserSection, "UserName", "Nodu");
  window.setNameCaption(state.UserName);
}

void SyncFromLabels(PlayerState& state, const SettingsWindow& window) {
  const QByteArray name = window.nameCaption();
  // An empty name caption means nothing is shown yet, so the address caption is not taken either.
  if (name.isEmpty()) return;
  state.UserName = name;
  state.HostAddress = window.hostAddressCaption();
}

}  // namespace settings
