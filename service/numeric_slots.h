#pragma once
// Amounts, quantities and prices are kept as the texts the client sent and,
// beside each, as a number ("<slot>_n") read with the one number reader
// (TextToFloat: blank, non-finite or no number counts 0) when the record is
// written. Sums then read stored numbers: the note list, detail list,
// arrears and statistics need no TRIM/CAST and agree on "12abc" (0).
#include <QString>
#include <QStringList>
#include <QVariant>

#include "storage.h"

// The slots of table that carry a number ("f3" of kunote ...); empty for
// tables without.
const QStringList& NumericSlotsOf(const QString& table);
// "f3" -> "f3_n".
QString NumericColumnOf(const QString& slot);
// The stored number of a slot's text.
double SlotNumber(const QString& text);

// Shortest text with at most 15 significant digits; "0" for a sum past
// the range.
QString ShortNumber(double v);

// For an INSERT/UPDATE of table with these columns and values: appends the
// number column of every numeric slot among them.
void AddSlotNumbers(const QString& table, QStringList& columns, QVariantList& values);

// Stores on a note (kunote.id) the count of its lines and the sum of their
// amounts, so the detail list's count and total come from the note index
// alone; noteId 0 refreshes every note.
void StoreNoteLineTotals(ServiceDb& db, qint64 noteId);

// The schema step that adds the number columns (filled from the stored
// texts) and the covering indexes of the list, arrears and statistics
// reads. Runs after the note and ledger families.
void MigrateSlotNumbers(ServiceDb& db);
