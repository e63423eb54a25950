#pragma once
// Tf_rkjzbtongji ("付款单统计", page kind 16): the payments twin of the
// receipts statistics (u_ckjzbtongji.h).
#include "u_ckjzbtongji.h"

class Tf_rkjzbtongji : public ReceiptStatsPage {
  Q_OBJECT
 public:
  explicit Tf_rkjzbtongji(QWidget* owner = nullptr) : ReceiptStatsPage(true, owner) {}
};
