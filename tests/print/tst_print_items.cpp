// Scene and items: defaults, the Scale and Angle writers, hit zones and
// drags, the text offset table, lists, picture turns, the table item, and
// moving and sizing items with the mouse on the designer's page.
#include "child.h"
#include "design_main.h"
#include "engine.h"
#include "scene_view.h"
#include "template_json.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Pixels per millimetre at 96 dpi, about 3.7795, since an inch has 25.4 mm.
const double kMm96 = 96 / 25.4;

// Painting takes its millimetre scale from the device, so a fixed resolution keeps the expected
// pixel positions independent of the screen.
QImage Canvas96(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.setDotsPerMeterX(3780);  // 96.01 dpi → logicalDpi 96
  img.setDotsPerMeterY(3780);
  img.fill(Qt::white);
  return img;
}

bool Dark(QRgb c) { return qGray(c) < 128; }
}  // namespace

// Many slots call the item methods directly and need no window. The designer slots use real
// widgets and also share Engine() and the grid registry, so each sets the template it depends on
// before it creates a form.
class TestPrintItems : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void defaults();
  void assign();
  void designerSelection();
  void scaleWriter();
  void angleWriter();
  void hitZones_data();
  void hitZones();
  void drags();
  void dragStateOneShot();
  void offsetTable();
  void rotatedTextInk_data();
  void rotatedTextInk();
  void pictureFromFile();
  void lists();
  void rotateImage();
  void pictureTransparency();
  void sceneOperations();
  void gridColumns();
  void gridBorderDrag();
  void gridRightButtonFilter();
  void gridDesignLines();
  void designerMouseMoveAndResize();
  void designerReleasesState();
};

void TestPrintItems::defaults() {
  TptText t;
  QCOMPARE(t.ToolType(), ttText);
  QCOMPARE(t.BoundsRect(), QRect(0, 0, 121, 30));
  QCOMPARE(t.Alignment(), 1);
  QCOMPARE(t.Font().Name, QStringLiteral("宋体"));
  QCOMPARE(t.Font().Size, 9);
  QCOMPARE(t.Font().Charset, 134);
  QCOMPARE(t.Pen(), TPen{});
  QCOMPARE(t.Pen().Width, 1);
  QCOMPARE(t.Brush().Color, clWhite);
  QVERIFY(t.Transparent());
  QVERIFY(t.ItemVisible());
  QVERIFY(!t.ShowBorder());
  QVERIFY(!t.WordWrap());
  QCOMPARE(t.Scale(), 1.0);
  QCOMPARE(t.TextSource(), tsConst);
  QCOMPARE(t.DisplayMode, 0);
  // A 121 by 30 item leaves a margin around its content: the right edge is 121 - 7 = 114 and the
  // bottom 30 - 7 = 23, which gives a width of 106 and a height of 15 from (8, 8).
  QCOMPARE(t.WorkRect(), QRect(8, 8, 106, 15));  // (8, 8, width - 7, height - 7)

  TptBarCode b;
  QCOMPARE(b.ToolType(), ttBarCode);
  QCOMPARE(b.BoundsRect().size(), QSize(240, 120));
  QCOMPARE(b.Modul(), 1);
  QVERIFY(b.ShowText());
  QCOMPARE(b.Zoom(), 0.0);
  QCOMPARE(b.BarType(), 0);
  // An unknown bar type is ignored and the old value stays.
  b.SetBarType(30);
  QCOMPARE(b.BarType(), 0);

  TptImage i;
  QCOMPARE(i.BoundsRect().size(), QSize(121, 121));
  QVERIFY(i.Picture().Empty());
  TptShape s;
  QCOMPARE(s.ShapeType(), stLine);

  TptGrid g;
  QCOMPARE(g.ToolType(), ttGrid);
  QCOMPARE(g.BoundsRect().size(), QSize(280, 200));
  QVERIFY(g.ShowBorder());
  QCOMPARE(g.RowCount(), 10);
  QCOMPARE(g.ColCount(), 5);
  QVERIFY(g.AutoCalcRows());
  QCOMPARE(g.DetailRowHeight(), 8);
  QVERIFY(g.ShowHead());
  QCOMPARE(g.SumText, QStringLiteral("本页小计"));
  QCOMPARE(g.TotalText, QStringLiteral("合计"));
  QCOMPARE(g.SumCol, 1);
  for (int c = 0; c < 5; ++c) {
    QCOMPARE(g.Columns(c).Width, 10.0);
    QCOMPARE(g.Columns(c).HeadAlign, 4);
    QCOMPARE(g.Columns(c).DataAlign, 1);
    QCOMPARE(g.Columns(c).Precision, -1);
    QVERIFY(!g.Columns(c).Sum);
  }
  // Zero and negative heights are raised to 1, so a detail row keeps a positive height.
  g.SetDetailRowHeight(0);
  QCOMPARE(g.DetailRowHeight(), 1);
  g.SetDetailRowHeight(-5);
  QCOMPARE(g.DetailRowHeight(), 1);
  QVERIFY_THROWS_EXCEPTION(QuorbinError, g.Columns(5));
  // Sizes below 14 become 14.
  t.SetBounds(0, 0, 3, -2);
  QCOMPARE(t.BoundsRect().size(), QSize(14, 14));
}

void TestPrintItems::assign() {
  // The source gets values that differ from the defaults, so each check on dst can tell a copied
  // property from one that was left alone.
  TptText src;
  src.SetBounds(10, 20, 200, 60);
  TPen pen;
  pen.Width = 3;
  src.SetPen(pen);
  src.SetCaption("c");
  src.SetAlignment(7);
  src.SetShowBorder(true);
  src.SetWordWrap(true);
  src.SetAngle(r180);
  src.SetTransparent(false);
  src.SetAutoSpace(true);
  src.SetCMbBorderOther(2);
  src.SetOrder(5);
  src.SetOverPrint(true);
  src.CurRow = 4;
  TptText dst;
  dst.SetBounds(1, 2, 121, 30);
  dst.Assign(&src);
  QCOMPARE(dst.BoundsRect(), QRect(1, 2, 200, 60));  // size, not position
  QCOMPARE(dst.Pen().Width, 3);
  QCOMPARE(dst.Caption(), QStringLiteral("c"));
  QCOMPARE(dst.Alignment(), 7);
  QVERIFY(dst.ShowBorder());
  QVERIFY(dst.WordWrap());
  QCOMPARE(dst.Angle(), r180);
  QVERIFY(dst.OverPrint());
  QCOMPARE(dst.CurRow, 4);
  QVERIFY(dst.Transparent());  // not copied
  QVERIFY(!dst.AutoSpace());
  QCOMPARE(dst.CMbBorderOther(), 0);
  QCOMPARE(dst.Order(), 0);
  // A null source is accepted and changes nothing.
  dst.Assign(nullptr);
  QCOMPARE(dst.Caption(), QStringLiteral("c"));
}

void TestPrintItems::designerSelection() {
  // The form builds its page from the engine's template when it is constructed. A template left by
  // another slot would load its items here, so it is cleared first.
  Engine().TemplateObject.reset();
  TFrmDesignMain frm;
  QCOMPARE(frm.CurView->ToolList.Count(), 0);  // the new A4 template
  QCOMPARE(frm.CurView->Width, 210.0);
  // The page size in pixels is cut, not rounded: 210 × 3.7795 = 793.7 gives 793 and 297 × 3.7795 =
  // 1122.5 gives 1122.
  QCOMPARE(frm.PanPrint()->size(), QSize(793, 1122));
  auto* a = new TptText;
  auto* b = new TptText;
  auto* c = new TptText;
  for (TCustomTool* t : {static_cast<TCustomTool*>(a), static_cast<TCustomTool*>(b), static_cast<TCustomTool*>(c)}) {
    // From here on the form looks after the item, and DeleteItem frees it. The raw pointer must
    // not be used after that.
    frm.AddItem(t);
    t->SetParent(frm.PanPrint());
  }
  frm.SelectItem(a);
  QCOMPARE(a->Selected(), ssSelected);
  frm.SelectItem(b);
  frm.SelectItem(b);  // at most once
  QCOMPARE(frm.CurView->SelectList.Count(), 2);
  // The mark depends on the size of the selection: a lone item is ssSelected, and as soon as a
  // second joins, both turn to ssMultiSelected. Each change of the list therefore has to mark the
  // remaining items again.
  QCOMPARE(a->Selected(), ssMultiSelected);
  QCOMPARE(b->Selected(), ssMultiSelected);
  frm.UnselectItem(a);
  QCOMPARE(a->Selected(), ssNone);
  QCOMPARE(b->Selected(), ssSelected);
  frm.SelectItem(c);
  frm.DeleteItem(b);  // freed; the rest re-marked
  QCOMPARE(frm.CurView->ToolList.Count(), 2);
  QCOMPARE(frm.CurView->SelectList.Count(), 1);
  QCOMPARE(c->Selected(), ssSelected);
  // Null means the whole selection, not a missing item.
  frm.UnselectItem(nullptr);
  QCOMPARE(c->Selected(), ssNone);
  QCOMPARE(frm.CurView->SelectList.Count(), 0);
  frm.SelectItem(a);
  // Null deletes every item and not just the selected ones: only a is selected here, yet c goes as
  // well.
  frm.DeleteItem(nullptr);
  QCOMPARE(frm.CurView->ToolList.Count(), 0);
  QCOMPARE(frm.CurView->SelectList.Count(), 0);
  QVERIFY(frm.PanPrint()->findChildren<QWidget*>().isEmpty());  // controls went with the items
}

void TestPrintItems::scaleWriter() {
  TptText t;
  t.SetBounds(93, 0, 121, 30);
  t.SetScale(2);
  // Scaling leaves the 7 pixel margin alone and stretches only what lies inside it. Left is (93 +
  // 7) × 2 - 7 = 193, width (121 - 14) × 2 + 14 = 228 and height (30 - 14) × 2 + 14 = 46.
  QCOMPARE(t.Left(), 193);
  QCOMPARE(t.Width(), 228);
  QCOMPARE(t.Height(), 46);
  t.SetScale(1);
  // Returning to scale 1 must give back the exact starting numbers, or repeated zooming would make
  // items drift.
  QCOMPARE(t.Left(), 93);
  QCOMPARE(t.Width(), 121);
  QCOMPARE(t.Height(), 30);
  t.SetScale(0);  // taken as 1
  QCOMPARE(t.Scale(), 1.0);
  QCOMPARE(t.Width(), 121);
}

void TestPrintItems::angleWriter() {
  TptText t;
  t.SetBounds(100, 100, 121, 30);
  t.SetAngle(r090);
  // A quarter turn swaps width and height around the centre. The centre is (100 + 60, 100 + 15) =
  // (160, 115), so the new corner is (160 - 15, 115 - 60) = (145, 55).
  QCOMPARE(t.BoundsRect(), QRect(145, 55, 30, 121));
  t.SetAngle(r270);
  // Going from r090 to r270 keeps the item upright, so nothing is swapped. The step to r180 swaps
  // back to the first rectangle.
  QCOMPARE(t.BoundsRect(), QRect(145, 55, 30, 121));
  t.SetAngle(r180);
  QCOMPARE(t.BoundsRect(), QRect(100, 100, 121, 30));
}

void TestPrintItems::hitZones_data() {
  QTest::addColumn<QPoint>("pt");
  QTest::addColumn<int>("op");
  QTest::addColumn<int>("cursor");
  // 121 × 30: W/2 = 60, H/2 = 15.
  QTest::newRow("right") << QPoint(118, 15) << int(otRight) << int(Qt::SizeHorCursor);
  // Side handles reach a few pixels either way from the middle of the edge, so y = 12 still hits
  // although the middle is 15.
  QTest::newRow("left") << QPoint(2, 12) << int(otLeft) << int(Qt::SizeHorCursor);
  QTest::newRow("down") << QPoint(60, 27) << int(otDown) << int(Qt::SizeVerCursor);
  QTest::newRow("up") << QPoint(55, 1) << int(otUp) << int(Qt::SizeVerCursor);
  QTest::newRow("left up") << QPoint(3, 3) << int(otLeftUp) << int(Qt::SizeFDiagCursor);
  QTest::newRow("right up") << QPoint(118, 2) << int(otRightUp) << int(Qt::SizeBDiagCursor);
  QTest::newRow("right down") << QPoint(115, 25) << int(otRightDown) << int(Qt::SizeFDiagCursor);
  QTest::newRow("left down") << QPoint(5, 28) << int(otLeftDown) << int(Qt::SizeBDiagCursor);
  QTest::newRow("inside") << QPoint(50, 15) << int(otMove) << int(Qt::SizeAllCursor);
  // x = 30 is in the top margin but far from both the corner and the middle handle at 60. The
  // margin does not move the item either, so the press has no effect.
  QTest::newRow("margin, no handle") << QPoint(30, 3) << int(otNone) << int(Qt::ArrowCursor);
  QTest::newRow("edge of up zone") << QPoint(66, 3) << int(otNone) << int(Qt::ArrowCursor);
}

void TestPrintItems::hitZones() {
  QFETCH(QPoint, pt);
  TptText t;
  t.SetSelected(ssSelected);
  // The press alone picks both the operation and the cursor, and no mouse move is needed first.
  t.MouseDown(mbLeft, ssLeft, pt.x(), pt.y());
  QTEST(int(t.OperateType()), "op");
  QTEST(int(t.Cursor()), "cursor");
  // Not selected: nothing; one of several: a move.
  TptText n;
  n.MouseDown(mbLeft, ssLeft, pt.x(), pt.y());
  QCOMPARE(n.OperateType(), otNone);
  TptText m;
  // With several items selected the handles are off, so even a point on a corner starts a move.
  m.SetSelected(ssMultiSelected);
  m.MouseDown(mbLeft, ssLeft, pt.x(), pt.y());
  QCOMPARE(m.OperateType(), otMove);
}

void TestPrintItems::drags() {
  TptText t;
  t.SetSelected(ssSelected);
  t.SetBounds(100, 100, 121, 30);
  t.MouseDown(mbLeft, ssLeft, 118, 15);
  // The mouse position is relative to the item, and a drag of the right handle uses x as the new
  // width. 10 is below the minimum, so the width stops at 14.
  t.MouseMove(ssLeft, 10, 15);
  QCOMPARE(t.Width(), 14);
  t.MouseUp(mbLeft, 0, 10, 15);
  QCOMPARE(t.OperateType(), otNone);

  t.SetBounds(100, 100, 121, 30);
  t.MouseDown(mbLeft, ssLeft, 2, 12);
  // The left handle would leave 121 - 118 = 3 pixels, which is raised to 14. Left must then be 221
  // - 14 = 207, or the clamped item would push its right edge outwards.
  t.MouseMove(ssLeft, 118, 12);  // width - 3
  QCOMPARE(t.Width(), 14);
  QCOMPARE(t.Left() + t.Width(), 221);  // right edge kept
  t.MouseUp(mbLeft, 0, 0, 0);

  t.SetBounds(100, 100, 121, 30);
  t.MouseDown(mbLeft, ssLeft, 2, 12);
  t.MouseMove(ssLeft, -20, 12);  // grow to the left
  QCOMPARE(t.BoundsRect(), QRect(80, 100, 141, 30));
  t.MouseUp(mbLeft, 0, 0, 0);

  t.SetBounds(100, 100, 121, 30);
  t.MouseDown(mbLeft, ssLeft, 55, 1);
  t.MouseMove(ssLeft, 55, 20);  // up handle below the bottom
  // Height 30 - 20 = 10 becomes 14, and the top is 130 - 14 = 116 so that the bottom edge stays at
  // 130.
  QCOMPARE(t.BoundsRect(), QRect(100, 116, 121, 14));
  t.MouseUp(mbLeft, 0, 0, 0);

  t.SetBounds(100, 100, 121, 30);
  t.MouseDown(mbLeft, ssLeft, 115, 25);
  t.MouseMove(ssLeft, 150, 60);
  QCOMPARE(t.BoundsRect(), QRect(100, 100, 150, 60));
  t.MouseUp(mbLeft, 0, 0, 0);

  t.SetBounds(100, 100, 121, 30);
  t.MouseDown(mbLeft, ssLeft, 50, 15);
  t.MouseMove(ssLeft, 60, 10);
  // A move adds the distance from the press point: 60 - 50 = 10 to the right and 10 - 15 = -5, so
  // five upwards.
  QCOMPARE(t.BoundsRect(), QRect(110, 95, 121, 30));
}

void TestPrintItems::dragStateOneShot() {
  TptText t;
  t.SetSelected(ssSelected);
  t.SetBounds(100, 100, 121, 30);
  t.MouseDown(mbLeft, ssLeft, 50, 15);
  // A cleared EnableMouse swallows exactly one move: that move ends the drag and sets the flag
  // again. The next move finds no operation under way, so the item stays put.
  t.EnableMouse = false;
  t.MouseMove(ssLeft, 80, 15);
  QCOMPARE(t.Left(), 100);  // the move only ended the drag
  QCOMPARE(t.OperateType(), otNone);
  QVERIFY(t.EnableMouse);
  t.MouseMove(ssLeft, 90, 15);
  QCOMPARE(t.Left(), 100);
}

// Rows are alignments and columns are turns. The alignment is 3 × horizontal + vertical, so 1 is
// left and middle: y = (50 - 10) / 2 = 20. The point is where the text starts, and the alignment
// turns with the text: top-left at r090 starts at the bottom-left corner (0, 50) and reads
// upwards.
void TestPrintItems::offsetTable() {
  // W 100, H 50, tw 20, th 10.
  const QPoint expected[9][4] = {{{0, 0}, {0, 50}, {100, 50}, {100, 0}},   {{0, 20}, {45, 50}, {100, 30}, {55, 0}},
                                 {{0, 40}, {90, 50}, {100, 10}, {10, 0}},  {{40, 0}, {0, 35}, {60, 50}, {100, 15}},
                                 {{40, 20}, {45, 35}, {60, 30}, {55, 15}}, {{40, 40}, {90, 35}, {60, 10}, {10, 15}},
                                 {{80, 0}, {0, 20}, {20, 50}, {100, 30}},  {{80, 20}, {45, 20}, {20, 30}, {55, 30}},
                                 {{80, 40}, {90, 20}, {20, 10}, {10, 30}}};
  for (int a = 0; a < 9; ++a)
    for (int r = 0; r < 4; ++r) QCOMPARE(RotatedTextOffset(a, TRotation(r), 100, 50, 20, 10), expected[a][r]);
  // An alignment outside 0 to 8 gives the origin.
  QCOMPARE(RotatedTextOffset(9, rNone, 100, 50, 20, 10), QPoint(0, 0));
  // Halves truncate toward zero: W 101, tw 21.
  QCOMPARE(RotatedTextOffset(4, rNone, 101, 51, 21, 11), QPoint(40, 20));
}

void TestPrintItems::rotatedTextInk_data() {
  QTest::addColumn<int>("angle");
  QTest::addColumn<int>("alignment");
  QTest::newRow("none, top-left") << int(rNone) << 0;
  QTest::newRow("r090, top-left") << int(r090) << 0;
  QTest::newRow("r180, centre") << int(r180) << 4;
  QTest::newRow("r270, bottom-right") << int(r270) << 8;
}

// The ink of a turned text lies in the box its offset and turn give
// (measured with the same font, never with fixed metrics).
void TestPrintItems::rotatedTextInk() {
  QFETCH(int, angle);
  QFETCH(int, alignment);
  const QRect rect(20, 10, 200, 120);
  QImage img = Canvas96(260, 160);
  TFont font;
  font.Color = clBlack;
  const QString text = QStringLiteral("WWW");
  {
    // The inner block ends the painter before the pixels are read.
    QPainter p(&img);
    DrawRotatedText(p, rect, font, text, false, TRotation(angle), 1.0, false, alignment);
  }
  // Measured against the same image, so the metrics follow its resolution and whichever font the
  // system really supplies.
  const QFontMetrics fm(ToQFont(font, font.Height(96)), &img);
  const int tw = fm.horizontalAdvance(text), th = fm.height();
  const QPoint o = rect.topLeft() + RotatedTextOffset(alignment, TRotation(angle), rect.width(), rect.height(), tw, th);
  QRect box;
  // The offset is the start of the text, not a corner of the turned box. Each case therefore
  // shifts it back by the text width or height on the sides towards which the text runs.
  switch (TRotation(angle)) {
    case rNone: box = QRect(o.x(), o.y(), tw, th); break;
    case r090: box = QRect(o.x(), o.y() - tw, th, tw); break;       // runs upwards
    case r180: box = QRect(o.x() - tw, o.y() - th, tw, th); break;  // upside down, leftwards
    case r270: box = QRect(o.x() - th, o.y(), th, tw); break;       // runs downwards
  }
  // Two pixels of slack allow for glyph overhang and smoothed edges.
  box.adjust(-2, -2, 2, 2);
  QRect ink;
  // Grows a rectangle around each dark pixel, which leaves the bounding box of the ink.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (Dark(img.pixel(x, y))) ink |= QRect(x, y, 1, 1);
  QVERIFY(!ink.isEmpty());
  QVERIFY2(box.contains(ink), qPrintable(QString("ink %1,%2 %3x%4 outside %5,%6 %7x%8")
                                             .arg(ink.x())
                                             .arg(ink.y())
                                             .arg(ink.width())
                                             .arg(ink.height())
                                             .arg(box.x())
                                             .arg(box.y())
                                             .arg(box.width())
                                             .arg(box.height())));
  // Turned texts are long the other way.
  if (angle == r090 || angle == r270) QVERIFY(ink.height() > ink.width());
  else QVERIFY(ink.width() > ink.height());
}

void TestPrintItems::pictureFromFile() {
  QTemporaryDir dir;
  const QString path = dir.filePath("p.png");
  QImage png(6, 4, QImage::Format_RGB32);
  png.fill(Qt::blue);
  QVERIFY(png.save(path));
  TptImage item;
  item.PicFile = path;
  // Setting the source is what loads the file, so PicFile has to be filled in first.
  item.SetPicDataSource(0);
  QCOMPARE(item.Picture().Image.size(), QSize(6, 4));
  QVERIFY(item.Picture().Jpeg.isEmpty());  // not JPEG: converted when written
  QVERIFY(!item.Picture().ToJpeg().isEmpty());
  TptImage missing;
  missing.PicFile = dir.filePath("none.png");
  missing.SetPicDataSource(0);
  // A file that cannot be found leaves the picture empty and raises no error.
  QVERIFY(missing.Picture().Empty());
}

void TestPrintItems::lists() {
  TptToolList l;
  // The items live on the stack, so the list only holds pointers: Delete, Remove and Clear must
  // not free them.
  TptText a, b, c, d;
  QCOMPARE(l.First(), nullptr);
  QCOMPARE(l.Add(&a), 0);
  l.Add(&b);
  l.Add(&c);
  l.Insert(0, &d);
  QCOMPARE(l.Count(), 4);
  QCOMPARE(l[0], &d);
  QCOMPARE(l[1], &a);
  QCOMPARE(l[3], &c);
  // The nearest bad indexes on both sides, with four items in the list. A failed Delete must leave
  // the list unchanged.
  for (int bad : {-1, 4}) {
    try {
      l.Items(bad);
      QFAIL("no error");
    } catch (const QuorbinError& e) {
      QCOMPARE(e.message(), QStringLiteral("索引越界!"));
    }
    QVERIFY_THROWS_EXCEPTION(QuorbinError, l.Delete(bad));
    QCOMPARE(l.Count(), 4);
  }
  TptText outside;
  l.Remove(&outside);
  QCOMPARE(l.Count(), 4);
  // The order goes from d, a, b, c to c, a, b, d, so b keeps index 2.
  l.Exchange(0, 3);
  QCOMPARE(l.First(), &c);
  QCOMPARE(l.Last(), &d);
  QCOMPARE(l.IndexOf(&b), 2);
  l.Delete(0);
  QCOMPARE(l.First(), &a);
  l.Remove(&a);
  QCOMPARE(l.IndexOf(&a), -1);
  l.Clear();
  QCOMPARE(l.Count(), 0);
}

void TestPrintItems::rotateImage() {
  QImage img(3, 2, QImage::Format_RGB32);
  // Each colour records its own coordinates, so a wrongly placed pixel cannot pass for another.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) img.setPixel(x, y, qRgb(x, y, 0));
  const QImage r1 = RotateImage(img, r090);
  QCOMPARE(r1.size(), QSize(2, 3));
  // new (x = r, y = c) = old (x = W - 1 - c, y = r): counter-clockwise.
  QCOMPARE(r1.pixel(0, 0), img.pixel(2, 0));
  QCOMPARE(r1.pixel(1, 0), img.pixel(2, 1));
  QCOMPARE(r1.pixel(0, 2), img.pixel(0, 0));
  const QImage r2 = RotateImage(img, r180);
  QCOMPARE(r2.size(), QSize(3, 2));
  QCOMPARE(r2.pixel(0, 0), img.pixel(2, 1));
  QCOMPARE(r2.pixel(2, 1), img.pixel(0, 0));
  const QImage r3 = RotateImage(img, r270);
  QCOMPARE(r3.size(), QSize(2, 3));
  // r270 turns clockwise: an old pixel (x, y) lands at (H - 1 - y, x), so the old bottom-left
  // corner (0, 1) comes to (0, 0).
  QCOMPARE(r3.pixel(0, 0), img.pixel(0, 1));
  QCOMPARE(r3.pixel(1, 2), img.pixel(2, 0));
}

void TestPrintItems::pictureTransparency() {
  TptImage item;
  item.SetBounds(0, 0, 40, 40);
  TPicture pic;
  pic.Image = QImage(2, 2, QImage::Format_RGB32);
  pic.Image.fill(qRgb(0, 255, 0));
  pic.Image.setPixel(1, 0, qRgb(255, 0, 0));
  item.SetPicture(pic);
  QImage canvas = Canvas96(40, 40);
  // A blue background tells a skipped pixel from one painted green.
  canvas.fill(qRgb(0, 0, 255));
  {
    QPainter p(&canvas);
    item.Paint(p);
  }
  // The bottom-left colour (green) is transparent; red is drawn.
  QCOMPARE(canvas.pixel(12, 30), qRgb(0, 0, 255));
  // The 2 × 2 picture is stretched over the work rectangle from 8 to 33, so (28, 12) falls into
  // its top-right quarter, the red pixel.
  QCOMPARE(canvas.pixel(28, 12), qRgb(255, 0, 0));
}

void TestPrintItems::sceneOperations() {
  TprintScene s("M", 100, 100);
  QCOMPARE(s.LbWidth, 100.0);
  QCOMPARE(s.LbRowCount, 1);
  QVERIFY(s.TemplateZonesEnabled);
  int rotated = -1, scaled = 0;
  s.OnChangeRotate = [&](TprintScene*, int n) { rotated = n; };
  s.OnChangeScale = [&](TprintScene*) { ++scaled; };
  s.SetViewRotate(r270);
  // The callback gets the quarter turns from the old view to the new one, not the new angle. The
  // first call goes from 0 to 3. The next goes from 3 to 1, which is -2 and wraps to 2.
  QCOMPARE(rotated, 3);
  s.SetViewRotate(r090);
  QCOMPARE(rotated, 2);
  auto* t = new TptText;
  t->SetBounds(93, 0, 121, 30);
  s.ToolList.Add(t);
  s.SelectList.Add(t);
  s.SetViewScale(2);
  QCOMPARE(scaled, 1);
  // A new view scale is passed on to each item in the scene, with the same result as in
  // scaleWriter.
  QCOMPARE(t->Left(), 193);
  t->CurRow = 5;
  s.ClearToolTimes();
  QCOMPARE(t->CurRow, 0);
  s.Width = 50;
  // Starts an empty A4 page under a default name. The module name and the view scale survive, as
  // the last checks show.
  s.NewScene();
  QCOMPARE(s.ToolList.Count(), 0);
  QCOMPARE(s.SelectList.Count(), 0);
  QCOMPARE(s.WayName(), QStringLiteral("新建方案"));
  QCOMPARE(s.Width, 210.0);
  QCOMPARE(s.LbHeight, 297.0);
  QCOMPARE(s.ModuleName, QStringLiteral("M"));
  QCOMPARE(s.ViewScale(), 2.0);
}

void TestPrintItems::gridColumns() {
  TptGrid g;
  g.Columns(3).Width = 25;
  g.Columns(3).Caption = "old";
  g.SetColCount(3);
  QCOMPARE(g.ColCount(), 3);
  // Shrinking discards the columns beyond the new count, so growing again brings back defaults and
  // not the old width and caption.
  g.SetColCount(5);
  QCOMPARE(g.ColCount(), 5);
  QCOMPARE(g.Columns(3).Width, 10.0);  // new default columns
  QCOMPARE(g.Columns(3).Caption, QString());
  g.SetColCount(-2);
  QCOMPARE(g.ColCount(), 0);
}

void TestPrintItems::gridBorderDrag() {
  TptGrid g;
  // Column widths are in millimetres, and the borders can be found only once the pixel scale is
  // known. Painting normally sets it, so it is given by hand here.
  g.SetMMpixel(kMm96);                // as after painting at 96 dpi
  QCOMPARE(g.ColumnBorderAt(43), 0);  // b ≈ 43.8
  QCOMPARE(g.ColumnBorderAt(48), -1);
  g.SetSelected(ssSelected);
  g.SetBounds(0, 0, 280, 200);
  g.MouseDown(mbLeft, ssLeft, 43, 100);
  QCOMPARE(g.OperateType(), otColSize);
  QCOMPARE(g.Cursor(), Qt::SplitHCursor);
  g.MouseMove(ssLeft, 62, 100);
  // The start width of 37.8 pixels plus 62 - 43 = 19 makes 56.8, and 56.8 / 3.7795 = 15.03 mm.
  QVERIFY(qAbs(g.Columns(0).Width - 15.03) < 0.01);
  // Each move counts from the width and position at the press, not from the previous move, so
  // rounding cannot build up during a drag.
  g.MouseMove(ssLeft, 10, 100);  // w = 10 + 37.8 - 43 > 0
  QVERIFY(qAbs(g.Columns(0).Width - 4.8 / kMm96) < 0.01);
  const double w = g.Columns(0).Width;
  g.MouseMove(ssLeft, -30, 100);  // w <= 0: unchanged
  QCOMPARE(g.Columns(0).Width, w);
  g.MouseUp(mbLeft, 0, 0, 0);
  QCOMPARE(g.OperateType(), otNone);
  // Outside handles and borders the table moves, margin included.
  g.MouseDown(mbLeft, ssLeft, 200, 3);
  QCOMPARE(g.OperateType(), otMove);
}

void TestPrintItems::gridRightButtonFilter() {
  TptGrid g;
  int calls = 0;
  g.OnMouseDown = [&](TCustomTool*, TMouseButton, TShiftState, int, int) { ++calls; };
  g.SetSelected(ssSelected);
  g.MouseDown(mbRight, ssRight, 100, 100);
  // The table drops a right press before it reaches the callback, so neither a handler nor a drag
  // starts.
  QCOMPARE(calls, 0);
  QCOMPARE(g.OperateType(), otNone);
  g.MouseDown(mbLeft, ssLeft, 100, 100);
  QCOMPARE(calls, 1);
}

void TestPrintItems::gridDesignLines() {
  TptGrid g;
  g.SetBounds(0, 0, 280, 200);
  g.GridHeadHeight = 8;
  QImage img = Canvas96(280, 200);
  {
    QPainter p(&img);
    g.Paint(p);
  }
  // Painting stores the scale of the device in the item, and the border search relies on it later.
  QVERIFY(qAbs(g.MMpixel() - kMm96) < 0.01);
  // Heading line at 7 + trunc(8 × 3.7795) = 37, across the work rectangle.
  QVERIFY(Dark(img.pixel(150, 37)));
  QVERIFY(!Dark(img.pixel(150, 36)));
  QVERIFY(!Dark(img.pixel(150, 38)));
  // Column lines at 8 + trunc(10 × 3.7795) = 45, then 82, ...; the last at the right.
  QVERIFY(Dark(img.pixel(45, 100)));
  QVERIFY(!Dark(img.pixel(44, 100)));
  // Each width is cut to whole pixels before it is added: 8 + 37 + 37 = 82, while cutting the sum
  // 75.6 would give 83.
  QVERIFY(Dark(img.pixel(82, 100)));
  // The last line sits at 280 - 7 = 273 whatever the column widths add up to.
  QVERIFY(Dark(img.pixel(273, 100)));
  img.save(QDir::temp().filePath("quorbin_grid_design.png"));
  // Turned by 90 degrees: only the frame.
  g.SetAngle(r090);
  // The turn has swapped the item's sides, so the canvas takes its size from the item after
  // SetAngle.
  QImage t = Canvas96(g.Width(), g.Height());
  {
    QPainter p(&t);
    g.Paint(p);
  }
  QVERIFY(!Dark(t.pixel(100, 37)));
  QVERIFY(Dark(t.pixel(7, 100)));  // frame
}

void TestPrintItems::designerMouseMoveAndResize() {
  TprintScene s("F", 210, 297);
  s.NewScene();
  auto* t = new TptText;
  t->SetBounds(93, 93, 128, 44);
  t->SetCaption("文本abc");
  t->SetShowBorder(true);
  s.ToolList.Add(t);
  auto* g = new TptGrid;
  g->SetBounds(60, 200, 300, 238);
  g->GridHeadHeight = 8;
  g->Columns(0).Caption = "商品";
  s.ToolList.Add(g);
  Engine().EngineModuleName = "F";
  // The template must be in place before the form is constructed, because that is when the form
  // loads it.
  Engine().TemplateObject = BuildTemplateJson(s, "F", "模板", {});
  TFrmDesignMain frm;
  frm.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frm));
  QCOMPARE(frm.CurView->ToolList.Count(), 2);
  // The form builds its own items from the template, so t and g in the scene above are not the
  // ones being dragged.
  TCustomTool* item = frm.CurView->ToolList[0];
  QCOMPARE(item->BoundsRect(), QRect(93, 93, 128, 44));
  QWidget* ctl = item->Control();
  QVERIFY(ctl);
  QWidget* page = frm.PanPrint();
  QCOMPARE(page->objectName(), QStringLiteral("PanPrint"));

  // Press inside: selects and starts a move; drag by (30, 20).
  QTest::mousePress(ctl, Qt::LeftButton, {}, QPoint(50, 20));
  QCOMPARE(item->Selected(), ssSelected);
  QCOMPARE(item->OperateType(), otMove);
  // Events go to the pressed control, relative to where it is now.
  QTest::mouseMove(ctl, QPoint(50 + 30, 20 + 20));
  // The control has moved by (30, 20) along with the pointer, so the pointer is back at (50, 20)
  // in the control's own coordinates.
  QTest::mouseRelease(ctl, Qt::LeftButton, {}, QPoint(50, 20));
  QCOMPARE(item->BoundsRect(), QRect(123, 113, 128, 44));
  // The widget on the page has to follow the item, or later clicks would miss it.
  QCOMPARE(ctl->geometry(), item->BoundsRect());
  QVERIFY(frm.isNew);

  // Resize by the right handle (x > W - 7, around H/2) to 200 px wide.
  QTest::mousePress(ctl, Qt::LeftButton, {}, QPoint(125, 22));
  QCOMPARE(item->OperateType(), otRight);
  QTest::mouseMove(ctl, QPoint(200, 22));
  QTest::mouseRelease(ctl, Qt::LeftButton, {}, QPoint(200, 22));
  // The pointer's x becomes the width, so 200 replaces 128 while the position and height stay.
  QCOMPARE(item->BoundsRect(), QRect(123, 113, 200, 44));

  // A click on the empty page empties the selection.
  QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(600, 900));
  QCOMPARE(item->Selected(), ssNone);
  QCOMPARE(frm.CurView->SelectList.Count(), 0);

  // Shift+click adds a second item: both become multi-selected.
  QTest::mouseClick(ctl, Qt::LeftButton, {}, QPoint(50, 20));
  // Without Shift the click would start a new selection holding just the table.
  QTest::mouseClick(frm.CurView->ToolList[1]->Control(), Qt::LeftButton, Qt::ShiftModifier, QPoint(150, 150));
  QCOMPARE(frm.CurView->SelectList.Count(), 2);
  QCOMPARE(item->Selected(), ssMultiSelected);

  frm.grab().save(QDir::temp().filePath("quorbin_designer.png"));
  // Saved positions are the dragged ones.
  const Json j = BuildTemplateJson(*frm.CurView, "F", "模板", frm.Geometry());
  // The file stores millimetres without the two 7 pixel margins: (200 - 14) / 3.7795 = 49.21,
  // rounded to two decimals.
  QCOMPARE(j["dravo_item"][0]["v_Width"].get<double>(), 49.21);
}

void TestPrintItems::designerReleasesState() {
  // An item with nothing but its type must still load, with its other properties left at their
  // defaults.
  Engine().TemplateObject = Json::parse(R"({"dravo_item":[{"v_itemtype":1}]})");
  AddGridToRegistry("主表", 2, 1);
  {
    // The block destroys the form before the final checks, since its destruction is what should
    // clean up.
    TFrmDesignMain frm;
    QCOMPARE(frm.CurView->ToolList.Count(), 1);
    QCOMPARE(frm.CurView->ViewScale(), 1.0);
    for (int i = 0; i < 4; ++i) QTest::mouseClick(Child<QPushButton>(&frm, "BtnZoomIn"), Qt::LeftButton);
    QCOMPARE(frm.CurView->ViewScale(), 8.0);
    for (int i = 0; i < 4; ++i) QTest::mouseClick(Child<QPushButton>(&frm, "BtnZoomOut"), Qt::LeftButton);
    // Four steps out must undo four steps in exactly, ending at 1 with no rounding left over.
    QCOMPARE(frm.CurView->ViewScale(), 1.0);
  }
  // Closing the designer clears the shared registry and template, so grid pointers taken from the
  // registry are no longer valid after it.
  QVERIFY(GridRegistry().empty());
  QVERIFY(!Engine().TemplateObject.has_value());
}

// Widgets need a full QApplication, which QTEST_MAIN creates when the widgets module is in use.
QTEST_MAIN(TestPrintItems)
#include "tst_print_items.moc"
