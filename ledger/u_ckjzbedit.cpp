/*
 * Supplies the receipt settings for the shared editor form, which does all the work; the class
 * adds only its object name.
 */
#include "u_ckjzbedit.h"

QString ckjzbs2z;

namespace {
// templateSaved is a plain function pointer and cannot capture anything, so the type is fixed
// here.
void ReceiptTemplateSaved(const char* utf8) { StoreReceiptTemplate(QStringLiteral("xssr"), utf8); }

ReceiptEditorKind ReceiptKind() {
  return {
      .formCaption = QStringLiteral("记账本开单"),
      .newSuffix = QStringLiteral("-销售收款"),
      .numberCaption = QStringLiteral("收款单号"),
      .companyCaption = QStringLiteral("客户名称"),
      .type = QStringLiteral("xssr"),
      .typeGlobal = &ckjzbs2z,
      .designRefusal = QStringLiteral("请填写记账本数据后再进行模板设计"),
      .paymentReading = false,
      .templateSaved = ReceiptTemplateSaved,
      .formHeight = 738,
      .companyKind = QStringLiteral("ck"),
  };
}
}  // namespace

Tf_ckjzbedit::Tf_ckjzbedit(QWidget* owner) : ReceiptEditorForm(ReceiptKind(), owner) {
  setObjectName(QStringLiteral("Tf_ckjzbedit"));
}
