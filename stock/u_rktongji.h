#pragma once
// Tf_rktongji ("入库统计分析", page kind 15): the inbound statistics page,
// the outbound page's twin over "tongjirk".
#include "u_cktongji.h"

class Tf_rktongji : public StatsPage {
  Q_OBJECT
 public:
  explicit Tf_rktongji(QWidget* owner = nullptr);
};
