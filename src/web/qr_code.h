#pragma once
// A QR code of a text (an invitation's address) as a black-on-white image
// with the quiet zone around it, for a phone's camera.
#include <QImage>
#include <QString>

namespace web {

// Each module is scale pixels square; a null image when the text does not
// fit in a QR code, or when libqrencode cannot be loaded.
QImage qrCode(const QString& text, int scale);

}  // namespace web
