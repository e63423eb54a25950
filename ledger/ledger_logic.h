#pragma once
// The rules of the ledger forms as plain functions: the ledger book's
// field list, the entry editor's items, layout, checks and request, and the
// reading of their replies. The forms wire controls to these; tests call
// them without a screen.
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

#include "field_titles.h"
#include "json.h"

// ---- The ledger book's field list ("jzbtitles" of fjzbset) -----------------

// Rows of the configuration grid (title row excluded) and how many data
// rows the grid has: none without a configuration, 14 empty rows when the
// configuration has no list, else one per item. ok is false when the list
// member exists but is not an array.
struct LedgerFieldGrid {
  int dataRows = 0;
  std::vector<FieldGridRow> rows;  // dataRows entries
  bool ok = true;
};
LedgerFieldGrid LedgerFieldGridOf(const Json& fjzbset);

// Builds the saved list from the grid rows: rows without "字段" are dropped
// (later rows keep their numbers for the defaults), empty titles become
// "字段"+row, repeated titles get the smallest free suffix (written back
// into rows), empty names "f"+row, bad widths 120.
Json BuildLedgerTitles(std::vector<FieldGridRow>& rows);

// Replaces "jzbtitles" of the session's configuration (created when
// missing) and stores the text into the ledger book record.
void ApplyLedgerTitles(const Json& titles);
// The session configuration's text into sysmain->jzbbook "fjzbset", when
// the text is not empty, the record exists and a ledger book is set.
void StoreLedgerConfigText();
QStringList LedgerConfigSaveParams();

// The reply of the configuration save: ok, or the message to show.
struct ReplyVerdict {
  bool ok = false;
  QString msg;
};
ReplyVerdict ReadConfigSaved(const QString& reply);

// A delete's reply: empty when it went through, else "删除失败：" and the
// reason.
QString DeleteFailure(const QString& reply);

// ---- The entry editor ------------------------------------------------------

struct InputSlot {
  QString Name;
  QString Title;
  bool Visible = true;
};
// One slot per item of "jzbtitles", in list order.
std::vector<InputSlot> BuildInputSlots(const Json& fjzbset);
// The nineteen items that have an input.
const QStringList& LedgerInputNames();

struct SlotPlace {
  QString name;  // empty for the type selector
  QRect label;
  QRect input;  // height: the input's own
  int tab = 0;
};
struct InputLayout {
  std::vector<SlotPlace> places;  // the type selector first
  int rows = 1;
  int height = 0;  // the form's height
};
InputLayout LayoutInputs(const std::vector<InputSlot>& items, int inputHeight = 30);
QString SlotTitle(const std::vector<InputSlot>& items, const QString& name);

// The entry's header ("jdataf"): f28, f1, f2, f3, f4...f18, f27. values
// holds the inputs' texts by slot; f3 gets "-" for an expense.
Json LedgerHeaderData(const QMap<QString, QString>& values, const QString& type);
QStringList LedgerSaveParams(const Json& header, bool print, bool edit, const QString& editKey);

// The reply of a save: ok with the new id, or the message.
struct EntryVerdict {
  bool ok = false;
  QString msg;
  QString id;
};
EntryVerdict ReadEntrySaved(const QString& reply);

// The print master object: visible items whose name has an input, keyed by
// title (the first value of a repeated title wins).
Json PrintMasterData(const Json& fjzbset, const QMap<QString, QString>& values);

// The kind followed by the local time. Money entries (ledger entries,
// receipts, payments) number as "jzb", whichever page was opened last.
inline constexpr const char* kEntryNumberKind = "jzb";
QString NewEntryNumber(const QString& kind = QString::fromLatin1(kEntryNumberKind));
