/*
 * Builds the list page's widgets in code and runs its request cycle. Searching, paging, reloading
 * and a click on the sort title end in LoadListPage, which turns the controls and parameters into
 * request lines, remembers them and posts; applyReply then fills the labels, the dataset and the
 * footers. The page position lives in the text of lab_now and lab_count, which paging reads back
 * as numbers. Columns are built once during construction and again whenever the program shows the
 * page, before the rows are asked for. The code tolerates a null sysmain by using fixed fallbacks.
 */
#include "list_page.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include "dialog_place.h"
#include "MySpButton.h"
#include "MybtnPoP.h"
#include "dialogs.h"
#include "excel_helpers.h"
#include "field_titles.h"
#include "grid_helpers.h"
#include "stats_bars.h"
#include "u_data.h"
#include "u_main.h"
#include "u_sys_set.h"

namespace {

// Serves both as the minimum of the date boxes and as the mark of an empty end date. Qt shows the
// special value text only at the minimum, so the box looks empty exactly when endDateIsEmpty()
// says so; the two uses must keep the same date.
const QDate kNoDate(1900, 1, 1);

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text) {
  auto* l = new QLabel(text, parent);
  if (!name.isEmpty()) l->setObjectName(name);
  return l;
}

QDateEdit* NewDateBox(QWidget* parent, const QString& name) {
  auto* d = new QDateEdit(parent);
  d->setObjectName(name);
  d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  d->setCalendarPopup(true);
  d->setMinimumDate(kNoDate);
  d->setSpecialValueText(QStringLiteral(" "));  // the minimum shows as an empty box
  d->setFixedSize(130, 32);
  return d;
}

// The caller gets the bar's layout through the out parameter and fills it; the layout belongs to
// the returned widget, so nobody deletes it separately.
QWidget* NewBar(QWidget* parent, const QString& name, QHBoxLayout** layout) {
  auto* w = new QWidget(parent);
  w->setObjectName(name);
  w->setAutoFillBackground(true);
  *layout = new QHBoxLayout(w);
  (*layout)->setContentsMargins(10, 6, 10, 6);
  (*layout)->setSpacing(6);
  return w;
}

}  // namespace

DataGridColumn ListColumn(const QString& field, const QString& title, int width) {
  DataGridColumn c;
  c.fieldName = field;
  c.title = title;
  c.width = width;
  c.visible = true;
  return c;
}

DataGridColumn HiddenListColumn(const QString& field, const QString& title, int width) {
  DataGridColumn c = ListColumn(field, title, width);
  c.visible = false;
  return c;
}

// The sum footer does more than format: buildColumns turns on the grid's footer row as soon as it
// finds one column with a footer.
DataGridColumn AmountListColumn(const QString& field, const QString& title, int width) {
  DataGridColumn c = ListColumn(field, title, width);
  c.displayFormat = QStringLiteral("#0.00");
  c.footers = {GridFooter::sum(QStringLiteral("#0.00"))};
  return c;
}

// The order of construction matters: the insert positions are read off the half-filled layouts,
// and FormCreate comes last because it uses the labels, date boxes, dataset and grid.
PagedListPage::PagedListPage(PagedListParams params, QWidget* owner) : QWidget(owner), p_(std::move(params)) {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  pnl_title = NewBar(this, QStringLiteral("pnl_title"), &titleLayout_);
  pnl_title->setFixedHeight(52);
  const TitleLabels labels = AddTitleLabels(pnl_title, titleLayout_, p_.title);
  lab_zt = labels.zt;
  lab_fg = labels.fg;
  lab_title = labels.title;
  // Taken after the labels and before btn_tongji is added, so jump buttons added later land
  // between the two.
  jumpInsert_ = titleLayout_->count();
  btn_tongji = NewButton(pnl_title, ButtonKind::ListBar, QStringLiteral("btn_tongji"), QStringLiteral("统计分析"), 100);
  titleLayout_->addWidget(btn_tongji);
  mtongji = new TMybtnPoP(this);
  mtongji->setObjectName(QStringLiteral("mtongji"));
  // One statistics page opens at once; several are offered in the list.
  // (the list takes the button once it has a second entry).
  connect(btn_tongji, &QToolButton::clicked, this, [this] {
    if (!mtongji->Button() && mtongji->Items.size() == 1 && mtongji->Items.front().OnClick)
      mtongji->Items.front().OnClick(mtongji);
  });
  btn_tongji->setEnabled(false);  // until the page adds a statistics item
  root->addWidget(pnl_title);

  Panel1 = NewBar(this, QStringLiteral("Panel1"), &filterLayout_);
  // Action buttons go in from position 0, to the left of the spacing and the filter label.
  actionInsert_ = 0;
  filterLayout_->addSpacing(12);
  filterLayout_->addWidget(NewLabel(Panel1, QStringLiteral("lab_filter"), QStringLiteral("筛选：")));
  dates = NewDateBox(Panel1, QStringLiteral("dates"));
  datee = NewDateBox(Panel1, QStringLiteral("datee"));
  filterLayout_->addWidget(dates);
  filterLayout_->addWidget(NewLabel(Panel1, QStringLiteral("lab_to"), QStringLiteral("~")));
  filterLayout_->addWidget(datee);
  // The count is 5 here (spacing, label, dates, "~", datee), so a widget inserted at 5 follows the
  // date range and precedes edt_search.
  filterInsert_ = filterLayout_->count();
  edt_search = new QLineEdit(Panel1);
  edt_search->setObjectName(QStringLiteral("edt_search"));
  edt_search->setPlaceholderText(QStringLiteral("关键字模糊查询"));
  edt_search->setFixedSize(200, 32);
  filterLayout_->addWidget(edt_search);
  btn_search = NewButton(Panel1, ButtonKind::ListBar, QStringLiteral("btn_search"), QStringLiteral("搜索"));
  btn_search->setColor(0xE8731A);
  btn_search->setFontColor(0xFFFFFF);
  btn_more = NewButton(Panel1, ButtonKind::ListBar, QStringLiteral("btn_more"), QStringLiteral("更多"));
  filterLayout_->addWidget(btn_search);
  filterLayout_->addWidget(btn_more);
  filterLayout_->addStretch(1);
  pop_more = new TMybtnPoP(this);
  pop_more->setObjectName(p_.moreListName);
  pop_more->addItem(
      QStringLiteral("保存表格布局"), [this](TMybtnPoP*) { SaveLayoutClick(); }, 0);
  pop_more->addItem(
      QStringLiteral("导出Excel"), [this](TMybtnPoP*) { ExportClick(); }, 1);
  if (p_.settingsItem)
    pop_more->addItem(
        QStringLiteral("系统设置"), [this](TMybtnPoP*) { SettingsClick(); }, 2);
  pop_more->setButton(btn_more);
  root->addWidget(Panel1);

  dataset = new JsonDataSet(this);
  dataset->setObjectName(QStringLiteral("dataset"));
  grid = new DataGrid(this);
  grid->setObjectName(p_.gridName.isEmpty() ? QStringLiteral("grid") : p_.gridName);
  grid->setDataSet(dataset);
  grid->setReadOnly(true);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  // Lets eventFilter offer key presses to gridKey before the grid handles them.
  grid->installEventFilter(this);
  root->addWidget(grid, 1);

  QHBoxLayout* sl = nullptr;
  pnl_issum = NewBar(this, QStringLiteral("pnl_issum"), &sl);
  labxxx = NewLabel(pnl_issum, QStringLiteral("labxxx"), QStringLiteral("合计："));
  lab_sum = NewLabel(pnl_issum, QStringLiteral("lab_sum"), QStringLiteral("0"));
  sl->addWidget(labxxx);
  sl->addWidget(lab_sum);
  sl->addStretch(1);

  QHBoxLayout* pl = nullptr;
  Panel3 = NewBar(this, QStringLiteral("Panel3"), &pl);
  lab_count = NewLabel(Panel3, QStringLiteral("lab_count"), QStringLiteral("1"));
  lab_now = NewLabel(Panel3, QStringLiteral("lab_now"), QStringLiteral("1"));
  btn_shouye = NewButton(Panel3, ButtonKind::ListBar, QStringLiteral("btn_shouye"), QStringLiteral("首页"));
  btn_shangyiye = NewButton(Panel3, ButtonKind::ListBar, QStringLiteral("btn_shangyiye"), QStringLiteral("上一页"));
  btn_xiayiye = NewButton(Panel3, ButtonKind::ListBar, QStringLiteral("btn_xiayiye"), QStringLiteral("下一页"));
  btn_weiye = NewButton(Panel3, ButtonKind::ListBar, QStringLiteral("btn_weiye"), QStringLiteral("尾页"));
  pl->addWidget(pnl_issum);
  pl->addStretch(1);
  pl->addWidget(NewLabel(Panel3, QString(), QStringLiteral("共")));
  pl->addWidget(lab_count);
  pl->addWidget(NewLabel(Panel3, QString(), QStringLiteral("页")));
  pl->addSpacing(8);
  pl->addWidget(NewLabel(Panel3, QString(), QStringLiteral("当前第")));
  pl->addWidget(lab_now);
  pl->addWidget(NewLabel(Panel3, QString(), QStringLiteral("页")));
  pl->addSpacing(8);
  for (TMyspButton* b : {btn_shouye, btn_shangyiye, btn_xiayiye, btn_weiye}) pl->addWidget(b);
  root->addWidget(Panel3);

  connect(btn_search, &QToolButton::clicked, this, [this] { btn_searchClick(); });
  connect(btn_shouye, &QToolButton::clicked, this, [this] { btn_shouyeClick(); });
  connect(btn_shangyiye, &QToolButton::clicked, this, [this] { btn_shangyiyeClick(); });
  connect(btn_xiayiye, &QToolButton::clicked, this, [this] { btn_xiayiyeClick(); });
  connect(btn_weiye, &QToolButton::clicked, this, [this] { btn_weiyeClick(); });
  connect(grid, &DataGrid::recordDoubleClicked, this, [this](int) { gridDoubleClick(); });
  connect(grid, &DataGrid::titleClicked, this, [this](int col) { titleClick(col); });

  setStyleSheet(QStringLiteral("#pnl_title, #Panel1, #Panel3, #pnl_issum { background: #FFFFFF; }"));
  // No request leaves from here. The first one waits for FormShow, by which time a derived
  // constructor has been able to set extraKeys and add its buttons.
  FormCreate();
}

PagedListPage::~PagedListPage() = default;

void PagedListPage::FormCreate() {
  AddDropShadow(this);
  lab_zt->setText(p_.bookName ? p_.bookName() : sysmain ? sysmain->kufname : QString());
  const QDate today = QDate::currentDate();
  // ListStartDate turns the user's setting into a start date counted from today; without sysmain
  // the setting is taken as 3.
  dates->setDate(ListStartDate(sysmain ? sysmain->dateset : 3, today));
  setEndDateEmpty(p_.endDateEmpty);
  dataset->setFields(p_.fields);
  BuildListColumns();
}

// Restores the book name, the kind and the columns before asking for rows, since billkind goes
// into the request when kindText is unset. PlainReload sends an empty keyword even if edt_search
// still holds text; that text then makes a different filterKey, so later paging starts at page 1
// with it.
void PagedListPage::FormShow() {
  lab_zt->setText(p_.bookName ? p_.bookName() : sysmain ? sysmain->kufname : QString());
  if (!p_.pageKind.isEmpty()) billkind = p_.pageKind;
  BuildListColumns();
  if (p_.keywordOnShow) Search();
  else PlainReload();
}

void PagedListPage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Spontaneous show events come from the window system, for instance when a minimized window is
  // restored; they must not rebuild the columns or fetch page 1 again.
  if (!e->spontaneous()) FormShow();
}

QDate PagedListPage::endDate() const { return endDateIsEmpty() ? QDate::currentDate() : datee->date(); }

// Not empty means the end of the current month, whereas endDate() reads an empty box as today.
void PagedListPage::setEndDateEmpty(bool empty) { datee->setDate(empty ? kNoDate : MonthEnd(QDate::currentDate())); }

bool PagedListPage::endDateIsEmpty() const { return datee->date() == kNoDate; }

// ---- columns -------------------------------------------------------------------

void PagedListPage::BuildListColumns() {
  buildColumns();
  // The rebuilt columns keep the arrow of the order the page asks for.
  if (order_ && !p_.sortField.isEmpty()) grid->setSortMarker(grid->findColumn(p_.sortField), *order_);
}

void PagedListPage::buildColumns() {
  // A page's own builder takes over completely: field list, footers, footer row and saved layout
  // below are skipped, so it has to set up whatever it needs of them.
  if (p_.buildColumns) {
    p_.buildColumns(grid);
    return;
  }
  const PagedListColumns& c = p_.columns;
  // Sums stay off while columns come and go and are switched on again at the end; the early return
  // above happens before this, so the pair stays balanced.
  grid->setSumsEnabled(false);
  grid->clearColumns();
  for (const DataGridColumn& col : c.leading) grid->addColumn(col);
  // Stays false when a field list is named but the configuration does not hold it. The grid then
  // gets the leading columns only, with no trailing ones and no saved layout applied.
  bool complete = c.fieldListKey.isEmpty();
  if (!complete && sysmain && sysmain->fkuset.is_object() && sysmain->fkuset.contains(toStd(c.fieldListKey))) {
    complete = true;
    const FieldTitleList list = SessionFieldList(sysmain->fkuset, c.fieldListKey);
    for (const FieldTitle& it : list.items()) {
      DataGridColumn col;
      col.fieldName = it.name;
      col.title = it.title;
      col.width = it.width;
      // Visibility is settled before the totals test below, so a field in alwaysVisible counts as
      // visible there even if the configuration hides it.
      col.visible = it.visible || c.alwaysVisible.contains(it.name);
      // Example: a hidden "isheji" item of width 80 gets a sum under Any but none under
      // VisibleWide; a visible one gets a sum under both, and VisibleWide widens it from 80 to
      // 120.
      if (it.isheji && (c.totals == PagedListColumns::Totals::Any || col.visible)) {
        if (c.totals == PagedListColumns::Totals::VisibleWide) col.width = 120;
        col.footers = {GridFooter::sum(QStringLiteral("#0.00"))};
      }
      grid->addColumn(col);
    }
  }
  if (complete) {
    for (const DataGridColumn& col : c.trailing) grid->addColumn(col);
    for (int i = 0; i < grid->columnCount(); ++i)
      if (!grid->gridColumn(i).footers.empty()) footerRow_ = true;
    // Once shown, the footer row stays for the page's life.
    grid->setFooterRowCount(footerRow_ ? 1 : 0);
    // -1 stands both for no caption field configured and for a field the grid does not have;
    // either way no caption is set.
    const int cap = c.footerCaptionField.isEmpty() ? -1 : grid->findColumn(c.footerCaptionField);
    if (footerRow_ && cap >= 0) grid->setColumnFooter(cap, 0, GridFooter::fixedText(QStringLiteral("合计")));
    // Runs after the last column is added, so the stored layout meets the full set. The flag is
    // true here and false in SaveLayoutClick, which stores the layout.
    if (p_.layoutSection) GridLayoutIni(grid, p_.layoutSection(), true);
  } else {
    grid->setFooterRowCount(footerRow_ ? 1 : 0);
  }
  grid->setSumsEnabled(true);
}

// Anything but a non-empty array closes the dataset, which makes dataOpen() false and currentRow()
// -1. Footers are recalculated in both cases, so an empty result does not keep the sums of the
// previous rows.
void PagedListPage::FillListDataSet(const Json& rows) {
  if (!rows.is_array() || rows.empty()) {
    dataset->close();
  } else {
    dataset->close();
    dataset->loadJsonArray(rows);
    dataset->setRecNo(0);
  }
  grid->recalcFooters();
}

// ---- requests --------------------------------------------------------------------

QStringList PagedListPage::requestParams(const QString& keyword, int page) const {
  // Depends only on the controls, the parameters and the session, with no timestamp, so equal
  // inputs give equal lines and the result can serve as a key. Without sysmain it asks for 20 rows
  // per page with an empty token.
  ListRequest r;
  r.method = p_.method;
  r.page = page;
  r.perpage = sysmain ? sysmain->perpage : QStringLiteral("20");
  r.kind = p_.kindText ? p_.kindText() : billkind;
  r.sdate = dates->date().toString(QStringLiteral("yyyy-MM-dd"));
  r.edate = endDate().toString(QStringLiteral("yyyy-MM-dd"));
  r.fjzb = p_.bookId ? p_.bookId() : sysmain ? sysmain->kufjzb : QString();
  r.xlike = keyword;
  r.sort = listOrder();
  if (extraKeys) r.extra = extraKeys();
  r.token = sysmain ? sysmain->token : QString();
  QStringList params = ListRequestParams(r, p_.keyOrder);
  // Relies on ListRequestParams putting "t=" last; if that order changes, this drops another line
  // and the timestamp is sent twice.
  params.removeLast();  // "t=" comes at posting
  return params;
}

QString PagedListPage::RequestKey(const QStringList& params) { return params.join(QLatin1Char('\n')); }

// Holds what selects the rows, not the page or the sort order: pages 2 and 3 of one search share a
// key. An empty end date enters as today's date, so it equals a box set to today and changes when
// the day does.
QString PagedListPage::filterKey(const QString& keyword) const {
  QStringList f{dates->date().toString(Qt::ISODate), endDate().toString(Qt::ISODate), keyword};
  if (p_.kindText) f << p_.kindText();
  if (extraKeys) f << extraKeys();
  return f.join(QLatin1Char('\n'));
}

void PagedListPage::LoadListPage(const QString& keyword, int page) {
  QStringList params;
  try {
    // A throw here leaves latestKey_ and latestFilter_ untouched, so the reply to an earlier
    // request is still accepted.
    params = requestParams(keyword, page);
  } catch (const std::exception& e) {
    ShowMessage(this, (p_.keyOrder == KeyOrder::Note ? QStringLiteral("搜索数据时发生错误: ")
                                                     : QStringLiteral("发送搜索请求失败：")) +
                          QString::fromUtf8(e.what()));
    return;
  }
  // Built before "t=" is appended. Two identical searches in a row therefore share a key and both
  // replies are applied, while a reply for page 2 is dropped once page 3 has been asked for.
  const QString key = RequestKey(params);
  latestKey_ = key;
  latestFilter_ = filterKey(keyword);
  params << QStringLiteral("t=") + ApiTimestamp();
  const QString filter = latestFilter_;
  PostApi(params, this, [this, key, filter](const QString& reply) {
    if (key == latestKey_) applyReply(reply, filter);  // else a newer request is on its way
  });
}

void PagedListPage::applyReply(const QString& reply, const QString& filter) {
  // The labels as shown go into the reading, and its result is written back. A failed reply
  // returns before that, leaving labels, rows and totalsFilter_ as they were.
  const ListLabels before{lab_now->text(), lab_count->text(), lab_sum->text()};
  const ListReplyResult r = ReadListReply(reply, p_.reading, p_.rowListKey, before);
  if (!r.ok) {
    ShowMessage(this, r.message);
    return;
  }
  lab_now->setText(r.labels.now);
  lab_count->setText(r.labels.count);
  lab_sum->setText(r.labels.sum);
  // Only a page 1 reply ties the totals to a filter; replies for later pages leave totalsFilter_
  // alone.
  if (r.page1) {
    totalsFilter_ = filter;
    totalsKnown_ = true;
  }
  FillListDataSet(r.rows);
}

void PagedListPage::Search() { LoadListPage(edt_search->text(), 1); }

void PagedListPage::ReloadCurrentPage() {
  const QString keyword = edt_search->text();
  bool ok = false;
  int page = lab_now->text().toInt(&ok);
  // Example: with "3" in lab_now and the filter unchanged, page 3 is loaded again; with "0",
  // unreadable text or a changed keyword, page 1 is. Before any totals are known, the filter is
  // not compared.
  if (!ok || page < 1 || (totalsKnown_ && filterKey(keyword) != totalsFilter_)) page = 1;
  LoadListPage(keyword, page);
}

int PagedListPage::listOrder() const {
  // The date title's arrow, once set, is the order asked for.
  if (order_) return *order_ == Qt::AscendingOrder ? 1 : 0;
  // Used until the date title is first clicked on this page; without sysmain the order is 0,
  // descending.
  return sysmain ? sysmain->sort : 0;
}

void PagedListPage::pageButton(PageButton b) {
  // The target is worked out from the two labels as text; no target means nothing is posted.
  const std::optional<int> target = PageButtonTarget(b, lab_now->text(), lab_count->text());
  if (!target) return;
  const QString keyword = edt_search->text();
  // The count and total belong to the filter of the last page 1: a changed
  // filter starts again at its own page 1.
  if (totalsKnown_ && filterKey(keyword) != totalsFilter_) {
    LoadListPage(keyword, 1);
    return;
  }
  LoadListPage(keyword, *target);
}

// ---- "更多" ---------------------------------------------------------------------

void PagedListPage::SaveLayoutClick() {
  ShowMessage(this, QStringLiteral("1、表格上的标题栏可以拉宽和拉窄调\n\r2、按住表格上的标题，可以拖动位置"));
  // The test for layoutSection must come first, because calling an empty std::function throws; a
  // page without a section gets the failure message.
  if (!p_.layoutSection || !GridLayoutIni(grid, p_.layoutSection(), false)) {
    ShowMessage(this, QStringLiteral("表格布局保存失败"), QString(), MsgKind::Warning);
    return;
  }
  ShowMessage(this, QStringLiteral("表格布局保存成功"));
}

void PagedListPage::ExportClick() { ExportGridToExcel(grid, p_.sheetName); }

void PagedListPage::SettingsClick() {
  auto* dlg = new TF_sys_set(this);
  RunModal(dlg);
  delete dlg;
}

void PagedListPage::titleClick(int col) {
  if (p_.sortField.isEmpty() || col < 0 || col != grid->findColumn(p_.sortField)) return;
  // Only a descending marker turns ascending. From no marker the clicks give desc, asc, desc and
  // so on.
  const bool toAsc = grid->sortMarker(col) == std::optional<Qt::SortOrder>(Qt::DescendingOrder);
  // Must be set before Search() below, because the request reads it through listOrder(). The
  // choice is also written to the settings file, and the list restarts at page 1.
  order_ = toAsc ? Qt::AscendingOrder : Qt::DescendingOrder;
  grid->setSortMarker(col, *order_);
  const QString v = toAsc ? QStringLiteral("asc") : QStringLiteral("desc");
  if (sysmain) sysmain->xsort = v;
  if (setini) setini->writeString(QStringLiteral("myset"), QStringLiteral("xsort"), v);
  Search();
}

// ---- page actions and jumps ----------------------------------------------------------

TMyspButton* PagedListPage::addActionButton(const QString& name, const QString& caption,
                                            std::function<void()> onClick) {
  TMyspButton* b = NewButton(Panel1, ButtonKind::ListBar, name, caption);
  filterLayout_->insertWidget(actionInsert_++, b);
  // Action buttons sit left of the filter controls and push them along, so the other insert
  // position has to follow: two buttons move it from 5 to 7.
  ++filterInsert_;
  connect(b, &QToolButton::clicked, this, [onClick] { onClick(); });
  return b;
}

TMyspButton* PagedListPage::addJumpButton(const QString& name, const QString& caption, int kind) {
  TMyspButton* b = NewButton(pnl_title, ButtonKind::ListJump, name, caption);
  // The position advances with each button, so they appear in the order of the calls. A click does
  // nothing while f_main is null.
  titleLayout_->insertWidget(jumpInsert_++, b);
  connect(b, &QToolButton::clicked, this, [caption, kind] {
    if (f_main) f_main->OpenPageByKind(kind, caption);
  });
  return b;
}

void PagedListPage::addStatisticsItem(const QString& caption, int kind) {
  mtongji->addItem(caption, [caption, kind](TMybtnPoP*) {
    if (f_main) f_main->OpenPageByKind(kind, caption);
  });
  // With one item the list has no button, and the click handler from the constructor opens that
  // page directly. The second item attaches btn_tongji to the list, which makes that handler stand
  // aside; further items find it attached already.
  if (mtongji->Items.size() > 1 && !mtongji->Button()) mtongji->setButton(btn_tongji);
  btn_tongji->setEnabled(true);
}

void PagedListPage::addFilterWidget(QWidget* w) {
  w->setParent(Panel1);
  // actionInsert_ needs no change here, since this position lies to the right of the action
  // buttons.
  filterLayout_->insertWidget(filterInsert_++, w);
}

int PagedListPage::currentRow() const {
  if (!dataOpen()) return -1;
  const int r = grid->currentRecord();
  // With rows loaded but no current record in the grid, the first row counts as current; -1 is
  // thus kept for a closed or empty dataset.
  return r < 0 ? 0 : r;
}

QString PagedListPage::rowText(const QString& field) const {
  const int r = currentRow();
  return r < 0 ? QString() : dataset->text(r, field);
}

bool PagedListPage::eventFilter(QObject* o, QEvent* e) {
  if (o == grid && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Returning true ends the event here, so a key the page took does not also move or act in the
    // grid.
    if (gridKey(k->key())) return true;
  }
  return QWidget::eventFilter(o, e);
}
