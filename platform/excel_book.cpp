/*
 * Picks the code for one of two workbook formats and passes the calls on to it. Writing goes by
 * the file name alone, while reading also looks at the first bytes and lets a clear signature
 * override the name. Callers work with SheetWriter and need not know which writer is behind it.
 */
#include "excel_book.h"

#include <QFile>
#include <QFileInfo>

#include "xls_book.h"
#include "xlsx_book.h"

namespace {

// Gives a writer class the SheetWriter interface by forwarding the calls; the row and column
// limits are only reported, not checked here.
template <class W>
class WriterOf : public SheetWriter {
 public:
  WriterOf(int rows, int cols) : rows_(rows), cols_(cols) {}
  bool open(const QString& t, const QString& s, QString* e) override { return w_.open(t, s, e); }
  bool writeText(int r, int c, const QString& t) override { return w_.writeText(r, c, t); }
  bool writeNumber(int r, int c, double v) override { return w_.writeNumber(r, c, v); }
  bool commit(QString* e) override { return w_.commit(e); }
  int maxRows() const override { return rows_; }
  int maxCols() const override { return cols_; }

 private:
  W w_;
  int rows_, cols_;
};

// What the first bytes say: a Compound File or a zip package.
enum class Sniffed { Unknown, CompoundFile, Zip };
Sniffed SniffContent(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return Sniffed::Unknown;
  // A file shorter than a signature matches neither and stays Unknown.
  const QByteArray head = f.read(8);
  if (head == QByteArray::fromHex("D0CF11E0A1B11AE1")) return Sniffed::CompoundFile;
  if (head.startsWith("PK\x03\x04")) return Sniffed::Zip;
  return Sniffed::Unknown;
}

}  // namespace

ExcelFormat ExcelFormatOfName(const QString& fileName) {
  return QFileInfo(fileName).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0 ? ExcelFormat::Xls
                                                                                              : ExcelFormat::Xlsx;
}

bool ReadExcelFirstSheet(const QString& fileName, XlsxSheet& sheet, QString* error) {
  ExcelFormat f = ExcelFormatOfName(fileName);
  const Sniffed s = SniffContent(fileName);
  // Unknown content leaves the choice to the name; an "a.xls" that starts with the zip signature
  // goes to the xlsx reader.
  if (f == ExcelFormat::Xlsx && s == Sniffed::CompoundFile) f = ExcelFormat::Xls;
  if (f == ExcelFormat::Xls && s == Sniffed::Zip) f = ExcelFormat::Xlsx;
  return f == ExcelFormat::Xls ? ReadXlsFirstSheet(fileName, sheet, error) : ReadXlsxFirstSheet(fileName, sheet, error);
}

std::unique_ptr<SheetWriter> NewSheetWriter(const QString& fileName) {
  if (ExcelFormatOfName(fileName) == ExcelFormat::Xls)
    return std::make_unique<WriterOf<XlsWriter>>(kXlsMaxRows, kXlsMaxCols);
  return std::make_unique<WriterOf<XlsxWriter>>(1048576, 16384);
}
