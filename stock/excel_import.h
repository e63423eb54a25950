#pragma once
// The Excel import of the product and company bases: title mapping, row
// classification, the request and the reply, with the differences of the
// two bases as parameters.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "json.h"

class QWidget;

// One column of the picker's grid, hidden ones included.
struct ImportGridColumn {
  QString field;
  QString caption;
};

struct StockImportKind {
  QString caption;           // confirmation window caption
  QString fieldsLine;        // "支持的字段包括：..."
  QString refusal;           // message without right "4"
  QString requiredField;     // "txt1" / "f2"
  QString skippedText;       // " 行数据（...为空或缺失）"
  bool priceTitles = false;  // "出库单价"/"入库单价" map to the prices, which default to "0"
  bool idsAnyJson = false;   // companies show any "ids" value as text
  QString method;            // "s=Xspbase.impexcel" / "s=Xcompany.impexcel"

  static StockImportKind products();
  static StockImportKind companies();
};

// Field of each title cell (empty: not imported). Exact text comparison of
// the trimmed title with the fixed price titles, then with each column's
// caption or field name, first column first.
QStringList MapImportTitles(const QStringList& titles, const std::vector<ImportGridColumn>& columns,
                            const StockImportKind& kind);

struct ImportRows {
  Json rows = Json::array();
  int skipped = 0;
};
// Rows 1..n of the sheet (row 0 is the title row). A row whose first cell
// is blank is passed over uncounted; a row without the required field is
// counted as skipped.
ImportRows ClassifyImportRows(const std::vector<QStringList>& sheet, const QStringList& fields,
                              const StockImportKind& kind);

// The message when no valid row was found.
QString NoValidRowsMessage(const ImportRows& r, const StockImportKind& kind);
// The message for the import reply and whether it succeeded.
QString ImportReplyMessage(const QString& replyText, const StockImportKind& kind, bool* ok);

// The whole import as the picker runs it: right, file, confirmation, read,
// map, classify, request. onImported runs after a successful reply.
// extraParams go after "fjzb=" (the company kind).
void RunStockExcelImport(QWidget* parent, const StockImportKind& kind, const std::vector<ImportGridColumn>& columns,
                         const QStringList& extraParams, std::function<void()> onImported);

// Reads the first sheet of a workbook into rows of texts; false with the
// reader's message.
bool ReadSheetTexts(const QString& path, std::vector<QStringList>& rows, QString* error);
