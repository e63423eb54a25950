/*
 * Sets up the shared receipt editor for supplier payments. The form gets the address of rkjzbs2z
 * instead of its value, so a type assigned later can still be read.
 */
#include "u_rkjzbedit.h"

QString rkjzbs2z;

namespace {
// Uses the same "cgfk" key as the form's type below.
void PaymentTemplateSaved(const char* utf8) { StoreReceiptTemplate(QStringLiteral("cgfk"), utf8); }

ReceiptEditorKind PaymentKind() {
  return {
      .formCaption = QStringLiteral("付款单开单"),
      .newSuffix = QStringLiteral("-采购付款"),
      .numberCaption = QStringLiteral("付款单号"),
      .companyCaption = QStringLiteral("供应商"),
      .type = QStringLiteral("cgfk"),
      .typeGlobal = &rkjzbs2z,
      .designRefusal = QStringLiteral("请填写付款单数据后再进行模板设计"),
      .paymentReading = true,
      .templateSaved = PaymentTemplateSaved,
      .formHeight = 743,
      .companyKind = QStringLiteral("rk"),
  };
}
}  // namespace

Tf_rkjzbedit::Tf_rkjzbedit(QWidget* owner) : ReceiptEditorForm(PaymentKind(), owner) {
  setObjectName(QStringLiteral("Tf_rkjzbedit"));
}
