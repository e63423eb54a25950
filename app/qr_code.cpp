/*
 * Encodes text with libqrencode and draws the symbol as an image. The widget renders once, when
 * its text is set, at one pixel per module; painting only enlarges that kept image.
 */
#include "qr_code.h"

#include <qrencode.h>

#include <QPainter>

namespace {
// Owns the encoded symbol for one scope; copying is off because two owners would free it twice.
// code stays null for empty text or a failed encoding.
struct Symbol {
  QRcode* code = nullptr;
  explicit Symbol(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    if (!utf8.isEmpty()) code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M);
  }
  ~Symbol() {
    if (code) QRcode_free(code);
  }
  Symbol(const Symbol&) = delete;
  Symbol& operator=(const Symbol&) = delete;
};
}  // namespace

int QrCodeModules(const QString& text) {
  Symbol s(text);
  return s.code ? s.code->width : 0;
}

QImage RenderQrCode(const QString& text, int moduleSize, int margin) {
  Symbol s(text);
  if (!s.code || moduleSize < 1 || margin < 0) return QImage();
  const int n = s.code->width;
  // The margin counts on both sides: 21 modules, margin 2 and size 4 give (21 + 4) * 4 = 100
  // pixels.
  const int side = (n + 2 * margin) * moduleSize;
  QImage img(side, side, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  // data holds the modules row by row, one byte each; only the lowest bit tells black from white.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (s.code->data[y * n + x] & 1)
        p.fillRect((x + margin) * moduleSize, (y + margin) * moduleSize, moduleSize, moduleSize, Qt::black);
  return img;
}

TQrCodeView::TQrCodeView(QWidget* parent) : QWidget(parent) {}

void TQrCodeView::setText(const QString& text) {
  text_ = text;
  image_ = RenderQrCode(text, 1, 2);
  update();
}

void TQrCodeView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (image_.isNull()) return;
  // Whole pixels per module keep the modules sharp.
  const int scale = qMax(1, qMin(width(), height()) / image_.width());
  const int side = image_.width() * scale;
  p.drawImage(QRect((width() - side) / 2, (height() - side) / 2, side, side), image_);
}
