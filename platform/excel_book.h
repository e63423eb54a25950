#pragma once
// Excel workbooks of both formats behind one interface. The format follows
// the file name's extension: ".xls" is Excel 97-2003 (BIFF8, xls_book.h),
// anything else Office Open XML (.xlsx, xlsx_book.h). A file whose content
// is plainly the other format (renamed by hand) is read as what it is.
#include <QString>
#include <memory>

class XlsxSheet;

enum class ExcelFormat { Xlsx, Xls };
ExcelFormat ExcelFormatOfName(const QString& fileName);

// The first sheet of either format; every importer reads through this.
bool ReadExcelFirstSheet(const QString& fileName, XlsxSheet& sheet, QString* error);

// One sheet written in the format of its file name.
class SheetWriter {
 public:
  virtual ~SheetWriter() = default;
  virtual bool open(const QString& target, const QString& sheetName, QString* error) = 0;
  virtual bool writeText(int row, int col, const QString& text) = 0;
  virtual bool writeNumber(int row, int col, double value) = 0;
  virtual bool commit(QString* error) = 0;
  // Rows and columns the format can hold.
  virtual int maxRows() const = 0;
  virtual int maxCols() const = 0;
};
std::unique_ptr<SheetWriter> NewSheetWriter(const QString& fileName);
