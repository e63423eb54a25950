/*
 * Keeps a number column beside certain text columns, so that sums and indexes can work on stored
 * numbers instead of converting text in each query. One fixed table says which columns these are;
 * the write path uses it to append the numbers to an INSERT or UPDATE, and the migration uses it
 * to add the columns and fill them from the texts. Both convert through SlotNumber, so old and new
 * rows agree. Note totals are built from the lines' stored numbers, so the lines have to be
 * written first.
 */
#include "numeric_slots.h"

#include <QSqlQuery>
#include <cmath>
#include <map>

#include "format_float.h"

namespace {

// A slot added here gets its column only where step 1 of MigrateSlotNumbers has yet to run.
// Databases past that step need a further step, or AddSlotNumbers would name a column they lack.
const std::map<QString, QStringList>& Table() {
  static const std::map<QString, QStringList> t{
      {QStringLiteral("kunote"), {QStringLiteral("f3")}},
      {QStringLiteral("kunote_row"), {QStringLiteral("txt4"), QStringLiteral("txt5"), QStringLiteral("txt6")}},
      {QStringLiteral("ledger_entries"), {QStringLiteral("f3")}},
  };
  return t;
}

// Fills the numbers of rows written before the columns existed.
void FillFromTexts(ServiceDb& db, const QString& table, const QStringList& slots_) {
  QSqlQuery q = db.exec(QStringLiteral("SELECT id, %1 FROM %2").arg(slots_.join(QStringLiteral(", ")), table));
  QStringList sets;
  // For kunote the finished statement is "UPDATE kunote SET f3_n = ? WHERE id = ?". The binds
  // below follow the same order, with the id last.
  for (const QString& s : slots_) sets << NumericColumnOf(s) + QStringLiteral(" = ?");
  const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table, sets.join(QStringLiteral(", ")));
  // All rows are collected before the first UPDATE, so the table is not changed while a SELECT is
  // still walking it.
  std::vector<QVariantList> rows;
  while (q.next()) {
    QVariantList binds;
    for (int i = 0; i < slots_.size(); ++i) binds << SlotNumber(q.value(1 + i).toString());
    binds << q.value(0);
    rows.push_back(std::move(binds));
  }
  q.finish();
  for (const QVariantList& b : rows) db.exec(update, b);
}

}  // namespace

const QStringList& NumericSlotsOf(const QString& table) {
  static const QStringList none;
  auto it = Table().find(table);
  return it == Table().end() ? none : it->second;
}

QString NumericColumnOf(const QString& slot) { return slot + QStringLiteral("_n"); }

double SlotNumber(const QString& text) { return TextToFloat(text); }

// Columns and values must run in parallel. For kunote, {f1, f3} with "12.5" as the second value
// becomes {f1, f3, f3_n} with 12.5 appended; the text itself stays as sent.
void AddSlotNumbers(const QString& table, QStringList& columns, QVariantList& values) {
  const QStringList& numeric = NumericSlotsOf(table);
  if (numeric.isEmpty()) return;
  // The length is taken before the loop because the loop appends to the same list.
  const qsizetype n = columns.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (!numeric.contains(columns[i])) continue;
    columns << NumericColumnOf(columns[i]);
    values << SlotNumber(values[i].toString());
  }
}

// One statement recounts from kunote_row, so it has to run after the lines and their txt6_n are
// stored. COALESCE is needed because SUM over no lines is NULL and the column is NOT NULL.
void StoreNoteLineTotals(ServiceDb& db, qint64 noteId) {
  const QString sql = QStringLiteral(
      "UPDATE kunote SET rows_n = (SELECT COUNT(*) FROM kunote_row r WHERE r.note_id = kunote.id), "
      "rows_txt6_n = (SELECT COALESCE(SUM(r.txt6_n), 0) FROM kunote_row r WHERE r.note_id = kunote.id)");
  if (noteId > 0) db.exec(sql + QStringLiteral(" WHERE id = ?"), {noteId});
  else db.exec(sql);
}

// The version is read once: 0 runs all three steps in turn, 2 only the last. Each step records its
// number inside its own transaction, so the number and the changes are committed together.
void MigrateSlotNumbers(ServiceDb& db) {
  const int have = db.schemaVersion(QStringLiteral("slot_numbers"));
  if (have < 1)
    db.transaction([&] {
      for (const auto& [table, slots_] : Table()) {
        for (const QString& s : slots_)
          db.exec(
              QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 REAL NOT NULL DEFAULT 0").arg(table, NumericColumnOf(s)));
        FillFromTexts(db, table, slots_);
      }
      // Book, kind, date, then what the page's count, total and order read:
      // COUNT/SUM of a list page come from the index alone.
      for (const char* sql : {
               "DROP INDEX IF EXISTS kunote_book",
               "CREATE INDEX kunote_list ON kunote (account_id, fjzb, ftype, f1, id, f3_n, f2)",
               "DROP INDEX IF EXISTS kunote_row_note",
               "CREATE INDEX kunote_row_sums ON kunote_row (note_id, rowno, id, txt6_n, txt4_n)",
               "DROP INDEX IF EXISTS ledger_entries_book",
               "DROP INDEX IF EXISTS ledger_entries_dated",
               "CREATE INDEX ledger_entries_list ON ledger_entries (account_id, fjzb, f27, f1, id, f3_n, f2)",
           })
        db.exec(QString::fromLatin1(sql));
      db.setSchemaVersion(QStringLiteral("slot_numbers"), 1);
    });
  // The notes' line counts and totals, in the note index.
  if (have < 2)
    db.transaction([&] {
      db.exec(QStringLiteral("ALTER TABLE kunote ADD COLUMN rows_n INTEGER NOT NULL DEFAULT 0"));
      db.exec(QStringLiteral("ALTER TABLE kunote ADD COLUMN rows_txt6_n REAL NOT NULL DEFAULT 0"));
      // Filled before the index is built, and dependent on the txt6_n values from step 1.
      StoreNoteLineTotals(db, 0);
      db.exec(QStringLiteral("DROP INDEX IF EXISTS kunote_list"));
      db.exec(QStringLiteral(
          "CREATE INDEX kunote_list ON kunote (account_id, fjzb, ftype, f1, id, f3_n, rows_n, rows_txt6_n, f2)"));
      db.setSchemaVersion(QStringLiteral("slot_numbers"), 2);
    });
  // The statistics and stock on hand by product read the lines' product
  // and quantity texts too: in the index, they need no row lookups.
  if (have < 3)
    db.transaction([&] {
      db.exec(QStringLiteral("DROP INDEX IF EXISTS kunote_row_sums"));
      db.exec(QStringLiteral(
          "CREATE INDEX kunote_row_list ON kunote_row (note_id, rowno, id, txt6_n, txt4_n, txt1, txt4)"));
      db.setSchemaVersion(QStringLiteral("slot_numbers"), 3);
    });
}

QString ShortNumber(double v) {
  // Testing for zero first also turns negative zero into "0" rather than "-0".
  if (v == 0 || !std::isfinite(v)) return QStringLiteral("0");
  // Fifteen digits hide binary rounding: 0.1 + 0.2 gives "0.3". From 1e15 upwards the text takes
  // the exponent form, "1e+15".
  return QString::number(v, 'g', 15);
}
