#pragma once
// Tf_ckjzblist ("收款管理", page kind 7): the receipts ("xssr") of the
// current stock book.
#include "receipt_list_page.h"

class Tf_ckjzblist : public ReceiptListPage {
 public:
  explicit Tf_ckjzblist(QWidget* owner = nullptr);
};
