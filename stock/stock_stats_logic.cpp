/*
 * Derives the stock view from the "stitles" field list: which columns it shows, which fields it
 * groups by and which request lines it sends. The "iskucun" flag of an item is the shared state:
 * StockFieldLines turns it into check lines, ApplyStockFieldLines writes them back, and
 * StockColumns and StockGroupNames read it. The field txt1 is treated as marked throughout.
 * StockRowsOf works apart from the configuration and computes the remaining stock for the rows of
 * a reply.
 */
#include "stock_stats_logic.h"

#include <stdexcept>

#include "field_titles.h"
#include "format_float.h"

namespace {

// The "stitles" array of a configuration; throws when it is missing or no
// array (the readers stop there).
const Json& ProductList(const Json& fkuset) {
  if (!fkuset.is_object() || !fkuset.contains("stitles")) throw std::runtime_error("no stitles");
  const Json& list = fkuset.at("stitles");
  if (!list.is_array()) throw std::runtime_error("stitles is not an array");
  return list;
}

// Name of an item; throws for an element that is no object or has no text name.
QString ItemName(const Json& item) {
  if (!item.is_object() || !item.contains("name") || !item.at("name").is_string())
    throw std::runtime_error("damaged field item");
  return toQ(item.at("name").get<std::string>());
}

}  // namespace

// ---- stock on hand -----------------------------------------------------------

bool IsStockMarked(const Json& item) { return JsonFlag(item, "iskucun", false); }

// Changes the caller's configuration as well as reading it: txt1 gets its mark written into the
// list. A null pointer or a missing list still yields txt1 and the three totals.
std::vector<DataGridColumn> StockColumns(Json* fkuset) {
  std::vector<DataGridColumn> cols;
  bool seenTxt1 = false;
  if (fkuset && fkuset->is_object() && fkuset->contains("stitles")) {
    try {
      Json& list = (*fkuset)["stitles"];
      if (!list.is_array()) throw std::runtime_error("stitles is not an array");
      for (Json& item : list) {
        const QString name = ItemName(item);
        if (!item.contains("title") || !item.at("title").is_string() || !item.contains("width"))
          throw std::runtime_error("damaged field item");
        // The mark is set before the test below, so txt1 becomes a column even if its flag was
        // false.
        if (name == QLatin1String("txt1")) {
          item["iskucun"] = true;
          seenTxt1 = true;
        }
        if (IsStockMarked(item)) cols.push_back({name, toQ(item.at("title").get<std::string>()), JsonWidth(item)});
      }
    } catch (const std::exception&) {
      // a damaged list: the columns read so far stay
    }
  }
  // Reached without txt1 when the list lacks it or broke off before it; the column then follows
  // those already read.
  if (!seenTxt1) cols.push_back({QStringLiteral("txt1"), QStringLiteral("商品名称"), 150});
  cols.push_back({QStringLiteral("sumrk"), QStringLiteral("入库总数"), 100});
  cols.push_back({QStringLiteral("sumck"), QStringLiteral("出库总数"), 100});
  cols.push_back({QStringLiteral("sumyu"), QStringLiteral("库存总数"), 100});
  return cols;
}

QStringList StockGroupNames(const Json& fkuset) {
  QStringList names{QStringLiteral("txt1")};
  try {
    for (const Json& item : ProductList(fkuset)) {
      const QString name = ItemName(item);
      // txt1 already leads the list, and number slots are values to total rather than fields to
      // group by.
      if (name == QLatin1String("txt1") || IsNumberSlot(name) || !IsStockMarked(item)) continue;
      if (!names.contains(name)) names << name;
    }
  } catch (const std::exception&) {
    // missing or damaged: the names read so far are used
  }
  return names;
}

StockTitles StockTitlesFor(const QString& fcase) {
  if (fcase == QLatin1String("quanbu"))
    return {QStringLiteral("总入库"), QStringLiteral("总出库"), QStringLiteral("当前库存")};
  return {QStringLiteral("入库"), QStringLiteral("出库"), QStringLiteral("出入差额")};
}

QStringList StockParams(const QString& fjzb, const QString& token, const QString& fcase, const QString& t,
                        const QStringList& names) {
  QString group = CommaText(names);
  // The request carries bare names separated by commas, so quotes around a name are taken out.
  group.remove(QLatin1Char('"'));
  return {QStringLiteral("s=xkus.gettongji"), QStringLiteral("fjzb=") + fjzb, QStringLiteral("token=") + token,
          QStringLiteral("fcase=") + fcase,   QStringLiteral("t=") + t,       QStringLiteral("xgroup=") + group};
}

Json StockRowsOf(const Json& list) {
  Json rows = Json::array();
  if (!list.is_array()) return rows;
  // Reads a quantity sent as text: " 12.5 " gives 12.5, while "abc", a missing member or a bare
  // JSON number gives 0.
  auto number = [](const Json& row, const char* key) {
    QString t = StringMember(row, key);
    if (!row.contains(key) || !row.at(key).is_string()) t = QStringLiteral("0");
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
  };
  for (const Json& e : list) {
    if (!e.is_object()) continue;
    Json row = e;
    // With sumrk "10" and sumck "3.5" the rest is 6.5. It replaces a "sumyu" the reply may have
    // brought, and is stored as text like the other two.
    const double rest = number(e, "sumrk") - number(e, "sumck");
    row.erase("sumyu");
    row["sumyu"] = toStd(FloatToText(rest));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<CheckLine> StockFieldLines(const Json& fkuset) {
  std::vector<CheckLine> lines;
  for (const Json& item : ProductList(fkuset)) {
    const QString name = ItemName(item);
    if (IsNumberSlot(name)) continue;
    if (!item.contains("title") || !item.at("title").is_string()) throw std::runtime_error("damaged field item");
    // The bracketed name at the end is the key by which ApplyStockFieldLines finds the line again,
    // so both must keep the same form.
    lines.push_back({toQ(item.at("title").get<std::string>()) + QStringLiteral(" (") + name + QLatin1Char(')'),
                     IsStockMarked(item)});
  }
  return lines;
}

void ApplyStockFieldLines(Json& fkuset, const std::vector<CheckLine>& lines) {
  // Checking first also matters because the non-const [] below would add a missing "stitles" to
  // the configuration.
  ProductList(fkuset);  // throws when missing
  for (Json& item : fkuset["stitles"]) {
    const QString name = ItemName(item);
    if (IsNumberSlot(name)) continue;
    // The brackets keep similar names apart: "(txt1)" does not occur in a line ending in
    // "(txt10)".
    const QString tag = QLatin1Char('(') + name + QLatin1Char(')');
    // An item without a matching line keeps the mark it had.
    for (const CheckLine& l : lines)
      if (l.text.contains(tag)) {
        item["iskucun"] = l.checked;
        break;
      }
    // Comes after the lines are applied, so unchecking txt1 in the dialog has no effect.
    if (name == QLatin1String("txt1")) item["iskucun"] = true;
  }
}
