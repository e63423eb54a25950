#pragma once
// Tf_rkjzbedit ("付款单开单"): a payment to a supplier ("cgfk") of the
// current stock book, opened from the supplier arrears and the payment list.
#include "receipt_editor_form.h"

// The type handed over by the payment list (see ckjzbs2z).
extern QString rkjzbs2z;

class Tf_rkjzbedit : public ReceiptEditorForm {
 public:
  explicit Tf_rkjzbedit(QWidget* owner = nullptr);
};
