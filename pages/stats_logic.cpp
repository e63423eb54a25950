/*
 * Keeps the user's statistics tabs inside the configuration JSON and builds the requests that use
 * them. StatTabEntries reads a tab's entries as text, StatGroupsOf splits them into caption and
 * name, and StatisticsParams sends only the names. AddStatTab and DeleteStatTab change the
 * configuration in memory, and ConfigSaveParams writes the whole of it into request lines, so it
 * has to be called after the change. Nothing here sends a request or keeps state between calls.
 */
#include "stats_logic.h"

#include <stdexcept>

bool IsNumberSlot(const QString& name) {
  return name == QLatin1String("txt4") || name == QLatin1String("txt5") || name == QLatin1String("txt6");
}

QString StringMember(const Json& obj, const char* key) {
  const auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? toQ(it->get<std::string>()) : QString();
}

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
    // An entry like "年月-" has no data name and is dropped, while "-yymm" survives with yymm as its
    // caption too.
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
    // Numbers and booleans are kept as their JSON text, so 5 becomes "5"; null, objects and arrays
    // leave t empty and are skipped.
    if (e.is_string()) t = toQ(e.get<std::string>());
    else if (!e.is_null() && !e.is_object() && !e.is_array()) t = toQ(e.dump());
    t = t.trimmed();
    if (!t.isEmpty()) out << t;
  }
  return out;
}

const Json* StatTabList(const Json& fkuset, const QString& listKey) {
  if (!fkuset.is_object()) return nullptr;
  const auto it = fkuset.find(toStd(listKey));
  // The element may be of any kind, so callers test is_array themselves. The pointer leads into
  // fkuset and holds only until that member is replaced or removed.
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
    // A lone empty name is written as "" so that it differs from an empty list. The names a b and
    // c"d become "a b","c""d".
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
    // Only a visible that is the boolean false hides an item; one that is missing or of another
    // kind leaves it on offer.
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
    // The append comes after the whole scan, so a throw or a duplicate leaves the existing tabs
    // untouched. The scan ends at the first equal title and does not look at the elements behind
    // it.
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
  // The index is unsigned, so it is tested before it is lowered: size 3 visits 2, 1, 0 and size 0
  // visits none.
  for (size_t i = list->size(); i-- > 0;) {
    const Json& tab = (*list)[i];
    // StringMember gives an empty text for a missing title, so contains keeps an empty title from
    // matching a tab that has none.
    if (tab.is_object() && StringMember(tab, "title") == title && tab.contains("title")) {
      list->erase(i);
      return true;
    }
  }
  return false;
}

QStringList StatisticsParams(const StatRequest& r) {
  return {QStringLiteral("s=Xkuf.gettongji"),
          QStringLiteral("xgroup=") + CommaText(r.names),
          QStringLiteral("sdate=") + r.sdate,
          QStringLiteral("edate=") + r.edate,
          QStringLiteral("xlike=") + r.keyword.trimmed(),
          QStringLiteral("fjzb=") + r.fjzb,
          QStringLiteral("fs2z=") + r.kind,
          QStringLiteral("token=") + r.token};
}

QStringList ConfigSaveParams(const Json& fkuset, const QString& fjzb, const QString& token, const QString& t,
                             int indent) {
  const QString mdata = toQ(indent > 0 ? fkuset.dump(indent) : fkuset.dump());
  QStringList p{QStringLiteral("s=Xzhangtao.mobupdate"), QStringLiteral("fjzb=") + fjzb,
                QStringLiteral("ftype=fkuset")};
  // indent picks both the formatting and the key order: 0 gives one line of JSON before the token,
  // 2 gives indented JSON after t.
  if (indent > 0) p << QStringLiteral("token=") + token << QStringLiteral("t=") + t << QStringLiteral("mdata=") + mdata;
  else p << QStringLiteral("mdata=") + mdata << QStringLiteral("token=") + token << QStringLiteral("t=") + t;
  return p;
}
