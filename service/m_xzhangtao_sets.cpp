// Xzhangtao.getListLite/insert/update/delete/getDetail: managing the
// account sets of an account (the set dialog of the program).
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include "accounts.h"
#include "api.h"

namespace {

constexpr int kMaxSetName = 60;

// The name as typed, refused when blank, too long or holding control
// characters (which could not travel back in a reply).
QString checkedName(const ApiCall& call) {
  const QString fname = call.require(QStringLiteral("fname"));
  if (fname.trimmed().isEmpty()) throw ApiError(QStringLiteral("请填写账套名称"), QStringLiteral("400"));
  if (fname.size() > kMaxSetName) throw ApiError(QStringLiteral("账套名称最多60个字"), QStringLiteral("400"));
  for (QChar c : fname)
    if (c.unicode() < 0x20) throw ApiError(QStringLiteral("账套名称含有不允许的字符"), QStringLiteral("400"));
  return fname;
}

// The member text in the client's form "a,b,": parts trimmed, blanks and
// repeats dropped, control characters removed.
QString normalisedMembers(const QString& text) {
  QStringList names;
  for (QString part : text.split(QLatin1Char(','))) {
    part.removeIf([](QChar c) { return c.unicode() < 0x20; });
    part = part.trimmed();
    if (!part.isEmpty() && !names.contains(part)) names << part;
  }
  QString out;
  for (const QString& n : names) out += n + QLatin1Char(',');
  return out;
}

struct SetRow {
  QString fjzb, fname, ftype, fpeople;
};

// A set of the caller's account; ApiError when the id is empty or the set
// belongs to no set of the account.
SetRow requireSet(ApiCall& call, const QString& fjzb) {
  if (fjzb.trimmed().isEmpty()) throw ApiError(QStringLiteral("未指定账套"), QStringLiteral("400"));
  QSqlQuery q =
      call.db().exec(QStringLiteral("SELECT fjzb, fname, ftype, fpeople FROM books WHERE account_id = ? AND fjzb = ?"),
                     {call.user().accountId, fjzb});
  if (!q.next()) throw ApiError(QStringLiteral("账套不存在或不属于当前账户"), QStringLiteral("404"));
  return SetRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
}

// Every set of the account, members or not: the dialog shows them all and
// checks membership itself before a switch (the switch is checked here).
Json getListLite(ApiCall& call) {
  QSqlQuery q =
      call.db().exec(QStringLiteral("SELECT fjzb, fname, ftype, fpeople FROM books WHERE account_id = ? ORDER BY id"),
                     {call.user().accountId});
  Json list = Json::array();
  while (q.next()) {
    Json r = Json::object();
    r["fjzb"] = toStd(q.value(0).toString());
    r["fname"] = toStd(q.value(1).toString());
    r["ftype"] = toStd(q.value(2).toString());
    r["fpeople"] = toStd(q.value(3).toString());
    list.push_back(std::move(r));
  }
  return ApiOk(Json{{"list", list}}, QString());
}

Json insertSet(ApiCall& call) {
  call.requireAdmin();
  const QString fname = checkedName(call);
  const QString ftype = call.require(QStringLiteral("ftype"));
  if (ftype != QLatin1String("jzb") && ftype != QLatin1String("ku"))
    throw ApiError(QStringLiteral("请选择账套类型"), QStringLiteral("400"));
  const QString id = CreateBook(call.db(), call.user().accountId, QString(), fname, ftype,
                                normalisedMembers(call.value(QStringLiteral("fpeople"))));
  return ApiOk(Json{{"fjzb", toStd(id)}});
}

// Name and members only: the kind and the configurations stay. Without
// "fpeople" the members stay too.
Json updateSet(ApiCall& call) {
  call.requireAdmin();
  const SetRow set = requireSet(call, call.require(QStringLiteral("fjzb")));
  const QString fname = checkedName(call);
  const QString fpeople =
      call.has(QStringLiteral("fpeople")) ? normalisedMembers(call.value(QStringLiteral("fpeople"))) : set.fpeople;
  call.db().exec(QStringLiteral("UPDATE books SET fname = ?, fpeople = ? WHERE account_id = ? AND fjzb = ?"),
                 {fname, fpeople, call.user().accountId, set.fjzb});
  return ApiOk();
}

// Detail rows hang off a record of another table instead of naming the set.
struct ChildTable {
  const char* table;
  const char* parentColumn;
  const char* parentTable;
};
constexpr ChildTable kChildTables[] = {{"kunote_row", "note_id", "kunote"}};

// Every record filed under the set: rows of any table that has both
// "account_id" and "fjzb" (whichever families exist), their detail rows,
// and the set itself, all in one transaction.
void deleteSetRecords(ServiceDb& db, qint64 accountId, const QString& fjzb) {
  QSqlDatabase& sql = db.db();
  const QStringList tables = sql.tables(QSql::Tables);
  // Module bills file their module id as "fjzb": an id that is also a
  // module's would take the module's records with it.
  if (tables.contains(QStringLiteral("modules")) &&
      db.scalar(QStringLiteral("SELECT COUNT(*) FROM modules WHERE mjzb = ?"), {fjzb}).toInt() > 0)
    throw ApiError(QStringLiteral("账套编号与模块编号相同，不能删除"), QStringLiteral("409"));
  db.transaction([&] {
    for (const ChildTable& c : kChildTables) {
      const QString child = QString::fromLatin1(c.table), parent = QString::fromLatin1(c.parentTable);
      if (!tables.contains(child) || !tables.contains(parent)) continue;
      db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT id FROM %3 WHERE account_id = ? AND fjzb = ?)")
                  .arg(child, QString::fromLatin1(c.parentColumn), parent),
              {accountId, fjzb});
    }
    // Table names come from the database's own catalogue, never the request.
    for (const QString& t : tables) {
      if (t == QLatin1String("books")) continue;
      const QSqlRecord rec = sql.record(t);
      if (rec.indexOf(QStringLiteral("account_id")) < 0 || rec.indexOf(QStringLiteral("fjzb")) < 0) continue;
      db.exec(QStringLiteral("DELETE FROM %1 WHERE account_id = ? AND fjzb = ?").arg(t), {accountId, fjzb});
    }
    db.exec(QStringLiteral("DELETE FROM books WHERE account_id = ? AND fjzb = ?"), {accountId, fjzb});
  });
}

Json deleteSet(ApiCall& call) {
  call.requireAdmin();
  const SessionInfo& s = call.user();
  const SetRow set = requireSet(call, call.require(QStringLiteral("fjzb")));
  if (call.value(QStringLiteral("ftype")) != set.ftype)
    throw ApiError(QStringLiteral("账套类型不符，不能删除"), QStringLiteral("400"));
  // The password is checked here: after a QR login the program has none to
  // compare with. An empty one never passes.
  if (!VerifyUserPassword(call.db(), s.userId, call.value(QStringLiteral("pwd"))))
    throw ApiError(QStringLiteral("密码验证错误！！不能删除！"), QStringLiteral("403"));
  if (set.fjzb == QLatin1String(kLedgerMainBook))
    throw ApiError(QStringLiteral("系统主账套不能删除"), QStringLiteral("400"));
  deleteSetRecords(call.db(), s.accountId, set.fjzb);
  return ApiOk();
}

// The set in the getListload shape, for a switch: administrators and the
// set's members only.
Json getDetail(ApiCall& call) {
  const SessionInfo& s = call.user();
  const SetRow set = requireSet(call, call.require(QStringLiteral("fjzb")));
  if (!s.isAdmin() && !IsSetMember(s.suser, set.fpeople))
    throw ApiError(QStringLiteral("你没有该账套的操作权限，请联系你的管理员分配套餐"), QStringLiteral("403"));
  Json item = Json::object();
  item["fjzb"] = toStd(set.fjzb);
  item["fname"] = toStd(set.fname);
  item["ftype"] = toStd(set.ftype);
  item["fpeople"] = toStd(set.fpeople);
  for (const QString& slot : BookConfigSlotsOf(set.ftype)) {
    // Slot names come from the fixed list, never the request.
    item[toStd(slot)] =
        toStd(call.db()
                  .scalar(QStringLiteral("SELECT %1 FROM books WHERE account_id = ? AND fjzb = ?").arg(slot),
                          {s.accountId, set.fjzb}, QString())
                  .toString());
  }
  return ApiOk(Json{{"item", item}}, QString());
}

}  // namespace

void RegisterXzhangtaoSetsMethods(MethodTable& t) {
  t.add(QStringLiteral("Xzhangtao.getListLite"), getListLite);
  t.add(QStringLiteral("Xzhangtao.insert"), insertSet);
  t.add(QStringLiteral("Xzhangtao.update"), updateSet);
  t.add(QStringLiteral("Xzhangtao.delete"), deleteSet);
  t.add(QStringLiteral("Xzhangtao.getDetail"), getDetail);
}
