/*
 * StatusBar stores each panel's bytes, label and tip, and its current widths_, which are copied
 * from the large table or from normalWidths_. A panel's rectangle starts at the sum of the widths
 * before it. paintEvent draws each panel that has width as a sunken box with elided text. The tool
 * tip handler shows the whole text when it is cut. showNotice lays a timed text over panel 0
 * without touching that panel's own bytes.
 */
#include "app/status_bar.h"

#include <QHelpEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

#include "base/codec.h"

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
  setObjectName("StatusBar1");
  setAutoFillBackground(true);
  QPalette pal = palette();
  // With autoFillBackground on, the bar is filled in the button colour instead of the window
  // colour.
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  setPalette(pal);
  setFixedHeight(Height);
}

void StatusBar::setText(int panel, const QByteArray& text) {
  if (panel < 0 || panel >= PanelCount) return;
  texts_[static_cast<size_t>(panel)] = text;
  // Only the changed panel is repainted.
  update(panelRect(panel));
}

void StatusBar::setLarge(bool large) {
  large_ = large;
  // The large size always uses the fixed table. The normal size uses normalWidths_, which
  // fitNormalWidth may have changed.
  widths_ = large ? LargeWidths : normalWidths_;
  update();
}

void StatusBar::fitNormalWidth(int panel, const QStringList& texts) {
  // Panel 0 is refused because its width is always what the others leave.
  if (panel <= 0 || panel >= PanelCount) return;
  int widest = 0;
  for (const QString& text : texts) widest = std::max(widest, fontMetrics().horizontalAdvance(text));
  int all = 0;
  // The normal table's total width: 104+30+19+19+0 = 172.
  for (int w : NormalWidths) all += w;
  auto& widths = normalWidths_;
  // A pixel more: glyphs placed at fractions of a pixel may need it.
  widths[static_cast<size_t>(panel)] = widest + TextMargins + 1;
  int others = 0;
  for (int i = 1; i < PanelCount; ++i) others += widths[static_cast<size_t>(i)];
  widths[0] = std::max(all - others, 0);
  // Reapplies the current size: in the normal size widths_ takes the new table, and in the large
  // size it keeps the fixed one.
  setLarge(large_);
}

void StatusBar::setLabel(int panel, const QString& label) {
  if (panel < 0 || panel >= PanelCount) return;
  labels_[static_cast<size_t>(panel)] = label;
  update(panelRect(panel));
}

void StatusBar::setToolTipText(int panel, const QString& tip) {
  if (panel < 0 || panel >= PanelCount) return;
  // No repaint is needed, because a tip is read only when a tool tip event arrives.
  tips_[static_cast<size_t>(panel)] = tip;
}

void StatusBar::showNotice(const QString& text, int milliseconds) {
  // The timer is created on first use, parented to the bar, and reused for later notices.
  if (!noticeTimer_) {
    noticeTimer_ = new QTimer(this);
    noticeTimer_->setSingleShot(true);
    connect(noticeTimer_, &QTimer::timeout, this, [this] {
      notice_.clear();
      update(panelRect(0));
    });
  }
  notice_ = text;
  // start() restarts a running timer, so a newer notice gets its full time.
  noticeTimer_->start(milliseconds);
  update(panelRect(0));
}

Qt::Alignment StatusBar::panelAlignment(int panel) const {
  // The two win counters are centred; the rest read from the left.
  return (panel == 2 || panel == 3) ? Qt::AlignHCenter : Qt::AlignLeft;
}

QRect StatusBar::panelRect(int panel) const {
  int left = 0;
  // For example, in the large size panel 2 starts at 120+50 = 170.
  for (int i = 0; i < panel; ++i) left += widths_[static_cast<size_t>(i)];
  return QRect(left, 0, widths_[static_cast<size_t>(panel)], height());
}

QRect StatusBar::textRect(int panel) const {
  // Inside the sunken box (two pixels in from the bar's top and the next
  // panel), up to its right edge; a text that reads from the left keeps a
  // pixel clear of the left edge.
  const int left = panelAlignment(panel) & Qt::AlignHCenter ? 1 : 2;
  // Example: normal panel 1 spans x 104 to 133 and is left-aligned, so its text room starts at 106
  // and is 30-2-3 = 25 pixels wide.
  return panelRect(panel).adjusted(left, 2, 2 - TextMargins, 0);
}

int StatusBar::panelAt(const QPoint& point) const {
  for (int i = 0; i < PanelCount; ++i)
    if (widths_[static_cast<size_t>(i)] > 0 && panelRect(i).contains(point)) return i;
  return -1;
}

QString StatusBar::shownText(int panel) const {
  // While a notice is set it replaces panel 0's text. texts_[0] stays stored and shows again when
  // the timer clears the notice.
  if (panel == 0 && !notice_.isEmpty()) return notice_;
  const QString text = codec::toDisplay(texts_.at(static_cast<size_t>(panel)));
  const QString& label = labels_.at(static_cast<size_t>(panel));
  // The label is added only in the large size and only when both the label and the text are
  // non-empty. For example, label "A" and text "3" give "A 3".
  if (!large_ || label.isEmpty() || text.isEmpty()) return text;
  return label + QLatin1Char(' ') + text;
}

bool StatusBar::elided(int panel) const {
  return fontMetrics().horizontalAdvance(shownText(panel)) > textRect(panel).width();
}

QString StatusBar::toolTipText(int panel) const {
  if (panel < 0 || panel >= PanelCount) return QString();
  // When the text is cut, the tip gives the whole shown text, including any label, instead of the
  // set tip.
  if (elided(panel)) return shownText(panel);
  return tips_.at(static_cast<size_t>(panel));
}

bool StatusBar::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const int panel = panelAt(help->pos());
  const QString tip = toolTipText(panel);
  // Without a tip, any visible tip is hidden and the event is ignored. The handler still returns
  // true, so the base class does not handle the event.
  if (tip.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    // Passing the panel's rectangle makes Qt hide the tip once the pointer leaves that panel.
    QToolTip::showText(help->globalPos(), tip, this, panelRect(panel));
  }
  return true;
}

void StatusBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor shadow = palette().color(QPalette::Dark);
  const QColor light = palette().color(QPalette::Light);
  for (int i = 0; i < PanelCount; ++i) {
    if (widths_[static_cast<size_t>(i)] <= 0) continue;
    // Each panel is a sunken box two pixels in from the bar's edges.
    const QRect r = panelRect(i).adjusted(0, 2, -2, 0);
    p.setPen(shadow);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(light);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(palette().color(QPalette::WindowText));
    const QRect room = textRect(i);
    // The text is elided to the same width that elided() compares against, so the "…" and the tool
    // tip agree.
    const QString text = fontMetrics().elidedText(shownText(i), Qt::ElideRight, room.width());
    p.drawText(room, int(panelAlignment(i) | Qt::AlignVCenter), text);
  }
}
