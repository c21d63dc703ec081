#pragma once
// The main window's status bar: the game's status, the link's, and the two
// win counts, docked to the bottom edge of the client area. Panel texts are
// CP932 bytes. Its panels fit the window's width in either display size, so
// the counts are always in view; in the large size each count has a label
// saying whose it is. A text too long for its panel ends in "…" and shows
// whole in the panel's tool tip.
#include <QByteArray>
#include <QWidget>

#include <QString>

#include <array>

class QTimer;

class StatusBar : public QWidget {
  Q_OBJECT
 public:
  // The game's status, the link's, the own wins, the opponent's wins, and a
  // last panel that stays empty (no width in either size).
  static constexpr int PanelCount = 5;
  static constexpr int Height = 22;
  // The panels' widths in the normal and the large display size: the
  // client area's 172 and 322 pixels. In the normal size the game's panel
  // takes what the others leave (fitNormalWidth).
  static constexpr std::array<int, PanelCount> NormalWidths{104, 30, 19, 19, 0};
  static constexpr std::array<int, PanelCount> LargeWidths{120, 50, 75, 75, 0};
  // Room a panel's text needs around it: its frame and margins (a centred
  // count's a pixel less).
  static constexpr int TextMargins = 5;

  explicit StatusBar(QWidget* parent = nullptr);

  const QByteArray& text(int panel) const { return texts_.at(static_cast<size_t>(panel)); }
  void setText(int panel, const QByteArray& text);
  int panelWidth(int panel) const { return widths_.at(static_cast<size_t>(panel)); }
  Qt::Alignment panelAlignment(int panel) const;
  // Where panel n lies in the bar (its left edge and width).
  QRect panelRect(int panel) const;
  // The text as the panel shows it: its label (large size) and its text.
  QString shownText(int panel) const;
  // Whether the panel's text is cut short (ends in "…").
  bool elided(int panel) const;

  // The display size: the panels' widths, and the labels shown.
  void setLarge(bool large);
  // Makes a panel just wide enough in the normal size for the widest of
  // the texts it shows (in the window's language); the game's panel gets
  // what that leaves.
  void fitNormalWidth(int panel, const QStringList& texts);
  bool large() const { return large_; }
  // A word before the panel's text in the large size (the counts' owners).
  void setLabel(int panel, const QString& label);
  // The tool tip of a panel whose text is shown whole.
  void setToolTipText(int panel, const QString& tip);
  // What the panel's tool tip says: its whole text when cut short, else
  // the tip set for it.
  QString toolTipText(int panel) const;
  // The panel at a point of the bar, or -1.
  int panelAt(const QPoint& point) const;

  // A passing notice, such as that the settings were saved: shown over the
  // first panel for a few seconds, the panel's own text kept beneath it.
  void showNotice(const QString& text, int milliseconds = 4000);
  const QString& notice() const { return notice_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The room for text inside a panel's sunken box.
  QRect textRect(int panel) const;

  std::array<QByteArray, PanelCount> texts_;
  std::array<QString, PanelCount> labels_;
  std::array<QString, PanelCount> tips_;
  std::array<int, PanelCount> normalWidths_ = NormalWidths;
  std::array<int, PanelCount> widths_ = NormalWidths;
  bool large_ = false;
  QString notice_;
  QTimer* noticeTimer_ = nullptr;
};
