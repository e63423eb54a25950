// The barcode generator without a decoder: check characters of known codes,
// width strings worked out by hand from the standards' tables, the Modul
// and Ratio rules, the bitmap read back into runs, turns, bad input.
#include <QtTest>
#include <QPainter>

#include "FlatbarCode.h"

namespace {

// Standard module counts (bar first or space first) in the width alphabet,
// for modules of 1..4 with the ratio 2.
QString Modules(const char* counts, bool barFirst) {
  QString r;
  bool bar = barFirst;
  for (const char* c = counts; *c; ++c, bar = !bar) r += QChar((bar ? '4' : '/') + (*c - '0'));
  return r;
}

QString Widths(int type, const QString& text, bool checksum = false) {
  BarcodeSpec spec;
  spec.barType = type;
  spec.text = text;
  spec.checksum = checksum;
  BarcodeSymbol s;
  if (!EncodeBarcode(spec, &s)) return QStringLiteral("<error>");
  return s.widths;
}

bool Dark(QRgb c) { return qAlpha(c) > 127 && qGray(c) < 128; }

// Dark/light run lengths along row y from x0 to x1.
QList<int> Runs(const QImage& img, int y, int x0, int x1) {
  QList<int> runs;
  bool cur = Dark(img.pixel(x0, y));
  int len = 0;
  for (int x = x0; x < x1; ++x) {
    bool d = Dark(img.pixel(x, y));
    if (d == cur) {
      ++len;
      continue;
    }
    runs << len;
    cur = d;
    len = 1;
  }
  runs << len;
  return runs;
}

}  // namespace

class TstBarcode : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void preparedText_data();
  void preparedText();
  void checkCharacters();
  void goldenWidths_data();
  void goldenWidths();
  void moduleWidths_data();
  void moduleWidths();
  void bitmapRuns_data();
  void bitmapRuns();
  void shortBars();
  void turns();
  void vectorMatchesBitmap();
  void humanText();
  void layoutWithText();
  void badInput();
  void everySymbologyEmptyAndOdd();
  void controlProperties();
  void transparent();
  void namesAndCommand();
};

void TstBarcode::preparedText_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("checkOdd");
  QTest::addColumn<QString>("prepared");
  // EAN-13 and its default: 0·1 + 1·3 + 2·1 + 3·3 + 4·1 + 5·3 + 6·1 + 7·3 = 60.
  QTest::newRow("ean13 default") << int(EAN13) << "01234567" << true << "0123456700000";
  QTest::newRow("ean13 gs1") << int(EAN13) << "590123412345" << true << "5901234123457";
  QTest::newRow("ean13 real") << int(EAN13) << "400638133393" << true << "4006381333931";
  QTest::newRow("ean13 123") << int(EAN13) << "123" << true << "1230000000000";
  QTest::newRow("ean13 cut") << int(EAN13) << "59012341234599" << true << "5901234123457";
  // The digits are padded, not the raw text: no letter comes back in.
  QTest::newRow("ean13 pads digits") << int(EAN13) << "12-3ab" << true << "1230000000000";
  QTest::newRow("ean13 empty") << int(EAN13) << "" << true << "0000000000000";
  // EAN-8, UPC-A: the rightmost data digit has weight 3 (standard).
  QTest::newRow("ean8 gs1") << int(EAN8) << "5512345" << true << "55123457";
  QTest::newRow("ean8 real") << int(EAN8) << "9638507" << true << "96385074";
  QTest::newRow("upca real") << int(UPC_A) << "03600029145" << true << "036000291452";
  QTest::newRow("upca example") << int(UPC_A) << "01234567890" << true << "012345678905";
  QTest::newRow("upca with dashes") << int(UPC_A) << "0-36000-29145" << true << "036000291452";
  // UPC-E: through the UPC-A expansion 06510000432 / 01234500006.
  QTest::newRow("upce 654321") << int(UPC_EODD) << "654321" << true << "6543217";
  QTest::newRow("upce 123456") << int(UPC_EODD) << "123456" << true << "1234565";
  QTest::newRow("upce ns1") << int(UPC_EVEN) << "654321" << true << "6543214";
  // Add-ons: weights 3, 9 from the right, sum mod 10.
  QTest::newRow("supp5") << int(UPC_S5) << "52495" << true << "524951";
  QTest::newRow("supp2") << int(UPC_S2) << "12" << true << "125";
  // CheckOdd false exchanges the weights.
  QTest::newRow("ean13 checkodd false") << int(EAN13) << "400638133393" << false << "4006381333937";
  QTest::newRow("code39 upper") << int(Code39) << "code39" << true << "CODE39";
  QTest::newRow("code93 upper") << int(Code93) << "abc" << true << "ABC";
  QTest::newRow("code39 ext") << int(Code39Ext) << "a!\x01" << true << "+A/A$A";
  QTest::newRow("code39 ext drops non-ascii") << int(Code39Ext) << "A中B" << true << "AB";
  QTest::newRow("code93 ext shifts") << int(Code93Ext) << "a!" << true
                                     << QString(QChar(0xE003)) + "A" + QChar(0xE002) + "A";
  QTest::newRow("code128b unchanged") << int(Code128B) << "aB c" << true << "aB c";
  QTest::newRow("codabar") << int(Codabar) << "a1-2$b:9/.+x" << true << "1-2$:9/.+";
  QTest::newRow("digits only") << int(Code128C) << "12a345" << true << "12345";
  QTest::newRow("msi digits") << int(CodeMSI) << " 12 34 " << true << "1234";
}

void TstBarcode::preparedText() {
  QFETCH(int, type);
  QFETCH(QString, text);
  QFETCH(bool, checkOdd);
  QFETCH(QString, prepared);
  QCOMPARE(PrepareBarcodeText(type, text, checkOdd), prepared);
}

void TstBarcode::checkCharacters() {
  QCOMPARE(MsiCheck("1234"), 4);
  // 80523: odd places 853 × 2 = 1706 → 14, even places 2 + 0 → 16 → 4.
  QCOMPARE(MsiCheck("80523"), 4);
  QCOMPARE(MsiCheck("7992739871"), 3);  // the Luhn example 79927398713
  QCOMPARE(MsiCheck("1"), 8);
  QCOMPARE(MsiCheck(""), 0);
  // 25 digits: the odd places 1357913579135 doubled one by one add up to 55,
  // the even places to 46; 101 → 9.
  QCOMPARE(MsiCheck("1234567890123456789012345"), 9);
  QCOMPARE(Code39CheckValue("CODE39"), 32);  // 'W'
  QCOMPARE(Code39CheckValue(""), -1);
  QCOMPARE(UpcEToUpcA("654321", 0), QString("06510000432"));
  QCOMPARE(UpcEToUpcA("123453", 0), QString("01230000045"));
  QCOMPARE(UpcEToUpcA("123454", 1), QString("11234000005"));
  QCOMPARE(UpcEToUpcA("123456", 0), QString("01234500006"));
  QCOMPARE(UpcECheck("654321", 0), 7);
  QCOMPARE(Mod10Check("629104150021"), 3);  // EAN-13 6291041500213
}

void TstBarcode::goldenWidths_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("checksum");
  QTest::addColumn<QString>("widths");
  // Worked out from the standards' tables (see the comments per row).
  // 1 = wnnnw as bars, 2 = nwnnw as spaces.
  QTest::newRow("i2of5 12") << int(Code25IL) << "12" << false
                            << "5050"
                               "6051505061"
                               "605";
  QTest::newRow("i2of5 123 drops 3") << int(Code25IL) << "123" << false
                                     << "5050"
                                        "6051505061"
                                        "605";
  QTest::newRow("industrial 1") << int(Code25IT) << "1" << false
                                << "606050"
                                   "6050505060"
                                   "605060";
  QTest::newRow("matrix 1") << int(Code25Mx) << "1" << false
                            << "705050"
                               "605060"
                               "70505";
  // * = nwnnwnwnn, A = wnnnnwnnw, gaps narrow.
  QTest::newRow("code39 A") << int(Code39) << "A" << false
                            << "5150606050"
                               "6050515060"
                               "515060605";
  // Check of "A" is A itself (10 mod 43).
  QTest::newRow("code39 A check") << int(Code39) << "A" << true
                                  << "5150606050"
                                     "6050515060"
                                     "6050515060"
                                     "515060605";
  // start C 211232, 01 222122, 23 312131, 45 113123, check 81 121142, stop.
  QTest::newRow("code128c 12345") << int(Code128C) << "12345" << false
                                  << Modules("211232", true) + Modules("222122", true) + Modules("312131", true) +
                                         Modules("113123", true) + Modules("121142", true) + Modules("2331112", true);
  // start B 211214, "A" = 33 → 111323; check (104 + 33) mod 103 = 34 → 131123.
  QTest::newRow("code128b A") << int(Code128B) << "A" << false
                              << Modules("211214", true) + Modules("111323", true) + Modules("131123", true) +
                                     Modules("2331112", true);
  // start A 211412, "a" is not in set A: a space (0) 212222; check 103 mod 103 = 0.
  QTest::newRow("code128a lower") << int(Code128A) << "a" << false
                                  << Modules("211412", true) + Modules("212222", true) + Modules("212222", true) +
                                         Modules("2331112", true);
  // start C, FNC1 411131, 12 112232, check (105 + 102 + 24) mod 103 = 25 321122.
  QTest::newRow("gs1-128 c 12") << int(EAN128C) << "12" << false
                                << Modules("211232", true) + Modules("411131", true) + Modules("112232", true) +
                                       Modules("321122", true) + Modules("2331112", true);
  // Odd digit count: pairs, then Code B (100, 114131) and "3" (19, 221132);
  // check (105 + 102 + 2·12 + 3·100 + 4·19) mod 103 = 607 mod 103 = 92 (111143).
  QTest::newRow("gs1-128 c 123") << int(EAN128C) << "123" << false
                                 << Modules("211232", true) + Modules("411131", true) + Modules("112232", true) +
                                        Modules("114131", true) + Modules("221132", true) + Modules("111143", true) +
                                        Modules("2331112", true);
  // TEST93: C = '+', K = '6'.
  QTest::newRow("code93 TEST93") << int(Code93) << "TEST93" << false
                                 << Modules("111141", true) + Modules("211221", true) + Modules("221211", true) +
                                        Modules("211122", true) + Modules("211221", true) + Modules("141111", true) +
                                        Modules("111411", true) + Modules("113121", true) + Modules("121311", true) +
                                        Modules("1111411", true);
  // abc → ABC, C = 'H', K = 'K'.
  QTest::newRow("code93 abc") << int(Code93) << "abc" << false
                              << Modules("111141", true) + Modules("211113", true) + Modules("211212", true) +
                                     Modules("211311", true) + Modules("112212", true) + Modules("132111", true) +
                                     Modules("1111411", true);
  // MSI "1": 0001, check 8 = 1000.
  QTest::newRow("msi 1") << int(CodeMSI) << "1" << false
                         << "60"
                            "51515160"
                            "60515151"
                            "515";
  // POSTNET "1" = 00011 with correction digit 9 = 10100.
  QTest::newRow("postnet 1") << int(PostNet) << "1" << false
                             << "51"
                                "A1A1A15151"
                                "51A151A1A1"
                                "5";
  // Codabar: A nnwwnwn, 1 nnnnwwn, B nwnwnnw.
  QTest::newRow("codabar 1") << int(Codabar) << "1" << false
                             << "5061515"
                                "0"
                                "5050615"
                                "0"
                                "5151506";
  // 55123457: L5 1231, L1 2221, L2 2122 | R3 1411, R4 1132, R5 1231, R7 1312.
  QTest::newRow("ean8 5512345") << int(EAN8) << "5512345" << false
                                << "505" + Modules("1231", false) + Modules("1231", false) + Modules("2221", false) +
                                       Modules("2122", false) + "05050" + Modules("1411", true) +
                                       Modules("1132", true) + Modules("1231", true) + Modules("1312", true) + "505";
  // 4006381333931: first digit 4 → parity ABAABB over 006381.
  QTest::newRow("ean13 4006381333931") << int(EAN13) << "400638133393" << false
                                       << "505" + Modules("3211", false) + Modules("1123", false) +
                                              Modules("1114", false) + Modules("1411", false) + Modules("3121", false) +
                                              Modules("1222", false) + "05050" + Modules("1411", true) +
                                              Modules("1411", true) + Modules("1411", true) + Modules("3112", true) +
                                              Modules("1411", true) + Modules("2221", true) + "505";
  // 0 654321 7: check 7 → parity BABABA (number system 0).
  QTest::newRow("upce 654321") << int(UPC_EODD) << "654321" << false
                               << "505" + Modules("4111", false) + Modules("1231", false) + Modules("2311", false) +
                                      Modules("1411", false) + Modules("2212", false) + Modules("2221", false) +
                                      "050505";
  // Number system 1: the same digits with check 4 → row BABBAA exchanged = ABAABB.
  QTest::newRow("upce ns1 654321") << int(UPC_EVEN) << "654321" << false
                                   << "505" + Modules("1114", false) + Modules("1321", false) + Modules("1132", false) +
                                          Modules("1411", false) + Modules("2212", false) + Modules("1222", false) +
                                          "050505";
  // 12 mod 4 = 0: both odd.
  QTest::newRow("supp2 12") << int(UPC_S2) << "12" << false
                            << "506" + Modules("2221", false) + "05" + Modules("2122", false);
  // 52495, check 1 → parity BABAA.
  QTest::newRow("supp5 52495") << int(UPC_S5) << "52495" << false
                               << "506" + Modules("1321", false) + "05" + Modules("2122", false) + "05" +
                                      Modules("2311", false) + "05" + Modules("3112", false) + "05" +
                                      Modules("1231", false);
}

void TstBarcode::goldenWidths() {
  QFETCH(int, type);
  QFETCH(QString, text);
  QFETCH(bool, checksum);
  QFETCH(QString, widths);
  QCOMPARE(Widths(type, text, checksum), widths);
}

void TstBarcode::moduleWidths_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("modul");
  QTest::addColumn<double>("ratio");
  QTest::addColumn<QList<int>>("w");
  QTest::newRow("ean forced 2") << int(EAN13) << 3 << 3.0 << QList<int>{3, 6, 9, 12};
  QTest::newRow("code39 forced 2") << int(Code39) << 2 << 2.7 << QList<int>{2, 4, 6, 8};
  QTest::newRow("matrix clamp low m1") << int(Code25Mx) << 1 << 2.0 << QList<int>{1, 2, 3, 4};
  // 2 × 2.25 = 4.5 rounds to even.
  QTest::newRow("matrix clamp low m2") << int(Code25Mx) << 2 << 2.0 << QList<int>{2, 4, 6, 8};
  QTest::newRow("matrix clamp low m3") << int(Code25Mx) << 3 << 2.0 << QList<int>{3, 7, 10, 14};
  QTest::newRow("matrix clamp high") << int(Code25Mx) << 2 << 4.0 << QList<int>{2, 6, 9, 12};
  QTest::newRow("msi keeps ratio") << int(CodeMSI) << 2 << 2.5 << QList<int>{2, 5, 7, 10};
  QTest::newRow("postnet keeps ratio") << int(PostNet) << 1 << 3.0 << QList<int>{1, 3, 4, 6};
  // Module-count patterns stay 1:2:3:4 whatever the ratio.
  QTest::newRow("code128 modules") << int(Code128B) << 2 << 3.0 << QList<int>{2, 4, 6, 8};
  QTest::newRow("code93 modules") << int(Code93) << 1 << 2.5 << QList<int>{1, 2, 3, 4};
  QTest::newRow("modul 0 counts as 1") << int(EAN13) << 0 << 2.0 << QList<int>{1, 2, 3, 4};
  QTest::newRow("modul 50 counts as 1") << int(EAN13) << 50 << 2.0 << QList<int>{1, 2, 3, 4};
  QTest::newRow("modul 49") << int(EAN13) << 49 << 2.0 << QList<int>{49, 98, 147, 196};
}

void TstBarcode::moduleWidths() {
  QFETCH(int, type);
  QFETCH(int, modul);
  QFETCH(double, ratio);
  QFETCH(QList<int>, w);
  BarcodeSpec spec;
  spec.barType = type;
  spec.modul = modul;
  spec.ratio = ratio;
  BarcodeSymbol s;
  QVERIFY(EncodeBarcode(spec, &s));
  QCOMPARE((QList<int>{s.w[0], s.w[1], s.w[2], s.w[3]}), w);
}

void TstBarcode::bitmapRuns_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("modul");
  for (int t = 0; t < kBarcodeTypeCount; ++t) {
    if (t == PostNet) continue;  // short bars: see shortBars
    for (int m : {1, 3})
      QTest::newRow(qPrintable(QString("%1 modul %2").arg(BarcodeTypeName(t)).arg(m)))
          << t << QString("1234567890") << m;
  }
}

// The bitmap, read back along a row through the bars, gives exactly the
// width string at the module widths.
void TstBarcode::bitmapRuns() {
  QFETCH(int, type);
  QFETCH(QString, text);
  QFETCH(int, modul);
  BarcodeSpec spec;
  spec.barType = type;
  spec.text = text;
  spec.modul = modul;
  spec.showText = false;
  BarcodeSymbol s;
  QVERIFY(EncodeBarcode(spec, &s));
  QImage img = RenderBarcode(spec);
  QCOMPARE(img.height(), spec.lineTop + spec.lineHeight);
  QList<int> expected;
  int total = 0;
  for (QChar c : s.widths) {
    int k = c.unicode();
    int w = s.w[(k >= 'A' ? k - 'A' : k >= '5' ? k - '5' : k - '0')];
    total += w;
    expected << w;
  }
  // Neighbouring elements of one colour (none in these codes) would merge.
  int left = img.width() - spec.borderWidth - total;
  QCOMPARE(Runs(img, spec.lineTop + 2, left, left + total), expected);
  // Nothing dark in the band above the bars nor in the margins.
  QCOMPARE(Runs(img, spec.lineTop - 1, 0, img.width()), QList<int>{img.width()});
  QCOMPARE(Runs(img, spec.lineTop + 2, 0, left), QList<int>{left});
}

void TstBarcode::shortBars() {
  BarcodeSpec spec;
  spec.barType = PostNet;
  spec.text = "1";
  spec.modul = 2;
  spec.showText = false;
  QImage img = RenderBarcode(spec);
  const int h = img.height();  // LineTop + LineHeight = 40
  QCOMPARE(h, 40);
  const int left = spec.borderWidth;
  // Near the bottom: all twelve bars (frame, 1 = 00011, 9 = 10100, frame).
  QList<int> bottom = Runs(img, h - 1, left, img.width() - spec.borderWidth);
  QCOMPARE(bottom.size(), 23);
  // Short bars reach 2/5 of the height (16 px) up from the bottom edge.
  int shortTop = h - h * 2 / 5;
  QCOMPARE(Runs(img, shortTop, left, img.width() - spec.borderWidth).size(), 23);
  // Above them only the full bars: frame, 1 1 of "1", 1 1 of "9", frame = 6.
  QList<int> top = Runs(img, shortTop - 1, left, img.width() - spec.borderWidth);
  int dark = 0;
  for (int i = 0; i < top.size(); i += 2) ++dark;
  QCOMPARE(dark, 6);
}

void TstBarcode::turns() {
  BarcodeSpec spec;
  spec.barType = Code128B;
  spec.text = "Turn me";
  spec.modul = 2;
  QImage flat = RenderBarcode(spec);
  const int W = flat.width(), H = flat.height();
  for (int r : {ra090, ra180, ra270}) {
    spec.rotate = r;
    QImage t = RenderBarcode(spec);
    QCOMPARE(BarcodeImageSize(spec), t.size());
    QCOMPARE(t.size(), r == ra180 ? flat.size() : flat.size().transposed());
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        QPoint to = r == ra090   ? QPoint(y, W - 1 - x)
                    : r == ra180 ? QPoint(W - 1 - x, H - 1 - y)
                                 : QPoint(H - 1 - y, x);
        if (t.pixel(to) != flat.pixel(x, y)) QFAIL(qPrintable(QString("turn %1: pixel %2,%3").arg(r).arg(x).arg(y)));
      }
  }
  // Read from bottom to top after a quarter turn: the start pattern is at
  // the bottom.
  spec.rotate = ra090;
  spec.showText = false;
  QImage up = RenderBarcode(spec);
  QCOMPARE(Dark(up.pixel(up.width() / 2, up.height() - 1 - spec.borderWidth)), true);
  QCOMPARE(Dark(up.pixel(up.width() / 2, up.height() - spec.borderWidth)), false);
}

// Drawn at scale 1 on an image the vector path paints the same pixels as
// the bitmap, in every turn; at twice the size each pixel becomes 2 × 2.
void TstBarcode::vectorMatchesBitmap() {
  BarcodeSpec spec;
  spec.barType = EAN13;
  spec.text = "590123412345";
  spec.showText = false;
  spec.modul = 2;
  for (int r : {raNone, ra090, ra180, ra270}) {
    spec.rotate = r;
    QImage bitmap = RenderBarcode(spec).convertToFormat(QImage::Format_ARGB32);
    for (int scale : {1, 2}) {
      QImage drawn(bitmap.size() * scale, QImage::Format_ARGB32);
      drawn.fill(Qt::transparent);
      {
        QPainter p(&drawn);
        QVERIFY(DrawBarcode(p, QRectF(0, 0, drawn.width(), drawn.height()), spec));
      }
      QCOMPARE(drawn, bitmap.scaled(bitmap.size() * scale));
    }
  }
  // A box 2.5 times wider at Modul 1: across the bars 2 device pixels per
  // module, centred; the quarter each side is background.
  spec.rotate = raNone;
  spec.modul = 1;
  QImage bitmap = RenderBarcode(spec).convertToFormat(QImage::Format_ARGB32);
  QImage drawn(int(bitmap.width() * 2.5), bitmap.height(), QImage::Format_ARGB32);
  drawn.fill(Qt::red);
  {
    QPainter p(&drawn);
    QVERIFY(DrawBarcode(p, QRectF(0, 0, drawn.width(), drawn.height()), spec));
  }
  int off = qRound((drawn.width() - 2.0 * bitmap.width()) / 2);
  QCOMPARE(drawn.copy(off, 0, 2 * bitmap.width(), bitmap.height()), bitmap.scaled(2 * bitmap.width(), bitmap.height()));
  QCOMPARE(drawn.pixel(0, 5), QColor(Qt::white).rgb());

  // From 8 device pixels per module on, the symbol fills the box: the
  // first guard bar starts at x0 × scale.
  spec.modul = 3;
  QSize size = BarcodeImageSize(spec);
  QImage wide(int(size.width() * 2.9), size.height(), QImage::Format_ARGB32);
  wide.fill(Qt::red);
  {
    QPainter p(&wide);
    QVERIFY(DrawBarcode(p, QRectF(0, 0, wide.width(), wide.height()), spec));
  }
  const int x0 = 2 * QFontMetrics(spec.font).horizontalAdvance('1') + spec.borderWidth / 2;
  int firstDark = 0;
  while (firstDark < wide.width() && !Dark(wide.pixel(firstDark, 10))) ++firstDark;
  QVERIFY2(qAbs(firstDark - x0 * wide.width() / double(size.width())) <= 1, qPrintable(QString::number(firstDark)));
}

void TstBarcode::humanText() {
  auto human = [](int type, const QString& text) {
    BarcodeSpec spec;
    spec.barType = type;
    spec.text = text;
    BarcodeSymbol s;
    EncodeBarcode(spec, &s);
    return s.humanText;
  };
  // The data, not its full-ASCII spelling, and all of it.
  QCOMPARE(human(Code39Ext, "abc"), QString("abc"));
  QCOMPARE(human(Code93Ext, "Hi-5!"), QString("Hi-5!"));
  QCOMPARE(human(Code39Ext, "a\tb中"), QString("ab"));
  // The add-on's check digit is not in the bars, so not in the text.
  QCOMPARE(human(UPC_S5, "52495"), QString("52495"));
  QCOMPARE(human(UPC_S2, "12"), QString("12"));
  QCOMPARE(human(EAN13, "590123412345"), QString("5901234123457"));
  QCOMPARE(human(Code39, "abc"), QString("ABC"));
}

void TstBarcode::layoutWithText() {
  QFont font;
  font.setPixelSize(9);
  QFontMetrics fm(font);
  BarcodeSpec spec;
  spec.font = font;
  spec.barType = EAN13;
  spec.text = "590123412345";
  spec.showText = false;
  QSize plain = BarcodeImageSize(spec);
  const int x0 = 2 * fm.horizontalAdvance('1') + spec.borderWidth / 2;
  QCOMPARE(plain, QSize(x0 + 95 + spec.borderWidth, 40));
  spec.showText = true;
  QSize withText = BarcodeImageSize(spec);
  QCOMPARE(withText, QSize(x0 + 95 + x0, 40 + fm.height() / 2));
  // The digit boxes cut the bars, the guards stay long: on the last row of
  // the bars the middle of the left half is background, the centre guard
  // dark; below the bars only the digits.
  QImage img = RenderBarcode(spec);
  int lastBarRow = spec.lineTop + spec.lineHeight - 1;
  QCOMPARE(Dark(img.pixel(x0 + 24, lastBarRow)), false);
  QCOMPARE(Dark(img.pixel(x0 + 46, lastBarRow)), true);
  QVERIFY(Runs(img, lastBarRow - fm.height() / 2, x0 + 3, x0 + 45).size() > 10);
  QCOMPARE(Dark(img.pixel(x0 + 46, lastBarRow + 1)), false);

  spec.barType = Code128B;
  spec.text = "ABC";
  QSize other = BarcodeImageSize(spec);
  spec.showText = false;
  QSize otherPlain = BarcodeImageSize(spec);
  QCOMPARE(other, otherPlain + QSize(0, fm.height()));
}

void TstBarcode::badInput() {
  BarcodeSpec spec;
  spec.barType = Code93;
  spec.text = "A&B";
  QString error;
  QVERIFY(!EncodeBarcode(spec, nullptr, &error));
  QCOMPARE(error, QString("TFlatBarcode:Code93 bad Data <A&B>"));
  QVERIFY(RenderBarcode(spec).isNull());
  QImage untouched(3, 3, QImage::Format_ARGB32);
  untouched.fill(Qt::green);
  {
    QPainter p(&untouched);
    QVERIFY(!DrawBarcode(p, QRectF(0, 0, 3, 3), spec, &error));
  }
  QCOMPARE(untouched.pixel(1, 1), QColor(Qt::green).rgb());
  QVERIFY(BarcodeImageSize(spec).isEmpty());

  TFlatBarcode bc;
  bc.SetCodeType(Code93);
  bc.SetText("a&b");
  QImage out;
  try {
    bc.DrawMap(out);
    QFAIL("no error");
  } catch (const BarcodeError& e) {
    QCOMPARE(e.message(), QString("TFlatBarcode:Code93 bad Data <A&B>"));
  }
  QImage canvas(50, 20, QImage::Format_ARGB32);
  canvas.fill(Qt::green);
  {
    QPainter p(&canvas);
    QVERIFY_THROWS_EXCEPTION(BarcodeError, bc.Paint(p, QRectF(0, 0, 50, 20)));
  }
  QCOMPARE(canvas.pixel(10, 10), QColor(Qt::green).rgb());
  // The Extended form has every ASCII character.
  spec.barType = Code93Ext;
  QVERIFY(EncodeBarcode(spec, nullptr));
  // Code 39 skips, Code 128 turns into spaces, the digit codes drop.
  QCOMPARE(Widths(Code39, "A中&"), Widths(Code39, "A"));
  QCOMPARE(Widths(Code128A, "a"), Widths(Code128A, " "));
  QCOMPARE(Widths(Code128B, "中"), Widths(Code128B, " "));
  QCOMPARE(Widths(CodeMSI, "1x2"), Widths(CodeMSI, "12"));
  // A huge symbol is refused as a bitmap, not a crash; as vectors it draws.
  spec.barType = Code128B;
  spec.text = QString(20000, QChar('x'));
  spec.modul = 49;
  QVERIFY(RenderBarcode(spec, &error).isNull());
  QVERIFY(error.startsWith("TFlatBarcode:symbol too large"));
  {
    QPainter p(&untouched);
    QVERIFY(DrawBarcode(p, QRectF(0, 0, 3, 3), spec, &error));
  }
  // Unknown symbologies draw nothing and say so.
  spec.barType = 23;
  QVERIFY(!EncodeBarcode(spec, nullptr, &error));
  spec.barType = -1;
  QVERIFY(RenderBarcode(spec).isNull());
}

void TstBarcode::everySymbologyEmptyAndOdd() {
  for (int t = 0; t < kBarcodeTypeCount; ++t) {
    for (const QString& text :
         {QString(), QString("X"), QString("1"), QString(300, QChar('7')), QString("é\n\t中文 ~\x7f")}) {
      BarcodeSpec spec;
      spec.barType = t;
      spec.text = text;
      spec.checksum = true;
      BarcodeSymbol s;
      QString error;
      bool ok = EncodeBarcode(spec, &s, &error);
      if (!ok) {
        QCOMPARE(t, int(Code93));
        continue;
      }
      QVERIFY(!s.widths.isEmpty());
      QImage img = RenderBarcode(spec);
      QVERIFY(!img.isNull());
    }
  }
  // Empty: start, check, stop.
  // Code 128 C: check 105 mod 103 = 2 (222221).
  QCOMPARE(Widths(Code128C, ""), Modules("211232", true) + Modules("222221", true) + Modules("2331112", true));
  QCOMPARE(Widths(Code39, ""), QString("5150606050515060605"));
}

void TstBarcode::controlProperties() {
  TFlatBarcode bc;
  QCOMPARE(bc.Text(), QString("01234567"));
  QCOMPARE(bc.CodeType(), EAN13);
  QCOMPARE(bc.BarCode(), QString("EAN-13"));
  QCOMPARE(bc.Width(), 100);
  QCOMPARE(bc.Height(), 50);
  bc.SetModul(0);
  QCOMPARE(bc.Modul(), 1);
  bc.SetModul(50);
  QCOMPARE(bc.Modul(), 1);
  bc.SetModul(3);
  QCOMPARE(bc.Modul(), 3);
  bc.SetRatio(3.0);
  QImage out;
  bc.DrawMap(out);
  QCOMPARE(bc.Ratio(), 2.0);  // forced for EAN-13 and kept
  QCOMPARE(out.size(), QSize(bc.Width(), bc.Height()));
  bc.SetCodeType(Code25Mx);
  bc.SetRatio(1.0);
  bc.DrawMap(out);
  QCOMPARE(bc.Ratio(), 2.25);
  bc.SetAutoSize(false);
  bc.SetBounds(10, 10);
  bc.DrawMap(out);
  QCOMPARE(bc.Width(), 10);
  QVERIFY(out.width() > 10);
  QCOMPARE(bc.Bitmap(), out);

  // Painting draws what DrawBarcode draws and takes the size with AutoSize.
  bc.SetAutoSize(true);
  bc.SetBounds(10, 10);
  QImage painted(300, 80, QImage::Format_ARGB32), direct(300, 80, QImage::Format_ARGB32);
  painted.fill(Qt::transparent);
  direct.fill(Qt::transparent);
  {
    QPainter p(&painted);
    bc.Paint(p, QRectF(0, 0, 300, 80));
    QPainter q(&direct);
    QVERIFY(DrawBarcode(q, QRectF(0, 0, 300, 80), bc.Spec()));
  }
  QCOMPARE(painted, direct);
  QCOMPARE(QSize(bc.Width(), bc.Height()), BarcodeImageSize(bc.Spec()));
}

void TstBarcode::transparent() {
  BarcodeSpec spec;
  spec.transparent = true;
  spec.lineColor = QColor(Qt::blue);
  QImage img = RenderBarcode(spec);
  QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
  // The bars keep their colour; under the EAN digit boxes the bars are cut
  // out also when transparent.
  int x0 = 2 * QFontMetrics(spec.font).horizontalAdvance('1') + spec.borderWidth / 2;
  QCOMPARE(QColor(img.pixel(x0, spec.lineTop + 1)), QColor(Qt::blue));
}

void TstBarcode::namesAndCommand() {
  QCOMPARE(BarcodeTypeFromName("EAN13"), int(EAN13));
  QCOMPARE(BarcodeTypeFromName("ean-13"), int(EAN13));
  QCOMPARE(BarcodeTypeFromName("UPC-Supp5"), int(UPC_S5));
  QCOMPARE(BarcodeTypeFromName("22"), 22);
  QCOMPARE(BarcodeTypeFromName("23"), -1);
  QCOMPARE(BarcodeTypeFromName("Code 128C"), int(Code128C));
  QCOMPARE(BarcodeTypeFromName("nope"), -1);
  for (int t = 0; t < kBarcodeTypeCount; ++t) QCOMPARE(BarcodeTypeFromName(BarcodeTypeName(t)), t);
  QCOMPARE(BCdata[Code128C].num, true);
  QCOMPARE(BCdata[Code128B].num, false);

  QTemporaryDir dir;
  QString png = dir.filePath("x.png");
  QProcess proc;
  QString bin = qEnvironmentVariable("VANTREL_BIN_DIR") + "/quorbin-barcode";
  if (!QFile::exists(bin)) QSKIP("quorbin-barcode not built");
  proc.start(bin, {"--modul", "2", "Code128C", "12345", png});
  QVERIFY(proc.waitForFinished(30000));
  QCOMPARE(proc.exitCode(), 0);
  QCOMPARE(QString::fromLatin1(proc.readAllStandardOutput()).trimmed(), Widths(Code128C, "12345"));
  QImage img(png);
  BarcodeSpec spec;
  spec.barType = Code128C;
  spec.text = "12345";
  spec.modul = 2;
  QCOMPARE(img.size(), RenderBarcode(spec).size());
  proc.start(bin, {"Code93", "a&b", png});
  QVERIFY(proc.waitForFinished(30000));
  QCOMPARE(proc.exitCode(), 1);
  QVERIFY(proc.readAllStandardError().contains("Code93 bad Data <A&B>"));
  proc.start(bin, {"nope", "1", png});
  QVERIFY(proc.waitForFinished(30000));
  QCOMPARE(proc.exitCode(), 2);
}

QTEST_MAIN(TstBarcode)
#include "tst_barcode.moc"
