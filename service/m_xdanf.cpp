// Xdanf.*: entries of the general ledger ("收入"/"支出", filed under the
// current set, "sys" by default) and the receipts ("xssr") and payments
// ("cgfk") of a stock book; Xfenlei.*: the pick lists of their inputs.
//
// Tables:
//   ledger_entries  one row per entry: account_id, fjzb (the book), fno (the
//                   entry's key, unique in the book), f27 (the type), f1
//                   (date "yyyy-mm-dd"), f2 (company or remark), f3 (amount
//                   text; general-ledger expenses negative, receipts and
//                   payments unsigned), f4..f18 and f21 (free fields), f28
//                   (entry number), fuser (the writer's login), fname (the
//                   writer's display name). The stock notes' arrears read the
//                   receipts from here, so the shape is shared with Xkuf.
//   fenlei          one row per pick-list text: account_id, fjzb, ftype
//                   (the input slot), fname.
#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

#include "accounts.h"
#include "api.h"
#include "input_bounds.h"
#include "ledger_entries.h"
#include "numeric_slots.h"
#include "paging.h"
#include "stock_books.h"

namespace {

// Keeps the entries of a book in ledger_entries and the pick-list texts in fenlei, both filed by
// account and book. Each method first resolves the book through RequireEntryBook or does so right
// after reading its input, then works on rows of that account and book alone. Inserts and updates
// share ReadEntry, which turns the sent JSON into checked slots and a kind; the kind then decides
// which book is acceptable and how the amount is signed. Outside callers name an entry by its fno,
// which FindEntry turns into the row id that the writing statements use.
constexpr int kMaxCategoryChars = 200;
// Counts the keys as sent, repeats included.
constexpr int kMaxDeleteKeys = 1000;

// These four texts are the values stored in f27, and the list's filter "fs2z" is compared with
// them, so changing one would cut off the rows already saved.
const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");
const QString kReceipt = QStringLiteral("xssr");
const QString kPayment = QStringLiteral("cgfk");

// Both ends are included: SlotRange(1, 3) gives f1, f2, f3.
QStringList SlotRange(int first, int last) {
  QStringList l;
  for (int i = first; i <= last; ++i) l << QStringLiteral("f%1").arg(i);
  return l;
}

// Slots each kind of entry may carry (besides f27).
const QStringList& LedgerSlots() {
  static const QStringList s = SlotRange(1, 18) << QStringLiteral("f28");
  return s;
}
const QStringList& ReceiptSlots() {
  // Narrower than the ledger's list: f10 to f18 are not allowed here, but f21 is.
  static const QStringList s = SlotRange(1, 9) << QStringLiteral("f21") << QStringLiteral("f28");
  return s;
}
// Every text column of a row, in reply order.
const QStringList& RowSlots() {
  // The order counts: getDanfPage joins these names into its SELECT and reads the values back by
  // position. The names go into the SQL as they are, so each must be a real column.
  static const QStringList s = SlotRange(1, 18) << QStringLiteral("f21") << QStringLiteral("f28");
  return s;
}
// Inputs that have a pick list.
const QStringList& CategorySlots() {
  // f1 and f3 are left out, being the date and the amount.
  static const QStringList s = QStringList{QStringLiteral("f2")} << SlotRange(4, 18);
  return s;
}

bool IsReceiptKind(const QString& k) { return k == kReceipt || k == kPayment; }

// A book the caller may use; receipts and payments need a stock book.
QString RequireEntryBook(ApiCall& call, bool receipts) {
  const QString fjzb = call.require(QStringLiteral("fjzb")).trimmed();
  const QString kind = RequireUsableBook(call, fjzb);
  // With receipts false any kind of usable book passes; deleting and the pick lists rely on that,
  // since they serve both sorts.
  if (receipts && kind != QLatin1String("ku"))
    throw ApiError(QStringLiteral("收付款只能记在库存账套下"), QStringLiteral("400"));
  return fjzb;
}

// The codes used here are "0" to insert, "1" to change and "2" to delete.
void RequireRight(ApiCall& call, const QString& code) { RequireStockRight(call, code); }

// "yyyy-m-d" or "yyyy/m/d" as "yyyy-mm-dd"; a null string when no date.
QString NormalDate(QString t) {
  t = t.trimmed();
  // The cut needs the blank to be the eleventh character, as in "2024-01-05 08:30"; any other text
  // goes to ReadDate whole.
  if (t.size() > 10 && t.at(10) == QLatin1Char(' ')) t = t.left(10);  // a time part is dropped
  const QDate d = ReadDate(t);
  return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString DateParam(ApiCall& call, const QString& key) {
  const QString t = call.value(key).trimmed();
  // An empty value means no limit and is passed on; a value that is present but no date is refused
  // rather than ignored, so a mistyped filter cannot widen the list.
  if (t.isEmpty()) return t;
  const QString d = NormalDate(t);
  if (d.isEmpty()) throw ApiError(QStringLiteral("日期格式不正确：") + t, QStringLiteral("400"));
  return d;
}

// An unsigned decimal number ("12", "12.5", ".5") a bill can hold; no
// sign, no exponent.
bool IsPlainNumber(const QString& t) {
  if (t.isEmpty() || !IsBillNumber(t)) return false;
  // IsBillNumber alone does not settle it: this loop turns down signs and exponent letters, which
  // lets CheckedAmount put its own sign in front.
  for (QChar c : t)
    if (!c.isDigit() && c != QLatin1Char('.')) return false;
  return true;
}

// The amount as stored: general-ledger expenses carry exactly one "-",
// incomes, receipts and payments none.
QString CheckedAmount(QString t, const QString& kind) {
  t = t.trimmed();
  if (t.isEmpty()) t = QStringLiteral("0");
  if (kind == kExpense) {
    // For an expense "12.5" and "-12.5" both give "-12.5". The rest after the first "-" must be a
    // plain number, so "--5" is refused, and so is "+5", which becomes "-+5". An empty amount ends
    // as "-0".
    if (!t.startsWith(QLatin1Char('-'))) t.prepend(QLatin1Char('-'));
    if (!IsPlainNumber(t.mid(1))) throw ApiError(QStringLiteral("金额格式不正确！"), QStringLiteral("400"));
    return t;
  }
  // One leading "+" is dropped, so "+5" gives "5"; "-5" is refused for these kinds.
  if (t.startsWith(QLatin1Char('+'))) t.remove(0, 1);
  if (!IsPlainNumber(t)) throw ApiError(QStringLiteral("金额格式不正确！"), QStringLiteral("400"));
  return t;
}

// Tells a slot that was not sent from one sent empty. An update needs the difference, because an
// absent slot keeps its stored value.
bool Sent(const FieldMembers& m, const QString& key) {
  return std::any_of(m.begin(), m.end(), [&key](const auto& p) { return p.first == key; });
}

// The kind is kept apart from the slots because the callers write f27 themselves; leaving it in
// fields as well would name the column twice.
struct EntryInput {
  QString kind;         // f27
  FieldMembers fields;  // slots sent, values checked
};

// Reads and checks "jdataf" (and "fs2z" for receipts and payments).
EntryInput ReadEntry(ApiCall& call) {
  const Json header = ParseJsonParam(call, QStringLiteral("jdataf"));
  if (!header.is_object()) throw ApiError(QStringLiteral("单据数据格式不正确"), QStringLiteral("400"));
  const QString fs2z = call.value(QStringLiteral("fs2z")).trimmed();
  const bool receipts = IsReceiptKind(fs2z);
  // An empty "fs2z" stands for the general ledger. "收入" or "支出" is not accepted here, though the
  // list takes them as filters; an entry states them in f27.
  if (!fs2z.isEmpty() && !receipts) throw ApiError(QStringLiteral("单据类型不正确：") + fs2z, QStringLiteral("400"));
  QStringList allowed = receipts ? ReceiptSlots() : LedgerSlots();
  allowed << QStringLiteral("f27");
  FieldMembers m = WhitelistedMembers(header, allowed, QStringLiteral("记账数据"));
  EntryInput in;
  // The kind is settled before the loop below, since the sign of f3 depends on it and the members
  // may come in any order.
  in.kind = MemberValue(m, QStringLiteral("f27")).trimmed();
  if (receipts) {
    // A receipt or payment may leave f27 out and takes it from "fs2z"; if it sends both, they must
    // agree.
    if (in.kind.isEmpty()) in.kind = fs2z;
    if (in.kind != fs2z) throw ApiError(QStringLiteral("收支类型与单据类型不一致"), QStringLiteral("400"));
  } else if (in.kind != kIncome && in.kind != kExpense) {
    throw ApiError(QStringLiteral("收支类型只能是收入或支出"), QStringLiteral("400"));
  }
  for (const auto& [key, value] : m) {
    if (key == QLatin1String("f27")) continue;
    QString v = value;
    if (key == QLatin1String("f1")) {
      v = NormalDate(v);
      if (v.isEmpty()) throw ApiError(QStringLiteral("日期格式不正确：") + value, QStringLiteral("400"));
    } else if (key == QLatin1String("f3")) {
      v = CheckedAmount(v, in.kind);
    }
    in.fields.append({key, v});
  }
  return in;
}

// For new entries only, where nothing is stored yet to fall back on. A missing amount is filled in
// as "0", or "-0" for an expense; missing slots other than f1, f2 and f3 are left alone.
void RequireNewEntryFields(EntryInput& in) {
  if (MemberValue(in.fields, QStringLiteral("f2")).trimmed().isEmpty())
    throw ApiError(IsReceiptKind(in.kind) ? QStringLiteral("客户名称不能为空") : QStringLiteral("往来单位不能为空"),
                   QStringLiteral("400"));
  if (MemberValue(in.fields, QStringLiteral("f1")).isEmpty())
    throw ApiError(QStringLiteral("日期不能为空"), QStringLiteral("400"));
  if (!Sent(in.fields, QStringLiteral("f3")))
    in.fields.append({QStringLiteral("f3"), CheckedAmount(QString(), in.kind)});
}

struct StoredEntry {
  qint64 id = 0;
  QString kind, fuser;
};

// The account is part of the search, so a key that belongs to another account or another book
// looks the same as one that does not exist.
std::optional<StoredEntry> FindEntry(ApiCall& call, const QString& fjzb, const QString& fno) {
  QSqlQuery q = call.db().exec(
      QStringLiteral("SELECT id, f27, fuser FROM ledger_entries WHERE account_id = ? AND fjzb = ? AND fno = ?"),
      {call.user().accountId, fjzb, fno});
  if (!q.next()) return std::nullopt;
  return StoredEntry{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()};
}

QString NewEntryKey(ApiCall& call, const QString& fjzb) {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
  for (;;) {
    const QString fno =
        QStringLiteral("JZ") + stamp + QString::number(QRandomGenerator::system()->bounded(1000, 10000));
    if (!FindEntry(call, fjzb, fno)) return fno;
  }
}

void RequireOwner(ApiCall& call, const StoredEntry& e) {
  const SessionInfo& s = call.user();
  // Ownership goes by the login in fuser, not by the display name in fname, which an update
  // overwrites.
  if (!s.isAdmin() && e.fuser != s.suser)
    throw ApiError(QStringLiteral("只有管理员才可以【修改/删除】他人记账！"), QStringLiteral("403"));
}

// Receipt editors print unless the reply says "addok".
QString SavedMessage(ApiCall& call) {
  // Anything but "yes", a missing parameter included, gives "addok".
  return call.value(QStringLiteral("isprint")).trimmed() == QLatin1String("yes") ? QStringLiteral("print")
                                                                                 : QStringLiteral("addok");
}

Json danInsert(ApiCall& call) {
  RequireRight(call, QStringLiteral("0"));
  EntryInput in = ReadEntry(call);
  // The book is checked after the entry is read because the kind decides whether a stock book is
  // needed.
  const QString fjzb = RequireEntryBook(call, IsReceiptKind(in.kind));
  RequireNewEntryFields(in);
  qint64 id = 0;
  call.db().transaction([&] {
    // The key is drawn in the same transaction as the insert that uses it; the unique index
    // ledger_entries_fno stands behind the search.
    const QString fno = NewEntryKey(call, fjzb);
    id = InsertSlotRecord(call.db(), QStringLiteral("ledger_entries"),
                          {{QStringLiteral("account_id"), call.user().accountId},
                           {QStringLiteral("fjzb"), fjzb},
                           {QStringLiteral("fno"), fno},
                           {QStringLiteral("f27"), in.kind},
                           {QStringLiteral("fuser"), call.user().suser},
                           {QStringLiteral("fname"), CallerDisplayName(call)}},
                          in.fields);
  });
  return ApiOk(Json{{"id", toStd(QString::number(id))}}, SavedMessage(call));
}

Json danUpdate(ApiCall& call) {
  RequireRight(call, QStringLiteral("1"));
  EntryInput in = ReadEntry(call);
  const QString fjzb = RequireEntryBook(call, IsReceiptKind(in.kind));
  // The parameter "id" holds the entry's fno here, while the "id" in the reply is the row's
  // number.
  const QString fno = call.require(QStringLiteral("id")).trimmed();
  const auto e = FindEntry(call, fjzb, fno);
  if (!e) throw ApiError(QStringLiteral("记录不存在或已被删除"), QStringLiteral("404"));
  RequireOwner(call, *e);
  // An income may become an expense and back; a receipt stays a receipt.
  if (IsReceiptKind(e->kind) != IsReceiptKind(in.kind) || (IsReceiptKind(in.kind) && e->kind != in.kind))
    throw ApiError(QStringLiteral("不能修改记录的类型"), QStringLiteral("400"));
  // Only a company that was sent can be refused as blank; one left out keeps its stored text.
  if (Sent(in.fields, QStringLiteral("f2")) && MemberValue(in.fields, QStringLiteral("f2")).trimmed().isEmpty())
    throw ApiError(QStringLiteral("往来单位不能为空"), QStringLiteral("400"));
  if (Sent(in.fields, QStringLiteral("f1")) && MemberValue(in.fields, QStringLiteral("f1")).isEmpty())
    throw ApiError(QStringLiteral("日期不能为空"), QStringLiteral("400"));
  FieldMembers set = in.fields;
  set.append({QStringLiteral("f27"), in.kind});
  // fname becomes the last editor's name, but fuser is not touched, so an administrator's change
  // does not take the entry away from its writer.
  set.append({QStringLiteral("fname"), CallerDisplayName(call)});
  call.db().transaction([&] { MergeSlotRecord(call.db(), QStringLiteral("ledger_entries"), e->id, set); });
  return ApiOk(Json{{"id", toStd(QString::number(e->id))}}, SavedMessage(call));
}

// The amount as stored beside its text (numeric_slots.h).
QString AmountSql() { return NumericColumnOf(QStringLiteral("f3")); }

// Two decimals, halves away from zero: 2.346 becomes 234.6, then 235, then 2.35. It tidies the
// binary remainders of a sum of doubles.
double Rounded(double v) { return std::round(v * 100.0) / 100.0; }

Json getDanfPage(ApiCall& call) {
  const QString fs2z = call.value(QStringLiteral("fs2z")).trimmed();
  QStringList kinds;
  // No filter means both general-ledger kinds; receipts and payments are listed only when asked
  // for by name.
  if (fs2z.isEmpty() || fs2z == QStringLiteral("全部")) kinds = {kIncome, kExpense};
  else if (fs2z == kIncome || fs2z == kExpense || IsReceiptKind(fs2z)) kinds = {fs2z};
  else throw ApiError(QStringLiteral("单据类型不正确：") + fs2z, QStringLiteral("400"));
  const QString fjzb = RequireEntryBook(call, IsReceiptKind(fs2z));

  Paging p = PagingOf(call);
  const QString xsort = call.value(QStringLiteral("xsort"), QStringLiteral("0")).trimmed();
  if (xsort != QLatin1String("0") && xsort != QLatin1String("1") && !xsort.isEmpty())
    throw ApiError(QStringLiteral("排序参数不正确：") + xsort, QStringLiteral("400"));
  // The direction is pasted into the SQL, so it comes from two fixed texts and not from the
  // parameter. Empty and "0" both mean newest first.
  const QString dir = xsort == QLatin1String("1") ? QStringLiteral(" ASC") : QStringLiteral(" DESC");

  // One placeholder per kind: "IN (?)" for one, "IN (?, ?)" for two.
  QString where = QStringLiteral(" WHERE account_id = ? AND fjzb = ? AND f27 IN (?%1)")
                      .arg(kinds.size() > 1 ? QStringLiteral(", ?") : QString());
  // Values are bound by position, so every condition added to where must add its values here in
  // the same order.
  QVariantList binds{call.user().accountId, fjzb};
  for (const QString& k : kinds) binds << k;
  const QString sdate = DateParam(call, QStringLiteral("sdate"));
  const QString edate = DateParam(call, QStringLiteral("edate"));
  // f1 is stored as "yyyy-mm-dd", so comparing text compares dates; both limits are included. This
  // is why DateParam rewrites "2024-1-5" as "2024-01-05" first.
  if (!sdate.isEmpty()) {
    where += QStringLiteral(" AND f1 >= ?");
    binds << sdate;
  }
  if (!edate.isEmpty()) {
    where += QStringLiteral(" AND f1 <= ?");
    binds << edate;
  }
  const QString xlike = call.value(QStringLiteral("xlike")).trimmed();
  if (!xlike.isEmpty()) {
    QStringList ors;
    for (const QString& c : RowSlots()) {
      // Date and amount are not searched by text. The other 18 columns each get a condition and a
      // bound value of their own.
      if (c == QLatin1String("f1") || c == QLatin1String("f3")) continue;
      ors << c + QStringLiteral(" LIKE ? ESCAPE '\\'");
      binds << LikeContains(xlike);
    }
    where += QStringLiteral(" AND (") + ors.join(QStringLiteral(" OR ")) + QLatin1Char(')');
  }

  QSqlQuery totals = call.db().exec(
      QStringLiteral("SELECT COUNT(*), SUM(") + AmountSql() + QStringLiteral(") FROM ledger_entries") + where, binds);
  qint64 count = 0;
  double sum = 0;
  if (totals.next()) {
    count = totals.value(0).toLongLong();
    sum = totals.value(1).toDouble();
  }
  // Needs the count, and has to come before PageLimitSql(p) below, which builds the limit from the
  // same p.
  const int pages = ClampPage(p, count);

  // The id settles the order among entries of one date; without it rows could change places
  // between two pages and be shown twice or missed.
  QSqlQuery q = call.db().exec(QStringLiteral("SELECT id, f27, fno, fuser, ") + RowSlots().join(QStringLiteral(", ")) +
                                   QStringLiteral(" FROM ledger_entries") + where + QStringLiteral(" ORDER BY f1") +
                                   dir + QStringLiteral(", id") + dir + PageLimitSql(p),
                               binds);
  Json items = Json::array();
  while (q.next()) {
    Json row = Json::object();
    row["id"] = q.value(0).toLongLong();
    row["f27"] = toStd(q.value(1).toString());
    row["fno"] = toStd(q.value(2).toString());
    // The slots start after the four fixed columns: f1 is value 4 and f28, the last of the 20, is
    // value 23.
    for (int i = 0; i < RowSlots().size(); ++i) row[toStd(RowSlots().at(i))] = toStd(q.value(4 + i).toString());
    row["fuser"] = toStd(q.value(3).toString());
    items.push_back(std::move(row));
  }
  Json members = Json::object();
  members["page"] = p.page;
  members["xnum"] = pages;
  members["xsum"] = Rounded(sum);
  members["items"] = std::move(items);
  return ApiOk(members);
}

// The keys of a comma text ("a,b" or "\"a b\",c"), trimmed, blanks dropped.
QStringList CommaKeys(const QString& text) {
  QStringList out;
  for (const QString& k : ParseCommaText(text))
    if (!k.trimmed().isEmpty()) out << k.trimmed();
  return out;
}

Json danDelete(ApiCall& call) {
  RequireRight(call, QStringLiteral("2"));
  const QString fjzb = RequireEntryBook(call, false);
  const QStringList keys = CommaKeys(call.require(QStringLiteral("ids")));
  if (keys.isEmpty()) throw ApiError(QStringLiteral("请选择要删除的记录"), QStringLiteral("400"));
  if (keys.size() > kMaxDeleteKeys) throw ApiError(QStringLiteral("一次删除的记录过多"), QStringLiteral("400"));
  QList<qint64> ids;
  // Every key is looked up and its owner checked before the first row goes, so one bad key refuses
  // the whole request. A key given twice is harmless: the second DELETE finds nothing.
  for (const QString& k : keys) {
    const auto e = FindEntry(call, fjzb, k);
    if (!e) throw ApiError(QStringLiteral("记录不存在或已被删除：") + k, QStringLiteral("404"));
    RequireOwner(call, *e);
    ids << e->id;
  }
  call.db().transaction([&] {
    // The id alone is enough, since FindEntry has already limited it to the account and book.
    for (qint64 id : ids) call.db().exec(QStringLiteral("DELETE FROM ledger_entries WHERE id = ?"), {id});
  });
  return ApiOk(Json::object(), QStringLiteral("删除成功"));
}

// ---- Xfenlei -------------------------------------------------------------

Json fenleiList(ApiCall& call) {
  // One reply carries the texts of all inputs of the book; ftype tells which input each belongs
  // to.
  const QString fjzb = RequireEntryBook(call, false);
  QSqlQuery q = call.db().exec(
      QStringLiteral("SELECT id, fname, ftype FROM fenlei WHERE account_id = ? AND fjzb = ? ORDER BY id"),
      {call.user().accountId, fjzb});
  Json list = Json::array();
  while (q.next())
    list.push_back(Json{{"id", toStd(q.value(0).toString())},
                        {"fname", toStd(q.value(1).toString())},
                        {"ftype", toStd(q.value(2).toString())}});
  return ApiOk(Json{{"list", std::move(list)}});
}

Json fenleiInsert(ApiCall& call) {
  const QString fjzb = RequireEntryBook(call, false);
  const QString fname = CleanFieldText(call.require(QStringLiteral("fname"))).trimmed();
  const QString ftype = call.require(QStringLiteral("ftype")).trimmed();
  // Tested again although the parameter is required: cleaning and trimming can leave nothing of a
  // text that was sent.
  if (fname.isEmpty()) throw ApiError(QStringLiteral("请输入内容，不能为空"), QStringLiteral("400"));
  if (fname.size() > kMaxCategoryChars) throw ApiError(QStringLiteral("选项内容过长"), QStringLiteral("400"));
  if (!CategorySlots().contains(ftype))
    throw ApiError(QStringLiteral("不支持的输入框：") + ftype, QStringLiteral("400"));
  const qint64 account = call.user().accountId;
  // The index fenlei_book is not unique, so this count is what turns a repeat down. The same text
  // may still stand under another input or in another book.
  if (call.db()
          .scalar(QStringLiteral(
                      "SELECT COUNT(*) FROM fenlei WHERE account_id = ? AND fjzb = ? AND ftype = ? AND fname = ?"),
                  {account, fjzb, ftype, fname})
          .toLongLong() > 0)
    throw ApiError(QStringLiteral("该选项已存在：") + fname, QStringLiteral("409"));
  QSqlQuery q =
      call.db().exec(QStringLiteral("INSERT INTO fenlei (account_id, fjzb, ftype, fname) VALUES (?, ?, ?, ?)"),
                     {account, fjzb, ftype, fname});
  const qint64 id = call.db().lastInsertId(q);
  return ApiOk(
      Json{{"xstatus", "add"}, {"id", toStd(QString::number(id))}, {"fname", toStd(fname)}, {"ftype", toStd(ftype)}});
}

Json fenleiDelete(ApiCall& call) {
  const QString fjzb = RequireEntryBook(call, false);
  bool ok = false;
  const qint64 id = call.require(QStringLiteral("id")).trimmed().toLongLong(&ok);
  // Covers text that is no number or too large for 64 bits (ok is false) as well as zero and
  // negatives.
  if (!ok || id <= 0) throw ApiError(QStringLiteral("选项编号不正确"), QStringLiteral("400"));
  // Account and book are in the condition, so the number of another account's option deletes
  // nothing and is answered with the 404 below.
  QSqlQuery q = call.db().exec(QStringLiteral("DELETE FROM fenlei WHERE id = ? AND account_id = ? AND fjzb = ?"),
                               {id, call.user().accountId, fjzb});
  if (q.numRowsAffected() < 1) throw ApiError(QStringLiteral("选项不存在或已被删除"), QStringLiteral("404"));
  return ApiOk(Json{{"xstatus", "del"}, {"id", toStd(QString::number(id))}}, QStringLiteral("删除成功"));
}

}  // namespace

void MigrateXdanf(ServiceDb& db) {
  QStringList first = LedgerEntriesTableStatements();
  // The ledger indexes allow for being there already, as their table is shared; fenlei belongs to
  // this migration alone. The unique index guarantees what FindEntry assumes, one row per key, and
  // the date index matches the list's filter and sort: account, book, then f1.
  first << QStringLiteral(
               "CREATE UNIQUE INDEX IF NOT EXISTS ledger_entries_fno ON ledger_entries (account_id, fjzb, fno)")
        << QStringLiteral("CREATE INDEX IF NOT EXISTS ledger_entries_date ON ledger_entries (account_id, fjzb, f1)")
        << QStringLiteral(
               "CREATE TABLE fenlei (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, "
               "fjzb TEXT NOT NULL, ftype TEXT NOT NULL, fname TEXT NOT NULL)")
        << QStringLiteral("CREATE INDEX fenlei_book ON fenlei (account_id, fjzb)");
  db.migrate(QStringLiteral("xdanf"), {first});
}

void RegisterXdanfMethods(MethodTable& t) {
  t.add(QStringLiteral("Xdanf.daninsert"), danInsert);
  t.add(QStringLiteral("Xdanf.danupdate"), danUpdate);
  t.add(QStringLiteral("Xdanf.getDanfPage"), getDanfPage);
  t.add(QStringLiteral("Xdanf.dandelete"), danDelete);
  t.add(QStringLiteral("Xfenlei.getList"), fenleiList);
  t.add(QStringLiteral("Xfenlei.insert"), fenleiInsert);
  t.add(QStringLiteral("Xfenlei.delete"), fenleiDelete);
}
