#pragma once
// TF_group_selector ("记账本自定义分组统计设置"): the grouping chooser of the
// ledger statistics page. The stock chooser's dialog on the ledger book
// configuration ("jzbtitles" offered, "tongjijzb" saved, "ftype=fjzbset").
#include "u_ckgroup_selector.h"

class TF_group_selector : public StockGroupSelector {
  Q_OBJECT
 public:
  explicit TF_group_selector(QWidget* owner = nullptr);

 private:
  QLabel* GroupLabel = nullptr;
  QLabel* InfoLabel = nullptr;
};
