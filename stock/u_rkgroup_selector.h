#pragma once
// TF_rkgroup_selector ("入库自定义分组统计设置"): the inbound statistics
// page's grouping chooser, offering the inbound note header fields.
#include "u_ckgroup_selector.h"

class TF_rkgroup_selector : public GroupSelector {
  Q_OBJECT
 public:
  explicit TF_rkgroup_selector(QWidget* owner = nullptr);
};
