#include "xedittwo_logic.h"

#include <algorithm>
#include <stdexcept>

#include "format_float.h"
#include "string_grid.h"

namespace xedittwo {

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
}  // namespace

std::optional<FormulaWrite> ColumnFormula(const modrec::ModuleFieldLayout& layout, const QString& key,
                                          const QString& text, const QStringList& rowCells) {
  const Json* slot = layout.slotObject(key);
  if (!slot || !modrec::LayoutFlag(*slot, "issum", false)) return std::nullopt;
  const bool rowHasData = std::any_of(rowCells.begin(), rowCells.end(), [](const QString& c) { return !c.trimmed().isEmpty(); });
  if (text.trimmed().isEmpty() && !rowHasData) return std::nullopt;
  const QString sum1 = modrec::LayoutText(*slot, "sum1", QString());
  if (!layout.slotObject(sum1)) return std::nullopt;
  const int cols = int(rowCells.size());
  const double self = TextToFloat(text);
  const int p1 = SlotPosition(layout, sum1);
  const double other = p1 >= 0 && p1 < cols ? TextToFloat(rowCells[p1]) : 0;
  const QString op = modrec::LayoutText(*slot, "sum2", QString());
  double result;
  if (op == QStringLiteral("加"))
    result = other + self;
  else if (op == QStringLiteral("减"))
    result = self - other;
  else if (op == QStringLiteral("除"))
    result = other == 0 ? 0 : self / other;
  else
    result = other * self;
  const QString sum3 = modrec::LayoutText(*slot, "sum3", QString());
  if (!layout.slotObject(sum3)) return std::nullopt;
  const int p3 = SlotPosition(layout, sum3);
  if (p3 < 0 || p3 >= cols) return std::nullopt;
  return FormulaWrite{p3, FloatToText(result)};
}

int TotalTargetSlot(const modrec::ModuleFieldLayout& layout, const QString& key) {
  const Json* slot = layout.slotObject(key);
  if (!slot || !modrec::LayoutFlag(*slot, "isheji", false)) return 0;
  const int n = modrec::SlotNumber(modrec::LayoutText(*slot, "heji", QStringLiteral("f1")));
  return n >= 2 && n <= 20 ? n : 0;
}

QString PrintDetailRows(const TStringGrid* grid) {
  Json rows = Json::array();
  const int product = grid->findColumnByKey(QStringLiteral("txt1"));
  for (int r = 1; r < grid->rowCount(); ++r) {
    if (product < 0 || grid->cell(product, r).trimmed().isEmpty()) continue;
    Json o = Json::object();
    o["序号"] = toStd(QString::number(r));
    for (int c = 0; c < grid->colCount(); ++c) {
      if (!grid->columnVisible(c)) continue;
      const std::string k = toStd(grid->columnTitle(c));
      if (o.contains(k)) throw std::runtime_error("明细列名重复：" + k);
      o[k] = toStd(grid->cell(c, r));
    }
    rows.push_back(std::move(o));
  }
  return rows.empty() ? QString() : dumpJsonQ(rows);
}

}  // namespace xedittwo
