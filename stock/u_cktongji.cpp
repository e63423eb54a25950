/*
 * Configures the shared statistics page for outbound notes, with its captions, jump buttons and
 * export name. Jumps and statistics entries end in the page kind they lead to, such as 10 for
 * Tf_ckqiankuan. The tab list "tongjick" must match the one in TF_ckgroup_selector, which
 * newSelector creates for this page.
 */
#include "u_cktongji.h"

#include "u_ckgroup_selector.h"

Tf_cktongji::Tf_cktongji(QWidget* owner)
    : StatsPage(
          {.caption = QStringLiteral("出库统计分析"),
           .title = QStringLiteral("出库单统计"),
           .tabList = QStringLiteral("tongjick"),
           .kind = QStringLiteral("ck"),
           .endMonthEnd = false,
           .guardedReply = false,
           .jumps = {{QStringLiteral("btn_qiankuan"), QStringLiteral("客户对账"), 10},
                     {QStringLiteral("btn_money"), QStringLiteral("收款管理"), 7},
                     {QStringLiteral("btn_cklistf"), QStringLiteral("出库开单"), 9},
                     {QStringLiteral("btn_lists"), QStringLiteral("出库明细"), 6}},
           .statistics = {{QString(), QStringLiteral("出库单统计"), 11}, {QString(), QStringLiteral("收款单统计"), 12}},
           .exportName = QStringLiteral("统计分析表"),
           .settingsItem = false,
           .newSelector = [](QWidget* o) -> GroupSelector* { return new TF_ckgroup_selector(o); }},
          owner) {
  setObjectName(QStringLiteral("Tf_cktongji"));
}
