#pragma once
// The rules of the stock on hand without a screen: the stock columns and
// the stock rows.
#include <QString>
#include <QStringList>
#include <vector>

#include "data_grid.h"
#include "json.h"
#include "stats_logic.h"

// ---- stock on hand -----------------------------------------------------------

// Marks "txt1" of "stitles" (adding "iskucun": true) and returns the grid
// columns: the marked items (name, title, width), "txt1" when it was not
// there, then the three totals. A damaged list ends reading there.
std::vector<DataGridColumn> StockColumns(Json* fkuset);
// "txt1" then every other marked item that is no quantity, price or
// amount field. A damaged list ends reading there.
QStringList StockGroupNames(const Json& fkuset);
bool IsStockMarked(const Json& item);

struct StockTitles {
  QString in, out, rest;
};
StockTitles StockTitlesFor(const QString& fcase);

// "s=xkus.gettongji" lines (without "t=" in its place: t is given).
QStringList StockParams(const QString& fjzb, const QString& token, const QString& fcase, const QString& t,
                        const QStringList& names);

// Copies of the object rows of a reply list with "sumyu" = sumrk - sumck
// (members that are not texts count "0", texts that are no number 0).
Json StockRowsOf(const Json& list);

// The stock column dialog's lines: title + " (" + name + ")" for every
// item but txt4/txt5/txt6, with their check marks. Throws for a damaged
// list or a configuration without "stitles".
struct CheckLine {
  QString text;
  bool checked = false;
};
std::vector<CheckLine> StockFieldLines(const Json& fkuset);
// Applies the lines' marks: each item takes the mark of the first line
// that holds "(" + name + ")"; txt1 stays marked. Throws like above.
void ApplyStockFieldLines(Json& fkuset, const std::vector<CheckLine>& lines);
