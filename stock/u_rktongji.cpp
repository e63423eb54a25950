/*
 * Supplies the shared statistics page with its inbound settings.
 */
#include "u_rktongji.h"

#include "u_rkgroup_selector.h"

// The number closing each jump and statistics entry is a page kind, such as 14 for supplier
// arrears and 15 for this page. tabList has to match the one in TF_rkgroup_selector, or chooser
// and page would work on different lists.
Tf_rktongji::Tf_rktongji(QWidget* owner)
    : StatsPage(
          {.caption = QStringLiteral("入库统计分析"),
           .title = QStringLiteral("入库单统计"),
           .tabList = QStringLiteral("tongjirk"),
           .kind = QStringLiteral("rk"),
           .endMonthEnd = true,
           .guardedReply = true,
           .jumps = {{QStringLiteral("btn_qiankuan"), QStringLiteral("供应商对账"), 14},
                     {QStringLiteral("btn_money"), QStringLiteral("付款管理"), 13},
                     {QStringLiteral("btn_cklistf"), QStringLiteral("入库开单"), 17},
                     {QStringLiteral("btn_lists"), QStringLiteral("入库明细"), 5}},
           .statistics = {{QString(), QStringLiteral("入库单统计"), 15}, {QString(), QStringLiteral("付款单统计"), 16}},
           .exportName = QStringLiteral("入库统计分析表"),
           .settingsItem = true,
           .newSelector = [](QWidget* o) -> GroupSelector* { return new TF_rkgroup_selector(o); }},
          owner) {
  setObjectName(QStringLiteral("Tf_rktongji"));
}
