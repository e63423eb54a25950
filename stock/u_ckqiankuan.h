#pragma once
// Tf_ckqiankuan ("客户对账", page kind 10): customer arrears.
#include "arrears_page.h"

class Tf_ckqiankuan : public ArrearsPage {
  Q_OBJECT
 public:
  explicit Tf_ckqiankuan(QWidget* owner = nullptr) : ArrearsPage(ArrearsKind::customers(), owner) {
    setObjectName(QStringLiteral("Tf_ckqiankuan"));
  }
};
