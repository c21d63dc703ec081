#pragma once
// A main window for the settings commands: a position, a window state and
// the two holder captions.
#include <QByteArray>

#include "settings/settings_window.h"

struct FakeSettingsWindow : SettingsWindow {
  int top = 110;
  int left = 200;
  bool normal = true;
  QByteArray name = "(unset)";
  QByteArray host = "(unset)";

  int windowTop() const override { return top; }
  int windowLeft() const override { return left; }
  void setWindowTop(int t) override { top = t; }
  void setWindowLeft(int l) override { left = l; }
  bool windowStateNormal() const override { return normal; }
  QByteArray nameCaption() const override { return name; }
  QByteArray hostAddressCaption() const override { return host; }
  void setNameCaption(const QByteArray& c) override { name = c; }
  void setHostAddressCaption(const QByteArray& c) override { host = c; }
};
