/*
 * Holds the rules of the note editors apart from their controls. A load reply goes through
 * ReadLoadReply to LoadNoteRows, which posts each row so that its amount is recalculated. On
 * saving, CheckNoteForSave judges the header and the number of counted rows, while BillHeaderData
 * and BillDetailRows supply JSON for SaveNoteParams. NoteRowCounts decides which rows matter for
 * totals, saving and printing alike. ArrearsLookup is the part with state over time: it delays
 * requests and drops replies that no longer fit the company in the input.
 */
#include "note_logic.h"

#include <QTimer>

#include "api_reply.h"
#include "format_float.h"
#include "json_dataset.h"
#include "u_data.h"
#include "xhttp.h"

// Kept for the whole run, as NoteEditorForm holds a reference to it. The flags change data, not
// just looks: LoadNoteRows pads the grid and reads an empty quantity as 0, and ApplyAmountRule
// replaces an unreadable price by 0.
const NoteKindTraits& NoteKindTraits::outbound() {
  static const NoteKindTraits t{
      .kind = QStringLiteral("ck"),
      .formName = QStringLiteral("Tf_ckdan"),
      .caption = QStringLiteral("出库开单"),
      .numberPrefix = QStringLiteral("CK"),
      .headerKey = QStringLiteral("cktitles"),
      .templateSlot = QStringLiteral("fckmob"),
      .size = QSize(1239, 767),
      .arrears = true,
      .padLoadedRows = true,
      .loadEmptyQuantityAsZero = true,
      .zeroBadPrice = true,
      .saveErrorPrefix = QStringLiteral("保存数据失败1: "),
      .loadErrorPrefix = QString(),
  };
  return t;
}

// With the flags off, a loaded row with an empty quantity stays empty and does not count, and an
// unreadable price keeps its text while the amount becomes 0.
const NoteKindTraits& NoteKindTraits::inbound() {
  static const NoteKindTraits t{
      .kind = QStringLiteral("rk"),
      .formName = QStringLiteral("Tf_rkdan"),
      .caption = QStringLiteral("入库开单"),
      .numberPrefix = QStringLiteral("RK"),
      .headerKey = QStringLiteral("rktitles"),
      .templateSlot = QStringLiteral("frkmob"),
      .size = QSize(1240, 760),
      .arrears = false,
      .padLoadedRows = false,
      .loadEmptyQuantityAsZero = false,
      .zeroBadPrice = false,
      .saveErrorPrefix = QStringLiteral("保存数据失败: "),
      .loadErrorPrefix = QStringLiteral("加载单据数据失败："),
  };
  return t;
}

// A kind other than rk, an empty one included, falls back to outbound.
const NoteKindTraits& NoteKindTraits::of(const QString& kind) {
  return kind == QLatin1String("rk") ? inbound() : outbound();
}

// Layout, loading and the save payload go by this list of 15 slots, so a slot added here affects
// all three.
const QStringList& NoteHeaderSlots() {
  static const QStringList s = [] {
    QStringList l;
    for (int i = 1; i <= 14; ++i) l << QStringLiteral("f%1").arg(i);
    l << QStringLiteral("f28");
    return l;
  }();
  return s;
}

// id must stay at index 0: DefineNoteDetail starts its text fields at 1.
const QStringList& NoteDetailFields() {
  static const QStringList s = [] {
    QStringList l{QStringLiteral("id")};
    for (int i = 1; i <= 18; ++i) l << QStringLiteral("txt%1").arg(i);
    return l;
  }();
  return s;
}

// ---- header layout -------------------------------------------------------

HeaderLayout ComputeHeaderLayout(const FieldTitleList& list, int panelWidth) {
  // Three cells to a row, rows 50 apart. With panelWidth 1230, w is 400, and the fifth cell (n =
  // 4) falls in column 1, row 1: label at (420, 70), input at (505, 65), input width 300.
  HeaderLayout out;
  const int w = (panelWidth - 30) / 3;
  int n = 0;
  for (const FieldTitle& item : list.items()) {
    const bool always =
        item.name == QLatin1String("f1") || item.name == QLatin1String("f2") || item.name == QLatin1String("f3");
    const bool isSlot = NoteHeaderSlots().contains(item.name);
    if (item.visible || always) {
      if (isSlot) {
        HeaderCell c;
        c.slot = item.name;
        c.title = item.title;
        c.label = QPoint(20 + (n % 3) * w, 20 + (n / 3) * 50);
        c.input = c.label + QPoint(85, -5);
        c.inputWidth = w - 100;
        // An earlier hidden entry of the same name may have listed the slot as hidden.
        out.hidden.removeAll(item.name);
        out.shown.push_back(c);
      }
      // Counted outside the slot test: a visible entry that is no slot still uses up a cell and
      // leaves a gap.
      ++n;
    } else if (isSlot) {
      out.hidden << item.name;
    }
  }
  out.cellsUsed = n;
  // Rounds up to whole rows: 7 cells give (6 / 3 + 1) * 50 + 20 = 170.
  if (n > 0) out.panelHeight = ((n - 1) / 3 + 1) * 50 + 20;
  return out;
}

// ---- detail columns ------------------------------------------------------

std::vector<NoteColumn> BuildNoteColumns(const FieldTitleList& stitles, bool* sumsOn) {
  std::vector<NoteColumn> cols;
  bool sums = true;
  for (const FieldTitle& item : stitles.items()) {
    NoteColumn c{item.name, item.title, item.width, item.visible};
    // A row cannot count without txt1, so its column is shown even when the configuration hides
    // it.
    if (c.field == QLatin1String("txt1")) c.visible = true;
    cols.push_back(c);
    sums = !(item.name == QLatin1String("txt6") && !item.visible);
  }
  if (sumsOn) *sumsOn = sums;
  return cols;
}

// ---- detail rows -----------------------------------------------------------

void ApplyAmountRule(const QString& txt1, const QString& txt4, QString& txt5, QString& txt6, bool zeroBadPrice) {
  // With one of the three inputs empty nothing changes, and an amount already there stays.
  // Otherwise quantity 3 and price 2.5 give 7.5; if either is unreadable the amount becomes 0, and
  // a bad price is itself replaced where zeroBadPrice is set.
  if (txt1.isEmpty() || txt4.isEmpty() || txt5.isEmpty()) return;
  bool qtyOk = false, priceOk = false;
  const double qty = TextToFloat(txt4, &qtyOk);
  const double price = TextToFloat(txt5, &priceOk);
  if (!qtyOk || !priceOk) {
    if (!priceOk && zeroBadPrice) txt5 = QStringLiteral("0");
    txt6 = QStringLiteral("0");
    return;
  }
  txt6 = FloatToText(qty * price);
}

void DefineNoteDetail(JsonDataSet* ds) {
  ds->clearFields();
  ds->addField(QStringLiteral("id"), FieldKind::Integer);
  for (int i = 1; i < NoteDetailFields().size(); ++i) ds->addField(NoteDetailFields()[i], FieldKind::Text, 200);
  ds->setReadOnly(false);
  ds->open();
}

// The quantity is tested as text, not as a number, so a row with quantity 0 counts too.
bool NoteRowCounts(const JsonDataSet* ds, int row) {
  return !ds->text(row, QStringLiteral("txt1")).trimmed().isEmpty() &&
         !ds->text(row, QStringLiteral("txt4")).trimmed().isEmpty();
}

// Works on copies and writes back just the cells whose text changed. A row outside the dataset or
// a missing field makes it do nothing.
void PostNoteRow(JsonDataSet* ds, int row, bool zeroBadPrice) {
  const int f5 = ds->fieldIndex(QStringLiteral("txt5")), f6 = ds->fieldIndex(QStringLiteral("txt6"));
  if (row < 0 || row >= ds->recordCount() || f5 < 0 || f6 < 0 || ds->fieldIndex(QStringLiteral("txt1")) < 0 ||
      ds->fieldIndex(QStringLiteral("txt4")) < 0)
    return;
  QString txt5 = ds->text(row, f5), txt6 = ds->text(row, f6);
  ApplyAmountRule(ds->text(row, QStringLiteral("txt1")), ds->text(row, QStringLiteral("txt4")), txt5, txt6,
                  zeroBadPrice);
  if (txt5 != ds->text(row, f5)) ds->setText(row, f5, txt5);
  if (txt6 != ds->text(row, f6)) ds->setText(row, f6, txt6);
}

void AppendBlankNoteRows(JsonDataSet* ds, int n, int firstId) {
  ControlsDisabler off(ds);
  const int idField = ds->fieldIndex(QStringLiteral("id"));
  // With n = 3 and firstId = 5 the new rows get ids 5, 6 and 7; a zero or negative n adds nothing.
  for (int i = 0; i < n; ++i) ds->setValue(ds->appendRecord(), idField, firstId + i);
}

int InsertBlankNoteRow(JsonDataSet* ds, int row) {
  // Taken before the insert: with 5 rows the new one gets id 5 wherever it lands. A row of -1 or
  // past the end appends.
  const int id = ds->recordCount();
  const int at = row < 0 || row >= ds->recordCount() ? ds->appendRecord() : ds->insertRecord(row);
  ds->setValue(at, ds->fieldIndex(QStringLiteral("id")), id);
  return at;
}

double NoteTotal(const JsonDataSet* ds) {
  double sum = 0;
  const int f6 = ds->fieldIndex(QStringLiteral("txt6"));
  if (f6 < 0) return 0;
  for (int r = 0; r < ds->recordCount(); ++r)
    if (NoteRowCounts(ds, r)) sum += TextToFloat(ds->text(r, f6));
  return sum;
}

QString NoteTotalText(const JsonDataSet* ds) { return FormatFloat(QStringLiteral("#0.00"), NoteTotal(ds)); }

int CountedNoteRows(const JsonDataSet* ds) {
  int n = 0;
  for (int r = 0; r < ds->recordCount(); ++r) n += NoteRowCounts(ds, r) ? 1 : 0;
  return n;
}

// Keys are field names, not titles, and hidden columns are sent too, since visible is not checked.
Json BillDetailRows(const JsonDataSet* ds, const std::vector<NoteColumn>& columns) {
  Json rows = Json::array();
  for (int r = 0; r < ds->recordCount(); ++r) {
    if (!NoteRowCounts(ds, r)) continue;
    Json o = Json::object();
    for (const NoteColumn& c : columns) {
      const int f = ds->fieldIndex(c.field);
      if (f < 0 || c.field == QLatin1String("id")) continue;
      o[toStd(ds->field(f).name)] = toStd(ds->text(r, f));
    }
    rows.push_back(std::move(o));
  }
  return rows;
}

// A non-object, a missing name, null, a boolean or a nested value gives an empty string, so
// callers can pass service JSON without checking it.
QString NoteFieldText(const Json& obj, const std::string& name) {
  if (!obj.is_object()) return QString();
  auto it = obj.find(name);
  if (it == obj.end() || !(it->is_string() || it->is_number())) return QString();
  return JsonValueAsText(obj, name);
}

// Appends to what the dataset holds and does not empty it first. An element that is no object
// still makes a row, with just its id filled in.
void LoadNoteRows(JsonDataSet* ds, const Json& slist, const FieldTitleList& stitles, const NoteKindTraits& traits) {
  ControlsDisabler off(ds);
  const int idField = ds->fieldIndex(QStringLiteral("id"));
  if (slist.is_array()) {
    int i = 0;
    for (const Json& el : slist) {
      const int row = ds->appendRecord();
      ds->setValue(row, idField, i++);
      for (const FieldTitle& item : stitles.items()) {
        const int f = ds->fieldIndex(item.name);
        // A key missing from the element leaves the cell alone, while a key that is present but
        // empty goes on to the zero rule.
        if (f < 0 || item.name == QLatin1String("id") || !el.is_object() || !el.contains(toStd(item.name))) continue;
        QString text = NoteFieldText(el, toStd(item.name));
        const bool zeroWhenEmpty = item.name == QLatin1String("txt5") || item.name == QLatin1String("txt6") ||
                                   (item.name == QLatin1String("txt4") && traits.loadEmptyQuantityAsZero);
        if (text.isEmpty() && zeroWhenEmpty) text = QStringLiteral("0");
        ds->setText(row, f, text);
      }
      // Runs once the cells are in: where txt1, txt4 and txt5 are filled, the stored txt6 gives
      // way to quantity times price.
      PostNoteRow(ds, row, traits.zeroBadPrice);
    }
  }
  const int n = ds->recordCount();
  if (traits.padLoadedRows && n < 30) AppendBlankNoteRows(ds, kNoteBlankRows - n, 0);
}

// ---- header --------------------------------------------------------------

Json BillHeaderData(const HeaderTexts& header) {
  // A slot absent from header is sent as an empty string, so the payload has the same keys each
  // time.
  Json o = Json::object();
  for (const QString& s : NoteHeaderSlots()) o[toStd(s)] = toStd(header.value(s));
  return o;
}

// ---- requests --------------------------------------------------------------

NoteSession CurrentNoteSession() {
  // Without sysmain the account fields are empty, which makes ArrearsParams return no request.
  if (!sysmain) return {QString(), QString(), QString(), billkind};
  return {sysmain->kufjzb, sysmain->sname, sysmain->token, billkind};
}

QStringList LoadNoteParams(const QString& noteNo, const NoteSession& s, const QString& t) {
  return {QStringLiteral("s=Xkuf.getDansitem"), QStringLiteral("fno=") + noteNo, QStringLiteral("fjzb=") + s.kufjzb,
          QStringLiteral("token=") + s.token, QStringLiteral("t=") + t};
}

QStringList SaveNoteParams(int openMode, const QString& noteNo, const Json& header, const Json& rows,
                           const QString& isPrint, const NoteSession& s, const QString& t) {
  // Mode 1 updates the note named by id; other modes insert.
  return {openMode == 1 ? QStringLiteral("s=Xkuf.danupdate") : QStringLiteral("s=Xkuf.daninsert"),
          QStringLiteral("jdataf=") + dumpJsonQ(header),
          QStringLiteral("jdatas=") + dumpJsonQ(rows),
          QStringLiteral("fjzb=") + s.kufjzb,
          QStringLiteral("fname=") + s.sname,
          QStringLiteral("id=") + noteNo,
          QStringLiteral("fs2z=") + s.billkind,
          QStringLiteral("isprint=") + isPrint,
          QStringLiteral("token=") + s.token,
          QStringLiteral("t=") + t};
}

QStringList ArrearsParams(const QString& company, int openMode, const QString& noteNo, const NoteSession& s,
                          const QString& t) {
  // An empty list tells lookup() to send nothing.
  if (company.isEmpty() || s.kufjzb.isEmpty()) return {};
  QStringList p{QStringLiteral("s=Xkuf.getCusQiankuan"), QStringLiteral("fjzb=") + s.kufjzb,
                QStringLiteral("f2=") + company};
  if (openMode == 1 && !noteNo.isEmpty()) p << QStringLiteral("fno=") + noteNo;
  p << QStringLiteral("token=") + s.token << QStringLiteral("t=") + t;
  return p;
}

SaveCheck CheckNoteForSave(const HeaderTexts& header, const QString& numberCaption, const QString& companyCaption,
                           int countedRows) {
  // Stops at the first failure and pairs the message with the slot, or the word grid, that it
  // concerns. The default SaveCheck at the end means nothing was found missing.
  if (header.value(QStringLiteral("f28")).trimmed().isEmpty())
    return {QStringLiteral("请输入") + numberCaption, QStringLiteral("f28")};
  if (header.value(QStringLiteral("f2")).trimmed().isEmpty())
    return {QStringLiteral("请输入") + companyCaption, QStringLiteral("f2")};
  if (countedRows == 0) return {QStringLiteral("至少要有一行明细"), QStringLiteral("grid")};
  return {};
}

// ---- replies ---------------------------------------------------------------

LoadReply ReadLoadReply(const QString& text) {
  LoadReply r;
  const ApiReply reply = ApiReply::read(text);
  // Text that is no object returns the reply as constructed, without a message. The two refusals
  // below take their text from different places, msg() or dataMsg().
  if (!reply.isObject()) return r;
  if (!reply.retOk()) {
    r.kind = LoadReply::Refused;
    r.message = reply.msg();
    return r;
  }
  if (!reply.codeOk()) {
    r.kind = LoadReply::Refused;
    r.message = reply.dataMsg();
    return r;
  }
  const Json& data = *reply.data();
  r.kind = LoadReply::Loaded;
  // hasHeader and hasRows tell an absent part from an empty one. Slots missing in flist become
  // empty strings; slist is passed on unchecked, and LoadNoteRows tests that it is an array.
  if (data.contains("flist")) {
    r.hasHeader = true;
    const Json& flist = data["flist"];
    for (const QString& s : NoteHeaderSlots()) r.header[s] = NoteFieldText(flist, toStd(s));
  }
  if (data.contains("slist")) {
    r.hasRows = true;
    r.rows = data["slist"];
  }
  return r;
}

SaveReply ReadSaveReply(const QString& text) {
  SaveReply r;
  const ApiReply reply = ApiReply::read(text);
  if (!reply.isObject()) {
    r.message = QStringLiteral("响应解析失败，请重试");
    return r;
  }
  if (!reply.ok()) {
    r.kind = SaveReply::Refused;
    r.message = reply.failure(ReplyTexts::standard());
    return r;
  }
  r.kind = SaveReply::Saved;
  // Printing follows the service's mprint, not the isprint that was sent.
  r.print = JsonValueAsText(reply.data(), "mprint", QString()) == QLatin1String("yes");
  return r;
}

// On failure the caller's amount is not touched.
bool ReadArrearsReply(const QString& text, QString* amount) {
  const ApiReply reply = ApiReply::read(text);
  if (!reply.ok()) return false;
  *amount =
      FormatFloat(QStringLiteral("#0.00"), TextToFloat(JsonValueAsText(reply.data(), "money", QStringLiteral("0.00"))));
  return true;
}

// ---- arrears lookup --------------------------------------------------------

ArrearsLookup::ArrearsLookup(QObject* parent, std::function<QString()> currentCompany,
                             std::function<void(const QString&)> showAmount, Sender send)
    : QObject(parent),
      timer_(new QTimer(this)),
      current_(std::move(currentCompany)),
      show_(std::move(showAmount)),
      send_(std::move(send)) {
  timer_->setObjectName(QStringLiteral("ArrearsTimer"));
  // companyChanged() restarts this single shot, so changes at 0, 300 and 500 ms make one lookup,
  // at about 1100 ms.
  timer_->setInterval(600);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &ArrearsLookup::fire);
}

void ArrearsLookup::fire() {
  timer_->stop();
  lookup(current_().trimmed());
}

void ArrearsLookup::companyChanged() {
  timer_->stop();
  timer_->start();
}

void ArrearsLookup::lookup(const QString& companyName) {
  // Clearing company_ makes handleReply drop a reply still on its way, which would otherwise
  // overwrite this 0.00.
  if (companyName.isEmpty()) {
    company_.clear();
    show_(QStringLiteral("0.00"));
    return;
  }
  const QStringList p = ArrearsParams(companyName, openMode ? openMode() : 0, noteNo ? noteNo() : QString(),
                                      CurrentNoteSession(), ApiTimestamp());
  if (p.isEmpty()) return;
  // Set before sending, because handleReply compares against it even if the sender answers at
  // once.
  company_ = companyName;
  try {
    // The callback holds a weak pointer, as a reply can arrive after this object is gone, and a
    // copy of the company it was asked for.
    const QPointer<ArrearsLookup> self(this);
    send_(p, [self, companyName](const QString& reply) {
      if (self) self->handleReply(companyName, reply);
    });
  } catch (...) {
  }
}

// If A is sent and then B, A's late reply differs from company_ and is dropped. If B is typed but
// its timer has not run, company_ is still A and the comparison with the input drops the reply. A
// failed reply leaves the shown amount as it was.
void ArrearsLookup::handleReply(const QString& company, const QString& reply) {
  QString amount;
  if (!ReadArrearsReply(reply, &amount)) return;
  // A reply for an earlier lookup, or for a company no longer in the input.
  if (company_.isEmpty() || company != company_ || company_ != current_().trimmed()) return;
  show_(amount);
}

// ---- print data --------------------------------------------------------------

Json PrintMasterData(const HeaderFields& fields, const QString* arrears) {
  // Captions become the keys, and slots that are missing or not visible are left out.
  static const QStringList order{"f5",  "f7",  "f9", "f11", "f6",  "f8", "f10", "f12",
                                 "f13", "f14", "f4", "f3",  "f28", "f2", "f1"};
  Json o = Json::object();
  for (const QString& slot : order) {
    auto it = fields.find(slot);
    if (it == fields.end() || !it->visible) continue;
    o[toStd(it->caption)] = toStd(it->text);
  }
  if (arrears) o["历史欠款"] = toStd(*arrears);
  Json arr = Json::array();
  arr.push_back(std::move(o));
  return arr;
}

namespace {
// The number follows counted rows, not grid rows: if just the first and third rows count, they get
// 1 and 2. Titles are the keys, so columns with the same title share one.
template <typename Fields>
Json NumberedRows(const JsonDataSet* ds, const Fields& fields) {
  Json rows = Json::array();
  int n = 0;
  for (int r = 0; r < ds->recordCount(); ++r) {
    if (!NoteRowCounts(ds, r)) continue;
    Json o = Json::object();
    o["序号"] = ++n;
    for (const auto& [title, field] : fields) o[toStd(title)] = toStd(ds->text(r, field));
    rows.push_back(std::move(o));
  }
  return rows;
}
}  // namespace

// Takes hidden entries too, unlike DesignDetailRows; entries without a dataset field are dropped.
Json PrintDetailRows(const JsonDataSet* ds, const FieldTitleList& stitles) {
  std::vector<std::pair<QString, int>> fields;
  for (const FieldTitle& item : stitles.items()) {
    const int f = ds->fieldIndex(item.name);
    if (f >= 0) fields.emplace_back(item.title, f);
  }
  return NumberedRows(ds, fields);
}

// Goes by the grid's columns and leaves out those not visible.
Json DesignDetailRows(const JsonDataSet* ds, const std::vector<NoteColumn>& columns) {
  std::vector<std::pair<QString, int>> fields;
  for (const NoteColumn& c : columns) {
    const int f = ds->fieldIndex(c.field);
    if (c.visible && f >= 0) fields.emplace_back(c.title, f);
  }
  return NumberedRows(ds, fields);
}
