#pragma once
// The Excel import of the ledger list: the sheet's title row is matched with
// the list's grid columns, every non-empty row is checked, and only when all
// pass (at most 100) the entries go to the service in one request.
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "excel_import.h"
#include "json.h"

class QWidget;
class DataGrid;

constexpr int kMaxLedgerImportRows = 100;

// Trimmed, then without spaces, tabs, carriage returns and line feeds.
QString NormalizeImportTitle(const QString& t);

// (field, sheet column) for each sheet column whose title matches a grid
// column (normalised, Latin letters without regard to case), in sheet order.
using LedgerColumnMap = std::vector<std::pair<QString, int>>;
LedgerColumnMap MapExcelColumns(const QStringList& titles, const std::vector<ImportGridColumn>& columns);

// The faults of sheet row r (0-based) from its key fields; empty when none.
QString CheckImportRow(int r, const QString& company, const QString& type, const QString& date, const QString& amount);

// The amount sent: an expense negative, an income unsigned; a text that is
// not a number goes unchanged.
QString SignedAmount(const QString& text, const QString& type);

// Checks the rows of the sheet (row 0 the titles) and builds the entries.
// False with the message to show when the import must end.
bool BuildLedgerImport(const std::vector<QStringList>& sheet, const LedgerColumnMap& map, Json& entries,
                       QString* message);

// The text shown for the reply and whether the import succeeded.
QString LedgerImportReplyMessage(const QString& reply, bool* ok);

// The grid's bound columns; a field hidden in "jzbtitles" has none.
std::vector<ImportGridColumn> LedgerImportColumns(DataGrid* grid);

// The whole import from the list; onImported runs after a successful reply.
void ImportLedgerExcel(QWidget* parent, const std::vector<ImportGridColumn>& columns, std::function<void()> onImported);
