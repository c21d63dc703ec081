#pragma once
// The main window's status bar: five fixed-width panels, docked to the
// bottom edge of the client area. Panel texts are CP932 bytes.
#include <QByteArray>
#include <QWidget>

#include <QString>

#include <array>

class QTimer;

class StatusBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int PanelCount = 5;
  static constexpr int Height = 22;

  explicit StatusBar(QWidget* parent = nullptr);

  const QByteArray& text(int panel) const { return texts_.at(static_cast<size_t>(panel)); }
  void setText(int panel, const QByteArray& text);
  int panelWidth(int panel) const { return widths_.at(static_cast<size_t>(panel)); }
  Qt::Alignment panelAlignment(int panel) const;
  // Where panel n lies in the bar (its left edge and width).
  QRect panelRect(int panel) const;
  // A passing notice, such as that the settings were saved: shown over the
  // first panel for a few seconds, the panel's own text kept beneath it.
  void showNotice(const QString& text, int milliseconds = 4000);
  const QString& notice() const { return notice_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::array<QByteArray, PanelCount> texts_;
  std::array<int, PanelCount> widths_{120, 50, 50, 50, 50};
  QString notice_;
  QTimer* noticeTimer_ = nullptr;
};
