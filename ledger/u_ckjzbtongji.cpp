/*
 * Shows money totals of receipts or payments, grouped by one choice from a combo box. Opening the
 * page or pressing search leads to RunStatistics, which rebuilds the two-column grid for the
 * chosen group and then posts the request. The answer arrives in StatisticsReply, which fills that
 * grid or shows a message. The payments_ flag selects the captions, the amount field and the kind
 * of request.
 */
#include "u_ckjzbtongji.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "MySpButton.h"
#include "dialogs.h"
#include "excel_helpers.h"
#include "ledger_stats_logic.h"
#include "u_data.h"

namespace {

QString What(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Besides texts and jump targets, the two variants differ in endMonthEnd, which is set for
// payments only.
StatPageParams ParamsOf(bool payments) {
  StatPageParams p;
  if (!payments) {
    p.caption = QStringLiteral("记账本统计分析");
    p.title = QStringLiteral("收款单统计");
    p.kind = QStringLiteral("ckjzb");
    p.jumps = {{QStringLiteral("btn_qiankuan"), QStringLiteral("客户对账"), 10},
               {QStringLiteral("btn_money"), QStringLiteral("收款管理"), 7},
               {QStringLiteral("btn_cklistf"), QStringLiteral("出库开单"), 9},
               {QStringLiteral("btn_lists"), QStringLiteral("出库明细"), 6}};
    p.statistics = {{QString(), QStringLiteral("出库单统计"), 11}, {QString(), QStringLiteral("收款单统计"), 12}};
  } else {
    p.caption = QStringLiteral("付款单统计分析");
    p.title = QStringLiteral("付款单统计");
    p.kind = QStringLiteral("rkjzb");
    p.endMonthEnd = true;
    p.jumps = {{QStringLiteral("btn_qiankuan"), QStringLiteral("供应商对账"), 14},
               {QStringLiteral("btn_money"), QStringLiteral("付款管理"), 13},
               {QStringLiteral("btn_cklistf"), QStringLiteral("入库开单"), 17},
               {QStringLiteral("btn_lists"), QStringLiteral("入库明细"), 5}};
    p.statistics = {{QString(), QStringLiteral("入库单统计"), 15}, {QString(), QStringLiteral("付款单统计"), 16}};
  }
  return p;
}

}  // namespace

ReceiptStatsPage::ReceiptStatsPage(bool payments, QWidget* owner)
    : StatsPage(ParamsOf(payments), owner), payments_(payments) {
  setObjectName(payments ? QStringLiteral("Tf_rkjzbtongji") : QStringLiteral("Tf_ckjzbtongji"));
  // One fixed grouping instead of the tab strip.
  Panel_TabContainer->hide();
  com_group = new QComboBox(Panel1);
  com_group->setObjectName(QStringLiteral("com_group"));
  for (const ReceiptGroup& g : ReceiptGroups()) com_group->addItem(g.item);
  com_group->setCurrentIndex(0);
  com_group->setFixedSize(150, 34);
  // If the panel has another kind of layout, the cast gives null and the box stays a child of the
  // panel without a layout slot.
  if (auto* l = qobject_cast<QHBoxLayout*>(Panel1->layout())) l->insertWidget(0, com_group);
  // Drops the connections from this button's click to this page before the new one is made;
  // otherwise an earlier handler here would run as well on each click.
  disconnect(btn_search, &QToolButton::clicked, this, nullptr);
  connect(btn_search, &QToolButton::clicked, this, [this] { RunStatistics(edt_search->text()); });
}

// Names both the dataset field and the grid column, so the two must take it from here to stay
// matched.
QString ReceiptStatsPage::moneyField() const {
  return payments_ ? QStringLiteral("fkmoney") : QStringLiteral("skmoney");
}

// The first run uses an empty keyword, whatever the search box holds.
void ReceiptStatsPage::FormShow() {
  try {
    StatsPage::FormShow();  // the book's name and the jump buttons
    RunStatistics(QString());
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("窗体初始化失败：") + What(e));
  }
}

// The list argument is ignored because the grouping comes from the combo box.
void ReceiptStatsPage::RunStatistics(const QStringList&, const QString& keyword) { RunStatistics(keyword); }

// The grid is rebuilt before the request goes out, so old rows are gone even when sending fails.
// In the date format MM is the month; mm would give minutes.
void ReceiptStatsPage::RunStatistics(const QString& keyword) {
  const ReceiptGroup& g = ReceiptGroupAt(com_group->currentIndex());
  BuildResultGrid(g.key, g.title);
  try {
    ReceiptStatRequest r;
    r.key = g.key;
    r.payments = payments_;
    r.sdate = startDate().toString(QStringLiteral("yyyy-MM-dd"));
    r.edate = endDate().toString(QStringLiteral("yyyy-MM-dd"));
    r.keyword = keyword;
    // Without a main object the book and token are sent empty instead of reading through a null
    // pointer.
    r.fjzb = sysmain ? sysmain->kufjzb : QString();
    r.token = sysmain ? sysmain->token : QString();
    PostStatistics(ReceiptStatParams(r));
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("发送网络请求失败：") + What(e));
  }
}

// The dataset is closed before its fields are replaced, and sums stay off until the new columns
// and footer exist. The group key serves as both field and column name.
void ReceiptStatsPage::BuildResultGrid(const QString& key, const QString& title) {
  try {
    dataset->close();
    dataset->clearFields();
    dataset->addField(key, FieldKind::Text, 200);
    dataset->addField(moneyField(), FieldKind::Float);
    grid->setSumsEnabled(false);
    grid->clearColumns();
    grid->addColumn(key, title, 200);
    const int c =
        grid->addColumn(moneyField(), payments_ ? QStringLiteral("付款金额") : QStringLiteral("收款金额"), 150);
    grid->setColumnDisplayFormat(c, QStringLiteral("#0.00"));
    grid->setFooterRowCount(1);
    grid->setColumnFooter(c, 0, GridFooter::sum(QStringLiteral("#0.00")));
    grid->setSumsEnabled(true);
    grid->recalcFooters();
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("创建统计列失败：") + What(e));
  }
}

// Unreadable replies and refusals end here with different messages, leaving the empty grid from
// RunStatistics. Only a reply marked ok reaches FillResultGrid.
void ReceiptStatsPage::StatisticsReply(const QString& reply) {
  StatReply r;
  try {
    r = ReadStatReply(reply);
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("解析统计数据失败：") + What(e));
    return;
  }
  if (!r.ok) {
    ShowError(r.msg);
    return;
  }
  FillResultGrid(r.list);
}

void ReceiptStatsPage::ShowError(const QString& msg) { ShowMessage(this, msg); }

void ReceiptStatsPage::ExportClick() {
  ExportGridToExcel(grid, (sysmain ? sysmain->kufjzb : QString()) + QStringLiteral("数据导出"));
}
