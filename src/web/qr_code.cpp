#include "web/qr_code.h"

#include <QLibrary>

#include <qrencode.h>

#include <memory>

namespace web {

namespace {

// libqrencode is loaded when the first code is drawn, not at start: the
// first window shows no invitation, and a library linked in would be
// loaded and relocated by every start of the program.
struct Encoder {
  decltype(&QRcode_encodeString) encode = nullptr;
  decltype(&QRcode_free) free = nullptr;
};

const Encoder& encoder() {
  static const Encoder loaded = [] {
    Encoder e;
    QLibrary library(QStringLiteral("qrencode"), 4);
    if (!library.load()) return e;
    e.encode = reinterpret_cast<decltype(&QRcode_encodeString)>(library.resolve("QRcode_encodeString"));
    e.free = reinterpret_cast<decltype(&QRcode_free)>(library.resolve("QRcode_free"));
    if (!e.encode || !e.free) e = {};
    return e;  // the library stays loaded: QLibrary does not unload on destruction
  }();
  return loaded;
}

}  // namespace

QImage qrCode(const QString& text, int scale) {
  const Encoder& qr = encoder();
  if (!qr.encode || scale < 1) return {};
  const QByteArray utf8 = text.toUtf8();
  std::unique_ptr<QRcode, decltype(qr.free)> code(
      qr.encode(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), qr.free);
  if (!code) return {};
  constexpr int Quiet = 4;  // modules of white around the code, as readers expect
  const int side = (code->width + 2 * Quiet) * scale;
  QImage image(side, side, QImage::Format_Mono);
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  image.fill(0);
  for (int y = 0; y < code->width; ++y) {
    for (int x = 0; x < code->width; ++x) {
      if (!(code->data[y * code->width + x] & 1)) continue;
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          image.setPixel((x + Quiet) * scale + dx, (y + Quiet) * scale + dy, 1);
    }
  }
  return image;
}

}  // namespace web
