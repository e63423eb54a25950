// Xkuf.*: outbound ("ck") and inbound ("rk") stock notes of a stock book.
//
// Tables (read by the note lists, detail lists, statistics and stock on
// hand as well):
//   kunote      one row per note: account_id, fjzb (the stock book), fno
//               (the note's key, unique in the book), ftype ("ck"/"rk"),
//               f1 (date "yyyy-mm-dd"), f2 (counterpart), f3 (total as
//               text), f4..f14 (free fields), f28 (note number), fuser (the
//               writer's login), fname (the writer's display name),
//               created/updated (service time "yyyy-MM-dd hh:mm:ss").
//   kunote_row  one row per detail line: note_id -> kunote.id, rowno (the
//               order of the note), txt1..txt18 (txt1 product, txt4
//               quantity, txt5 price, txt6 amount, all texts).
//   ledger_entries  receipts ("xssr") and payments ("cgfk") with the
//               ledger entries ("收入"/"支出"): created here when missing so
//               that the arrears can be read before the receipt editor
//               exists; f27 type, f2 company, f3 amount (text).
#include <QDateTime>
#include <QSqlQuery>
#include <cmath>

#include "accounts.h"
#include "numeric_slots.h"
#include "format_float.h"
#include "ledger_entries.h"
#include "api.h"
#include "input_bounds.h"
#include "stock_books.h"
#include "stock_notes.h"

namespace {

constexpr int kMaxRows = 2000;
// Counts only f1..f14. HeaderSlots appends f28 after them, so a header has 15 slots, not 14.
constexpr int kHeaderSlotCount = 14;
constexpr int kRowSlotCount = 18;

// The order decides how getDansItem matches selected columns to names, and the same list shapes
// the kunote table. f28 sits at index 14, so an index here is not the slot number less one
// throughout.
const QStringList& HeaderSlots() {
  static const QStringList s = [] {
    QStringList l;
    for (int i = 1; i <= kHeaderSlotCount; ++i) l << QStringLiteral("f%1").arg(i);
    l << QStringLiteral("f28");
    return l;
  }();
  return s;
}

// Serves as the whitelist for sent lines, as the column list when reading and as the column list
// of kunote_row, so these cannot drift apart.
const QStringList& RowSlots() {
  static const QStringList s = [] {
    QStringList l;
    for (int i = 1; i <= kRowSlotCount; ++i) l << QStringLiteral("txt%1").arg(i);
    return l;
  }();
  return s;
}

// The number columns of a detail line and their names in messages.
const std::vector<std::pair<QString, QString>>& RowNumberSlots() {
  // A column added here is checked in ReadNoteInput for every line, and the second text is what
  // the user sees in the message.
  static const std::vector<std::pair<QString, QString>> s{{QStringLiteral("txt4"), QStringLiteral("数量")},
                                                          {QStringLiteral("txt5"), QStringLiteral("单价")},
                                                          {QStringLiteral("txt6"), QStringLiteral("金额")}};
  return s;
}

// Local service time as text. The format puts the larger units first and pads them, so these texts
// sort by time.
QString Now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

// "yyyy-m-d" (and "yyyy/m/d") to "yyyy-mm-dd"; empty for no real date.
QString NormaliseDate(const QString& text) {
  // A year before 1900 is refused along with unreadable text, which catches dates typed with too
  // few year digits, such as "26-3-5" if read as year 26. Callers have to treat the empty result
  // as an error.
  const QDate date = ReadDate(text);
  if (!date.isValid() || date.year() < 1900) return QString();
  return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The checked content of one note, passed from ReadNoteInput to the insert or the update. Its rows
// keep the order in which they were sent.
struct NoteInput {
  FieldMembers header;             // f1..f14, f28 as sent (f1 normalised)
  std::vector<FieldMembers> rows;  // txt1..txt18
};

// Parses and checks a whole note without writing anything. danInsert and danUpdate both call it
// before opening their transaction, so any complaint leaves the stored data unchanged. An update
// is held to the same required fields as a new note.
NoteInput ReadNoteInput(ApiCall& call) {
  NoteInput in;
  in.header =
      WhitelistedMembers(ParseJsonParam(call, QStringLiteral("jdataf")), HeaderSlots(), QStringLiteral("jdataf"));
  // The loop sees only members that were sent, so a missing date passes it unnoticed. The checks
  // after it catch absent fields.
  for (auto& m : in.header) {
    if (m.first == QLatin1String("f1")) {
      const QString d = NormaliseDate(m.second);
      if (d.isEmpty()) throw ApiError(QStringLiteral("日期格式不正确：") + m.second, QStringLiteral("400"));
      // Overwrites the sent text, so what reaches the table is the padded date: "2026-3-5" is
      // stored as "2026-03-05".
      m.second = d;
    } else if (m.first == QLatin1String("f3")) {
      if (!IsBillNumber(m.second)) throw ApiError(QStringLiteral("金额格式不正确！"), QStringLiteral("400"));
    }
  }
  if (MemberValue(in.header, QStringLiteral("f1")).isEmpty())
    throw ApiError(QStringLiteral("请输入日期"), QStringLiteral("400"));
  if (MemberValue(in.header, QStringLiteral("f2")).trimmed().isEmpty())
    throw ApiError(QStringLiteral("请输入往来单位"), QStringLiteral("400"));
  if (MemberValue(in.header, QStringLiteral("f28")).trimmed().isEmpty())
    throw ApiError(QStringLiteral("请输入单号"), QStringLiteral("400"));

  const Json rows = ParseJsonParam(call, QStringLiteral("jdatas"));
  if (!rows.is_array()) throw ApiError(QStringLiteral("jdatas必须是JSON数组"), QStringLiteral("400"));
  // A note needs at least one line. An empty array is refused here, so an update cannot strip a
  // note of all its lines.
  if (rows.empty()) throw ApiError(QStringLiteral("至少要有一行明细"), QStringLiteral("400"));
  if (rows.size() > size_t(kMaxRows))
    throw ApiError(QStringLiteral("一张单据最多%1行明细").arg(kMaxRows), QStringLiteral("400"));
  int n = 0;
  for (const Json& r : rows) {
    ++n;
    const QString at = QStringLiteral("第%1行明细").arg(n);
    in.rows.push_back(WhitelistedMembers(r, RowSlots(), at));
    for (const auto& [slot, what] : RowNumberSlots())
      if (IsOutOfBillRange(MemberValue(in.rows.back(), slot)))
        throw ApiError(at + what + QStringLiteral("格式不正确！"), QStringLiteral("400"));
  }
  return in;
}

// Falls back to the login when the user record is not found, belongs to another account or has an
// empty display name. For a session with a non-empty login, the note therefore always gets a
// non-empty writer's name.
QString DisplayNameOf(ApiCall& call) {
  const SessionInfo& s = call.user();
  if (auto u = FindUserById(call.db(), s.userId); u && u->accountId == s.accountId && !u->sname.isEmpty())
    return u->sname;
  return s.suser;
}

struct StoredNote {
  qint64 id = 0;
  QString ftype;
  QString fuser;
};

// Looks a note up by its key within the caller's account and the given book. The key is compared
// as passed, without trimming. An empty result means there is no such note, which NewNoteKey takes
// as good news and RequireNote as an error.
std::optional<StoredNote> FindNote(ApiCall& call, const QString& fjzb, const QString& fno) {
  QSqlQuery q = call.db().exec(
      QStringLiteral("SELECT id, ftype, fuser FROM kunote WHERE account_id = ? AND fjzb = ? AND fno = ?"),
      {call.user().accountId, fjzb, fno});
  if (!q.next()) return std::nullopt;
  return StoredNote{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()};
}

// Expects that the note has no lines yet, as rowno starts at 0. danUpdate therefore deletes the
// old ones first. Both callers run it inside their transaction.
void InsertRows(ServiceDb& db, qint64 noteId, const std::vector<FieldMembers>& rows) {
  int rowno = 0;
  for (const FieldMembers& r : rows)
    InsertSlotRecord(db, QStringLiteral("kunote_row"),
                     {{QStringLiteral("note_id"), noteId}, {QStringLiteral("rowno"), rowno++}}, r);
  // Has to come after the loop: it receives only the note's id, so the lines must already be in
  // the table.
  StoreNoteLineTotals(db, noteId);
}

// The key is "KU", the local time in twelve digits and a random token; at 14:07:09 on 5 March 2026
// it starts with "KU260305140709". The loop draws again while the key is taken in this book, and
// the unique index kunote_fno stands behind it should two notes still get the same key.
QString NewNoteKey(ApiCall& call, const QString& fjzb) {
  for (;;) {
    const QString fno =
        QStringLiteral("KU") + QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmss")) + RandomToken(8);
    if (!FindNote(call, fjzb, fno)) return fno;
  }
}

Json SaveReply(ApiCall& call, const QString& fno, const QString& msg) {
  // The request's "isprint" comes back under the name "mprint". Only an exact "yes" counts, with
  // no trimming.
  const bool print = call.value(QStringLiteral("isprint")) == QLatin1String("yes");
  return ApiOk(Json{{"fno", toStd(fno)}, {"mprint", print ? "yes" : "no"}}, msg);
}

// Rights, kind and content are checked first; then the header and its lines are written together.
// The header slots come from the client, while the account, the book, the key, the writer and the
// times are set by the service.
Json danInsert(ApiCall& call) {
  const QString fjzb = StockBookOf(call);
  RequireStockRight(call, QStringLiteral("0"));
  const QString kind = RequireNoteKind(call);
  const NoteInput in = ReadNoteInput(call);
  QString fno;
  call.db().transaction([&] {
    fno = NewNoteKey(call, fjzb);
    // Read once, so that created and updated are equal on a new note.
    const QString now = Now();
    const qint64 id = InsertSlotRecord(call.db(), QStringLiteral("kunote"),
                                       {{QStringLiteral("account_id"), call.user().accountId},
                                        {QStringLiteral("fjzb"), fjzb},
                                        {QStringLiteral("fno"), fno},
                                        {QStringLiteral("ftype"), kind},
                                        {QStringLiteral("fuser"), call.user().suser},
                                        {QStringLiteral("fname"), DisplayNameOf(call)},
                                        {QStringLiteral("created"), now},
                                        {QStringLiteral("updated"), now}},
                                       in.header);
    InsertRows(call.db(), id, in.rows);
  });
  return SaveReply(call, fno, QStringLiteral("保存成功"));
}

// The action is only inserted into the message, so that one check can serve different operations.
// Administrators pass for any note.
void RequireOwner(ApiCall& call, const StoredNote& note, const QString& action) {
  const SessionInfo& s = call.user();
  if (!s.isAdmin() && note.fuser != s.suser)
    throw ApiError(QStringLiteral("只有管理员才可以【%1】他人记账！").arg(action), QStringLiteral("403"));
}

// Turns both a blank key and an unknown one into errors, so callers get a note that existed at the
// time of the lookup.
StoredNote RequireNote(ApiCall& call, const QString& fjzb, const QString& fno) {
  if (fno.trimmed().isEmpty()) throw ApiError(QStringLiteral("未指定单据"), QStringLiteral("400"));
  const auto note = FindNote(call, fjzb, fno);
  if (!note) throw ApiError(QStringLiteral("单据不存在或已被删除"), QStringLiteral("404"));
  return *note;
}

// Saves an edited note under its old key. The stored kind must equal the one in the request, so an
// outbound note cannot be turned into an inbound one by editing.
Json danUpdate(ApiCall& call) {
  const QString fjzb = StockBookOf(call);
  RequireStockRight(call, QStringLiteral("1"));
  const QString kind = RequireNoteKind(call);
  const StoredNote note = RequireNote(call, fjzb, call.require(QStringLiteral("id")));
  if (note.ftype != kind) throw ApiError(QStringLiteral("单据类型不一致，无法修改"), QStringLiteral("400"));
  RequireOwner(call, note, QStringLiteral("修改"));
  const NoteInput in = ReadNoteInput(call);
  call.db().transaction([&] {
    FieldMembers header = in.header;
    // "updated" is no header slot, so it cannot arrive with the client's data and is added after
    // the whitelist check. A copy is needed because the input is const.
    header.append({QStringLiteral("updated"), Now()});
    MergeSlotRecord(call.db(), QStringLiteral("kunote"), note.id, header);
    // Lines are replaced as a whole and not matched one by one, so their row ids change with each
    // save. The transaction keeps the old lines if an insert fails.
    call.db().exec(QStringLiteral("DELETE FROM kunote_row WHERE note_id = ?"), {note.id});
    InsertRows(call.db(), note.id, in.rows);
  });
  return SaveReply(call, call.value(QStringLiteral("id")), QStringLiteral("修改成功"));
}

Json getDansItem(ApiCall& call) {
  const QString fjzb = StockBookOf(call);
  const StoredNote note = RequireNote(call, fjzb, call.require(QStringLiteral("fno")));
  QSqlQuery h = call.db().exec(QStringLiteral("SELECT ") + HeaderSlots().join(QStringLiteral(", ")) +
                                   QStringLiteral(" FROM kunote WHERE id = ?"),
                               {note.id});
  Json flist = Json::object();
  // Column i of the result is slot i of the list, because the SELECT was joined from that same
  // list.
  if (h.next())
    for (int i = 0; i < HeaderSlots().size(); ++i) flist[toStd(HeaderSlots()[i])] = toStd(h.value(i).toString());
  Json slist = Json::array();
  // The id only breaks ties between equal row numbers, so the order stays fixed.
  QSqlQuery r = call.db().exec(QStringLiteral("SELECT ") + RowSlots().join(QStringLiteral(", ")) +
                                   QStringLiteral(" FROM kunote_row WHERE note_id = ? ORDER BY rowno, id"),
                               {note.id});
  while (r.next()) {
    Json row = Json::object();
    for (int i = 0; i < RowSlots().size(); ++i) row[toStd(RowSlots()[i])] = toStd(r.value(i).toString());
    slist.push_back(std::move(row));
  }
  return ApiOk(Json{{"fno", toStd(call.value(QStringLiteral("fno")))},
                    {"ftype", toStd(note.ftype)},
                    {"fuser", toStd(note.fuser)},
                    {"flist", flist},
                    {"slist", slist}});
}

double SumOf(QSqlQuery q) { return q.next() ? q.value(0).toDouble() : 0; }

// What a company still owes the book: the totals of its outbound notes less its receipts. Notes of
// 1000 and 500 with receipts of 300 give 1200. The result turns negative when more was received
// than delivered. Inbound notes and payments play no part.
Json getCusQiankuan(ApiCall& call) {
  const QString fjzb = StockBookOf(call);
  const QString company = call.value(QStringLiteral("f2")).trimmed();
  const qint64 account = call.user().accountId;
  // Without a company there is nothing to sum. Going on would add up entries whose f2 is blank.
  if (company.isEmpty()) return ApiOk(Json{{"money", "0"}});
  QString sql = QStringLiteral(
      "SELECT SUM(f3_n) FROM kunote WHERE account_id = ? AND fjzb = ? AND ftype = 'ck' AND TRIM(f2) = ?");
  QVariantList binds{account, fjzb, company};
  const QString fno = call.value(QStringLiteral("fno"));
  // Leaves one note out, which suits editing it: in the example above, naming the note of 500
  // gives 700, so its old total is not counted beside the new one.
  if (!fno.isEmpty()) {
    sql += QStringLiteral(" AND fno <> ?");
    binds << fno;
  }
  const double owed = SumOf(call.db().exec(sql, binds));
  const double received = SumOf(call.db().exec(
      QStringLiteral(
          "SELECT SUM(f3_n) FROM ledger_entries WHERE account_id = ? AND fjzb = ? AND f27 = 'xssr' AND TRIM(f2) = ?"),
      {account, fjzb, company}));
  return ApiOk(Json{{"money", toStd(ShortNumber(owed - received))}});
}

}  // namespace

// Reads an amount text. Blank text is a valid 0, while unreadable text also returns 0 but sets ok
// to false. A caller that passes no ok therefore cannot tell the two apart.
double NumberOf(const QString& text, bool* ok) {
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    if (ok) *ok = true;
    return 0;
  }
  // The one number reader: what the stored number columns hold too, and
  // no more than a bill can hold.
  bool good = false;
  const double v = TextToFloat(t, &good);
  // The limit itself is already too large, for negative numbers as well. NaN fails the comparison
  // and is refused along with infinity.
  good = good && std::fabs(v) < bounds::kBillNumberLimit;
  if (ok) *ok = good;
  return good ? v : 0;
}

// Gives back "ck" or "rk" and nothing else, so callers may store or compare the result without a
// further check.
QString RequireNoteKind(ApiCall& call) {
  const QString k = call.require(QStringLiteral("fs2z"));
  if (k != QLatin1String("ck") && k != QLatin1String("rk"))
    throw ApiError(QStringLiteral("单据类型不正确：") + k, QStringLiteral("400"));
  return k;
}

// Both statements use IF NOT EXISTS, so they do no harm where the table is already there. In that
// case they also leave its columns as they are.
QStringList LedgerEntriesTableStatements() {
  QStringList cols;
  for (int i = 1; i <= 18; ++i) cols << QStringLiteral("f%1 TEXT NOT NULL DEFAULT ''").arg(i);
  return {QStringLiteral("CREATE TABLE IF NOT EXISTS ledger_entries (id INTEGER PRIMARY KEY, "
                         "account_id INTEGER NOT NULL, fjzb TEXT NOT NULL, fno TEXT NOT NULL, "
                         "f27 TEXT NOT NULL DEFAULT '', f21 TEXT NOT NULL DEFAULT '', "
                         "f28 TEXT NOT NULL DEFAULT '', fuser TEXT NOT NULL DEFAULT '', "
                         "fname TEXT NOT NULL DEFAULT '', ") +
              cols.join(QStringLiteral(", ")) + QStringLiteral(")"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS ledger_entries_book ON ledger_entries (account_id, fjzb, f27)")};
}

void MigrateXkuf(ServiceDb& db) {
  QStringList header, rows;
  for (const QString& s : HeaderSlots()) header << s + QStringLiteral(" TEXT NOT NULL DEFAULT ''");
  for (const QString& s : RowSlots()) rows << s + QStringLiteral(" TEXT NOT NULL DEFAULT ''");
  // Each table stands before its indexes, as an index needs its table. The unique index allows the
  // same fno again in another book or account, which matches the lookup in FindNote.
  QStringList first{QStringLiteral("CREATE TABLE kunote (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, "
                                   "fjzb TEXT NOT NULL, fno TEXT NOT NULL, ftype TEXT NOT NULL, "
                                   "fuser TEXT NOT NULL DEFAULT '', fname TEXT NOT NULL DEFAULT '', "
                                   "created TEXT NOT NULL DEFAULT '', updated TEXT NOT NULL DEFAULT '', ") +
                        header.join(QStringLiteral(", ")) + QStringLiteral(")"),
                    QStringLiteral("CREATE UNIQUE INDEX kunote_fno ON kunote (account_id, fjzb, fno)"),
                    QStringLiteral("CREATE INDEX kunote_book ON kunote (account_id, fjzb, ftype, f1)"),
                    QStringLiteral("CREATE TABLE kunote_row (id INTEGER PRIMARY KEY, note_id INTEGER NOT NULL, "
                                   "rowno INTEGER NOT NULL, ") +
                        rows.join(QStringLiteral(", ")) + QStringLiteral(")"),
                    QStringLiteral("CREATE INDEX kunote_row_note ON kunote_row (note_id, rowno)")};
  // Receipts and payments, read by the arrears; created when the ledger
  // family has not done so yet.
  first << LedgerEntriesTableStatements();
  db.migrate(QStringLiteral("xkuf"), {first});
}

void RegisterXkufMethods(MethodTable& t) {
  t.add(QStringLiteral("Xkuf.daninsert"), danInsert);
  t.add(QStringLiteral("Xkuf.danupdate"), danUpdate);
  t.add(QStringLiteral("Xkuf.getDansitem"), getDansItem);
  t.add(QStringLiteral("Xkuf.getCusQiankuan"), getCusQiankuan);
}
