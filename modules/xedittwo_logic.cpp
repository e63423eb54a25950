/*
 * Computes the derived cells of a detail row and turns grid rows into JSON for saving and
 * printing. A formula sits in the layout slot of one of its operand columns; ColumnFormula
 * evaluates the one of a cell just edited, while RowFormulas repeats over a whole row until
 * nothing changes, both through FormulaValue. The grid is not written here: callers get the writes
 * back and apply them. The two export functions share the rule that a row counts when its "txt1"
 * cell is filled.
 */
#include "xedittwo_logic.h"

#include <algorithm>
#include <stdexcept>

#include "format_float.h"
#include "string_grid.h"

namespace xedittwo {

// "txt12" gives 12, while "txt", "txt0" and "txtA" give 0, so 0 can serve as "not a detail slot".
int DetailSlotNumber(const QString& name) {
  if (!name.startsWith(QLatin1String("txt")) || name.size() < 4) return 0;
  bool ok = false;
  const int n = name.mid(3).toInt(&ok);
  return ok && n > 0 ? n : 0;
}

QString DetailSlotName(int n) { return QStringLiteral("txt%1").arg(n); }

namespace {
// The grid position of a slot ("gorder", -1 when it has no object).
int SlotPosition(const modrec::ModuleFieldLayout& layout, const QString& name) {
  const Json* o = layout.slotObject(name);
  return o ? modrec::LayoutInt(*o, "gorder", -1) : -1;
}

// 加 other+this, 减 this-other, 除 this/other (0 for /0), anything else x.
double FormulaValue(const Json& slot, const QString& thisText, const QString& otherText) {
  const double self = TextToFloat(thisText);
  const double other = TextToFloat(otherText);
  // Operand order matters for 减 and 除: with 10 in the formula's own column and 4 in the other,
  // they give 6 and 2.5. A slot without "sum2" multiplies.
  const QString op = modrec::LayoutText(slot, "sum2", QString());
  if (op == QStringLiteral("加")) return other + self;
  if (op == QStringLiteral("减")) return self - other;
  if (op == QStringLiteral("除")) return other == 0 ? 0 : self / other;
  return other * self;
}
}  // namespace

std::optional<FormulaWrite> ColumnFormula(const modrec::ModuleFieldLayout& layout, const QString& key,
                                          const QString& text, const QStringList& rowCells) {
  const Json* slot = layout.slotObject(key);
  if (!slot || !modrec::LayoutFlag(*slot, "issum", false)) return std::nullopt;
  const bool rowHasData =
      std::any_of(rowCells.begin(), rowCells.end(), [](const QString& c) { return !c.trimmed().isEmpty(); });
  // rowCells still holds the edited cell's old text, so clearing the last filled cell of a row
  // counts as a row with data and the result is recomputed.
  if (text.trimmed().isEmpty() && !rowHasData) return std::nullopt;
  const QString sum1 = modrec::LayoutText(*slot, "sum1", QString());
  if (!layout.slotObject(sum1)) return std::nullopt;
  const int cols = int(rowCells.size());
  const int p1 = SlotPosition(layout, sum1);
  // An operand placed outside the row is read as an empty text, whereas a result column outside it
  // cancels the write below.
  const double result = FormulaValue(*slot, text, p1 >= 0 && p1 < cols ? rowCells[p1] : QString());
  const QString sum3 = modrec::LayoutText(*slot, "sum3", QString());
  if (!layout.slotObject(sum3)) return std::nullopt;
  const int p3 = SlotPosition(layout, sum3);
  if (p3 < 0 || p3 >= cols) return std::nullopt;
  return FormulaWrite{p3, FloatToText(result)};
}

std::vector<FormulaWrite> RowFormulas(const modrec::ModuleFieldLayout& layout, const QStringList& keys,
                                      QStringList& cells, QList<int> changed) {
  std::vector<FormulaWrite> writes;
  const int cols = int(std::min(keys.size(), cells.size()));
  // A pass per column at most: a chain of formulas settles within it.
  for (int pass = 0; pass < cols; ++pass) {
    bool more = false;
    for (int c = 0; c < cols; ++c) {
      const Json* slot = layout.slotObject(keys[c]);
      if (!slot || !modrec::LayoutFlag(*slot, "issum", false)) continue;
      const int p1 = int(keys.indexOf(modrec::LayoutText(*slot, "sum1", QString())));
      const int p3 = int(keys.indexOf(modrec::LayoutText(*slot, "sum3", QString())));
      // A result that lands on one of its own operands would change its input on each pass, so
      // such a formula is skipped.
      if (p1 < 0 || p1 >= cols || p3 < 0 || p3 >= cols || p3 == c || p3 == p1) continue;
      if (!changed.contains(c) && !changed.contains(p1)) continue;  // reads nothing that changed
      // Both operands cleared: so is the result.
      const QString text = cells[c].trimmed().isEmpty() && cells[p1].trimmed().isEmpty()
                               ? QString()
                               : FloatToText(FormulaValue(*slot, cells[c], cells[p1]));
      if (cells[p3] == text) continue;
      cells[p3] = text;
      writes.push_back(FormulaWrite{p3, text});
      // Marking the result as changed is what lets formulas reading it run, in this pass or the
      // next.
      if (!changed.contains(p3)) changed << p3;
      more = true;
    }
    if (!more) break;
  }
  return writes;
}

Json DetailSaveRows(const TStringGrid* grid) {
  Json out = Json::array();
  const int product = grid->findColumnByKey(QStringLiteral("txt1"));
  if (product < 0) return out;
  for (int r = 1; r < grid->rowCount(); ++r) {
    if (grid->cell(product, r).trimmed().isEmpty()) continue;
    Json o = Json::object();
    for (int c = 0; c < grid->colCount(); ++c) {
      const QString key = grid->columnKey(c);
      // If two columns share a key, the first one's cell is kept. Hidden columns are sent too,
      // unlike in PrintDetailRows.
      if (DetailSlotNumber(key) < 1 || o.contains(toStd(key))) continue;
      o[toStd(key)] = toStd(grid->cell(c, r));
    }
    out.push_back(std::move(o));
  }
  return out;
}

int TotalTargetSlot(const modrec::ModuleFieldLayout& layout, const QString& key) {
  const Json* slot = layout.slotObject(key);
  if (!slot || !modrec::LayoutFlag(*slot, "isheji", false)) return 0;
  const int n = modrec::SlotNumber(modrec::LayoutText(*slot, "heji", QStringLiteral("f1")));
  // A slot with "isheji" but no "heji" falls back to f1, which lies below the accepted range and
  // so yields 0.
  return n >= 2 && n <= 20 ? n : 0;
}

QString PrintDetailRows(const TStringGrid* grid) {
  Json rows = Json::array();
  const int product = grid->findColumnByKey(QStringLiteral("txt1"));
  for (int r = 1; r < grid->rowCount(); ++r) {
    if (product < 0 || grid->cell(product, r).trimmed().isEmpty()) continue;
    Json o = Json::object();
    // Blank rows leave gaps: with rows 1 and 3 filled, the numbers are 1 and 3.
    o["序号"] = r;
    for (int c = 0; c < grid->colCount(); ++c) {
      if (!grid->columnVisible(c)) continue;
      const std::string k = toStd(grid->columnTitle(c));
      // Titles serve as keys, so a repeat would overwrite a cell. A visible column titled "序号"
      // collides as well, since that key is already set; hidden columns were passed over before
      // this test.
      if (o.contains(k)) throw std::runtime_error("明细列名重复：" + k);
      o[k] = toStd(grid->cell(c, r));
    }
    rows.push_back(std::move(o));
  }
  return rows.empty() ? QString() : dumpJsonQ(rows);
}

}  // namespace xedittwo
