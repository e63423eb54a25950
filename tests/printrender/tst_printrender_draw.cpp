// Pages drawn into images, checked on pixels: margins, label pitch, zones,
// the footer after a growing table, table ruling, picture fit, pen widths
// at printer resolution, barcodes.
#include "page_render.h"
#include "render_fixture.h"
#include "text_recorder.h"

#include <QPainter>
#include <QtTest>

using namespace fx;

namespace {

// Solid black item (filled, no border).
TptText* AddBlock(TprintScene& s, int left, int top, int width, int height) {
  TptText* t = AddText(s, "", left, top, width, height);
  t->SetTransparent(false);
  TBrush b;
  b.Color = clBlack;
  t->SetBrush(b);
  return t;
}

TptText* AddFramed(TprintScene& s, int left, int top, int width, int height, int which = 0) {
  TptText* t = AddText(s, "", left, top, width, height);
  t->SetShowBorder(true);
  t->SetCMbBorderOther(which);
  return t;
}

QImage Draw(TPageRenderer& r, TprintScene& s, int page, int w = 794, int h = 1123, int dpi = 96) {
  QImage img = Page(w, h, dpi);
  QPainter p(&img);
  r.PrepareRows(s, page);
  r.DrawPage(s, p, 1.0, page, TPageRect{0, 0, w, h});
  return img;
}

// Dark pixels in column x between y0 and y1.
int DarkRunDown(const QImage& img, int x, int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) n += Dark(img, x, y);
  return n;
}

int Transitions(const QImage& img, bool horizontal, int at, int from, int to) {
  int n = 0;
  bool last = false;
  for (int i = from; i < to; ++i) {
    const bool d = horizontal ? Dark(img, i, at) : Dark(img, at, i);
    if (i > from && d != last) ++n;
    last = d;
  }
  return n;
}

}  // namespace

class TestDraw : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init() { ClearGridRegistry(); }
  void cleanup() { ClearGridRegistry(); }

  void marginsAndFrame();
  void labelPitch();
  void zoneSkipping();
  void footerFollowsGrowingTable();
  void itemsBelowGrowingTableShift();
  void tableRuling();
  void pictureFit();
  void penWidthAt1200Dpi();
  void scaleDoublesPositions();
  void capitalsLineWithTwoColumns();
  void barcodes();
  void textsStayInsideTheirCells();
  void subtotalsAddUpToTheTotal();
  void barcodeThatCannotBeEncodedSaysWhy();
  void landscapeNoteKeepsEveryRow();
};

void TestDraw::marginsAndFrame() {
  auto s = Scene(false);
  s->LeftMargin = 10;
  s->TopMargin = 20;
  AddFramed(*s, 93, 93, 135, 44);
  TPageRenderer r;
  r.Bind(*s);
  const QImage img = Draw(r, *s, 1);
  // Content left trunc(10 mm) = 37, top trunc(20 mm) = 75; box 100..221 × 100..130 inside.
  QVERIFY(Dark(img, 137, 190));
  QVERIFY(!Dark(img, 136, 190));
  QVERIFY(Dark(img, 257, 190));
  QVERIFY(!Dark(img, 258, 190));
  QVERIFY(Dark(img, 200, 175));
  QVERIFY(!Dark(img, 200, 174));
  QVERIFY(Dark(img, 200, 204));
  QVERIFY(!Dark(img, 200, 205));
  QVERIFY(!Dark(img, 200, 190));
}

void TestDraw::labelPitch() {
  auto s = Scene(false);
  s->LbColCount = 2;
  s->LbRowCount = 2;
  s->LbWidth = 100;
  s->LbHeight = 100;
  s->LbLandscape = 5;
  s->Lbportrait = 3;
  AddFramed(*s, 93, 93, 60, 60);
  TPageRenderer r;
  r.Bind(*s);
  const QImage img = Draw(r, *s, 1);
  // Across: 378 (100 mm) + 19 (5 mm); down: 378 + round(3 mm with the horizontal resolution) = 11.
  for (int x : {100, 497}) {
    QVERIFY2(Dark(img, x, 120), qPrintable(QString::number(x)));
    QVERIFY(!Dark(img, x - 1, 120));
  }
  for (int y : {100, 489}) {
    QVERIFY2(Dark(img, 120, y), qPrintable(QString::number(y)));
    QVERIFY(!Dark(img, 120, y - 1));
  }
  QVERIFY(Dark(img, 520, 489));  // the fourth label
}

void TestDraw::zoneSkipping() {
  auto s = Scene(true);
  AddBlock(*s, 100, 50, 60, 60);    // header zone
  AddBlock(*s, 200, 500, 60, 60);   // body
  AddBlock(*s, 300, 1040, 40, 40);  // footer zone
  TPageRenderer r;
  r.Bind(*s);
  r.PageCount = 3;
  const QImage p1 = Draw(r, *s, 1), p2 = Draw(r, *s, 2), p3 = Draw(r, *s, 3);
  QVERIFY(Dark(p1, 130, 85) && !Dark(p2, 130, 85) && !Dark(p3, 130, 85));
  QVERIFY(Dark(p1, 230, 530) && Dark(p2, 230, 530) && Dark(p3, 230, 530));
  QVERIFY(!Dark(p1, 320, 1065) && !Dark(p2, 320, 1065) && Dark(p3, 320, 1065));
  s->TemplateZonesEnabled = false;  // without zones every item is on every page
  QVERIFY(Dark(Draw(r, *s, 2), 130, 85));
}

void TestDraw::footerFollowsGrowingTable() {
  auto s = Scene(true);
  AddGrid("明细表", {"c0", "c1"}, 3);
  TptGrid* t = AddTable(*s, "明细表", true, 93, 200, 300, 300);
  t->ShowSum = t->ShowTotal = false;
  AddBlock(*s, 300, 1014, 40, 40);  // footer zone, 270.14 mm
  TPageRenderer r;
  r.Bind(*s);
  QCOMPARE(r.PageCount, 1);
  const QImage img = Draw(r, *s, 1);
  // The table starts at the header zone's bottom: round(40 mm) = 151.
  QVERIFY(Dark(img, 150, 151));
  QVERIFY(!Dark(img, 150, 150));
  // Table 91 + 30 px high; F = 151 + 19 + 121 = 291; item 3.14 mm below the zone top: 303.
  QVERIFY(Dark(img, 320, 303));
  QVERIFY(!Dark(img, 320, 302));
  QVERIFY(!Dark(img, 320, 1040));  // not at its design place
}

void TestDraw::itemsBelowGrowingTableShift() {
  auto s = Scene(false);
  AddGrid("明细表", {"c0", "c1"}, 2);
  TptGrid* t = AddTable(*s, "明细表", true, 93, 93, 300, 374);  // designed 360 px (95.25 mm) high
  t->ShowSum = t->ShowTotal = false;
  AddBlock(*s, 100, 500, 40, 40);  // below the table's design bottom (467)
  AddBlock(*s, 500, 300, 40, 40);  // beside it: stays
  TPageRenderer r;
  r.Bind(*s);
  const QImage img = Draw(r, *s, 1);
  // Drawn height round(2 × 8 mm) + round(8 mm) = 60 + 30 = 90; S = 90 - 360 = -270.
  QVERIFY(Dark(img, 120, 507 - 270));
  QVERIFY(!Dark(img, 120, 506 - 270));
  QVERIFY(!Dark(img, 120, 520));
  QVERIFY(Dark(img, 520, 307));
}

void TestDraw::tableRuling() {
  auto s = Scene(false);
  AddGrid("明细表", {"c0", "c1"}, 3);
  TptGrid* t = AddTable(*s, "明细表", true, 93, 93, 300, 374);
  t->ShowSum = t->ShowTotal = false;
  TPageRenderer r;
  r.Bind(*s);
  const QImage img = Draw(r, *s, 1);
  // Head 30 px, rows 30 px: lines at 100, 130, 160, 190, 220 from x 100 to the right edge.
  for (int y : {100, 130, 160, 190, 220}) {
    QVERIFY2(Dark(img, 160, y), qPrintable(QString::number(y)));
    QVERIFY2(!Dark(img, 160, y + 3), qPrintable(QString::number(y)));
  }
  QVERIFY(!Dark(img, 160, 226));
  // Vertical lines at the left edge and after 30 mm (113 px), down to the last row.
  QVERIFY(Dark(img, 100, 205) && Dark(img, 213, 205));
  QVERIFY(!Dark(img, 99, 205) && !Dark(img, 212, 205));
  QVERIFY(!Dark(img, 213, 225));
  // The frame is closed: every corner and the right edge's meeting points
  // are inked (the rules used to stop one pixel short there).
  for (const QPoint pt : {QPoint(100, 100), QPoint(386, 100), QPoint(100, 220), QPoint(386, 220), QPoint(213, 220),
                          QPoint(386, 130), QPoint(386, 190)})
    QVERIFY2(Dark(img, pt.x(), pt.y()), qPrintable(QStringLiteral("%1,%2").arg(pt.x()).arg(pt.y())));
  QVERIFY(!Dark(img, 387, 160) && !Dark(img, 100, 221));
}

void TestDraw::pictureFit() {
  TptImage item;
  TPicture pic;
  pic.Image = QImage(400, 200, QImage::Format_RGB32);
  pic.Image.fill(Qt::red);
  pic.Image.setDotsPerMeterX(3780);
  pic.Image.setDotsPerMeterY(3780);
  item.SetPicture(pic);
  item.SetTransparent(false);
  TPageRenderer r;
  QImage img = Page(187, 187);
  {
    QPainter p(&img);
    r.DrawPictureItem(item, p, 1.0, 1, TPageRect{0, 0, 187, 187});
  }
  auto red = [&](int x, int y) { return img.pixel(x, y) == qRgb(255, 0, 0); };
  // 187 wide, trunc(199 × 187 / 399) = 93 high, (187 - 93) div 2 = 47 from the top.
  QVERIFY(red(0, 47) && red(186, 47) && red(93, 139));
  QVERIFY(!red(93, 46) && !red(93, 140));
  // Stretch fills the box; natural size sits at the top-left.
  item.SetPicShowType(1);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    r.DrawPictureItem(item, p, 1.0, 1, TPageRect{0, 0, 187, 187});
  }
  QVERIFY(red(5, 5) && red(180, 180));
  item.SetPicShowType(2);
  QImage big = Page(500, 300);
  {
    QPainter p(&big);
    r.DrawPictureItem(item, p, 1.0, 1, TPageRect{10, 10, 100, 100});
  }
  QVERIFY(big.pixel(408, 208) == qRgb(255, 0, 0));
  QVERIFY(big.pixel(411, 100) != qRgb(255, 0, 0));
}

void TestDraw::penWidthAt1200Dpi() {
  auto s = Scene(false);
  s->Width = s->LbWidth = 40;
  s->Height = s->LbHeight = 40;
  AddFramed(*s, 33, 33, 135, 60, 2);  // top edge only
  TPageRenderer r;
  r.Bind(*s);
  const int px = int(40 * 1200 / 25.4);
  const QImage img = Draw(r, *s, 1, px, px, 1200);
  // round(1 / 3.7795 × 47.244) = round(12.5) = 12 (ties to even).
  const int x = int(25 * 1200 / 25.4);
  QCOMPARE(DarkRunDown(img, x, 0, px), 12);
  // The line sits at round(40 / 3.7795 mm × 47.244) = 500.
  QVERIFY(Dark(img, x, 500 - 6) || Dark(img, x, 500));
}

void TestDraw::scaleDoublesPositions() {
  auto s = Scene(false);
  AddFramed(*s, 93, 93, 60, 60);
  TPageRenderer r;
  r.Bind(*s);
  QImage img = Page(794, 1123);
  {
    QPainter p(&img);
    r.PrepareRows(*s, 1);
    r.DrawPage(*s, p, 2.0, 1, TPageRect{0, 0, 794, 1123});
  }
  // At 200 %: the frame at 200, its pen twice as wide (199..200).
  QVERIFY(Dark(img, 200, 250) && Dark(img, 199, 250));
  QVERIFY(!Dark(img, 198, 250) && !Dark(img, 201, 250));
}

void TestDraw::capitalsLineWithTwoColumns() {
  auto s = Scene(false);
  AddGrid("明细表", {"c0", "c1"}, 2, [](int, int row) { return QString::number(row * 10); });
  TptGrid* t = AddTable(*s, "明细表", true, 93, 93, 300, 374);
  t->ShowSum = false;
  t->ShowDaxie = true;
  t->Columns(1).Sum = true;
  t->DaxieText = "列1";
  TPageRenderer r;
  r.Bind(*s);
  const QStringList texts = TextsOf(RecordedTexts(r, *s, 1));
  QVERIFY(texts.contains(QStringLiteral("合计:") + AmountToDaxie(30)));
  QVERIFY(!texts.contains("合计"));  // the caption gives way to the capitals
}

void TestDraw::barcodes() {
  auto s = Scene(false);
  s->LbRowCount = 2;
  s->LbHeight = 100;
  AddGrid("主表", {"code"}, 1, [](int, int) { return QStringLiteral("ABC123"); });
  auto* b = new TptBarCode;
  b->SetTextSource(tsData);
  b->Grid = "主表";
  b->Field = "code";
  b->DisplayMode = 1;
  b->SetBarType(6);  // Code 128 B
  b->SetShowText(false);
  b->SetBounds(93, 93, 314, 114);  // 300 × 100 inside
  s->ToolList.Add(b);
  TPageRenderer r;
  r.Bind(*s);
  QCOMPARE(r.PageCount, 1);
  QImage img = Draw(r, *s, 1);
  QVERIFY(Transitions(img, true, 150, 100, 400) > 20);
  // The second label has no record: nothing is drawn there.
  QCOMPARE(Transitions(img, true, 150 + 378, 100, 400), 0);
  // Turned by its angle: the bars run across.
  b->SetAngle(r090);
  b->SetBounds(93, 93, 114, 314);
  r.Bind(*s);
  img = Draw(r, *s, 1);
  QVERIFY(Transitions(img, false, 150, 100, 400) > 20);
  QVERIFY(Transitions(img, true, 200, 100, 200) <= 2);  // at most the edges of the bar band
}

QTEST_MAIN(TestDraw)
void TestDraw::textsStayInsideTheirCells() {
  auto s = Scene(false);
  // A name far longer than its 30 mm cell, beside an empty column; a
  // centred "本页小计" wider than its 8 mm cell.
  AddGrid("明细表", {"c0", "c1", "c2"}, 1, [](int col, int) {
    return col == 0 ? QStringLiteral("超长的商品名称超长的商品名称超长的商品名称") : QString();
  });
  TptGrid* t = AddTable(*s, "明细表", true, 93, 93, 400, 374, 3);
  t->Columns(0).Width = 30;  // 113 px: x 100 .. 213
  t->Columns(1).Width = 30;  // x 213 .. 326
  t->Columns(2).Width = 8;   // x 326 .. right edge 486
  t->Columns(2).DataAlign = 4;
  t->ShowTotal = false;
  t->SumCol = 3;
  t->SumText = QStringLiteral("本页小计本页小计本页小计本页小计本页小计");
  TPageRenderer r;
  r.Bind(*s);
  const QImage img = Draw(r, *s, 1);
  // The data row lies at y 130 .. 160 (below the 30 px head): column 1 shows
  // nothing of the name, only its rules.
  int ink = 0;
  for (int y = 133; y < 158; ++y)
    for (int x = 216; x < 323; ++x) ink += Dark(img, x, y);
  QCOMPARE(ink, 0);
  // The name itself is drawn in its own cell.
  int own = 0;
  for (int y = 133; y < 158; ++y)
    for (int x = 104; x < 210; ++x) own += Dark(img, x, y);
  QVERIFY(own > 50);
  // The subtotal caption (row 160 .. 190) starts inside its cell instead
  // of left of it, and what does not fit is cut at the table's edge.
  int left = 0, right = 0;
  for (int y = 163; y < 188; ++y) {
    for (int x = 216; x < 323; ++x) left += Dark(img, x, y);
    for (int x = 487; x < 700; ++x) right += Dark(img, x, y);
  }
  QCOMPARE(left, 0);
  QCOMPARE(right, 0);

  // A wrapping text item, centred: too long for one line, it breaks into
  // lines inside its box instead of being cut.
  auto s2 = Scene(false);
  TptText* w = AddText(*s2, QStringLiteral("很长的备注文字很长的备注文字很长的备注文字"), 93, 593, 164, 114);
  w->SetWordWrap(true);
  w->SetAlignment(4);
  TPageRenderer r2;
  r2.Bind(*s2);
  const QImage img2 = Draw(r2, *s2, 1);
  int outside = 0, lines = 0;
  bool inLine = false;
  for (int y = 600; y < 700; ++y) {
    bool any = false;
    for (int x = 0; x < 794; ++x) {
      if (!Dark(img2, x, y)) continue;
      if (x < 100 || x >= 250) ++outside;
      any = true;
    }
    if (any && !inLine) ++lines;
    inLine = any;
  }
  QCOMPARE(outside, 0);
  QVERIFY2(lines >= 2, qPrintable(QString::number(lines)));
}

void TestDraw::subtotalsAddUpToTheTotal() {
  // Amounts with a third decimal that the table shows to two: the page
  // subtotals, the total and the capitals all add the printed values.
  auto s = Scene(false);
  AddGrid("明细表", {"c0", "c1"}, 19, [](int col, int row) {
    return col == 0 ? QStringLiteral("商品%1").arg(row) : QStringLiteral("%1.125").arg(row * 1000);
  });
  TptGrid* t = AddTable(*s, "明细表", true, 93, 93, 300, 355);  // raw capacity 10 rows
  t->Columns(1).Precision = 2;
  t->Columns(1).Sum = true;
  t->SumCol = 1;
  t->SumText = QStringLiteral("本页小计");
  t->TotalText = QStringLiteral("合计");
  TptText* capitals = AddText(*s, "", 500, 93, 300, 30);
  capitals->SetTextSource(tsSum);
  capitals->Grid = "明细表";
  capitals->Field = "c1";
  capitals->SumType = 1;
  TPageRenderer r;
  r.Bind(*s);
  QCOMPARE(r.PageCount, 3);
  // The number drawn on the baseline of a caption.
  auto valueBeside = [](const std::vector<DrawnText>& texts, const QString& caption) {
    for (const DrawnText& c : texts) {
      if (c.text != caption) continue;
      for (const DrawnText& v : texts)
        if (&v != &c && qAbs(v.pos.y() - c.pos.y()) < 1 && v.text.contains('.')) return v.text;
    }
    return QString();
  };
  long long subtotalCents = 0;
  QString total, words;
  for (int page = 1; page <= r.PageCount; ++page) {
    const std::vector<DrawnText> texts = RecordedTexts(r, *s, page);
    const QString sub = valueBeside(texts, QStringLiteral("本页小计"));
    QVERIFY2(!sub.isEmpty(), qPrintable(QString::number(page)));
    subtotalCents += std::llround(sub.toDouble() * 100);
    if (page == r.PageCount) total = valueBeside(texts, QStringLiteral("合计"));
    for (const DrawnText& d : texts)
      if (d.text.endsWith(QStringLiteral("整")) || d.text.endsWith(QStringLiteral("分"))) words = d.text;
  }
  // 19 rows of n × 1000 + 0.13 as printed (0.125 rounded half up).
  QCOMPARE(total, QStringLiteral("190002.47"));
  QCOMPARE(subtotalCents, 19000247LL);
  QCOMPARE(words, AmountToDaxie(190002.47));
}

void TestDraw::barcodeThatCannotBeEncodedSaysWhy() {
  auto s = Scene(false);
  auto* b = new TptBarCode;
  b->SetCaption("A&B");
  b->SetBarType(8);  // Code 93 takes no "&" without its full-ASCII form
  b->SetBounds(93, 93, 314, 114);
  s->ToolList.Add(b);
  TPageRenderer r;
  r.Bind(*s);
  const QString all = TextsOf(RecordedTexts(r, *s, 1)).join(QString());
  QVERIFY2(all.startsWith(QStringLiteral("条码无法生成：")), qPrintable(all));
  QVERIFY(all.size() > 8);
}

void TestDraw::landscapeNoteKeepsEveryRow() {
  // A4 landscape, zones on (header 40, footer 30 mm), 40 records: every
  // row lands on a page inside the paper, once, and the footer follows the
  // table on the last page only.
  auto s = Scene(true);
  s->Orientation = poLandscape;
  AddGrid("明细表", {"c0", "c1"}, 40, [](int col, int row) {
    return col == 0 ? QStringLiteral("R%1").arg(row, 2, 10, QChar('0')) : QString::number(row);
  });
  TptGrid* t = AddTable(*s, "明细表", true, 93, int(45 * kPx96), 300, 300);
  t->Columns(1).Sum = true;
  TptText* footer = AddText(*s, "第%p页", 93, int(185 * kPx96), 200, 30);
  TPageRenderer r;
  r.PixelPerMmX = r.PixelPerMmY = kPx96;
  r.Bind(*s);
  QCOMPARE(r.ItemZone(*s, *footer), 2);  // 185 mm of a 210 mm high page
  QList<QString> seen;
  for (int page = 1; page <= r.PageCount; ++page) {
    for (const DrawnText& d : RecordedTexts(r, *s, page, 1122, 793)) {
      QVERIFY2(d.pos.y() < 793, qPrintable(d.text + QStringLiteral(" below the page edge")));
      if (d.text.startsWith('R')) seen << d.text;
      if (d.text.startsWith(QStringLiteral("第"))) QCOMPARE(page, r.PageCount);
    }
  }
  QCOMPARE(seen.size(), 40);
  for (int i = 1; i <= 40; ++i) QVERIFY(seen.contains(QStringLiteral("R%1").arg(i, 2, 10, QChar('0'))));
}

#include "tst_printrender_draw.moc"
