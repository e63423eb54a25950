#include "u_rkgroup_selector.h"

TF_rkgroup_selector::TF_rkgroup_selector(QWidget* owner)
    : StockGroupSelector({QStringLiteral("入库自定义分组统计设置"), QStringLiteral("rktitles"),
                          QStringLiteral("Tf_rktongji"), QStringLiteral("tongjirk"), QPoint(32, 19), QPoint(136, 16),
                          QRect(24, 56, 568, 480), QSize(400, 400)},
                         owner) {
  setObjectName(QStringLiteral("TF_rkgroup_selector"));
}
