// The paged reads of the stock notes (note list, detail list, arrears) and
// the note delete, over the note tables of m_xkuf.cpp (kunote, kunote_row,
// ledger_entries).
//
// Common to the pages: "page" is clamped to 1..pages and echoed, "perpage"
// to 1..200 (20 when not a number), "xnum" is the page count (0 when
// nothing matches) and "xsum" the total over every match, not only the
// page. Dates are compared as "yyyy-mm-dd" texts, both ends inclusive; an
// empty end means no bound. "xlike" is a literal substring.
#include <QDate>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

#include "api.h"
#include "numeric_slots.h"
#include "paging.h"
#include "stat_groups.h"
#include "stock_books.h"
#include "stock_notes.h"

namespace {

// "0"/"1" (empty counts as "0"); anything else is refused.
bool FlagOf(ApiCall& call, const QString& key) {
  const QString v = call.value(key).trimmed();
  if (v.isEmpty() || v == QLatin1String("0")) return false;
  if (v == QLatin1String("1")) return true;
  throw ApiError(QStringLiteral("参数%1不正确：").arg(key) + v, QStringLiteral("400"));
}

double Cents(double v) { return std::round(v * 100.0) / 100.0; }

// The stored number of an amount slot ("f3" -> "f3_n", numeric_slots.h).
QString AmountSql(const QString& column) { return NumericColumnOf(column); }

// WHERE text and binds shared by the page, its count and its total.
struct Filter {
  QString where;
  QVariantList binds;
  void add(const QString& cond, const QVariantList& b = {}) {
    where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + cond;
    binds += b;
  }
  // One of columns contains the keyword.
  void addLike(const QString& keyword, const QStringList& columns) {
    if (keyword.isEmpty()) return;
    QStringList ors;
    QVariantList b;
    for (const QString& c : columns) {
      ors << c + QStringLiteral(" LIKE ? ESCAPE '\\'");
      b << LikeContains(keyword);
    }
    add(QLatin1Char('(') + ors.join(QStringLiteral(" OR ")) + QLatin1Char(')'), b);
  }
  void addRange(const QString& column, const QString& from, const QString& to) {
    if (!from.isEmpty()) add(column + QStringLiteral(" >= ?"), {from});
    if (!to.isEmpty()) add(column + QStringLiteral(" <= ?"), {to});
  }
};

QStringList Slots(const QString& prefix, int first, int last) {
  QStringList l;
  for (int i = first; i <= last; ++i) l << prefix + QString::number(i);
  return l;
}

// The notes of the book, kind and range the request names.
Filter NoteFilter(ApiCall& call, const QString& alias) {
  const QString p = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
  Filter f;
  f.add(p + QStringLiteral("account_id = ?"), {call.user().accountId});
  f.add(p + QStringLiteral("fjzb = ?"), {StockBookOf(call)});
  f.add(p + QStringLiteral("ftype = ?"), {RequireNoteKind(call)});
  f.addRange(p + QStringLiteral("f1"), DateParam(call, QStringLiteral("sdate")),
             DateParam(call, QStringLiteral("edate")));
  return f;
}

QString OrderOf(ApiCall& call, const QString& date, const QString& id) {
  const QString dir = FlagOf(call, QStringLiteral("xsort")) ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
  return QStringLiteral(" ORDER BY ") + date + dir + QStringLiteral(", ") + id + dir;
}

Json PageReply(const Paging& p, int pages, double sum, const char* listKey, Json rows) {
  Json members = Json::object();
  members["page"] = p.page;
  members["xnum"] = pages;
  members["xsum"] = Cents(sum);
  members[listKey] = std::move(rows);
  return ApiOk(members);
}

// ---- Xkuf.getDanfPage ------------------------------------------------------

Json getDanfPage(ApiCall& call) {
  Paging p = PagingOf(call);
  Filter f = NoteFilter(call, QString());
  const QStringList header = Slots(QStringLiteral("f"), 1, 14) << QStringLiteral("f28");
  f.addLike(call.value(QStringLiteral("xlike")), QStringList(header) << QStringLiteral("fuser"));
  const QString order = OrderOf(call, QStringLiteral("f1"), QStringLiteral("id"));

  QSqlQuery t = call.db().exec(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(") + AmountSql(QStringLiteral("f3")) +
                                   QStringLiteral("), 0) FROM kunote") + f.where,
                               f.binds);
  const qint64 count = t.next() ? t.value(0).toLongLong() : 0;
  const double sum = count ? t.value(1).toDouble() : 0;
  const int pages = ClampPage(p, count);

  QSqlQuery q = call.db().exec(QStringLiteral("SELECT id, fno, fuser, ") + header.join(QStringLiteral(", ")) +
                                   QStringLiteral(" FROM kunote") + f.where + order + PageLimitSql(p),
                               f.binds);
  Json items = Json::array();
  while (q.next()) {
    Json row = Json::object();
    row["id"] = q.value(0).toLongLong();
    row["f27"] = "";
    row["fno"] = toStd(q.value(1).toString());
    for (int i = 0; i < header.size(); ++i) {
      if (header[i] == QLatin1String("f28")) {
        row["f15"] = "";
        row["f16"] = "";
      }
      row[toStd(header[i])] = toStd(q.value(3 + i).toString());
    }
    row["fuser"] = toStd(q.value(2).toString());
    items.push_back(std::move(row));
  }
  return PageReply(p, pages, sum, "items", std::move(items));
}

// ---- Xkuf.delete -------------------------------------------------------------

Json noteDelete(ApiCall& call) {
  const QString fjzb = StockBookOf(call);
  const QString fno = call.require(QStringLiteral("fno")).trimmed();
  if (fno.isEmpty()) throw ApiError(QStringLiteral("未指定单据"), QStringLiteral("400"));
  QSqlQuery q =
      call.db().exec(QStringLiteral("SELECT id, fuser FROM kunote WHERE account_id = ? AND fjzb = ? AND fno = ?"),
                     {call.user().accountId, fjzb, fno});
  if (!q.next()) throw ApiError(QStringLiteral("单据不存在或已被删除"), QStringLiteral("404"));
  const qint64 id = q.value(0).toLongLong();
  const SessionInfo& s = call.user();
  // The owner rule comes first, as on the list page.
  if (!s.isAdmin() && q.value(1).toString() != s.suser)
    throw ApiError(QStringLiteral("只有管理员才可以【修改/删除】他人记账！"), QStringLiteral("403"));
  RequireStockRight(call, QStringLiteral("2"));
  call.db().transaction([&] {
    call.db().exec(QStringLiteral("DELETE FROM kunote_row WHERE note_id = ?"), {id});
    call.db().exec(QStringLiteral("DELETE FROM kunote WHERE id = ?"), {id});
  });
  return ApiOk(Json::object(), QStringLiteral("删除成功"));
}

// ---- Xkuf.getDanspage --------------------------------------------------------

Json getDansPage(ApiCall& call) {
  Paging p = PagingOf(call);
  Filter f = NoteFilter(call, QStringLiteral("n"));
  QStringList rowSlots;
  for (const QString& s : Slots(QStringLiteral("txt"), 1, 18)) rowSlots << QStringLiteral("r.") + s;
  f.addLike(call.value(QStringLiteral("xlike")), QStringList(rowSlots)
                                                     << QStringLiteral("n.f2") << QStringLiteral("n.f28"));
  const QString from = QStringLiteral(" FROM kunote_row r JOIN kunote n ON n.id = r.note_id");
  const QString order =
      OrderOf(call, QStringLiteral("n.f1"), QStringLiteral("n.id")) + QStringLiteral(", r.rowno ASC, r.id ASC");

  // Without a keyword every line of the matching notes counts: their
  // stored line counts and totals give the figures from the note index.
  const bool allLines = call.value(QStringLiteral("xlike")).isEmpty();
  const Filter notes = allLines ? NoteFilter(call, QString()) : Filter();
  QSqlQuery t = allLines
                    ? call.db().exec(QStringLiteral("SELECT COALESCE(SUM(rows_n), 0), COALESCE(SUM(rows_txt6_n), 0) "
                                                    "FROM kunote") +
                                         notes.where,
                                     notes.binds)
                    : call.db().exec(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(") +
                                         AmountSql(QStringLiteral("r.txt6")) + QStringLiteral("), 0)") + from + f.where,
                                     f.binds);
  const qint64 count = t.next() ? t.value(0).toLongLong() : 0;
  const double sum = count ? t.value(1).toDouble() : 0;
  const int pages = ClampPage(p, count);

  QSqlQuery q = call.db().exec(QStringLiteral("SELECT r.id, n.f2, n.fno, n.f1, n.f28, n.fuser, ") +
                                   rowSlots.join(QStringLiteral(", ")) + from + f.where + order + PageLimitSql(p),
                               f.binds);
  Json list = Json::array();
  while (q.next()) {
    Json row = Json::object();
    row["id"] = q.value(0).toLongLong();
    row["scom"] = toStd(q.value(1).toString());
    row["mfno"] = toStd(q.value(2).toString());
    row["sdate"] = toStd(q.value(3).toString());
    for (int i = 0; i < rowSlots.size(); ++i)
      row[toStd(QStringLiteral("txt%1").arg(i + 1))] = toStd(q.value(6 + i).toString());
    row["txt22"] = toStd(q.value(4).toString());
    row["fuser"] = toStd(q.value(5).toString());
    list.push_back(std::move(row));
  }
  return PageReply(p, pages, sum, "list", std::move(list));
}

// ---- Xkuqiankuan.getqiankPage -------------------------------------------------
// One row per counterpart (trimmed "f2", as the editor's arrears lookup
// groups them): its notes of the kind and its receipts ("ck") or payments
// ("rk"), the range applying to both sides by their date "f1".

Json getQiankPage(ApiCall& call) {
  Paging p = PagingOf(call);
  const QString kind = RequireNoteKind(call);
  const QString fjzb = StockBookOf(call);
  const qint64 account = call.user().accountId;
  const QString sdate = DateParam(call, QStringLiteral("sdate")), edate = DateParam(call, QStringLiteral("edate"));
  const bool owing = FlagOf(call, QStringLiteral("xzt"));
  const QString like = call.value(QStringLiteral("xlike"));
  const bool ck = kind == QLatin1String("ck");

  Filter notes;
  notes.add(QStringLiteral("account_id = ?"), {account});
  notes.add(QStringLiteral("fjzb = ?"), {fjzb});
  notes.add(QStringLiteral("ftype = ?"), {kind});
  notes.addRange(QStringLiteral("f1"), sdate, edate);
  Filter entries;
  entries.add(QStringLiteral("account_id = ?"), {account});
  entries.add(QStringLiteral("fjzb = ?"), {fjzb});
  entries.add(QStringLiteral("f27 = ?"), {ck ? QStringLiteral("xssr") : QStringLiteral("cgfk")});
  entries.addRange(QStringLiteral("f1"), sdate, edate);

  QString grouped =
      QStringLiteral(
          "SELECT name, SUM(nc) AS nc, SUM(nm) AS nm, SUM(ec) AS ec, SUM(em) AS em FROM ("
          "SELECT TRIM(f2) AS name, 1 AS nc, %1 AS nm, 0 AS ec, 0 AS em FROM kunote%2 "
          "UNION ALL "
          "SELECT TRIM(f2) AS name, 0 AS nc, 0 AS nm, 1 AS ec, %3 AS em FROM ledger_entries%4"
          ") u WHERE name <> ''")
          .arg(AmountSql(QStringLiteral("f3")), notes.where, AmountSql(QStringLiteral("f3")), entries.where);
  QVariantList binds = notes.binds + entries.binds;
  if (!like.isEmpty()) {
    grouped += QStringLiteral(" AND name LIKE ? ESCAPE '\\'");
    binds << LikeContains(like);
  }
  grouped += QStringLiteral(" GROUP BY name");
  // Amounts are cents: a debt settled to the cent is no debt.
  if (owing) grouped += QStringLiteral(" HAVING SUM(nm) - SUM(em) > 0.005");

  // The groups are computed once: the page's rows carry the count and the
  // total of all groups. Only a page past the end asks for the count alone.
  const QString dir = FlagOf(call, QStringLiteral("xsort")) ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
  const auto pageRows = [&] {
    return call.db().exec(QStringLiteral("SELECT name, nc, nm, ec, em, COUNT(*) OVER (), SUM(nm - em) OVER () FROM (") +
                              grouped + QStringLiteral(") g ORDER BY name") + dir + PageLimitSql(p),
                          binds);
  };
  QSqlQuery q = pageRows();
  bool row = q.next();
  if (!row && p.page > 1) {
    const qint64 all = call.db()
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM (") + grouped + QStringLiteral(") g"), binds, 0)
                           .toLongLong();
    ClampPage(p, all);
    if (all > 0) {
      q = pageRows();
      row = q.next();
    }
  }
  const qint64 count = row ? q.value(5).toLongLong() : 0;
  const double sum = row ? q.value(6).toDouble() : 0;
  const int pages = ClampPage(p, count);
  Json items = Json::array();
  for (; row; row = q.next()) {
    const double mon1 = Cents(q.value(2).toDouble()), mon2 = Cents(q.value(4).toDouble());
    Json item = Json::object();
    item["f2"] = toStd(q.value(0).toString());
    item[ck ? "ck_count" : "rk_count"] = q.value(1).toLongLong();
    item[ck ? "xssr_count" : "cgfk_count"] = q.value(3).toLongLong();
    item["mon1"] = mon1;
    item["mon2"] = mon2;
    item["mon3"] = Cents(mon1 - mon2);
    items.push_back(std::move(item));
  }
  return PageReply(p, pages, sum, "items", std::move(items));
}

}  // namespace

void MigrateXkufLists(ServiceDb& db) {
  // The arrears read receipts and payments by type and date.
  db.migrate(QStringLiteral("xkuf_lists"),
             {{QStringLiteral("CREATE INDEX IF NOT EXISTS ledger_entries_dated ON ledger_entries "
                              "(account_id, fjzb, f27, f1)")}});
}

void RegisterXkufListsMethods(MethodTable& t) {
  t.add(QStringLiteral("Xkuf.getDanfPage"), getDanfPage);
  t.add(QStringLiteral("Xkuf.delete"), noteDelete);
  t.add(QStringLiteral("Xkuf.getDanspage"), getDansPage);
  t.add(QStringLiteral("Xkuqiankuan.getqiankPage"), getQiankPage);
}
