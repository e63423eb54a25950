#pragma once
// Tf_rkjzblist ("付款管理", page kind 13): the payments ("cgfk") of the
// current stock book.
#include "receipt_list_page.h"

class Tf_rkjzblist : public ReceiptListPage {
 public:
  explicit Tf_rkjzblist(QWidget* owner = nullptr);
};
