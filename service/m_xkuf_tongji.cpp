// Grouped totals of the stock notes: the statistics pages' Xkuf.gettongji
// and the stock on hand's xkus.gettongji, over the note tables of
// m_xkuf.cpp (kunote, kunote_row).
//
// Group names come from the client as comma text; each must be one of a
// fixed set, mapped to a fixed column expression here, so no client text
// ever reaches a statement. Only counted rows take part: trimmed txt1 and
// txt4 both non-empty. Texts that are no number count 0 in the sums.
#include <QDate>
#include <QSqlQuery>
#include <map>

#include "api.h"
#include "numeric_slots.h"
#include "stat_groups.h"
#include "stock_books.h"
#include "stock_notes.h"

namespace {

constexpr int kMaxGroups = 12;
constexpr int kRowSlots = 18;     // kunote_row txt1..txt18
constexpr int kHeaderSlots = 14;  // kunote f1..f14 (+ f28)

// Group name -> column expression over kunote n and kunote_row r.
QString StatisticsColumn(const QString& name) {
  if (name == QLatin1String("yymm")) return QStringLiteral("SUBSTR(n.f1, 1, 7)");
  if (name == QLatin1String("yyyy")) return QStringLiteral("SUBSTR(n.f1, 1, 4)");
  if (name == QLatin1String("sdate")) return QStringLiteral("n.f1");
  if (name == QLatin1String("scom")) return QStringLiteral("n.f2");
  for (int i = 1; i <= kRowSlots; ++i)
    if (name == QStringLiteral("txt%1").arg(i)) return QStringLiteral("r.txt%1").arg(i);
  for (int i = 1; i <= kHeaderSlots; ++i)
    if (name == QStringLiteral("f%1").arg(i)) return QStringLiteral("n.f%1").arg(i);
  if (name == QLatin1String("f28")) return QStringLiteral("n.f28");
  return QString();
}

// Stock on hand groups by product fields only.
QString StockColumn(const QString& name) {
  return name.startsWith(QLatin1String("txt")) ? StatisticsColumn(name) : QString();
}

}  // namespace

std::vector<Group> GroupsOf(ApiCall& call, QString (*columnOf)(const QString&)) {
  const QStringList names = ParseCommaText(call.require(QStringLiteral("xgroup")));
  std::vector<Group> groups;
  for (const QString& raw : names) {
    // The column comes from the trimmed key; the reply keeps the key as
    // sent, so the client finds it under the name it asked for.
    const QString col = columnOf(raw.trimmed());
    if (col.isEmpty()) throw ApiError(QStringLiteral("统计分组字段不正确：") + raw, QStringLiteral("400"));
    bool seen = false;
    for (const Group& g : groups) seen = seen || g.name == raw;
    if (!seen) groups.push_back({raw, col});
  }
  if (groups.empty()) throw ApiError(QStringLiteral("请至少选择一个分组字段"), QStringLiteral("400"));
  if (int(groups.size()) > kMaxGroups) throw ApiError(QStringLiteral("分组字段过多"), QStringLiteral("400"));
  return groups;
}

QString DateParam(ApiCall& call, const QString& key) {
  QString t = call.value(key).trimmed();
  if (t.isEmpty()) return t;
  t.replace(QLatin1Char('/'), QLatin1Char('-'));
  const QDate d = ReadDate(t);
  if (!d.isValid()) throw ApiError(QStringLiteral("日期格式不正确：") + t, QStringLiteral("400"));
  return d.toString(QStringLiteral("yyyy-MM-dd"));
}

namespace {

const char* kCountedRow = "TRIM(r.txt1) <> '' AND TRIM(r.txt4) <> ''";

QString SelectGroups(const std::vector<Group>& groups) {
  QStringList cols;
  for (const Group& g : groups) cols << g.column;
  return cols.join(QStringLiteral(", "));
}

// Xkuf.gettongji: one row per group of the counted rows of the book's notes
// of kind "fs2z" dated in range; "xnum" = Σ txt4, "xmoney" = Σ txt6.
Json getTongji(ApiCall& call) {
  const QString fjzb = StockBookOf(call);
  const QString kind = RequireNoteKind(call);
  const std::vector<Group> groups = GroupsOf(call, StatisticsColumn);
  const QString from = DateParam(call, QStringLiteral("sdate"));
  const QString to = DateParam(call, QStringLiteral("edate"));
  const QString like = call.value(QStringLiteral("xlike")).trimmed();

  QString sql = QStringLiteral("SELECT ") + SelectGroups(groups) +
                QStringLiteral(
                    ", SUM(r.txt4_n), SUM(r.txt6_n) FROM kunote n JOIN kunote_row r ON r.note_id = n.id "
                    "WHERE n.account_id = ? AND n.fjzb = ? AND n.ftype = ? AND ") +
                QLatin1String(kCountedRow);
  QVariantList binds{call.user().accountId, fjzb, kind};
  if (!from.isEmpty()) {
    sql += QStringLiteral(" AND n.f1 >= ?");
    binds << from;
  }
  if (!to.isEmpty()) {
    sql += QStringLiteral(" AND n.f1 <= ?");
    binds << to;
  }
  if (!like.isEmpty()) {
    // The keyword matches the note's counterpart and number or any
    // product field of the row.
    QStringList ors{QStringLiteral("n.f2"), QStringLiteral("n.f28")};
    for (int i = 1; i <= kRowSlots; ++i) ors << QStringLiteral("r.txt%1").arg(i);
    for (QString& c : ors) {
      c += QStringLiteral(" LIKE ? ESCAPE '\\'");
      binds << LikeContains(like);
    }
    sql += QStringLiteral(" AND (") + ors.join(QStringLiteral(" OR ")) + QLatin1Char(')');
  }

  struct Sums {
    double num = 0, money = 0;
  };
  std::map<QStringList, Sums> totals;  // ordered by the group values
  const int g = int(groups.size());
  QSqlQuery q = call.db().exec(sql + GroupByFirstColumns(g), binds);
  while (q.next()) {
    QStringList key;
    for (int i = 0; i < g; ++i) key << q.value(i).toString();
    Sums& s = totals[key];
    s.num += q.value(g).toDouble();
    s.money += q.value(g + 1).toDouble();
  }
  Json list = Json::array();
  for (const auto& [key, s] : totals) {
    Json row = Json::object();
    for (int i = 0; i < g; ++i) row[toStd(groups[size_t(i)].name)] = toStd(key[i]);
    row["xnum"] = s.num;
    row["xmoney"] = s.money;
    list.push_back(std::move(row));
  }
  return ApiOk(Json{{"list", std::move(list)}});
}

// The dates a period key covers, in the service's local date; empty
// bounds for "quanbu".
std::pair<QString, QString> PeriodOf(const QString& fcase) {
  const QDate today = QDate::currentDate();
  const QDate monthStart(today.year(), today.month(), 1);
  const QDate yearStart(today.year(), 1, 1);
  auto range = [](const QDate& a, const QDate& b) {
    return std::make_pair(a.toString(QStringLiteral("yyyy-MM-dd")), b.toString(QStringLiteral("yyyy-MM-dd")));
  };
  if (fcase == QLatin1String("jinri")) return range(today, today);
  if (fcase == QLatin1String("zuori")) return range(today.addDays(-1), today.addDays(-1));
  if (fcase == QLatin1String("benyue")) return range(monthStart, monthStart.addMonths(1).addDays(-1));
  if (fcase == QLatin1String("shangyue")) return range(monthStart.addMonths(-1), monthStart.addDays(-1));
  if (fcase == QLatin1String("bennian")) return range(yearStart, QDate(today.year(), 12, 31));
  if (fcase == QLatin1String("qunian")) return range(yearStart.addYears(-1), yearStart.addDays(-1));
  if (fcase == QLatin1String("quanbu")) return {};
  throw ApiError(QStringLiteral("统计期间不正确：") + fcase, QStringLiteral("400"));
}

// xkus.gettongji: stock on hand per product group over both kinds of the
// book's notes in the period; "sumrk"/"sumck" = Σ txt4 of inbound/outbound
// rows, as texts. A group seen in one kind only gets "0" for the other.
Json getStock(ApiCall& call) {
  const QString fjzb = call.require(QStringLiteral("fjzb"));
  RequireStockBook(call, fjzb);
  const auto [from, to] = PeriodOf(call.require(QStringLiteral("fcase")).trimmed());
  const std::vector<Group> groups = GroupsOf(call, StockColumn);

  QString sql = QStringLiteral("SELECT ") + SelectGroups(groups) +
                QStringLiteral(
                    ", n.ftype, SUM(r.txt4_n) FROM kunote n JOIN kunote_row r ON r.note_id = n.id "
                    "WHERE n.account_id = ? AND n.fjzb = ? AND n.ftype IN ('ck', 'rk') AND ") +
                QLatin1String(kCountedRow);
  QVariantList binds{call.user().accountId, fjzb};
  if (!from.isEmpty()) {
    sql += QStringLiteral(" AND n.f1 >= ? AND n.f1 <= ?");
    binds << from << to;
  }
  struct Sums {
    double in = 0, out = 0;
  };
  std::map<QStringList, Sums> totals;
  const int g = int(groups.size());
  QSqlQuery q = call.db().exec(sql + GroupByFirstColumns(g + 1), binds);
  while (q.next()) {
    QStringList key;
    for (int i = 0; i < g; ++i) key << q.value(i).toString();
    const double qty = q.value(g + 1).toDouble();
    Sums& s = totals[key];
    (q.value(g).toString() == QLatin1String("rk") ? s.in : s.out) += qty;
  }
  Json list = Json::array();
  for (const auto& [key, s] : totals) {
    Json row = Json::object();
    for (int i = 0; i < g; ++i) row[toStd(groups[size_t(i)].name)] = toStd(key[i]);
    row["sumrk"] = toStd(ShortNumber(s.in));
    row["sumck"] = toStd(ShortNumber(s.out));
    list.push_back(std::move(row));
  }
  return ApiOk(Json{{"list", std::move(list)}});
}

}  // namespace

void RegisterXkufTongjiMethods(MethodTable& t) {
  t.add(QStringLiteral("Xkuf.gettongji"), getTongji);
  t.add(QStringLiteral("xkus.gettongji"), getStock);
}
