/*
 * Sets up the shared grouping chooser for inbound notes: the fields offered come from "rktitles",
 * and "tongjirk" is the same tab list that Tf_rktongji gives its page.
 */
#include "u_rkgroup_selector.h"

TF_rkgroup_selector::TF_rkgroup_selector(QWidget* owner)
    : GroupSelector({.caption = QStringLiteral("入库自定义分组统计设置"),
                     .offeredKey = QStringLiteral("rktitles"),
                     .pageClass = QStringLiteral("Tf_rktongji"),
                     .tabList = QStringLiteral("tongjirk"),
                     .labelPos = QPoint(32, 19),
                     .editPos = QPoint(136, 16),
                     .groupBox = QRect(24, 56, 568, 480),
                     .checkList = QSize(400, 400)},
                    owner) {
  setObjectName(QStringLiteral("TF_rkgroup_selector"));
}
