// Xdanf.danexcel: up to 100 ledger entries from a workbook at once, into
// the table ledger_entries of m_xdanf.cpp. Every row is checked again here
// (the client's check is a convenience); one faulty row refuses them all,
// and the rows go in in one transaction.
#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlQuery>

#include "accounts.h"
#include "api.h"
#include "input_bounds.h"
#include "stock_books.h"

namespace {

// Turns a JSON array of rows into new general-ledger entries. ReadImportRow checks each row and
// returns its slots with the kind in front; danExcel collects all of them before it opens the
// transaction, then gives each entry a fresh key and inserts it. A refusal therefore comes before
// anything is written, and its message names the row, counted from 1. The slots travel in
// FieldMembers lists, whose first member has to be f27.
constexpr int kMaxImportRows = 100;

const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");

// The slots an imported row may fill; other members are passed over.
const QStringList& ImportSlots() {
  // f27 is missing on purpose: ReadImportRow handles it separately.
  static const QStringList s = [] {
    QStringList l;
    for (int i = 1; i <= 18; ++i) l << QStringLiteral("f%1").arg(i);
    return l << QStringLiteral("f28");
  }();
  return s;
}

// "yyyy-m-d" or "yyyy/m/d" as "yyyy-mm-dd"; empty when no real date.
QString ImportDate(const QString& t) {
  // The whole text must be a date as ReadDate takes it; no time part is cut off here.
  const QDate d = ReadDate(t);
  return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// The amount stored with the sign of its type: expenses negative.
QString ImportAmount(QString t, const QString& kind) {
  t = t.trimmed();
  // One sign of either sort is dropped and the kind decides the new one: "-80" as income gives
  // "80", "+80" as expense gives "-80". "--80" is refused because a "-" remains. An empty result
  // means refused, which no valid amount can produce.
  if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) t.remove(0, 1);
  bool ok = !t.isEmpty();
  for (QChar ch : t) ok = ok && (ch.isDigit() || ch == QLatin1Char('.'));
  if (ok) ok = IsBillNumber(t);
  if (!ok) return QString();
  return kind == kExpense ? QStringLiteral("-") + t : t;
}

// A missing member and one that is not a string both read as empty, so a company sent as a JSON
// number is refused as missing.
QString RowText(const Json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_string() ? toQ(it->get<std::string>()).trimmed() : QString();
}

FieldMembers ReadImportRow(const Json& row, int n) {
  const QString at = QStringLiteral("第%1行：").arg(n);
  if (!row.is_object()) throw ApiError(at + QStringLiteral("数据格式不正确"), QStringLiteral("400"));
  // Read ahead of the loop because the sign of the amount depends on it, wherever f27 stands in
  // the row.
  const QString kind = RowText(row, "f27");
  if (kind != kIncome && kind != kExpense)
    throw ApiError(at + QStringLiteral("收支类型只能是\"收入\"或\"支出\""), QStringLiteral("400"));
  if (RowText(row, "f2").isEmpty()) throw ApiError(at + QStringLiteral("公司/备注不能为空"), QStringLiteral("400"));
  // f27 must stay the first member: danExcel takes it off the front.
  FieldMembers m{{QStringLiteral("f27"), kind}};
  bool date = false, amount = false;
  for (auto it = row.begin(); it != row.end(); ++it) {
    const QString key = toQ(it.key());
    // Values that are not strings are passed over, not converted. An f3 sent as the number 12.5
    // thus leaves amount false and ends in the "cannot be empty" refusal below.
    if (!ImportSlots().contains(key) || !it->is_string()) continue;
    bool seen = false;
    for (const auto& p : m) seen = seen || p.first == key;
    if (seen) continue;
    QString v = toQ(it->get<std::string>()).trimmed();
    RequireFieldLength(v, key, at);
    if (key == QLatin1String("f1")) {
      v = ImportDate(v);
      if (v.isEmpty()) throw ApiError(at + QStringLiteral("日期格式错误，请使用yyyy-mm-dd格式"), QStringLiteral("400"));
      date = true;
    } else if (key == QLatin1String("f3")) {
      v = ImportAmount(v, kind);
      if (v.isEmpty()) throw ApiError(at + QStringLiteral("金额格式错误，请输入有效数字"), QStringLiteral("400"));
      amount = true;
    }
    m.append({key, v});
  }
  // These flags also catch a slot that is absent, which the checks inside the loop do not see.
  if (!date) throw ApiError(at + QStringLiteral("日期不能为空"), QStringLiteral("400"));
  if (!amount) throw ApiError(at + QStringLiteral("金额不能为空"), QStringLiteral("400"));
  return m;
}

// Asks through the same database object as the inserts, so it also sees rows added earlier in the
// open transaction.
bool EntryKeyUsed(ApiCall& call, const QString& fjzb, const QString& fno) {
  QSqlQuery q =
      call.db().exec(QStringLiteral("SELECT 1 FROM ledger_entries WHERE account_id = ? AND fjzb = ? AND fno = ?"),
                     {call.user().accountId, fjzb, fno});
  return q.next();
}

Json danExcel(ApiCall& call) {
  RequireStockRight(call, QStringLiteral("0"));
  const QString fjzb = call.require(QStringLiteral("fjzb")).trimmed();
  // The opposite of the receipts' rule: a stock book is refused, because the rows can only be
  // income or expense.
  if (RequireUsableBook(call, fjzb) == QLatin1String("ku"))
    throw ApiError(QStringLiteral("记账数据只能导入记账账套"), QStringLiteral("400"));
  const Json rows = ParseJsonParam(call, QStringLiteral("jdata"));
  if (!rows.is_array() || rows.empty()) throw ApiError(QStringLiteral("没有可导入的数据"), QStringLiteral("400"));
  if (rows.size() > static_cast<size_t>(kMaxImportRows))
    throw ApiError(QStringLiteral("一次最多导入 %1 条，当前 %2 条").arg(kMaxImportRows).arg(rows.size()),
                   QStringLiteral("400"));
  std::vector<FieldMembers> entries;
  // Checks all rows first; the first faulty one throws and ends the import.
  for (size_t i = 0; i < rows.size(); ++i) entries.push_back(ReadImportRow(rows[i], static_cast<int>(i) + 1));
  const QString sname = CallerDisplayName(call);
  Json ids = Json::array();
  call.db().transaction([&] {
    // One stamp serves the whole import, so up to 100 rows draw from the same 9000 endings. A
    // repeated draw is quite likely, and the loop below is what keeps the keys apart.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    for (FieldMembers& m : entries) {
      QString fno;
      do {
        fno = QStringLiteral("JZ") + stamp + QString::number(QRandomGenerator::system()->bounded(1000, 10000));
      } while (EntryKeyUsed(call, fjzb, fno));
      // Takes f27 out of m, since it is written as a fixed column and would otherwise be named
      // twice in the insert.
      const QString kind = m.takeFirst().second;
      const qint64 id = InsertSlotRecord(call.db(), QStringLiteral("ledger_entries"),
                                         {{QStringLiteral("account_id"), call.user().accountId},
                                          {QStringLiteral("fjzb"), fjzb},
                                          {QStringLiteral("fno"), fno},
                                          {QStringLiteral("f27"), kind},
                                          {QStringLiteral("fuser"), call.user().suser},
                                          {QStringLiteral("fname"), sname}},
                                         m);
      ids.push_back(toStd(QString::number(id)));
    }
  });
  // The new row numbers, as text, in the order of the rows sent.
  return ApiOk(Json{{"xx", ids}});
}

}  // namespace

void RegisterXdanfImportMethods(MethodTable& t) { t.add(QStringLiteral("Xdanf.danexcel"), danExcel); }
