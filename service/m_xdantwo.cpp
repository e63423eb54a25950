// Xdantwo.*: bills of master/detail modules. A bill is one row of
// dantwo_bills (module fjzb, number fno given by the service, the writer's
// login fuser and display name fname from the token, header slots f1..f21,
// f1 the date "yyyy-mm-dd") and its detail rows in dantwo_rows (rowno from
// 0 in the order sent, columns txt1..txt21). The list and the delete of
// these bills are served with the one-table ones (m_xmodule_stats.cpp).
#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <algorithm>

#include "accounts.h"
#include "api.h"
#include "module_store.h"
#include "stock_books.h"

namespace {

// One count serves the header slots f1..f21 and the detail columns txt1..txt21 alike. Giving the
// two different widths would mean splitting it, since the loops over either list run to kSlots.
constexpr int kSlots = 21;
constexpr int kMaxSlotChars = 2000;
constexpr int kMaxRows = 2000;
constexpr int kMaxQuickRows = 50;

// Numbers run from 1, so index 0 of the result is f1 or txt1 and index 20 is f21 or txt21.
QStringList NumberedNames(const QString& prefix) {
  QStringList l;
  for (int i = 1; i <= kSlots; ++i) l << prefix + QString::number(i);
  return l;
}
// Built once and shared. HeaderValues, the INSERT, the UPDATE and the table definition all follow
// this order, which is what ties a value to its column by position.
const QStringList& HeaderSlots() {
  static const QStringList s = NumberedNames(QStringLiteral("f"));
  return s;
}
// The same contract for detail rows: StoredRows reads its columns by this order and GetDansItem
// names them by it again.
const QStringList& DetailSlots() {
  static const QStringList s = NumberedNames(QStringLiteral("txt"));
  return s;
}

// The master/detail module of the caller's account the caller belongs to.
ModuleInfo RequireTwoModule(ApiCall& call, const QString& fjzb) {
  return RequireModuleOfKind(call, fjzb, QStringLiteral("two"), QStringLiteral("该模块不是主从表模块"));
}

// Returns its argument so that it can wrap a value in an expression. DetailRows ignores the result
// and calls it only for the exception.
QString CheckedText(const QString& v, const QString& name) {
  if (v.size() > kMaxSlotChars) throw ApiError(QStringLiteral("字段内容过长：") + name, QStringLiteral("400"));
  return v;
}

// The 21 header values in slot order; f1 must name a day and is stored
// zero-padded ("2026-3-5" becomes "2026-03-05").
QStringList HeaderValues(const Json& obj) {
  // Checked here so that an array or a plain value is refused with a message naming the parameter.
  if (!obj.is_object()) throw ApiError(QStringLiteral("jdataf必须是JSON对象"), QStringLiteral("400"));
  const FieldMembers members = WhitelistedMembers(obj, HeaderSlots(), QStringLiteral("单据数据"));
  QStringList values;
  for (const QString& s : HeaderSlots()) values << CheckedText(MemberValue(members, s), s);
  const QString f1 = values[0].trimmed();
  if (f1.isEmpty()) throw ApiError(QStringLiteral("日期不能为空"), QStringLiteral("400"));
  // Splits at most the first ten characters into year, month and day, so a time after a padded
  // date is cut off. Text that is no number turns into 0 and gives an invalid date, as does a
  // wrong count of parts: "2026-03" has two and is refused.
  const QStringList p = f1.left(10).split(QLatin1Char('-'));
  const QDate d = p.size() == 3 ? QDate(p[0].toInt(), p[1].toInt(), p[2].toInt()) : QDate();
  if (!d.isValid()) throw ApiError(QStringLiteral("日期格式不正确：") + values[0], QStringLiteral("400"));
  // The date is rebuilt from the parsed day and not copied from the input, so the stored text has
  // the padded form that sorts in calendar order.
  values[0] = d.toString(QStringLiteral("yyyy-MM-dd"));
  return values;
}

// One sent detail row: the members it carries (txt1..txt21 only).
struct SentRow {
  FieldMembers members;
};

// Checks every sent row before anything is written. An empty array is accepted and gives a bill
// without detail rows; exactly 2000 rows still pass. Messages about a row that is no object count
// from 1, whereas the stored rowno starts at 0.
std::vector<SentRow> DetailRows(const Json& rows) {
  if (!rows.is_array()) throw ApiError(QStringLiteral("jdatas必须是JSON数组"), QStringLiteral("400"));
  if (rows.size() > size_t(kMaxRows)) throw ApiError(QStringLiteral("明细行过多"), QStringLiteral("400"));
  std::vector<SentRow> out;
  int n = 0;
  for (const Json& r : rows) {
    ++n;
    if (!r.is_object()) throw ApiError(QStringLiteral("第%1行明细不是JSON对象").arg(n), QStringLiteral("400"));
    SentRow row{WhitelistedMembers(r, DetailSlots(), QStringLiteral("明细数据"))};
    for (const auto& m : row.members) CheckedText(m.second, m.first);
    out.push_back(row);
  }
  return out;
}

// Tells a column that was sent empty from one that was not sent at all, which the value alone
// would not show.
bool Has(const FieldMembers& members, const QString& key) {
  return std::any_of(members.begin(), members.end(), [&](const auto& m) { return m.first == key; });
}

// Returns the rows in the order they were sent, each with its 21 values by position: index 0 is
// txt1. A bill without rows gives an empty list.
QList<QStringList> StoredRows(ServiceDb& db, qint64 billId) {
  QList<QStringList> out;
  QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM dantwo_rows WHERE bill_id = ? ORDER BY rowno")
                            .arg(DetailSlots().join(QStringLiteral(", "))),
                        {billId});
  while (q.next()) {
    QStringList r;
    for (int i = 0; i < kSlots; ++i) r << q.value(i).toString();
    out << r;
  }
  return out;
}

// Writes the bill's rows as sent: the editor sends every column of every
// row, and a column a row does not carry is empty (never another row's).
void WriteRows(ServiceDb& db, qint64 billId, const std::vector<SentRow>& rows) {
  // The old rows are removed and the whole set is inserted anew, so a row the editor dropped
  // disappears and rowno runs without gaps from 0. Both callers run this inside a transaction;
  // outside one, a failed insert would leave the bill with part of its rows.
  db.exec(QStringLiteral("DELETE FROM dantwo_rows WHERE bill_id = ?"), {billId});
  QStringList marks;
  for (int i = 0; i < kSlots; ++i) marks << QStringLiteral("?");
  // The statement text is the same for every row and is built once. Each run binds 23 values: the
  // bill id, the row number and the 21 columns.
  const QString sql = QStringLiteral("INSERT INTO dantwo_rows (bill_id, rowno, %1) VALUES (?, ?, %2)")
                          .arg(DetailSlots().join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
  for (size_t r = 0; r < rows.size(); ++r) {
    QVariantList binds{billId, qint64(r)};
    for (int c = 0; c < kSlots; ++c) {
      const QString& key = DetailSlots()[c];
      binds << (Has(rows[r].members, key) ? MemberValue(rows[r].members, key) : QString());
    }
    db.exec(sql, binds);
  }
}

QString IsPrint(ApiCall& call) {
  return call.value(QStringLiteral("isprint")).trimmed() == QLatin1String("yes") ? QStringLiteral("yes")
                                                                                 : QStringLiteral("no");
}

// What a later step needs of a found bill: the row id for statements on it and the writer's login
// for RequireOwner.
struct BillRow {
  qint64 id = 0;
  QString fuser;
};

// Finds a bill by its number within the caller's account and the given module. A number that
// exists only in another account or module ends in the same 404 as one that does not exist.
BillRow RequireBill(ApiCall& call, const ModuleInfo& m, const QString& fno) {
  QSqlQuery q =
      call.db().exec(QStringLiteral("SELECT id, fuser FROM dantwo_bills WHERE account_id = ? AND fjzb = ? AND fno = ?"),
                     {call.user().accountId, m.mjzb, fno.trimmed()});
  if (!q.next()) throw ApiError(QStringLiteral("单据不存在"), QStringLiteral("404"));
  return {q.value(0).toLongLong(), q.value(1).toString()};
}

// Administrators pass for any bill. Others must be its writer, with logins compared without regard
// to case. It only throws or returns, so it has to be called before the write it guards.
void RequireOwner(ApiCall& call, const BillRow& b) {
  if (!call.user().isAdmin() && b.fuser.compare(call.user().suser, Qt::CaseInsensitive) != 0)
    throw ApiError(QStringLiteral("只有管理员才能修改、删除他人记录"), QStringLiteral("403"));
}

Json DanInsert(ApiCall& call) {
  const ModuleInfo m = RequireTwoModule(call, call.require(QStringLiteral("fjzb")));
  RequireStockRight(call, QStringLiteral("0"));
  const QStringList values = HeaderValues(ParseJsonParam(call, QStringLiteral("jdataf")));
  // Header and details are both parsed and checked before the transaction starts, so a bad row
  // costs no rollback.
  const std::vector<SentRow> rows = DetailRows(ParseJsonParam(call, QStringLiteral("jdatas")));
  const QString sname = CallerDisplayName(call);
  QString fno;
  // The header row, its number and the detail rows are stored together or not at all. fno is
  // declared outside because the reply needs it after the lambda has ended.
  call.db().transaction([&] {
    QVariantList binds{call.user().accountId, m.mjzb, call.user().suser, sname, QDateTime::currentSecsSinceEpoch()};
    QStringList marks;
    for (const QString& v : values) {
      binds << v;
      marks << QStringLiteral("?");
    }
    QSqlQuery q =
        call.db().exec(QStringLiteral("INSERT INTO dantwo_bills (account_id, fjzb, fuser, fname, created, %1, fno) "
                                      "VALUES (?, ?, ?, ?, ?, %2, '')")
                           .arg(HeaderSlots().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                       binds);
    // The id exists only after the insert, and both the number and the detail rows depend on it.
    // That fixes the order of the steps.
    const qint64 id = call.db().lastInsertId(q);
    fno = QString::number(id);  // row ids are never reused, so unique in the module
    call.db().exec(QStringLiteral("UPDATE dantwo_bills SET fno = ? WHERE id = ?"), {fno, id});
    WriteRows(call.db(), id, rows);
  });
  return ApiOk(Json{{"isprint", toStd(IsPrint(call))}, {"fno", toStd(fno)}}, QStringLiteral("addok"));
}

// Replaces a bill's header slots and all its detail rows. The "id" parameter is the bill number
// fno. Existence and ownership are checked before the sent data is parsed, so a caller who may not
// edit the bill gets 404 or 403 even when the data is faulty too.
Json DanUpdate(ApiCall& call) {
  const ModuleInfo m = RequireTwoModule(call, call.require(QStringLiteral("fjzb")));
  RequireStockRight(call, QStringLiteral("1"));
  const BillRow b = RequireBill(call, m, call.require(QStringLiteral("id")));
  RequireOwner(call, b);
  const QStringList values = HeaderValues(ParseJsonParam(call, QStringLiteral("jdataf")));
  const std::vector<SentRow> rows = DetailRows(ParseJsonParam(call, QStringLiteral("jdatas")));
  QStringList sets;
  QVariantList binds;
  for (int i = 0; i < kSlots; ++i) {
    sets << HeaderSlots()[i] + QStringLiteral(" = ?");
    binds << values[i];
  }
  // The id is bound last because its placeholder comes after the 21 SET columns.
  binds << b.id;
  // Header and rows change in one transaction, so a failure in the rows also takes back the new
  // header.
  call.db().transaction([&] {
    call.db().exec(QStringLiteral("UPDATE dantwo_bills SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", "))),
                   binds);
    WriteRows(call.db(), b.id, rows);
  });
  return ApiOk(Json{{"isprint", toStd(IsPrint(call))}, {"fno", toStd(call.value(QStringLiteral("id")).trimmed())}},
               QStringLiteral("editok"));
}

// Returns the detail rows of one bill. With isedit=yes the reply also carries the module's record
// data, so an editor gets the form and its rows from a single request.
Json GetDansItem(ApiCall& call) {
  const ModuleInfo m = RequireTwoModule(call, call.require(QStringLiteral("fjzb")));
  const BillRow b = RequireBill(call, m, call.require(QStringLiteral("fno")));
  Json items = Json::array();
  for (const QStringList& r : StoredRows(call.db(), b.id)) {
    Json row = Json::object();
    for (int c = 0; c < kSlots; ++c) row[toStd(DetailSlots()[c])] = toStd(r[c]);
    items.push_back(row);
  }
  Json data = Json::object();
  if (call.value(QStringLiteral("isedit")).trimmed() == QLatin1String("yes")) {
    // This assignment replaces the whole object, so "isedit" and "items" have to be set after it.
    data = ModuleRecordData(call.db(), m.mjzb);
    data["isedit"] = "yes";
  }
  data["items"] = items;
  return ApiOk(data);
}

// Quick input: distinct tuples of the named slots whose first slot holds
// "xlike", newest first.
Json QuickInput(ApiCall& call, const QStringList& allowed, const QString& from) {
  // "from" is a constant given by the two wrappers and must name dantwo_bills with the alias b,
  // since the account, the module and the order refer to b.
  const ModuleInfo m = RequireTwoModule(call, call.require(QStringLiteral("fjzb")));
  const QString xkey = call.require(QStringLiteral("xkey")).trimmed();
  const QStringList names = xkey.split(QLatin1Char('^'));
  if (names.size() > kSlots) throw ApiError(QStringLiteral("字段过多"), QStringLiteral("400"));
  // These names become part of the SQL text, so each has to be in the wrapper's list. A blank xkey
  // yields one empty name and fails here.
  for (const QString& n : names)
    if (!allowed.contains(n)) throw ApiError(QStringLiteral("不支持的字段：") + n, QStringLiteral("400"));
  const QString cols = names.join(QStringLiteral(", "));  // whitelisted names only
  // For xkey "txt1^txt4" and xlike "ab", txt1 is the column that is searched and must not be
  // empty, while GROUP BY over both columns makes the pairs distinct. MAX(b.id) ranks a pair by
  // the newest bill that contains it.
  QSqlQuery q = call.db().exec(QStringLiteral("SELECT %1 FROM %2 WHERE b.account_id = ? AND b.fjzb = ? AND %3 <> '' "
                                              "AND %3 LIKE ? ESCAPE '\\' GROUP BY %1 ORDER BY MAX(b.id) DESC LIMIT %4")
                                   .arg(cols, from, names.first())
                                   .arg(kMaxQuickRows),
                               {call.user().accountId, m.mjzb, LikeContains(call.value(QStringLiteral("xlike")))});
  Json items = Json::array();
  while (q.next()) {
    Json row = Json::object();
    for (int i = 0; i < names.size(); ++i) row[toStd(names[i])] = toStd(q.value(i).toString());
    items.push_back(row);
  }
  return ApiOk(Json{{"items", items}, {"xkey", toStd(xkey)}});
}

Json GetQuitDanf(ApiCall& call) { return QuickInput(call, HeaderSlots(), QStringLiteral("dantwo_bills b")); }
// The join is needed because dantwo_rows holds neither account nor module; both are known only
// through the bill.
Json GetQuitDans(ApiCall& call) {
  return QuickInput(call, DetailSlots(), QStringLiteral("dantwo_rows r JOIN dantwo_bills b ON b.id = r.bill_id"));
}

}  // namespace

// The detail rows go first, because the subquery finds them through their bills. The other way
// round it would match nothing and the rows would stay behind. The two statements are not wrapped
// in a transaction here.
void DeleteTwoModuleBills(ServiceDb& db, qint64 accountId, const QString& mjzb) {
  db.exec(
      QStringLiteral(
          "DELETE FROM dantwo_rows WHERE bill_id IN (SELECT id FROM dantwo_bills WHERE account_id = ? AND fjzb = ?)"),
      {accountId, mjzb});
  db.exec(QStringLiteral("DELETE FROM dantwo_bills WHERE account_id = ? AND fjzb = ?"), {accountId, mjzb});
}

// Creates both tables with slot columns taken from the same lists the statements use. The index on
// (bill_id, rowno) fits StoredRows, which selects by bill and orders by rowno.
void MigrateXdantwo(ServiceDb& db) {
  QString header, detail;
  for (const QString& s : HeaderSlots()) header += QStringLiteral(", %1 TEXT NOT NULL DEFAULT ''").arg(s);
  for (const QString& s : DetailSlots()) detail += QStringLiteral(", %1 TEXT NOT NULL DEFAULT ''").arg(s);
  db.migrate(QStringLiteral("xdantwo"),
             {{QStringLiteral("CREATE TABLE dantwo_bills (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, "
                              "fjzb TEXT NOT NULL, fno TEXT NOT NULL, fuser TEXT NOT NULL, fname TEXT NOT NULL, "
                              "created INTEGER NOT NULL%1)")
                   .arg(header),
               QStringLiteral("CREATE INDEX dantwo_bills_module ON dantwo_bills (account_id, fjzb, f1)"),
               QStringLiteral("CREATE TABLE dantwo_rows (id INTEGER PRIMARY KEY, bill_id INTEGER NOT NULL, "
                              "rowno INTEGER NOT NULL%1)")
                   .arg(detail),
               QStringLiteral("CREATE INDEX dantwo_rows_bill ON dantwo_rows (bill_id, rowno)")}});
}

// The handlers live in an unnamed namespace, so the DanInsert bound here is this module's own and
// does not clash with the same name elsewhere.
void RegisterXdantwoMethods(MethodTable& t) {
  t.add(QStringLiteral("Xdantwo.daninsert"), DanInsert);
  t.add(QStringLiteral("Xdantwo.danupdate"), DanUpdate);
  t.add(QStringLiteral("Xdantwo.getdansitem"), GetDansItem);
  t.add(QStringLiteral("Xdantwo.getquitdanf"), GetQuitDanf);
  t.add(QStringLiteral("Xdantwo.getquitdans"), GetQuitDans);
}
