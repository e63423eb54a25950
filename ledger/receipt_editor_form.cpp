/*
 * Runs the dialog that enters or edits one receipt or payment, and holds the rules for its
 * request, reply and print data; ReceiptEditorKind supplies what differs between the two. The
 * constructor builds the inputs from kPlaces, and the first show numbers a new entry or keeps the
 * row loaded by FillFromRow, then takes the baseline for detecting unsaved work. A save goes from
 * SaveEntry through PostSaveOnce to EntrySaved, which reports, closes or prints. The session
 * object sysmain supplies book, user and configuration and must exist beforehand.
 */
#include "receipt_editor_form.h"

#include <QAction>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <stdexcept>

#include "MySpButton.h"
#include "category_panel.h"
#include "data_grid.h"
#include "dialogs.h"
#include "editor_guards.h"
#include "grid_helpers.h"
#include "ledger_logic.h"
#include "myxtitle.h"
#include "note_print.h"
#include "u_company_select.h"
#include "u_data.h"
#include "xhttp.h"

namespace {

constexpr int kFormWidth = 982;
constexpr int kCaptionHeight = 48;
const QString kIncome = QStringLiteral("收入");

// One input of the form. The constructor turns row and col into pixels and makes slot the widget's
// object name, by which the event filter and the category panel recognise it.
struct Place {
  const char* slot;
  const char* caption;  // nullptr: the kind's own caption
  int row;              // 1-based
  int col;              // 0 left, 1 right, 2 full width
};
// Rows 60 pixels apart from y 32; the memo is the seventh.
const Place kPlaces[] = {{"f1", "日期", 1, 0},  {"f28", nullptr, 1, 1}, {"f2", nullptr, 2, 2}, {"f3", "金额", 3, 0},
                         {"f4", "账户", 3, 1},  {"f5", "经手人", 4, 0}, {"f6", "分类", 4, 1},  {"f7", "备用1", 5, 0},
                         {"f8", "备用2", 5, 1}, {"f9", "备注", 6, 2},   {"f21", "摘要", 7, 2}};

bool IsCategoryInput(const QString& slot) {
  // f2 is left out: its list opens from PickCompany, not on focus or typing.
  static const QStringList s{"f4", "f5", "f6", "f7", "f8", "f9"};
  return s.contains(slot);
}

// A member as text only when it is a JSON string.
QString StringMember(const Json& o, const char* name) {
  if (!o.is_object() || !o.contains(name) || !o[name].is_string()) return QString();
  return QString::fromStdString(o[name].get<std::string>());
}

}  // namespace

// ---- rules -------------------------------------------------------------------------

const QStringList& ReceiptInputNames() {
  // These names are both the header's keys and the filter for print items, so a slot added to
  // kPlaces but not here would show on screen yet be neither saved nor printed.
  static const QStringList n{"f28", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f21"};
  return n;
}

Json ReceiptHeaderData(const QMap<QString, QString>& values, const QString& type) {
  Json h = Json::object();
  // The amount goes out as typed, without the minus sign that LedgerHeaderData adds; the kind
  // travels in f27 and in the request's "fs2z=" line.
  for (const QString& k : ReceiptInputNames()) h[toStd(k)] = toStd(values.value(k));
  h["f27"] = toStd(type);
  return h;
}

QStringList ReceiptSaveParams(const Json& header, const QString& type, bool print, bool edit, const QString& editKey) {
  // The entry is booked under the stock book kufjzb, not under the ledger book that
  // LedgerSaveParams sends. Only an update carries editKey; an insert ignores it.
  QStringList p{QStringLiteral("fjzb=") + sysmain->kufjzb, QStringLiteral("fs2z=") + type,
                QStringLiteral("fname=") + sysmain->sname,
                QStringLiteral("isprint=") + (print ? QStringLiteral("yes") : QStringLiteral("no")),
                QStringLiteral("jdataf=") + dumpJsonQ(header)};
  if (edit) p << QStringLiteral("s=Xdanf.danupdate") << QStringLiteral("id=") + editKey;
  else p << QStringLiteral("s=Xdanf.daninsert");
  p << QStringLiteral("token=") + sysmain->token << QStringLiteral("t=") + ApiTimestamp();
  return p;
}

ReceiptSaveVerdict ReadReceiptSaved(const QString& reply, bool paymentReading) {
  // The early returns below set only the message and leave kind as constructed; Saved or Print is
  // set after all checks have passed.
  ReceiptSaveVerdict v;
  try {
    Json j;
    if (!ParseJsonObject(reply, j)) {
      v.msg = QStringLiteral("保存失败：无法解析响应数据");
      return v;
    }
    QString ret;
    if (paymentReading) {
      // Only a JSON number counts; anything else reads as 0.
      ret = j.contains("ret") && j["ret"].is_number() ? JsonValueAsText(j, "ret") : QStringLiteral("0");
    } else {
      // In this reading a missing or null ret throws and is reported by the catch block, while the
      // payment reading turns it into error code 0.
      if (!j.contains("ret") || j["ret"].is_null()) throw std::runtime_error("响应中没有ret");
      ret = JsonValueAsText(j, "ret");
    }
    if (ret != QLatin1String("200")) {
      v.msg = QStringLiteral("保存失败：服务器返回错误码 ") + ret;
      return v;
    }
    if (!j.contains("data")) {
      v.msg = QStringLiteral("保存失败：响应数据格式错误");
      return v;
    }
    const Json& data = j["data"];
    QString code, msg;
    if (paymentReading) {
      // A payment reply without a code is treated as damaged and throws, so its message differs
      // from that of a refusal.
      if (!data.is_object() || !data.contains("code")) throw std::runtime_error("响应中没有code");
      code = JsonValueAsText(data, "code");
      msg = JsonValueAsText(data, "msg");
    } else {
      // Here code has to be the JSON text "200"; a number reads as empty and counts as a refusal.
      code = StringMember(data, "code");
      msg = StringMember(data, "msg");
    }
    if (code != QLatin1String("200")) {
      v.msg = QStringLiteral("保存失败：") + msg;
      return v;
    }
    // With ret and code both 200, msg decides: "addok" is a plain save, and any other text, an
    // empty one included, asks the caller to print.
    if (msg == QLatin1String("addok")) {
      v.kind = ReceiptSaveVerdict::Saved;
      v.msg = QStringLiteral("保存成功");
    } else {
      v.kind = ReceiptSaveVerdict::Print;
    }
  } catch (const std::exception& e) {
    v.kind = ReceiptSaveVerdict::Failed;
    v.msg = QStringLiteral("处理保存结果失败：") + QString::fromUtf8(e.what());
  }
  return v;
}

Json ReceiptPrintMaster(const Json& fjzbset, const QMap<QString, QString>& values) {
  Json obj = Json::object();
  // Without a usable list the object stays empty, which CallLibrary takes as nothing to print.
  if (!fjzbset.is_object() || !fjzbset.contains("jzbtitles") || !fjzbset["jzbtitles"].is_array()) return obj;
  for (const Json& item : fjzbset["jzbtitles"]) {
    if (!item.is_object() || !JsonFlag(item, "visible", true)) continue;
    const QString name = JsonValueAsText(item, "name");
    const std::string title = toStd(JsonValueAsText(item, "title"));
    // The title is the key of the print data, so when two items share one, the first keeps it and
    // the later value is dropped.
    if (!ReceiptInputNames().contains(name) || obj.contains(title)) continue;
    obj[title] = toStd(values.value(name));
  }
  return obj;
}

QString ReceiptTemplateSlot(const QString& type) {
  // Every type but cgfk falls to fsrmob, so a new type would share that template until it gets a
  // case here.
  return type == QLatin1String("cgfk") ? QStringLiteral("fzcmob") : QStringLiteral("fsrmob");
}

bool StoreReceiptTemplate(const QString& type, const char* utf8) {
  // Storing and TemplateText find the place by the same two steps, so a stored template is the one
  // the next print or design call reads; change both together.
  return StoreTemplate(TemplateHomeOf(TemplateBook::Stock, ReceiptTemplateSlot(type)), utf8);
}

// ---- the form ------------------------------------------------------------------------

ReceiptEditorForm::ReceiptEditorForm(const ReceiptEditorKind& kind, QWidget* owner) : QDialog(owner), k_(kind) {
  setWindowTitle(k_.formCaption);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("pnl_body"));
  // The body leaves 48 pixels of the form's height for the title bar attached at the end of the
  // constructor.
  body->setFixedSize(kFormWidth, k_.formHeight - kCaptionHeight);
  body->setAutoFillBackground(true);
  QPalette pal = body->palette();
  pal.setColor(QPalette::Window, QColor(237, 247, 255));
  body->setPalette(pal);
  lay->addWidget(body);

  pnlHeader = new QWidget(body);
  pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
  pnlHeader->setGeometry(0, 0, kFormWidth, 590);
  pnlHeader->installEventFilter(this);
  for (const Place& p : kPlaces) {
    const QString slot = QString::fromLatin1(p.slot);
    // Only f28 and f2 have a null caption, so testing for f28 is enough to tell them apart.
    QString caption = p.caption ? QString::fromUtf8(p.caption)
                                : (slot == QLatin1String("f28") ? k_.numberCaption : k_.companyCaption);
    // Row 3, for example, starts at y 32 + 60 * 2 = 152.
    const int y = 32 + 60 * (p.row - 1);
    auto* l = new QLabel(caption, pnlHeader);
    l->setObjectName(QStringLiteral("lab_") + slot);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setGeometry(p.col == 1 ? 500 : 22, y, 90, 36);
    labels_.insert(slot, l);
    // Right edges line up: a right-hand input ends at 600 + 340 = 940 and a full-width one at 128
    // + 812 = 940. The memo in row 7 starts at y 392 and ends at 572, inside the panel's 590.
    const QRect geo(p.col == 1 ? 600 : 128, y, p.col == 2 ? 812 : 340, slot == QLatin1String("f21") ? 180 : 36);
    QWidget* w = nullptr;
    if (slot == QLatin1String("f1")) {
      f1 = new QDateEdit(pnlHeader);
      f1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
      f1->setCalendarPopup(true);
      w = f1;
    } else if (slot == QLatin1String("f21")) {
      f21 = new QPlainTextEdit(pnlHeader);
      w = f21;
    } else {
      auto* e = new QLineEdit(pnlHeader);
      // texts_ holds the single-line inputs only; f1 and f21 are other widget types, so code that
      // walks texts_ has to handle those two separately.
      texts_.insert(slot, e);
      w = e;
    }
    w->setObjectName(slot);
    w->setGeometry(geo);
    w->installEventFilter(this);
  }
  f2 = texts_.value(QStringLiteral("f2"));
  f3 = texts_.value(QStringLiteral("f3"));
  f28 = texts_.value(QStringLiteral("f28"));
  f3->setValidator(new QDoubleValidator(f3));
  f3->setStyleSheet(QStringLiteral("QLineEdit { background: #fff8dc; }"));
  // The amount is never empty.
  connect(f3, &QLineEdit::editingFinished, this, [this] {
    if (f3->text().trimmed().isEmpty()) f3->setText(QStringLiteral("0"));
  });
  QAction* pick = f2->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
  pick->setObjectName(QStringLiteral("f2_button"));
  connect(pick, &QAction::triggered, this, [this] { f2ButtonClick(); });
  QAction* number = f28->addAction(style()->standardIcon(QStyle::SP_BrowserReload), QLineEdit::TrailingPosition);
  number->setObjectName(QStringLiteral("f28_button"));
  connect(number, &QAction::triggered, this, [this] { f28ButtonClick(); });
  for (auto it = texts_.begin(); it != texts_.end(); ++it)
    if (IsCategoryInput(it.key())) {
      QLineEdit* e = it.value();
      // textEdited fires for typing but not for setText, so loading a row does not open the list.
      // The lambda reads pnl_sel when it runs, which is why it may be connected before the panel
      // exists.
      connect(e, &QLineEdit::textEdited, this, [this, e] { pnl_sel->ShowCategoryPopup(e); });
    }

  auto* bar = new QWidget(body);
  bar->setObjectName(QStringLiteral("pnlButtons"));
  bar->setGeometry(0, k_.formHeight - kCaptionHeight - 90, kFormWidth, 80);
  auto* bl = new QHBoxLayout(bar);
  bl->setContentsMargins(128, 10, 42, 10);
  btnMobDes = NewButton(bar, ButtonKind::Plain, QStringLiteral("btnMobDes"), QStringLiteral("打印模板设计"), 140, 44);
  btnSavePrint =
      NewButton(bar, ButtonKind::Plain, QStringLiteral("btnSavePrint"), QStringLiteral("保存并打印"), 140, 44);
  btnSave = NewButton(bar, ButtonKind::Plain, QStringLiteral("btnSave"), QStringLiteral("保存"), 140, 44);
  bl->addWidget(btnMobDes);
  bl->addStretch();
  bl->addWidget(btnSavePrint);
  bl->addWidget(btnSave);
  connect(btnSave, &QAbstractButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnSavePrint, &QAbstractButton::clicked, this, [this] { btnSavePrintClick(); });
  connect(btnMobDes, &QAbstractButton::clicked, this, [this] { btnMobDesClick(); });

  // Created after the header and the button bar, its siblings, so that it is stacked above them
  // when it drops down. The book id is fetched through the function, not copied here.
  pnl_sel = new TCategoryPanel(body, pnlHeader, [] { return sysmain->kufjzb; });
  pnl_sel->hide();
  // Has to follow the creation of pnl_sel, f1 and f3, which it uses straight away.
  FormCreate();
  AttachMyxTitle(this, false);
  setFixedSize(kFormWidth, k_.formHeight);
  AddDropShadow(this);
}

void ReceiptEditorForm::FormCreate() {
  pnl_sel->LoadCategories();
  // Every form starts as a new entry; a caller that edits has to set IsEdit to 1 after
  // construction and before the first show.
  IsEdit = 0;
  f1->setDate(QDate::currentDate());
  f3->setText(QStringLiteral("0"));
}

void ReceiptEditorForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Once only: showing the form again after a hide would otherwise give a new entry another number
  // and reset the baseline over typed work.
  if (!shownOnce_) {
    shownOnce_ = true;
    FormShow();
  }
}

void ReceiptEditorForm::FormShow() {
  if (IsEdit == 1) {
    setWindowTitle(sysmain->kufname + QStringLiteral("-编辑"));
  } else {
    // Unless IsEdit is 1, a date or number filled in before the show is overwritten here.
    f1->setDate(QDate::currentDate());
    f28->setText(NewEntryNumber());
    setWindowTitle(sysmain->kufname + k_.newSuffix);
  }
  pnl_sel->hide();
  // Taken last, after date and number are set, so an untouched new entry does not count as
  // changed.
  baseline_ = snapshot();
}

QMap<QString, QString> ReceiptEditorForm::InputValues() const {
  QMap<QString, QString> m;
  for (auto it = texts_.begin(); it != texts_.end(); ++it) m.insert(it.key(), it.value()->text());
  // FillFromRow parses the date in this same format, so the two must change together.
  m.insert(QStringLiteral("f1"), f1->date().toString(QStringLiteral("yyyy-MM-dd")));
  m.insert(QStringLiteral("f21"), f21->toPlainText());
  return m;
}

void ReceiptEditorForm::FillFromRow(const Json& row) {
  for (auto it = texts_.begin(); it != texts_.end(); ++it)
    if (it.key() != QLatin1String("f3")) it.value()->setText(JsonValueAsText(row, toStd(it.key())));
  f21->setPlainText(JsonValueAsText(row, "f21"));
  // The amount is shown without a sign: "-12.5" loads as "12.5".
  f3->setText(JsonValueAsText(row, "f3").remove(QLatin1Char('-')));
  // Text that does not match the format exactly, such as a date followed by a time, gives an
  // invalid date and falls back to today.
  const QDate d = QDate::fromString(JsonValueAsText(row, "f1"), QStringLiteral("yyyy-MM-dd"));
  f1->setDate(d.isValid() ? d : QDate::currentDate());
  pnl_sel->hide();
}

bool ReceiptEditorForm::eventFilter(QObject* o, QEvent* e) {
  const QString n = o->objectName();
  // Focus on f2 hides the list unless the panel already targets f2, so the list opened by a
  // company pick survives the focus coming back.
  if (e->type() == QEvent::FocusIn) {
    // The list follows the focus: an input without one hides it (f2 shows
    // it only after a pick).
    if (IsCategoryInput(n)) pnl_sel->ShowCategoryPopup(static_cast<QWidget*>(o));
    else if (n != QLatin1String("f2") || pnl_sel->targetSlot() != n) pnl_sel->hide();
  } else if (e->type() == QEvent::MouseButtonPress && o == pnlHeader) {
    // A click on the bare header between the inputs closes the list.
    pnl_sel->hide();
  } else if (e->type() == QEvent::KeyPress && o == f2) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      PickCompany(true);
      return true;  // swallowed: the dialog must not take it as its default button
    }
  }
  return QDialog::eventFilter(o, e);
}

void ReceiptEditorForm::PickCompany(bool withSearch) {
  // Receipts pick customers and payments suppliers, whichever page opened them.
  Tf_company_select picker(this, k_.companyKind);
  // Enter in f2 starts the picker with the typed text as its search.
  if (withSearch) picker.SearchText = f2->text();
  if (!SelectCompany(&picker)) return;
  f2->setText(picker.SelectedName);
  pnl_sel->ShowCategoryPopup(f2);
}

void ReceiptEditorForm::f28ButtonClick() {
  try {
    const QString n = NewBillNumber(QStringLiteral("JZ"));
    // An empty result leaves the present number in place.
    if (!n.isEmpty()) f28->setText(n);
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("生成单号时发生错误: ") + QString::fromUtf8(e.what()));
  }
}

void ReceiptEditorForm::setSaving(bool on) {
  // The flag also stops saves that do not come from a button press, such as the one offered when
  // the form is closed; disabled buttons alone would not.
  saving_ = on;
  btnSave->setEnabled(!on);
  btnSavePrint->setEnabled(!on);
}

void ReceiptEditorForm::SaveEntry(const QString& flag, TMyspButton* pressed) {
  Q_UNUSED(pressed);
  // One press, one entry: the buttons stay off until the reply.
  if (saving_) return;
  setSaving(true);
  try {
    const QStringList params = ReceiptSaveParams(ReceiptHeaderData(InputValues(), k_.type), k_.type,
                                                 flag == QLatin1String("yes"), IsEdit == 1, editid);
    // The reply may come after the editor closed: it must not reach it.
    QPointer<ReceiptEditorForm> self(this);
    // Both callbacks have to end the saving state, the first directly and the second through
    // EntrySaved; a path that missed it would leave the form unable to save.
    PostSaveOnce(
        params, this,
        [self] {
          if (self) self->setSaving(false);
        },
        [self](const QString& reply) {
          if (self) self->EntrySaved(reply);
        });
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("保存失败: ") + QString::fromUtf8(e.what()));
    // If building or posting the request throws, the callbacks cannot be relied on, so the saving
    // state ends here.
    setSaving(false);
  }
}

void ReceiptEditorForm::EntrySaved(const QString& reply) {
  setSaving(false);
  // Print hands over to PrintEntry, Saved closes the editor after the message, and a failure
  // leaves it open with the inputs intact for another try.
  const ReceiptSaveVerdict v = ReadReceiptSaved(reply, k_.paymentReading);
  if (v.kind == ReceiptSaveVerdict::Print) {
    PrintEntry();
    return;
  }
  ShowMessage(this, v.msg);
  if (v.kind == ReceiptSaveVerdict::Saved) accept();
}

QString ReceiptEditorForm::snapshot() const { return InputsSnapshot(InputValues()); }

// Before the first show no baseline has been taken, so values filled in until then are not unsaved
// work.
bool ReceiptEditorForm::hasUnsavedChanges() const { return shownOnce_ && snapshot() != baseline_; }

// accept() does not pass through here, so a saved entry closes without a question although it
// still differs from baseline_.
void ReceiptEditorForm::reject() {
  // Esc and the close button both come here: typed work is not dropped unasked.
  if (MayCloseEditor(this, hasUnsavedChanges(), [this] { btnSaveClick(); })) QDialog::reject();
}

QString ReceiptEditorForm::TemplateText() const {
  // The leading :: is needed: the member of the same name hides the free function, and the call
  // would not compile without it.
  return ::TemplateText(TemplateHomeOf(TemplateBook::Stock, ReceiptTemplateSlot(k_.type)));
}

// One SetInit call with the current inputs; the refusal when there is
// nothing to print, and the library's failures, are shown here.
bool ReceiptEditorForm::CallLibrary(const QString& mode, const QString& refusal, const QString& failure) {
  const Json master = ReceiptPrintMaster(sysmain->fjzbset, InputValues());
  if (master.empty()) {
    ShowMessage(this, refusal);
    // True although nothing ran: false is kept for a failed call, because PrintEntry closes the
    // already saved entry on true. A module that cannot be loaded also ends in true, after its
    // message.
    return true;
  }
  QString err;
  const QuorbinCallResult r = CallQuorbinOnce(TemplateText(), dumpJsonQ(Json::array({master})), QStringLiteral("[]"),
                                              k_.templateSaved, mode, PrintHelpUrl(), &err);
  if (r == QuorbinCallResult::CallFailed) {
    ShowMessage(this, failure + err);
    return false;
  }
  if (r != QuorbinCallResult::Ran) ShowMessage(this, QStringLiteral("文件损坏，无法加载打印模块"));
  return true;
}

void ReceiptEditorForm::PrintEntry() {
  // The entry is saved: the editor closes unless the print itself failed.
  if (CallLibrary(QStringLiteral("ShowPreview"), QStringLiteral("请填写记账本数据后再进行打印预览"),
                  QStringLiteral("保存并打印失败: ")))
    accept();
}

void ReceiptEditorForm::btnMobDesClick() {
  // The design call uses the current inputs as its data without saving them, and the result is
  // ignored: the editor stays open either way.
  CallLibrary(QStringLiteral("ShowDesign"), k_.designRefusal, QStringLiteral("模板设计失败: "));
}
