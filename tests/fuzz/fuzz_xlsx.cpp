// The workbook reader on arbitrary bytes written to a file.
#include <QDir>
#include <QTemporaryFile>
#include <cstddef>
#include <cstdint>

#include "xlsx_book.h"

// Writes the input to a temporary .xlsx file, reads its first sheet and, on success, fetches the
// text of at most 100 by 100 cells.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QTemporaryFile f;
  f.setFileTemplate(QDir::tempPath() + QStringLiteral("/fuzz_xlsx_XXXXXX.xlsx"));
  if (!f.open()) return 0;
  f.write(reinterpret_cast<const char*>(data), qint64(size));
  // Flushes the bytes before the reader opens the file by name.
  f.close();
  XlsxSheet sheet;
  QString error;
  if (ReadXlsxFirstSheet(f.fileName(), sheet, &error))
    for (int r = 0; r <= sheet.lastRow() && r < 100; ++r)
      for (int c = 0; c <= sheet.lastCol() && c < 100; ++c) sheet.text(r, c);
  return 0;
}
