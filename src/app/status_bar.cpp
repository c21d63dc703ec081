#include "app/status_bar.h"

#include <QPainter>
#include <QStyleOptionFrame>
#include <QTimer>

#include "base/codec.h"

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
  setObjectName("StatusBar1");
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  setPalette(pal);
  setFixedHeight(Height);
}

void StatusBar::setText(int panel, const QByteArray& text) {
  if (panel < 0 || panel >= PanelCount) return;
  texts_[static_cast<size_t>(panel)] = text;
  update(panelRect(panel));
}

void StatusBar::showNotice(const QString& text, int milliseconds) {
  if (!noticeTimer_) {
    noticeTimer_ = new QTimer(this);
    noticeTimer_->setSingleShot(true);
    connect(noticeTimer_, &QTimer::timeout, this, [this] {
      notice_.clear();
      update(panelRect(0));
    });
  }
  notice_ = text;
  noticeTimer_->start(milliseconds);
  update(panelRect(0));
}

Qt::Alignment StatusBar::panelAlignment(int panel) const {
  // The two win counters are centred; the rest read from the left.
  return (panel == 2 || panel == 3) ? Qt::AlignHCenter : Qt::AlignLeft;
}

QRect StatusBar::panelRect(int panel) const {
  int left = 0;
  for (int i = 0; i < panel; ++i) left += widths_[static_cast<size_t>(i)];
  return QRect(left, 0, widths_[static_cast<size_t>(panel)], height());
}

void StatusBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor shadow = palette().color(QPalette::Dark);
  const QColor light = palette().color(QPalette::Light);
  for (int i = 0; i < PanelCount; ++i) {
    // Each panel is a sunken box two pixels in from the bar's edges.
    const QRect r = panelRect(i).adjusted(0, 2, -2, 0);
    p.setPen(shadow);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(light);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(palette().color(QPalette::WindowText));
    const QString text =
        i == 0 && !notice_.isEmpty() ? notice_ : codec::toDisplay(texts_[static_cast<size_t>(i)]);
    p.drawText(r.adjusted(2, 0, -2, 0), int(panelAlignment(i) | Qt::AlignVCenter), text);
  }
}
