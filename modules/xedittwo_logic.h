#pragma once
// The master/detail bill editor's rules that need no window: column
// formulas, the detail print rows and the detail slot names.
#include <QString>
#include <QList>
#include <QStringList>
#include <optional>
#include <vector>

#include "json.h"

#include "module_record.h"

class TStringGrid;

namespace xedittwo {

// "txt5" -> 5; anything else -> 0.
int DetailSlotNumber(const QString& name);
QString DetailSlotName(int n);  // 5 -> "txt5"

// What a formula writes: the grid position and the text.
struct FormulaWrite {
  int column = -1;
  QString text;
};

// The formula of the column keyed `key` after its cell in a row became
// `text`. rowCells are the row's cells by grid position (the edited cell
// as it was). The slot needs "issum"; "sum1" names the other operand,
// "sum2" the operator (加, 减, 除, anything else multiplies) and "sum3"
// the result column, all placed by their "gorder".
std::optional<FormulaWrite> ColumnFormula(const modrec::ModuleFieldLayout& layout, const QString& key,
                                          const QString& text, const QStringList& rowCells);

// The formulas of a row that read a changed cell (grid positions; keys
// are the grid's column keys), recomputed from its cells; a result that
// another formula reads feeds it. A formula whose operands are both
// blank clears its result. cells is updated; the writes are returned in
// the order made.
std::vector<FormulaWrite> RowFormulas(const modrec::ModuleFieldLayout& layout, const QStringList& keys,
                                      QStringList& cells, QList<int> changed);

// The detail rows a save sends: every keyed column of every row with a
// filled "txt1" (rows below a blank row included).
Json DetailSaveRows(const TStringGrid* grid);

// The header slot a column total goes to ("heji" of a slot with "isheji"):
// only f2..f20; 0 when none.
int TotalTargetSlot(const modrec::ModuleFieldLayout& layout, const QString& key);

// The detail data of printing: one object per data row whose "txt1" cell
// is filled: "序号" = the grid row number, then each visible column by its
// title. Throws std::runtime_error when a key repeats.
QString PrintDetailRows(const TStringGrid* grid);

}  // namespace xedittwo
