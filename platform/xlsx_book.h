#pragma once
// .xlsx workbooks: XlsxWriter writes one sheet with libxlsxwriter into a
// temporary file beside the target and moves it into place only when it is
// complete (an existing file is never replaced); XlsxSheet is the first sheet
// of a workbook read with minizip and QXmlStreamReader. Importers of every
// subsystem read their workbooks through ReadExcelFirstSheet (excel_book.h),
// which picks this reader or the .xls one.
//
// How read cells render as text (XlsxSheet::text):
//   shared and inline strings: as stored;
//   numbers: general form with up to 15 significant digits ("12.5", "3");
//   numbers with a date style: "yyyy-MM-dd", with a time part
//     "yyyy-MM-dd hh:mm:ss", time-only styles "hh:mm:ss";
//   booleans "TRUE"/"FALSE"; errors as stored ("#N/A"); missing cells "".
#include <QString>
#include <memory>
#include <vector>

struct XlsxCell {
  enum Kind { Empty, Text, Number, Boolean, Date, Error };
  Kind kind = Empty;
  QString text;       // the rendered text (see above)
  double number = 0;  // Number, Date (serial day number), Boolean (0/1)
};

class XlsxSheet {
 public:
  QString name;
  // Last used row and column index (0-based); -1 for an empty sheet.
  int lastRow() const { return int(rows_.size()) - 1; }
  int lastCol() const { return lastCol_; }
  const XlsxCell& cell(int row, int col) const;
  QString text(int row, int col) const { return cell(row, col).text; }

  // Used by the reader; rows and columns beyond the sheet limits
  // (1048576 x 16384) are ignored.
  void setCell(int row, int col, XlsxCell c);

 private:
  // Sparse rows, columns ascending: memory follows the cells, not the
  // references a file may claim.
  std::vector<std::vector<std::pair<int, XlsxCell>>> rows_;
  int lastCol_ = -1;
};

// Reads the first sheet (workbook order) of an .xlsx file. False with
// *error in Chinese when the file is missing, not an .xlsx workbook, or
// has no sheet.
bool ReadXlsxFirstSheet(const QString& fileName, XlsxSheet& sheet, QString* error);

// Writes a workbook of one sheet:
//   XlsxWriter w;
//   if (!w.open(target, sheetName, &err)) ...;
//   w.writeText(0, 0, "名称"); w.writeNumber(1, 0, 12.5);
//   if (!w.commit(&err)) ...;
// Cells may be written in any order. Not committing (or a
// failed commit) leaves no file behind.
class XlsxWriter {
 public:
  XlsxWriter();
  ~XlsxWriter();
  XlsxWriter(const XlsxWriter&) = delete;
  XlsxWriter& operator=(const XlsxWriter&) = delete;

  // Fails when target exists, its folder is not writable or the sheet name
  // is refused (more than 31 characters, one of []:*?/\, empty).
  bool open(const QString& target, const QString& sheetName, QString* error);
  bool writeText(int row, int col, const QString& text);  // empty text: no cell
  bool writeNumber(int row, int col, double value);
  // Date cell (number with a yyyy-mm-dd style) — for workbooks that need
  // real dates; the grid exports write dates as text.
  bool writeDate(int row, int col, int year, int month, int day);
  // Finishes the workbook and moves it to the target. False when the target
  // appeared meanwhile or the file could not be written.
  bool commit(QString* error);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// Checks a sheet name as Excel does; empty when valid, else the reason.
QString XlsxSheetNameProblem(const QString& name);
