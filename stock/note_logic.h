#pragma once
// The rules of the outbound and inbound note editors without their
// windows: what differs between the twins, the header layout computed from
// the book's header list, the detail rows (amount rule, counted rows,
// total, blank rows), the request lines and JSON of loading, saving and the
// arrears lookup, the reading of their replies, and the print data.
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "field_titles.h"
#include "json.h"

class JsonDataSet;
class QTimer;

// What differs between Tf_ckdan and Tf_rkdan.
struct NoteKindTraits {
  QString kind;                // billkind of the opener: "ck" / "rk"
  QString formName;            // "Tf_ckdan" / "Tf_rkdan"
  QString caption;             // "出库开单" / "入库开单"
  QString numberPrefix;        // "CK" / "RK"
  QString headerKey;           // "cktitles" / "rktitles"
  QString templateSlot;        // "fckmob" / "frkmob"
  QSize size;                  // client size of the window
  bool arrears = false;        // arrears lookup, "历史欠款" in the print data
  bool padLoadedRows = false;  // loading pads to 31 rows
  bool loadEmptyQuantityAsZero = false;
  bool zeroBadPrice = false;  // a price that is no number becomes "0"
  QString saveErrorPrefix;    // "保存数据失败1: " / "保存数据失败: "
  QString loadErrorPrefix;    // error while a load reply is read; empty: dropped

  static const NoteKindTraits& outbound();
  static const NoteKindTraits& inbound();
  static const NoteKindTraits& of(const QString& kind);  // "rk" inbound, else outbound
};

// The fifteen header slots, in the order of BillHeaderData.
const QStringList& NoteHeaderSlots();
// The detail fields of the dataset: "id" then "txt1".."txt18".
const QStringList& NoteDetailFields();
inline constexpr int kNoteBlankRows = 31;

// ---- header layout -------------------------------------------------------

struct HeaderCell {
  QString slot;
  QString title;
  QPoint label;  // label's top-left in the header panel
  QPoint input;  // input's top-left
  int inputWidth = 0;
};
struct HeaderLayout {
  std::vector<HeaderCell> shown;  // slots placed and shown, list order
  QStringList hidden;             // slots the list hides
  int panelHeight = -1;           // -1: keep the panel's height
  int cellsUsed = 0;
};
// Three cells a row, W = (panelWidth - 30) div 3; "f1", "f2" and "f3" are
// shown whatever the list says; a shown item that names no slot leaves its
// cell empty. Slots the list does not mention are in neither list.
HeaderLayout ComputeHeaderLayout(const FieldTitleList& list, int panelWidth);

// ---- detail columns ------------------------------------------------------

struct NoteColumn {
  QString field;
  QString title;
  int width = 120;
  bool visible = true;
};
// The grid's columns from "stitles", "txt1" always visible. sumsOn tells
// whether the total follows the rows after the build: off when the last
// item is a hidden "txt6".
std::vector<NoteColumn> BuildNoteColumns(const FieldTitleList& stitles, bool* sumsOn = nullptr);

// ---- detail rows -----------------------------------------------------------

// The amount of a row before it is posted. txt6 := txt4 × txt5 when
// txt1, txt4 and txt5 are all non-empty; when txt4 or txt5 is no number
// the amount is "0" (a typed price survives a mistyped quantity). Rows lacking one of the texts keep
// their amount. zeroBadPrice (outbound) sets a price that is no number to
// "0"; the inbound editor keeps what was typed.
void ApplyAmountRule(const QString& txt1, const QString& txt4, QString& txt5, QString& txt6, bool zeroBadPrice = true);

// Defines the fields of the detail dataset and opens it.
void DefineNoteDetail(JsonDataSet* ds);
// Trimmed "txt1" and trimmed "txt4" both non-empty.
bool NoteRowCounts(const JsonDataSet* ds, int row);
// Posts a row: the amount rule on its texts.
void PostNoteRow(JsonDataSet* ds, int row, bool zeroBadPrice = true);
// Appends n blank rows with "id" firstId, firstId+1, ...
void AppendBlankNoteRows(JsonDataSet* ds, int n, int firstId = 0);
// Inserts a blank row before row (at the end when row < 0); its "id" is the
// record count before the insert. Returns the new row.
int InsertBlankNoteRow(JsonDataSet* ds, int row);
// Sum of "txt6" over the counted rows: what is saved is what is totalled.
double NoteTotal(const JsonDataSet* ds);
QString NoteTotalText(const JsonDataSet* ds);  // "#0.00"
int CountedNoteRows(const JsonDataSet* ds);

// BillDetailRows: one object per counted row, in row order, with every
// column's field the dataset has, in column order, untrimmed. Hidden
// columns are sent too, so a re-save keeps what they hold.
Json BillDetailRows(const JsonDataSet* ds, const std::vector<NoteColumn>& columns);

// Fills the dataset from the "slist" of a load reply (rows appended, then
// padded to 31 when the kind pads). Members read as text: strings as they
// are, numbers in their shortest form; other types count as empty.
void LoadNoteRows(JsonDataSet* ds, const Json& slist, const FieldTitleList& stitles, const NoteKindTraits& traits);

// ---- header --------------------------------------------------------------

using HeaderTexts = QMap<QString, QString>;  // slot -> input text
// BillHeaderData: the fifteen slots in fixed order, as JSON strings.
Json BillHeaderData(const HeaderTexts& header);

// A member of a reply object as the editor reads a field: strings as they
// are, numbers as their text, anything else empty.
QString NoteFieldText(const Json& obj, const std::string& name);

// ---- requests --------------------------------------------------------------

struct NoteSession {
  QString kufjzb, sname, token, billkind;
};
NoteSession CurrentNoteSession();

QStringList LoadNoteParams(const QString& noteNo, const NoteSession& s, const QString& t);
QStringList SaveNoteParams(int openMode, const QString& noteNo, const Json& header, const Json& rows,
                           const QString& isPrint, const NoteSession& s, const QString& t);
// Empty when there is nothing to send (empty name or no stock book).
QStringList ArrearsParams(const QString& company, int openMode, const QString& noteNo, const NoteSession& s,
                          const QString& t);

// The checks of a save, in their order. focus: "f28", "f2", "grid" or "".
struct SaveCheck {
  QString message;
  QString focus;
  bool ok() const { return message.isEmpty(); }
};
SaveCheck CheckNoteForSave(const HeaderTexts& header, const QString& numberCaption, const QString& companyCaption,
                           int countedRows);

// ---- replies ---------------------------------------------------------------

struct LoadReply {
  enum Kind { Unreadable, Refused, Loaded } kind = Unreadable;
  QString message;  // Refused: what to show
  bool hasHeader = false;
  HeaderTexts header;  // every slot, "" when missing
  bool hasRows = false;
  Json rows = Json::array();
};
LoadReply ReadLoadReply(const QString& text);

struct SaveReply {
  enum Kind { Unreadable, Refused, Saved } kind = Unreadable;
  QString message;  // Unreadable/Refused: what to show
  bool print = false;
};
SaveReply ReadSaveReply(const QString& text);

// The arrears amount of a reply ("#0.00"); false when the reply fails.
bool ReadArrearsReply(const QString& text, QString* amount);

// ---- arrears lookup --------------------------------------------------------

// One lookup 600 ms after the counterpart last changed; a reply counts only
// when it answers the lookup of the company that is in the input now.
class ArrearsLookup : public QObject {
  Q_OBJECT
 public:
  using Sender = std::function<void(const QStringList& params, std::function<void(const QString&)> onReply)>;
  ArrearsLookup(QObject* parent, std::function<QString()> currentCompany,
                std::function<void(const QString&)> showAmount, Sender send);

  std::function<int()> openMode;
  std::function<QString()> noteNo;

  void companyChanged();                    // restarts the 600 ms timer
  void fire();                              // what the timer does when it runs out
  void lookup(const QString& companyName);  // at once
  void handleReply(const QString& company, const QString& reply);

  QTimer* timer() const { return timer_; }
  QString company() const { return company_; }  // ArrearsCompany

 private:
  QTimer* timer_;
  QString company_;
  std::function<QString()> current_;
  std::function<void(const QString&)> show_;
  Sender send_;
};

// ---- print data --------------------------------------------------------------

struct HeaderField {
  QString caption;
  QString text;
  bool visible = false;
};
using HeaderFields = QMap<QString, HeaderField>;  // slot ->
// PrintMasterData: one object of the visible inputs in the print order,
// keyed by caption, then "历史欠款" when arrears is given.
Json PrintMasterData(const HeaderFields& fields, const QString* arrears);
// Print after a save: every "stitles" field the dataset has, by title.
Json PrintDetailRows(const JsonDataSet* ds, const FieldTitleList& stitles);
// Template design: the visible columns, by title.
Json DesignDetailRows(const JsonDataSet* ds, const std::vector<NoteColumn>& columns);
