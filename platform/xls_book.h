#pragma once
// Excel 97-2003 workbooks (.xls): a BIFF8 Workbook stream in a Compound
// File. ReadXlsFirstSheet reads the first sheet with FreeXL; XlsWriter
// writes one sheet of texts and numbers, as much as a grid export needs:
// a shared string table for texts (Unicode), RK cells for numbers that fit
// one, NUMBER cells for the rest. Limits: 65536 rows and 256 columns (the
// format's), 8000 characters a text (Excel takes 32767, but FreeXL, and so
// our own import, reads no text longer than two records).
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class XlsxSheet;

// Cells render as text as the .xlsx reader renders them (xlsx_book.h).
// False with *error in Chinese when the file is missing, not an .xls
// workbook, protected by a password, or has no sheet.
bool ReadXlsFirstSheet(const QString& fileName, XlsxSheet& sheet, QString* error);

inline constexpr int kXlsMaxRows = 65536;
inline constexpr int kXlsMaxCols = 256;
inline constexpr int kXlsMaxText = 8000;

// Same use as XlsxWriter: open, write cells in any order, commit. The file
// appears only on a successful commit; an existing file is never replaced.
class XlsWriter {
 public:
  XlsWriter();
  ~XlsWriter();
  XlsWriter(const XlsWriter&) = delete;
  XlsWriter& operator=(const XlsWriter&) = delete;

  bool open(const QString& target, const QString& sheetName, QString* error);
  // False beyond the limits above; empty text: no cell.
  bool writeText(int row, int col, const QString& text);
  bool writeNumber(int row, int col, double value);  // finite values only
  bool commit(QString* error);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// The Workbook stream for one sheet and the Compound File around it, exposed
// for tests. cells: (row, col, isText, text, number), any order.
struct XlsCellValue {
  int row = 0, col = 0;
  bool isText = false;
  QString text;
  double number = 0;
};
QByteArray BuildXlsWorkbookStream(const QString& sheetName, std::vector<XlsCellValue> cells);
QByteArray BuildCompoundFile(const QString& streamName, const QByteArray& stream);
// The RK form of value when it has one (integers of 30 bits, hundredths of
// them, doubles whose low 34 bits are zero).
bool XlsRkValue(double value, quint32* rk);
