// Template JSON: member order, geometry in millimetres, the two readers,
// tolerant reading, the mis-encoding repair and pictures.
#include "template_json.h"

#include <QApplication>
#include <QBuffer>
#include <QtTest>
#include <unicode/ucnv.h>

namespace {

// A geometry holds pixels per millimetre for each direction; at 96 dpi that is 96 / 25.4, about
// 3.78.
const TemplateGeometry k96;  // 96 dpi both ways

// Makes real JPEG bytes in memory, so pictures can compare both the decoded size of 3 × 2 and the
// stored bytes.
QByteArray SmallJpeg() {
  QImage img(3, 2, QImage::Format_RGB32);
  img.fill(Qt::red);
  img.setPixel(0, 1, qRgb(0, 0, 255));
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "JPEG", 90);
  return out;
}

// A scene with one item of each kind the format keeps, labels and zones.
std::unique_ptr<TprintScene> FixtureScene() {
  auto s = std::make_unique<TprintScene>("F", 210, 297);
  // Puts the defaults of a new template in place first, so the assignments below are not
  // overwritten.
  s->NewScene();
  s->Orientation = poLandscape;
  s->LeftMargin = 5;
  s->RightMargin = 6.5;
  s->TopMargin = 7;
  s->BottomMargin = 8;
  s->LbWidth = 50;
  s->LbHeight = 30;
  s->LbLandscape = 2;
  s->Lbportrait = 3.5;
  s->LbRowCount = 4;
  s->LbColCount = 3;
  s->TemplateZonesEnabled = false;
  s->TemplateHeaderHeight = 25.5;
  s->TemplateFooterHeight = 20;

  auto* t = new TptText;
  // Bounds are pixels and include a 7-pixel rim on every side that is not part of the item. Left
  // 93 thus means 100 px or 26.46 mm, and width 128 means 114 px or 30.16 mm.
  t->SetBounds(93, 40, 128, 44);
  t->SetCaption("客户名称");
  t->SetTextSource(tsData);
  t->Grid = "主表";
  t->Field = "khmc";
  t->DisplayMode = 1;
  t->SumType = 1;
  t->PageRows = 3;
  t->Condition = "a=1";
  t->DateFormat = "YYYY年MM月DD日";
  t->SetAutoSpace(true);
  t->SetAlignment(4);
  t->SetOrder(2);
  TPen pen;
  pen.Width = 2;
  pen.Style = psDash;
  pen.Color = clRed;
  t->SetPen(pen);
  // The order of the Add calls fixes the positions the tests rely on: 0 text, 1 table, 2 barcode,
  // 3 picture.
  s->ToolList.Add(t);

  auto* g = new TptGrid;
  g->SetBounds(20, 120, 300, 238);
  g->Grid = "明细表";
  // The columns must exist before Columns(i) can be filled in.
  g->SetColCount(2);
  g->Columns(0).Field = "spmc";
  g->Columns(0).Caption = "商品";
  g->Columns(0).Width = 30.5;
  g->Columns(1).Field = "je";
  g->Columns(1).Caption = "金额";
  g->Columns(1).Precision = 2;
  g->Columns(1).Sum = true;
  g->ShowTotal = true;
  g->ShowDaxie = true;
  g->DaxieText = "金额";
  g->GridHeadRow = 1;
  g->GridHeadHeight = 8;
  TFont hf;
  hf.Bold = true;
  g->SetHeadFont(hf);
  s->ToolList.Add(g);

  auto* b = new TptBarCode;
  b->SetBounds(400, 40, 240, 120);
  b->SetCaption("01234567");
  b->SetBarType(14);
  b->SetModul(2);
  b->SetZoom(150);
  b->SetLineColor(clNavy);
  b->DisplayMode = 1;
  b->SetShowTextPosition(1);
  s->ToolList.Add(b);

  auto* p = new TptImage;
  p->SetBounds(400, 200, 121, 121);
  TPicture pic;
  // Loaded from JPEG bytes, not from an image, so the original bytes are at hand when the template
  // is written.
  pic.LoadJpeg(SmallJpeg());
  p->SetPicture(pic);
  p->SetPicShowType(2);
  p->PicCondition = "x";
  s->ToolList.Add(p);
  return s;
}

std::unique_ptr<TprintScene> Read(const QString& text, TemplateReader reader = TemplateReader::Designer,
                                  const TemplateGeometry& g = k96) {
  // Every read starts from a new scene with its defaults, so a value found afterwards is either a
  // default or comes from the text. Parse and read errors pass through to the caller.
  auto s = std::make_unique<TprintScene>("F", 210, 297);
  s->NewScene();
  TemplateReadOptions opt;
  opt.reader = reader;
  opt.geometry = g;
  ReadTemplate(*s, ParseTemplateText(text), "F", "", opt);
  return s;
}

// Gives the members in the order in which the object stores them, which is the order they are
// written in.
QStringList Keys(const Json& o) {
  QStringList k;
  for (auto it = o.begin(); it != o.end(); ++it) k << toQ(it.key());
  return k;
}

// Member order written down from the format, independent of the writer.
QStringList ItemKeys(TToolType kind, bool withImage) {
  QStringList k = QString(
                      "v_no v_index v_order v_itemtype v_itemvisable v_TextFont v_Alignment v_ShowBorder "
                      "v_CMBBorderOther v_BorderStyle v_BorderWidth v_BorderColor v_BackColor v_Transparent "
                      "v_WordWrap v_Left v_Top v_Width v_Height v_Angle v_space v_textDataSource v_textCaption "
                      "v_textTable v_textField v_textdisplaymode v_textSumtype v_textPageRows v_textCondition "
                      "v_textFormat v_gridTable v_gridRowCount v_gridColCount v_gridAutoCalcRows "
                      "v_gridDetailRowHeight v_gridShowHead v_gridHeadFont v_gridFullnull v_gridShowSum "
                      "v_gridSumText v_gridShowTotal v_gridTotalText")
                      .split(' ');
  // The table writes these two members the other way round from all other kinds.
  if (kind == ttGrid)
    k << "v_Showdaxie"
      << "v_daxieText";
  else
    k << "v_daxieText"
      << "v_Showdaxie";
  k << "v_gridSumCol"
    << "v_gridHeadRow"
    << "v_gridHeadheight";
  // Holds for a table with at least one column; without columns the member is absent, as
  // tableColumns checks.
  if (kind == ttGrid) k << "dravo_gridcol";
  k << "v_barType"
    << "v_barShowText"
    << "v_barCheck"
    << "v_barModul"
    << "v_zoom"
    << "v_ShowTextPosition"
    << "v_barLineColor";
  // The picture data sits between the barcode members and the picture settings, and only in items
  // that have a picture.
  if (withImage) k << "v_image";
  k << "v_imageShowtype"
    << "v_imageCondition"
    << "v_shapeType"
    << "v_sceneHNum"
    << "v_sceneVNum"
    << "v_sceneArrange"
    << "v_sceneNo";
  return k;
}

// Produces the garbled form that arises when UTF-8 bytes are taken for GBK.
QString Gbk(const QString& s, bool decode) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter* c = ucnv_open("GBK", &err);
  QString out;
  if (decode) {
    const QByteArray utf8 = s.toUtf8();
    // GBK yields at most one UTF-16 unit per byte here, so twice the byte count leaves room to
    // spare.
    std::vector<UChar> buf(utf8.size() * 2 + 4);
    const int n = ucnv_toUChars(c, buf.data(), buf.size(), utf8.constData(), utf8.size(), &err);
    // UChar and QChar are both 16-bit UTF-16 units, so the cast keeps the text. The length is
    // passed along, and the string copies the buffer before it goes away.
    out = QString(reinterpret_cast<const QChar*>(buf.data()), n);
  }
  ucnv_close(c);
  return out;
}

}  // namespace

// Most cases build a scene, write it, read it back and compare; others change single members of
// the JSON first, to see what the readers make of them. Only Read and the scene are needed, no
// window.
class TestPrintTemplate : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void goldenCompactText();
  void memberOrder();
  void roundTripExact();
  void geometry_data();
  void geometry();
  void labelsAndPageReadBack();
  void emptyTemplates();
  void readersAgree();
  void tolerantReading_data();
  void tolerantReading();
  void skippedKinds();
  void tableColumns();
  void penWidthWhileZoomed();
  void penStyles();
  void repair();
  void pictures();
  void parseErrors();
};

// Fixes the complete text of a minimal template, so any change in order, number format or default
// values shows up here.
void TestPrintTemplate::goldenCompactText() {
  TprintScene s("F", 210, 297);
  s.NewScene();
  auto* t = new TptText;
  // Without the rim of 7 px per side this is 100, 100, 114 × 30 px, which gives the 26.46, 26.46,
  // 30.16 and 7.94 mm in the text below.
  t->SetBounds(93, 93, 128, 44);
  t->SetCaption("文本abc");
  s.ToolList.Add(t);
  const QString golden = QStringLiteral(
      "{\"v_module\":\"F\",\"v_name\":\"模板\",\"dravo_scene\":{\"v_Orientation\":0,\"v_no\":0,\"v_mainscene\":0,"
      "\"v_PageWidth\":210.0,\"v_PageHeight\":297.0,\"v_LeftMargin\":0.0,\"v_RightMargin\":0.0,\"v_TopMargin\":0.0,"
      "\"v_BottomMargin\":0.0,\"v_zeroprint\":0,\"v_LbWidth\":210.0,\"v_LbHeight\":297.0,\"v_LbLandscape\":0.0,"
      "\"v_Lbportrait\":0.0,\"v_LbRowCount\":1,\"v_LbColCount\":1,\"v_zoneEnabled\":1,\"v_zoneHeaderHeight\":40.0,"
      "\"v_zoneFooterHeight\":30.0},\"dravo_item\":[{\"v_no\":0,\"v_index\":0,\"v_order\":0,\"v_itemtype\":1,"
      "\"v_itemvisable\":1,\"v_TextFont\":\"宋体,9,-16777208,134,0,0,0,0,\",\"v_Alignment\":1,\"v_ShowBorder\":0,"
      "\"v_CMBBorderOther\":0,\"v_BorderStyle\":0,\"v_BorderWidth\":0.26,\"v_BorderColor\":0,\"v_BackColor\":16777215,"
      "\"v_Transparent\":1,\"v_WordWrap\":0,\"v_Left\":26.46,\"v_Top\":26.46,\"v_Width\":30.16,\"v_Height\":7.94,"
      "\"v_Angle\":0,\"v_space\":0,\"v_textDataSource\":0,\"v_textCaption\":\"文本abc\",\"v_textTable\":\"\","
      "\"v_textField\":\"\",\"v_textdisplaymode\":0,\"v_textSumtype\":0,\"v_textPageRows\":0,\"v_textCondition\":\"\","
      "\"v_textFormat\":\"\",\"v_gridTable\":\"\",\"v_gridRowCount\":1,\"v_gridColCount\":1,\"v_gridAutoCalcRows\":1,"
      "\"v_gridDetailRowHeight\":8,\"v_gridShowHead\":0,\"v_gridHeadFont\":\"\",\"v_gridFullnull\":0,"
      "\"v_gridShowSum\":0,\"v_gridSumText\":\"\",\"v_gridShowTotal\":0,\"v_gridTotalText\":\"\",\"v_daxieText\":\"\","
      "\"v_Showdaxie\":0,\"v_gridSumCol\":0,\"v_gridHeadRow\":0,\"v_gridHeadheight\":0,\"v_barType\":0,"
      "\"v_barShowText\":0,\"v_barCheck\":0,\"v_barModul\":3,\"v_zoom\":100.0,\"v_ShowTextPosition\":0,"
      "\"v_barLineColor\":\"\",\"v_imageShowtype\":0,\"v_imageCondition\":\"\",\"v_shapeType\":0,\"v_sceneHNum\":1,"
      "\"v_sceneVNum\":1,\"v_sceneArrange\":0,\"v_sceneNo\":0}]}");
  QCOMPARE(TemplateText(s, "F", "模板", k96), golden);
  auto back = Read(golden);
  QCOMPARE(back->ToolList.Count(), 1);
  // 26.46 mm is 100.01 px; rounded to 100 and less the rim it is 93 again. Two decimals are enough
  // to find the same pixel.
  QCOMPARE(back->ToolList[0]->BoundsRect(), QRect(93, 93, 128, 44));
  // Writing the scene that was read must give the same text, so opening and saving changes
  // nothing.
  QCOMPARE(TemplateText(*back, "F", "模板", k96), golden);
}

void TestPrintTemplate::memberOrder() {
  auto s = FixtureScene();
  const Json j = BuildTemplateJson(*s, "F", "模板", k96);
  // Compared as a list, so an additional member fails as well as a misplaced one.
  QCOMPARE(Keys(j), QStringList({"v_module", "v_name", "dravo_scene", "dravo_item"}));
  QCOMPARE(Keys(j["dravo_scene"]).join(' '),
           QString("v_Orientation v_no v_mainscene v_PageWidth v_PageHeight v_LeftMargin v_RightMargin v_TopMargin "
                   "v_BottomMargin v_zeroprint v_LbWidth v_LbHeight v_LbLandscape v_Lbportrait v_LbRowCount "
                   "v_LbColCount v_zoneEnabled v_zoneHeaderHeight v_zoneFooterHeight"));
  const Json& items = j["dravo_item"];
  QCOMPARE(items.size(), size_t(4));
  QCOMPARE(Keys(items[0]), ItemKeys(ttText, false));
  QCOMPARE(Keys(items[1]), ItemKeys(ttGrid, false));
  QCOMPARE(Keys(items[2]), ItemKeys(ttBarCode, false));
  // Only the picture item has "v_image"; for the others the member is missing, not empty.
  QCOMPARE(Keys(items[3]), ItemKeys(ttImage, true));
  // The barcode's display mode keeps its first position with its value.
  QCOMPARE(items[2]["v_textdisplaymode"].get<int>(), 1);
  QCOMPARE(Keys(items[1]["dravo_gridcol"][1]).join(' '),
           QString("v_no v_index v_xh v_field v_caption v_width v_headAlign v_dataAlign v_precision v_sum"));
  // Column numbers count from 0, so the second column has 1 in both members.
  QCOMPARE(items[1]["dravo_gridcol"][1]["v_index"].get<int>(), 1);
  QCOMPARE(items[1]["dravo_gridcol"][1]["v_xh"].get<int>(), 1);
  // The barcode's line colour is written by name, whereas border and background colours are
  // numbers.
  QCOMPARE(items[2]["v_barLineColor"].get<std::string>(), std::string("clNavy"));
  // A dashed pen is code 1; penStyles has the whole table.
  QCOMPARE(items[0]["v_BorderStyle"].get<int>(), 1);
  // Booleans are integers.
  QVERIFY(items[0]["v_space"].is_number_integer());
  QCOMPARE(j["dravo_scene"]["v_Orientation"].get<int>(), 1);
}

void TestPrintTemplate::roundTripExact() {
  auto s = FixtureScene();
  const QString text = TemplateText(*s, "F", "模板", k96);
  // The fixture sets many members to something other than their defaults, so one that is written
  // but not read back would change the second text.
  auto back = Read(text);
  QCOMPARE(TemplateText(*back, "F", "模板", k96), text);
  // At another density the pixels round differently, but a template written
  // there reads back to the same text.
  const TemplateGeometry g120{120 / 25.4, 120 / 25.4};
  // The text for 96 dpi is only the starting point: read at 120 dpi its values may move to other
  // pixels. The result is therefore compared with its own second pass and not with the first text.
  const QString at120 = TemplateText(*Read(text, TemplateReader::Designer, g120), "F", "模板", g120);
  QCOMPARE(TemplateText(*Read(at120, TemplateReader::Designer, g120), "F", "模板", g120), at120);
}

// The bounds are screen pixels at the given scale, the other two columns the millimetres expected
// from them.
void TestPrintTemplate::geometry_data() {
  QTest::addColumn<double>("scale");
  QTest::addColumn<QRect>("bounds");
  QTest::addColumn<double>("left");
  QTest::addColumn<double>("width");
  // (93 + 7) × 25.4 / 96 = 26.46 for the left edge and (128 - 14) × 25.4 / 96 = 30.16 for the
  // width.
  QTest::newRow("scale 1") << 1.0 << QRect(93, 10, 128, 30) << 26.46 << 30.16;
  // The rim does not grow with the zoom: (193 + 7) / 2 = 100 px and (242 - 14) / 2 = 114 px, the
  // same as at scale 1.
  QTest::newRow("scale 2") << 2.0 << QRect(193, 10, 242, 30) << 26.46 << 30.16;
  // An item may stick out of the page: -50 + 7 = -43 px, or -11.38 mm, with no limit at 0.
  QTest::newRow("negative left") << 1.0 << QRect(-50, 10, 128, 30) << -11.38 << 30.16;
}

void TestPrintTemplate::geometry() {
  QFETCH(double, scale);
  QFETCH(QRect, bounds);
  TprintScene s("F", 210, 297);
  s.NewScene();
  auto* t = new TptText;
  s.ToolList.Add(t);
  if (scale != 1) {
    t->SetScale(scale);
    s.SetViewScale(scale);
  }
  // Set after both scales, so the values are taken as pixels at the current zoom and are not
  // rescaled.
  t->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
  const Json j = BuildTemplateJson(s, "F", "模板", k96);
  QTEST(j["dravo_item"][0]["v_Left"].get<double>(), "left");
  QTEST(j["dravo_item"][0]["v_Width"].get<double>(), "width");
  // Read back at the same density the designer reads at scale 1.
  auto back = Read(dumpJsonQ(j));
  const TCustomTool* r = back->ToolList[0];
  if (scale == 1) {
    QCOMPARE(r->Left(), bounds.x());
    QCOMPARE(r->Width(), bounds.width());
  } else {
    // Saved at scale 2 and read at scale 1, the item has the bounds of the first row: 93 and 128,
    // not 193 and 242.
    QCOMPARE(r->Left(), 93);
    QCOMPARE(r->Width(), 128);
  }
}

void TestPrintTemplate::labelsAndPageReadBack() {
  auto s = FixtureScene();
  const QString text = TemplateText(*s, "F", "模板", k96);
  // Preview and print use a reader of their own, so every value is checked through both.
  for (TemplateReader reader : {TemplateReader::Designer, TemplateReader::PrintPath}) {
    auto b = Read(text, reader);
    QCOMPARE(b->Orientation, poLandscape);
    QCOMPARE(b->RightMargin, 6.5);
    QCOMPARE(b->LbWidth, 50.0);
    QCOMPARE(b->LbHeight, 30.0);
    QCOMPARE(b->LbLandscape, 2.0);
    QCOMPARE(b->Lbportrait, 3.5);
    QCOMPARE(b->LbRowCount, 4);
    QCOMPARE(b->LbColCount, 3);
    QCOMPARE(b->TemplateZonesEnabled, false);
    QCOMPARE(b->TemplateHeaderHeight, 25.5);
    auto* t = dynamic_cast<TptText*>(b->ToolList[0]);
    QVERIFY(t);
    QCOMPARE(t->TextSource(), tsData);
    QCOMPARE(t->DateFormat, QStringLiteral("YYYY年MM月DD日"));
    QCOMPARE(t->Order(), 2);
    // 2 px is written as 0.53 mm, which is 2.003 px and rounds back to 2.
    QCOMPARE(t->Pen().Width, 2);
    QCOMPARE(t->Pen().Style, psDash);
  }
}

void TestPrintTemplate::emptyTemplates() {
  // "{}" (the template of a new book): A4 portrait rather than a 0 × 0
  // page, zones off, no items; label counts kept at 1 so nothing later
  // divides by zero.
  TprintScene zs(QStringLiteral("F"), 210, 297);
  zs.NewScene();
  // An object without content is accepted without an exception, but the return value is false.
  QVERIFY(!ReadTemplate(zs, ParseTemplateText("{}"), "F", QString(), {}));
  auto z = Read("{}");
  QCOMPARE(z->Width, 210.0);
  QCOMPARE(z->Height, 297.0);
  QCOMPARE(z->LbWidth, 210.0);
  QCOMPARE(z->LbHeight, 297.0);
  QCOMPARE(z->TemplateZonesEnabled, false);
  // The heights drop to 0 here, whereas blank text below keeps the 40 and 30 of a new template:
  // "{}" counts as a template that was read, blank text does not.
  QCOMPARE(z->TemplateHeaderHeight, 0.0);
  QCOMPARE(z->LbRowCount, 1);
  QCOMPARE(z->LbColCount, 1);
  QCOMPARE(z->ToolList.Count(), 0);
  // An empty or blank text leaves the new-template scene.
  for (const char* t : {"", "   "}) {
    // Blank text parses to null, and reading null leaves the scene as NewScene made it.
    auto e = Read(t);
    QCOMPARE(e->Width, 210.0);
    QCOMPARE(e->TemplateHeaderHeight, 40.0);
    QCOMPARE(e->TemplateFooterHeight, 30.0);
    QVERIFY(e->TemplateZonesEnabled);
  }
  // No items: no "dravo_item"; reading it gives an empty page.
  TprintScene s("F", 210, 297);
  s.NewScene();
  const Json j = BuildTemplateJson(s, "F", "模板", k96);
  QVERIFY(!j.contains("dravo_item"));
  QCOMPARE(Read(dumpJsonQ(j))->ToolList.Count(), 0);
}

void TestPrintTemplate::readersAgree() {
  Json j = BuildTemplateJson(*FixtureScene(), "F", "模板", k96);
  // The fixture leaves page subtotals off, so they are switched on in the JSON to see whether both
  // readers take them over.
  j["dravo_item"][1]["v_gridShowSum"] = 1;
  j["dravo_item"][0]["v_space"] = 1;
  const QString text = dumpJsonQ(j);
  auto d = Read(text, TemplateReader::Designer);
  auto p = Read(text, TemplateReader::PrintPath);
  // The preview and the print dialog's page read the same template alike.
  for (TprintScene* s : {d.get(), p.get()}) {
    // The dynamic_cast relies on the item order of FixtureScene; the table is at index 1 and the
    // barcode at 2.
    QCOMPARE(dynamic_cast<TptGrid*>(s->ToolList[1])->ShowSum, true);
    QCOMPARE(s->ToolList[0]->AutoSpace(), true);
    QCOMPARE(dynamic_cast<TptBarCode*>(s->ToolList[2])->LineColor(), clNavy);
    QCOMPARE(dynamic_cast<TptText*>(s->ToolList[0])->TextSource(), tsData);
  }
  // The designer writes the page subtotals back (opening and saving kept
  // losing them), and a heading of 8.5 mm stays 8.5.
  dynamic_cast<TptGrid*>(d->ToolList[1])->GridHeadHeight = 8.5;
  const Json back = BuildTemplateJson(*d, "F", "模板", k96);
  // Must come back as 1 after reading and writing, not fall back to the default of 0.
  QCOMPARE(back["dravo_item"][1]["v_gridShowSum"], Json(1));
  QCOMPARE(back["dravo_item"][1]["v_gridHeadheight"], Json(8.5));
  QCOMPARE(dynamic_cast<TptGrid*>(Read(dumpJsonQ(back))->ToolList[1])->GridHeadHeight, 8.5);
  // Compared as text, because Json treats 8 and 8.0 as equal: a whole height must be written
  // without a decimal point, as in older templates' integer form.
  QCOMPARE(BuildTemplateJson(*p, "F", "模板", k96)["dravo_item"][1]["v_gridHeadheight"].dump(), std::string("8"));
}

// Each row puts one odd value into an item of the given kind (1 text, 2 table, 4 barcode). "check"
// names the property that tolerantReading then looks at.
void TestPrintTemplate::tolerantReading_data() {
  QTest::addColumn<QString>("member");
  QTest::addColumn<QString>("value");  // JSON text
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("check");
  QTest::addColumn<int>("expected");
  // A value outside the range is ignored and the default 1 stays; it is not cut down to the
  // largest valid one.
  QTest::newRow("alignment 12 keeps default") << "v_Alignment"
                                              << "12" << 1 << "alignment" << 1;
  QTest::newRow("alignment -1 keeps default") << "v_Alignment"
                                              << "-1" << 1 << "alignment" << 1;
  QTest::newRow("alignment 8") << "v_Alignment"
                               << "8" << 1 << "alignment" << 8;
  // A whole number written with a decimal point is accepted where an integer is expected.
  QTest::newRow("alignment as float") << "v_Alignment"
                                      << "5.0" << 1 << "alignment" << 5;
  // Row heights are raised to at least 1, unlike alignments, which fall back to their default.
  QTest::newRow("detail row height 0") << "v_gridDetailRowHeight"
                                       << "0" << 2 << "rowheight" << 1;
  QTest::newRow("detail row height -4") << "v_gridDetailRowHeight"
                                        << "-4" << 2 << "rowheight" << 1;
  // A negative count becomes 0, a table without columns.
  QTest::newRow("negative column count") << "v_gridColCount"
                                         << "-3" << 2 << "colcount" << 0;
  // 22 is the highest type accepted, as the next row shows; 23 is ignored and leaves the default
  // 0.
  QTest::newRow("bar type 23 keeps default") << "v_barType"
                                             << "23" << 4 << "bartype" << 0;
  QTest::newRow("bar type 22") << "v_barType"
                               << "22" << 4 << "bartype" << 22;
  // As a number only 1 counts as true; the literal true is accepted as well.
  QTest::newRow("visible 2 is not true") << "v_itemvisable"
                                         << "2" << 1 << "visible" << 0;
  QTest::newRow("visible true literal") << "v_itemvisable"
                                        << "true" << 1 << "visible" << 1;
  QTest::newRow("angle 7 is none") << "v_Angle"
                                   << "7" << 1 << "angle" << 0;
  // The same 32 bits as the signed -16777208: 4278190088 - 4294967296. Both spellings must give
  // the system colour.
  QTest::newRow("system colour unsigned") << "v_BorderColor"
                                          << "4278190088" << 1 << "pencolor" << int(clWindowText);
  // The item has one heading row, and a table needs a data row below it, so a row count of 1 is
  // raised to 2.
  QTest::newRow("fixed rows without data row") << "v_gridRowCount"
                                               << "1" << 2 << "rowcount" << 2;
}

void TestPrintTemplate::tolerantReading() {
  QFETCH(QString, member);
  QFETCH(QString, value);
  QFETCH(int, kind);
  QFETCH(QString, check);
  Json item = Json::object();
  item["v_itemtype"] = kind;
  item["v_itemvisable"] = 1;
  item["v_gridColCount"] = 2;
  item["v_gridHeadRow"] = 1;
  // Set last, so that it replaces a member already given above, such as the visibility or the
  // column count.
  item[toStd(member)] = Json::parse(toStd(value));
  Json root = {{"dravo_item", Json::array({item})}};
  auto s = Read(dumpJsonQ(root));
  QCOMPARE(s->ToolList.Count(), 1);
  TCustomTool* t = s->ToolList[0];
  // No row expects this value, so a misspelt "check" fails instead of passing unnoticed.
  int got = -999;
  if (check == "alignment") got = t->Alignment();
  else if (check == "rowheight") got = dynamic_cast<TptGrid*>(t)->DetailRowHeight();
  else if (check == "colcount") got = dynamic_cast<TptGrid*>(t)->ColCount();
  else if (check == "rowcount") got = dynamic_cast<TptGrid*>(t)->RowCount();
  else if (check == "bartype") got = dynamic_cast<TptBarCode*>(t)->BarType();
  else if (check == "visible") got = t->ItemVisible() ? 1 : 0;
  else if (check == "angle") got = t->Angle();
  else if (check == "pencolor") got = t->Pen().Color;
  QTEST(got, "expected");
}

void TestPrintTemplate::skippedKinds() {
  Json text = {{"v_itemtype", 1}, {"v_textCaption", "a"}};
  Json root = {
      {"dravo_item",
       Json::array({text, {{"v_itemtype", 3}}, {{"v_itemtype", 9}}, {{"v_itemtype", 0}}, {{"v_no", 0}}, text})}};
  auto s = Read(dumpJsonQ(root));
  // Of the six entries only the two texts remain. Kinds 3, 9 and 0 and the entry without a kind
  // are passed over without an error, and reading goes on behind them.
  QCOMPARE(s->ToolList.Count(), 2);
  QCOMPARE(s->ToolList[1]->Caption(), QStringLiteral("a"));
}

void TestPrintTemplate::tableColumns() {
  Json j = BuildTemplateJson(*FixtureScene(), "F", "模板", k96);
  j["dravo_item"][1]["v_gridColCount"] = 1;  // fewer than the entries
  auto s = Read(dumpJsonQ(j));
  auto* g = dynamic_cast<TptGrid*>(s->ToolList[1]);
  // The count decides, not the number of entries: the second entry is ignored.
  QCOMPARE(g->ColCount(), 1);
  QCOMPARE(g->Columns(0).Caption, QStringLiteral("商品"));
  QCOMPARE(g->Columns(0).Width, 30.5);
  j["dravo_item"][1]["v_gridColCount"] = 4;  // more than the entries: defaults
  s = Read(dumpJsonQ(j));
  // The old scene is gone once s is assigned, so the table has to be fetched again.
  g = dynamic_cast<TptGrid*>(s->ToolList[1]);
  QCOMPARE(g->ColCount(), 4);
  // Columns that do have an entry keep their values; only those behind them get defaults.
  QCOMPARE(g->Columns(1).Precision, 2);
  QCOMPARE(g->Columns(1).Sum, true);
  // The fourth column has no entry, so it has the default width and heading alignment.
  QCOMPARE(g->Columns(3).Width, 10.0);
  QCOMPARE(g->Columns(3).HeadAlign, 4);
  QCOMPARE(g->HeadFont().Bold, true);
  QCOMPARE(g->ShowDaxie, true);
  QCOMPARE(g->DaxieText, QStringLiteral("金额"));
  // No columns: no "dravo_gridcol".
  g->SetColCount(0);
  const Json w = BuildTemplateJson(*s, "F", "模板", k96);
  QVERIFY(!w["dravo_item"][1].contains("dravo_gridcol"));
}

void TestPrintTemplate::penWidthWhileZoomed() {
  // Pens are not zoomed: a 1-px border saved at ViewScale 2 reads back 1 px.
  TprintScene s("F", 210, 297);
  s.NewScene();
  auto* t = new TptText;
  s.ToolList.Add(t);
  s.SetViewScale(2);
  const Json j = BuildTemplateJson(s, "F", "模板", k96);
  // 1 px is 0.26 mm. Dividing by the view scale, as is done for the bounds, would give 0.13.
  QCOMPARE(j["dravo_item"][0]["v_BorderWidth"].get<double>(), 0.26);
  QCOMPARE(Read(dumpJsonQ(j))->ToolList[0]->Pen().Width, 1);
}

void TestPrintTemplate::penStyles() {
  TprintScene s("F", 210, 297);
  s.NewScene();
  auto* t = new TptText;
  TPen p;
  p.Style = psClear;
  t->SetPen(p);
  s.ToolList.Add(t);
  const Json j = BuildTemplateJson(s, "F", "模板", k96);
  // An invisible pen has no code in the format, so the member is left out. It therefore reads back
  // as the default solid pen, and the round trip is not exact for this style.
  QVERIFY(!j["dravo_item"][0].contains("v_BorderStyle"));
  QCOMPARE(Read(dumpJsonQ(j))->ToolList[0]->Pen().Style, psSolid);
  // The codes have an order of their own: dotted is 4, after the two dash-dot styles.
  const int codes[5] = {0, 1, 2, 3, 4};
  const TPenStyle styles[5] = {psSolid, psDash, psDashDot, psDashDotDot, psDot};
  for (int i = 0; i < 5; ++i) {
    // A fresh copy for each code; the assignment below adds the member that is missing in j.
    Json r = j;
    r["dravo_item"][0]["v_BorderStyle"] = codes[i];
    QCOMPARE(Read(dumpJsonQ(r))->ToolList[0]->Pen().Style, styles[i]);
  }
}

void TestPrintTemplate::repair() {
  // Repaired only when the result has more ideographs than the garbled form.
  for (const char* text : {"那天", "大好"}) {
    const QString original = QString::fromUtf8(text);
    const QString garbled = Gbk(original, true);  // UTF-8 bytes read as GBK
    QVERIFY(garbled != original);
    // The two ideographs of the original outnumber those in the garbled form, so the repair is
    // taken. Applied to the original itself, it must change nothing.
    QCOMPARE(RepairMisencodedText(garbled), original);
    QCOMPARE(RepairMisencodedText(original), original);
  }
  const QString unit = QStringLiteral("单价");
  // The six UTF-8 bytes form three GBK pairs, all ideographs, so the two of the correct text are
  // fewer and the garbled form stays. This is the limit of the method.
  const QString garbledUnit = Gbk(unit, true);  // three ideographs against two: kept
  QCOMPARE(RepairMisencodedText(garbledUnit), garbledUnit);
  QCOMPARE(RepairMisencodedText("abc"), QStringLiteral("abc"));
  QCOMPARE(RepairMisencodedText(""), QString());
  // Read back through repaired members; the picture condition is not repaired.
  const QString garbled = Gbk(QStringLiteral("那天"), true);
  Json root = {
      {"dravo_item",
       Json::array({{{"v_itemtype", 1}, {"v_textCaption", toStd(garbled)}, {"v_textCondition", toStd(garbled)}},
                    {{"v_itemtype", 5}, {"v_imageCondition", toStd(garbled)}}})}};
  auto s = Read(dumpJsonQ(root));
  QCOMPARE(s->ToolList[0]->Caption(), QStringLiteral("那天"));
  QCOMPARE(dynamic_cast<TptText*>(s->ToolList[0])->Condition, QStringLiteral("那天"));
  QCOMPARE(dynamic_cast<TptImage*>(s->ToolList[1])->PicCondition, garbled);
}

void TestPrintTemplate::pictures() {
  const QByteArray jpeg = SmallJpeg();
  // Repeated to at least 400 bytes, which encode to more than 530 characters and so need several
  // lines.
  QByteArray big = jpeg;
  while (big.size() < 400) big += jpeg;
  const QString b64 = EncodePictureBase64(big);
  const QStringList lines = b64.split("\r\n");
  QVERIFY(lines.size() > 1);
  for (int i = 0; i < lines.size(); ++i) {
    QVERIFY(lines[i].size() <= 76);
    // Every line but the last is filled to exactly 76 characters.
    if (i + 1 < lines.size()) QCOMPARE(lines[i].size(), 76);
  }
  // Decoding has to skip the line breaks that encoding put in.
  QCOMPARE(DecodePictureBase64(b64), big);

  auto s = FixtureScene();
  const QString text = TemplateText(*s, "F", "模板", k96);
  auto back = Read(text);
  auto* img = dynamic_cast<TptImage*>(back->ToolList[3]);
  QVERIFY(img);
  QCOMPARE(img->Picture().Image.size(), QSize(3, 2));
  // The bytes come back unchanged instead of being encoded again; otherwise each save would cost
  // quality and alter the text.
  QCOMPARE(img->Picture().Jpeg, jpeg);
  QCOMPARE(img->PicShowType(), 2);
  QCOMPARE(img->PicCondition, QStringLiteral("x"));

  // A picture that is not JPEG is written as JPEG.
  TprintScene p("F", 210, 297);
  p.NewScene();
  auto* im = new TptImage;
  TPicture pic;
  // Only the image is set, without JPEG bytes, so the writer has to encode it itself.
  pic.Image = QImage(5, 4, QImage::Format_ARGB32);
  pic.Image.fill(Qt::green);
  im->SetPicture(pic);
  p.ToolList.Add(im);
  const Json j = BuildTemplateJson(p, "F", "模板", k96);
  QImage decoded;
  QVERIFY(decoded.loadFromData(DecodePictureBase64(toQ(j["dravo_item"][0]["v_image"].get<std::string>())), "JPEG"));
  // JPEG is lossy, so the size is compared and not the pixels.
  QCOMPARE(decoded.size(), QSize(5, 4));

  // Not a JPEG picture: an error; the items read before stay.
  Json bad = BuildTemplateJson(*s, "F", "模板", k96);
  bad["dravo_item"][3]["v_image"] = "bm90IGEgcGljdHVyZQ==";
  auto scene = std::make_unique<TprintScene>("F", 210, 297);
  TemplateReadOptions opt;
  QVERIFY_THROWS_EXCEPTION(QuorbinError, ReadTemplate(*scene, bad, "F", "", opt));
  // The picture is the fourth item. The three before it were already added to the scene when the
  // exception came, so after an error a caller holds a partial scene.
  QCOMPARE(scene->ToolList.Count(), 3);
}

void TestPrintTemplate::parseErrors() {
  // Null stands for no template given, which ReadTemplate treats differently from the empty object
  // two lines below.
  QVERIFY(ParseTemplateText("").is_null());
  QVERIFY(ParseTemplateText(" \n ").is_null());
  QVERIFY(ParseTemplateText("{}").is_object());
  // Well-formed JSON is not enough: anything but an object at the top is rejected with the same
  // exception type as broken text.
  QVERIFY_THROWS_EXCEPTION(QuorbinError, ParseTemplateText("[]"));
  QVERIFY_THROWS_EXCEPTION(QuorbinError, ParseTemplateText("12"));
  QVERIFY_THROWS_EXCEPTION(QuorbinError, ParseTemplateText("{\"a\":"));
}

// Supplies main with an application object, which the fonts and pictures of the scene need before
// the first test runs.
QTEST_MAIN(TestPrintTemplate)
#include "tst_print_template.moc"
