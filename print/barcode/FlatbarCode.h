#pragma once
// One-dimensional barcode symbols of 23 symbologies: text preparation,
// check characters, width strings and drawing, with or without the
// human-readable text, turned by quarter turns.
//
// Drawing code normally needs only three calls:
//   BarcodeSpec spec;                 // fill from the barcode item
//   spec.text = ...; spec.barType = item BarType; spec.modul = ...;
//   QString err;
//   if (!DrawBarcode(painter, box, spec, &err)) { /* nothing drawn; err says why */ }
// DrawBarcode draws the symbol as vector rectangles stretched over the box,
// where the pixel bitmap of RenderBarcode would land when stretched, so it
// is sharp at any printer resolution; where a module covers fewer than 8
// device pixels it keeps a whole number of them per module across the bars
// (centred, the rest of the box is background), so bars of one width print
// equally wide on screens and coarse printers. RenderBarcode gives that bitmap
// itself (page images, the clipboard, the designer when it wants pixels).
// Both need a QGuiApplication (fonts).
//
// Failures: Code 93 (not Extended) over a character outside its set gives
// "TFlatBarcode:Code93 bad Data <TEXT>"; a BarType outside 0..22 and (for
// the bitmap only) a symbol of more than 50 million pixels give their own
// message. DrawBarcode/RenderBarcode then return false/a null image and
// draw nothing; TFlatBarcode::DrawMap and Paint throw BarcodeError. Every
// other input is encoded as the symbology allows (see PrepareBarcodeText).
// Callers that repaint should report an error once, not per paint.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <stdexcept>

class QPainter;

// Symbology; the ordinal is the template's BarType.
enum TFlatColeType {
  Code25IL,
  Code25IT,
  Code25Mx,
  Code39,
  Code39Ext,
  Code128A,
  Code128B,
  Code128C,
  Code93,
  Code93Ext,
  CodeMSI,
  PostNet,
  Codabar,
  EAN8,
  EAN13,
  EAN128A,
  EAN128B,
  EAN128C,
  UPC_A,
  UPC_EODD,
  UPC_EVEN,
  UPC_S2,
  UPC_S5
};
constexpr int kBarcodeTypeCount = 23;

enum TFlatRotation { raNone, ra090, ra180, ra270 };

// Display name and whether the symbology takes digits only.
struct TBCData {
  const char* Name;
  bool num;
};
extern const TBCData BCdata[kBarcodeTypeCount];

class BarcodeError : public std::runtime_error {
 public:
  explicit BarcodeError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// Everything that decides a symbol. Lengths are pixels of the symbol's own
// bitmap (one narrow module = modul pixels).
struct BarcodeSpec {
  QString text = QStringLiteral("01234567");
  int barType = EAN13;           // TFlatColeType; out of 0..22 draws nothing
  int modul = 1;                 // narrow element; outside 1..49 counts as 1
  double ratio = 2.0;            // wide to narrow, adjusted per symbology
  int lineHeight = 35;           // bar height
  int lineTop = 5;               // empty band above the bars
  int borderWidth = 5;           // quiet zone
  QColor color = Qt::white;      // background
  QColor lineColor = Qt::black;  // bars
  QColor textColor = Qt::black;  // human-readable text (the font's colour)
  int rotate = raNone;           // TFlatRotation: quarter turns counter-clockwise
  bool checksum = false;         // optional check: Code 39 mod 43, EAN-128 data digit
  bool checkOdd = true;          // EAN/UPC check weighting; true is the standard's
  bool showText = true;
  bool transparent = false;  // background left unpainted
  QFont font;                // point sizes are taken at 96 dpi
};

// A symbol in the generator's own units.
struct BarcodeSymbol {
  QString prepared;         // the text after preparation (EAN/UPC with check digit)
  QString widths;           // '0'-'3' spaces, '5'-'8' bars, 'A'-'D' short bars of width w0..w3
  QString humanText;        // what the human-readable line shows (EAN/UPC: digits as placed)
  int w[4] = {1, 2, 3, 4};  // pixel widths w0..w3 after the Modul and Ratio rules
};

// Display name ("EAN-13"); empty for an unknown ordinal.
QString BarcodeTypeName(int barType);
// Ordinal from an enumeration name ("EAN13", "UPC_A"), a display name
// ("EAN-13") or a number; -1 when none matches. Case does not matter.
int BarcodeTypeFromName(const QString& name);

// Step 1 and 2: the prepared text (upper case, filtered, full ASCII,
// EAN/UPC fixed length plus check digit). Code 93 Extended shifts are the
// private characters U+E000..U+E003 for ($) (%) (/) (+).
QString PrepareBarcodeText(int barType, const QString& text, bool checkOdd = true);

// Standard check characters, exposed for the item code and the tests.
// Mod 10 with weight 3 on the rightmost digit (EAN, UPC-A, GS1); with
// rightmostThree false the weights are exchanged.
int Mod10Check(const QString& digits, bool rightmostThree = true);
// UPC-E: six digits and number system 0/1, through the UPC-A expansion.
int UpcECheck(const QString& sixDigits, int numberSystem);
QString UpcEToUpcA(const QString& sixDigits, int numberSystem);
// MSI mod 10 (Luhn).
int MsiCheck(const QString& digits);
// Code 39 mod 43 value of the check character; -1 if none are in the set.
int Code39CheckValue(const QString& text);

// Encodes the symbol; false (and *error) only for the Code 93 fault above
// or an unknown symbology.
bool EncodeBarcode(const BarcodeSpec& spec, BarcodeSymbol* out, QString* error = nullptr);

// Size of the finished bitmap (turned); empty on failure.
QSize BarcodeImageSize(const BarcodeSpec& spec, QString* error = nullptr);
// The finished bitmap, ARGB; null on failure, also for a symbol of more
// than 50 million pixels (DrawBarcode has no such limit).
QImage RenderBarcode(const BarcodeSpec& spec, QString* error = nullptr);
// Draws the symbol stretched over box (as the bitmap would be) on any
// painter; nothing is drawn on failure.
bool DrawBarcode(QPainter& painter, const QRectF& box, const BarcodeSpec& spec, QString* error = nullptr);

// The generator with the property set of the original control: setters
// follow its writer rules (Modul 1..49, bytes for LineTop/BorderWidth),
// DrawMap renders into Bitmap and adjusts Ratio and, with AutoSize, the size.
class TFlatBarcode {
 public:
  TFlatBarcode();

  const QString& Text() const { return spec_.text; }
  void SetText(const QString& v) { spec_.text = v; }
  TFlatColeType CodeType() const { return TFlatColeType(spec_.barType); }
  void SetCodeType(int v);
  int Modul() const { return spec_.modul; }
  void SetModul(int v);
  double Ratio() const { return spec_.ratio; }
  void SetRatio(double v) { spec_.ratio = v; }
  int LineHeight() const { return spec_.lineHeight; }
  void SetLineHeight(int v) { spec_.lineHeight = v; }
  int LineTop() const { return spec_.lineTop; }
  void SetLineTop(int v) { spec_.lineTop = v & 0xff; }
  int BorderWidth() const { return spec_.borderWidth; }
  void SetBorderWidth(int v) { spec_.borderWidth = v & 0xff; }
  QColor Color() const { return spec_.color; }
  void SetColor(const QColor& v) { spec_.color = v; }
  QColor LineColor() const { return spec_.lineColor; }
  void SetLineColor(const QColor& v) { spec_.lineColor = v; }
  TFlatRotation Rotate() const { return TFlatRotation(spec_.rotate); }
  void SetRotate(TFlatRotation v) { spec_.rotate = v; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v) { autoSize_ = v; }
  bool Checksum() const { return spec_.checksum; }
  void SetChecksum(bool v) { spec_.checksum = v; }
  bool CheckOdd() const { return spec_.checkOdd; }
  void SetCheckOdd(bool v) { spec_.checkOdd = v; }
  bool ShowText() const { return spec_.showText; }
  void SetShowText(bool v) { spec_.showText = v; }
  bool Transparent() const { return spec_.transparent; }
  void SetTransparent(bool v) { spec_.transparent = v; }
  const QFont& Font() const { return spec_.font; }
  void SetFont(const QFont& f) { spec_.font = f; }
  void SetFontColor(const QColor& c) { spec_.textColor = c; }
  QString BarCode() const { return BarcodeTypeName(spec_.barType); }
  const QImage& Bitmap() const { return bitmap_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int width, int height) {
    width_ = width;
    height_ = height;
  }
  const BarcodeSpec& Spec() const { return spec_; }

  // Renders into Bitmap and copies it into bmp; throws BarcodeError.
  void DrawMap(QImage& bmp);
  // Paints as the control would: the symbol stretched over rect (drawn as
  // DrawBarcode does); applies AutoSize; throws BarcodeError.
  void Paint(QPainter& painter, const QRectF& rect);

 private:
  BarcodeSpec spec_;
  bool autoSize_ = true;
  int width_ = 100;
  int height_ = 50;
  QImage bitmap_;
};
