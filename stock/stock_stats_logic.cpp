#include "stock_stats_logic.h"

#include <stdexcept>

#include "field_titles.h"
#include "format_float.h"

namespace {

bool IsNumberSlot(const QString& name) {
  return name == QLatin1String("txt4") || name == QLatin1String("txt5") || name == QLatin1String("txt6");
}

// A member that is a JSON string, else empty.
QString StringMember(const Json& obj, const char* key) {
  const auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? toQ(it->get<std::string>()) : QString();
}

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

// ---- statistics tabs ---------------------------------------------------------

StatGroup SplitGroupEntry(const QString& entry, bool trim) {
  // The name follows the last "-": field names never hold one, captions
  // may ("规格-型号-txt2").
  const int dash = int(entry.lastIndexOf(QLatin1Char('-')));
  StatGroup g;
  if (dash < 0) {
    g.caption = g.name = trim ? entry.trimmed() : entry;
  } else {
    g.caption = entry.left(dash);
    g.name = entry.mid(dash + 1);
    if (trim) {
      g.caption = g.caption.trimmed();
      g.name = g.name.trimmed();
    }
  }
  return g;
}

std::vector<StatGroup> StatGroupsOf(const QStringList& entries) {
  std::vector<StatGroup> out;
  for (const QString& e : entries) {
    StatGroup g = SplitGroupEntry(e.trimmed());
    if (g.name.isEmpty()) continue;
    if (g.caption.isEmpty()) g.caption = g.name;
    out.push_back(g);
  }
  return out;
}

QStringList StatTabEntries(const Json& tab) {
  QStringList out;
  if (!tab.is_object() || !tab.contains("groups")) return out;
  const Json& groups = tab.at("groups");
  if (!groups.is_array()) return out;
  for (const Json& e : groups) {
    QString t;
    if (e.is_string())
      t = toQ(e.get<std::string>());
    else if (!e.is_null() && !e.is_object() && !e.is_array())
      t = toQ(e.dump());
    t = t.trimmed();
    if (!t.isEmpty()) out << t;
  }
  return out;
}

const Json* StatTabList(const Json& fkuset, const QString& listKey) {
  if (!fkuset.is_object()) return nullptr;
  const auto it = fkuset.find(toStd(listKey));
  return it == fkuset.end() ? nullptr : &*it;
}

Json* StatTabList(Json& fkuset, const QString& listKey) {
  if (!fkuset.is_object()) return nullptr;
  const auto it = fkuset.find(toStd(listKey));
  return it == fkuset.end() ? nullptr : &*it;
}

QString CommaText(const QStringList& names) {
  QStringList out;
  for (const QString& n : names) {
    bool quote = n.isEmpty() && names.size() == 1;
    for (const QChar c : n)
      if (c.unicode() <= 0x20 || c == QLatin1Char(',') || c == QLatin1Char('"')) quote = true;
    if (quote) {
      QString q = n;
      q.replace(QLatin1String("\""), QLatin1String("\"\""));
      out << QLatin1Char('"') + q + QLatin1Char('"');
    } else {
      out << n;
    }
  }
  return out.join(QLatin1Char(','));
}

QStringList OfferedGroupFields(const Json& fkuset, const QString& listKey) {
  QStringList out{QStringLiteral("年月-yymm"), QStringLiteral("年度-yyyy"), QStringLiteral("日期-sdate"),
                  QStringLiteral("往来单位-scom")};
  if (!fkuset.is_object() || !fkuset.contains(toStd(listKey))) return out;
  const Json& list = fkuset.at(toStd(listKey));
  if (!list.is_array()) return out;
  for (const Json& item : list) {
    if (!item.is_object()) break;  // reading stops; what was added stays
    const auto vis = item.find("visible");
    if (vis != item.end() && vis->is_boolean() && !vis->get<bool>()) continue;
    const QString name = StringMember(item, "name"), title = StringMember(item, "title");
    if (name.isEmpty() || title.isEmpty() || IsNumberSlot(name)) continue;
    out << title + QLatin1Char('-') + name;
  }
  return out;
}

AddTabResult AddStatTab(Json& fkuset, const QString& listKey, const QString& title, const QStringList& groups) {
  if (!fkuset.is_object()) fkuset = Json::object();
  const std::string key = toStd(listKey);
  if (!fkuset.contains(key)) fkuset[key] = Json::array();
  Json& list = fkuset[key];
  if (!list.is_array()) throw std::runtime_error(toStd(listKey) + " is not an array");
  for (const Json& tab : list) {
    if (!tab.is_object() || !tab.contains("title") || !tab.at("title").is_string())
      throw std::runtime_error("damaged statistics tab");
    if (toQ(tab.at("title").get<std::string>()) == title) return AddTabResult::Duplicate;
  }
  Json tab = Json::object();
  tab["title"] = toStd(title);
  Json g = Json::array();
  for (const QString& e : groups) g.push_back(toStd(e));
  tab["groups"] = std::move(g);
  list.push_back(std::move(tab));
  return AddTabResult::Added;
}

bool DeleteStatTab(Json& fkuset, const QString& listKey, const QString& title) {
  Json* list = StatTabList(fkuset, listKey);
  if (!list || !list->is_array()) return false;
  for (size_t i = list->size(); i-- > 0;) {
    const Json& tab = (*list)[i];
    if (tab.is_object() && StringMember(tab, "title") == title && tab.contains("title")) {
      list->erase(i);
      return true;
    }
  }
  return false;
}

QStringList StatisticsParams(const StatRequest& r) {
  return {QStringLiteral("s=Xkuf.gettongji"),     QStringLiteral("xgroup=") + CommaText(r.names),
          QStringLiteral("sdate=") + r.sdate,     QStringLiteral("edate=") + r.edate,
          QStringLiteral("xlike=") + r.keyword.trimmed(), QStringLiteral("fjzb=") + r.fjzb,
          QStringLiteral("fs2z=") + r.kind,       QStringLiteral("token=") + r.token};
}

QStringList ConfigSaveParams(const Json& fkuset, const QString& fjzb, const QString& token, const QString& t,
                             int indent) {
  const QString mdata = toQ(indent > 0 ? fkuset.dump(indent) : fkuset.dump());
  QStringList p{QStringLiteral("s=Xzhangtao.mobupdate"), QStringLiteral("fjzb=") + fjzb,
                QStringLiteral("ftype=fkuset")};
  if (indent > 0)
    p << QStringLiteral("token=") + token << QStringLiteral("t=") + t << QStringLiteral("mdata=") + mdata;
  else
    p << QStringLiteral("mdata=") + mdata << QStringLiteral("token=") + token << QStringLiteral("t=") + t;
  return p;
}

// ---- stock on hand -----------------------------------------------------------

bool IsStockMarked(const Json& item) { return JsonFlag(item, "iskucun", false); }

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
        if (name == QLatin1String("txt1")) {
          item["iskucun"] = true;
          seenTxt1 = true;
        }
        if (IsStockMarked(item))
          cols.push_back({name, toQ(item.at("title").get<std::string>()), JsonWidth(item)});
      }
    } catch (const std::exception&) {
      // a damaged list: the columns read so far stay
    }
  }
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
      if (name == QLatin1String("txt1") || IsNumberSlot(name) || !IsStockMarked(item)) continue;
      if (!names.contains(name)) names << name;
    }
  } catch (const std::exception&) {
    // missing or damaged: the names read so far are used
  }
  return names;
}

StockTitles StockTitlesFor(const QString& fcase) {
  if (fcase == QLatin1String("quanbu")) return {QStringLiteral("总入库"), QStringLiteral("总出库"), QStringLiteral("当前库存")};
  return {QStringLiteral("入库"), QStringLiteral("出库"), QStringLiteral("出入差额")};
}

QStringList StockParams(const QString& fjzb, const QString& token, const QString& fcase, const QString& t,
                        const QStringList& names) {
  QString group = CommaText(names);
  group.remove(QLatin1Char('"'));
  return {QStringLiteral("s=xkus.gettongji"), QStringLiteral("fjzb=") + fjzb, QStringLiteral("token=") + token,
          QStringLiteral("fcase=") + fcase,    QStringLiteral("t=") + t,         QStringLiteral("xgroup=") + group};
}

Json StockRowsOf(const Json& list) {
  Json rows = Json::array();
  if (!list.is_array()) return rows;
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
    lines.push_back({toQ(item.at("title").get<std::string>()) + QStringLiteral(" (") + name + QLatin1Char(')'),
                     IsStockMarked(item)});
  }
  return lines;
}

void ApplyStockFieldLines(Json& fkuset, const std::vector<CheckLine>& lines) {
  ProductList(fkuset);  // throws when missing
  for (Json& item : fkuset["stitles"]) {
    const QString name = ItemName(item);
    if (IsNumberSlot(name)) continue;
    const QString tag = QLatin1Char('(') + name + QLatin1Char(')');
    for (const CheckLine& l : lines)
      if (l.text.contains(tag)) {
        item["iskucun"] = l.checked;
        break;
      }
    if (name == QLatin1String("txt1")) item["iskucun"] = true;
  }
}
