#pragma once
// Tf_cktongji ("出库统计分析", page kind 11): totals the outbound notes of a
// date range by the user's groupings. Each grouping is a tab of the stock
// book configuration ("tongjick"); clicking a tab runs it on the service
// and shows one row per group with the total quantity and amount.
// "+自定义统计" adds a tab through the grouping chooser, "×" deletes one.
// The inbound twin Tf_rktongji (u_rktongji.h) is the same page with the
// parameters of StatPageParams.
#include "stats_page.h"

class Tf_cktongji : public StatsPage {
  Q_OBJECT
 public:
  explicit Tf_cktongji(QWidget* owner = nullptr);
};
