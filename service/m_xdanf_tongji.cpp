// Grouped totals of the ledger entries (table ledger_entries of
// m_xdanf.cpp): Xdanf.gettongji over the general ledger's incomes and
// expenses by the user's groupings, Xdanf.getkujzbtongji over a stock
// book's receipts or payments by one fixed grouping.
//
// Group keys come from the client; each must be one of a fixed set mapped
// to a fixed column expression here, so no client text ever reaches a
// statement. Sums are taken here, not in SQL: amounts are texts, and a
// text that is no number counts 0.
#include <QSqlQuery>
#include <map>

#include "api.h"
#include "stat_groups.h"
#include "stock_books.h"

namespace {

const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");

// Slots the keyword looks in (the date and the amount are no text).
QStringList KeywordSlots() {
  QStringList s{QStringLiteral("f2")};
  for (int i = 4; i <= 18; ++i) s << QStringLiteral("f%1").arg(i);
  s << QStringLiteral("f21") << QStringLiteral("f28");
  return s;
}

// Ledger group key -> column. The amount f3 is what is summed, not a group.
QString LedgerColumn(const QString& key) {
  if (key == QLatin1String("yymm")) return QStringLiteral("SUBSTR(f1, 1, 7)");
  if (key == QLatin1String("yyyy")) return QStringLiteral("SUBSTR(f1, 1, 4)");
  if (key == QLatin1String("f27") || key == QLatin1String("f1") || key == QLatin1String("f2")) return key;
  if (KeywordSlots().contains(key)) return key;
  return QString();
}

// The fixed groupings of the receipt and payment statistics.
QString ReceiptColumn(const QString& key) {
  if (key == QLatin1String("f2") || key == QLatin1String("f4") || key == QLatin1String("f5") ||
      key == QLatin1String("f6"))
    return key;
  if (key == QLatin1String("rq")) return QStringLiteral("f1");
  if (key == QLatin1String("yymm")) return QStringLiteral("SUBSTR(f1, 1, 7)");
  return QString();
}

double Amount(const QVariant& v) { return v.toDouble(); }

// The WHERE part shared by both methods: the account, the book, the types,
// the date range and the keyword.
QString Filter(ApiCall& call, const QString& fjzb, const QStringList& kinds, QVariantList& binds) {
  QStringList marks;
  for (int i = 0; i < kinds.size(); ++i) marks << QStringLiteral("?");
  QString where = QStringLiteral(" WHERE account_id = ? AND fjzb = ? AND f27 IN (") + marks.join(QStringLiteral(", ")) +
                  QLatin1Char(')');
  binds << call.user().accountId << fjzb;
  for (const QString& k : kinds) binds << k;
  const QString from = DateParam(call, QStringLiteral("sdate"));
  const QString to = DateParam(call, QStringLiteral("edate"));
  if (!from.isEmpty()) {
    where += QStringLiteral(" AND f1 >= ?");
    binds << from;
  }
  if (!to.isEmpty()) {
    where += QStringLiteral(" AND f1 <= ?");
    binds << to;
  }
  const QString like = call.value(QStringLiteral("xlike")).trimmed();
  if (!like.isEmpty()) {
    QStringList ors;
    for (const QString& c : KeywordSlots()) {
      ors << c + QStringLiteral(" LIKE ? ESCAPE '\\'");
      binds << LikeContains(like);
    }
    where += QStringLiteral(" AND (") + ors.join(QStringLiteral(" OR ")) + QLatin1Char(')');
  }
  return where;
}

QString SelectOf(const std::vector<Group>& groups) {
  QStringList cols;
  for (const Group& g : groups) cols << g.column;
  return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
         QStringLiteral(", f27, SUM(f3_n) FROM ledger_entries");
}

// Per group and type, summed by the database over the stored numbers.
QString GroupByOf(const std::vector<Group>& groups) { return GroupByFirstColumns(int(groups.size()) + 1); }

Json RowOf(const std::vector<Group>& groups, const QStringList& key) {
  Json row = Json::object();
  for (size_t i = 0; i < groups.size(); ++i) row[toStd(groups[i].name)] = toStd(key[int(i)]);
  return row;
}

// Xdanf.gettongji: per group of the general ledger's entries, "srmoney"
// (Σ incomes), "zcmoney" (Σ expenses, positive) and "yumoney" (their
// difference). Expenses are stored negative.
Json getTongji(ApiCall& call) {
  const QString fjzb = call.require(QStringLiteral("fjzb")).trimmed();
  RequireUsableBook(call, fjzb);
  const std::vector<Group> groups = GroupsOf(call, LedgerColumn);
  QVariantList binds;
  const QString sql = SelectOf(groups) + Filter(call, fjzb, {kIncome, kExpense}, binds) + GroupByOf(groups);

  struct Sums {
    double in = 0, out = 0;
  };
  std::map<QStringList, Sums> totals;  // ordered by the group values
  QSqlQuery q = call.db().exec(sql, binds);
  const int g = int(groups.size());
  while (q.next()) {
    QStringList key;
    for (int i = 0; i < g; ++i) key << q.value(i).toString();
    const double amount = Amount(q.value(g + 1));
    Sums& s = totals[key];
    if (q.value(g).toString() == kIncome) s.in += amount;
    else s.out += -amount;
  }
  Json list = Json::array();
  for (const auto& [key, s] : totals) {
    Json row = RowOf(groups, key);
    row["srmoney"] = s.in;
    row["zcmoney"] = s.out;
    row["yumoney"] = s.in - s.out;
    list.push_back(std::move(row));
  }
  return ApiOk(Json{{"list", std::move(list)}});
}

// Xdanf.getkujzbtongji: per group of a stock book's receipts ("xssr", no
// "fs2z") or payments ("fs2z=cgfk"), the total as "skmoney" or "fkmoney".
Json getKuTongji(ApiCall& call) {
  const QString fjzb = call.require(QStringLiteral("fjzb")).trimmed();
  RequireStockBook(call, fjzb);
  const QString fs2z = call.value(QStringLiteral("fs2z")).trimmed();
  if (!fs2z.isEmpty() && fs2z != QLatin1String("xssr") && fs2z != QLatin1String("cgfk"))
    throw ApiError(QStringLiteral("单据类型不正确：") + fs2z, QStringLiteral("400"));
  const bool payments = fs2z == QLatin1String("cgfk");
  const std::vector<Group> groups = GroupsOf(call, ReceiptColumn);
  if (groups.size() != 1) throw ApiError(QStringLiteral("只能按一个字段统计"), QStringLiteral("400"));
  QVariantList binds;
  const QString sql = SelectOf(groups) +
                      Filter(call, fjzb, {payments ? QStringLiteral("cgfk") : QStringLiteral("xssr")}, binds) +
                      GroupByOf(groups);

  std::map<QStringList, double> totals;
  QSqlQuery q = call.db().exec(sql, binds);
  while (q.next()) totals[{q.value(0).toString()}] += Amount(q.value(2));
  Json list = Json::array();
  for (const auto& [key, sum] : totals) {
    Json row = RowOf(groups, key);
    row[payments ? "fkmoney" : "skmoney"] = sum;
    list.push_back(std::move(row));
  }
  return ApiOk(Json{{"list", std::move(list)}});
}

}  // namespace

void RegisterXdanfTongjiMethods(MethodTable& t) {
  t.add(QStringLiteral("Xdanf.gettongji"), getTongji);
  t.add(QStringLiteral("Xdanf.getkujzbtongji"), getKuTongji);
}
