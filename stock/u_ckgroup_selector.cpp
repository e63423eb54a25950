/*
 * Configures the shared grouping dialog for outbound statistics: fields are offered from
 * "stitles", and the page class and tab list name the same Tf_cktongji and "tongjick" that the
 * statistics page uses.
 */
#include "u_ckgroup_selector.h"

TF_ckgroup_selector::TF_ckgroup_selector(QWidget* owner)
    : GroupSelector({.caption = QStringLiteral("出库自定义分组统计设置"),
                     .offeredKey = QStringLiteral("stitles"),
                     .pageClass = QStringLiteral("Tf_cktongji"),
                     .tabList = QStringLiteral("tongjick"),
                     .labelPos = QPoint(24, 24),
                     .editPos = QPoint(128, 32),
                     .groupBox = QRect(24, 80, 568, 456),
                     .checkList = QSize(400, 360)},
                    owner) {
  setObjectName(QStringLiteral("TF_ckgroup_selector"));
}
