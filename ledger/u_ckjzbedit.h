#pragma once
// Tf_ckjzbedit ("记账本开单"): a receipt from a customer ("xssr") of the
// current stock book, opened from the outbound note list, the customer
// arrears and the receipt list.
#include "receipt_editor_form.h"

// The type handed over by the receipt list: empty for a new entry, the
// row's "f27" for a change. The template follows the editor's own kind.
extern QString ckjzbs2z;

class Tf_ckjzbedit : public ReceiptEditorForm {
 public:
  explicit Tf_ckjzbedit(QWidget* owner = nullptr);
};
