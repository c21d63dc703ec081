/*
 * Shows the addresses and port a child connects to as the tooltip over the status bar's link
 * panel, but only while the callback reports a listening port; outside that panel, or when nothing
 * listens, the bar handles its tooltips as usual.
 */
#include "app/where_to_connect_tip.h"

#include <QHelpEvent>
#include <QToolTip>

#include "app/status_bar.h"
#include "base/codec.h"
#include "desktop/addresses.h"

WhereToConnectTip::WhereToConnectTip(StatusBar* bar,
                                     std::function<std::optional<quint16>()> listeningPort)
    : QObject(bar), bar_(bar), listeningPort_(std::move(listeningPort)) {
  bar_->installEventFilter(this);
}

bool WhereToConnectTip::eventFilter(QObject* watched, QEvent* event) {
  if (watched != bar_ || event->type() != QEvent::ToolTip) return false;
  const auto* help = static_cast<QHelpEvent*>(event);
  const QRect panel = bar_->panelRect(LinkPanel);
  const std::optional<quint16> port = listeningPort_();
  // Elsewhere, the bar's own tips.
  if (!port || !panel.contains(help->pos())) return false;
  // Passing the panel's rectangle makes Qt hide the tip once the pointer leaves the panel.
  QToolTip::showText(help->globalPos(),
                     codec::toDisplay(desktop::whereToConnectText(
                         desktop::localConnectAddresses(), *port)),
                     bar_, panel);
  return true;
}
