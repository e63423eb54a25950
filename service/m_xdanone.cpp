// Xdanone.*: bills of one-table modules. A bill is one row of danone_bills:
// the module (fjzb), its number fno (unique in the module, given by the
// service), the writer's login fuser and display name fname (both from
// the token), the creation time and the 28 slotList f1..f28 (f1 the date,
// stored "yyyy-mm-dd").
#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

#include "accounts.h"
#include "api.h"
#include "module_store.h"
#include "stock_books.h"

namespace {

constexpr int kSlots = 28;
// QString::size counts UTF-16 units, so this limits those and not bytes. A text of exactly 2000
// units still passes, because only a larger size is refused.
constexpr int kMaxSlotChars = 2000;
constexpr int kMaxExcelRows = 50;
constexpr int kMaxQuickRows = 50;

// Built once on first use and handed out by reference. The order f1..f28 is a contract: BillValues
// fills its list in this order, and the INSERT, the UPDATE and the table definition take their
// columns from here, so value i belongs to column i. GetQuitDanf also uses it as the whitelist for
// names that go into SQL text.
const QStringList& BillSlots() {
  static const QStringList s = [] {
    QStringList l;
    for (int i = 1; i <= kSlots; ++i) l << QStringLiteral("f%1").arg(i);
    return l;
  }();
  return s;
}

// The one-table module of the caller's account the caller belongs to.
ModuleInfo RequireBillModule(ApiCall& call, const QString& fjzb) {
  // The handlers put the mjzb of the returned record into their statements, not the fjzb text the
  // client sent.
  return RequireModuleOfKind(call, fjzb, QStringLiteral("one"), QStringLiteral("该模块不是单表模块"));
}

// Exactly "yyyy-mm-dd" and a real day.
bool IsExactDate(const QString& t) {
  // The parsed day is written out again and compared with the input, so the text must be the
  // padded form itself. "2026-03-05" passes; "2026-02-30" names no day and fails.
  const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
  return d.isValid() && d.toString(QStringLiteral("yyyy-MM-dd")) == t;
}

// A bill's slotList, all 28 in order ("" for those not sent); f1 must be a
// date and is stored zero-padded.
QStringList BillValues(const Json& obj, bool exactDate) {
  const FieldMembers members = WhitelistedMembers(obj, BillSlots(), QStringLiteral("单据数据"));
  QStringList values;
  for (const QString& s : BillSlots()) {
    QString v = MemberValue(members, s);
    if (v.size() > kMaxSlotChars) throw ApiError(QStringLiteral("字段内容过长：") + s, QStringLiteral("400"));
    values << v;
  }
  // Only the date is trimmed here. The other slots go on as MemberValue returned them.
  QString f1 = values[0].trimmed();
  if (f1.isEmpty()) throw ApiError(QStringLiteral("日期不能为空"), QStringLiteral("400"));
  if (!exactDate) {
    // The lenient reading: "2026-3-5" and "2026-03-05 10:20" both become "2026-03-05", since
    // left(10) cuts off the time. A part that is no number reads as 0, which makes the date
    // invalid; f1 then stays as it was and the exact check below refuses it. Imports skip this
    // step, so there "2026-3-5" is an error.
    const QStringList p = f1.left(10).split(QLatin1Char('-'));
    const QDate d = p.size() == 3 ? QDate(p[0].toInt(), p[1].toInt(), p[2].toInt()) : QDate();
    if (d.isValid()) f1 = d.toString(QStringLiteral("yyyy-MM-dd"));
  }
  if (!IsExactDate(f1)) throw ApiError(QStringLiteral("日期格式不正确：") + values[0], QStringLiteral("400"));
  // Padded dates sort as text in calendar order. Unpadded, "2026-10-01" would come before
  // "2026-3-5".
  values[0] = f1;
  return values;
}

// Call this inside a transaction: the row is first stored with an empty fno and gets its number
// from a second statement. The number is the row id as text, so row 57 becomes bill "57". Expects
// the list from BillValues, already checked and in slot order.
QString InsertBill(ApiCall& call, const QString& fjzb, const QString& sname, const QStringList& values) {
  // Five fixed values come first and the 28 slots follow, 33 binds in all, in the order of the
  // column list. The fno column stands last with a literal '' and takes no bind.
  QVariantList binds{call.user().accountId, fjzb, call.user().suser, sname, QDateTime::currentSecsSinceEpoch()};
  QStringList marks;
  for (const QString& v : values) {
    binds << v;
    marks << QStringLiteral("?");
  }
  QSqlQuery q =
      call.db().exec(QStringLiteral("INSERT INTO danone_bills (account_id, fjzb, fuser, fname, created, %1, fno) "
                                    "VALUES (?, ?, ?, ?, ?, %2, '')")
                         .arg(BillSlots().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     binds);
  const qint64 id = call.db().lastInsertId(q);
  const QString fno = QString::number(id);  // row ids are never reused, so unique in the module
  call.db().exec(QStringLiteral("UPDATE danone_bills SET fno = ? WHERE id = ?"), {fno, id});
  return fno;
}

// Anything other than "yes" after trimming becomes "no". The flag is only echoed in the reply and
// has no effect on what is stored.
QString IsPrint(ApiCall& call) {
  return call.value(QStringLiteral("isprint")).trimmed() == QLatin1String("yes") ? QStringLiteral("yes")
                                                                                 : QStringLiteral("no");
}

Json DanInsert(ApiCall& call) {
  const ModuleInfo m = RequireBillModule(call, call.require(QStringLiteral("fjzb")));
  RequireStockRight(call, QStringLiteral("0"));
  // The slots and the display name are settled before the transaction opens, so refused input has
  // written nothing.
  const QStringList values = BillValues(ParseJsonParam(call, QStringLiteral("jdataf")), false);
  const QString sname = CallerDisplayName(call);
  QString fno;
  // The row and its number go in together: a failure leaves no bill without one.
  call.db().transaction([&] { fno = InsertBill(call, m.mjzb, sname, values); });
  return ApiOk(Json{{"isprint", toStd(IsPrint(call))}, {"fno", toStd(fno)}}, QStringLiteral("addok"));
}

// Replaces the slots of an existing bill. The "id" parameter carries the bill number fno, not the
// row id, which is looked up here for the write. The SET list covers all 28 slots, so nothing is
// merged with the old values, while fno, fuser, fname and created keep what the insert gave them.
Json DanUpdate(ApiCall& call) {
  const ModuleInfo m = RequireBillModule(call, call.require(QStringLiteral("fjzb")));
  RequireStockRight(call, QStringLiteral("1"));
  const QString fno = call.require(QStringLiteral("id")).trimmed();
  QSqlQuery q =
      call.db().exec(QStringLiteral("SELECT id, fuser FROM danone_bills WHERE account_id = ? AND fjzb = ? AND fno = ?"),
                     {call.user().accountId, m.mjzb, fno});
  if (!q.next()) throw ApiError(QStringLiteral("单据不存在"), QStringLiteral("404"));
  const qint64 id = q.value(0).toLongLong();
  // Users who are not administrators may change only bills written under their own login, compared
  // without regard to case.
  if (!call.user().isAdmin() && q.value(1).toString().compare(call.user().suser, Qt::CaseInsensitive) != 0)
    throw ApiError(QStringLiteral("只有管理员才能修改、删除他人记录"), QStringLiteral("403"));
  const QStringList values = BillValues(ParseJsonParam(call, QStringLiteral("jdataf")), false);
  QStringList sets;
  QVariantList binds;
  for (int i = 0; i < kSlots; ++i) {
    sets << BillSlots()[i] + QStringLiteral(" = ?");
    binds << values[i];
  }
  binds << id;
  call.db().exec(QStringLiteral("UPDATE danone_bills SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", "))), binds);
  return ApiOk(Json{{"isprint", toStd(IsPrint(call))}, {"fno", toStd(fno)}}, QStringLiteral("editok"));
}

// Offers earlier entries for quick input. With xkey "f2^f3" and xlike "ab" it lists the distinct
// pairs of f2 and f3 whose f2 contains "ab", at most 50, the pair used by the newest bill first.
Json GetQuitDanf(ApiCall& call) {
  const ModuleInfo m = RequireBillModule(call, call.require(QStringLiteral("fjzb")));
  const QString xkey = call.require(QStringLiteral("xkey")).trimmed();
  const QStringList names = xkey.split(QLatin1Char('^'));
  // Column names cannot be bound, so they are spliced into the statement and must pass this check
  // first. A blank xkey splits into one empty name and is refused here, which also means
  // names.first() below has an element.
  for (const QString& n : names)
    if (!BillSlots().contains(n)) throw ApiError(QStringLiteral("不支持的字段：") + n, QStringLiteral("400"));
  if (names.size() > kSlots) throw ApiError(QStringLiteral("字段过多"), QStringLiteral("400"));
  QStringList cols;  // whitelisted slot names only
  for (const QString& n : names) cols << n;
  const QString first = names.first();
  QSqlQuery q =
      call.db().exec(QStringLiteral("SELECT %1 FROM danone_bills WHERE account_id = ? AND fjzb = ? AND %2 <> '' "
                                    "AND %2 LIKE ? ESCAPE '\\' GROUP BY %1 ORDER BY MAX(id) DESC LIMIT %3")
                         .arg(cols.join(QStringLiteral(", ")), first)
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

// Imports up to 50 bills, all or none: every row is checked before the first insert, and the
// inserts share one transaction. If row 37 is bad, rows 1 to 36 are not stored either. Each row
// names its own module, so one batch may fill several.
Json DanExcel(ApiCall& call) {
  RequireStockRight(call, QStringLiteral("4"));
  const Json rows = ParseJsonParam(call, QStringLiteral("jdata"));
  if (!rows.is_array()) throw ApiError(QStringLiteral("导入数据必须是JSON数组"), QStringLiteral("400"));
  if (rows.size() > size_t(kMaxExcelRows))
    throw ApiError(QStringLiteral("一次最多导入%1条").arg(kMaxExcelRows), QStringLiteral("400"));
  // The page number plays no part in the import. It is validated and sent back in the reply.
  bool pageOk = false;
  const qint64 page = call.require(QStringLiteral("page")).trimmed().toLongLong(&pageOk);
  if (!pageOk || page < 0) throw ApiError(QStringLiteral("参数page无效"), QStringLiteral("400"));
  QStringList allowed = BillSlots();
  allowed << QStringLiteral("fjzb") << QStringLiteral("fname");
  struct Row {
    QString fjzb;
    QStringList values;
  };
  std::vector<Row> checked;
  int n = 0;
  for (const Json& r : rows) {
    ++n;
    if (!r.is_object()) throw ApiError(QStringLiteral("第%1行不是JSON对象").arg(n), QStringLiteral("400"));
    const FieldMembers all = WhitelistedMembers(r, allowed, QStringLiteral("导入数据"));
    const ModuleInfo m = RequireBillModule(call, MemberValue(all, QStringLiteral("fjzb")));
    Json slotList = Json::object();
    // These two members are permitted in a row but are not slots, so they are dropped before
    // BillValues applies its narrower whitelist. The row's fname is not stored; the bill gets the
    // caller's display name.
    for (auto it = r.begin(); it != r.end(); ++it)
      if (it.key() != "fjzb" && it.key() != "fname") slotList[it.key()] = it.value();
    try {
      checked.push_back({m.mjzb, BillValues(slotList, true)});
    } catch (const ApiError& e) {
      // Adds the row's position, counted from 1, to the message and keeps the error code.
      throw ApiError(QStringLiteral("第%1行：").arg(n) + e.msg(), e.code());
    }
  }
  const QString sname = CallerDisplayName(call);
  call.db().transaction([&] {
    for (const Row& r : checked) InsertBill(call, r.fjzb, sname, r.values);
  });
  return ApiOk(Json{{"page", page}}, QStringLiteral("addok"));
}

}  // namespace

// Clears both the one-table and the master/detail bills of the module, so the caller need not know
// its kind. It opens no transaction of its own.
void DeleteModuleBills(ServiceDb& db, qint64 accountId, const QString& mjzb) {
  db.exec(QStringLiteral("DELETE FROM danone_bills WHERE account_id = ? AND fjzb = ?"), {accountId, mjzb});
  DeleteTwoModuleBills(db, accountId, mjzb);
}

// The slot columns are generated from BillSlots, as in the INSERT, so changing kSlots alters both.
// It does not add columns to a table that already exists.
void MigrateXdanone(ServiceDb& db) {
  QString slotList;
  for (const QString& s : BillSlots()) slotList += QStringLiteral(", %1 TEXT NOT NULL DEFAULT ''").arg(s);
  db.migrate(QStringLiteral("xdanone"),
             {{QStringLiteral("CREATE TABLE danone_bills (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, "
                              "fjzb TEXT NOT NULL, fno TEXT NOT NULL, fuser TEXT NOT NULL, fname TEXT NOT NULL, "
                              "created INTEGER NOT NULL%1)")
                   .arg(slotList),
               QStringLiteral("CREATE INDEX danone_bills_module ON danone_bills (account_id, fjzb, f1)")}});
}

void RegisterXdanoneMethods(MethodTable& t) {
  t.add(QStringLiteral("Xdanone.daninsert"), DanInsert);
  t.add(QStringLiteral("Xdanone.danupdate"), DanUpdate);
  t.add(QStringLiteral("Xdanone.getquitdanf"), GetQuitDanf);
  t.add(QStringLiteral("Xdanone.danexcel"), DanExcel);
}
