// Pagination as pure arithmetic over small scenes, and the texts a page
// shows (recorded, not rasterised).
#include "page_render.h"
#include "print_job.h"
#include "frm_print.h"
#include "render_fixture.h"
#include "text_recorder.h"

#include <QPainter>
#include <QtTest>

using namespace fx;

namespace {

// Reads r.PageCount, so Bind must have run first. The entries add up to the record count when the
// pagination is right, and a page that carries only totals gives 0.
std::vector<int> RowsPerPage(TPageRenderer& r, const TprintScene& s, const TptGrid& t, int records) {
  std::vector<int> rows;
  for (int p = 1; p <= r.PageCount; ++p) rows.push_back(r.RowsOnPage(s, t, r.PageCount, p, records));
  return rows;
}

// RecordedTexts calls PrepareRows before drawing, so pages can be asked for in any order. The list
// keeps drawing order, which the exact list comparisons below rely on.
QStringList DrawnTexts(TPageRenderer& r, TprintScene& s, int page) { return TextsOf(RecordedTexts(r, s, page)); }

}  // namespace

// Each test builds its own scene, so no renderer or item state passes between tests. The expected
// row counts assume 96 dpi, where the 8 mm rows and head of AddTable are 30 px each.
class TestPaginate : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The grid registry is shared by the whole process and the tests reuse grid names with different
  // record counts. It is emptied around every data row so that a scene binds to its own grid.
  void init() { ClearGridRegistry(); }
  void cleanup() { ClearGridRegistry(); }

  void growingTableWithoutZones_data();
  void growingTableWithoutZones();
  void growingTableWithZones_data();
  void growingTableWithZones();
  void pageCountMatchesTryingEveryCount();
  void zoneHeights();
  void itemZones();
  void fixedTable();
  void fixedTableLastPageTexts();
  void labelSheet();
  void labelSheetWithGrowingTable();
  void degenerateCountsDoNotDivideByZero();
  void noDataIsOnePage();
  void subtotalsAndTotalTexts();
  void pageMarksAndSums();
  void displayModesFirstAndLastPage();
  void precisionIsForDisplayOnly();
  void pagesToPrint_data();
  void pagesToPrint();
  void printRange_data();
  void printRange();
  void formatFixed_data();
  void formatFixed();
  void dateFormats_data();
  void dateFormats();
};

void TestPaginate::growingTableWithoutZones_data() {
  QTest::addColumn<int>("records");
  QTest::addColumn<QList<int>>("rows");
  // Raw capacity 10; subtotal on every page, total on the last.
  QTest::newRow("8") << 8 << QList<int>{8};
  // With one page the subtotal and the total leave 10 - 2 = 8 rows, so 9 records need a second
  // page. Page 1 then has no total line and takes all 9, and page 2 is left with 0 records and the
  // total.
  QTest::newRow("9") << 9 << QList<int>{9, 0};
  QTest::newRow("17") << 17 << QList<int>{9, 8};
  // Two pages hold 9 + 8 = 17, one too few for 18. With three pages the first two take 9 each,
  // which leaves none for the last.
  QTest::newRow("18") << 18 << QList<int>{9, 9, 0};
  QTest::newRow("19") << 19 << QList<int>{9, 9, 1};
  QTest::newRow("0") << 0 << QList<int>{0};
}

void TestPaginate::growingTableWithoutZones() {
  QFETCH(int, records);
  QFETCH(QList<int>, rows);
  auto s = Scene(false);
  AddGrid("明细表", {"c0", "c1"}, records);
  // Height 360: (360 - 14 - 30) div 30 = 10 rows at 96 dpi.
  TptGrid* t = AddTable(*s, "明细表", true, 0, 100, 300, 360);
  TPageRenderer r;
  // Asked before Bind: the raw figure comes from the table's geometry, before the subtotal and
  // total lines are taken off.
  QCOMPARE(r.RawRowCapacity(*s, *t, 1, 1), 10);
  r.Bind(*s);
  QCOMPARE(r.PageCount, int(rows.size()));
  std::vector<int> got = RowsPerPage(r, *s, *t, records);
  QCOMPARE(QList<int>(got.begin(), got.end()), rows);
  // The growing table starts each page at the records before it.
  int before = 0;
  // CurRow is state kept in the table item and PrepareRows sets it for the page. For 19 records it
  // must read 0, 9 and 18.
  for (int p = 1; p <= r.PageCount; ++p) {
    r.PrepareRows(*s, p);
    QCOMPARE(t->CurRow, before);  // GridHeadRow 1 - 1
    before += rows[p - 1];
  }
}

void TestPaginate::growingTableWithZones_data() {
  QTest::addColumn<int>("records");
  QTest::addColumn<QList<int>>("rows");
  // A4 at 96 dpi, header 40 mm, footer 30 mm: one page holds 25, two pages
  // 30 + 30.
  QTest::newRow("25") << 25 << QList<int>{25};
  // A second page moves the footer zone off page 1, whose capacity grows from 25 to 30. All 26
  // records then fit there, and page 2 has none.
  QTest::newRow("26") << 26 << QList<int>{26, 0};
  QTest::newRow("29") << 29 << QList<int>{29, 0};
  QTest::newRow("31") << 31 << QList<int>{30, 1};
  QTest::newRow("60") << 60 << QList<int>{30, 30};
}

void TestPaginate::growingTableWithZones() {
  QFETCH(int, records);
  QFETCH(QList<int>, rows);
  auto s = Scene(true);
  AddGrid("明细表", {"c0", "c1"}, records);
  TptGrid* t = AddTable(*s, "明细表", true, 0, 160, 300, 200);
  TPageRenderer r;
  r.Bind(*s);
  QCOMPARE(r.PageCount, int(rows.size()));
  std::vector<int> got = RowsPerPage(r, *s, *t, records);
  QCOMPARE(QList<int>(got.begin(), got.end()), rows);
}

// The page count is the smallest n whose n page capacities hold the
// records; checked against trying n = 1, 2, ... and summing.
void TestPaginate::pageCountMatchesTryingEveryCount() {
  // Capacity depends on the page count as well as the page, since the total and the footer zone
  // belong to the last page. The slow search therefore sums all pages afresh for each n. The
  // record count is passed in directly, so no grid is registered.
  for (bool zones : {false, true}) {
    auto s = Scene(zones);
    TptGrid* t = AddTable(*s, "明细表", true, 0, 160, 300, 360);
    TPageRenderer r;
    for (int records = 1; records <= 200; ++records) {
      int n = 1;
      for (;; ++n) {
        int sum = 0;
        for (int p = 1; p <= n; ++p) sum += r.RowCapacity(*s, *t, n, p);
        if (sum >= records) break;
      }
      QCOMPARE(r.AutoTablePageCount(*s, *t, records), n);
      int before = 0;
      for (int p = 1; p <= n; ++p) {
        // RowsBeforePage must equal the running sum of the capacities before p, otherwise records
        // would be repeated or skipped at a page break.
        QCOMPARE(r.RowsBeforePage(*s, *t, n, p), before);
        before += r.RowCapacity(*s, *t, n, p);
      }
    }
    // A million records of one row per page count at once.
    t->SetDetailRowHeight(200);
    // A 200 mm row is about 756 px, more than the 316 px the table has without zones, yet the
    // expected capacity is 1. This floor of one row keeps the page count finite.
    QCOMPARE(r.RawRowCapacity(*s, *t, 1, 1), 1);
    // The subtotal and total lines are still switched on here, but each page must count as holding
    // one record. Otherwise the count could never reach a million.
    QCOMPARE(r.AutoTablePageCount(*s, *t, 1000000), 1000000);
    QCOMPARE(r.RowsBeforePage(*s, *t, 1000000, 1000000), 999999);
  }
}

void TestPaginate::zoneHeights() {
  auto s = Scene(true);
  // These functions take the page first and the page count second, the reverse of RowCapacity and
  // RowsBeforePage.
  QCOMPARE(TPageRenderer::HeaderZoneHeight(*s, 1, 1), 40.0);
  QCOMPARE(TPageRenderer::FooterZoneHeight(*s, 1, 1), 30.0);
  QCOMPARE(TPageRenderer::HeaderZoneHeight(*s, 1, 3), 40.0);
  // A middle page has neither zone, so its whole height is free for the table.
  QCOMPARE(TPageRenderer::HeaderZoneHeight(*s, 2, 3), 0.0);
  QCOMPARE(TPageRenderer::FooterZoneHeight(*s, 2, 3), 0.0);
  QCOMPARE(TPageRenderer::FooterZoneHeight(*s, 3, 3), 30.0);
  s->TemplateFooterHeight = 0;  // both zones are needed
  QVERIFY(!TPageRenderer::ZonesActive(*s));
  QCOMPARE(TPageRenderer::HeaderZoneHeight(*s, 1, 1), 0.0);
}

void TestPaginate::itemZones() {
  auto s = Scene(true);
  TPageRenderer r;
  // Centre of the content in mm: (top + 7 ... ) at 96 dpi.
  TptText* head = AddText(*s, "h", 0, 100, 121, 30);   // centre ≈ 29.6 mm
  TptText* body = AddText(*s, "b", 0, 150, 121, 30);   // ≈ 42.9 mm
  TptText* foot = AddText(*s, "f", 0, 1020, 121, 30);  // ≈ 274 mm ≥ 267
  // Zone 0 is the header, 1 the body and 2 the footer. The header ends at 40 mm and the footer
  // starts at 297 - 30 = 267 mm.
  QCOMPARE(r.ItemZone(*s, *head), 0);
  QCOMPARE(r.ItemZone(*s, *body), 1);
  QCOMPARE(r.ItemZone(*s, *foot), 2);
  // With zones off the same item counts as body, so its position no longer limits it to the first
  // page.
  s->TemplateZonesEnabled = false;
  QCOMPARE(r.ItemZone(*s, *head), 1);
}

void TestPaginate::fixedTable() {
  auto s = Scene(false);
  AddGrid("明细表", {"c0", "c1"}, 24);
  TptGrid* t = AddTable(*s, "明细表", false, 0, 100, 300, 300);
  // The head and the subtotal take 2 of the 10 rows, which leaves 8 for records.
  t->SetRowCount(10);
  TPageRenderer r;
  r.Bind(*s);
  // 8 data rows per page, the total line counts as a record: ceil(25 / 8).
  QCOMPARE(r.PageCount, 4);
  QCOMPARE(t->RowsPerPage, 8);
  for (int p = 1; p <= 4; ++p) {
    r.PrepareRows(*s, p);
    // On page 4 this is 24, just past the last record, so that page shows no data rows.
    QCOMPARE(t->CurRow, 8 * (p - 1));
  }
}

void TestPaginate::fixedTableLastPageTexts() {
  auto s = Scene(false);
  AddGrid("明细表", {"c0", "c1"}, 24,
          [](int c, int row) { return c == 0 ? QStringLiteral("r%1").arg(row) : QStringLiteral("1"); });
  TptGrid* t = AddTable(*s, "明细表", false, 0, 100, 300, 300);
  t->SetRowCount(10);
  t->Columns(1).Sum = true;
  // SumCol counts from 1 while Columns() counts from 0: the caption goes into the first column,
  // beside the sum of Columns(1).
  t->SumCol = 1;
  TPageRenderer r;
  r.Bind(*s);
  const QStringList p1 = DrawnTexts(r, *s, 1);
  QVERIFY(p1.contains("r1") && p1.contains("r8") && !p1.contains("r9"));
  QVERIFY(p1.contains("本页小计"));
  QVERIFY(!p1.contains("合计"));
  // Every cell of column 1 is "1", so a drawn "8" can only be the sum of the page's eight rows.
  QVERIFY(p1.contains("8"));  // the page subtotal of column 1
  const QStringList p3 = DrawnTexts(r, *s, 3);
  QVERIFY(p3.contains("r17") && p3.contains("r24"));
  // Page 4 holds no record: head, subtotal 0 and the total over all 24.
  const QStringList p4 = DrawnTexts(r, *s, 4);
  QCOMPARE(p4, QStringList({"列0", "列1", "本页小计", "0", "合计", "24"}));
}

void TestPaginate::labelSheet() {
  auto s = Scene(false);
  s->LbRowCount = 2;
  s->LbColCount = 3;
  s->LbWidth = 60;
  s->LbHeight = 40;
  AddGrid("主表", {"name"}, 7, [](int, int row) { return QStringLiteral("记录%1").arg(row); });
  TptText* t = AddText(*s, "", 10, 10);
  t->SetTextSource(tsData);
  t->Grid = "主表";
  t->Field = "name";
  // Mode 1 moves to the next record on each label. Six labels a sheet and 7 records give ceil(7 /
  // 6) = 2 sheets.
  t->DisplayMode = 1;
  TPageRenderer r;
  r.Bind(*s);
  QCOMPARE(r.PageCount, 2);
  // For a text item this is the number of records one label uses, not the number on a sheet.
  QCOMPARE(t->RowsPerPage, 1);
  QCOMPARE(DrawnTexts(r, *s, 1), QStringList({"记录1", "记录2", "记录3", "记录4", "记录5", "记录6"}));
  // Sheet 2: record 7 on its first label, the other five empty.
  QCOMPARE(DrawnTexts(r, *s, 2), QStringList({"记录7"}));
}

void TestPaginate::labelSheetWithGrowingTable() {
  auto s = Scene(false);
  s->LbColCount = 2;
  s->LbWidth = 100;
  AddGrid("明细表", {"c0", "c1"}, 3, [](int c, int row) { return QStringLiteral("%1-%2").arg(c).arg(row); });
  TptGrid* t = AddTable(*s, "明细表", true, 0, 0, 300, 360);
  t->ShowSum = t->ShowTotal = false;
  TPageRenderer r;
  r.Bind(*s);
  QCOMPARE(r.PageCount, 1);
  // Both labels show this page's records; the second does not run on into
  // records that do not belong to the page.
  const QStringList texts = DrawnTexts(r, *s, 1);
  // If the second label ran on, the first record would be drawn only once.
  QCOMPARE(texts.count("0-1"), 2);
  QCOMPARE(texts.count("0-3"), 2);
}

void TestPaginate::degenerateCountsDoNotDivideByZero() {
  auto s = Scene(false);
  // Zero label counts and a table without data rows would each become a divisor in the page
  // arithmetic.
  s->LbRowCount = 0;
  s->LbColCount = 0;
  AddGrid("明细表", {"c0", "c1"}, 5);
  TptGrid* t = AddTable(*s, "明细表", false, 0, 0, 300, 100);
  t->SetRowCount(1);  // the head row only: no data row
  TptText* x = AddText(*s, "", 0, 200);
  x->SetTextSource(tsData);
  x->Grid = "明细表";
  x->DisplayMode = 1;
  TPageRenderer r;
  r.Bind(*s);
  QVERIFY(r.PageCount >= 1);
  QImage img = Page(794, 1123);
  QPainter p(&img);
  r.PrepareRows(*s, 1);
  // The image is not compared: the check is that preparing and drawing the page come to an end.
  r.DrawPage(*s, p, 1.0, 1, {0, 0, 794, 1123});
}

void TestPaginate::noDataIsOnePage() {
  auto s = Scene(false);
  AddText(*s, "常量", 0, 0);
  AddTable(*s, "没有的表", true, 0, 100, 300, 300);
  TPageRenderer r;
  // The constant text asks for no pages and the table names a grid that is not registered, so the
  // count is 0. Bind raises it to 1, so the sheet still prints.
  QCOMPARE(r.CountPages(*s), 0);
  r.Bind(*s);
  QCOMPARE(r.PageCount, 1);
}

void TestPaginate::subtotalsAndTotalTexts() {
  auto s = Scene(false);
  AddGrid("明细表", {"c0", "c1"}, 19,
          [](int c, int row) { return c == 0 ? QStringLiteral("r%1").arg(row) : QString::number(row); });
  TptGrid* t = AddTable(*s, "明细表", true, 0, 100, 300, 360);
  t->Columns(1).Sum = true;
  // The precision applies to the sums as well as the cells, hence "45.00" and "190.00" from whole
  // numbers.
  t->Columns(1).Precision = 2;
  t->SumCol = 1;
  TPageRenderer r;
  r.Bind(*s);
  QCOMPARE(r.PageCount, 3);
  const QStringList p1 = DrawnTexts(r, *s, 1);
  QVERIFY(p1.contains("r9") && !p1.contains("r10"));
  QVERIFY(p1.contains("45.00"));  // 1 + ... + 9
  QVERIFY(!p1.contains("合计"));
  const QStringList p3 = DrawnTexts(r, *s, 3);
  QCOMPARE(p3, QStringList({"列0", "列1", "r19", "19.00", "本页小计", "19.00", "合计", "190.00"}));
  // Drawing page 3 again after page 1 gives the same.
  DrawnTexts(r, *s, 1);
  // Both the row position and the sums must be set anew for each page. Anything left over from
  // page 1 would change this list.
  QCOMPARE(DrawnTexts(r, *s, 3), p3);
}

void TestPaginate::pageMarksAndSums() {
  auto s = Scene(false);
  // The last record is not a number and adds nothing to the sum: 4 × 1234.5 = 4938.
  AddGrid("明细表", {"je"}, 5, [](int, int row) { return row == 5 ? QStringLiteral("x") : QStringLiteral("1234.5"); });
  TptText* marks = AddText(*s, "%p/%P", 0, 0);
  TptText* sum = AddText(*s, "", 0, 100);
  sum->SetTextSource(tsSum);
  sum->Grid = "明细表";
  sum->Field = "JE";  // column keys ignore case
  // Sum type 1 gives the amount in capitals. The item below keeps the default and gives figures.
  sum->SumType = 1;
  TptText* fig = AddText(*s, "", 0, 200);
  fig->SetTextSource(tsSum);
  fig->Grid = "明细表";
  fig->Field = "je";
  TPageRenderer r;
  // Set by hand in place of Bind, because only the item texts and the page marks are tested.
  r.PageCount = 5;
  // ItemText leaves the marks as they are. They are replaced on drawing, when the page is known,
  // as the recorded "2/5" shows.
  QCOMPARE(r.ItemText(*marks, 2), QStringLiteral("%p/%P"));
  QCOMPARE(r.ExpandPageMarks("%p/%P", 2), QStringLiteral("2/5"));
  QCOMPARE(r.ItemText(*sum, 1), AmountToDaxie(4938));
  QCOMPARE(r.ItemText(*fig, 1), QStringLiteral("4938"));
  TextRecorder dev;
  QPainter p(&dev);
  r.DrawPage(*s, p, 1.0, 2, {0, 0, 794, 1123});
  p.end();
  QVERIFY(dev.Texts().contains("2/5"));
}

void TestPaginate::displayModesFirstAndLastPage() {
  auto s = Scene(false);
  AddGrid("主表", {"khmc"}, 1, [](int, int) { return QStringLiteral("客户甲"); });
  TptText* first = AddText(*s, "", 0, 0);
  first->SetTextSource(tsData);
  first->Grid = "主表";
  first->Field = "khmc";
  // Mode 2 shows the value on the first page only and mode 3 on the last only. Elsewhere the text
  // is empty.
  first->DisplayMode = 2;
  TptText* last = AddText(*s, "", 0, 100);
  last->SetTextSource(tsData);
  last->Grid = "主表";
  last->Field = "khmc";
  last->DisplayMode = 3;
  TPageRenderer r;
  r.PageCount = 3;
  QCOMPARE(r.ItemText(*first, 1), QStringLiteral("客户甲"));
  QCOMPARE(r.ItemText(*first, 2), QString());
  QCOMPARE(r.ItemText(*last, 2), QString());
  QCOMPARE(r.ItemText(*last, 3), QStringLiteral("客户甲"));
}

void TestPaginate::precisionIsForDisplayOnly() {
  auto s = Scene(false);
  TDataGrid* g = AddGrid("明细表", {"c0", "c1"}, 2,
                         [](int c, int) { return c == 0 ? QStringLiteral("a") : QStringLiteral("0.125"); });
  TptGrid* t = AddTable(*s, "明细表", true, 0, 100, 300, 360);
  t->Columns(1).Sum = true;
  t->Columns(1).Precision = 2;
  TptText* sum = AddText(*s, "", 400, 0);
  sum->SetTextSource(tsSum);
  sum->Grid = "明细表";
  sum->Field = "c1";
  TPageRenderer r;
  r.Bind(*s);
  const QStringList texts = DrawnTexts(r, *s, 1);
  QVERIFY(texts.contains("0.13"));
  QCOMPARE(g->Cell(1, 1), QStringLiteral("0.125"));  // the grid keeps the data
  // Every sum adds the values as the column prints them (0.13 + 0.13): the
  // subtotal, the total and a sum text agree with what is on the paper.
  QCOMPARE(r.ItemText(*sum, 1), QStringLiteral("0.26"));
  // Once each for the subtotal, the total and the sum text. Adding the raw values would give 0.25
  // instead.
  QCOMPARE(texts.count("0.26"), 3);
  QVERIFY(!texts.contains("0.25"));
}

void TestPaginate::pagesToPrint_data() {
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("to");
  QTest::addColumn<int>("count");
  QTest::addColumn<int>("content");
  QTest::addColumn<QList<int>>("pages");
  // A range of 0 to 0 means every page.
  QTest::newRow("all") << 0 << 0 << 5 << 0 << QList<int>{1, 2, 3, 4, 5};
  // Odd and even go by the page number, not by the place in the range: 2 to 5 gives 3 and 5.
  QTest::newRow("2-5 odd") << 2 << 5 << 5 << 1 << QList<int>{3, 5};
  QTest::newRow("2-5 even") << 2 << 5 << 5 << 2 << QList<int>{2, 4};
  QTest::newRow("to clamped") << 3 << 9 << 5 << 0 << QList<int>{3, 4, 5};
  QTest::newRow("from below 1") << -2 << 2 << 5 << 0 << QList<int>{1, 2};
  QTest::newRow("from 0 to 3") << 0 << 3 << 5 << 0 << QList<int>{1, 2, 3};
  // A reversed range gives no pages; the ends are not swapped.
  QTest::newRow("empty") << 4 << 3 << 5 << 0 << QList<int>{};
}

void TestPaginate::pagesToPrint() {
  QFETCH(int, from);
  QFETCH(int, to);
  QFETCH(int, count);
  QFETCH(int, content);
  QFETCH(QList<int>, pages);
  const std::vector<int> got = PagesToPrint(from, to, count, content);
  QCOMPARE(QList<int>(got.begin(), got.end()), pages);
}

void TestPaginate::printRange_data() {
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("to");
  QTest::addColumn<bool>("valid");
  // Typed ranges are checked against 5 pages and rejected when they go past the end, whereas
  // PagesToPrint clamps them.
  QTest::newRow("2-6") << "2"
                       << "6" << false;
  QTest::newRow("3-2") << "3"
                       << "2" << false;
  QTest::newRow("3-3") << "3"
                       << "3" << true;
  QTest::newRow("1-5") << "1"
                       << "5" << true;
  QTest::newRow("0-2") << "0"
                       << "2" << false;
  QTest::newRow("empty") << ""
                         << "" << false;
  QTest::newRow("from empty") << ""
                              << "3" << false;
}

void TestPaginate::printRange() {
  QFETCH(QString, from);
  QFETCH(QString, to);
  QFETCH(bool, valid);
  QCOMPARE(PrintRangeValid(from, to, 5), valid);
  QCOMPARE(PrintRangeMessage(5), QStringLiteral("页码范围必须在1~5之间，并且终止页码大于等于开始页码。"));
}

void TestPaginate::formatFixed_data() {
  QTest::addColumn<double>("v");
  QTest::addColumn<int>("decimals");
  QTest::addColumn<QString>("text");
  // The nearest double lies just below 2.675, so rounding the binary value would give 2.67. The
  // decimal value as written is what counts.
  QTest::newRow("2.675") << 2.675 << 2 << "2.68";
  QTest::newRow("1.005") << 1.005 << 2 << "1.01";
  QTest::newRow("0.125") << 0.125 << 2 << "0.13";
  // Ties round away from zero, for negative values too.
  QTest::newRow("-0.125") << -0.125 << 2 << "-0.13";
  // A value that rounds to zero loses its minus sign.
  QTest::newRow("-0.001") << -0.001 << 2 << "0.00";
  QTest::newRow("99.995") << 99.995 << 2 << "100.00";
  QTest::newRow("0 decimals") << 12.5 << 0 << "13";
  QTest::newRow("big") << 123456789.0 << 1 << "123456789.0";
  QTest::newRow("small") << 0.00049 << 3 << "0.000";
  QTest::newRow("small up") << 0.0005 << 3 << "0.001";
  QTest::newRow("zero") << 0.0 << 2 << "0.00";
}

void TestPaginate::formatFixed() {
  QFETCH(double, v);
  QFETCH(int, decimals);
  QTEST(FormatFixed(v, decimals), "text");
}

void TestPaginate::dateFormats_data() {
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<QString>("text");
  QTest::newRow("iso") << "YYYY-MM-DD"
                       << "2026-03-07";
  // Text that is not a pattern letter is copied as it stands.
  QTest::newRow("chinese") << "YYYY年MM月DD日"
                           << "2026年03月07日";
  // After hours mm means minutes, while in the date patterns MM is the month. nn is minutes as
  // well.
  QTest::newRow("time") << "hh:mm:ss"
                        << "09:05:04";
  QTest::newRow("nn") << "hh:nn"
                      << "09:05";
  QTest::newRow("short") << "yy/m/d"
                         << "26/3/7";
  // Quoted letters are copied without the quotes and are not read as a pattern.
  QTest::newRow("quoted") << "YYYY'Y'"
                          << "2026Y";
  // An empty pattern falls back to the ISO date.
  QTest::newRow("empty") << ""
                         << "2026-03-07";
}

void TestPaginate::dateFormats() {
  QFETCH(QString, pattern);
  // Single digits in the month, day and time show whether a pattern pads with zeros.
  const QDateTime t(QDate(2026, 3, 7), QTime(9, 5, 4));
  QTEST(FormatDelphiDateTime(pattern, t), "text");
  auto s = Scene(false);
  TptText* d = AddText(*s, "", 0, 0);
  d->SetTextSource(tsDateTime);
  d->DateFormat = pattern;
  TPageRenderer r;
  // The fixed clock replaces the current time, so the item text can be compared with the same
  // expected string.
  r.Now = [t] { return t; };
  QTEST(r.ItemText(*d, 1), "text");
}

QTEST_MAIN(TestPaginate)
#include "tst_printrender_paginate.moc"
