#pragma once
// What the settings commands need of the main window. TMainForm implements
// it; tests implement it with a fake. Texts are CP932 bytes.
#include <QByteArray>

class SettingsWindow {
 public:
  virtual ~SettingsWindow() = default;

  // The window's outer top-left corner, in screen pixels.
  virtual int windowTop() const = 0;
  virtual int windowLeft() const = 0;
  virtual void setWindowTop(int top) = 0;
  virtual void setWindowLeft(int left) = 0;
  // True unless the window is minimized or maximized (or full screen).
  virtual bool windowStateNormal() const = 0;

  // The captions of the two labels that hold the name and the address:
  // LabelName shows UserName, the hidden LabelHostAddress holds HostAddress.
  // A caption must give back exactly the bytes it was set to.
  virtual QByteArray nameCaption() const = 0;
  virtual QByteArray hostAddressCaption() const = 0;
  virtual void setNameCaption(const QByteArray& caption) = 0;
  virtual void setHostAddressCaption(const QByteArray& caption) = 0;
};
