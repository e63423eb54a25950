#include "u_rkjzbedit.h"

QString rkjzbs2z;

namespace {
void PaymentTemplateSaved(const char* utf8) { StoreReceiptTemplate(QStringLiteral("cgfk"), utf8); }

ReceiptEditorKind PaymentKind() {
  return {QStringLiteral("付款单开单"), QStringLiteral("-采购付款"), QStringLiteral("付款单号"), QStringLiteral("供应商"),
          QStringLiteral("cgfk"),      &rkjzbs2z, QStringLiteral("请填写付款单数据后再进行模板设计"), true,
          PaymentTemplateSaved,        743,
          QStringLiteral("rk")};
}
}  // namespace

Tf_rkjzbedit::Tf_rkjzbedit(QWidget* owner) : ReceiptEditorForm(PaymentKind(), owner) {
  setObjectName(QStringLiteral("Tf_rkjzbedit"));
}
