#pragma once
// TF_ckgroup_selector ("出库自定义分组统计设置"): the grouping chooser of the
// outbound statistics page. The user checks and orders grouping fields,
// previews the grouping on the page behind and saves it as a new tab of
// the stock book configuration. The inbound twin (u_rkgroup_selector.h) is
// the same dialog with other parameters.
#include "group_selector.h"

class TF_ckgroup_selector : public GroupSelector {
  Q_OBJECT
 public:
  explicit TF_ckgroup_selector(QWidget* owner = nullptr);
};
