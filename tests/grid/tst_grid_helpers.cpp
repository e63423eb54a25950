// The string grid and the shared helpers: one table per helper, the layout
// file, bill numbers, control search.
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "app_paths.h"
#include "data_grid.h"
#include "grid_helpers.h"
#include "ini_file.h"
#include "json_dataset.h"
#include "mycombdata.h"
#include "string_grid.h"

namespace {
// A detail grid as the bill forms build it: one title row, keyed columns.
void MakeDetailGrid(TStringGrid& g, const QStringList& keys, const QList<QStringList>& rows) {
  // Row 0 holds the titles, so the grid needs one row more than the data, and data row r lands in
  // grid row r + 1.
  g.setColCount(int(keys.size()));
  g.setRowCount(int(rows.size()) + 1);
  for (int c = 0; c < keys.size(); ++c) {
    g.setColumnKey(c, keys[c]);
    g.setCell(c, 0, QStringLiteral("标题") + QString::number(c));
  }
  // setRowTexts takes the row first, while setCell takes the column first; mixing them up still
  // compiles.
  for (int r = 0; r < rows.size(); ++r) g.setRowTexts(r + 1, rows[r]);
}
}  // namespace

// The slots build their own grids, data sets and widgets. What they share is the configuration
// folder and the bill number clock, which is process-wide, so a slot that replaces the clock has
// to reset it before it ends.
class TstGridHelpers : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase();
  void stringGridAddressing();
  void gridToJson_data();
  void gridToJson();
  void gridToJsonVisibleColumnsOnly();
  void columnSum_data();
  void columnSum();
  void jsonToGrid();
  void jsonToGridIgnoresEmpty();
  void jsonToDataSet();
  void findControlByName();
  void panelRaised();
  void popupMenuItemDrawing();
  void billNumberFormat();
  void billNumberUniqueWithinASecond();
  void comboData();
  void columnSizing();
  void gridLayoutIniFile();

 private:
  // Lives as long as the test object, so the folder stays until the last slot has run and is then
  // removed.
  QTemporaryDir config_;
};

// Qt Test runs this before the other slots; if the folder could not be created, they do not run.
void TstGridHelpers::initTestCase() {
  QVERIFY(config_.isValid());
  qputenv("VANTREL_CONFIG_DIR", config_.path().toUtf8());
}

void TstGridHelpers::stringGridAddressing() {
  TStringGrid g;
  MakeDetailGrid(g, {QStringLiteral("txt1"), QStringLiteral("txt2")}, {{"a", "b"}, {"c", "d"}});
  QCOMPARE(g.rowCount(), 3);
  // Model rows are grid rows less one: model index (1, 0) is grid row 2, which holds "c".
  QCOMPARE(g.model()->rowCount(), 2);  // the title row is the header
  QCOMPARE(g.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("标题1"));
  QCOMPARE(g.model()->index(1, 0).data().toString(), QStringLiteral("c"));
  // Inserting at row 1 pushes "a" down to row 2 and "c" to row 3. With the refused deletion of row
  // 0, the count stays at 4.
  g.insertGridRow(1);
  QCOMPARE(g.cell(0, 2), QStringLiteral("a"));
  g.deleteGridRow(0);  // the title row cannot be deleted
  QCOMPARE(g.rowCount(), 4);
  g.setColumnCheckBox(1, true);
  // A check box column keeps its state as text: "1" is checked, and unchecking through the model
  // writes "0".
  g.setCell(1, 2, QStringLiteral("1"));
  QCOMPARE(g.model()->index(1, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
  g.setEditable(true);
  QVERIFY(g.model()->setData(g.model()->index(1, 1), Qt::Unchecked, Qt::CheckStateRole));
  QCOMPARE(g.cell(1, 2), QStringLiteral("0"));
  // Keys are matched without regard to case.
  QCOMPARE(g.findColumnByKey(QStringLiteral("TXT2")), 1);
  // Clearing drops the data rows and keeps the title row, hence a count of 1.
  g.clearData();
  QCOMPARE(g.rowCount(), 1);
}

void TstGridHelpers::gridToJson_data() {
  QTest::addColumn<QList<QStringList>>("rows");
  QTest::addColumn<QString>("json");
  QTest::newRow("blank third row keeps later rows")
      << QList<QStringList>{{"苹果", "2"}, {"梨", "3"}, {"", "  "}, {"桃", "4"}}
      << R"([{"txt1":"苹果","txt2":"2"},{"txt1":"梨","txt2":"3"},{"txt1":"桃","txt2":"4"}])";
  // The row goes although txt2 holds "9": an empty txt1 is enough to skip it, and reading carries
  // on with the next row.
  QTest::newRow("empty txt1 skipped, later rows stay")
      << QList<QStringList>{{"", "9"}, {"李", "1"}} << R"([{"txt1":"李","txt2":"1"}])";
  // The txt1 test is for an empty text, not a blank one, so a single space keeps the row as long
  // as another cell has content.
  QTest::newRow("blank txt1 is not empty") << QList<QStringList>{{" ", "9"}} << R"([{"txt1":" ","txt2":"9"}])";
  QTest::newRow("texts untrimmed") << QList<QStringList>{{" a ", " 1.5"}} << R"([{"txt1":" a ","txt2":" 1.5"}])";
  QTest::newRow("no rows") << QList<QStringList>{} << "[]";
  // The second row has a non-empty txt1 but is still dropped, because every one of its cells is
  // blank.
  QTest::newRow("all blank") << QList<QStringList>{{"", ""}, {" ", "\t"}} << "[]";
}
void TstGridHelpers::gridToJson() {
  QFETCH(QList<QStringList>, rows);
  QFETCH(QString, json);
  TStringGrid g;
  MakeDetailGrid(g, {QStringLiteral("txt1"), QStringLiteral("txt2")}, rows);
  QCOMPARE(dumpJsonQ(StringGridToJsonArray(&g)), json);
}

void TstGridHelpers::gridToJsonVisibleColumnsOnly() {
  TStringGrid g;
  MakeDetailGrid(g, {QStringLiteral("txt1"), QStringLiteral("txt2"), QStringLiteral("txt3")},
                 {{"a", "hidden", "c"}, {"", "", "x"}});
  // Hiding txt2 removes it from the output. The second row is missing for another reason: its txt1
  // is empty, and the "x" in txt3 does not save it.
  g.setColumnVisible(1, false);
  QCOMPARE(dumpJsonQ(StringGridToJsonArray(&g)), QStringLiteral(R"([{"txt1":"a","txt3":"c"}])"));
  // Without a "txt1" column no row is skipped for it.
  TStringGrid h;
  MakeDetailGrid(h, {QStringLiteral("f1"), QStringLiteral("f2")}, {{"", "1"}});
  QCOMPARE(dumpJsonQ(StringGridToJsonArray(&h)), QStringLiteral(R"([{"f1":"","f2":"1"}])"));
  // A null grid gives an empty array, so callers get valid JSON either way.
  QCOMPARE(dumpJsonQ(StringGridToJsonArray(nullptr)), QStringLiteral("[]"));
}

void TstGridHelpers::columnSum_data() {
  QTest::addColumn<QStringList>("cells");
  QTest::addColumn<QString>("sum");
  // The unreadable cell adds nothing and does not stop the sum: 1.5 + 0 + 2 is 3.5.
  QTest::newRow("word counts 0") << QStringList{"1.5", "abc", "2"} << "3.5";
  QTest::newRow("tenths") << QStringList{"0.1", "0.2"} << "0.3";
  QTest::newRow("gap does not end the sum") << QStringList{"1", "", "5"} << "6";
  QTest::newRow("empty first row") << QStringList{"", "2"} << "2";
  QTest::newRow("no rows") << QStringList{} << "0";
  QTest::newRow("all empty") << QStringList{"", ""} << "0";
  // "1,5" is not read as 1.5 or 15 but as no number, so it counts 0 and only the 1 is left.
  QTest::newRow("comma is no separator") << QStringList{"1,5", "1"} << "1";
  QTest::newRow("negative and blanks") << QStringList{" -2.25 ", "1"} << "-1.25";
}
void TstGridHelpers::columnSum() {
  QFETCH(QStringList, cells);
  QFETCH(QString, sum);
  TStringGrid g;
  QList<QStringList> rows;
  // The figures go into column 1, the one summed below; column 0 gets a filler text.
  for (const QString& c : cells) rows << QStringList{QStringLiteral("x"), c};
  MakeDetailGrid(g, {QStringLiteral("txt1"), QStringLiteral("txt6")}, rows);
  QCOMPARE(StringGridColumnSum(&g, 1), sum);
  // Column 7 does not exist in this two-column grid; the sum is "0" and not an error.
  QCOMPARE(StringGridColumnSum(&g, 7), QStringLiteral("0"));
}

void TstGridHelpers::jsonToGrid() {
  TStringGrid g;
  // The first object's members give the titles and their order. Two records and the title row make
  // 3 rows, five members make 5 columns.
  JsonArrayToStringGrid(&g, Json::parse(R"([{"名称":"苹果","数量":3,"单价":2.5,"有货":true,"备注":null},
                                            {"数量":4,"名称":"梨","单价":0.30000000000000004}])"));
  QCOMPARE(g.rowCount(), 3);
  QCOMPARE(g.colCount(), 5);
  QCOMPARE(g.rowTexts(0), (QStringList{"名称", "数量", "单价", "有货", "备注"}));
  // Cells get display text: true becomes "True" and null an empty cell, the same as a member that
  // the second record lacks.
  QCOMPARE(g.rowTexts(1), (QStringList{"苹果", "3", "2.5", "True", ""}));
  // Another member order lands under the right titles.
  QCOMPARE(g.rowTexts(2), (QStringList{"梨", "4", "0.3", "", ""}));
}

void TstGridHelpers::jsonToGridIgnoresEmpty() {
  TStringGrid g;
  g.setColCount(2);
  g.setRowCount(3);
  g.setCell(0, 1, QStringLiteral("keep"));
  // An empty array and a value that is not an array leave the grid as it was, instead of clearing
  // it. A null grid is accepted.
  JsonArrayToStringGrid(&g, Json::array());
  JsonArrayToStringGrid(&g, Json::object());
  JsonArrayToStringGrid(nullptr, Json::parse("[{\"a\":1}]"));
  QCOMPARE(g.rowCount(), 3);
  QCOMPARE(g.cell(0, 1), QStringLiteral("keep"));
}

void TstGridHelpers::jsonToDataSet() {
  JsonDataSet ds;
  ds.addField(QStringLiteral("id"), FieldKind::Integer);
  ds.addField(QStringLiteral("fname"), FieldKind::Text, 100);
  FieldDef calc;
  calc.name = QStringLiteral("calc");
  calc.kind = FieldKind::Text;
  calc.calculated = true;
  ds.addField(calc);
  QVERIFY(!ds.isActive());
  // Loading also opens the data set, which had fields but was not active before.
  QVERIFY(JsonArrayToDataSet(&ds, Json::parse(R"([{"id":1,"fname":"甲","calc":"x"},{"fname":"乙"}])")));
  QVERIFY(ds.isActive());
  QCOMPARE(ds.recordCount(), 2);
  QVERIFY(ds.isNull(1, 0));  // member missing: null
  QVERIFY(ds.isNull(0, 2));  // calculated fields are not filled
  QCOMPARE(ds.text(1, 1), QStringLiteral("乙"));
  QVERIFY(JsonArrayToDataSet(&ds, Json::parse(R"([{"id":5}])")));
  QCOMPARE(ds.recordCount(), 1);  // replaced, not appended
  // An object is not an array: the call returns false, yet the record loaded before is gone. A
  // failed load therefore empties the data set, unlike the grid version, which keeps its contents.
  QVERIFY(!JsonArrayToDataSet(&ds, Json::parse(R"({"id":5})")));
  QCOMPARE(ds.recordCount(), 0);
  // The failing path must also release the controls, or attached views would stay frozen.
  QVERIFY(!ds.controlsDisabled());
  QVERIFY(!JsonArrayToDataSet(nullptr, Json::array()));
}

void TstGridHelpers::findControlByName() {
  QWidget root;
  auto* outer = new QFrame(&root);
  outer->setObjectName(QStringLiteral("pnl_main"));
  auto* inner = new QFrame(outer);
  inner->setObjectName(QStringLiteral("pnl_f1"));
  auto* deep = new QLabel(inner);
  deep->setObjectName(QStringLiteral("lab_f1"));
  auto* later = new QLabel(&root);
  later->setObjectName(QStringLiteral("LAB_F1"));  // same name, later sibling
  auto* edt = new QComboBox(&root);
  edt->setObjectName(QStringLiteral("edt_f2"));
  // The search reaches the label through pnl_main and pnl_f1 before it gets to the root's later
  // child LAB_F1. A level-by-level search would return the later one.
  QCOMPARE(FindControlByName(&root, QStringLiteral("LAB_F1")), deep);  // pre-order: inside first
  QCOMPARE(FindControlByName(&root, QStringLiteral("Pnl_F1")), inner);
  QCOMPARE(FindControlByName<QComboBox>(&root, QStringLiteral("EDT_F2")), edt);
  // The name exists but belongs to a QLabel; a match of the wrong type counts as not found.
  QCOMPARE(FindControlByName<QComboBox>(&root, QStringLiteral("lab_f1")), nullptr);
  QCOMPARE(FindControlByName(&root, QStringLiteral("nosuch")), nullptr);
  QCOMPARE(FindControlByName(nullptr, QStringLiteral("x")), nullptr);
  QCOMPARE(FindControlByName(&root, QString()), nullptr);
}

void TstGridHelpers::panelRaised() {
  QFrame panel;
  SetPanelRaised(&panel);
  QCOMPARE(panel.frameShape(), QFrame::Panel);
  QCOMPARE(panel.frameShadow(), QFrame::Raised);
  // QLabel derives from QFrame, so a plain cast to QFrame would accept it; the check shows that
  // labels are left alone.
  QLabel label;
  label.setFrameShape(QFrame::NoFrame);
  SetPanelRaised(&label);
  QCOMPARE(label.frameShape(), QFrame::NoFrame);
  SetPanelRaised(nullptr);
}

void TstGridHelpers::popupMenuItemDrawing() {
  // Room for two items of 20 pixels, one above the other, the first drawn as selected and the
  // second not.
  QImage img(200, 40, QImage::Format_RGB32);
  img.fill(Qt::white);
  QWidget owner;
  {
    QPainter p(&img);
    DrawPopupMenuItem(&p, QRect(0, 0, 200, 20), QStringLiteral("保存当前表格布局"), true, &owner);
    DrawPopupMenuItem(&p, QRect(0, 20, 200, 20), QStringLiteral("导出Excel表格"), false, nullptr);
  }
  // Sampled 2 pixels from the right edge, beyond the caption, so only background is hit. The
  // values noted in the margin list blue first: $ED9564 is red 0x64, green 0x95, blue 0xED.
  QCOMPARE(img.pixelColor(198, 2), QColor(0x64, 0x95, 0xED));   // $ED9564
  QCOMPARE(img.pixelColor(198, 22), QColor(0xFD, 0xFD, 0xF4));  // $F4FDFD
  // Drawing the selected item sets the hand cursor on the owner widget; the second call passes no
  // owner and must cope with that.
  QCOMPARE(owner.cursor().shape(), Qt::PointingHandCursor);
  // Looks for one dark pixel inside the first item and stops there. The exact glyphs depend on the
  // installed font, so they are not compared.
  bool black = false;
  for (int x = 5; x < 150 && !black; ++x)
    for (int y = 5; y < 20 && !black; ++y) black = img.pixelColor(x, y).value() < 60;
  QVERIFY(black);  // the caption was drawn
  QMenu menu;
  menu.addAction(QStringLiteral("保存当前表格布局"));
  UsePopupMenuItemDrawing(&menu);
  QVERIFY(menu.sizeHint().height() >= 28 + 10);
}

void TstGridHelpers::billNumberFormat() {
  // With a fixed clock the middle part is known: 2024-03-05 14:07:09 gives 240305140709. Prefix 2,
  // time 12 and tail 2 make 16 characters, or 14 without the prefix.
  SetBillNumberClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
  const QString n = NewBillNumber(QStringLiteral("CK"));
  QCOMPARE(n.size(), 16);
  QVERIFY(n.startsWith(QStringLiteral("CK240305140709")));
  const int tail = n.right(2).toInt();
  QVERIFY(tail >= 10 && tail <= 98);
  QCOMPARE(NewBillNumber(QString()).size(), 14);
  // Drops the fixed clock. The time in the next number is unknown, so only its shape is checked.
  SetBillNumberClock(nullptr);
  QVERIFY(
      QRegularExpression(QStringLiteral("^RK\\d{12}\\d{2}$")).match(NewBillNumber(QStringLiteral("RK"))).hasMatch());
}

void TstGridHelpers::billNumberUniqueWithinASecond() {
  // The clock stands still on the last second of a year, so uniqueness cannot come from time
  // passing, and moving on by a second has to roll over the whole date.
  SetBillNumberClock([] { return QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)); });
  QSet<QString> seen;
  for (int i = 0; i < 200; ++i) {
    const QString n = NewBillNumber(QStringLiteral("CK"));
    QVERIFY2(!seen.contains(n), qPrintable(n));
    seen.insert(n);
    const int tail = n.right(2).toInt();
    QVERIFY(tail >= 10 && tail <= 98);
  }
  // 89 per second: the rest moved on to the following seconds (a new year).
  int first = 0, second = 0;
  for (const QString& n : seen) {
    if (n.startsWith(QStringLiteral("CK241231235959"))) ++first;
    if (n.startsWith(QStringLiteral("CK250101000000"))) ++second;
  }
  // Tails 10 to 98 give 89 numbers for each of the first two seconds; the remaining 22 of the 200
  // fall into a third one and are not counted here.
  QCOMPARE(first, 89);
  QCOMPARE(second, 89);
  SetBillNumberClock(nullptr);
}

void TstGridHelpers::comboData() {
  QComboBox box;
  box.addItem(QStringLiteral("金额"), TMyCombData::variant(QStringLiteral("f3")));
  box.addItem(QStringLiteral("plain"), QStringLiteral("f4"));
  // The same accessor reads a wrapped value and a plain string, so combo boxes filled either way
  // can be read alike.
  QCOMPARE(TMyCombData::of(box.itemData(0)), QStringLiteral("f3"));
  QCOMPARE(TMyCombData::of(box.itemData(1)), QStringLiteral("f4"));
  QCOMPARE(TMyCombData(QStringLiteral("sum(f3)")).sdata, QStringLiteral("sum(f3)"));
}

void TstGridHelpers::columnSizing() {
  TStringGrid g;
  g.resize(800, 300);
  MakeDetailGrid(g, {QStringLiteral("a"), QStringLiteral("b")}, {{"短", "一段很长很长的文字内容"}, {"x", "y"}});
  const QFontMetrics fm(g.font());
  AutoSizeStringGridColumns(&g);
  // The width is that of the widest text in the column plus 15 pixels. For column 0 the title
  // takes part in the comparison too.
  QCOMPARE(g.columnWidth(1), fm.horizontalAdvance(QStringLiteral("一段很长很长的文字内容")) + 15);
  QCOMPARE(g.columnWidth(0),
           std::max(fm.horizontalAdvance(QStringLiteral("标题0")), fm.horizontalAdvance(QStringLiteral("短"))) + 15);
  // Works differently from the automatic sizing: the other column gets its text width plus only 5,
  // and column 0 absorbs the rest, so that both add up to 800 - 35 = 765.
  FitStringGridColumns(&g);
  const int w1 = fm.horizontalAdvance(QStringLiteral("一段很长很长的文字内容")) + 5;
  QCOMPARE(g.columnWidth(1), w1);
  // Column 0 takes what is left of the grid's width.
  QCOMPARE(g.columnWidth(0) + g.columnWidth(1), 800 - 35);
  TStringGrid one;
  one.resize(300, 100);
  one.setColCount(1);
  FitStringGridColumns(&one);
  // A single column takes everything: 300 - 35 = 265.
  QCOMPARE(one.columnWidth(0), 265);
  TStringGrid none;
  FitStringGridColumns(&none);  // no column: nothing to do
}

void TstGridHelpers::gridLayoutIniFile() {
  JsonDataSet ds;
  ds.addField(QStringLiteral("a"), FieldKind::Text);
  ds.addField(QStringLiteral("b"), FieldKind::Text);
  DataGrid grid;
  grid.setDataSet(&ds);
  grid.addColumn(QStringLiteral("a"), QStringLiteral("甲"), 70);
  grid.addColumn(QStringLiteral("b"), QStringLiteral("乙"), 80);
  // Puts the second column first, so the saved layout differs from the default order and a load
  // that did nothing would be noticed.
  grid.horizontalHeader()->moveSection(1, 0);
  // The last argument picks the direction: false saves the layout under the given section, true
  // loads it.
  QVERIFY(GridLayoutIni(&grid, QStringLiteral("listm123"), false));
  QVERIFY(QFile::exists(AppConfigFile(QStringLiteral("gridset.ini"))));
  // A module id that would break the file is refused.
  QVERIFY(!GridLayoutIni(&grid, QStringLiteral("list]\n[myset"), false));
  // Written as it stands, the id would have closed its section header and opened a section
  // "myset"; its absence shows that nothing of it reached the file.
  QVERIFY(!IniFile(AppConfigFile(QStringLiteral("gridset.ini"))).sectionExists(QStringLiteral("myset")));
  DataGrid other;
  other.setDataSet(&ds);
  other.addColumn(QStringLiteral("a"), QStringLiteral("甲"), 70);
  other.addColumn(QStringLiteral("b"), QStringLiteral("乙"), 80);
  // Loading a section that was never saved returns false.
  QVERIFY(!GridLayoutIni(&other, QStringLiteral("nosection"), true));
  QVERIFY(GridLayoutIni(&other, QStringLiteral("listm123"), true));
  // Position 0 now shows column 1, as in the saved grid, although this grid was built in the
  // default order.
  QCOMPARE(other.visualColumns(), (std::vector<int>{1, 0}));
}

// Widgets, fonts and menus need a full application object, which this macro creates.
QTEST_MAIN(TstGridHelpers)
#include "tst_grid_helpers.moc"
