#pragma once
// TF_group_selector ("记账本自定义分组统计设置"): the grouping chooser of the
// ledger statistics page: GroupSelector on the ledger book
// configuration ("jzbtitles" offered, "tongjijzb" saved, "ftype=fjzbset").
#include "group_selector.h"

class TF_group_selector : public GroupSelector {
  Q_OBJECT
 public:
  explicit TF_group_selector(QWidget* owner = nullptr);

 private:
  QLabel* GroupLabel = nullptr;
  QLabel* InfoLabel = nullptr;
};
