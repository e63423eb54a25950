// The paged list, the delete and the grouped totals of module bills, for
// both kinds: one-table bills (danone_bills of m_xdanone.cpp) and
// master/detail bills (the header and row tables of m_xdantwo.cpp).
//
// Nothing the client posts reaches a statement as text: slot names are
// checked against the kind's fixed lists, group keys map to fixed
// expressions, values are bound. Conditions ("xkey1"/"xkey2") and the
// totals are evaluated here on the rows of the module and date range, so
// a number compares as a number only when both sides are numbers.
#include <QDate>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <map>

#include "api.h"
#include "format_float.h"
#include "module_store.h"
#include "numeric_slots.h"
#include "stat_groups.h"
#include "stock_books.h"

namespace {

constexpr int kMaxPerPage = 200;
constexpr int kDefaultPerPage = 20;
constexpr int kMaxGroups = 24;

// Where the bills of a kind live.
struct BillKind {
  QString mtype;     // "one" / "two"
  QString table;     // header rows
  int headerSlots;   // f1..fN
  QString rowTable;  // detail rows ("" for one-table)
  QString rowKey;    // the row table's column naming its header row id
  int rowSlots;      // txt1..txtN
};

const BillKind kOne{QStringLiteral("one"), QStringLiteral("danone_bills"), 28, QString(), QString(), 0};
const BillKind kTwo{QStringLiteral("two"),         QStringLiteral("dantwo_bills"), 21,
                    QStringLiteral("dantwo_rows"), QStringLiteral("bill_id"),      21};

QStringList Names(const QString& prefix, int first, int last) {
  QStringList l;
  for (int i = first; i <= last; ++i) l << prefix + QString::number(i);
  return l;
}

ModuleInfo RequireKindModule(ApiCall& call, const BillKind& k, const QString& fjzb) {
  auto m = FindAccountModule(call.db(), call.user().accountId, fjzb);
  if (!m) throw ApiError(QStringLiteral("模块不存在"), QStringLiteral("404"));
  if (m->mtype != k.mtype)
    throw ApiError(
        k.mtype == QLatin1String("one") ? QStringLiteral("该模块不是单表模块") : QStringLiteral("该模块不是主从表模块"),
        QStringLiteral("400"));
  RequireModuleMember(call, m->musers);
  return *m;
}

// The project's one number reader: "nan", "inf" or an overflowing text is
// no number, so it never turns a total into nan.
bool NumberText(const QString& text, double* v) {
  bool ok = false;
  const double d = TextToFloat(text, &ok);
  if (ok && v) *v = d;
  return ok;
}
double NumberOr0(const QString& text) {
  double v = 0;
  return NumberText(text, &v) ? v : 0;
}

// One condition of the combined query.
struct Condition {
  QString field, op, value;
};

const QStringList kOperators{QStringLiteral("<>"), QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")};

// The list pages send "f3!*>!*100", the statistics pages "f3>!*100"; the
// value may itself hold "!*". Empty text: no condition.
std::optional<Condition> ConditionOf(const QString& text, bool listForm, const QStringList& fields) {
  if (text.isEmpty()) return std::nullopt;
  const QString sep = QStringLiteral("!*");
  Condition c;
  const qsizetype a = text.indexOf(sep);
  if (a < 0) throw ApiError(QStringLiteral("查询条件格式不正确"), QStringLiteral("400"));
  if (listForm) {
    const qsizetype b = text.indexOf(sep, a + 2);
    if (b < 0) throw ApiError(QStringLiteral("查询条件格式不正确"), QStringLiteral("400"));
    c.field = text.left(a);
    c.op = text.mid(a + 2, b - a - 2);
    c.value = text.mid(b + 2);
  } else {
    const QString head = text.left(a);
    c.value = text.mid(a + 2);
    for (const QString& op : kOperators)
      if (head.endsWith(op)) {
        c.op = op;
        c.field = head.left(head.size() - op.size());
        break;
      }
  }
  if (!fields.contains(c.field)) throw ApiError(QStringLiteral("查询字段不正确：") + c.field, QStringLiteral("400"));
  if (!kOperators.contains(c.op)) throw ApiError(QStringLiteral("查询条件不正确：") + c.op, QStringLiteral("400"));
  return c;
}

bool Matches(const Condition& c, const QString& cell) {
  double a = 0, b = 0;
  int cmp;
  if (NumberText(cell, &a) && NumberText(c.value, &b)) cmp = a < b ? -1 : (a > b ? 1 : 0);
  else cmp = cell.compare(c.value);
  if (c.op == QLatin1String("=")) return cmp == 0;
  if (c.op == QLatin1String("<>")) return cmp != 0;
  if (c.op == QLatin1String(">")) return cmp > 0;
  return cmp < 0;
}

// A fetched bill (or, for detail statistics, a detail row with its header):
// column name -> text.
using Record = std::map<QString, QString>;

// The request's filter: module, dates on the header's f1, keyword over the
// searched columns, up to two conditions.
struct BillFilter {
  QString sdate, edate, like;
  std::vector<Condition> conds;
};

BillFilter FilterOf(ApiCall& call, bool listForm, const QStringList& condFields) {
  BillFilter f;
  f.sdate = DateParam(call, QStringLiteral("sdate"));
  f.edate = DateParam(call, QStringLiteral("edate"));
  f.like = call.value(QStringLiteral("xlike")).trimmed();
  for (const QString& key : {QStringLiteral("xkey1"), QStringLiteral("xkey2")})
    if (auto c = ConditionOf(call.value(key), listForm, condFields)) f.conds.push_back(*c);
  return f;
}

// Rows of the module in the date range (h = header alias, r = row alias
// when withRows), keyword matched in SQL over likeColumns, conditions
// applied here. Columns come from the caller's fixed lists.
std::vector<Record> FetchRecords(ApiCall& call, const BillKind& k, const QString& mjzb, const BillFilter& f,
                                 const QStringList& columns, const QStringList& likeColumns, bool withRows,
                                 bool ascending) {
  QString from = k.table + QStringLiteral(" h");
  if (withRows) from += QStringLiteral(" JOIN %1 r ON r.%2 = h.id").arg(k.rowTable, k.rowKey);
  QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from +
                QStringLiteral(" WHERE h.account_id = ? AND h.fjzb = ?");
  QVariantList binds{call.user().accountId, mjzb};
  if (!f.sdate.isEmpty()) {
    sql += QStringLiteral(" AND h.f1 >= ?");
    binds << f.sdate;
  }
  if (!f.edate.isEmpty()) {
    sql += QStringLiteral(" AND h.f1 <= ?");
    binds << f.edate;
  }
  if (!f.like.isEmpty()) {
    QStringList ors;
    for (const QString& c : likeColumns) {
      ors << c + QStringLiteral(" LIKE ? ESCAPE '\\'");
      binds << LikeContains(f.like);
    }
    sql += QStringLiteral(" AND (") + ors.join(QStringLiteral(" OR ")) + QLatin1Char(')');
  }
  const QString dir = ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
  sql += QStringLiteral(" ORDER BY h.f1") + dir + QStringLiteral(", h.id") + dir;
  if (withRows) sql += QStringLiteral(", r.rowno");
  std::vector<Record> out;
  QSqlQuery q = call.db().exec(sql, binds);
  // Result names: "h.f3" -> "f3", "r.txt2" -> "txt2".
  QStringList names;
  for (const QString& c : columns) names << c.mid(c.indexOf(QLatin1Char('.')) + 1);
  while (q.next()) {
    Record rec;
    for (int i = 0; i < names.size(); ++i) rec[names[i]] = q.value(i).toString();
    bool keep = true;
    for (const Condition& c : f.conds) keep = keep && Matches(c, rec[c.field]);
    if (keep) out.push_back(std::move(rec));
  }
  return out;
}

QStringList Qualified(const QString& alias, const QStringList& names) {
  QStringList l;
  for (const QString& n : names) l << alias + QLatin1Char('.') + n;
  return l;
}

// ---- paged list --------------------------------------------------------------

Json DanfPage(ApiCall& call, const BillKind& k) {
  const ModuleInfo m = RequireKindModule(call, k, call.require(QStringLiteral("fjzb")));
  const QStringList slotNames = Names(QStringLiteral("f"), 1, k.headerSlots);
  QStringList condFields = slotNames;
  condFields << QStringLiteral("fname");
  const BillFilter f = FilterOf(call, true, condFields);
  QStringList likeCols = Qualified(QStringLiteral("h"), slotNames);
  likeCols << QStringLiteral("h.fname") << QStringLiteral("h.fno");
  QStringList cols{QStringLiteral("h.id"), QStringLiteral("h.fuser"), QStringLiteral("h.fname"),
                   QStringLiteral("h.fno")};
  cols += Qualified(QStringLiteral("h"), slotNames);
  const QString sort = call.value(QStringLiteral("xsort")).trimmed();
  const std::vector<Record> all = FetchRecords(call, k, m.mjzb, f, cols, likeCols, false, sort == QLatin1String("1"));

  bool ok = false;
  int perpage = call.value(QStringLiteral("perpage")).trimmed().toInt(&ok);
  perpage = ok ? std::clamp(perpage, 1, kMaxPerPage) : kDefaultPerPage;
  const int pages = int((qint64(all.size()) + perpage - 1) / perpage);
  int page = call.value(QStringLiteral("page")).trimmed().toInt(&ok);
  page = std::clamp(ok ? page : 1, 1, std::max(pages, 1));

  // The total of one whitelisted slot over every match, not only the page.
  const QString xsum = call.value(QStringLiteral("xsum")).trimmed();
  QString total = QStringLiteral("0");
  if (!xsum.isEmpty() && xsum != QLatin1String("0")) {
    if (!slotNames.contains(xsum)) throw ApiError(QStringLiteral("合计列不正确：") + xsum, QStringLiteral("400"));
    double s = 0;
    for (const Record& r : all) s += NumberOr0(r.at(xsum));
    total = ShortNumber(s);
  }
  Json items = Json::array();
  const size_t first = size_t(page - 1) * size_t(perpage);
  for (size_t i = first; i < all.size() && i < first + size_t(perpage); ++i) {
    const Record& r = all[i];
    Json row = Json::object();
    row["id"] = r.at(QStringLiteral("id")).toLongLong();
    for (const char* key : {"fuser", "fname", "fno"}) row[key] = toStd(r.at(QLatin1String(key)));
    for (const QString& s : slotNames) row[toStd(s)] = toStd(r.at(s));
    items.push_back(std::move(row));
  }
  return ApiOk(Json{{"page", toStd(QString::number(page))},
                    {"xnum", toStd(QString::number(pages))},
                    {"xsum", toStd(total)},
                    {"items", std::move(items)}});
}

Json DanDelete(ApiCall& call, const BillKind& k) {
  const ModuleInfo m = RequireKindModule(call, k, call.require(QStringLiteral("fjzb")));
  RequireStockRight(call, QStringLiteral("2"));
  const QString fno = call.require(QStringLiteral("id")).trimmed();
  QSqlQuery q = call.db().exec(
      QStringLiteral("SELECT id, fuser FROM %1 WHERE account_id = ? AND fjzb = ? AND fno = ?").arg(k.table),
      {call.user().accountId, m.mjzb, fno});
  if (fno.isEmpty() || !q.next()) throw ApiError(QStringLiteral("单据不存在"), QStringLiteral("404"));
  const qint64 id = q.value(0).toLongLong();
  if (!call.user().isAdmin() && q.value(1).toString().compare(call.user().suser, Qt::CaseInsensitive) != 0)
    throw ApiError(QStringLiteral("只有管理员才能修改、删除他人记账"), QStringLiteral("403"));
  call.db().transaction([&] {
    if (!k.rowTable.isEmpty())
      call.db().exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(k.rowTable, k.rowKey), {id});
    call.db().exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(k.table), {id});
  });
  return ApiOk(Json::object(), QStringLiteral("delok"));
}

// ---- grouped totals ----------------------------------------------------------

// A group key of a selection, mapped to the record column it reads and
// the number of leading characters it keeps (0: all).
struct GroupKey {
  QString column;
  int prefix = 0;
};

std::optional<GroupKey> GroupKeyOf(const QString& key, const QStringList& slotNames) {
  if (key == QLatin1String("f1")) return GroupKey{QStringLiteral("f1"), 0};
  if (key == QLatin1String("DATE_FORMAT(f1,'%Y-%m')")) return GroupKey{QStringLiteral("f1"), 7};
  if (key == QLatin1String("DATE_FORMAT(f1,'%Y')")) return GroupKey{QStringLiteral("f1"), 4};
  if (slotNames.contains(key)) return GroupKey{key, 0};
  return std::nullopt;
}

// Member names of the result rows: the captions, made distinct so that no
// member is lost when a group and a sum caption coincide.
QStringList DistinctNames(const QStringList& captions) {
  QStringList out;
  for (const QString& c : captions) {
    QString n = c;
    for (int i = 2; out.contains(n); ++i) n = c + QString::number(i);
    out << n;
  }
  return out;
}

Json Chart(ApiCall& call, const BillKind& k, bool detail) {
  const ModuleInfo m = RequireKindModule(call, k, call.require(QStringLiteral("fjzb")));
  const Json sel = ParseJsonParam(call, QStringLiteral("xgroup"));
  if (!sel.is_object()) throw ApiError(QStringLiteral("统计设置必须是JSON对象"), QStringLiteral("400"));
  const Json group = sel.value("group", Json());
  const Json sum = sel.value("sum", Json::object());
  if (!group.is_object() || group.empty())
    throw ApiError(QStringLiteral("请至少选择一项分组列！"), QStringLiteral("400"));
  if (!sum.is_object()) throw ApiError(QStringLiteral("求和列不正确"), QStringLiteral("400"));

  const QStringList header = Names(QStringLiteral("f"), 1, k.headerSlots);
  const QStringList rows = Names(QStringLiteral("txt"), 1, k.rowSlots);
  QStringList groupSlots = header.mid(1);
  if (detail) groupSlots += rows;
  const QStringList sumSlots = detail ? rows : header.mid(1);

  std::vector<GroupKey> keys;
  QStringList sums, captions;
  for (auto it = group.begin(); it != group.end(); ++it) {
    const auto g = GroupKeyOf(toQ(it.key()), groupSlots);
    if (!g) throw ApiError(QStringLiteral("统计分组字段不正确：") + toQ(it.key()), QStringLiteral("400"));
    keys.push_back(*g);
    captions << JsonMemberText(it.value(), toQ(it.key()));
  }
  for (auto it = sum.begin(); it != sum.end(); ++it) {
    const QString s = toQ(it.key());
    if (!sumSlots.contains(s)) throw ApiError(QStringLiteral("统计求和字段不正确：") + s, QStringLiteral("400"));
    sums << s;
    captions << JsonMemberText(it.value(), s);
  }
  if (int(keys.size()) + int(sums.size()) > kMaxGroups)
    throw ApiError(QStringLiteral("统计列过多"), QStringLiteral("400"));
  const QStringList names = DistinctNames(captions);

  QStringList condFields = header;
  condFields << QStringLiteral("fname");
  if (detail) condFields += rows;
  const BillFilter f = FilterOf(call, false, condFields);
  QStringList cols = Qualified(QStringLiteral("h"), header);
  cols << QStringLiteral("h.fname");
  QStringList likeCols = Qualified(QStringLiteral("h"), header);
  likeCols << QStringLiteral("h.fname") << QStringLiteral("h.fno");
  if (detail) {
    cols += Qualified(QStringLiteral("r"), rows);
    likeCols += Qualified(QStringLiteral("r"), rows);
  }
  const std::vector<Record> recs = FetchRecords(call, k, m.mjzb, f, cols, likeCols, detail, true);

  std::map<QStringList, std::vector<double>> totals;  // ordered by the group tuple
  for (const Record& r : recs) {
    QStringList tuple;
    for (const GroupKey& g : keys) {
      const QString v = r.at(g.column);
      tuple << (g.prefix > 0 ? v.left(g.prefix) : v);
    }
    std::vector<double>& t = totals[tuple];
    t.resize(size_t(sums.size()));
    for (int i = 0; i < sums.size(); ++i) t[size_t(i)] += NumberOr0(r.at(sums[i]));
  }
  Json items = Json::array();
  const int g = int(keys.size());
  for (const auto& [tuple, t] : totals) {
    Json row = Json::object();
    for (int i = 0; i < g; ++i) row[toStd(names[i])] = toStd(tuple[i]);
    for (int i = 0; i < sums.size(); ++i) row[toStd(names[g + i])] = toStd(ShortNumber(t[size_t(i)]));
    items.push_back(std::move(row));
  }
  return ApiOk(Json{{"items", std::move(items)}});
}

}  // namespace

void RegisterXmoduleStatsMethods(MethodTable& t) {
  t.add(QStringLiteral("Xdanone.getDanfpage"), [](ApiCall& c) { return DanfPage(c, kOne); });
  t.add(QStringLiteral("Xdanone.dandelete"), [](ApiCall& c) { return DanDelete(c, kOne); });
  t.add(QStringLiteral("Xdanone.getchart"), [](ApiCall& c) { return Chart(c, kOne, false); });
  t.add(QStringLiteral("Xdantwo.getDanfpage"), [](ApiCall& c) { return DanfPage(c, kTwo); });
  t.add(QStringLiteral("Xdantwo.dandelete"), [](ApiCall& c) { return DanDelete(c, kTwo); });
  t.add(QStringLiteral("Xdantwo.getchart"), [](ApiCall& c) { return Chart(c, kTwo, false); });
  t.add(QStringLiteral("Xdantwo.getchartsub"), [](ApiCall& c) { return Chart(c, kTwo, true); });
}
