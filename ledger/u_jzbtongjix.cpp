/*
 * Runs the ledger statistics page: each tab holds a set of groupings, and a run turns them into
 * result columns plus income, expense and balance. Opening the page, clicking a tab, searching and
 * previewing all end in RunStatistics, which rebuilds the grid and then posts the request;
 * StatisticsReply later fills the rows. The tabs mirror the "tongjijzb" list in sysmain->fjzbset,
 * so after that list changes the strip must be rebuilt before a tab's ConfigIndex is used again.
 * Exceptions are caught within the page's steps, mostly with a message to the user.
 */
#include "u_jzbtongjix.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

#include "dialog_place.h"
#include "MySpButton.h"
#include "MybtnPoP.h"
#include "dialogs.h"
#include "editor_guards.h"
#include "excel_helpers.h"
#include "ledger_stats_logic.h"
#include "u_data.h"
#include "u_group_selector.h"
#include "u_main.h"
#include "u_sys_set.h"

namespace {

QString What(const std::exception& e) { return QString::fromUtf8(e.what()); }

// "tongjijzb" of the session's ledger book configuration, or nullptr.
const Json* LedgerTabs() { return sysmain ? StatTabList(sysmain->fjzbset, QStringLiteral("tongjijzb")) : nullptr; }

}  // namespace

Tf_jzbtongjix::Tf_jzbtongjix(QWidget* owner)
    : StatsPage({.caption = QStringLiteral("记账本统计分析"),
                 .title = QStringLiteral("记账统计"),
                 .tabList = QStringLiteral("tongjijzb"),
                 .kind = QStringLiteral("jzb"),
                 .endMonthEnd = false,
                 .guardedReply = false,
                 .settingsItem = false},
                owner) {
  setObjectName(QStringLiteral("Tf_jzbtongjix"));
  grid->setObjectName(QStringLiteral("grid_jzbtongjix"));
  dataset->setObjectName(QStringLiteral("js_jzbtongjix"));
  lab_zt->setText(sysmain ? sysmain->jzbfname : QString());
  // "记账管理" goes back to the ledger list instead of a statistics list.
  mtongji->setButton(nullptr);
  btn_tongji->setText(QStringLiteral("记账管理"));
  btn_tongji->setEnabled(true);  // the frame disables it for want of statistics items
  // f_main is looked up at the click, not when the page is built, so the button does nothing while
  // there is no main window.
  connect(btn_tongji, &QToolButton::clicked, this, [] {
    if (f_main) f_main->OpenPageByKind(19, QStringLiteral("记账管理"));
  });
  btn_custom_stats->setText(QStringLiteral("自定义统计"));
  // Whatever the frame connected from the scroll buttons to this page is removed first; otherwise
  // a click would run that handler as well as the one set below.
  disconnect(btn_scroll_left, &QToolButton::clicked, this, nullptr);
  disconnect(btn_scroll_right, &QToolButton::clicked, this, nullptr);
  connect(btn_scroll_left, &QToolButton::clicked, this, [this] { ScrollTabs(-120); });
  connect(btn_scroll_right, &QToolButton::clicked, this, [this] { ScrollTabs(120); });
  mmore->Items.clear();
  mmore->addItem(QStringLiteral("系统设置"), [](TMybtnPoP*) {
    // The dialog has no owner that would delete it, so it is deleted here once the modal run ends.
    auto* dlg = new TF_sys_set(nullptr);
    RunModal(dlg);
    delete dlg;
  });
  mmore->addItem(QStringLiteral("导出Excel"), [this](TMybtnPoP*) { ExportClick(); });
}

const Json* Tf_jzbtongjix::GetStatTabs() const { return LedgerTabs(); }

void Tf_jzbtongjix::FormShow() {
  try {
    lab_zt->setText(sysmain ? sysmain->jzbfname : QString());
    // The strip is rebuilt from the configuration before a tab is made active, since the tab index
    // refers to the new strip.
    RefreshTabs();
    if (!Tabs().empty()) SetActiveTab(0);
    LoadDefaultStatistics();
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("窗体初始化失败：") + What(e));
  }
}

void Tf_jzbtongjix::CreateCustomTabControl() {
  const int keep = CurrentTab();
  RefreshTabs();
  // With tabs present the first becomes active, whatever was chosen before. No statistics are run
  // here; callers that want fresh results start the run themselves.
  SetActiveTab(Tabs().empty() ? keep : 0);
}

// ---- where runs come from --------------------------------------------------------

void Tf_jzbtongjix::LoadDefaultStatistics() {
  try {
    const Json* list = LedgerTabs();
    if (!list) {
      ShowMessage(this, QStringLiteral("统计配置不存在，请检查系统配置。"));
      return;
    }
    // Only a missing configuration gets a message. An empty list is normal for a ledger book
    // without groupings, so the page then opens quietly and nothing is posted.
    if (!list->is_array() || list->empty() || !(*list)[0].is_object()) return;
    RunStatistics(StatTabEntries((*list)[0]), QString());
    if (!Tabs().empty()) SetActiveTab(0);
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("加载默认统计设置失败：") + What(e));
  }
}

void Tf_jzbtongjix::TabButtonClick(int tag) {
  if (tag < 0 || tag >= int(Tabs().size())) {
    ShowMessage(this, QStringLiteral("无效的标签索引"));
    return;
  }
  // A click on the active tab does not run the statistics again. SetActiveTab comes before
  // ApplyTab, so the clicked tab stays active even when its settings turn out to be unusable.
  if (tag == CurrentTab()) return;
  SetActiveTab(tag);
  ApplyTab(Tabs()[size_t(tag)]);
}

void Tf_jzbtongjix::ApplyTab(const TTabButtonInfo& tab) {
  try {
    const Json* list = LedgerTabs();
    if (!list || !list->is_array()) {
      ShowMessage(this, QStringLiteral("未找到统计配置数据"));
      return;
    }
    // ConfigIndex is the tab's place in the configuration list, not in the strip. The list may
    // have changed since the strip was built, so the range is checked before the entry is read.
    if (tab.ConfigIndex < 0 || tab.ConfigIndex >= int(list->size())) {
      ShowMessage(this, QStringLiteral("统计设置索引超出范围：") + QString::number(tab.ConfigIndex));
      return;
    }
    const Json& e = (*list)[size_t(tab.ConfigIndex)];
    if (!e.is_object()) {
      ShowMessage(this, QStringLiteral("无效的统计设置对象"));
      return;
    }
    RunStatistics(StatTabEntries(e), QString());
  } catch (const std::exception& ex) {
    ShowMessage(this, QStringLiteral("应用统计设置失败：") + What(ex));
  }
}

void Tf_jzbtongjix::SearchCurrentTab(const QString& keyword) {
  try {
    const Json* list = LedgerTabs();
    if (!list || !list->is_array() || list->empty()) {
      ShowMessage(this, QStringLiteral("请先创建自定义统计配置后再使用搜索功能！"));
      return;
    }
    if (CurrentTab() < 0 || CurrentTab() >= int(Tabs().size())) {
      ShowMessage(this, QStringLiteral("请先选择一个自定义统计标签后再使用搜索功能！"));
      return;
    }
    const int index = Tabs()[size_t(CurrentTab())].ConfigIndex;
    if (index >= int(list->size())) return;
    // A search takes the groupings through StoredGroupEntries, where a tab click uses
    // StatTabEntries, and is the one caller here that passes a keyword on.
    RunStatistics(StoredGroupEntries((*list)[size_t(index)]), keyword);
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("查询数据失败：") + What(e));
  }
}

void Tf_jzbtongjix::PreviewMessage(const QStringList* fields) {
  try {
    // A null pointer means there is nothing to preview. A preview replaces the shown result but
    // leaves the active tab as it is.
    if (fields) RunStatistics(*fields, QString());
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("预览功能错误：") + What(e));
  }
}

// ---- the run ------------------------------------------------------------------------

void Tf_jzbtongjix::RunStatistics(const QStringList& entries, const QString& keyword) {
  const std::vector<StatGroup> groups = LedgerStatGroups(entries);
  if (groups.empty()) {
    ShowMessage(this, QStringLiteral("错误1：没有有效的分组字段可以进行统计！"));
    return;
  }
  // The columns are built before the request goes out, because the reply handler only fills rows
  // into a grid that must already have its fields. From here until the reply the grid is empty.
  BuildResultGrid(groups);
  try {
    LedgerStatRequest r;
    for (const StatGroup& g : groups) r.keys << g.name;
    // The dates are read at each run, so a changed range takes effect with the next run.
    r.sdate = startDate().toString(QStringLiteral("yyyy-MM-dd"));
    r.edate = endDate().toString(QStringLiteral("yyyy-MM-dd"));
    r.keyword = keyword;
    r.fjzb = sysmain ? sysmain->ledgerBook() : QString();
    r.token = sysmain ? sysmain->token : QString();
    PostStatistics(LedgerStatParams(r));
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("发送网络请求失败：") + What(e));
  }
}

void Tf_jzbtongjix::BuildResultGrid(const std::vector<StatGroup>& groups) {
  try {
    // The dataset is closed and its old fields are dropped first, because the groupings of this
    // run may need quite different ones.
    dataset->close();
    dataset->clearFields();
    // Adding a field twice is avoided by the fieldIndex test: groups f2, f5, f2 give two text
    // fields, followed by the three money fields.
    for (const StatGroup& g : groups)
      if (!g.name.isEmpty() && dataset->fieldIndex(g.name) < 0) dataset->addField(g.name, FieldKind::Text, 200);
    const QStringList money{QStringLiteral("srmoney"), QStringLiteral("zcmoney"), QStringLiteral("yumoney")};
    for (const QString& m : money) dataset->addField(m, FieldKind::Float);
    // Sums stay off while the columns change, so that no footer is computed against a half-built
    // grid; they come back on at the end.
    grid->setSumsEnabled(false);
    grid->clearColumns();
    for (const StatGroup& g : groups) grid->addColumn(g.name, g.caption.isEmpty() ? g.name : g.caption, 140);
    const QStringList titles{QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("收支差额")};
    grid->setFooterRowCount(1);
    for (int i = 0; i < 3; ++i) {
      const int c = grid->addColumn(money[i], titles[i], 130);
      grid->setColumnDisplayFormat(c, QStringLiteral("#0.00"));
      grid->setColumnFooter(c, 0, GridFooter::sum(QStringLiteral("#0.00")));
    }
    grid->setSumsEnabled(true);
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("创建动态列失败：") + What(e));
  }
}

void Tf_jzbtongjix::StatisticsReply(const QString& reply) {
  try {
    const StatReply r = ReadStatReply(reply);
    // A refused request shows the service's message and leaves the grid with its new columns but
    // no rows.
    if (!r.ok) {
      ShowMessage(this, r.msg);
      return;
    }
    FillResultGrid(r.list);
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("捕获到异常: ") + What(e));
  }
}

// ---- adding and deleting ---------------------------------------------------------------

void Tf_jzbtongjix::OpenGroupSelector() {
  auto* dlg = new TF_group_selector(this);
  dlg->ParentPage = this;
  // The result is kept in r so the dialog can be deleted before the strip is rebuilt. Acceptance
  // rebuilds the tabs, while cancelling leaves them alone.
  const int r = RunModal(dlg);
  delete dlg;
  if (r == QDialog::Accepted) CreateCustomTabControl();
}

void Tf_jzbtongjix::CloseButtonClick(int tag) {
  if (tag < 0 || tag >= int(Tabs().size())) return;
  if (!AskYesNo(this, QStringLiteral("确定要删除选中的自定义统计吗?"), QStringLiteral("确认"))) return;
  RemoveTabButton(tag);
}

void Tf_jzbtongjix::RemoveTabButton(int index) {
  try {
    if (index < 0 || index >= int(Tabs().size())) {
      ShowMessage(this, QStringLiteral("无效的标签索引"));
      return;
    }
    const QString title = Tabs()[size_t(index)].Title;
    if (!LedgerTabs()) {
      ShowMessage(this, QStringLiteral("无法获取统计配置数据"));
      return;
    }
    // The copy must be taken before the deletion: it is what SaveLedgerStatConfig falls back on
    // when the change cannot be saved.
    const Json before = sysmain->fjzbset;
    DeleteStatTab(sysmain->fjzbset, QStringLiteral("tongjijzb"), title);
    SaveLedgerStatConfig(before);
    // The strip is rebuilt at once, without waiting for the reply. If posting threw, the old
    // configuration is already back and the tab reappears here.
    RebuildTabsAfterDelete();
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("删除标签时发生错误：") + What(e));
  }
}

bool Tf_jzbtongjix::SaveLedgerStatConfig(const Json& before) {
  try {
    // A refusal brings the deleted tab back, as the service still has it.
    PostConfigChange(
        LedgerConfigParams(sysmain->fjzbset, sysmain->ledgerBook(), sysmain->token, ApiTimestamp()), &sysmain->fjzbset,
        before, [] { return sysmain->ledgerBook(); }, this,
        [this](bool saved) {
          if (!saved) RebuildTabsAfterDelete();
        });
    return true;
  } catch (const std::exception&) {
    // This covers a failure while the request is being prepared or sent. A refusal by the service
    // arrives later, through the callback above.
    sysmain->fjzbset = before;
    return false;
  }
}

void Tf_jzbtongjix::RebuildTabsAfterDelete() {
  try {
    CreateCustomTabControl();
    if (!Tabs().empty()) {
      SetActiveTab(0);
      LoadDefaultStatistics();
    } else {
      // With the last tab gone, no tab is active and no run is started.
      SetActiveTab(-1);
    }
  } catch (const std::exception&) {
    // the strip stays as rebuilt
  }
}

void Tf_jzbtongjix::ExportClick() {
  ExportGridToExcel(grid, (sysmain ? sysmain->ledgerBook() : QString()) + QStringLiteral("数据导出"));
}
