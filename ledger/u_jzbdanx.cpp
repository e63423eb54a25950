/*
 * Edits one ledger entry: builds an input for each ledger field, places those the configuration
 * asks for, checks and posts them, and prints on request. MakeInputs creates the widgets once, and
 * ApplyLayout can rearrange them again at any time. An opener sets jzbs2z and, for a change, calls
 * FillFromRow before showing; the first show then takes the baseline that unsaved work is measured
 * against. Saving runs from SaveEntry through the reply to EntrySaved, which closes the window or
 * goes on to PrintEntry.
 */
#include "u_jzbdanx.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "dialog_place.h"
#include "MySpButton.h"
#include "category_panel.h"
#include "dialogs.h"
#include "editor_guards.h"
#include "grid_helpers.h"
#include "myxtitle.h"
#include "note_print.h"
#include "u_data.h"
#include "u_jzb_fieldconfig.h"
#include "u_main.h"

// Global because EntryTemplateSaved receives only the template text and has to learn the type from
// here.
QString jzbs2z;

namespace {

constexpr int kBodyWidth = 980;
const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");

// Caption labels keep the names the form always had.
QString LabelNameOf(const QString& slot) {
  if (slot == QLatin1String("f12")) return QStringLiteral("lbl_f_txt13");
  if (slot == QLatin1String("f13")) return QStringLiteral("lbl_f_txt14");
  return QStringLiteral("lbl_") + slot;
}

// Inputs whose typing opens the pick list; f14 opens it on entering only.
bool PopupOnChange(const QString& slot) {
  if (slot == QLatin1String("f2")) return true;
  bool ok = false;
  const int n = slot.mid(1).toInt(&ok);
  // Slots outside the two ranges, such as f14 or f28, give false, as do names without a number
  // after the first letter.
  return ok && slot.startsWith(QLatin1Char('f')) && ((n >= 4 && n <= 13) || (n >= 15 && n <= 18));
}
bool PopupOnEnter(const QString& slot) { return PopupOnChange(slot) || slot == QLatin1String("f14"); }

// Any type other than income, an empty one included, gets the expense template; callers run
// UpdateEntryType first where the type may have changed.
TemplateHome HomeOfType(const QString& type) {
  return TemplateHomeOf(TemplateBook::Ledger, type == kIncome ? QStringLiteral("fsrmob") : QStringLiteral("fzcmob"));
}

// The designer's save-back: a template with "v_module" becomes the ledger
// book's template of the current type.
void EntryTemplateSaved(const char* utf8) { StoreTemplate(HomeOfType(jzbs2z), utf8); }

QString EntryTemplateText() { return TemplateText(HomeOfType(jzbs2z)); }

}  // namespace

Tf_jzbdanx::Tf_jzbdanx(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("Tf_jzbdanx"));
  setWindowTitle(QStringLiteral("记账本开单"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  body_ = new QWidget(this);
  body_->setObjectName(QStringLiteral("pnl_body"));
  body_->setAutoFillBackground(true);
  QPalette pal = body_->palette();
  pal.setColor(QPalette::Window, QColor(237, 247, 255));
  body_->setPalette(pal);
  lay->addWidget(body_);
  FormCreate();
  body_->setFixedSize(kBodyWidth, layout_.height);
  AttachMyxTitle(this, false);
  // What the window needs beyond the body, measured once the title is attached: a hint of 640 over
  // a body of 600 gives 40. ApplyLayout adds it back when the number of rows changes.
  chrome_ = sizeHint().height() - layout_.height;
  if (chrome_ < 0) chrome_ = 0;
  setFixedSize(sizeHint());
  AddDropShadow(this);
}

// Creates an input and a label for every ledger slot, all hidden, and leaves showing them to
// ApplyLayout. Slots that stay hidden still hold values, so an entry's data in them is kept and
// sent on saving.
void Tf_jzbdanx::MakeInputs() {
  pnlHeader = new QWidget(body_);
  pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
  pnlHeader->installEventFilter(this);

  com_jzb_s2z = new QComboBox(pnlHeader);
  com_jzb_s2z->setObjectName(QStringLiteral("com_jzb_s2z"));
  com_jzb_s2z->addItems({kIncome, kExpense});
  lbl_com_s2z = new QLabel(QStringLiteral("收支类型"), pnlHeader);
  lbl_com_s2z->setObjectName(QStringLiteral("lbl_com_s2z"));

  for (const QString& slot : LedgerInputNames()) {
    QWidget* w = nullptr;
    if (slot == QLatin1String("f1")) {
      f1 = new QDateEdit(pnlHeader);
      f1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
      f1->setCalendarPopup(true);
      w = f1;
    } else {
      auto* e = new QLineEdit(pnlHeader);
      w = e;
      if (slot == QLatin1String("f3")) f3 = e;
      if (slot == QLatin1String("f28")) {
        f28 = e;
        f28Button = e->addAction(style()->standardIcon(QStyle::SP_BrowserReload), QLineEdit::TrailingPosition);
        f28Button->setObjectName(QStringLiteral("f28_button"));
        connect(f28Button, &QAction::triggered, this, [this] {
          const QString n = NewBillNumber(QStringLiteral("JZ"));
          // An empty result keeps the number already in the field.
          if (!n.isEmpty()) f28->setText(n);
        });
      }
      if (PopupOnChange(slot))
        connect(e, &QLineEdit::textChanged, this, [this, e] {
          if (e->isVisible()) pnl_sel->ShowCategoryPopup(e);  // hidden inputs are filled, never typed into
        });
    }
    // The object name is the slot name; eventFilter relies on it to tell which input got the
    // focus.
    w->setObjectName(slot);
    w->installEventFilter(this);
    w->hide();
    inputs_.insert(slot, w);
    // The slot name is only a first text; ApplyLayout replaces it with the configured title.
    auto* l = new QLabel(slot, pnlHeader);
    l->setObjectName(LabelNameOf(slot));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->hide();
    labels_.insert(slot, l);
  }
}

void Tf_jzbdanx::FormCreate() {
  MakeInputs();
  lab_ts = new QLabel(
      QStringLiteral("输入框支持关键字查询，所有输入框都可以自定义，按自己需要设置合适标题，最多可以设置16个输入框"),
      body_);
  lab_ts->setObjectName(QStringLiteral("lab_ts"));
  lab_ts->setStyleSheet(QStringLiteral("color: #7f7f7f;"));
  pnlButtons = new QWidget(body_);
  pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
  auto* bl = new QHBoxLayout(pnlButtons);
  bl->setContentsMargins(20, 10, 20, 10);
  btn_fieldconfig = NewButton(pnlButtons, ButtonKind::Plain, QStringLiteral("btn_fieldconfig"),
                              QStringLiteral("自定义字段配置"), 130, 40);
  btnMobDes =
      NewButton(pnlButtons, ButtonKind::Plain, QStringLiteral("btnMobDes"), QStringLiteral("打印模板"), 130, 40);
  btnSavePrint =
      NewButton(pnlButtons, ButtonKind::Plain, QStringLiteral("btnSavePrint"), QStringLiteral("保存并打印"), 130, 40);
  btnSave = NewButton(pnlButtons, ButtonKind::Plain, QStringLiteral("btnSave"), QStringLiteral("保存"), 130, 40);
  bl->addWidget(btn_fieldconfig);
  bl->addWidget(btnMobDes);
  bl->addStretch();
  bl->addWidget(btnSavePrint);
  bl->addWidget(btnSave);
  connect(btnSave, &QAbstractButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnSavePrint, &QAbstractButton::clicked, this, [this] { btnSavePrintClick(); });
  connect(btnMobDes, &QAbstractButton::clicked, this, [this] { btnMobDesClick(); });
  connect(btn_fieldconfig, &QAbstractButton::clicked, this, [this] { btn_fieldconfigClick(); });

  pnl_sel = new TCategoryPanel(body_, pnlHeader, [] { return sysmain->ledgerBook(); });
  pnl_sel->LoadCategories();

  IsEdit = false;
  EntryId.clear();
  f1->setDate(QDate::currentDate());
  f3->setText(QStringLiteral("0"));
  // Needs the inputs, the hint label and the button bar to exist. chrome_ is still 0 here, so this
  // call leaves the window size to the constructor.
  ApplyLayout();
  // The opener's type, set before creation, must survive the first update.
  if (jzbs2z == kExpense) com_jzb_s2z->setCurrentIndex(1);
  connect(com_jzb_s2z, &QComboBox::currentTextChanged, this, [this] { UpdateEntryType(); });
  UpdateEntryType();
}

// Rebuilds slots and places from the current configuration, hides everything and then shows just
// what has a place, so a field switched off in the configuration disappears. Texts are untouched,
// which lets the field dialog be used in the middle of an entry.
void Tf_jzbdanx::ApplyLayout() {
  slots_ = BuildInputSlots(sysmain->fjzbset);
  layout_ = LayoutInputs(slots_, f3->sizeHint().height());
  for (QWidget* w : inputs_) w->hide();
  for (QLabel* l : labels_) l->hide();
  int tab = 0;
  QWidget* prev = nullptr;
  for (const SlotPlace& p : layout_.places) {
    // A place without a name stands for the income or expense box, which is not one of the slots.
    QWidget* in = p.name.isEmpty() ? static_cast<QWidget*>(com_jzb_s2z) : inputs_.value(p.name);
    QLabel* lab = p.name.isEmpty() ? lbl_com_s2z : labels_.value(p.name);
    lab->setGeometry(p.label);
    lab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lab->show();
    in->setGeometry(p.input.x(), p.input.y(), p.input.width(), in->sizeHint().height());
    in->show();
    // Chains each input to the one before, so Tab follows the configured order and not the order
    // of creation.
    if (prev) setTabOrder(prev, in);
    prev = in;
    ++tab;
  }
  for (const InputSlot& s : slots_)
    if (QLabel* l = labels_.value(s.Name)) l->setText(s.Title);
  // The header grows by 52 per row: 4 rows give 238. The hint line and the buttons are placed from
  // the bottom edge instead, the hint ending 100 above it and the buttons 10 above it.
  const int headerHeight = 52 * layout_.rows + 30;
  pnlHeader->setGeometry(0, 10, kBodyWidth, headerHeight);
  lab_ts->setGeometry(20, layout_.height - 130, kBodyWidth - 40, 30);
  pnlButtons->setGeometry(0, layout_.height - 80, kBodyWidth, 70);
  body_->setFixedSize(kBodyWidth, layout_.height);
  // Keeps the extra width the window has around the body and adds chrome_ to the new height.
  if (chrome_ > 0) setFixedSize(kBodyWidth + (width() - body_->width()), layout_.height + chrome_);
}

// An unknown slot finds no widget, fails both casts and yields an empty text.
QString Tf_jzbdanx::inputText(const QString& slot) const {
  QWidget* w = inputs_.value(slot);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* d = qobject_cast<QDateEdit*>(w)) return d->date().toString(QStringLiteral("yyyy-MM-dd"));
  return QString();
}

QMap<QString, QString> Tf_jzbdanx::InputValues() const {
  QMap<QString, QString> m;
  // Hidden slots are included, so values without a visible input are not lost on saving.
  for (const QString& s : LedgerInputNames()) m.insert(s, inputText(s));
  return m;
}

QString Tf_jzbdanx::BookName() const { return sysmain->jzbfname.isEmpty() ? sysmain->curfname : sysmain->jzbfname; }

// Makes jzbs2z and the window title follow the box. The result is one of the two types: a blank
// box falls back to its first item, and any text but expense counts as income.
void Tf_jzbdanx::UpdateEntryType() {
  if (com_jzb_s2z->currentText().trimmed().isEmpty() && com_jzb_s2z->count() > 0) com_jzb_s2z->setCurrentIndex(0);
  jzbs2z = com_jzb_s2z->currentText() == kExpense ? kExpense : kIncome;
  setWindowTitle(IsEdit ? BookName() + QStringLiteral("-编辑(") + jzbs2z + QStringLiteral(")")
                        : BookName() + QStringLiteral("-") + jzbs2z + QStringLiteral("记账"));
}

// Call it before the first show: IsEdit keeps FormShow from giving the entry a new number and
// today's date. The type is not taken from the row; it comes from jzbs2z.
void Tf_jzbdanx::FillFromRow(const Json& row) {
  IsEdit = true;
  EntryId = JsonValueAsText(row, "id");
  for (const QString& s : LedgerInputNames()) {
    if (s == QLatin1String("f1") || s == QLatin1String("f3")) continue;
    if (auto* e = qobject_cast<QLineEdit*>(inputs_.value(s))) e->setText(JsonValueAsText(row, toStd(s)));
  }
  const QDate d = QDate::fromString(JsonValueAsText(row, "f1"), QStringLiteral("yyyy-MM-dd"));
  f1->setDate(d.isValid() ? d : QDate::currentDate());
  // The type carries the sign, and CheckEntryInputs refuses a minus, so "-120.50" is shown as
  // "120.50".
  f3->setText(JsonValueAsText(row, "f3").remove(QLatin1Char('-')));
  pnl_sel->hide();
}

void Tf_jzbdanx::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Showing the window again must not assign another number or reset the baseline.
  if (!shownOnce_) {
    shownOnce_ = true;
    FormShow();
  }
}

void Tf_jzbdanx::FormShow() {
  // The box takes the opener's type before UpdateEntryType runs, which would otherwise overwrite
  // jzbs2z with the box's old choice.
  com_jzb_s2z->setCurrentIndex(jzbs2z == kExpense ? 1 : 0);
  UpdateEntryType();
  if (!IsEdit) {
    f1->setDate(QDate::currentDate());
    f28->setText(NewEntryNumber());
    setWindowTitle(BookName() + QStringLiteral("-") + jzbs2z + QStringLiteral("记账"));
  }
  lab_ts->show();
  pnl_sel->hide();
  // Comes last, after date, number and type are set; taken earlier, an untouched editor would
  // count as changed.
  baseline_ = snapshot();
}

// The type is part of the text compared, so switching it alone counts as a change.
QString Tf_jzbdanx::snapshot() const { return InputsSnapshot(InputValues(), {com_jzb_s2z->currentText()}); }

// False until the first show, because there is no baseline before it.
bool Tf_jzbdanx::hasUnsavedChanges() const { return shownOnce_ && snapshot() != baseline_; }

void Tf_jzbdanx::reject() {
  // Esc and the close button both come here: typed work is not dropped unasked.
  if (MayCloseEditor(this, hasUnsavedChanges(), [this] { btnSaveClick(); })) QDialog::reject();
}

bool Tf_jzbdanx::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::FocusIn) {
    const QString n = o->objectName();
    // The list follows the focus: an input without one hides it, so it
    // never stays over the input the user moved on to.
    if (PopupOnEnter(n)) pnl_sel->ShowCategoryPopup(static_cast<QWidget*>(o));
    else if (inputs_.contains(n) || o == com_jzb_s2z) pnl_sel->hide();
  } else if (e->type() == QEvent::MouseButtonPress && o == pnlHeader) {
    // A click on the bare header moves no focus, so the list has to be closed here.
    pnl_sel->hide();
  }
  // The filter only watches; the event still reaches the input.
  return QDialog::eventFilter(o, e);
}

// Checks f2, then the date, then the amount, and stops at the first failure. An empty amount is no
// failure: it is filled in as 0.
bool Tf_jzbdanx::CheckEntryInputs() {
  auto fail = [this](const QString& msg, QWidget* w) {
    ShowMessage(this, msg);
    if (w && w->isVisible()) w->setFocus();
    return false;
  };
  QLineEdit* f2 = qobject_cast<QLineEdit*>(inputs_.value(QStringLiteral("f2")));
  if (f2->text().trimmed().isEmpty())
    return fail(SlotTitle(slots_, QStringLiteral("f2")) + QStringLiteral(" 不能为空！"), f2);
  if (!f1->date().isValid())
    return fail(QStringLiteral("请选择") + SlotTitle(slots_, QStringLiteral("f1")) + QStringLiteral("！"), f1);
  const QString amount = f3->text().trimmed();
  if (amount.isEmpty()) {
    f3->setText(QStringLiteral("0"));
  } else {
    bool ok = false;
    // Text such as "12abc" fails the conversion. The extra test for a leading minus catches "-0",
    // which is not below zero as a number.
    const double v = amount.toDouble(&ok);
    // The type carries the sign: a signed amount would be saved twice signed.
    if (!ok || v < 0 || amount.startsWith(QLatin1Char('-')))
      return fail(SlotTitle(slots_, QStringLiteral("f3")) + QStringLiteral("格式不正确！"), f3);
  }
  return true;
}

void Tf_jzbdanx::btnSaveClick() {
  printAfterSave_ = false;
  SaveEntry(false);
}

void Tf_jzbdanx::btnSavePrintClick() {
  // Remembered in a field because the reply arrives after this call has returned.
  printAfterSave_ = true;
  SaveEntry(true);
}

void Tf_jzbdanx::SaveEntry(bool print) {
  // saving_ is tested first, so a second click during a save neither posts again nor shows check
  // messages.
  if (saving_ || !CheckEntryInputs()) return;
  saving_ = true;
  // The data below takes its type from jzbs2z, so it is brought in line with the box first.
  UpdateEntryType();
  try {
    const QStringList params = LedgerSaveParams(LedgerHeaderData(InputValues(), jzbs2z), print, IsEdit, editid);
    QPointer<Tf_jzbdanx> self(this);
    PostSaveOnce(
        params, this,
        [self] {
          if (self) self->saving_ = false;
        },
        [self](const QString& reply) {
          if (self) self->EntrySaved(reply);
        });
  } catch (const std::exception& e) {
    // Reached when building or posting the parameters throws; without the reset below, later
    // clicks would be ignored.
    ShowMessage(this, QStringLiteral("保存失败: ") + QString::fromUtf8(e.what()));
    saving_ = false;
  }
}

// Clears saving_ before anything else, so a refused entry can be corrected and saved again. When
// printing was asked for, the success message is skipped and PrintEntry decides whether the window
// closes.
void Tf_jzbdanx::EntrySaved(const QString& reply) {
  const EntryVerdict v = ReadEntrySaved(reply);
  saving_ = false;
  if (!v.ok) {
    ShowMessage(this, v.msg);
    return;
  }
  EntryId = v.id;
  if (printAfterSave_) {
    PrintEntry();
    return;
  }
  ShowMessage(this, v.msg);
  accept();
}

// Runs after the entry was saved, so empty print data or a print module that did not run still
// closes the editor after a message. Only a failed call leaves it open.
void Tf_jzbdanx::PrintEntry() {
  const Json master = PrintMasterData(sysmain->fjzbset, InputValues());
  if (master.empty()) {
    ShowMessage(this, QStringLiteral("请填写记账本数据后再进行打印预览"));
    accept();
    return;
  }
  QString err;
  const QuorbinCallResult r =
      CallQuorbinOnce(EntryTemplateText(), dumpJsonQ(Json::array({master})), QStringLiteral("[]"), EntryTemplateSaved,
                      QStringLiteral("ShowPreview"), PrintHelpUrl(), &err);
  if (r == QuorbinCallResult::CallFailed) {
    ShowMessage(this, QStringLiteral("保存并打印失败: ") + err);
    return;
  }
  if (r != QuorbinCallResult::Ran) ShowMessage(this, QStringLiteral("文件损坏，无法加载打印模块"));
  accept();
}

// Opens the designer on the values as typed, without saving the entry, and leaves the editor open
// whatever the outcome. The type is updated first because it decides which template is loaded and
// which one is replaced.
void Tf_jzbdanx::btnMobDesClick() {
  UpdateEntryType();
  const Json master = PrintMasterData(sysmain->fjzbset, InputValues());
  if (master.empty()) {
    ShowMessage(this, QStringLiteral("请填写记账本数据后再进行模板设计"));
    return;
  }
  QString err;
  const QuorbinCallResult r =
      CallQuorbinOnce(EntryTemplateText(), dumpJsonQ(Json::array({master})), QStringLiteral("[]"), EntryTemplateSaved,
                      QStringLiteral("ShowDesign"), PrintHelpUrl(), &err);
  if (r == QuorbinCallResult::CallFailed) ShowMessage(this, QStringLiteral("模板设计失败: ") + err);
  else if (r != QuorbinCallResult::Ran) ShowMessage(this, QStringLiteral("文件损坏，无法加载打印模块"));
}

void Tf_jzbdanx::btn_fieldconfigClick() {
  TF_jzb_fieldconfig dlg(this);
  // Accepted means the new field list was stored, so the inputs are laid out anew; after a cancel
  // the layout stays as it is.
  if (RunModal(&dlg) != QDialog::Accepted) return;
  ApplyLayout();
  if (!EntryId.isEmpty()) pnl_sel->hide();
  lab_ts->show();
}
