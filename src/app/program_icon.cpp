/*
 * Draws the program icon and the menu extension arrow with QPainter into transparent images and
 * packs several sizes into each QIcon. Both pictures are laid out on a 16-unit grid that is scaled
 * to the requested pixel side.
 */
#include "app/program_icon.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

// The card of icons/palvo.svg on its 16-unit grid, row by row: free (W),
// own pick (R), the opponent's (B); the opponent has filled a diagonal.
constexpr char Card[] = "BWWRW" "WBWRW" "RWBWW" "WRWBW" "WWRWB";

QPixmap cardPicture(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(side / 16.0, side / 16.0);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(128, 128, 0));
  p.drawRoundedRect(QRectF(0, 0, 16, 16), 1, 1);
  // Cell i sits at column i%5 and row i/5, at 1+3*col units, 2 units wide. Cell 7 is at (7, 4).
  // The five cells span 1 to 15, leaving a one-unit olive frame.
  for (int i = 0; i < 25; ++i) {
    const char c = Card[i];
    p.setBrush(c == 'B' ? QColor(0, 0, 255) : c == 'R' ? QColor(255, 0, 0) : QColor(255, 255, 255));
    p.drawRect(QRectF(1 + 3 * (i % 5), 1 + 3 * (i / 5), 2, 2));
  }
  p.end();
  return QPixmap::fromImage(image);
}

QPixmap arrowPicture(int side, Qt::Orientation orientation) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(side / 16.0, side / 16.0);
  // Translating by 16 and then rotating by 90 degrees maps (x, y) to (16-y, x), so chevrons that
  // point right now point down.
  if (orientation == Qt::Vertical) {
    p.translate(16, 0);
    p.rotate(90);
  }
  p.setPen(QPen(QColor(60, 60, 60), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Two chevrons: more to the right.
  for (qreal x : {4.0, 8.5}) p.drawPolyline(QPolygonF{{x, 4.5}, {x + 3, 8}, {x, 11.5}});
  p.end();
  return QPixmap::fromImage(image);
}

}  // namespace

QIcon programIcon() {
  QIcon icon;
  // Each size is added as its own pixmap, so QIcon can pick the closest one instead of scaling a
  // single image.
  for (int side : {16, 24, 32, 48, 64}) icon.addPixmap(cardPicture(side));
  return icon;
}

void installProgramIcon() { QApplication::setWindowIcon(programIcon()); }

QIcon menuExtensionIcon(Qt::Orientation orientation) {
  QIcon icon;
  for (int side : {16, 32}) icon.addPixmap(arrowPicture(side, orientation));
  return icon;
}
