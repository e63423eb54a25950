#pragma once
// A data grid read back as text in tests.
#include <QStringList>

#include "data_grid.h"

// Every column's title in column order, hidden columns included.
inline QStringList ColumnTitles(DataGrid* g) {
  QStringList t;
  for (int c = 0; c < g->columnCount(); ++c) t << g->gridColumn(c).title;
  return t;
}

enum class FooterLine { Without, With };

// The grid as the user sees it: the titles, then one line per row, then
// (when asked) the first footer line; cells joined by "|".
inline QStringList GridText(DataGrid* g, FooterLine footer = FooterLine::Without) {
  QStringList out{ColumnTitles(g).join(QLatin1Char('|'))};
  const int rows = g->dataSet() ? g->dataSet()->recordCount() : 0;
  for (int r = 0; r < rows; ++r) {
    QStringList cells;
    for (int c = 0; c < g->columnCount(); ++c) cells << g->cellText(r, c);
    out << cells.join(QLatin1Char('|'));
  }
  if (footer == FooterLine::With) {
    QStringList f;
    for (int c = 0; c < g->columnCount(); ++c) f << g->footerText(c, 0);
    out << f.join(QLatin1Char('|'));
  }
  return out;
}
