// The data grid: columns from field descriptions, footer sums that follow
// the rows, layout round trip through an ini section, sort marker, current
// record, owner drawing; and a look at it.
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "data_grid.h"
#include "ini_file.h"
#include "json_dataset.h"

namespace {
// Tests a DataGrid bound to a JsonDataSet. Each test builds its own Fixture, which defines the
// fields, binds the grid, adds the columns and then sets formats and footers; rows come only with
// load() or a test's own JSON. A change is made on one side, through the data set, the grid or its
// header, and is read back on the other as cell text, footer sums, column order or pixels. The
// data set is declared before the grid, so the grid is destroyed first and never outlives the
// records it shows.
struct Fixture {
  JsonDataSet ds;
  DataGrid grid;
  Fixture() {
    ds.addField(QStringLiteral("sdate"), FieldKind::Text, 20);
    ds.addField(QStringLiteral("fname"), FieldKind::Text, 100);
    ds.addField(QStringLiteral("xnum"), FieldKind::Integer);
    ds.addField(QStringLiteral("f3"), FieldKind::Float);
    ds.addField(QStringLiteral("memo"), FieldKind::Text);
    grid.setDataSet(&ds);
    // Widths and visible flags come as numbers, text and booleans, and some are left out, so
    // building the columns also exercises the conversions in fromFieldTitle.
    const Json titles = Json::parse(R"([
      {"title":"日期","name":"sdate","visible":true,"width":100},
      {"title":"客户","name":"fname","width":"150"},
      {"title":"数量","name":"xnum","visible":"1"},
      {"title":"金额","name":"f3","visible":1,"width":90,"isheji":true},
      {"title":"备注","name":"memo","visible":false}])");
    // Columns are added in field order, so column and field numbers agree: 0 sdate, 1 fname, 2
    // xnum, 3 f3, 4 memo. The tests rely on this when they use bare numbers.
    for (const Json& t : titles) grid.addColumn(DataGridColumn::fromFieldTitle(t));
    grid.setColumnDisplayFormat(grid.findColumn(QStringLiteral("f3")), QStringLiteral("#0.00"));
    grid.setFooterRowCount(1);
    grid.setColumnFooter(grid.findColumn(QStringLiteral("f3")), 0, GridFooter::sum(QStringLiteral("#0.00")));
    grid.setColumnFooter(grid.findColumn(QStringLiteral("xnum")), 0, GridFooter::sum());
    grid.setColumnFooter(0, 0, GridFooter::fixedText(QStringLiteral("合计")));
    grid.resize(640, 260);
  }
  // The third row has a null xnum and the fourth no f3 at all, so both sums run over a gap.
  // Loading replaces the rows that were there.
  void load() {
    ds.loadJsonArray(Json::parse(R"([
      {"sdate":"2024-03-05","fname":"上海贸易","xnum":3,"f3":12.5,"memo":"a"},
      {"sdate":"2024-03-06","fname":"北京商行","xnum":2,"f3":0.1},
      {"sdate":"2024-03-07","fname":"广州","xnum":null,"f3":0.2},
      {"sdate":"2024-03-08","fname":"深圳","xnum":5}])"));
  }
};
}  // namespace

class TstGridView : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void columnsFromFieldTitles();
  void footerSumsFollowRows();
  void footerEmptyWhenClosed();
  void sumsSwitchedOff();
  void layoutRoundTrip();
  void layoutKeepsUnknownColumns();
  void layoutSurvivesReloadAndNewFields();
  void sortMarkerAndTitleClick();
  void currentRecordFollowsBothWays();
  void ownerDrawnCells();
  void editingWritesTheDataSet();
  void grabWithFooter();
  void footerFollowsHorizontalScroll();
};

void TstGridView::columnsFromFieldTitles() {
  Fixture fx;
  QCOMPARE(fx.grid.columnCount(), 5);
  QCOMPARE(fx.grid.gridColumn(1).title, QStringLiteral("客户"));
  QCOMPARE(fx.grid.gridColumnWidth(1), 150);  // width as text
  QCOMPARE(fx.grid.gridColumnWidth(2), 120);  // missing width
  QVERIFY(fx.grid.isColumnVisible(2));
  QVERIFY(!fx.grid.isColumnVisible(4));
  QVERIFY(fx.grid.isColumnHidden(4));
  QCOMPARE(fx.grid.horizontalHeader()->sectionSize(0), 100);
  // Names are matched without regard to case.
  QCOMPARE(fx.grid.findColumn(QStringLiteral("F3")), 3);
  // The memo column exists but is hidden, so the search among visible columns does not return it.
  QCOMPARE(fx.grid.findVisibleColumn(QStringLiteral("memo")), -1);
  // The list holds the column numbers in screen order, left to right, without the hidden column 4.
  QCOMPARE(fx.grid.visualColumns(), (std::vector<int>{0, 1, 2, 3}));
}

void TstGridView::footerSumsFollowRows() {
  Fixture fx;
  fx.load();
  const int money = fx.grid.findColumn(QStringLiteral("f3"));
  const int num = fx.grid.findColumn(QStringLiteral("xnum"));
  // 12.5 + 0.1 + 0.2 = 12.80; the row without f3 adds nothing.
  QCOMPARE(fx.grid.footerText(money, 0), QStringLiteral("12.80"));
  QCOMPARE(fx.grid.footerText(num, 0), QStringLiteral("10"));
  QCOMPARE(fx.grid.footerText(0, 0), QStringLiteral("合计"));
  // No footer was set for this column, so its text is empty and not a zero.
  QCOMPARE(fx.grid.footerText(1, 0), QString());
  QCOMPARE(fx.grid.cellText(1, money), QStringLiteral("0.10"));
  QCOMPARE(fx.grid.cellText(3, money), QString());  // null stays empty
  QSignalSpy spy(&fx.grid, &DataGrid::footersChanged);
  fx.ds.setText(1, 3, QStringLiteral("100"));
  // 12.5 + 100 + 0.2 = 112.70. The edit alone must bring the footer up to date, without a reload.
  QCOMPARE(fx.grid.footerText(money, 0), QStringLiteral("112.70"));
  fx.ds.removeRecord(0);
  QCOMPARE(fx.grid.footerText(money, 0), QStringLiteral("100.20"));
  // The new record's f3 is empty until it is set below; then 100.20 + 0.8 = 101.00.
  const int r = fx.ds.appendRecord();
  fx.ds.setText(r, 3, QStringLiteral("0.8"));
  QCOMPARE(fx.grid.footerText(money, 0), QStringLiteral("101.00"));
  // This is a lower bound, one signal for each of the edit, the removal and the append, since
  // appending and then setting the field may signal separately.
  QVERIFY(spy.count() >= 3);
  fx.ds.loadJsonArray(Json::array());
  // An open data set without rows sums to 0.00, while a closed one, as in the next test, gives an
  // empty text.
  QCOMPARE(fx.grid.footerText(money, 0), QStringLiteral("0.00"));
}

void TstGridView::footerEmptyWhenClosed() {
  Fixture fx;
  fx.load();
  fx.ds.close();
  QCOMPARE(fx.grid.footerText(fx.grid.findColumn(QStringLiteral("f3")), 0), QString());
  QCOMPARE(fx.grid.footerText(0, 0), QStringLiteral("合计"));
}

void TstGridView::sumsSwitchedOff() {
  Fixture fx;
  fx.load();
  const int money = fx.grid.findColumn(QStringLiteral("f3"));
  fx.grid.setSumsEnabled(false);
  fx.ds.setText(0, 3, QStringLiteral("1000"));
  QCOMPARE(fx.grid.footerText(money, 0), QStringLiteral("12.80"));  // stale while off
  // Switching sums on again recalculates at once, with no further edit: 1000 + 0.1 + 0.2 =
  // 1000.30.
  fx.grid.setSumsEnabled(true);
  QCOMPARE(fx.grid.footerText(money, 0), QStringLiteral("1000.30"));
}

void TstGridView::layoutRoundTrip() {
  QTemporaryDir dir;
  IniFile ini(dir.filePath(QStringLiteral("gridset.ini")));
  {
    Fixture fx;
    // moveSection takes screen positions, not column numbers. Afterwards the order is f3, sdate,
    // fname, xnum, memo.
    fx.grid.horizontalHeader()->moveSection(3, 0);  // 金额 first
    fx.grid.horizontalHeader()->resizeSection(1, 222);
    QVERIFY(fx.grid.saveLayout(ini, QStringLiteral("gridset")));
    // An entry is the screen position, a comma and the width. Moving f3 to the front pushed fname
    // from position 1 to 2.
    QCOMPARE(ini.readString(QStringLiteral("gridset"), QStringLiteral("f3")), QStringLiteral("0,90"));
    QCOMPARE(ini.readString(QStringLiteral("gridset"), QStringLiteral("fname")), QStringLiteral("2,222"));
  }
  IniFile again(ini.fileName());
  // A new fixture starts in the default order with the default widths, so what is checked below
  // can come only from the ini file.
  Fixture fx;
  QVERIFY(fx.grid.restoreLayout(again, QStringLiteral("gridset")));
  QCOMPARE(fx.grid.visualColumns(), (std::vector<int>{3, 0, 1, 2}));
  QCOMPARE(fx.grid.gridColumnWidth(1), 222);
  QCOMPARE(fx.grid.horizontalHeader()->sectionSize(1), 222);
  QVERIFY(fx.grid.isColumnHidden(4));  // visibility is the page's, not the layout's
  // A section that does not exist is reported as false.
  QVERIFY(!fx.grid.restoreLayout(again, QStringLiteral("nosuch")));
  // Saving again replaces the section.
  fx.grid.horizontalHeader()->moveSection(0, 3);
  QVERIFY(fx.grid.saveLayout(again, QStringLiteral("gridset")));
  // There is one key for each column, the hidden memo included, and none left over from the first
  // save.
  QCOMPARE(IniFile(ini.fileName()).keys(QStringLiteral("gridset")).size(), 5);
}

void TstGridView::layoutKeepsUnknownColumns() {
  // "gridset" is shared by grids with other columns: only the named
  // columns move among their own places.
  QTemporaryDir dir;
  IniFile ini(dir.filePath(QStringLiteral("gridset.ini")));
  // The entry "other" names no column of this grid and "junk" holds no position and width. Both
  // are passed over, so xnum stays at place 2 with its width of 120.
  ini.replaceSection(QStringLiteral("gridset"), {{QStringLiteral("f3"), QStringLiteral("0,80")},
                                                 {QStringLiteral("other"), QStringLiteral("1,50")},
                                                 {QStringLiteral("sdate"), QStringLiteral("2,110")},
                                                 {QStringLiteral("xnum"), QStringLiteral("junk")}});
  Fixture fx;
  // Saved positions count only relative to each other. The saved order is f3 before sdate, and
  // those two columns hold places 0 and 3, so f3 gets 0 and sdate gets 3, although its entry says
  // 2.
  QVERIFY(fx.grid.restoreLayout(ini, QStringLiteral("gridset")));
  // f3 and sdate swap the places they had (0 and 3); the rest stay.
  QCOMPARE(fx.grid.visualColumns(), (std::vector<int>{3, 1, 2, 0}));
  QCOMPARE(fx.grid.gridColumnWidth(3), 80);
  QCOMPARE(fx.grid.gridColumnWidth(0), 110);
  QCOMPARE(fx.grid.gridColumnWidth(2), 120);
}

void TstGridView::layoutSurvivesReloadAndNewFields() {
  Fixture fx;
  fx.load();
  fx.grid.horizontalHeader()->moveSection(3, 0);
  fx.grid.horizontalHeader()->resizeSection(1, 77);
  // Neither load may reset what the user arranged: order, widths and hidden columns belong to the
  // view and not to the rows.
  fx.ds.loadJsonArray(Json::array());  // a page without rows
  fx.load();                           // and the next page
  QCOMPARE(fx.grid.visualColumns(), (std::vector<int>{3, 0, 1, 2}));
  QCOMPARE(fx.grid.horizontalHeader()->sectionSize(1), 77);
  QVERIFY(fx.grid.isColumnHidden(4));
  // Fields redefined (a statistics run): columns bind to the new fields.
  fx.ds.setFields({{QStringLiteral("f3"), FieldKind::Float}, {QStringLiteral("fname"), FieldKind::Text}});
  fx.ds.loadJsonArray(Json::parse(R"([{"f3":2,"fname":"甲"}])"));
  // Columns are bound by field name. Column 3 keeps its number but now reads field 0, and sdate,
  // whose field no longer exists, is bound to -1.
  QCOMPARE(fx.grid.columnField(3), 0);
  QCOMPARE(fx.grid.columnField(0), -1);
  QCOMPARE(fx.grid.cellText(0, 1), QStringLiteral("甲"));
  QCOMPARE(fx.grid.footerText(3, 0), QStringLiteral("2.00"));
}

void TstGridView::sortMarkerAndTitleClick() {
  Fixture fx;
  QSignalSpy clicks(&fx.grid, &DataGrid::titleClicked);
  fx.grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&fx.grid));
  QHeaderView* h = fx.grid.horizontalHeader();
  // The window must be exposed first so that the sections have their final places. The 10 pixels
  // keep the click off the section's left edge, where a press would start a resize.
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 10, h->height() / 2));
  QCOMPARE(clicks.count(), 1);
  QCOMPARE(clicks.at(0).at(0).toInt(), 1);
  // sortMarker returns an optional that is empty for a column without a marker, so it has to be
  // tested before it is dereferenced.
  QVERIFY(!fx.grid.sortMarker(0));
  fx.grid.setSortMarker(0, Qt::DescendingOrder);
  QCOMPARE(*fx.grid.sortMarker(0), Qt::DescendingOrder);
  QCOMPARE(h->sortIndicatorSection(), 0);
  fx.grid.setSortMarker(1, Qt::AscendingOrder);  // one marker at a time
  QVERIFY(!fx.grid.sortMarker(0));
  fx.grid.setSortMarker(1, std::nullopt);
  QVERIFY(!h->isSortIndicatorShown());
  QCOMPARE(fx.ds.recordCount(), 0);  // the grid never sorts rows itself
}

void TstGridView::currentRecordFollowsBothWays() {
  Fixture fx;
  fx.load();
  QCOMPARE(fx.grid.currentRecord(), 0);
  // Moving the data set's record moves the grid's current row, and two lines down the grid's
  // current cell moves the record.
  fx.ds.setRecNo(2);
  QCOMPARE(fx.grid.currentIndex().row(), 2);
  fx.grid.setCurrentIndex(fx.grid.model()->index(1, 1));
  QCOMPARE(fx.ds.recNo(), 1);
  QCOMPARE(fx.grid.currentRecord(), 1);
  // Adding a column must not lose the current row or its selection.
  fx.grid.addColumn(QStringLiteral("memo"), QStringLiteral("又一列"));  // columns rebuilt on showing
  QCOMPARE(fx.grid.currentIndex().row(), 1);
  QVERIFY(fx.grid.selectionModel()->isRowSelected(1, {}));
}

void TstGridView::ownerDrawnCells() {
  Fixture fx;
  fx.load();
  int calls = 0;
  // The return value tells the grid whether the callback painted the cell. It is called for other
  // columns too, and returns false there.
  fx.grid.setCellPainter([&](QPainter* p, const QRect& r, int row, int col, bool) {
    ++calls;
    if (col != 1) return false;
    p->fillRect(r, row % 2 ? Qt::yellow : Qt::cyan);
    return true;
  });
  fx.grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&fx.grid));
  const QImage img = fx.grid.grab().toImage();
  QVERIFY(calls > 0);
  // visualRect is relative to the viewport, while the grabbed picture includes the headers, so the
  // rectangle is shifted by the viewport's position.
  const QRect cell = fx.grid.visualRect(fx.grid.model()->index(0, 1)).translated(fx.grid.viewport()->pos());
  QCOMPARE(img.pixelColor(cell.center()), QColor(Qt::cyan));
}

void TstGridView::editingWritesTheDataSet() {
  Fixture fx;
  fx.load();
  QAbstractItemModel* m = fx.grid.model();
  QVERIFY(!m->setData(m->index(0, 3), QStringLiteral("5")));  // read-only by default
  fx.grid.setReadOnly(false);
  QVERIFY(m->flags(m->index(0, 3)) & Qt::ItemIsEditable);
  QVERIFY(m->setData(m->index(0, 3), QStringLiteral("5")));
  QCOMPARE(fx.ds.asFloat(0, 3), 5.0);
  // Text that is no number is refused for a float field and the earlier 5 stays, hence 5 + 0.1 +
  // 0.2 = 5.30 in the footer.
  QVERIFY(!m->setData(m->index(0, 3), QStringLiteral("五")));
  QCOMPARE(fx.grid.footerText(3, 0), QStringLiteral("5.30"));
}

void TstGridView::grabWithFooter() {
  Fixture fx;
  fx.load();
  fx.grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&fx.grid));
  QWidget* footer = fx.grid.footerWidget();
  QVERIFY(footer->isVisible());
  // The footer must lie below the viewport and not over it, or it would cover the last rows.
  QVERIFY(footer->geometry().top() >= fx.grid.viewport()->geometry().bottom());
  QCOMPARE(footer->height(), fx.grid.verticalHeader()->defaultSectionSize());
  const QImage img = fx.grid.grab().toImage();
  const QString out = QDir::temp().filePath(QStringLiteral("vantrel_datagrid.png"));
  img.save(out);
  // The footer is painted in the info colour.
  const QPoint inFooter = footer->geometry().topLeft() + QPoint(footer->width() - 5, footer->height() / 2);
  // The visible columns take 100 + 150 + 120 + 90 = 460 of 640 pixels, so the point near the right
  // edge lies beyond them and shows plain background.
  QCOMPARE(img.pixelColor(inFooter), fx.grid.palette().color(QPalette::ToolTipBase));
}

void TstGridView::footerFollowsHorizontalScroll() {
  Fixture fx;
  Json rows = Json::array();
  for (int i = 0; i < 40; ++i)
    rows.push_back(Json{{"sdate", "2024-03-05"}, {"fname", "客户"}, {"xnum", i}, {"f3", 1.25}});
  fx.ds.loadJsonArray(rows);
  // The visible columns now need 100 + 400 + 120 + 90 = 710 pixels in a grid 420 wide, which
  // forces the horizontal scroll bar.
  fx.grid.setGridColumnWidth(1, 400);
  fx.grid.resize(420, 240);
  fx.grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&fx.grid));
  QVERIFY(fx.grid.horizontalScrollBar()->isVisible());
  // The footer's geometry is in grid coordinates, but the scroll bar sits in a container of its
  // own, so its position is mapped to the grid before the two are compared.
  QWidget* footer = fx.grid.footerWidget();
  // Between the rows and the scroll bar.
  QVERIFY(footer->geometry().bottom() < fx.grid.horizontalScrollBar()->mapTo(&fx.grid, QPoint(0, 0)).y());
  fx.grid.horizontalScrollBar()->setValue(fx.grid.horizontalScrollBar()->maximum());
  const QImage img = fx.grid.grab().toImage();
  img.save(QDir::temp().filePath(QStringLiteral("vantrel_datagrid_scrolled.png")));
  // 40 rows of 1.25 make 50.00, and xnum runs from 0 to 39, which sums to 780. Scrolling must
  // change neither.
  QCOMPARE(fx.grid.footerText(3, 0), QStringLiteral("50.00"));
  QCOMPARE(fx.grid.footerValue(2, 0), 780.0);
}

QTEST_MAIN(TstGridView)
#include "tst_grid_view.moc"
