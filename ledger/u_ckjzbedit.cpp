#include "u_ckjzbedit.h"

QString ckjzbs2z;

namespace {
void ReceiptTemplateSaved(const char* utf8) { StoreReceiptTemplate(QStringLiteral("xssr"), utf8); }

ReceiptEditorKind ReceiptKind() {
  return {QStringLiteral("记账本开单"), QStringLiteral("-销售收款"), QStringLiteral("收款单号"), QStringLiteral("客户名称"),
          QStringLiteral("xssr"),      &ckjzbs2z, QStringLiteral("请填写记账本数据后再进行模板设计"), false,
          ReceiptTemplateSaved,        738,
          QStringLiteral("ck")};
}
}  // namespace

Tf_ckjzbedit::Tf_ckjzbedit(QWidget* owner) : ReceiptEditorForm(ReceiptKind(), owner) {
  setObjectName(QStringLiteral("Tf_ckjzbedit"));
}
