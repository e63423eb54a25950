#pragma once
// A receipt list as the pages build it: amounts kept as text in a column
// the grid sums, a code column nobody sums and an integer count.
#include "data_grid.h"
#include "json.h"
#include "json_dataset.h"

struct SummedGrid {
  JsonDataSet ds;
  DataGrid grid;
  explicit SummedGrid(const char* rows) {
    ds.addField(QStringLiteral("fname"), FieldKind::Text);
    ds.addField(QStringLiteral("f3"), FieldKind::Text);
    ds.addField(QStringLiteral("fno"), FieldKind::Text);
    ds.addField(QStringLiteral("xnum"), FieldKind::Integer);
    grid.setDataSet(&ds);
    grid.addColumn(QStringLiteral("fname"), QStringLiteral("名称"));
    grid.addColumn(QStringLiteral("f3"), QStringLiteral("金额"));
    grid.addColumn(QStringLiteral("fno"), QStringLiteral("单号"));
    grid.addColumn(QStringLiteral("xnum"), QStringLiteral("数量"));
    grid.setFooterRowCount(1);
    grid.setColumnFooter(1, 0, GridFooter::sum(QStringLiteral("#0.00")));
    grid.setColumnDisplayFormat(1, QStringLiteral("#0.00"));
    ds.loadJsonArray(Json::parse(rows));
  }
};
