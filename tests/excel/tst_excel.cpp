// Excel export and import: round trips through real .xlsx files, the
// guards and messages, the import's title and row rules, and a workbook
// laid out the way other programs write them.
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QtTest>

#include <minizip/zip.h>
#include <sys/stat.h>

#include "data_grid.h"
#include "dialogs.h"
#include "excel_book.h"
#include "excel_helpers.h"
#include "json_dataset.h"
#include "message_log.h"
#include "string_grid.h"
#include "summed_grid.h"
#include "xlsx_book.h"

namespace {
// A note list: text, integer, float with a display format, a hidden
// column, a date field and a nullable float.
struct NoteGrid {
  JsonDataSet ds;
  DataGrid grid;
  // Declares fields and columns only and leaves the dataset closed, which exportGuards and
  // titlesTemplate rely on. Grid column indexes count the hidden memo column: f3 is grid column 3
  // but sheet column 2 after an export.
  NoteGrid() {
    ds.addField(QStringLiteral("fname"), FieldKind::Text, 100);
    ds.addField(QStringLiteral("memo"), FieldKind::Text);
    ds.addField(QStringLiteral("xnum"), FieldKind::Integer);
    ds.addField(QStringLiteral("f3"), FieldKind::Float);
    ds.addField(QStringLiteral("sdate"), FieldKind::Date);
    ds.addField(QStringLiteral("f4"), FieldKind::Float);
    grid.setDataSet(&ds);
    grid.addColumn(QStringLiteral("fname"), QStringLiteral("客户名称"));
    // The hidden column sits between visible ones, so an export that left a gap for it would shift
    // every title after 客户名称.
    grid.addColumn(QStringLiteral("memo"), QStringLiteral("备注"), 120, false);
    grid.addColumn(QStringLiteral("xnum"), QStringLiteral("数量"));
    grid.addColumn(QStringLiteral("f3"), QStringLiteral("金额"));
    grid.addColumn(QStringLiteral("sdate"), QStringLiteral("日期"));
    grid.addColumn(QStringLiteral("f4"), QStringLiteral("优惠"));
    grid.setColumnDisplayFormat(3, QStringLiteral("#0.00"));
  }
  // The two records differ where a cell's kind matters: f4 is null in the first and 1.25 in the
  // second, xnum is positive and negative, and the second name holds quotes and a space.
  void load() {
    ds.loadJsonArray(Json::parse(R"([
      {"fname":"上海贸易有限公司","memo":"不导出","xnum":3,"f3":12.5,"sdate":"2024-03-05","f4":null},
      {"fname":"北京 “商行”","memo":"x","xnum":-2,"f3":0.1,"sdate":"2024-12-31","f4":1.25}])"));
  }
};

// A dataset with one field per column and a grid showing them.
struct Col {
  const char* field;
  FieldKind kind;
  const char* title;
  // The default lets a test name only field, kind and title; a hidden column needs the fourth
  // value.
  bool visible = true;
};
struct ImportGrid {
  JsonDataSet ds;
  DataGrid grid;
  // Field i and grid column i come from the same entry, so tests can address both by one index:
  // ds.text(0, 2) reads the field under the third title. Hidden columns get a field too, which
  // lets a test see that it stayed null.
  ImportGrid(std::initializer_list<Col> cols) {
    for (const Col& c : cols) ds.addField(QString::fromUtf8(c.field), c.kind);
    grid.setDataSet(&ds);
    for (const Col& c : cols) grid.addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.title), 100, c.visible);
  }
};

// Writes a zip of (name, content) entries with minizip: a workbook as other
// programs lay it out.
bool WriteZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries) {
  zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
  if (!zf) return false;
  for (const auto& [name, data] : entries) {
    // The zeroed info carries no real timestamp. The last argument of the open call keeps zip64
    // sizes off, which is enough for entries below 4 GB.
    zip_fileinfo zi{};
    if (zipOpenNewFileInZip64(zf, name.toUtf8().constData(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
      return false;
    zipWriteInFileInZip(zf, data.constData(), unsigned(data.size()));
    zipCloseFileInZip(zf);
  }
  // Closing writes the zip's central directory. Until then the file is no readable archive, so the
  // outcome of the close decides the result.
  return zipClose(zf, nullptr) == ZIP_OK;
}

const QByteArray kContentTypes = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)";

// The rows go in as ready XML and are not escaped here; callers escape cell texts themselves, as
// WriteInlineWorkbook does.
QString SheetXml(const QString& rows) {
  return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>%1</sheetData></worksheet>)")
      .arg(rows);
}

// A one-sheet workbook of inline strings: rows of cells, "" for no cell.
bool WriteInlineWorkbook(const QString& path, const QList<QStringList>& rows) {
  QString xml;
  for (const QStringList& r : rows) {
    xml += QStringLiteral("<row>");
    for (int c = 0; c < r.size(); ++c) {
      // Only a null QString() gives a cell without content. A plain "" is empty but not null and
      // becomes an inline string with empty text. The bare element still takes up its column, so
      // with {QString(), "second"} the text lands in the second column.
      if (r[c].isNull()) {
        xml += QStringLiteral("<c/>");
        continue;
      }
      // Escaping keeps the sheet well-formed when a text holds markup characters. The xml:space
      // attribute keeps outer blanks, which the title "金额 " in importTitleMatching and the blank
      // cells in importRowRules depend on.
      QString t = r[c].toHtmlEscaped();
      xml += QStringLiteral("<c t=\"inlineStr\"><is><t xml:space=\"preserve\">%1</t></is></c>").arg(t);
    }
    xml += QStringLiteral("</row>");
  }
  // The reader gets from the sheet list to the data through rId1: the workbook names the id, and
  // the relationships map it to worksheets/sheet1.xml. The two ids must stay equal.
  return WriteZip(
      path,
      {{"[Content_Types].xml", kContentTypes},
       {"xl/workbook.xml",
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
       {"xl/_rels/workbook.xml.rels",
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
       {"xl/worksheets/sheet1.xml", SheetXml(xml).toUtf8()}});
}

// Hidden files are listed too, so a leftover temporary whose name starts with a dot would also be
// seen.
QStringList FilesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden); }
}  // namespace

class TstExcel : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init();
  void exportLayoutAndTypes_data();
  void exportLayoutAndTypes();
  void exportImportRoundTrip_data();
  void exportImportRoundTrip();
  void summedTextsAreNumberCells_data();
  void summedTextsAreNumberCells();
  void exportedFileHasTheUsualMode_data();
  void exportedFileHasTheUsualMode();
  void unboundColumnIsNamed();
  void exportGuards();
  void exportNeverReplacesAFile();
  void exportFileNames_data();
  void exportFileNames();
  void badSheetNameFails();
  void stringGridExport();
  void titlesTemplate();
  void importTitleMatching();
  void importRowRules();
  void importStopsAtBadValue();
  void importRefusesXlsAndJunk();
  void foreignWorkbook();
  void date1904AndTimes();
  void hugeReferencesStaySmall();

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  QString path(const QString& n) const { return dir_->filePath(n); }
};

// Qt Test calls this before every test function and every data row. The xlsx and xls rows
// therefore never share a folder, and checks on the exact folder content hold. Replacing the
// pointer deletes the previous folder with its files.
void TstExcel::init() { dir_ = std::make_unique<QTemporaryDir>(); }

// Both formats: the file name's extension decides.
void AddFormats() {
  // QFETCH looks the column up by this name and type, so the tests using these rows must fetch a
  // QString called suffix.
  QTest::addColumn<QString>("suffix");
  QTest::newRow("xlsx") << QStringLiteral("xlsx");
  QTest::newRow("xls") << QStringLiteral("xls");
}

void TstExcel::exportLayoutAndTypes_data() { AddFormats(); }
void TstExcel::exportLayoutAndTypes() {
  QFETCH(QString, suffix);
  NoteGrid g;
  g.load();
  const QString file = path(QStringLiteral("notes.") + suffix);
  const ExcelResult r = ExportGridToFile(&g.grid, QStringLiteral("出库单"), file);
  QVERIFY2(r.ok(), qPrintable(r.message));
  // The count covers records, not the title row. The sheet's indexes start at zero with the titles
  // in row 0, so two records end at row 2, and six grid columns less the hidden one end at column
  // 4.
  QCOMPARE(r.rows, 2);
  {
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The format written is the one the name says.
    QCOMPARE(f.read(4), suffix == QLatin1String("xls") ? QByteArray::fromHex("D0CF11E0") : QByteArray("PK\3\4"));
  }
  XlsxSheet s;
  QString err;
  QVERIFY2(ReadExcelFirstSheet(file, s, &err), qPrintable(err));
  QCOMPARE(s.name, QStringLiteral("出库单"));
  QCOMPARE(s.lastRow(), 2);
  QCOMPARE(s.lastCol(), 4);  // the hidden column leaves no gap
  QStringList titles;
  for (int c = 0; c <= s.lastCol(); ++c) titles << s.text(0, c);
  QCOMPARE(titles, (QStringList{"客户名称", "数量", "金额", "日期", "优惠"}));
  QCOMPARE(s.cell(1, 0).kind, XlsxCell::Text);
  QCOMPARE(s.text(2, 0), QStringLiteral("北京 “商行”"));
  QCOMPARE(s.cell(1, 1).kind, XlsxCell::Number);
  QCOMPARE(s.cell(2, 1).number, -2.0);
  QCOMPARE(s.cell(1, 2).kind, XlsxCell::Number);  // the raw number, not "12.50"
  QCOMPARE(s.cell(1, 2).number, 12.5);
  // The text must be the short form of the double, not a long expansion such as
  // 0.1000000000000000055.
  QCOMPARE(s.text(2, 2), QStringLiteral("0.1"));
  QCOMPARE(s.cell(1, 3).kind, XlsxCell::Text);  // a date goes as its display text
  QCOMPARE(s.text(1, 3), QStringLiteral("2024-03-05"));
  QCOMPARE(s.cell(1, 4).kind, XlsxCell::Empty);  // null: no cell, not 0
  QCOMPARE(s.cell(2, 4).number, 1.25);
  QCOMPARE(FilesIn(dir_->path()), QStringList{QStringLiteral("notes.") + suffix});  // no temporary left
  // The grid still shows the record that was current.
  g.ds.setRecNo(1);
  // Record 1 is the second one, so an export that sent the dataset back to its first record would
  // fail the next check.
  QVERIFY(ExportGridToFile(&g.grid, QStringLiteral("x"), path(QStringLiteral("again.") + suffix)).ok());
  QCOMPARE(g.grid.currentRecord(), 1);
}

void TstExcel::exportImportRoundTrip_data() { AddFormats(); }
void TstExcel::exportImportRoundTrip() {
  QFETCH(QString, suffix);
  NoteGrid g;
  g.load();
  // The 4 is the grid's logical index, which counts the hidden column. Import finds its columns by
  // title, so the round trip must hold in whatever order the file has them.
  g.grid.horizontalHeader()->moveSection(4, 0);  // the user dragged 日期 to the front
  const QString file = path(QStringLiteral("round.") + suffix);
  QVERIFY(ExportGridToFile(&g.grid, QStringLiteral("出库单"), file).ok());
  NoteGrid back;
  const ExcelResult r = ImportExcelFileToGrid(&back.grid, &back.ds, file);
  QVERIFY2(r.ok(), qPrintable(r.message));
  QCOMPARE(r.rows, 2);
  QCOMPARE(back.ds.recordCount(), 2);
  // Values are compared as display texts, which cannot tell a null from an empty text. The isNull
  // checks after the loop cover that difference for f4 and memo.
  for (int row = 0; row < 2; ++row)
    for (const char* f : {"fname", "xnum", "f3", "sdate", "f4"})
      QCOMPARE(back.ds.text(row, QString::fromLatin1(f)), g.ds.text(row, QString::fromLatin1(f)));
  QVERIFY(back.ds.isNull(0, back.ds.fieldIndex(QStringLiteral("f4"))));
  QVERIFY(back.ds.isNull(0, back.ds.fieldIndex(QStringLiteral("memo"))));  // hidden: not exported
  QCOMPARE(back.ds.value(1, QStringLiteral("sdate")).toDate(), QDate(2024, 12, 31));
  // Import must hand the dataset back with its controls enabled. importStopsAtBadValue checks the
  // same after a failure.
  QVERIFY(!back.ds.controlsDisabled());
}

// Amounts kept as text but summed by the grid go out as numbers, so the
// workbook can sum them too; what does not read as a number stays text.
void TstExcel::summedTextsAreNumberCells_data() { AddFormats(); }
void TstExcel::summedTextsAreNumberCells() {
  QFETCH(QString, suffix);
  // No column is hidden, so sheet and grid columns agree: 1 is f3, the only one with a sum footer,
  // and 2 is fno. Record n lands in sheet row n + 1, counting records from zero. The third record
  // has no xnum at all.
  SummedGrid g(R"([{"fname":"甲","f3":"12.5","fno":"0012","xnum":2},
                   {"fname":"乙","f3":"-3","fno":"7","xnum":5},
                   {"fname":"丙","f3":"待定","fno":"8"}])");
  const QString file = path(QStringLiteral("sums.") + suffix);
  const ExcelResult r = ExportGridToFile(&g.grid, QStringLiteral("收款"), file);
  QVERIFY2(r.ok(), qPrintable(r.message));
  XlsxSheet s;
  QVERIFY(ReadExcelFirstSheet(file, s, nullptr));
  QCOMPARE(s.cell(1, 1).kind, XlsxCell::Number);
  QCOMPARE(s.cell(1, 1).number, 12.5);
  QCOMPARE(s.cell(2, 1).number, -3.0);
  QCOMPARE(s.cell(3, 1).kind, XlsxCell::Text);
  QCOMPARE(s.text(3, 1), QStringLiteral("待定"));
  // Codes in a column nobody sums keep their leading zeros.
  QCOMPARE(s.cell(1, 2).kind, XlsxCell::Text);
  QCOMPARE(s.text(1, 2), QStringLiteral("0012"));
}

// An exported workbook is an ordinary file of the user's, not a private
// temporary one.
void TstExcel::exportedFileHasTheUsualMode_data() { AddFormats(); }
void TstExcel::exportedFileHasTheUsualMode() {
  QFETCH(QString, suffix);
  NoteGrid g;
  g.load();
  // The mask belongs to the whole process, so the old one is kept and put back before the test
  // ends.
  const mode_t old = ::umask(022);
  const QString file = path(QStringLiteral("mode.") + suffix);
  // The outcome goes into a bool instead of a QVERIFY, because a failing QVERIFY returns at once
  // and would leave the changed mask in force for the tests that follow.
  const bool ok = ExportGridToFile(&g.grid, QStringLiteral("出库单"), file).ok();
  ::umask(027);
  const QString file2 = path(QStringLiteral("mode2.") + suffix);
  const bool ok2 = ExportGridToFile(&g.grid, QStringLiteral("出库单"), file2).ok();
  ::umask(old);
  QVERIFY(ok && ok2);
  struct stat st {};
  QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
  // An ordinary new file gets 0666 less the mask: 022 leaves 0644 and 027 leaves 0640. Two masks
  // are tried so that a fixed mode cannot pass, and a private temporary's 0600 fails both.
  QCOMPARE(int(st.st_mode & 0777), 0644);
  QCOMPARE(::stat(QFile::encodeName(file2).constData(), &st), 0);
  QCOMPARE(int(st.st_mode & 0777), 0640);
}

void TstExcel::unboundColumnIsNamed() {
  ImportGrid g{{"a", FieldKind::Text, "名称"}};
  g.grid.addColumn(QString(), QStringLiteral("操作"));  // shown, bound to nothing
  const QString file = path(QStringLiteral("unbound.xlsx"));
  // The file has only the bound title. The unbound column is refused although no title in the file
  // asks for it, and the good row "x" is not added either.
  QVERIFY(WriteInlineWorkbook(file, {{"名称"}, {"x"}}));
  const ExcelResult r = ImportExcelFileToGrid(&g.grid, &g.ds, file);
  QCOMPARE(r.status, ExcelResult::Failed);
  // With no field name to quote, the message has to use the column's title; an empty pair of
  // quotes would tell the user nothing.
  QVERIFY2(r.message.contains(QStringLiteral("“操作”")), qPrintable(r.message));
  QVERIFY(!r.message.contains(QStringLiteral("“”")));
  QCOMPARE(g.ds.recordCount(), 0);
}

// The log outlives all the calls here, so message counts add up over the test. The data check has
// to come before the file dialog: sink.file is filled from the start, and a dialog opened too
// early would leave a caption.
void TstExcel::exportGuards() {
  MessageLog sink;
  sink.file = path(QStringLiteral("never.xlsx"));
  NoteGrid g;  // closed dataset
  ExcelResult r = ExportGridToExcel(&g.grid, QStringLiteral("出库单"));
  QCOMPARE(r.status, ExcelResult::NoData);
  g.ds.open();  // open but empty
  r = ExportGridToExcel(&g.grid, QStringLiteral("出库单"));
  QCOMPARE(r.status, ExcelResult::NoData);
  QCOMPARE(ExportGridToExcel(nullptr, QStringLiteral("x")).status, ExcelResult::NoData);
  // Each of the three refusals shows one message: closed dataset, empty dataset and null grid.
  // Entry 1 is that of the empty dataset.
  QCOMPARE(sink.shown.size(), 3);
  QCOMPARE(sink.shown[1].text, QStringLiteral("没有数据可以导出"));
  QVERIFY(sink.fileCaptions.isEmpty());  // no dialog was shown
  // Cancelling the dialog does nothing.
  g.load();
  // An empty path from the log's file dialog stands for the user cancelling it.
  sink.file.clear();
  r = ExportGridToExcel(&g.grid, QStringLiteral("出库单"));
  QCOMPARE(r.status, ExcelResult::Cancelled);
  QCOMPARE(sink.fileCaptions, QStringList{QStringLiteral("表格另存为")});
  QCOMPARE(sink.shown.size(), 3);
  // A chosen name without extension gets ".xlsx"; success shows nothing.
  sink.file = path(QStringLiteral("出库单20240305140709"));
  r = ExportGridToExcel(&g.grid, QStringLiteral("出库单"));
  QVERIFY(r.ok());
  // The result carries the name really written, extension included, not the one chosen in the
  // dialog.
  QCOMPARE(r.fileName, path(QStringLiteral("出库单20240305140709.xlsx")));
  QVERIFY(QFile::exists(r.fileName));
  QCOMPARE(sink.shown.size(), 3);
}

// The log answers yes to every question, so an offer to overwrite would be accepted and the
// content lost. The single message must be the failure itself, and the old bytes must still be
// there afterwards.
void TstExcel::exportNeverReplacesAFile() {
  MessageLog sink;
  NoteGrid g;
  g.load();
  const QString file = path(QStringLiteral("exists.xlsx"));
  {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("keep me");
  }
  sink.file = file;
  const ExcelResult r = ExportGridToExcel(&g.grid, QStringLiteral("出库单"));
  QCOMPARE(r.status, ExcelResult::Failed);
  QCOMPARE(sink.shown.size(), 1);
  QVERIFY(sink.shown[0].text.startsWith(QStringLiteral("导出失败：")));
  QVERIFY(sink.shown[0].text.contains(QStringLiteral("已存在")));
  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("keep me"));
  // The refused export must not leave a temporary beside the old file.
  QCOMPARE(FilesIn(dir_->path()), QStringList{QStringLiteral("exists.xlsx")});
}

void TstExcel::exportFileNames_data() {
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<QString>("target");  // empty: refused
  QTest::newRow("no extension") << "/d/出库单20240305140709"
                                << "/d/出库单20240305140709.xlsx";
  QTest::newRow("xlsx") << "/d/a.xlsx"
                        << "/d/a.xlsx";
  // An extension matches in any case but is kept as typed, so no second extension is added to
  // "a.XLSX".
  QTest::newRow("XLSX capitals") << "/d/a.XLSX"
                                 << "/d/a.XLSX";
  QTest::newRow("xls") << "/d/a.xls"
                       << "/d/a.xls";
  QTest::newRow("XLS capitals") << "/d/a.XLS"
                                << "/d/a.XLS";
  QTest::newRow("other refused") << "/d/a.csv"
                                 << "";
}
void TstExcel::exportFileNames() {
  QFETCH(QString, chosen);
  QFETCH(QString, target);
  QString err;
  QCOMPARE(ExcelTargetName(chosen, &err), target);
  // The error text is set exactly when the target is empty, so a caller can go by either one.
  QCOMPARE(err.isEmpty(), !target.isEmpty());
  // Date and time parts are padded to two digits: 5 March 2024, 14:07:09 gives 20240305140709. No
  // extension is proposed; ExcelTargetName adds it later.
  QCOMPARE(ProposedExportName(QStringLiteral("出库单"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))),
           QStringLiteral("出库单20240305140709"));
}

void TstExcel::badSheetNameFails() {
  MessageLog sink;
  NoteGrid g;
  g.load();
  sink.file = path(QStringLiteral("bad.xlsx"));
  // The three names break one rule each: a slash, 32 characters where 31 is the limit, and an
  // empty name. The repeated character takes three bytes in UTF-8, so a limit counted in bytes
  // would also refuse the 31-character name accepted at the end.
  for (const QString& name : {QStringLiteral("a/b"), QString(32, QChar(0x7EDF)), QString()}) {
    const ExcelResult r = ExportGridToExcel(&g.grid, name);
    QCOMPARE(r.status, ExcelResult::Failed);
    QVERIFY(r.message.startsWith(QStringLiteral("导出失败：工作表名称")));
  }
  // The name dialog has been answered by then, yet a refused sheet name must leave no file behind.
  QVERIFY(FilesIn(dir_->path()).isEmpty());
  // 31 characters are fine, Chinese counted as characters.
  QVERIFY(ExportGridToFile(&g.grid, QString(31, QChar(0x7EDF)), path(QStringLiteral("ok.xlsx"))).ok());
}

void TstExcel::stringGridExport() {
  MessageLog sink;
  sink.file = path(QStringLiteral("stat.xlsx"));
  TStringGrid sg;
  sg.setColCount(3);
  sg.setRowTexts(0, {"分组", "数量", "金额"});
  // Row 0 holds the titles, so a grid with nothing but that row counts as having no data.
  QCOMPARE(ExportStringGridToExcel(&sg, QStringLiteral("统计")).status, ExcelResult::NoData);
  // value(0) gives an empty record when nothing was shown, so a missing message fails the
  // comparison instead of asserting on the index.
  QCOMPARE(sink.shown.value(0).text, QStringLiteral("没有数据可以导出"));
  sg.setRowCount(2);
  // The empty middle text must become a missing cell, and "12.5" stays text because a string grid
  // has no field kinds to go by.
  sg.setRowTexts(1, {"华东", "", "12.5"});
  const ExcelResult r = ExportStringGridToExcel(&sg, QStringLiteral("模块_统计"));
  QVERIFY2(r.ok(), qPrintable(r.message));
  XlsxSheet s;
  QVERIFY(ReadXlsxFirstSheet(sink.file, s, nullptr));
  QCOMPARE(s.lastRow(), 1);
  QCOMPARE(s.text(0, 2), QStringLiteral("金额"));  // the title row is written too
  QCOMPARE(s.cell(1, 1).kind, XlsxCell::Empty);
  QCOMPARE(s.cell(1, 2).kind, XlsxCell::Text);  // numbers stay text
  QCOMPARE(s.text(1, 2), QStringLiteral("12.5"));
}

// Unlike a data export, the template needs only an open dataset and not a record. Its single row
// carries the visible titles, the same ones the import looks for, so 数量 follows 客户名称 directly and
// the hidden 备注 is left out.
void TstExcel::titlesTemplate() {
  MessageLog sink;
  sink.file = path(QStringLiteral("template.xlsx"));
  NoteGrid g;
  QCOMPARE(ExportGridTitlesToExcel(&g.grid, QStringLiteral("导入模板")).status, ExcelResult::NoData);  // closed
  g.ds.open();  // an empty dataset is fine here
  const ExcelResult r = ExportGridTitlesToExcel(&g.grid, QStringLiteral("导入模板"));
  QVERIFY2(r.ok(), qPrintable(r.message));
  XlsxSheet s;
  QVERIFY(ReadXlsxFirstSheet(sink.file, s, nullptr));
  QCOMPARE(s.lastRow(), 0);
  QCOMPARE(s.text(0, 1), QStringLiteral("数量"));
  QCOMPARE(s.lastCol(), 4);
}

void TstExcel::importTitleMatching() {
  ImportGrid g{{"a", FieldKind::Text, "Name"},
               {"b", FieldKind::Text, "金额"},
               {"c", FieldKind::Text, "备注"},
               {"d", FieldKind::Text, "隐藏", false}};
  JsonDataSet& ds = g.ds;
  DataGrid& grid = g.grid;
  const QString file = path(QStringLiteral("titles.xlsx"));
  // Two titles find no visible column, "金额 " and 隐藏, and the import still succeeds: unknown titles
  // are passed over, not reported as errors.
  QVERIFY(WriteInlineWorkbook(file, {{"NAME", "金额 ", "备注", "备注", "隐藏"}, {"x", "1", "left", "right", "h"}}));
  const ExcelResult r = ImportExcelFileToGrid(&grid, &ds, file);
  QVERIFY2(r.ok(), qPrintable(r.message));
  QCOMPARE(ds.recordCount(), 1);
  QCOMPARE(ds.text(0, 0), QStringLiteral("x"));     // differs only in case: matches
  QVERIFY(ds.isNull(0, 1));                         // trailing blank: no match
  QCOMPARE(ds.text(0, 2), QStringLiteral("left"));  // leftmost of equal titles
  QVERIFY(ds.isNull(0, 3));                         // hidden columns are not filled
}

void TstExcel::importRowRules() {
  ImportGrid g{{"a", FieldKind::Text, "甲"}, {"b", FieldKind::Text, "乙"}, {"c", FieldKind::Float, "丙"}};
  JsonDataSet& ds = g.ds;
  DataGrid& grid = g.grid;
  ds.open();
  ds.appendJsonObject(Json{{"a", "earlier"}});
  const QString file = path(QStringLiteral("rows.xlsx"));
  // A row is taken when either of the sheet's first two cells has something other than blanks. Of
  // the four rows the first and the last hold only a third cell and are skipped, 9 and 7 with
  // them, so two are added. A skipped row does not end the import, since the rows after it still
  // arrive.
  QVERIFY(WriteInlineWorkbook(file, {{"甲", "乙", "丙"},
                                     {" \t", "  ", "9"},            // first two blank: skipped
                                     {QString(), "second", "2.5"},  // first empty, second not: taken
                                     {"third", QString(), QString()},
                                     {QString(), QString(), "7"}}));
  const ExcelResult r = ImportExcelFileToGrid(&grid, &ds, file);
  QVERIFY2(r.ok(), qPrintable(r.message));
  QCOMPARE(r.rows, 2);
  QCOMPARE(ds.recordCount(), 3);  // appended after the record already there
  QCOMPARE(ds.text(0, 0), QStringLiteral("earlier"));
  QCOMPARE(ds.text(1, 1), QStringLiteral("second"));
  // The file holds the text "2.5"; the Float field turns it into a number.
  QCOMPARE(ds.asFloat(1, 2), 2.5);
  QCOMPARE(ds.text(2, 0), QStringLiteral("third"));
  // Only the title row: nothing added.
  const QString only = path(QStringLiteral("only.xlsx"));
  QVERIFY(WriteInlineWorkbook(only, {{"甲", "乙"}}));
  // The file also lacks the title 丙. A grid column without a counterpart in the file is no
  // failure.
  QCOMPARE(ImportExcelFileToGrid(&grid, &ds, only).rows, 0);
  QCOMPARE(ds.recordCount(), 3);
}

void TstExcel::importStopsAtBadValue() {
  MessageLog sink;
  ImportGrid g{{"a", FieldKind::Text, "名称"}, {"n", FieldKind::Integer, "数量"}};
  JsonDataSet& ds = g.ds;
  DataGrid& grid = g.grid;
  // The same path is the dialog's answer and the file written next, so the import opens what this
  // test wrote.
  sink.file = path(QStringLiteral("bad.xlsx"));
  QVERIFY(WriteInlineWorkbook(sink.file, {{"名称", "数量"}, {"a", "1"}, {"b", "两个"}, {"c", "3"}}));
  const ExcelResult r = ImportExcelToGrid(&grid, &ds);
  QCOMPARE(r.status, ExcelResult::Failed);
  // The count is of records added before the stop. The title is row 1 of the file and "a" row 2,
  // so 两个, which is no integer, is reported in row 3. The row "c" after it is never added.
  QCOMPARE(r.rows, 1);
  QCOMPARE(ds.recordCount(), 1);  // rows before the bad one stay, the bad one is not half-kept
  QVERIFY(!ds.controlsDisabled());
  QCOMPARE(sink.fileCaptions, QStringList{QStringLiteral("请选择要导入的Excel表格")});
  QCOMPARE(sink.shown.size(), 1);
  QVERIFY(sink.shown[0].text.startsWith(QStringLiteral("导入失败：第3行")));
  // A visible column whose field the dataset lacks adds nothing at all.
  grid.addColumn(QStringLiteral("zz"), QStringLiteral("其他"));
  // The same file would again give the record "a" before its bad row. The count staying at 1 shows
  // that the columns are checked before any row is added.
  const ExcelResult r2 = ImportExcelFileToGrid(&grid, &ds, sink.file);
  QCOMPARE(r2.status, ExcelResult::Failed);
  QVERIFY(r2.message.contains(QStringLiteral("zz")));
  QCOMPARE(ds.recordCount(), 1);
  QCOMPARE(ImportExcelFileToGrid(&grid, nullptr, sink.file).status, ExcelResult::Failed);
}

void TstExcel::importRefusesXlsAndJunk() {
  ImportGrid g{{"a", FieldKind::Text, "甲"}};
  JsonDataSet& ds = g.ds;
  DataGrid& grid = g.grid;
  const QString xls = path(QStringLiteral("old.xls"));
  // The unnamed QFile creates an empty file and closes it at the end of the statement.
  QFile(xls).open(QIODevice::WriteOnly);
  ExcelResult r = ImportExcelFileToGrid(&grid, &ds, xls);
  QCOMPARE(r.status, ExcelResult::Failed);
  QVERIFY2(r.message.contains(QStringLiteral("不是有效的Excel 97-2003")), qPrintable(r.message));
  const QString junk = path(QStringLiteral("junk.xlsx"));
  {
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The text opens with the zip signature, so a check of the extension and the first four bytes
    // alone would let it through.
    f.write("PK\3\4 this is no workbook");
  }
  r = ImportExcelFileToGrid(&grid, &ds, junk);
  QCOMPARE(r.status, ExcelResult::Failed);
  QVERIFY(r.message.contains(QStringLiteral("不是有效的Excel")));
  r = ImportExcelFileToGrid(&grid, &ds, path(QStringLiteral("missing.xlsx")));
  QCOMPARE(r.status, ExcelResult::Failed);
  QCOMPARE(ds.recordCount(), 0);
}

void TstExcel::foreignWorkbook() {
  // Two sheets listed in workbook order; the first one lives in sheet2.xml
  // and is found through the relationships. Shared strings with rich text
  // and a phonetic run, inline strings, sparse cells, rows without "r",
  // styles with built-in and custom date formats, booleans, errors and a
  // formula's cached text.
  const QByteArray workbook = R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<workbookPr/><sheets><sheet name="数据" sheetId="2" r:id="rId7"/><sheet name="Other" sheetId="1" r:id="rId1"/></sheets></workbook>)";
  // The two targets use both allowed forms: one relative to the workbook's folder xl, one starting
  // with a slash and so counted from the package root. Both must lead to an entry of the zip.
  const QByteArray rels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>
</Relationships>)";
  // Cells with t="s" refer to these entries by position from zero: 0 is 商品名称, 1 the rich text, 2
  // 日期. The second entry joins its two runs to "红苹果 " with the blank kept.
  const QByteArray shared = R"(<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">
<si><t>商品名称</t></si>
<si><r><rPr><b/></rPr><t>红</t></r><r><t xml:space="preserve">苹果 </t></r><rPh sb="0" eb="1"><t>ホン</t></rPh></si>
<si><t>日期</t></si></sst>)";
  // A cell's s attribute counts the entries of cellXfs, not of cellStyleXfs, where the date format
  // 14 stands first as a trap. So s="1" is a built-in date, s="2" a custom date with time, and
  // s="3" a currency format that must not be taken for a date.
  const QByteArray styles = R"(<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy/m/d\ h:mm"/><numFmt numFmtId="165" formatCode="&quot;¥&quot;#,##0.00"/></numFmts>
<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>
<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/><xf numFmtId="164"/><xf numFmtId="165"/></cellXfs>
</styleSheet>)";
  // The dimension claims F4 while a cell sits in row 6, so the extent has to come from the cells
  // themselves. The third row has no numbers at all; its position follows from the row before, and
  // its cells count from column A.
  const QByteArray sheet2 = R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:F4"/><sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>2</v></c><c r="F1" t="inlineStr"><is><t>备注</t></is></c></row>
<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2"><v>1.1000000000000001</v></c><c r="C2" s="1"><v>45356</v></c><c r="D2" s="2"><v>45356.5</v></c><c r="E2" s="3"><v>1234.5</v></c><c r="F2" t="b"><v>1</v></c></row>
<row><c t="str"><f>A2&amp;"x"</f><v>红苹果 x</v></c><c t="e"><v>#N/A</v></c><c s="1"/><c><v>-0.5</v></c></row>
<row r="6"><c r="B6"><v>3</v></c></row>
</sheetData></worksheet>)";
  const QString file = path(QStringLiteral("foreign.xlsx"));
  // The decoy in sheet1.xml makes a reader that picks the file by its number instead of by the
  // relationships fail on the first texts.
  QVERIFY(WriteZip(
      file, {{"[Content_Types].xml", kContentTypes},
             {"xl/workbook.xml", workbook},
             {"xl/_rels/workbook.xml.rels", rels},
             {"xl/sharedStrings.xml", shared},
             {"xl/styles.xml", styles},
             {"xl/worksheets/sheet1.xml",
              SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>wrong sheet</t></is></c></row>").toUtf8()},
             {"xl/worksheets/sheet2.xml", sheet2}}));
  XlsxSheet s;
  QString err;
  QVERIFY2(ReadXlsxFirstSheet(file, s, &err), qPrintable(err));
  QCOMPARE(s.name, QStringLiteral("数据"));
  QCOMPARE(s.lastRow(), 5);
  QCOMPARE(s.lastCol(), 5);
  QCOMPARE(s.text(0, 0), QStringLiteral("商品名称"));
  QCOMPARE(s.cell(0, 1).kind, XlsxCell::Empty);  // sparse
  QCOMPARE(s.text(0, 2), QStringLiteral("日期"));
  QCOMPARE(s.text(0, 5), QStringLiteral("备注"));
  QCOMPARE(s.text(1, 0), QStringLiteral("红苹果 "));  // runs joined, phonetic left out
  QCOMPARE(s.text(1, 1), QStringLiteral("1.1"));      // 15 significant digits
  QCOMPARE(s.cell(1, 2).kind, XlsxCell::Date);
  QCOMPARE(s.text(1, 2), QStringLiteral("2024-03-05"));
  // The fraction of a serial is the part of the day: 45356 is 5 March 2024 and .5 adds twelve
  // hours.
  QCOMPARE(s.text(1, 3), QStringLiteral("2024-03-05 12:00:00"));
  QCOMPARE(s.text(1, 4), QStringLiteral("1234.5"));  // currency format: the number
  QCOMPARE(s.text(1, 5), QStringLiteral("TRUE"));
  QCOMPARE(s.text(2, 0), QStringLiteral("红苹果 x"));  // row without "r" follows row 2
  QCOMPARE(s.text(2, 1), QStringLiteral("#N/A"));
  QCOMPARE(s.cell(2, 2).kind, XlsxCell::Empty);  // styled but empty
  QCOMPARE(s.text(2, 3), QStringLiteral("-0.5"));
  QCOMPARE(s.text(5, 1), QStringLiteral("3"));
  QCOMPARE(s.text(3, 1), QString());
  // And through the import, by title.
  ImportGrid g{{"txt1", FieldKind::Text, "商品名称"}, {"f1", FieldKind::Date, "日期"}};
  JsonDataSet& ds = g.ds;
  DataGrid& grid = g.grid;
  // Columns whose titles the grid lacks are ignored when filling, but they still count for the
  // blank-row rule: the 3 in row 6 stands under no title and makes that row a record.
  const ExcelResult r = ImportSheetToGrid(&grid, &ds, s);
  QVERIFY2(r.ok(), qPrintable(r.message));
  QCOMPARE(ds.recordCount(), 3);  // rows 2, 3 and 6 (its second cell is not blank)
  QCOMPARE(ds.value(0, 1).toDate(), QDate(2024, 3, 5));
}

void TstExcel::date1904AndTimes() {
  const QByteArray workbook =
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr date1904="1"/><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
  const QByteArray styles =
      R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="20"/></cellXfs></styleSheet>)";
  const QString file = path(QStringLiteral("mac.xlsx"));
  // The package has neither relationships nor content types, so the reader must fall back to the
  // usual sheet name.
  QVERIFY(WriteZip(file, {{"xl/workbook.xml", workbook},
                          {"xl/styles.xml", styles},
                          {"xl/worksheets/sheet1.xml",
                           SheetXml("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c><c r=\"B1\" "
                                    "s=\"2\"><v>0.75</v></c><c r=\"C1\" t=\"d\"><v>2024-03-05T00:00:00</v></c></row>")
                               .toUtf8()}}));
  XlsxSheet s;
  QString err;
  QVERIFY2(ReadXlsxFirstSheet(file, s, &err), qPrintable(err));  // no rels: sheet1.xml
  // With date1904 set, serial 0 is the first day of 1904. The time format with 0.75 gives three
  // quarters of a day, 18:00, and no date. The ISO cell has a midnight time, which is dropped.
  QCOMPARE(s.text(0, 0), QStringLiteral("1904-01-01"));
  QCOMPARE(s.text(0, 1), QStringLiteral("18:00:00"));
  QCOMPARE(s.text(0, 2), QStringLiteral("2024-03-05"));
  // A real one from our writer with a date cell (1900 system).
  XlsxWriter w;
  const QString ours = path(QStringLiteral("dates.xlsx"));
  QVERIFY(w.open(ours, QStringLiteral("日期"), &err));
  w.writeDate(0, 0, 2024, 2, 29);
  // The 1900 system counts a 29 February 1900 that never was, so dates before March 1900 lie one
  // serial closer to the start than later ones. This date and the leap day of 2024 cover both
  // sides.
  w.writeDate(0, 1, 1900, 1, 1);
  QVERIFY(w.commit(&err));
  // s still holds the workbook read before, so the read has to replace the old cells, not add to
  // them.
  QVERIFY(ReadXlsxFirstSheet(ours, s, &err));
  QCOMPARE(s.text(0, 0), QStringLiteral("2024-02-29"));
  QCOMPARE(s.text(0, 1), QStringLiteral("1900-01-01"));
}

void TstExcel::hugeReferencesStaySmall() {
  // Cells far out at the sheet's limits (and beyond) cost nothing.
  QString rows;
  // XFD is the last column a sheet can have, index 16383. It comes before A in each row, so cells
  // arrive out of order. Only 4000 cells are stored, while a full table of 2000 by 16384 would
  // hold 32,768,000.
  for (int i = 1; i <= 2000; ++i)
    rows += QStringLiteral("<row r=\"%1\"><c r=\"XFD%1\"><v>%1</v></c><c r=\"A%1\"><v>1</v></c></row>").arg(i);
  // A sheet ends at row 1,048,576. This row lies beyond it and must be dropped, which is why the
  // last row stays 1999.
  rows += QStringLiteral("<row r=\"2000000\"><c r=\"B2000000\"><v>9</v></c></row>");
  const QString file = path(QStringLiteral("wide.xlsx"));
  QVERIFY(WriteZip(
      file,
      {{"xl/workbook.xml",
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheets><sheet name="S" sheetId="1"/></sheets></workbook>)"},
       {"xl/worksheets/sheet1.xml", SheetXml(rows).toUtf8()}}));
  XlsxSheet s;
  QString err;
  QVERIFY2(ReadXlsxFirstSheet(file, s, &err), qPrintable(err));
  QCOMPARE(s.lastRow(), 1999);
  QCOMPARE(s.lastCol(), 16383);
  QCOMPARE(s.text(1999, 16383), QStringLiteral("2000"));
  QCOMPARE(s.text(1999, 0), QStringLiteral("1"));  // written after a cell to its right
  // A position between the two stored cells reads as an empty text.
  QCOMPARE(s.text(5, 100), QString());
}

// The grids are widgets and need a QApplication, which this macro creates when Qt Widgets is
// linked. The .moc is included because the test class is defined in this source and not in a
// header.
QTEST_MAIN(TstExcel)
#include "tst_excel.moc"
