#pragma once
// Excel export and import of grids. Each routine asks for the file through
// the dialog seam (dialogs.h), shows its own messages and also returns what
// happened, so callers can report or test it:
//   ExportGridToExcel(grid, "出库单");           // visible columns + rows
//   ExportStringGridToExcel(grid, name + "_统计"); // every cell as text
//   ExportGridTitlesToExcel(grid, "导入模板");    // titles only
//   ImportExcelToGrid(grid, ds);                  // appends matched rows
// Files are written to a temporary file beside the target and moved into
// place when complete; an existing file is never replaced. The format
// follows the file name: ".xls" Excel 97-2003, otherwise .xlsx.
//
// The *File variants do the same work without dialog or message box, for
// tests and for callers that chose the file already.
#include <QDateTime>
#include <QString>

class DataGrid;
class JsonDataSet;
class TStringGrid;
class XlsxSheet;

struct ExcelResult {
  enum Status { Ok, Cancelled, NoData, Failed };
  Status status = Failed;
  QString fileName;
  QString message;  // what the user was (or would be) shown; empty on success
  int rows = 0;     // data rows written / records imported
  bool ok() const { return status == Ok; }
};

ExcelResult ExportGridToExcel(DataGrid* grid, const QString& sheetName);
ExcelResult ExportStringGridToExcel(TStringGrid* grid, const QString& sheetName);
ExcelResult ExportGridTitlesToExcel(DataGrid* grid, const QString& sheetName);
ExcelResult ImportExcelToGrid(DataGrid* grid, JsonDataSet* ds);

// Sheet name + local time "yyyyMMddHHmmss", e.g. 出库单20240305140709.
QString ProposedExportName(const QString& sheetName, const QDateTime& now = QDateTime::currentDateTime());
// The chosen name with ".xlsx" added when it has no extension; empty with
// *error set for extensions other than ".xlsx" and ".xls".
QString ExcelTargetName(const QString& chosen, QString* error);

// Row 0: titles of the visible columns in the order shown; rows 1..N: the
// records, numbers (integer and float fields, and texts that read as a
// number in a column with a footer sum) as number cells with the raw value,
// everything else as the text the grid shows, nulls as no cell.
ExcelResult ExportGridToFile(DataGrid* grid, const QString& sheetName, const QString& fileName,
                             bool titlesOnly = false);
ExcelResult ExportStringGridToFile(TStringGrid* grid, const QString& sheetName, const QString& fileName);
// Appends the data rows of sheet (rows 1..last whose trimmed column 0 or 1
// is not empty) to ds, each visible grid column filled from the leftmost
// sheet column whose row-0 text equals its title without regard to case.
// Stops at the first text a field cannot take (records before it stay).
ExcelResult ImportSheetToGrid(DataGrid* grid, JsonDataSet* ds, const XlsxSheet& sheet);
ExcelResult ImportExcelFileToGrid(DataGrid* grid, JsonDataSet* ds, const QString& fileName);

// Messages.
inline constexpr const char* kNoDataToExport = "没有数据可以导出";
inline constexpr const char* kExportFailed = "导出失败：";
inline constexpr const char* kImportFailed = "导入失败：";
