/*
 * Runs a statistics page: a strip of user-defined tabs, a date and keyword filter, and a grid with
 * totals. Choosing a tab, searching and previewing a grouping all lead to RunStatistics, which
 * rebuilds the grid columns from the group entries and posts the request; StatisticsReply later
 * fills the rows. The tabs mirror the list in sysmain->fkuset by index, so RefreshTabs has to
 * follow a change of that list before currentTab_ is used again. FormCreate sets the defaults
 * once, while FormShow reloads the tabs and searches the first one whenever the program shows the
 * page.
 */
#include "stats_page.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include "dialog_place.h"
#include "MySpButton.h"
#include "MybtnPoP.h"
#include "api_reply.h"
#include "dialogs.h"
#include "editor_guards.h"
#include "excel_helpers.h"
#include "list_page_logic.h"
#include "stats_bars.h"
#include "group_selector.h"
#include "u_data.h"
#include "u_main.h"
#include "u_sys_set.h"

namespace {

// Lower limit of both date boxes and at the same time the mark for no date, which startDate and
// endDate read as today.
const QDate kNoDate(1900, 1, 1);

// A date box whose minimum shows empty: the empty box counts as today.
QDateEdit* DateBox(QWidget* parent, const QString& name) {
  auto* d = new QDateEdit(parent);
  d->setObjectName(name);
  d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  d->setCalendarPopup(true);
  d->setMinimumDate(kNoDate);
  // Qt shows the special text only when it is not empty, so a single blank stands for the empty
  // box.
  d->setSpecialValueText(QStringLiteral(" "));
  d->setFixedSize(130, 34);
  return d;
}

QString What(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

StatsPage::StatsPage(StatPageParams params, QWidget* owner) : QWidget(owner), p_(std::move(params)) {
  setWindowTitle(p_.caption);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  QHBoxLayout* tl = nullptr;
  pnl_title = StatsBar(this, QStringLiteral("pnl_title"), &tl, 52);
  const TitleLabels labels = AddTitleLabels(pnl_title, tl, p_.title);
  lab_zt = labels.zt;
  lab_fg = labels.fg;
  lab_title = labels.title;
  for (const StatJump& j : p_.jumps) AddJumpButton(pnl_title, tl, j.name, j.caption, j.kind);
  btn_tongji =
      NewButton(pnl_title, ButtonKind::StatsBar, QStringLiteral("btn_tongji"), QStringLiteral("统计分析"), 100);
  tl->addWidget(btn_tongji);
  mtongji = new TMybtnPoP(this);
  mtongji->setObjectName(QStringLiteral("mtongji"));
  for (const StatJump& j : p_.statistics) {
    // The handler runs long after this loop has ended, so it owns copies of both values.
    const QString caption = j.caption;
    const int kind = j.kind;
    mtongji->addItem(caption, [caption, kind](TMybtnPoP*) {
      if (f_main) f_main->OpenPageByKind(kind, caption);
    });
  }
  mtongji->setButton(btn_tongji);
  btn_tongji->setEnabled(!p_.statistics.empty());
  root->addWidget(pnl_title);

  QHBoxLayout* bl = nullptr;
  Panel_TabContainer = StatsBar(this, QStringLiteral("Panel_TabContainer"), &bl, 44);
  btn_scroll_left =
      NewButton(Panel_TabContainer, ButtonKind::StatsBar, QStringLiteral("btn_scroll_left"), QStringLiteral("<"), 32);
  Scr_tab = new QWidget(Panel_TabContainer);
  Scr_tab->setObjectName(QStringLiteral("Scr_tab"));
  Scr_tab->setFixedHeight(34);
  btn_custom_stats = NewButton(Panel_TabContainer, ButtonKind::StatsBar, QStringLiteral("btn_custom_stats"),
                               QStringLiteral("+自定义统计"), 120);
  QFont bf = btn_custom_stats->font();
  bf.setBold(true);
  btn_custom_stats->setFont(bf);
  btn_custom_stats->setFontColor(0x0000FF);  // red ($BBGGRR)
  btn_scroll_right =
      NewButton(Panel_TabContainer, ButtonKind::StatsBar, QStringLiteral("btn_scroll_right"), QStringLiteral(">"), 32);
  bl->addWidget(btn_scroll_left);
  bl->addWidget(Scr_tab, 1);
  bl->addWidget(btn_custom_stats);
  bl->addWidget(btn_scroll_right);
  root->addWidget(Panel_TabContainer);

  QHBoxLayout* fl = nullptr;
  Panel1 = StatsBar(this, QStringLiteral("Panel1"), &fl, 44);
  fl->addWidget(new QLabel(QStringLiteral("筛选："), Panel1));
  dates = DateBox(Panel1, QStringLiteral("dates"));
  datee = DateBox(Panel1, QStringLiteral("datee"));
  fl->addWidget(dates);
  fl->addWidget(new QLabel(QStringLiteral("~"), Panel1));
  fl->addWidget(datee);
  edt_search = new QLineEdit(Panel1);
  edt_search->setObjectName(QStringLiteral("edt_search"));
  edt_search->setPlaceholderText(QStringLiteral("关键字模糊查询"));
  edt_search->setFixedSize(200, 34);
  fl->addWidget(edt_search);
  btn_search = NewButton(Panel1, ButtonKind::StatsBar, QStringLiteral("btn_search"), QStringLiteral("搜索"));
  btn_search->setColor(0xE8731A);
  btn_search->setFontColor(0xFFFFFF);
  btn_more = NewButton(Panel1, ButtonKind::StatsBar, QStringLiteral("btn_more"), QStringLiteral("更多"));
  fl->addWidget(btn_search);
  fl->addWidget(btn_more);
  fl->addStretch(1);
  mmore = new TMybtnPoP(this);
  mmore->setObjectName(QStringLiteral("mmore"));
  mmore->addItem(QStringLiteral("导出Excel"), [this](TMybtnPoP*) { ExportClick(); });
  if (p_.settingsItem)
    mmore->addItem(QStringLiteral("系统设置"), [this](TMybtnPoP*) {
      auto* dlg = new TF_sys_set(nullptr);
      RunModal(dlg);
      delete dlg;
    });
  mmore->setButton(btn_more);
  root->addWidget(Panel1);

  dataset = new JsonDataSet(this);
  dataset->setObjectName(QStringLiteral("js_") + p_.kind + QStringLiteral("tongji"));
  grid = new DataGrid(this);
  grid->setObjectName(QStringLiteral("grid_") + p_.kind + QStringLiteral("tongji"));
  grid->setDataSet(dataset);
  grid->setReadOnly(true);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  root->addWidget(grid, 1);

  connect(btn_search, &QToolButton::clicked, this, [this] { btn_searchClick(); });
  connect(btn_custom_stats, &QToolButton::clicked, this, [this] { btn_custom_statsClick(); });
  connect(btn_scroll_left, &QToolButton::clicked, this, [this] { ScrollTabs(+120); });
  connect(btn_scroll_right, &QToolButton::clicked, this, [this] { ScrollTabs(-120); });
  setStyleSheet(QStringLiteral("#pnl_title, #Panel_TabContainer, #Panel1 { background: #FFFFFF; }"));
  // Comes last because it writes into the labels and date boxes created above.
  FormCreate();
}

StatsPage::~StatsPage() = default;

void StatsPage::FormCreate() {
  AddDropShadow(this);
  lab_zt->setText(sysmain ? sysmain->kufname : QString());
  const QDate today = QDate::currentDate();
  dates->setDate(ListStartDate(sysmain ? sysmain->dateset : 3, today));
  // Without endMonthEnd the end box starts empty and counts as today at the time of each search.
  datee->setDate(p_.endMonthEnd ? MonthEnd(today) : kNoDate);
  rebuildingTabs_ = false;
  currentTab_ = -1;
  tabs_.clear();
}

void StatsPage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A spontaneous show comes from the window system, such as restoring a minimized window;
  // skipping it keeps the selected tab and its result.
  if (!e->spontaneous()) FormShow();
}

void StatsPage::FormShow() {
  try {
    lab_zt->setText(sysmain ? sysmain->kufname : QString());
    RefreshTabs();
    if (!tabs_.empty()) {
      // Tab 0 is chosen again at every such show, and the search runs without the keyword that may
      // stand in edt_search.
      currentTab_ = 0;
      SetActiveTab(0);
      SearchCurrentTab(QString());
    }
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("窗体显示初始化失败：") + What(e));
  }
}

QDate StatsPage::startDate() const { return dates->date() == kNoDate ? QDate::currentDate() : dates->date(); }
QDate StatsPage::endDate() const { return datee->date() == kNoDate ? QDate::currentDate() : datee->date(); }

// ---- tabs ----------------------------------------------------------------------

const Json* StatsPage::GetStatTabs() const { return sysmain ? StatTabList(sysmain->fkuset, p_.tabList) : nullptr; }

void StatsPage::RefreshTabs() {
  // Keeps a nested call from clearing tabs_ while the outer one is still filling it. The catch
  // below lets the flag and the painting be restored after a std::exception too.
  if (rebuildingTabs_) return;
  rebuildingTabs_ = true;
  Scr_tab->setUpdatesEnabled(false);
  try {
    ClearTabs();
    LoadTabs();
    LayoutTabs();
    // ClearTabs leaves currentTab_ alone, so the same index is pressed again; if it lies past the
    // new end, no tab is pressed.
    SetActiveTab(currentTab_);
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("更新自定义标签页失败：") + What(e));
  }
  Scr_tab->setUpdatesEnabled(true);
  rebuildingTabs_ = false;
}

void StatsPage::ClearTabs() {
  for (TTabButtonInfo& t : tabs_)
    for (TMyspButton* b : {t.TabButton, t.CloseButton}) {
      if (!b) continue;
      // The click being handled may belong to this button: free it later.
      b->hide();
      // Leaving Scr_tab at once matters because ScrollTabs measures and moves its direct children,
      // and hidden old buttons would still count.
      b->setParent(nullptr);
      b->deleteLater();
    }
  tabs_.clear();
}

void StatsPage::LoadTabs() {
  const Json* list = GetStatTabs();
  if (!list || !list->is_array()) return;
  // tabs_ gets its full size before a button is made: entry i stands for list element i, even when
  // that element has no text title and its tab stays blank.
  tabs_.resize(list->size());
  for (size_t i = 0; i < list->size(); ++i) {
    const Json& e = (*list)[i];
    TTabButtonInfo& t = tabs_[i];
    t.Title = e.is_object() && e.contains("title") && e.at("title").is_string() ? toQ(e.at("title").get<std::string>())
                                                                                : QString();
    t.ConfigIndex = int(i);
    t.Closable = true;
    CreateTabButtons(int(i));
  }
}

void StatsPage::CreateTabButtons(int i) {
  if (i < 0 || i >= int(tabs_.size())) return;
  TTabButtonInfo& t = tabs_[size_t(i)];
  TMyspButton* b = NewButton(Scr_tab, ButtonKind::Tab, QStringLiteral("tab_%1").arg(i), t.Title);
  b->setFont(btn_scroll_left->font());
  // Room for the text plus 40 for the close button, at least 80 in all: a text 100 wide gives 140,
  // one 30 wide gives 80.
  const int w = std::max(80, b->fontMetrics().horizontalAdvance(t.Title) + (t.Closable ? 40 : 20));
  b->setFixedSize(w, btn_scroll_left->height() - 2);
  b->setProperty("Tag", t.ConfigIndex);
  // The handlers keep the index, not a reference into tabs_, since RefreshTabs empties that vector
  // while a click may still be running.
  const int tag = t.ConfigIndex;
  connect(b, &QToolButton::clicked, this, [this, tag] {
    TabButtonClick(tag);
    SetActiveTab(currentTab_);  // a click never leaves the strip without its pressed tab
  });
  b->show();
  t.TabButton = b;
  if (t.Closable) {
    TMyspButton* c =
        NewButton(Scr_tab, ButtonKind::TabClose, QStringLiteral("tabclose_%1").arg(i), QStringLiteral("×"));
    c->setProperty("Tag", tag);
    connect(c, &QToolButton::clicked, this, [this, tag] { CloseButtonClick(tag); });
    c->show();
    c->raise();
    t.CloseButton = c;
  }
}

void StatsPage::LayoutTabs() {
  int x = 10;
  for (TTabButtonInfo& t : tabs_) {
    if (!t.TabButton) continue;
    t.TabButton->move(x, 0);
    if (t.CloseButton) {
      // The close button is a sibling lying over its tab, so it has to be raised to stay
      // clickable. A first tab 80 wide sits at 10, its close button at 70, and the next tab at
      // 100.
      t.CloseButton->move(x + t.TabButton->width() - 20, 4);
      t.CloseButton->raise();
    }
    x += t.TabButton->width() + 10;
  }
}

void StatsPage::SetActiveTab(int i) {
  currentTab_ = i;
  // All buttons are released first, so at most one stays pressed. An index outside tabs_ is stored
  // as well; SearchCurrentTab checks it before use.
  for (TTabButtonInfo& t : tabs_)
    if (t.TabButton) t.TabButton->setChecked(false);
  if (i >= 0 && i < int(tabs_.size()) && tabs_[size_t(i)].TabButton) tabs_[size_t(i)].TabButton->setChecked(true);
}

void StatsPage::ScrollTabs(int delta) {
  const QList<QWidget*> items = Scr_tab->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  if (items.isEmpty()) return;
  int left = INT_MAX, right = INT_MIN;
  for (QWidget* w : items) {
    left = std::min(left, w->x());
    right = std::max(right, w->x() + w->width());
  }
  // Stops when the first tab would pass its starting place at 10: from 10, +120 gives 130 and
  // nothing moves; from -110 it gives exactly 10 and is allowed.
  if (delta > 0 && left + delta > 10) return;
  // In a strip 600 wide the right edge has to stay at 590 or beyond, so 720 may move to 600.
  if (delta < 0 && right + delta < Scr_tab->width() - 10) return;
  for (QWidget* w : items) w->move(w->x() + delta, w->y());
}

void StatsPage::TabButtonClick(int tag) {
  try {
    // A click on the tab already chosen sends no new request.
    if (tag >= 0 && tag < int(tabs_.size()) && tag != currentTab_) {
      SetActiveTab(tag);
      SearchCurrentTab(QString());
    }
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("切换标签页失败：") + What(e));
  }
}

void StatsPage::CloseButtonClick(int tag) {
  const Json* list = GetStatTabs();
  const int listSize = list && list->is_array() ? int(list->size()) : 0;
  if (tag < 0 || tag >= int(tabs_.size()) || tag >= listSize) return;
  const Json& e = (*list)[size_t(tag)];
  const QString title = e.is_object() && e.contains("title") && e.at("title").is_string()
                            ? toQ(e.at("title").get<std::string>())
                            : QString();
  if (!AskYesNo(this, QStringLiteral("确定要删除统计设置 \"") + title + QStringLiteral("\" 吗？"),
                QStringLiteral("确认删除")))
    return;
  // A full copy, taken before the change, gives both failure paths something to restore: a refused
  // save and an exception while sending.
  const Json before = sysmain ? sysmain->fkuset : Json();
  if (sysmain && DeleteStatTab(sysmain->fkuset, p_.tabList, title)) {
    try {
      // A refusal brings the tab back, as the service still has it.
      PostConfigChange(
          ConfigSaveParams(sysmain->fkuset, sysmain->kufjzb, sysmain->token, ApiTimestamp()), &sysmain->fkuset, before,
          [] { return sysmain->kufjzb; }, this,
          [this](bool saved) {
            if (saved) return;
            RefreshTabs();
            SetActiveTab(0);
          });
    } catch (const std::exception& ex) {
      sysmain->fkuset = before;
      ShowMessage(this, QStringLiteral("保存设置失败：") + What(ex));
    }
  }
  // Runs whatever became of the save request, so the strip follows fkuset as it stands now.
  RefreshTabs();
  SetActiveTab(0);
  SearchCurrentTab(edt_search->text());
}

void StatsPage::OpenGroupSelector() {
  if (!p_.newSelector) return;
  GroupSelector* dlg = p_.newSelector(this);
  dlg->ParentPage = this;
  const int r = RunModal(dlg);
  delete dlg;
  // Only an accepted dialog reloads the tabs. A preview that ran through event() in the meantime
  // is not undone when the dialog is cancelled.
  if (r != QDialog::Accepted) return;
  RefreshTabs();
  if (!tabs_.empty()) {
    currentTab_ = 0;
    SetActiveTab(0);
    SearchCurrentTab(QString());
  }
}

// ---- statistics ------------------------------------------------------------------

void StatsPage::btn_searchClick() { SearchCurrentTab(edt_search->text()); }

void StatsPage::SearchCurrentTab(const QString& keyword) {
  try {
    const Json* list = GetStatTabs();
    if (!list || !list->is_array() || list->empty()) {
      ShowMessage(this, QStringLiteral("请先创建自定义统计配置后再使用搜索功能！"));
      return;
    }
    // The index has to be valid in both: tabs_ is what the user sees, and the list is where the
    // entries are read from.
    if (currentTab_ < 0 || currentTab_ >= int(tabs_.size()) || currentTab_ >= int(list->size())) {
      ShowMessage(this, QStringLiteral("请先选择一个自定义统计标签后再使用搜索功能！"));
      return;
    }
    RunStatistics(StatTabEntries((*list)[size_t(currentTab_)]), keyword);
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("查询数据失败：") + What(e));
  }
}

void StatsPage::RunStatistics(const QStringList& entries, const QString& keyword) {
  // Entries come from a tab or from a preview that need not be saved, so nothing here depends on
  // currentTab_.
  const std::vector<StatGroup> groups = StatGroupsOf(entries);
  if (groups.empty()) {
    ShowMessage(this, QStringLiteral("错误：没有有效的分组字段可以进行统计！"));
    return;
  }
  try {
    // The columns come before the request, because FillResultGrid only loads rows and relies on
    // the fields made here.
    BuildResultGrid(groups);
    StatRequest r;
    for (const StatGroup& g : groups) r.names << g.name;
    r.sdate = startDate().toString(QStringLiteral("yyyy-MM-dd"));
    r.edate = endDate().toString(QStringLiteral("yyyy-MM-dd"));
    r.keyword = keyword;
    r.fjzb = sysmain ? sysmain->kufjzb : QString();
    r.kind = p_.kind;
    r.token = sysmain ? sysmain->token : QString();
    PostStatistics(StatisticsParams(r));
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("发送网络请求失败：") + What(e));
  }
}

void StatsPage::PostStatistics(const QStringList& params) {
  lastRequest_ = params;
  ++requestsPosted_;
  // The key leaves out t, so posting the same request twice gives equal keys and either reply is
  // accepted; a reply to an earlier, different request is dropped.
  const QString key = lastRequest_.join(QLatin1Char('\n'));
  latestRequest_ = key;
  PostApi(lastRequest_ + QStringList{QStringLiteral("t=") + ApiTimestamp()}, this, [this, key](const QString& reply) {
    if (key == latestRequest_) StatisticsReply(reply);
  });
}

void StatsPage::BuildResultGrid(const std::vector<StatGroup>& groups) {
  try {
    dataset->close();
    dataset->clearFields();
    // A data name listed twice gets one field but two columns, both showing the same values.
    for (const StatGroup& g : groups)
      if (dataset->fieldIndex(g.name) < 0) dataset->addField(g.name, FieldKind::Text, 200);
    dataset->addField(QStringLiteral("xnum"), FieldKind::Float);
    dataset->addField(QStringLiteral("xmoney"), FieldKind::Float);
    // Sums are off while the columns are replaced and come back once xnum and xmoney have their
    // footer cells.
    grid->setSumsEnabled(false);
    grid->clearColumns();
    for (const StatGroup& g : groups) grid->addColumn(g.name, g.caption.isEmpty() ? g.name : g.caption, 140);
    const int num = grid->addColumn(QStringLiteral("xnum"), QStringLiteral("数量"), 130);
    const int money = grid->addColumn(QStringLiteral("xmoney"), QStringLiteral("金额"), 130);
    grid->setColumnDisplayFormat(money, QStringLiteral("#0.00"));
    grid->setFooterRowCount(1);
    grid->setColumnFooter(num, 0, GridFooter::sum());
    grid->setColumnFooter(money, 0, GridFooter::sum(QStringLiteral("#0.00")));
    grid->setSumsEnabled(true);
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("创建动态列失败：") + What(e));
  }
}

void StatsPage::FillResultGrid(const Json& list) {
  // Closing first means an empty list leaves an empty grid instead of the previous rows.
  dataset->close();
  if (list.is_array() && !list.empty()) {
    dataset->loadJsonArray(list);
    dataset->setRecNo(0);
  }
  grid->recalcFooters();
}

void StatsPage::StatisticsReply(const QString& reply) {
  const ApiReply checked = ApiReply::read(reply);
  if (p_.guardedReply) {
    try {
      const Json* data = checked.dataOrShow(this, ReplyTexts::standard(QStringLiteral("响应解析失败，请重试")));
      if (!data) return;
      // at throws for a missing list, which ends in the message below just like a list of another
      // kind.
      const Json& list = data->at("list");
      if (!list.is_array()) throw std::runtime_error("list is not an array");
      FillResultGrid(list);
    } catch (const std::exception& e) {
      ShowMessage(this, QStringLiteral("处理响应失败: ") + What(e));
    }
    return;
  }
  // Only this path shows the start of the raw reply, up to 200 characters, when no object could be
  // read.
  if (!checked.isObject()) {
    ShowMessage(this, QStringLiteral("解析响应数据失败：") + reply.left(200));
    return;
  }
  try {
    const Json* data = checked.dataOrShowServiceMsg(this);
    if (!data) return;
    const Json& list = data->at("list");
    if (!list.is_array()) throw std::runtime_error("list is not an array");
    FillResultGrid(list);
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("处理响应数据失败：") + What(e));
  }
}

void StatsPage::PreviewMessage(const QStringList* fields) {
  try {
    // Covers a null pointer as well as an empty list. The preview sends no keyword but does use
    // the date boxes.
    if (fields && !fields->isEmpty()) RunStatistics(*fields, QString());
    else ShowMessage(this, QStringLiteral("未选择任何分组字段！"));
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("预览统计失败：") + What(e));
  }
}

void StatsPage::ExportClick() { ExportGridToExcel(grid, p_.exportName); }

bool StatsPage::event(QEvent* e) {
  // The type test comes before the cast, since fields() belongs to StatPreviewEvent. Returning
  // true ends the handling here; other events go on to QWidget.
  if (e->type() == StatPreviewMessage) {
    PreviewMessage(static_cast<StatPreviewEvent*>(e)->fields());
    return true;
  }
  return QWidget::event(e);
}
