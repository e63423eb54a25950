/*
 * Describes the receipt list as data and passes it to ReceiptListPage, which holds all the
 * behaviour.
 */
#include "u_ckjzblist.h"

#include "u_ckjzbedit.h"

namespace {
// typeGlobal and newEditor belong together: the list writes the type into ckjzbs2z just before it
// creates a Tf_ckjzbedit. Designated initializers must keep the declaration order of the struct.
ReceiptListKind ReceiptsKind() {
  return {
      .className = QStringLiteral("Tf_ckjzblist"),
      .title = QStringLiteral("收款管理"),
      .type = QStringLiteral("xssr"),
      .typeTexts = {{QStringLiteral("xssr"), QStringLiteral("销售收入")},
                    {QStringLiteral("xszc"), QStringLiteral("销售支出")}},
      .name = QStringLiteral("ckjzblist"),
      .sheetName = QStringLiteral("记账本"),
      .typeGlobal = &ckjzbs2z,
      .newEditor = [](QWidget* owner) -> ReceiptEditorForm* { return new Tf_ckjzbedit(owner); },
      .jumps = {{"btn_qiankuan", QStringLiteral("客户对账"), 10},
                {"btn_money", QStringLiteral("出库开单"), 9},
                {"btn_lists", QStringLiteral("出库明细"), 6}},
      .stats = {{QStringLiteral("出库单统计"), 11}, {QStringLiteral("收款单统计"), 12}},
  };
}
}  // namespace

Tf_ckjzblist::Tf_ckjzblist(QWidget* owner) : ReceiptListPage(ReceiptsKind(), owner) {}
