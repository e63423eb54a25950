/*
 * Converts field-title lists between the JSON array of a book configuration, FieldTitle values and
 * the text rows of the configuration grid. Reading fills gaps with defaults instead of failing, so
 * a damaged entry still yields a usable field. StockBookConfig holds the whole configuration
 * object and swaps single lists in it; its kindOf decides by key whether "iskucun" applies. For an
 * edit, list() feeds FieldGridRows, and BuildFieldTitleList turns the rows back into a list for
 * setList().
 */
#include "field_titles.h"

#include "data_grid.h"

// Fractions are cut off, so 99.9 gives 99. The text " 80 " gives 80, but "80px" gives def. No
// range is applied here.
int JsonWidth(const Json& item, int def) {
  if (!item.is_object()) return def;
  auto it = item.find("width");
  if (it == item.end()) return def;
  if (it->is_number_integer() || it->is_number_unsigned()) return int(it->get<qint64>());
  if (it->is_number_float()) return int(it->get<double>());
  if (it->is_string()) {
    bool ok = false;
    const int w = toQ(it->get<std::string>()).trimmed().toInt(&ok);
    return ok ? w : def;
  }
  return def;
}

QString JsonText(const Json& item, const char* key, const QString& def) {
  if (!item.is_object()) return def;
  auto it = item.find(key);
  // A number is not turned into text but gives def, while an empty string that is present is
  // returned as it is.
  if (it == item.end() || !it->is_string()) return def;
  return toQ(it->get<std::string>());
}

QString FieldTitleList::defaultName(FieldListKind kind, int n) {
  return (kind == FieldListKind::Product ? QStringLiteral("txt") : QStringLiteral("f_txt")) + QString::number(n);
}

FieldTitleList FieldTitleList::fromJson(const Json& arr, FieldListKind kind) {
  FieldTitleList list(kind);
  if (!arr.is_array()) return list;
  int n = 0;
  for (const Json& e : arr) {
    // Counts broken elements too, so defaults follow the real position: a third element without a
    // name becomes "txt3" in a product list and "f_txt3" in a header list.
    ++n;
    FieldTitle f;
    f.name = JsonText(e, "name", defaultName(kind, n));
    f.title = JsonText(e, "title", defaultTitle(n));
    f.oldname = JsonText(e, "oldname");
    f.visible = JsonFlag(e, "visible", true);
    f.width = JsonWidth(e);
    f.isheji = JsonFlag(e, "isheji", false);
    f.iskucun = kind == FieldListKind::Product && JsonFlag(e, "iskucun", false);
    list.items_.push_back(std::move(f));
  }
  return list;
}

Json FieldTitleList::toJson() const {
  Json arr = Json::array();
  for (const FieldTitle& f : items_) {
    Json o = Json::object();
    o["title"] = toStd(f.title);
    o["name"] = toStd(f.name);
    o["visible"] = f.visible;
    o["width"] = f.width;
    o["isheji"] = f.isheji;
    o["oldname"] = toStd(f.oldname);
    if (kind_ == FieldListKind::Product) o["iskucun"] = f.iskucun;
    arr.push_back(std::move(o));
  }
  return arr;
}

// The match is exact and case-sensitive, and the first of several equal names wins. The pointer
// stays valid only until the list's items are changed or the list is destroyed.
const FieldTitle* FieldTitleList::find(const QString& name) const {
  for (const FieldTitle& f : items_)
    if (f.name == name) return &f;
  return nullptr;
}

bool StockBookConfig::parse(const QString& text, StockBookConfig& out, QString* err) {
  Json j = parseJsonLenient(text.toStdString());
  if (!j.is_object()) {
    // out is left untouched on failure, so the caller keeps its previous configuration.
    if (err) *err = QStringLiteral("库存配置不是有效的JSON对象");
    return false;
  }
  out.obj_ = std::move(j);
  return true;
}

bool StockBookConfig::hasList(const QString& key) const {
  if (!obj_.is_object()) return false;
  auto it = obj_.find(toStd(key));
  return it != obj_.end() && it->is_array();
}

FieldTitleList StockBookConfig::list(const QString& key) const {
  // The empty list still carries the kind for its key, so fields added to it later are written
  // with or without "iskucun" correctly.
  if (!hasList(key)) return FieldTitleList(kindOf(key));
  return FieldTitleList::fromJson(obj_.at(toStd(key)), kindOf(key));
}

void StockBookConfig::setList(const QString& key, const FieldTitleList& list) {
  // A value that is not an object is replaced by a new one, and its former content is lost.
  if (!obj_.is_object()) obj_ = Json::object();
  // Without the erase, an existing member would keep its old place instead of moving to the end.
  obj_.erase(toStd(key));
  obj_[toStd(key)] = list.toJson();
}

FieldTitleList SessionFieldList(const Json& fkuset, const QString& key) {
  const FieldListKind kind = StockBookConfig::kindOf(key);
  if (!fkuset.is_object()) return FieldTitleList(kind);
  auto it = fkuset.find(toStd(key));
  if (it == fkuset.end()) return FieldTitleList(kind);
  return FieldTitleList::fromJson(*it, kind);
}

QStringList MakeTitlesUnique(const QStringList& titles) {
  QStringList out;
  out.reserve(titles.size());
  // Compares with the rows already written, so the earlier holder of a title keeps it and the
  // later one is renamed.
  auto taken = [&out](const QString& t) {
    for (const QString& e : out)
      if (e.compare(t, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  for (int r = 1; r <= titles.size(); ++r) {
    QString t = titles.at(r - 1).trimmed();
    if (t.isEmpty()) t = FieldTitleList::defaultTitle(r);
    if (taken(t)) {
      // Both comparisons ignore case, so "A", "a2", "A" never yields two "A2".
      int k = 2;
      while (taken(t + QString::number(k))) ++k;
      t += QString::number(k);
    }
    out << t;
  }
  return out;
}

static bool CellChecked(const QString& s) { return s == QLatin1String("1"); }

bool FieldWidthOutOfRange(const QString& cell) {
  bool ok = false;
  const int w = cell.trimmed().toInt(&ok);
  // 9 and 2001 give true, 10 and 2000 give false, and so does "abc".
  return ok && (w < kMinFieldWidth || w > kMaxFieldWidth);
}

FieldTitleList BuildFieldTitleList(const std::vector<FieldGridRow>& rows, FieldListKind kind) {
  FieldTitleList list(kind);
  int r = 0;
  for (const FieldGridRow& row : rows) {
    ++r;
    FieldTitle f;
    f.title = row.title.trimmed();
    if (f.title.isEmpty()) f.title = FieldTitleList::defaultTitle(r);
    f.name = row.name.trimmed();
    if (f.name.isEmpty()) f.name = QStringLiteral("txt") + QString::number(r);
    f.visible = CellChecked(row.visible);
    bool ok = false;
    f.width = row.width.trimmed().toInt(&ok);
    // toInt leaves 0 on failure, which would store a field without width. Numbers are kept even
    // when out of range, so FieldWidthOutOfRange has to be asked separately.
    if (!ok) f.width = 120;
    f.isheji = CellChecked(row.isheji);
    f.oldname = row.oldname;
    f.iskucun = kind == FieldListKind::Product && CellChecked(row.iskucun);
    list.items().push_back(std::move(f));
  }
  return list;
}

std::vector<FieldGridRow> FieldGridRows(const FieldTitleList& list) {
  std::vector<FieldGridRow> rows;
  for (const FieldTitle& f : list.items()) {
    FieldGridRow r;
    r.oldname = f.oldname;
    r.title = f.title;
    // The texts "1" and "0" are what CellChecked reads back; any other text would count as
    // unticked.
    r.visible = f.visible ? QStringLiteral("1") : QStringLiteral("0");
    r.width = QString::number(f.width);
    r.isheji = f.isheji ? QStringLiteral("1") : QStringLiteral("0");
    r.name = f.name;
    r.iskucun = f.iskucun ? QStringLiteral("1") : QStringLiteral("0");
    rows.push_back(std::move(r));
  }
  return rows;
}
