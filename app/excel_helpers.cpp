/*
 * Moves grid contents to Excel files and back in two layers. The dialog routines check for data,
 * ask for a file name and hand the work to the *File routines, then Report shows the message of
 * the result that comes back. An export opens a writer fitting the file name, writes titles and
 * cells, and must commit last. An import reads the first sheet, matches its titles to the grid's
 * columns and appends record by record. Failures travel as ExcelResult values, so the lower layer
 * opens no message box.
 */
#include "excel_helpers.h"

#include <QFileInfo>

#include "data_grid.h"
#include "dialogs.h"
#include "excel_book.h"
#include "format_float.h"
#include "json_dataset.h"
#include "string_grid.h"
#include "xlsx_book.h"

namespace {
const QString kSaveCaption = QStringLiteral("表格另存为");
const QString kOpenCaption = QStringLiteral("请选择要导入的Excel表格");
const QString kFilterBoth = QStringLiteral("Excel文件 (*.xlsx *.xls)");

ExcelResult Result(ExcelResult::Status s, const QString& msg = QString(), const QString& file = QString()) {
  ExcelResult r;
  r.status = s;
  r.message = msg;
  r.fileName = file;
  return r;
}

// Trim as the platform did: characters below code 33 at both ends.
QString TrimControl(const QString& s) {
  // A no-break space (code 160) is above the limit and stays, unlike with QString::trimmed().
  int a = 0, b = int(s.size());
  while (a < b && s[a].unicode() < 33) ++a;
  while (b > a && s[b - 1].unicode() < 33) --b;
  return s.mid(a, b - a);
}

bool HasDataSet(DataGrid* grid) { return grid && grid->dataSet() && grid->dataSet()->isActive(); }

ExcelResult Failed(const QString& why, const QString& file = QString()) {
  return Result(ExcelResult::Failed, QString::fromUtf8(kExportFailed) + why, file);
}

// Shows the result's message (if any) and hands it on.
ExcelResult Report(QWidget* parent, ExcelResult r) {
  if (!r.message.isEmpty() && r.status != ExcelResult::Cancelled)
    ShowMessage(parent, r.message, QString(), r.status == ExcelResult::Failed ? MsgKind::Error : MsgKind::Info);
  return r;
}

// The dialog part the exports share: write is called only with a name whose extension is settled,
// and each outcome gives at most one message. Cancelling returns silently.
ExcelResult AskAndExport(QWidget* parent, const QString& sheetName, const QString& filter,
                         const std::function<ExcelResult(const QString&)>& write) {
  const QString chosen = AskSaveFileName(parent, kSaveCaption, ProposedExportName(sheetName), filter);
  if (chosen.isEmpty()) return Result(ExcelResult::Cancelled);
  QString err;
  const QString target = ExcelTargetName(chosen, &err);
  if (target.isEmpty()) return Report(parent, Failed(err, chosen));
  return Report(parent, write(target));
}
}  // namespace

QString ProposedExportName(const QString& sheetName, const QDateTime& now) {
  return sheetName + now.toString(QStringLiteral("yyyyMMddHHmmss"));
}

// "report" becomes "report.xlsx", "a.XLS" comes back as typed, and "a.csv" gives an empty name
// with error set. The suffix is what follows the last dot, so "v1.2" is refused as type "2".
QString ExcelTargetName(const QString& chosen, QString* error) {
  const QString suffix = QFileInfo(chosen).suffix().toLower();
  if (suffix.isEmpty()) return chosen + QStringLiteral(".xlsx");
  if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls")) return chosen;
  if (error) *error = QStringLiteral("不支持的文件类型“.%1”，请选择.xlsx或.xls文件名").arg(suffix);
  return {};
}

namespace {

// Opens the writer of the file's format; a sheet larger than the format
// holds is refused before anything is written.
std::unique_ptr<SheetWriter> OpenSheet(const QString& fileName, const QString& sheetName, int rows, int cols,
                                       QString* err) {
  // Created before the size check because the limits belong to the format. rows includes the title
  // row: 100 records ask for 101.
  std::unique_ptr<SheetWriter> w = NewSheetWriter(fileName);
  if (rows > w->maxRows() || cols > w->maxCols()) {
    *err = QStringLiteral("数据共%1行%2列，超出此文件格式的上限（%3行、%4列），请保存为.xlsx")
               .arg(rows)
               .arg(cols)
               .arg(w->maxRows())
               .arg(w->maxCols());
    return nullptr;
  }
  if (!w->open(fileName, sheetName, err)) return nullptr;
  return w;
}

// row and col count from 0 as for the writer, the message from 1: the first record's third column
// is writer cell (1, 2) and is reported as row 2, column 3.
QString CellRefused(int row, int col) {
  return QStringLiteral("第%1行第%2列的文字过长，无法写入此格式（.xls最长8000个字符，.xlsx最长32767个字符）")
      .arg(row + 1)
      .arg(col + 1);
}

}  // namespace

ExcelResult ExportGridToFile(DataGrid* grid, const QString& sheetName, const QString& fileName, bool titlesOnly) {
  if (!HasDataSet(grid)) return Result(ExcelResult::NoData, QString::fromUtf8(kNoDataToExport));
  JsonDataSet* ds = grid->dataSet();
  // With titlesOnly an empty data set is enough, since its columns alone are written.
  if (!titlesOnly && ds->recordCount() < 1) return Result(ExcelResult::NoData, QString::fromUtf8(kNoDataToExport));
  const std::vector<int> cols = grid->visualColumns();
  QString err;
  std::unique_ptr<SheetWriter> w =
      OpenSheet(fileName, sheetName, 1 + (titlesOnly ? 0 : ds->recordCount()), int(cols.size()), &err);
  if (!w) return Failed(err, fileName);
  for (size_t i = 0; i < cols.size(); ++i)
    if (!w->writeText(0, int(i), grid->gridColumn(cols[i]).title)) return Failed(CellRefused(0, int(i)), fileName);
  int rows = 0;
  if (!titlesOnly) {
    // What the grid shows as a number goes out as a number cell, so the
    // workbook can sum it: numeric fields, and amounts kept as text in
    // columns the grid sums.
    struct Out {
      // field is the data set's field index, negative for a column bound to no field.
      int field;
      bool numeric;
      bool summed;
    };
    // Worked out once per column, in the order of cols, so that i below is the index into outs and
    // cols and the sheet column at once.
    std::vector<Out> outs;
    for (int c : cols) {
      const int f = grid->columnField(c);
      bool summed = false;
      for (const GridFooter& g : grid->gridColumn(c).footers) summed = summed || g.kind == FooterKind::Sum;
      outs.push_back({f, f >= 0 && IsNumericKind(ds->field(f).kind), summed});
    }
    for (int r = 0; r < ds->recordCount(); ++r) {
      for (size_t i = 0; i < cols.size(); ++i) {
        const Out& o = outs[i];
        // A null leaves its cell unwritten instead of writing 0 or an empty text; an unbound
        // column has its title and nothing below.
        if (o.field < 0 || ds->isNull(r, o.field)) continue;
        bool written;
        bool isNumber = false;
        double v = 0;
        if (o.numeric) {
          v = ds->asFloat(r, o.field);
          isNumber = true;
        } else if (o.summed) {
          // isNumber tells whether the text could be read: "12.5" goes out as a number, "abc"
          // leaves it false and falls to the text branch.
          v = TextToFloat(ds->text(r, o.field), &isNumber);
        }
        // Records start at sheet row 1, as the titles hold row 0.
        if (isNumber) written = w->writeNumber(r + 1, int(i), v);
        else written = w->writeText(r + 1, int(i), grid->cellText(r, cols[i]));
        if (!written) return Failed(CellRefused(r + 1, int(i)), fileName);
      }
      ++rows;
    }
  }
  // The file is moved into place by this step, so it must follow the last cell; the error returns
  // above leave without it.
  if (!w->commit(&err)) return Failed(err, fileName);
  ExcelResult ok = Result(ExcelResult::Ok, QString(), fileName);
  ok.rows = rows;
  return ok;
}

ExcelResult ExportStringGridToFile(TStringGrid* grid, const QString& sheetName, const QString& fileName) {
  // Fixed rows are headings; a grid with nothing beyond them has no data to export.
  if (!grid || grid->rowCount() <= grid->fixedRows())
    return Result(ExcelResult::NoData, QString::fromUtf8(kNoDataToExport));
  QString err;
  std::unique_ptr<SheetWriter> w = OpenSheet(fileName, sheetName, grid->rowCount(), grid->colCount(), &err);
  if (!w) return Failed(err, fileName);
  // Fixed rows and hidden columns are written too, as the loops run over the whole grid.
  for (int r = 0; r < grid->rowCount(); ++r)
    for (int c = 0; c < grid->colCount(); ++c)
      if (!w->writeText(r, c, grid->cell(c, r))) return Failed(CellRefused(r, c), fileName);
  if (!w->commit(&err)) return Failed(err, fileName);
  ExcelResult ok = Result(ExcelResult::Ok, QString(), fileName);
  // Headings are not counted: 10 rows with 1 fixed give 9.
  ok.rows = grid->rowCount() - grid->fixedRows();
  return ok;
}

ExcelResult ExportGridToExcel(DataGrid* grid, const QString& sheetName) {
  // Checked here as well as in ExportGridToFile, so that the user is not asked for a file name
  // when there is nothing to save.
  if (!HasDataSet(grid) || grid->dataSet()->recordCount() < 1)
    return Report(grid, Result(ExcelResult::NoData, QString::fromUtf8(kNoDataToExport)));
  return AskAndExport(grid, sheetName, kFilterBoth,
                      [&](const QString& f) { return ExportGridToFile(grid, sheetName, f); });
}

ExcelResult ExportStringGridToExcel(TStringGrid* grid, const QString& sheetName) {
  if (!grid || grid->rowCount() <= grid->fixedRows())
    return Report(grid, Result(ExcelResult::NoData, QString::fromUtf8(kNoDataToExport)));
  return AskAndExport(grid, sheetName, kFilterBoth,
                      [&](const QString& f) { return ExportStringGridToFile(grid, sheetName, f); });
}

ExcelResult ExportGridTitlesToExcel(DataGrid* grid, const QString& sheetName) {
  // No record count is asked for: an empty data set can still supply titles for a template.
  if (!HasDataSet(grid)) return Report(grid, Result(ExcelResult::NoData, QString::fromUtf8(kNoDataToExport)));
  return AskAndExport(grid, sheetName, kFilterBoth,
                      [&](const QString& f) { return ExportGridToFile(grid, sheetName, f, true); });
}

// Works in two passes: first the visible columns are mapped to fields and sheet columns, then rows
// are appended through that map. An error in the first pass leaves ds as it was; one in the second
// keeps the records already complete.
ExcelResult ImportSheetToGrid(DataGrid* grid, JsonDataSet* ds, const XlsxSheet& sheet) {
  auto fail = [](const QString& m) { return Result(ExcelResult::Failed, QString::fromUtf8(kImportFailed) + m); };
  if (!grid) return fail(QStringLiteral("没有表格"));
  if (!ds) return fail(QStringLiteral("表格没有数据集"));
  // Match titles before touching the dataset, so that a bad column adds nothing.
  struct Map {
    int field;
    int sheetCol;
  };
  std::vector<Map> map;
  for (int c : grid->visualColumns()) {
    const DataGridColumn& col = grid->gridColumn(c);
    const int f = ds->fieldIndex(col.fieldName);
    // A visible column needs a field even when the sheet lacks its title. The reverse is allowed:
    // a title not found in the sheet is left out of map, and its field is not set by the import.
    if (f < 0) {
      // A column bound to nothing is named by its title.
      if (col.fieldName.trimmed().isEmpty()) return fail(QStringLiteral("表格列“%1”没有对应的数据字段").arg(col.title));
      return fail(QStringLiteral("数据集中没有字段“%1”（表格列“%2”）").arg(col.fieldName, col.title));
    }
    int k = -1;
    for (int j = 0; j <= sheet.lastCol(); ++j)
      if (sheet.text(0, j).compare(col.title, Qt::CaseInsensitive) == 0) {
        k = j;
        break;
      }
    if (k >= 0) map.push_back({f, k});
  }
  if (!ds->isActive()) ds->open();
  ControlsDisabler guard(ds);
  ExcelResult r = Result(ExcelResult::Ok);
  for (int i = 1; i <= sheet.lastRow(); ++i) {
    // Sheet columns 0 and 1 alone decide, whatever grid columns they map to. A blank row is passed
    // over without ending the import, so rows below it are still read.
    if (TrimControl(sheet.text(i, 0)).isEmpty() && TrimControl(sheet.text(i, 1)).isEmpty()) continue;
    const int rec = ds->appendRecord();
    for (const Map& m : map) {
      QString err;
      if (!ds->setText(rec, m.field, sheet.text(i, m.sheetCol), &err)) {
        ds->removeRecord(rec);  // the half-filled record is not kept
        // fail builds a new result with rows 0, so the count is carried over. If sheet row 5 (i =
        // 4) is refused after three records, the message names row 5 and rows is 3.
        const int imported = r.rows;
        r = fail(QStringLiteral("第%1行：%2").arg(i + 1).arg(err));
        r.rows = imported;
        break;
      }
    }
    // The break above leaves just the column loop; this one ends the import.
    if (r.status == ExcelResult::Failed) break;
    ++r.rows;
  }
  return r;
}

ExcelResult ImportExcelFileToGrid(DataGrid* grid, JsonDataSet* ds, const QString& fileName) {
  XlsxSheet sheet;
  QString err;
  if (!ReadExcelFirstSheet(fileName, sheet, &err))
    return Result(ExcelResult::Failed, QString::fromUtf8(kImportFailed) + err, fileName);
  ExcelResult r = ImportSheetToGrid(grid, ds, sheet);
  // ImportSheetToGrid knows no file, so the name is added here, for a failure too.
  r.fileName = fileName;
  return r;
}

ExcelResult ImportExcelToGrid(DataGrid* grid, JsonDataSet* ds) {
  const QString file = AskOpenFileName(grid, kOpenCaption, kFilterBoth);
  if (file.isEmpty()) return Result(ExcelResult::Cancelled);
  return Report(grid, ImportExcelFileToGrid(grid, ds, file));
}
