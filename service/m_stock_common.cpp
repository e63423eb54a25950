// Checks and helpers shared by the stock-book families (stock_books.h):
// book access, rights, field whitelists, and the product and company bases
// built on one implementation.
#include <QSqlQuery>

#include "accounts.h"
#include "api.h"
#include "input_bounds.h"
#include "numeric_slots.h"
#include "stock_books.h"

namespace {

// ftype is the kind of book, "ku" for stock; fpeople is the member set that a non-admin user must
// appear in.
struct BookRow {
  QString ftype;
  QString fpeople;
};

// The account is part of the key, so a book of another account yields nullopt just like one that
// does not exist.
std::optional<BookRow> FindBook(ApiCall& call, const QString& fjzb) {
  QSqlQuery q = call.db().exec(QStringLiteral("SELECT ftype, fpeople FROM books WHERE account_id = ? AND fjzb = ?"),
                               {call.user().accountId, fjzb});
  if (!q.next()) return std::nullopt;
  return BookRow{q.value(0).toString(), q.value(1).toString()};
}

}  // namespace

// Checks run from cheap to specific: blank name (400), no such book in this account (404), not a
// member (403). The name is trimmed only for the blank test; the lookup uses it as sent. The
// book's type is returned so that RequireStockBook needs no second query.
QString RequireUsableBook(ApiCall& call, const QString& fjzb) {
  const SessionInfo& s = call.user();
  if (fjzb.trimmed().isEmpty()) throw ApiError(QStringLiteral("未指定账套"), QStringLiteral("400"));
  const auto book = FindBook(call, fjzb);
  if (!book) throw ApiError(QStringLiteral("账套不存在或不属于当前账户"), QStringLiteral("404"));
  // Admins skip the membership test but not the account test above, so they reach every book of
  // their own account and none outside it.
  if (!s.isAdmin() && !IsSetMember(s.suser, book->fpeople))
    throw ApiError(QStringLiteral("你不是该账套的成员，请联系您的管理员分配账套"), QStringLiteral("403"));
  return book->ftype;
}

void RequireStockBook(ApiCall& call, const QString& fjzb) {
  if (RequireUsableBook(call, fjzb) != QLatin1String("ku"))
    throw ApiError(QStringLiteral("该账套不是库存账套"), QStringLiteral("400"));
}

// Either the right itself or admin status is enough. The map serves only the error text: code "2"
// is reported as 删除权限, while a code not listed, such as "3", falls back to the general 操作权限.
void RequireStockRight(ApiCall& call, const QString& code) {
  const SessionInfo& s = call.user();
  if (s.hasRight(code) || s.isAdmin()) return;
  static const std::map<QString, QString> names{{QStringLiteral("0"), QStringLiteral("增加权限")},
                                                {QStringLiteral("1"), QStringLiteral("修改权限")},
                                                {QStringLiteral("2"), QStringLiteral("删除权限")},
                                                {QStringLiteral("4"), QStringLiteral("导入权限")}};
  auto it = names.find(code);
  const QString name = it == names.end() ? QStringLiteral("操作权限") : it->second;
  throw ApiError(QStringLiteral("你没有【%1】，请联系您的管理员分配权限。").arg(name), QStringLiteral("403"));
}

// Drops characters below 0x20 except tab, line feed and carriage return, so multi-line notes
// survive. For example, "a", U+0001, "b" becomes "ab".
QString CleanFieldText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) out += c;
  return out;
}

// Turns a scalar into the text that is stored. Null becomes empty text, and floats are written
// with up to 15 significant digits, so 0.1 gives "0.1" and not its long binary expansion.
// Booleans, arrays and objects throw; key is used only to name the field in that error.
QString JsonMemberText(const Json& value, const QString& key) {
  if (value.is_string()) return toQ(value.get<std::string>());
  if (value.is_null()) return QString();
  if (value.is_number_integer() || value.is_number_unsigned()) return QString::number(value.get<qint64>());
  if (value.is_number_float()) return QString::number(value.get<double>(), 'g', 15);
  throw ApiError(QStringLiteral("字段") + key + QStringLiteral("的值必须是文本"), QStringLiteral("400"));
}

// The result is meant for LIKE ? ESCAPE '\', as StockBaseList writes it; without that clause the
// added backslashes would be matched literally.
QString LikeContains(const QString& text) {
  // Past SQLite's pattern limit the query fails; no real search is that long.
  if (text.size() > bounds::kKeywordChars)
    throw ApiError(QStringLiteral("搜索关键字过长，最多%1个字").arg(bounds::kKeywordChars), QStringLiteral("400"));
  QString s = text;
  // Backslashes must be doubled first, otherwise the ones added for % and _ would be doubled too.
  // With this order "5%_a" becomes "%5\%\_a%", which finds the literal text 5%_a anywhere in a
  // field.
  s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  s.replace(QLatin1Char('%'), QStringLiteral("\\%"));
  s.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  return QLatin1Char('%') + s + QLatin1Char('%');
}

// Nesting depth is tested on the raw text before the parser runs, so a document that is too deep
// is refused without being parsed. Text that does not parse comes back as a discarded value and is
// turned into a 400 here, so callers always hold a real Json value.
Json ParseJsonParam(ApiCall& call, const QString& key) {
  const std::string text = call.require(key).toStdString();
  if (!jsonDepthWithin(text))
    throw ApiError(QStringLiteral("参数%1嵌套过深（最多%2层）").arg(key).arg(kMaxJsonDepth), QStringLiteral("400"));
  Json j = parseJsonLenient(text);
  if (j.is_discarded())
    throw ApiError(QStringLiteral("参数") + key + QStringLiteral("不是有效的JSON"), QStringLiteral("400"));
  return j;
}

// Turns a client object into column and value pairs. InsertSlotRecord and MergeSlotRecord put the
// names straight into SQL text, so the whitelist is what keeps client text out of the statement;
// allowed must hold column names only. One unknown key rejects the whole object instead of being
// skipped.
FieldMembers WhitelistedMembers(const Json& obj, const QStringList& allowed, const QString& what) {
  if (!obj.is_object()) throw ApiError(what + QStringLiteral("必须是JSON对象"), QStringLiteral("400"));
  FieldMembers out;
  QStringList seen;
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    const QString key = toQ(it.key());
    if (!allowed.contains(key)) throw ApiError(QStringLiteral("不支持的字段：") + key, QStringLiteral("400"));
    if (seen.contains(key)) continue;  // a repeated member: the first one counts
    seen << key;
    // Cleaning comes before the length test, so dropped control characters do not count towards
    // the limit.
    const QString value = CleanFieldText(JsonMemberText(it.value(), key));
    // what doubles as the location only when it is a row label: "第3行" goes in front of the length
    // error, whereas "jdata" is left out.
    RequireFieldLength(value, key, what.startsWith(QStringLiteral("第")) ? what : QString());
    out.append({key, value});
  }
  return out;
}

// A missing field and an empty one both give an empty string, which suits the required-field test
// of the import.
QString MemberValue(const FieldMembers& members, const QString& key) {
  for (const auto& m : members)
    if (m.first == key) return m.second;
  return QString();
}

// Surrounding spaces are accepted. Zero, negative numbers, other text and values too large for 64
// bits all end in the same 400.
qint64 RequireRecordId(ApiCall& call, const QString& what) {
  bool ok = false;
  const qint64 id = call.require(QStringLiteral("id")).trimmed().toLongLong(&ok);
  if (!ok || id <= 0) throw ApiError(what + QStringLiteral("记录ID无效"), QStringLiteral("400"));
  return id;
}

// cols and binds are filled in step: position n in one belongs to position n in the other, and the
// statement depends on it.
qint64 InsertSlotRecord(ServiceDb& db, const QString& table, const FixedColumns& fixed, const FieldMembers& members) {
  QStringList cols;
  QVariantList binds;
  for (const auto& m : fixed) {
    cols << m.first;
    binds << m.second;
  }
  for (const auto& m : members) {
    // Fixed columns were added first and win, so a member cannot replace the owner or book of a
    // record, and no column is named twice.
    if (cols.contains(m.first)) continue;
    cols << m.first;  // whitelisted names only
    binds << m.second;
  }
  AddSlotNumbers(table, cols, binds);
  QStringList marks;
  // Marks are counted from cols only after AddSlotNumbers has had both lists, so any column added
  // there gets its mark too.
  for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
  QSqlQuery q =
      db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(", "), marks.join(", ")), binds);
  return db.lastInsertId(q);
}

// Changes only the fields given; the other text fields keep their values. The UPDATE goes by id
// alone, so the caller must first prove that the record belongs to the account and book, as
// StockBaseUpdate does with RequireRecord.
void MergeSlotRecord(ServiceDb& db, const QString& table, qint64 id, const FieldMembers& members) {
  // Without members the SET list would be empty and the SQL invalid, so an empty object counts as
  // nothing to do.
  if (members.isEmpty()) return;
  QStringList cols;
  QVariantList binds;
  for (const auto& m : members) {
    cols << m.first;
    binds << m.second;
  }
  AddSlotNumbers(table, cols, binds);
  QStringList sets;
  for (const QString& c : cols) sets << c + QStringLiteral(" = ?");
  // The id is bound last because its mark stands in the WHERE clause, after all those of the SET
  // list.
  binds << id;
  db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table, sets.join(", ")), binds);
}

// The StockBase request handlers call this first: the name it returns has passed the account,
// membership and book type checks, so their queries can use it as a filter.
QString StockBookOf(ApiCall& call) {
  const QString fjzb = call.require(QStringLiteral("fjzb"));
  RequireStockBook(call, fjzb);
  return fjzb;
}

namespace {

// Inclusive bound: 5000 rows pass, 5001 are refused.
constexpr int kMaxImportRows = 5000;

// Accepts exactly "ck" or "rk", case-sensitive. Called only for bases whose definition has kinds.
QString KindOf(ApiCall& call) {
  const QString ftype = call.require(QStringLiteral("ftype"));
  if (ftype != QLatin1String("ck") && ftype != QLatin1String("rk"))
    throw ApiError(QStringLiteral("往来单位类型不正确：") + ftype, QStringLiteral("400"));
  return ftype;
}

// Fixes the column order that RowToRecord reads back by position: id, then the slots, then fuser
// if wanted. Change both together.
QString SelectColumns(const StockBaseDef& d) {
  QString s = QStringLiteral("id, ") + d.slots_.join(QStringLiteral(", "));
  if (d.withFuser) s += QStringLiteral(", fuser");
  return s;
}

Json RowToRecord(QSqlQuery& q, const StockBaseDef& d) {
  Json o = Json::object();
  // The definition decides whether clients see the id as text or as a number; slot values are text
  // in either case.
  if (d.idText) o["id"] = toStd(q.value(0).toString());
  else o["id"] = q.value(0).toLongLong();
  // With three slots, they are read from positions 1 to 3, which leaves col at 4, the place of
  // fuser.
  int col = 1;
  for (const QString& s : d.slots_) o[toStd(s)] = toStd(q.value(col++).toString());
  if (d.withFuser) o["fuser"] = toStd(q.value(col).toString());
  return o;
}

QString NotFound(const StockBaseDef& d) { return d.noun + QStringLiteral("记录不存在或已被删除"); }

// Guards the writes that go by id alone. Id, account and book must all match, so a record of
// another book is reported exactly like a deleted one.
void RequireRecord(ApiCall& call, const StockBaseDef& d, const QString& fjzb, qint64 id) {
  const QVariant n = call.db().scalar(
      QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = ? AND account_id = ? AND fjzb = ?").arg(d.table),
      {id, call.user().accountId, fjzb});
  if (n.toLongLong() == 0) throw ApiError(NotFound(d), QStringLiteral("404"));
}

// Account and user come from the session and never from jdata. fname is taken from the call
// parameters, and ftype is added only for tables that have that column.
qint64 InsertRecord(ApiCall& call, const StockBaseDef& d, const QString& fjzb, const QString& ftype,
                    const FieldMembers& members) {
  FixedColumns fixed{{QStringLiteral("account_id"), call.user().accountId},
                     {QStringLiteral("fjzb"), fjzb},
                     {QStringLiteral("fuser"), call.user().suser},
                     {QStringLiteral("fname"), call.value(QStringLiteral("fname"))}};
  if (d.kinds) fixed.append({QStringLiteral("ftype"), ftype});
  return InsertSlotRecord(call.db(), d.table, fixed, members);
}

}  // namespace

// SQL text and binds grow side by side; each condition must append its values in the order of its
// marks.
Json StockBaseList(ApiCall& call, const StockBaseDef& d) {
  const QString fjzb = StockBookOf(call);
  QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE account_id = ? AND fjzb = ?").arg(SelectColumns(d), d.table);
  QVariantList binds{call.user().accountId, fjzb};
  if (d.kinds) {
    sql += QStringLiteral(" AND ftype = ?");
    binds << KindOf(call);
  }
  const QString like = call.value(QStringLiteral("xlike"));
  if (!like.isEmpty()) {
    QStringList ors;
    // The keyword is bound once per slot: a base with 17 slots adds 17 marks and 17 equal values,
    // and a hit in one of them is enough.
    for (const QString& s : d.slots_) {
      ors << s + QStringLiteral(" LIKE ? ESCAPE '\\'");
      binds << LikeContains(like);
    }
    // The parentheses are essential: AND binds tighter than OR, so without them a hit in a later
    // slot would return rows of other accounts and books.
    sql += QStringLiteral(" AND (") + ors.join(QStringLiteral(" OR ")) + QStringLiteral(")");
  }
  sql += QStringLiteral(" ORDER BY id");
  QSqlQuery q = call.db().exec(sql, binds);
  Json list = Json::array();
  while (q.next()) list.push_back(RowToRecord(q, d));
  return ApiOk(Json{{"list", list}});
}

// Reading needs a usable stock book but no extra right. The query carries account and book itself,
// so no separate RequireRecord is needed.
Json StockBaseItem(ApiCall& call, const StockBaseDef& d) {
  const QString fjzb = StockBookOf(call);
  const qint64 id = RequireRecordId(call, d.noun);
  QSqlQuery q = call.db().exec(
      QStringLiteral("SELECT %1 FROM %2 WHERE id = ? AND account_id = ? AND fjzb = ?").arg(SelectColumns(d), d.table),
      {id, call.user().accountId, fjzb});
  if (!q.next()) throw ApiError(NotFound(d), QStringLiteral("404"));
  return ApiOk(Json{{"item", RowToRecord(q, d)}});
}

// Book, kind and right are settled before jdata is parsed, so a user without the right gets the
// 403 whatever the data looks like. The new id is returned as text.
Json StockBaseInsert(ApiCall& call, const StockBaseDef& d) {
  const QString fjzb = StockBookOf(call);
  const QString ftype = d.kinds ? KindOf(call) : QString();
  RequireStockRight(call, QStringLiteral("0"));
  const FieldMembers members =
      WhitelistedMembers(ParseJsonParam(call, QStringLiteral("jdata")), d.slots_, QStringLiteral("jdata"));
  const qint64 id = InsertRecord(call, d, fjzb, ftype, members);
  return ApiOk(Json{{"id", toStd(QString::number(id))}}, QStringLiteral("添加成功"));
}

// Fields are validated and the record is looked up before anything is written. An empty jdata
// object passes these checks, changes nothing and still reports success.
Json StockBaseUpdate(ApiCall& call, const StockBaseDef& d) {
  const QString fjzb = StockBookOf(call);
  if (d.kinds) KindOf(call);  // validated; a record keeps the kind it was added with
  RequireStockRight(call, QStringLiteral("1"));
  const qint64 id = RequireRecordId(call, d.noun);
  const FieldMembers members =
      WhitelistedMembers(ParseJsonParam(call, QStringLiteral("jdata")), d.slots_, QStringLiteral("jdata"));
  RequireRecord(call, d, fjzb, id);
  MergeSlotRecord(call.db(), d.table, id, members);
  return ApiOk(Json::object(), QStringLiteral("修改成功"));
}

Json StockBaseDelete(ApiCall& call, const StockBaseDef& d) {
  const QString fjzb = StockBookOf(call);
  RequireStockRight(call, QStringLiteral("2"));
  const qint64 id = RequireRecordId(call, d.noun);
  // Must stay ahead of the DELETE, whose only condition is the id.
  RequireRecord(call, d, fjzb, id);
  // Notes keep the fields they copied; only the base record goes.
  call.db().exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(d.table), {id});
  return ApiOk(Json::object(), QStringLiteral("删除成功"));
}

// Works in two passes: every row is validated and kept in memory first, and only then does writing
// begin. If row 3 of 10 has an unknown field or lacks its required one, the call fails with
// nothing stored.
Json StockBaseImport(ApiCall& call, const StockBaseDef& d) {
  const QString fjzb = StockBookOf(call);
  const QString ftype = d.kinds ? KindOf(call) : QString();
  RequireStockRight(call, QStringLiteral("4"));
  const Json rows = ParseJsonParam(call, QStringLiteral("binfo"));
  if (!rows.is_array() || rows.empty())
    throw ApiError(QStringLiteral("没有可导入的") + d.noun + QStringLiteral("数据"), QStringLiteral("400"));
  if (rows.size() > size_t(kMaxImportRows))
    throw ApiError(QStringLiteral("一次最多导入%1条").arg(kMaxImportRows) + d.noun + QStringLiteral("记录"),
                   QStringLiteral("400"));
  std::vector<FieldMembers> all;
  int n = 0;
  for (const Json& r : rows) {
    // Row numbers in messages start at 1, matching how a user counts the rows.
    ++n;
    FieldMembers members = WhitelistedMembers(r, d.slots_, QStringLiteral("第%1行").arg(n));
    if (MemberValue(members, d.requiredField).trimmed().isEmpty())
      throw ApiError(QStringLiteral("第%1行").arg(n) + d.requiredNoun + QStringLiteral("为空"), QStringLiteral("400"));
    all.push_back(std::move(members));
  }
  call.db().transaction([&] {
    for (const FieldMembers& members : all) InsertRecord(call, d, fjzb, ftype, members);
  });
  // ids carries the number of imported rows as text, so twelve rows give "12", not a list of
  // record ids.
  return ApiOk(Json{{"ids", toStd(QString::number(all.size()))}}, QStringLiteral("导入成功"));
}

// Creates the table from the same slot list that serves as whitelist and SELECT list. Slots
// default to empty text, so an insert may name just some of them. The kind fragment brings its own
// trailing comma and can therefore vanish without breaking the column list.
void MigrateStockBase(ServiceDb& db, const QString& family, const StockBaseDef& d) {
  QStringList cols;
  for (const QString& s : d.slots_) cols << s + QStringLiteral(" TEXT NOT NULL DEFAULT ''");
  const QString kind = d.kinds ? QStringLiteral("ftype TEXT NOT NULL, ") : QString();
  db.migrate(family, {{QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, "
                                      "fjzb TEXT NOT NULL, %2fuser TEXT NOT NULL DEFAULT '', "
                                      "fname TEXT NOT NULL DEFAULT '', %3)")
                           .arg(d.table, kind, cols.join(", ")),
                       QStringLiteral("CREATE INDEX %1_book ON %1 (account_id, fjzb)").arg(d.table)}});
}

// A few products and counterparts for the demo account, so the program has
// something to show after ./run. Only into an empty stock book.
void SeedStockBaseDemo(ServiceContext& ctx) {
  // Each missing link ends the seeding quietly: no demo user configured, no such user, or no stock
  // book in the account.
  const QString u = ctx.config.get(QStringLiteral("demo-user"));
  if (u.isEmpty()) return;
  const auto user = FindUser(ctx.db, u);
  if (!user) return;
  const QString fjzb =
      ctx.db
          .scalar(QStringLiteral("SELECT fjzb FROM books WHERE account_id = ? AND ftype = 'ku' ORDER BY id"),
                  {user->accountId})
          .toString();
  if (fjzb.isEmpty()) return;
  // Only products are counted, so a single existing product in this book also keeps the demo
  // companies out.
  if (ctx.db
          .scalar(QStringLiteral("SELECT COUNT(*) FROM spbase WHERE account_id = ? AND fjzb = ?"),
                  {user->accountId, fjzb})
          .toLongLong() > 0)
    return;
  // No ApiCall exists here, so rows go straight to InsertSlotRecord, past the rights and whitelist
  // checks; the owner columns InsertRecord would supply are set by hand.
  const FixedColumns owner{{QStringLiteral("account_id"), user->accountId},
                           {QStringLiteral("fjzb"), fjzb},
                           {QStringLiteral("fuser"), user->suser},
                           {QStringLiteral("fname"), user->sname}};
  struct P {
    const char *name, *spec, *unit, *rk, *ck;
  };
  const P products[] = {{"六角螺栓", "M8×30", "个", "0.35", "0.6"},
                        {"不锈钢垫片", "M8", "个", "0.05", "0.12"},
                        {"尼龙扎带", "3×150", "包", "4.5", "7.8"},
                        {"电工胶带", "18mm", "卷", "2.1", "3.5"}};
  struct C {
    const char *kind, *name, *person, *phone, *addr;
  };
  const C companies[] = {{"ck", "华南五金商行", "陈经理", "020-83880001", "广州市越秀区"},
                         {"ck", "东城建材店", "李老板", "0769-22110002", "东莞市东城区"},
                         {"rk", "永固紧固件厂", "王厂长", "0573-82220003", "嘉兴市海盐县"}};
  ctx.db.transaction([&] {
    for (const P& p : products)
      InsertSlotRecord(ctx.db, QStringLiteral("spbase"), owner,
                       {{QStringLiteral("txt1"), QString::fromUtf8(p.name)},
                        {QStringLiteral("txt2"), QString::fromUtf8(p.spec)},
                        {QStringLiteral("txt3"), QString::fromUtf8(p.unit)},
                        {QStringLiteral("rkprice"), QString::fromUtf8(p.rk)},
                        {QStringLiteral("ckprice"), QString::fromUtf8(p.ck)}});
    for (const C& c : companies) {
      // Works on a copy because ftype differs per company; appending to a shared list would pile
      // up one ftype after another.
      FixedColumns cols = owner;
      cols.append({QStringLiteral("ftype"), QString::fromUtf8(c.kind)});
      InsertSlotRecord(ctx.db, QStringLiteral("company"), cols,
                       {{QStringLiteral("f2"), QString::fromUtf8(c.name)},
                        {QStringLiteral("f5"), QString::fromUtf8(c.person)},
                        {QStringLiteral("f7"), QString::fromUtf8(c.phone)},
                        {QStringLiteral("f9"), QString::fromUtf8(c.addr)}});
    }
  });
}
