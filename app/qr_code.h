#pragma once
// QR codes drawn with libqrencode.
#include <QImage>
#include <QString>
#include <QWidget>

// The symbol of text (UTF-8, level M) as a black-on-white image, each module
// moduleSize pixels, with a quiet zone of margin modules. Null on failure.
QImage RenderQrCode(const QString& text, int moduleSize = 4, int margin = 2);
// Modules per side of the symbol of text (0 on failure).
int QrCodeModules(const QString& text);

// Shows the QR code of its text, scaled to fit and centred.
class TQrCodeView : public QWidget {
  Q_OBJECT
 public:
  explicit TQrCodeView(QWidget* parent = nullptr);
  void setText(const QString& text);
  QString text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString text_;
  QImage image_;
};
