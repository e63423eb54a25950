#pragma once
// Tf_rkqiankuan ("供应商对账", page kind 14): supplier arrears.
#include "arrears_page.h"

class Tf_rkqiankuan : public ArrearsPage {
  Q_OBJECT
 public:
  explicit Tf_rkqiankuan(QWidget* owner = nullptr) : ArrearsPage(ArrearsKind::suppliers(), owner) {
    setObjectName(QStringLiteral("Tf_rkqiankuan"));
  }
};
