/*
 * Puts a second tab of selections on the inherited one-table statistics page and makes that page
 * answer for whichever tab is current. The overridden accessors for box, dates, keyword and method
 * ask detailTab(), while ListOf and SelKey go by the box they are given. SelectionsReply fills
 * sel_ and layout_, and the group, sum and query field lists take their slots from layout_. Both
 * tabs share those lists and the panels showing them, so the click handlers rebuild them for the
 * current tab before handing over to the base class.
 */
#include "u_xedittwotj.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

#include "MySpButton.h"
#include "dialogs.h"
#include "module_page_parts.h"
#include "module_record.h"
#include "u_data.h"
#include "u_main.h"

using namespace modrec;

// Relies on the base constructor having built pnl_top, the date boxes, btn_tongji and
// PageControl1, which are moved, read or rewired here.
TF_xedittwotj::TF_xedittwotj(QWidget* owner) : TF_xeditonetj(owner) {
  setObjectName(QStringLiteral("F_xedittwotj"));
  // The master tab is the one-table page's top bar; the detail tab is its twin.
  QWidget* top = findChild<QWidget*>(QStringLiteral("pnl_top"));
  auto* root = static_cast<QVBoxLayout*>(layout());
  // The position is read before the bar is taken out, so the tab widget lands in the same place of
  // the layout.
  const int at = root->indexOf(top);
  root->removeWidget(top);
  Page_top = new QTabWidget(this);
  Page_top->setObjectName(QStringLiteral("Page_top"));
  Page_top->addTab(top, QStringLiteral("主单统计"));
  auto* top1 = new QWidget;
  top1->setObjectName(QStringLiteral("pnl_top1"));
  auto* bl = new QHBoxLayout(top1);
  Com_mselect1 = new QComboBox(top1);
  Com_mselect1->setObjectName(QStringLiteral("Com_mselect1"));
  Com_mselect1->setMinimumWidth(200);
  SetUpBox(Com_mselect1);
  btn_mselect1 = NewButton(top1, ButtonKind::Page, QStringLiteral("btn_mselect1"), QStringLiteral("设置"));
  date_s1 = DateBox(top1, QStringLiteral("date_s1"));
  date_e1 = DateBox(top1, QStringLiteral("date_e1"));
  Edt_key1 = KeywordBox(top1, [this] { Edt_keyButtonClick(); });
  Edt_key1->setObjectName(QStringLiteral("Edt_key1"));
  btn_search1 = NewButton(top1, ButtonKind::Page, QStringLiteral("btn_search1"), QStringLiteral("查询"));
  btn_more4 = NewButton(top1, ButtonKind::Page, QStringLiteral("btn_more4"), QStringLiteral("更多"));
  bl->addWidget(Com_mselect1);
  bl->addWidget(btn_mselect1);
  bl->addWidget(new QLabel(QStringLiteral("筛选："), top1));
  bl->addWidget(date_s1);
  bl->addWidget(new QLabel(QStringLiteral("~"), top1));
  bl->addWidget(date_e1);
  bl->addWidget(Edt_key1, 1);
  bl->addWidget(btn_search1);
  bl->addWidget(btn_more4);
  Page_top->addTab(top1, QStringLiteral("子单统计"));
  Page_top->setFixedHeight(top->sizeHint().height() + 40);
  root->insertWidget(at, Page_top);
  date_s1->setDate(date_s->date());
  date_e1->setDate(date_e->date());
  PageControl1->setTabText(0, QStringLiteral("查看图表统计"));
  PageControl1->setTabText(1, QStringLiteral("查看列表统计"));
  PageControl1->setCurrentIndex(0);
  // Drops every connection of the button's signals; otherwise an inherited click handler would run
  // as well as the lambda below.
  btn_tongji->disconnect();
  connect(btn_tongji, &QToolButton::clicked, this, [] {
    if (pageOpener) pageOpener(2, sysmain->curfname);
    else if (f_main) f_main->OpenPageByKind(2, sysmain->curfname);
  });
  connect(btn_mselect1, &QToolButton::clicked, this, &TF_xedittwotj::btn_mselect1Click);
  // The detail tab runs at once, without looking at the query panel.
  connect(btn_search1, &QToolButton::clicked, this, [this] {
    const bool open = Group_search->isVisible();
    Group_search->hide();
    btn_searchClick();
    Group_search->setVisible(open);
  });
  connect(btn_more4, &QToolButton::clicked, this,
          [this] { Pop_gridset->popup(btn_more->mapToGlobal(QPoint(0, btn_more->height()))); });
  // The panels still show what was built for the tab being left, so both are hidden until they are
  // opened again.
  connect(Page_top, &QTabWidget::currentChanged, this, [this] {
    SetKeywordReadOnly(Edt_key, false);
    SetKeywordReadOnly(Edt_key1, false);
    pnl_ext->hide();
    Group_search->hide();
  });
}

// Page_top is null until the constructor creates it; up to then the master tab counts as current.
bool TF_xedittwotj::detailTab() const { return Page_top && Page_top->currentIndex() == 1; }
QComboBox* TF_xedittwotj::Box() const { return detailTab() ? Com_mselect1 : Com_mselect; }
QDateEdit* TF_xedittwotj::FromBox() const { return detailTab() ? date_s1 : date_s; }
QDateEdit* TF_xedittwotj::ToBox() const { return detailTab() ? date_e1 : date_e; }
QLineEdit* TF_xedittwotj::KeyBox() const { return detailTab() ? Edt_key1 : Edt_key; }
QString TF_xedittwotj::Method() const {
  return detailTab() ? QStringLiteral("Xdantwo.getchartsub") : QStringLiteral("Xdantwo.getchart");
}
// Goes by the box and not by the current tab, because SelectionsReply restores both boxes in one
// go.
QString TF_xedittwotj::SelKey(QComboBox* box) const {
  return box == Com_mselect1 ? QStringLiteral("stjsel") : QStringLiteral("ftjsel");
}

// Returns a pointer into sel_, which goes stale once SelectionsReply assigns a new object. When
// the array is missing it points to none_, and a change made through it would not reach sel_;
// CanSave() being true rules that case out.
Json* TF_xedittwotj::ListOf(QComboBox* box) {
  const char* key = box == Com_mselect1 ? "sarr" : "farr";
  if (!sel_.is_object() || !sel_.contains(key) || !sel_[key].is_array()) return &none_;
  return &sel_[key];
}

bool TF_xedittwotj::CanSave() {
  return sel_.is_object() && sel_.contains("farr") && sel_["farr"].is_array() && sel_.contains("sarr") &&
         sel_["sarr"].is_array();
}

// After a failed save the typed title stays, so the user can try again.
void TF_xedittwotj::SaveReplied(bool ok) {
  if (ok) edt_mseltitle->clear();
}

void TF_xedittwotj::SelectionsReply(const QString& reply) {
  ApiReply held;
  const Json* data = SelectionsData(reply, held);
  if (!data) return;
  const Json mjson = data->value("mjson", Json());
  // The layout is taken even when the selections are missing or malformed; sel_ and the boxes then
  // stay as they were.
  if (mjson.is_object()) layout_ = mjson;
  const Json sel = data->value("mselect", Json());
  if (!sel.is_object()) return;
  sel_ = sel;
  for (QComboBox* box : {Com_mselect, Com_mselect1}) {
    // Clearing and refilling moves the current index, which would otherwise fire the box's change
    // signals.
    QSignalBlocker b(box);
    box->clear();
    box->addItem(QStringLiteral("请选择统计设置"));
  }
  // With either array missing, both boxes keep just the prompt.
  if (!CanSave()) return;
  for (QComboBox* box : {Com_mselect, Com_mselect1}) {
    QSignalBlocker b(box);
    for (const Json& s : *ListOf(box))
      if (s.is_object()) box->addItem(JsonValueAsText(s, "title"), QString::fromStdString(dumpJson(s)));
    // The stored index may be stale. With four selections the box counts 5 entries with the
    // prompt, so 4 is accepted, while 5 leaves the prompt chosen.
    const int i = setini ? setini->readInteger(ModuleSection(module_), SelKey(box), 0) : 0;
    if (i >= 1 && i < box->count()) box->setCurrentIndex(i);
  }
}

// Visible slots of the layout: name -> caption, in slot order.
static QList<QPair<QString, QString>> VisibleSlots(const Json& layout, const QString& prefix) {
  QList<QPair<QString, QString>> out;
  // "f" starts at 2 because BuildLists offers f1 itself, as day, month and year groups. With f2
  // visible, f3 hidden and f4 without a "visible" member, the result is f2 alone.
  for (int i = prefix == QLatin1String("f") ? 2 : 1; i <= kTwoTableSlots; ++i) {
    const std::string n = toStd(prefix + QString::number(i));
    if (layout.contains(n) && layout[n].is_object() && LayoutFlag(layout[n], "visible", false))
      out << qMakePair(toQ(n), JsonValueAsText(layout[n], "caption"));
  }
  return out;
}

void TF_xedittwotj::BuildLists(bool detail) {
  QSignalBlocker bg(ck_group), bs(ck_sum);
  ck_group->clear();
  ck_sum->clear();
  AddCheckItem(ck_group, QStringLiteral("按日分组"), QStringLiteral("f1"));
  // The item's data is an expression over f1 here, not a slot name, so code reading the ticks has
  // to accept both.
  AddCheckItem(ck_group, QStringLiteral("按月分组"), QStringLiteral("DATE_FORMAT(f1,'%Y-%m')"));
  AddCheckItem(ck_group, QStringLiteral("按年分组"), QStringLiteral("DATE_FORMAT(f1,'%Y')"));
  const auto header = VisibleSlots(layout_, QStringLiteral("f"));
  const auto rows = VisibleSlots(layout_, QStringLiteral("txt"));
  if (detail) {
    for (const auto& [n, c] : rows) AddCheckItem(ck_group, c, n);
    for (const auto& [n, c] : header) AddCheckItem(ck_group, c, n);
    // On the detail tab header fields can be grouped by but not summed.
    for (const auto& [n, c] : rows) AddCheckItem(ck_sum, c, n);
  } else {
    for (const auto& [n, c] : header) AddCheckItem(ck_group, c, n);
    for (const auto& [n, c] : header) AddCheckItem(ck_sum, c, n);
  }
  FillAxisBoxes();
}

void TF_xedittwotj::btn_mselectClick() {
  // Runs on the closing click too, and clears both lists with their ticks.
  BuildLists(detailTab());
  if (pnl_ext->isVisible()) pnl_ext->hide();
  else TF_xeditonetj::btn_mselectClick();
}

void TF_xedittwotj::btn_mselect1Click() { btn_mselectClick(); }

void TF_xedittwotj::QueryFields(bool detail) {
  // Reset first, because the loop below only appends. A slot f2 captioned "X" becomes "X=f2" in
  // fieldMap_ and "X" in both field boxes.
  ResetQueryFields();
  QList<QPair<QString, QString>> fields;
  if (detail) fields += VisibleSlots(layout_, QStringLiteral("txt"));
  fields += VisibleSlots(layout_, QStringLiteral("f"));
  fields << qMakePair(QStringLiteral("fname"), QStringLiteral("制单人"));
  for (const auto& [n, c] : fields) {
    fieldMap_ << c + QLatin1Char('=') + n;
    Com_akey->addItem(c);
    Com_bkey->addItem(c);
  }
}

void TF_xedittwotj::Edt_keyButtonClick() {
  QueryFields(detailTab());
  TF_xeditonetj::Edt_keyButtonClick();
}

void TF_xedittwotj::SpeedButton1Click() {
  TF_xeditonetj::SpeedButton1Click();
  // Edt_key1 belongs to this class, so the base handler cannot reach it.
  SetKeywordReadOnly(Edt_key1, false);
}
