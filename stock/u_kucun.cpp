/*
 * Shows stock totals per product group for a chosen period. A page show rebuilds the grid columns
 * from sysmain->fkuset and then asks for the "quanbu" period; the period buttons and menu entries
 * enter through the same RunStock. From there control passes to RequestStock, which resets the
 * dataset fields and posts, and the answer returns through StockReply into LoadStockRows. Columns
 * and requested group fields both derive from fkuset, so after a configuration change the columns
 * must be rebuilt before the next request.
 */
#include "u_kucun.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QShowEvent>
#include <QVBoxLayout>

#include "dialog_place.h"
#include "MySpButton.h"
#include "MybtnPoP.h"
#include "api_reply.h"
#include "dialogs.h"
#include "editor_guards.h"
#include "excel_helpers.h"
#include "grid_helpers.h"
#include "stats_bars.h"
#include "stock_stats_logic.h"
#include "u_data.h"
#include "u_main.h"

namespace {

QString What(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Loading and saving the grid layout must use the same section, or a saved layout would not be
// found again.
const char* kLayoutSection = "gridset";

}  // namespace

// Builds the two bars, the menu and the grid and wires them. Nothing is requested here; the first
// totals wait for showEvent.
Tf_kucun::Tf_kucun(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("Tf_kucun"));
  setWindowTitle(QStringLiteral("库存统计"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  QHBoxLayout* tl = nullptr;
  pnl_title = StatsBar(this, QStringLiteral("pnl_title"), &tl, 52);
  const TitleLabels labels = AddTitleLabels(pnl_title, tl, QStringLiteral("库存统计"));
  lab_zt = labels.zt;
  lab_fg = labels.fg;
  lab_title = labels.title;
  // The last argument is the page to jump to: 17 and 5 are the page kinds of Tf_rklistf and
  // Tf_rklists.
  btn_tongji = AddJumpButton(pnl_title, tl, QStringLiteral("btn_tongji"), QStringLiteral("出库开单"), 9);
  btn_qiankuan = AddJumpButton(pnl_title, tl, QStringLiteral("btn_qiankuan"), QStringLiteral("出库明细"), 6);
  btn_money = AddJumpButton(pnl_title, tl, QStringLiteral("btn_money"), QStringLiteral("入库开单"), 17);
  btn_lists = AddJumpButton(pnl_title, tl, QStringLiteral("btn_lists"), QStringLiteral("入库明细"), 5);
  root->addWidget(pnl_title);

  QHBoxLayout* pl = nullptr;
  Panel1 = StatsBar(this, QStringLiteral("Panel1"), &pl, 48);
  btn_field_config =
      NewButton(Panel1, ButtonKind::StatsBar, QStringLiteral("btn_field_config"), QStringLiteral("统计字段配置"), 120);
  day_btn = NewButton(Panel1, ButtonKind::StatsBar, QStringLiteral("day_btn"), QStringLiteral("今日出入库统计"), 140);
  month_btn =
      NewButton(Panel1, ButtonKind::StatsBar, QStringLiteral("month_btn"), QStringLiteral("本月出入库统计"), 140);
  year_btn = NewButton(Panel1, ButtonKind::StatsBar, QStringLiteral("year_btn"), QStringLiteral("本年出入库统计"), 140);
  btn_all = NewButton(Panel1, ButtonKind::StatsBar, QStringLiteral("btn_all"), QStringLiteral("总出入库统计"), 130);
  btn_more = NewButton(Panel1, ButtonKind::StatsBar, QStringLiteral("btn_more"), QStringLiteral("更多"));
  for (TMyspButton* b : {btn_field_config, day_btn, month_btn, year_btn, btn_all, btn_more}) pl->addWidget(b);
  pl->addStretch(1);
  mmore = new TMybtnPoP(this);
  mmore->setObjectName(QStringLiteral("mmore"));
  mmore->addItem(QStringLiteral("保存表格布局"), [this](TMybtnPoP*) { mmoreItems0Click(); });
  mmore->addItem(QStringLiteral("导出Excel表格"), [this](TMybtnPoP*) { mmoreItems1Click(); });
  mmore->addItem(QStringLiteral("昨日出入库统计"), [this](TMybtnPoP*) { RunStock(QStringLiteral("zuori")); });
  mmore->addItem(QStringLiteral("上月出入库统计"), [this](TMybtnPoP*) { RunStock(QStringLiteral("shangyue")); });
  mmore->addItem(QStringLiteral("去年出入库统计"), [this](TMybtnPoP*) { RunStock(QStringLiteral("qunian")); });
  mmore->setButton(btn_more);
  root->addWidget(Panel1);

  js_kucun = new JsonDataSet(this);
  js_kucun->setObjectName(QStringLiteral("js_kucun"));
  grid_kucun = new DataGrid(this);
  grid_kucun->setObjectName(QStringLiteral("grid_kucun"));
  grid_kucun->setDataSet(js_kucun);
  grid_kucun->setReadOnly(true);
  grid_kucun->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_kucun->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_kucun->verticalHeader()->setDefaultSectionSize(33);
  root->addWidget(grid_kucun, 1);

  connect(day_btn, &QToolButton::clicked, this, [this] { RunStock(QStringLiteral("jinri")); });
  connect(month_btn, &QToolButton::clicked, this, [this] { RunStock(QStringLiteral("benyue")); });
  connect(year_btn, &QToolButton::clicked, this, [this] { RunStock(QStringLiteral("bennian")); });
  connect(btn_all, &QToolButton::clicked, this, [this] { RunStock(QStringLiteral("quanbu")); });
  connect(btn_field_config, &QToolButton::clicked, this, [this] { btn_field_configClick(); });
  setStyleSheet(QStringLiteral("#pnl_title, #Panel1 { background: #FFFFFF; }"));
  AddDropShadow(this);
}

void Tf_kucun::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A spontaneous show comes from the window system, for example when a minimised window is
  // restored. Skipping it keeps the period the user picked instead of falling back to "quanbu".
  if (!e->spontaneous()) FormShow();
}

void Tf_kucun::FormShow() {
  lab_zt->setText(sysmain ? sysmain->kufname : QString());
  // The columns must exist before RunStock, which finds three of them by field name to set their
  // titles.
  BuildStockColumns();
  RunStock(QStringLiteral("quanbu"));
}

void Tf_kucun::BuildStockColumns() {
  // This runs again on later shows and after a configuration save, so the old columns go first.
  // The saved layout is applied last, once the columns it describes are present.
  grid_kucun->clearColumns();
  for (const DataGridColumn& c : StockColumns(sysmain ? &sysmain->fkuset : nullptr)) grid_kucun->addColumn(c);
  GridLayoutIni(grid_kucun, QLatin1String(kLayoutSection), true);
}

// One key drives both the headings and the posted period, so the two cannot drift apart. For
// example "jinri" picks the titles for today's in, out and rest columns and is then sent to the
// service.
void Tf_kucun::RunStock(const QString& key) {
  const StockTitles t = StockTitlesFor(key);
  grid_kucun->setColumnTitle(grid_kucun->findColumn(QStringLiteral("sumrk")), t.in);
  grid_kucun->setColumnTitle(grid_kucun->findColumn(QStringLiteral("sumck")), t.out);
  grid_kucun->setColumnTitle(grid_kucun->findColumn(QStringLiteral("sumyu")), t.rest);
  RequestStock(key);
}

void Tf_kucun::RequestStock(const QString& key) {
  // The group fields depend on the configuration, which may have changed since the last request,
  // so the field list is declared anew each time.
  js_kucun->close();
  js_kucun->clearFields();
  for (const char* f : {"txt1", "sumrk", "sumck", "sumyu"}) js_kucun->addField(QLatin1String(f), FieldKind::Text, 200);
  const QStringList names = StockGroupNames(sysmain ? sysmain->fkuset : Json());
  // "txt1" is declared above and may also be among the group names; the test keeps it from being
  // added twice. With names txt1 and txt2 the fields end up as txt1, sumrk, sumck, sumyu, txt2.
  for (const QString& n : names)
    if (js_kucun->fieldIndex(n) < 0) js_kucun->addField(n, FieldKind::Text, 200);
  const QString t = ApiTimestamp();
  QStringList params =
      StockParams(sysmain ? sysmain->kufjzb : QString(), sysmain ? sysmain->token : QString(), key, t, names);
  lastRequest_ = params;
  // Relies on StockParams placing "t=" fifth; another order there would remove the wrong entry
  // here. Only the copy is shortened, params is posted whole.
  lastRequest_.removeAt(4);  // "t="
  PostApi(params, this, [this](const QString& reply) { StockReply(reply); });
}

// Errors end in two ways. A null from dataOrShowServiceMsg returns without a further message,
// while a reply that is no object, or data without "list", throws and is reported by the catch. In
// both cases the dataset stays as RequestStock left it, without rows.
void Tf_kucun::StockReply(const QString& reply) {
  try {
    const ApiReply checked = ApiReply::read(reply);
    if (!checked.isObject()) throw std::runtime_error("reply is not a JSON object");
    const Json* data = checked.dataOrShowServiceMsg(this);
    if (!data) return;
    LoadStockRows(data->at("list"));
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("获取库存数据失败：") + What(e));
  }
}

void Tf_kucun::LoadStockRows(const Json& list) {
  js_kucun->close();
  const Json rows = StockRowsOf(list);
  // An empty result leaves the dataset closed, because record 0 can only be made current when
  // there is a row.
  if (!rows.empty()) {
    js_kucun->loadJsonArray(rows);
    js_kucun->setRecNo(0);
  }
}

void Tf_kucun::mmoreItems0Click() {
  ShowMessage(this, QStringLiteral("1、表格上的标题栏可以拉宽和拉窄调\n\r2、按住表格上的标题，可以拖动位置"));
  // The last argument chooses the direction: false writes the grid's present layout, true in
  // BuildStockColumns reads it back.
  if (!GridLayoutIni(grid_kucun, QLatin1String(kLayoutSection), false)) {
    ShowMessage(this, QStringLiteral("表格布局保存失败"), QString(), MsgKind::Warning);
    return;
  }
  ShowMessage(this, QStringLiteral("表格布局保存成功"));
}

void Tf_kucun::mmoreItems1Click() { ExportGridToExcel(grid_kucun, QStringLiteral("库存统计")); }

// Lets the user tick the stock columns and saves the choice. Without a configuration object the
// dialog still opens, with an empty list, and accepting it changes nothing.
void Tf_kucun::btn_field_configClick() {
  std::vector<CheckLine> lines;
  const bool hasConfig = sysmain && sysmain->fkuset.is_object();
  if (hasConfig) {
    try {
      lines = StockFieldLines(sysmain->fkuset);
    } catch (const std::exception&) {
      ShowMessage(this, QStringLiteral("读取字段配置失败"));
      return;
    }
  }
  // The dialog lives on the stack until this method returns, so the list and its items can still
  // be read after RunModal.
  QDialog dlg(this);
  dlg.setObjectName(QStringLiteral("dlg_kucun_fields"));
  dlg.setWindowTitle(QStringLiteral("库存统计字段配置"));
  dlg.setFixedSize(300, 400);
  auto* lay = new QVBoxLayout(&dlg);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* list = new QListWidget(&dlg);
  list->setObjectName(QStringLiteral("lst_fields"));
  for (const CheckLine& l : lines) {
    auto* it = new QListWidgetItem(l.text, list);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    it->setCheckState(l.checked ? Qt::Checked : Qt::Unchecked);
  }
  lay->addWidget(list, 1);
  auto* bottom = new QWidget(&dlg);
  bottom->setFixedHeight(50);
  auto* ok = NewButton(bottom, ButtonKind::StatsBar, QStringLiteral("btn_ok"), QStringLiteral("确定"));
  ok->move(50, 10);
  auto* cancel = NewButton(bottom, ButtonKind::StatsBar, QStringLiteral("btn_cancel"), QStringLiteral("取消"));
  cancel->move(150, 10);
  connect(ok, &QToolButton::clicked, &dlg, &QDialog::accept);
  connect(cancel, &QToolButton::clicked, &dlg, &QDialog::reject);
  lay->addWidget(bottom);
  const int r = RunModal(&dlg);
  if (r != QDialog::Accepted || !hasConfig) return;
  try {
    // The lines go back in the order they were listed, each with its text and its present mark,
    // including the unticked ones.
    std::vector<CheckLine> chosen;
    for (int i = 0; i < list->count(); ++i)
      chosen.push_back({list->item(i)->text(), list->item(i)->checkState() == Qt::Checked});
    // Copied before ApplyStockFieldLines changes fkuset in place; taken later, the copy would
    // already hold the new marks and could not restore the old ones.
    const Json before = sysmain->fkuset;
    ApplyStockFieldLines(sysmain->fkuset, chosen);
    // A refusal puts the marks back to what the service keeps.
    PostConfigChange(
        ConfigSaveParams(sysmain->fkuset, sysmain->kufjzb, sysmain->token, ApiTimestamp(), 2), &sysmain->fkuset, before,
        [] { return sysmain->kufjzb; }, this,
        [this](bool saved) {
          // After a refusal the grid keeps its columns and period. After a save the grouping may
          // differ, so the columns are rebuilt and the totals requested again, going back to
          // "quanbu" whatever period was shown.
          if (!saved) return;
          BuildStockColumns();
          RunStock(QStringLiteral("quanbu"));
        },
        QStringLiteral("保存字段配置失败："));
  } catch (const std::exception&) {
    ShowMessage(this, QStringLiteral("保存字段配置失败"));
  }
}
