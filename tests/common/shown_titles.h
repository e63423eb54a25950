#pragma once
// The titles of a data grid's visible columns in the order shown.
#include <QHeaderView>
#include <QStringList>

#include "data_grid.h"

inline QStringList ShownTitles(DataGrid* g) {
  QStringList out;
  QHeaderView* h = g->horizontalHeader();
  for (int pos = 0; pos < h->count(); ++pos) {
    const int c = h->logicalIndex(pos);
    if (g->isColumnVisible(c)) out << g->gridColumn(c).title;
  }
  return out;
}
