// Every symbol the generator prints is read back by an independent decoder
// (zbar) for each symbology zbar knows: at several module widths, turned,
// drawn as vectors at a non-integer scale and drawn transparent on paper.
#include <QtTest>
#include <QPainter>
#include <zbar.h>

using namespace zbar;

#include "FlatbarCode.h"
#include "barcode_cmd.h"

namespace {

// One symbol as zbar reports it: its name for the symbology, such as "EAN-13", and the decoded
// characters, which include a check digit where zbar passes it on.
struct Read {
  QString type;
  QString data;
};

// Reads every symbol zbar finds in the image; an empty list means nothing was decoded. The
// expected texts of the rows depend on the scanner settings made here, so changing one can change
// what a correct symbol reads as.
QList<Read> Decode(const QImage& image) {
  QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  const int w = gray.width(), h = gray.height();
  // QImage pads each scan line to a multiple of four bytes, while zbar expects w * h bytes without
  // gaps. A gray image 101 wide has lines of 104 bytes, and copying it whole would shift each row
  // by three more pixels.
  QByteArray raw(w * h, '\0');
  for (int y = 0; y < h; ++y) memcpy(raw.data() + y * w, gray.constScanLine(y), w);

  zbar_image_scanner_t* scanner = zbar_image_scanner_create();
  zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
  for (zbar_symbol_type_t t : {ZBAR_UPCA, ZBAR_UPCE, ZBAR_EAN2, ZBAR_EAN5, ZBAR_CODABAR, ZBAR_CODE93})
    zbar_image_scanner_set_config(scanner, t, ZBAR_CFG_ENABLE, 1);
  // With the ISBN types on, zbar may report a book number's EAN-13 as an ISBN instead of as
  // EAN-13.
  zbar_image_scanner_set_config(scanner, ZBAR_ISBN10, ZBAR_CFG_ENABLE, 0);
  zbar_image_scanner_set_config(scanner, ZBAR_ISBN13, ZBAR_CFG_ENABLE, 0);
  // A minimum length would drop short symbols, such as the four digits "1234" of the "interleaved
  // odd" row.
  for (zbar_symbol_type_t t : {ZBAR_I25, ZBAR_CODABAR, ZBAR_CODE39, ZBAR_CODE93, ZBAR_CODE128})
    zbar_image_scanner_set_config(scanner, t, ZBAR_CFG_MIN_LEN, 0);
  zbar_image_t* img = zbar_image_create();
  zbar_image_set_format(img, zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(img, w, h);
  // The null handler leaves the bytes with raw, so raw has to outlive img. The symbols belong to
  // img in turn, which is why their texts are copied into reads before it is destroyed.
  zbar_image_set_data(img, raw.constData(), raw.size(), nullptr);
  zbar_scan_image(scanner, img);
  QList<Read> reads;
  for (const zbar_symbol_t* s = zbar_image_first_symbol(img); s; s = zbar_symbol_next(s))
    reads.append({QString::fromLatin1(zbar_get_symbol_name(zbar_symbol_get_type(s))),
                  QString::fromLatin1(zbar_symbol_get_data(s))});
  zbar_image_destroy(img);
  zbar_image_scanner_destroy(scanner);
  return reads;
}

// As printed: the symbol on white paper.
QImage OnPaper(const QImage& symbol, int margin) {
  // A margin of 0 adds no white border, so the symbol has to scan with the quiet zone it brings
  // itself. Transparent pixels take on the white of the page.
  QImage page(symbol.size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32);
  page.fill(Qt::white);
  QPainter p(&page);
  p.drawImage(margin, margin, symbol);
  return page;
}

// Gives "EAN-8:55123457" for one symbol and an empty string for none; the later tests compare
// against both forms.
QString Describe(const QList<Read>& reads) {
  QStringList s;
  for (const Read& r : reads) s << r.type + ":" + r.data;
  return s.join(", ");
}

const QString kAsciiPrintable = [] {
  QString s;
  for (int c = 32; c < 127; ++c) s += QChar(c);
  return s;
}();

}  // namespace

class TstBarcodeScan : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void scans_data();
  void scans();
  void commandPngScans();
  void wrongCheckDigitIsRejected();
};

// The text column is what the generator is given, expected is what zbar must return. They differ
// where a check digit, padding or start and stop letters are added.
void TstBarcodeScan::scans_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("checksum");
  QTest::addColumn<QString>("zbarType");
  QTest::addColumn<QString>("expected");

  // The values must be streamed in the order of the addColumn calls above, as QTest matches them
  // by position and type.
  auto row = [](const char* name, int type, const QString& text, const char* zt, const QString& exp,
                bool checksum = false) {
    QTest::newRow(name) << type << text << checksum << QString::fromLatin1(zt) << exp;
  };
  // The check digit comes from weights 1 and 3 in turn: 17 * 1 + 22 * 3 = 83, and 7 brings that to
  // 90.
  row("ean13 gs1 example", EAN13, "590123412345", "EAN-13", "5901234123457");
  row("ean13 real", EAN13, "400638133393", "EAN-13", "4006381333931");
  // zbar names an EAN-13 with a leading 0 UPC-A, without that 0.
  row("ean13 default text", EAN13, "01234567", "UPC-A", "123456700000");
  // An EAN-13 has no bars for its first digit; the parity pattern of the next six digits carries
  // it. Nine rows cover 1 to 9, and the default text row covers 0.
  for (int first = 1; first <= 9; ++first) {
    QString data = QString::number(first) + "12345678901";
    QString name = QString("ean13 first digit %1").arg(first);
    row(name.toLatin1().constData(), EAN13, data, "EAN-13", PrepareBarcodeText(EAN13, data));
  }
  row("ean8 gs1 example", EAN8, "5512345", "EAN-8", "55123457");
  row("ean8 real", EAN8, "9638507", "EAN-8", "96385074");
  row("upca real", UPC_A, "03600029145", "UPC-A", "036000291452");
  row("upca example", UPC_A, "01234567890", "UPC-A", "012345678905");
  row("upce example", UPC_EODD, "654321", "UPC-E", "06543217");
  // The last digit selects how a UPC-E number expands to UPC-A, and so its check digit. The tens
  // digit moves along with it: 1 gives 123461, 2 gives 123472. The expected text gets a "0" in
  // front because zbar reports the number system digit too.
  for (int last = 0; last <= 9; ++last) {
    // Every expansion kind and, across the rows, every parity row.
    QString data = QString::number(123450 + last + (last % 3) * 10);
    QString name = QString("upce ending %1").arg(last);
    row(name.toLatin1().constData(), UPC_EODD, data, "UPC-E", "0" + PrepareBarcodeText(UPC_EODD, data));
  }
  // The value modulo 4 selects the parity pattern of a two-digit add-on, so 12 to 15 give 0, 1, 2
  // and 3.
  for (const char* d : {"12", "13", "14", "15", "00", "99"})
    row(QByteArray("add-on 2 ").append(d).constData(), UPC_S2, d, "EAN-2", d);
  // A five-digit add-on has its check value only in the parity pattern, so the text reads back
  // unchanged. For 52495 it is 3 * (5 + 4 + 5) + 9 * (2 + 9) = 141, hence pattern 1.
  for (const char* d : {"52495", "12345", "00000", "98765", "24680", "13579", "90000", "51234"})
    row(QByteArray("add-on 5 ").append(d).constData(), UPC_S5, d, "EAN-5", d);
  row("code39 full set", Code39, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", "CODE-39",
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
  row("code39 lower case", Code39, "code39", "CODE-39", "CODE39");
  // The character values 12 + 24 + 13 + 14 + 3 + 9 make 75, and 75 modulo 43 is 32, which is W.
  // zbar leaves it in the data.
  row("code39 check", Code39, "CODE39", "CODE-39", "CODE39W", true);
  // zbar reports Code 39 full ASCII in its two-character spelling.
  row("code39 ext", Code39Ext, "Hello, World!", "CODE-39", PrepareBarcodeText(Code39Ext, "Hello, World!"));
  row("code128a", Code128A, "HELLO_WORLD 123", "CODE-128", "HELLO_WORLD 123");
  row("code128b printable ascii", Code128B, kAsciiPrintable, "CODE-128", kAsciiPrintable);
  // Set C encodes digits in pairs, so an odd count gets a 0 in front.
  row("code128c odd", Code128C, "12345", "CODE-128", "012345");
  row("code128c even", Code128C, "1234567890", "CODE-128", "1234567890");
  row("code93 full set", Code93, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", "CODE-93",
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
  row("code93 test93", Code93, "TEST93", "CODE-93", "TEST93");
  row("code93 ext printable ascii", Code93Ext, kAsciiPrintable, "CODE-93", kAsciiPrintable);
  row("codabar full set", Codabar, "1234567890-$:/.+", "Codabar", "A1234567890-$:/.+B");
  // The outer A and B are the generator's start and stop letters; had the typed ones been kept,
  // they would appear a second time.
  row("codabar data letters dropped", Codabar, "a12b", "Codabar", "A12B");
  row("interleaved", Code25IL, "1234567890", "I2/5", "1234567890");
  // Interleaved digits also go in pairs, but here the unpaired 5 is left out and no 0 is added.
  row("interleaved odd", Code25IL, "12345", "I2/5", "1234");
  row("gs1-128 a", EAN128A, "0112345678901231", "CODE-128", "0112345678901231");
  row("gs1-128 b", EAN128B, "(01)12345678901231", "CODE-128", "0112345678901231");
  row("gs1-128 c", EAN128C, "0112345678901231", "CODE-128", "0112345678901231");
  // Fifteen digits come back without a leading 0, unlike the odd Code128C row.
  row("gs1-128 c odd", EAN128C, "011234567890123", "CODE-128", "011234567890123");
  row("gs1-128 c check", EAN128C, "0012345678901234567", "CODE-128",
      "0012345678901234567" + QString::number(Mod10Check("0012345678901234567")), true);
}

void TstBarcodeScan::scans() {
  QFETCH(int, type);
  QFETCH(QString, text);
  QFETCH(bool, checksum);
  QFETCH(QString, zbarType);
  QFETCH(QString, expected);

  BarcodeSpec spec;
  spec.barType = type;
  spec.text = text;
  spec.checksum = checksum;
  // scale 0: the bitmap as it is; otherwise the bitmap stretched that much
  // (stretchBitmap) or drawn as vectors over a box that much larger.
  struct Variant {
    const char* what;
    int modul, rotate;
    bool showText, transparent;
    double scale;
    bool stretchBitmap;
  };
  const Variant variants[] = {
      {"bitmap modul 2", 2, raNone, true, false, 0, false},
      {"bitmap modul 2 turned 90", 2, ra090, true, false, 0, false},
      {"bitmap modul 3 turned 180 no text", 3, ra180, false, false, 0, false},
      {"bitmap modul 2 turned 270", 2, ra270, true, false, 0, false},
      {"bitmap modul 1 stretched 3x", 1, raNone, true, false, 3, true},
      {"transparent on paper", 2, raNone, true, true, 0, false},
      {"vector at 2.37x turned 90", 1, ra090, true, false, 2.37, false},
      {"vector at 3.6x", 1, raNone, true, false, 3.6, false},
      {"vector at 1.5x modul 2 turned 270", 2, ra270, false, true, 1.5, false},
      {"vector at 5.3x under a world scale of 2", 1, ra180, true, false, 5.3, false},
      {"vector at 3.1x modul 3 (no snapping)", 3, raNone, true, false, 3.1, false},
  };
  // One spec serves all variants, so each field that varies must be set on every pass or it keeps
  // the previous variant's value.
  for (const Variant& v : variants) {
    spec.modul = v.modul;
    spec.rotate = v.rotate;
    spec.showText = v.showText;
    spec.transparent = v.transparent;
    QString error;
    QImage symbol;
    if (v.scale > 0 && !v.stretchBitmap) {
      QSize size = BarcodeImageSize(spec, &error);
      QVERIFY2(size.isValid(), qPrintable(error));
      // The box is the natural size times the scale, rounded: 100 by 40 at 2.37 becomes 237 by 95,
      // so module widths need not be whole pixels.
      symbol = QImage((QSizeF(size) * v.scale).toSize(), QImage::Format_ARGB32);
      symbol.fill(Qt::transparent);
      QPainter p(&symbol);
      // A printer page is drawn in its own logical units.
      const double world = v.scale > 5 ? 2.0 : 1.0;
      // Only the 5.3 variant gets a world scale of 2. Its box is halved below, so it covers the
      // same pixels through a different transform.
      p.scale(world, world);
      QVERIFY2(DrawBarcode(p, QRectF(QPointF(0, 0), QSizeF(symbol.size()) / world), spec, &error), qPrintable(error));
    } else {
      symbol = RenderBarcode(spec, &error);
      QVERIFY2(!symbol.isNull(), qPrintable(error));
      // The default scaling does not smooth, so a module one pixel wide becomes exactly three.
      if (v.stretchBitmap) symbol = symbol.scaled((QSizeF(symbol.size()) * v.scale).toSize());
    }
    QImage page = OnPaper(symbol, v.scale > 0 || v.transparent ? 10 : 0);
    QList<Read> reads = Decode(page);
    QString got = Describe(reads);
    // A second, false read fails as surely as none, and the check keeps reads[0] below valid.
    QVERIFY2(reads.size() == 1, qPrintable(QString("%1: read %2").arg(v.what, got)));
    QVERIFY2(reads[0].type == zbarType && reads[0].data == expected,
             qPrintable(QString("%1: read %2, expected %3:%4").arg(v.what, got, zbarType, expected)));
  }
}

// What the barcode command writes is a PNG a reader accepts.
void TstBarcodeScan::commandPngScans() {
  QTemporaryDir dir;
  const struct {
    const char* type;
    const char* data;
    const char* read;
  } cases[] = {
      {"EAN13", "590123412345", "EAN-13:5901234123457"},
      {"UPC-A", "03600029145", "UPC-A:036000291452"},
      {"Code 39", "quorbin", "CODE-39:QUORBIN"},
      {"6", "Vantrel 1.0", "CODE-128:Vantrel 1.0"},
  };
  for (const auto& c : cases) {
    QString png = dir.filePath(QString::fromLatin1(c.type) + ".png");
    for (const char* rotate : {"0", "1"}) {
      // Both rotations write the same file, so without the exit code check a failed second run
      // could pass on the first run's image.
      QCOMPARE(RunBarcodeCommand({"--rotate", rotate, "--modul", "2", c.type, c.data, png}), 0);
      QImage img(png);
      QVERIFY(!img.isNull());
      QCOMPARE(Describe(Decode(img)), QString::fromLatin1(c.read));
    }
  }
}

// The reader is a real judge of check digits: the weighting of the
// original (weights from the wrong end, CheckOdd false here) does not scan.
void TstBarcodeScan::wrongCheckDigitIsRejected() {
  BarcodeSpec spec;
  spec.modul = 2;
  for (int type : {EAN8, UPC_A, UPC_EODD}) {
    spec.barType = type;
    spec.text = type == EAN8 ? "5512345" : type == UPC_A ? "03600029145" : "654321";
    spec.checkOdd = true;
    // The control: with the right digit the same spec scans, so the empty read below comes from
    // checkOdd alone.
    QCOMPARE(Decode(RenderBarcode(spec)).size(), 1);
    spec.checkOdd = false;
    // If both weightings gave the same digit for a text, the symbol would scan either way and
    // prove nothing.
    QVERIFY(PrepareBarcodeText(type, spec.text, false) != PrepareBarcodeText(type, spec.text, true));
    QCOMPARE(Describe(Decode(RenderBarcode(spec))), QString());
  }
}

QTEST_MAIN(TstBarcodeScan)
#include "tst_barcode_scan.moc"
