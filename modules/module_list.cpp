/*
 * Runs a paged bill list: builds the bars and panels around the grid, sends list and delete
 * requests and fills the data set from the replies. Searches, page buttons and a saved totals
 * column lead to LoadPage, whose numbered request lets PageReply drop outdated answers. The labels
 * lab_now and lab_count hold the paging state, and the page buttons read them back. The condition
 * texts stay stored between loads, so paging repeats a combined query until a plain search clears
 * it. The grid and data set are not created here; a page must set them, and build the bars and
 * query panel, before loading, querying or deleting.
 */
#include "list_page_logic.h"

#include "module_list.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "MySpButton.h"
#include "data_grid.h"
#include "dialogs.h"
#include "grid_helpers.h"
#include "json_dataset.h"
#include "module_page_parts.h"
#include "module_record.h"
#include "mycombdata.h"
#include "u_data.h"

using namespace modrec;

namespace {
QLabel* Label(QWidget* parent, const QString& name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}
}  // namespace

// Keeps a reference to the kind, not a copy, so the table must outlive the page. No control exists
// until the build functions have run.
ModuleListBase::ModuleListBase(const ModuleListKind& kind, QWidget* owner) : QWidget(owner), kind_(kind) {}

// Of the tool bar controls, just the keyword box gets its handler here; the clicks of the tool
// buttons have to be connected by the page.
void ModuleListBase::buildTop(QVBoxLayout* root) {
  root->addWidget(TitleBar(this, &lab_zt, &btn_tongji, QStringLiteral("统计分析")));
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("JppPanel1"));
  auto* bl = new QHBoxLayout(bar);
  btn_add = NewButton(bar, ButtonKind::Page, QStringLiteral("btn_add"), QStringLiteral("增加"));
  btn_edit = NewButton(bar, ButtonKind::Page, QStringLiteral("btn_edit"), QStringLiteral("修改"));
  btn_del = NewButton(bar, ButtonKind::Page, QStringLiteral("btn_del"), QStringLiteral("删除"));
  lab_sx = Label(bar, QStringLiteral("lab_sx"), QStringLiteral("筛选："));
  date_s = DateBox(bar, QStringLiteral("date_s"));
  date_e = DateBox(bar, QStringLiteral("date_e"));
  Edt_key = KeywordBox(bar, [this] { Edt_keyButtonClick(); });
  btn_search = NewButton(bar, ButtonKind::Page, QStringLiteral("btn_search"), QStringLiteral("查询"));
  btn_more = NewButton(bar, ButtonKind::Page, QStringLiteral("btn_more"), QStringLiteral("更多"));
  // The casts give the braced list one element type, which the loop needs to deduce it from
  // buttons, a label and a date box.
  for (QWidget* w : {static_cast<QWidget*>(btn_add), static_cast<QWidget*>(btn_edit), static_cast<QWidget*>(btn_del),
                     static_cast<QWidget*>(lab_sx), static_cast<QWidget*>(date_s)})
    bl->addWidget(w);
  bl->addWidget(new QLabel(QStringLiteral("~"), bar));
  bl->addWidget(date_e);
  bl->addWidget(Edt_key, 1);
  bl->addWidget(btn_search);
  bl->addWidget(btn_more);
  root->addWidget(bar);
}

void ModuleListBase::buildBottom(QVBoxLayout* root) {
  auto* bottom = new QWidget(this);
  auto* bot = new QHBoxLayout(bottom);
  pnl_issum = new QWidget(bottom);
  pnl_issum->setObjectName(QStringLiteral("pnl_issum"));
  auto* sl = new QHBoxLayout(pnl_issum);
  sl->setContentsMargins(0, 0, 0, 0);
  labxxx = Label(pnl_issum, QStringLiteral("labxxx"), QStringLiteral("合计："));
  lab_sum = Label(pnl_issum, QStringLiteral("lab_sum"), QStringLiteral("0"));
  sl->addWidget(labxxx);
  sl->addWidget(lab_sum);
  lab_issum = Label(bottom, QStringLiteral("lab_issum"), QStringLiteral("设置合计列>>"));
  lab_issum->setStyleSheet(QStringLiteral("color:#1E6FD9;"));
  lab_issum->setCursor(Qt::PointingHandCursor);
  // Hidden until ShowSumState decides between this link and the totals panel; the two are never
  // meant to show together.
  lab_issum->hide();
  // Labels have no click signal, so their events are routed to this object. The class does not
  // override eventFilter itself; a page that reacts to clicks must do so.
  for (QLabel* l : {labxxx, lab_sum, lab_issum}) l->installEventFilter(this);
  bot->addWidget(pnl_issum);
  bot->addWidget(lab_issum);
  bot->addStretch(1);
  // These start texts are also the initial paging state: with "0" pages and page "1", none of the
  // four page buttons sends a request before a first reply arrives.
  lab_count = Label(bottom, QStringLiteral("lab_count"), QStringLiteral("0"));
  lab_now = Label(bottom, QStringLiteral("lab_now"), QStringLiteral("1"));
  bot->addWidget(new QLabel(QStringLiteral("共"), bottom));
  bot->addWidget(lab_count);
  bot->addWidget(new QLabel(QStringLiteral("页"), bottom));
  bot->addWidget(new QLabel(QStringLiteral("当前第"), bottom));
  bot->addWidget(lab_now);
  bot->addWidget(new QLabel(QStringLiteral("页"), bottom));
  btn_shouye = NewButton(bottom, ButtonKind::Page, QStringLiteral("btn_shouye"), QStringLiteral("首页"));
  btn_shangyiye = NewButton(bottom, ButtonKind::Page, QStringLiteral("btn_shangyiye"), QStringLiteral("上一页"));
  btn_xiayiye = NewButton(bottom, ButtonKind::Page, QStringLiteral("btn_xiayiye"), QStringLiteral("下一页"));
  btn_weiye = NewButton(bottom, ButtonKind::Page, QStringLiteral("btn_weiye"), QStringLiteral("尾页"));
  for (QWidget* w : {btn_shouye, btn_shangyiye, btn_xiayiye, btn_weiye}) bot->addWidget(w);
  root->addWidget(bottom);
  connect(btn_shouye, &QToolButton::clicked, this, &ModuleListBase::btn_shouyeClick);
  connect(btn_shangyiye, &QToolButton::clicked, this, &ModuleListBase::btn_shangyiyeClick);
  connect(btn_xiayiye, &QToolButton::clicked, this, &ModuleListBase::btn_xiayiyeClick);
  connect(btn_weiye, &QToolButton::clicked, this, &ModuleListBase::btn_weiyeClick);
}

// Needs the date boxes from buildTop. The setting affects the start date alone, with 3 used when
// sysmain is absent; the end date depends on today.
void ModuleListBase::initDates() {
  const QDate today = QDate::currentDate();
  date_s->setDate(ListStartDate(sysmain ? sysmain->dateset : 3, today));
  date_e->setDate(MonthEnd(today));
}

// "0" means that no column is totalled, and is also the result without a settings file. The choice
// is stored per module section and goes out with each list request as "xsum".
QString ModuleListBase::sumField() const {
  return setini ? setini->readString(ModuleSection(module_), QStringLiteral("sum"), QStringLiteral("0"))
                : QStringLiteral("0");
}

void ModuleListBase::ShowSumState() {
  const bool none = sumField() == QLatin1String("0");
  pnl_issum->setVisible(!none);
  lab_issum->setVisible(none);
}

// Index 0 of the field box is the prompt, so a choice below 1 counts as no field. Trimming serves
// the empty test alone; the value is sent as typed. Example: 制单人 maps to fname, so operator text
// "=" and value "5" give "fname!*=!*5".
QString ModuleListBase::ConditionText(QComboBox* field, QComboBox* op, QLineEdit* value) const {
  if (value->text().trimmed().isEmpty() || field->currentIndex() < 1) return QString();
  const QString name = MappedField(fieldMap_, field->currentText());
  if (name.isEmpty()) return QString();
  return name + QStringLiteral("!*") + op->currentText() + QStringLiteral("!*") + value->text();
}

// Works in two passes: the first sets title and visibility and collects the existing slots, the
// second moves them in sorted order. Hidden slots are moved too and so take up a position.
// Example: taborders f1=2, f2=1, f3=2 give the order f2, f1, f3.
void ModuleListBase::PlaceHeaderColumns(const Json& mjson, int slotCount) {
  const ModuleFieldLayout layout(mjson);
  QHeaderView* h = dbg_danf->horizontalHeader();
  std::vector<std::pair<int, int>> order;  // taborder, slot
  for (int i = 1; i <= slotCount; ++i) {
    const SlotLayout s = layout.listHeader(SlotName(i));
    const int col = dbg_danf->findColumn(SlotName(i));
    if (col < 0) continue;
    dbg_danf->setColumnVisible(col, s.visible);
    dbg_danf->setColumnTitle(col, s.caption);
    order.push_back({s.taborder, i});
  }
  // Placed one after the other: slots sharing a taborder (a layout
  // without one) keep their slot order instead of reversing it.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Visual positions are filled from 1 upwards, which leaves position 0 to a leading column that
  // is not a slot.
  int to = 1;
  for (const auto& [tab, slot] : order) {
    const int col = dbg_danf->findColumn(SlotName(slot));
    // The visual index is looked up anew for each move because earlier moves shift the sections.
    // The clamp keeps the target inside the header.
    h->moveSection(h->visualIndex(col), std::clamp(to++, 0, dbg_danf->columnCount() - 1));
  }
}

void ModuleListBase::buildQuery() {
  query_ = BuildQueryPanel(this);
  connect(query_.run, &QToolButton::clicked, this, &ModuleListBase::btn_hightClick);
  connect(query_.close, &QToolButton::clicked, this, &ModuleListBase::SpeedButton1Click);
}

void ModuleListBase::btn_searchClick() {
  if (query_.panel->isVisible()) {
    ShowMessage(this, QStringLiteral("高级综合查询，请点下面按钮"));
    return;
  }
  // LoadPage sends whatever these hold, so without clearing them an earlier combined query would
  // still narrow the plain search.
  cond1_.clear();
  cond2_.clear();
  LoadPage(1, true);
}

// Rebuilds the field boxes and fieldMap_ on opening and on closing, so both boxes fall back to
// their prompts. Slot 1 is not offered. Captions and map entries come from the same grid titles,
// which is how ConditionText finds the field again.
void ModuleListBase::Edt_keyButtonClick() {
  fieldMap_.clear();
  for (QComboBox* box : {query_.akey, query_.bkey}) box->clear();
  query_.akey->addItem(QStringLiteral("请选择查询条件"));
  query_.bkey->addItem(QStringLiteral("组合更多查询条件"));
  QStringList captions;
  for (int i = 2; i <= kind_.slotCount; ++i) {
    const int col = dbg_danf->findColumn(SlotName(i));
    if (col < 0 || !dbg_danf->isColumnVisible(col)) continue;
    fieldMap_ << dbg_danf->gridColumn(col).title + QLatin1Char('=') + SlotName(i);
    captions << dbg_danf->gridColumn(col).title;
  }
  fieldMap_ << QStringLiteral("制单人=fname");
  captions << QStringLiteral("制单人");
  query_.akey->addItems(captions);
  query_.bkey->addItems(captions);
  // An empty, read-only box means that page buttons pressed during a combined query send an empty
  // keyword, although they call LoadPage with the keyword switched on.
  Edt_key->clear();
  query_.panel->setVisible(!query_.panel->isVisible());
  SetKeywordReadOnly(Edt_key, query_.panel->isVisible());
  if (query_.panel->isVisible()) {
    query_.panel->move(std::max(0, (width() - query_.panel->width()) / 2), 90);
    query_.panel->raise();
  }
}

void ModuleListBase::SpeedButton1Click() {
  query_.panel->hide();
  SetKeywordReadOnly(Edt_key, false);
}

// Stores both conditions before loading so that later page changes repeat them. An incomplete
// condition becomes an empty text, and the panel stays open.
void ModuleListBase::btn_hightClick() {
  cond1_ = ConditionText(query_.akey, query_.atype, query_.avalue);
  cond2_ = ConditionText(query_.bkey, query_.btype, query_.bvalue);
  LoadPage(1, false);
}

void ModuleListBase::btn_delClick() {
  if (cds_danf->isEmpty()) return;
  // rowText needs a current row; without one the first row is taken, and the checks below apply to
  // it.
  if (cds_danf->recNo() < 0) cds_danf->setRecNo(0);
  if (!sysmain->hasRight(QStringLiteral("2"))) {
    ShowMessage(this, QStringLiteral("你没有【删除权限】，请联系您的账本管理员分配权限。"));
    return;
  }
  // Being an administrator lifts the owner rule here, but the check of right "2" above comes first
  // for everyone.
  if (!sysmain->isAdmin() && rowText("fuser") != sysmain->suser) {
    ShowMessage(this, QStringLiteral("只有管理员才能修改、删除他人记账"));
    return;
  }
  if (!AskYesNo(this, QStringLiteral("是否确认删除所选记录？"))) return;
  // Copied before the request and captured by the reply handler, since the user may select another
  // row in the meantime.
  const QString fno = rowText("fno");
  PostApi(WithSession({QString::fromLatin1(kind_.deleteMethod), QStringLiteral("fjzb=") + module_,
                       QStringLiteral("id=") + fno}),
          this, [this, fno](const QString& reply) {
            const ApiReply checked = ApiReply::read(reply);
            const Json* d = checked.dataOrShow(this, ModuleReplyTexts(QStringLiteral("删除失败：网络返回数据异常")));
            if (!d) return;
            if (JsonValueAsText(d, "msg") != QLatin1String("delok")) return;
            // The row is searched by its number and removed locally, without a new list request;
            // page count and total keep their texts until page 1 is loaded again.
            const int f = cds_danf->fieldIndex(QStringLiteral("fno"));
            for (int r = 0; r < cds_danf->recordCount(); ++r)
              if (cds_danf->text(r, f) == fno) {
                cds_danf->removeRecord(r);
                break;
              }
            if (cds_danf->isEmpty()) {
              cds_danf->close();
              cds_danf->open();
            }
            ShowMessage(this, QStringLiteral("删除成功"));
          });
}

// The combo box stays empty here; openSumPanel fills it on each opening because visible columns,
// titles and order may have changed.
void ModuleListBase::buildSumPanel() {
  QVBoxLayout* sumBody = nullptr;
  pnl_sumset = PagePopup(this, QStringLiteral("pnl_sumset"), &sumBody);
  sumBody->addWidget(new QLabel(QStringLiteral("默认合计列设置"), pnl_sumset));
  Com_sum = new QComboBox(pnl_sumset);
  Com_sum->setObjectName(QStringLiteral("Com_sum"));
  sumBody->addWidget(Com_sum);
  auto* sb = new QHBoxLayout;
  btn_saveSum = NewButton(pnl_sumset, ButtonKind::Page, QStringLiteral("btn_save"), QStringLiteral("保存设置"));
  auto* close = NewButton(pnl_sumset, ButtonKind::Page, QStringLiteral("SpeedButton2"), QStringLiteral("关闭"));
  sb->addWidget(btn_saveSum);
  sb->addWidget(close);
  sumBody->addLayout(sb);
  pnl_sumset->resize(320, 130);
  SetPanelRaised(pnl_sumset);
  connect(btn_saveSum, &QToolButton::clicked, this, &ModuleListBase::saveSumChoice);
  connect(close, &QToolButton::clicked, pnl_sumset, &QWidget::hide);
}

void ModuleListBase::openSumPanel() {
  Com_sum->clear();
  Com_sum->addItem(QStringLiteral("暂时不需要合计"), TMyCombData::variant(QStringLiteral("0")));
  // Walks the visual positions and converts each to its column, so the choices appear in the order
  // seen on screen.
  QHeaderView* h = dbg_danf->horizontalHeader();
  for (int pos = 0; pos < h->count(); ++pos) {
    const int col = h->logicalIndex(pos);
    const DataGridColumn& c = dbg_danf->gridColumn(col);
    if (!dbg_danf->isColumnVisible(col) || SlotNumber(c.fieldName) < 1) continue;
    Com_sum->addItem(c.title, TMyCombData::variant(c.fieldName));
  }
  const QString sum = sumField();
  // A stored field that is no longer among the visible columns leaves entry 0, no total, selected.
  int chosen = 0;
  for (int i = 1; i < Com_sum->count(); ++i)
    if (TMyCombData::of(Com_sum->itemData(i)) == sum) chosen = i;
  Com_sum->setCurrentIndex(chosen);
  // Centred across and slightly above the middle: in a page of 1000 by 760 the panel of 320 by 130
  // lands at 340, 300.
  pnl_sumset->move(qRound((width() - pnl_sumset->width()) * 0.5), qRound((height() - pnl_sumset->height()) / 2.1));
  pnl_sumset->show();
  pnl_sumset->raise();
}

// The setting is written first because ShowSumState and the list request both read it back through
// sumField. An invalid index or empty item data is stored as "0".
void ModuleListBase::saveSumChoice() {
  const int i = Com_sum->currentIndex();
  QString v = i >= 0 && i < Com_sum->count() ? TMyCombData::of(Com_sum->itemData(i)) : QStringLiteral("0");
  if (v.isEmpty()) v = QStringLiteral("0");
  if (setini) setini->writeString(ModuleSection(module_), QStringLiteral("sum"), v);
  ShowSumState();
  pnl_sumset->hide();
  ShowMessage(this, QStringLiteral("设置成功！"));
  // Searching restarts at page 1, the page whose reply updates the total. It also drops stored
  // conditions, and is refused while the combined query is open.
  btn_searchClick();
}

// Gives an empty text when there is no current row or the field is unknown, so callers need no
// check of their own.
QString ModuleListBase::rowText(const char* field) const {
  const int r = cds_danf->recNo();
  const int f = cds_danf->fieldIndex(QLatin1String(field));
  return r >= 0 && f >= 0 ? cds_danf->text(r, f) : QString();
}

void ModuleListBase::btn_shouyeClick() {
  if (PageNumberOf(lab_now->text()) > 1) LoadPage(1);
}
void ModuleListBase::btn_shangyiyeClick() {
  const int now = PageNumberOf(lab_now->text());
  if (now > 1) LoadPage(now - 1);
}
void ModuleListBase::btn_xiayiyeClick() {
  const int now = PageNumberOf(lab_now->text());
  // The text "0" is tested separately so that a list without pages never moves on.
  if (now < PageNumberOf(lab_count->text()) && lab_count->text() != QLatin1String("0")) LoadPage(now + 1);
}
void ModuleListBase::btn_weiyeClick() {
  const int count = lab_count->text().toInt();
  // Text that is not a number converts to 0 and sends nothing. The test for "different" also leads
  // back from a page beyond the end: page 5 of 3 loads page 3.
  if (count >= 1 && PageNumberOf(lab_now->text()) != count) LoadPage(count);
}

// Needs sysmain and the date boxes. Conditions are sent even when empty, while "xlike" is left out
// entirely if the keyword is off.
void ModuleListBase::LoadPage(int page, bool withKeyword) {
  QStringList p{QString::fromLatin1(kind_.listMethod),
                QStringLiteral("page=") + QString::number(page),
                QStringLiteral("perpage=") + sysmain->perpage,
                QStringLiteral("sdate=") + date_s->date().toString(QStringLiteral("yyyy-MM-dd")),
                QStringLiteral("edate=") + date_e->date().toString(QStringLiteral("yyyy-MM-dd")),
                QStringLiteral("fjzb=") + module_};
  if (withKeyword) p << QStringLiteral("xlike=") + Edt_key->text().trimmed();
  p << QStringLiteral("xkey1=") + cond1_ << QStringLiteral("xkey2=") + cond2_
    << QStringLiteral("xsort=") + QString::number(sysmain->sort) << QStringLiteral("xsum=") + sumField();
  lastRequest_ = p;
  // Example: with request 4 pending, this one becomes 5. If it is dropped as a repeat, the counter
  // returns to 4 and the pending reply still matches; staying at 5 would discard it.
  const int seq = ++seq_;
  // A load the client drops as a repeat of the one before leaves that
  // one's reply to fill the list.
  if (!PostModuleRequest(p, this, [this, seq](const QString& r) { PageReply(r, seq); })) --seq_;
}

// The labels and rows change after a usable reply alone, so a failed load keeps the shown page and
// its paging state.
void ModuleListBase::PageReply(const QString& reply, int seq) {
  if (seq != seq_) return;  // an older load answered after a newer one was sent
  const ApiReply checked = ApiReply::read(reply);
  const Json* d = checked.dataOrShow(this, ModuleReplyTexts(QStringLiteral("列表加载失败：网络返回数据异常")));
  if (!d) return;
  lab_now->setText(JsonValueAsText(d, "page", QStringLiteral("1")));
  // Total and page count are taken from page 1 and kept while paging; a reply without a "page"
  // value counts as page 1.
  if (lab_now->text() == QLatin1String("1")) {
    lab_sum->setText(JsonValueAsText(d, "xsum", QStringLiteral("0")));
    lab_count->setText(JsonValueAsText(d, "xnum", QStringLiteral("0")));
  }
  // Without an "items" array the rows already shown stay in place.
  if (d->contains("items") && (*d)["items"].is_array()) JsonArrayToDataSet(cds_danf, (*d)["items"]);
}
