/*
 * Configures the shared receipt list page for payments: what sets this page apart is data in one
 * ReceiptListKind, which the constructor hands to ReceiptListPage.
 */
#include "u_rkjzblist.h"

#include "u_rkjzbedit.h"

namespace {
ReceiptListKind PaymentsKind() {
  // typeGlobal takes the address of rkjzbs2z, so the kind refers to the variable itself and not to
  // a copy.
  return {
      .className = QStringLiteral("Tf_rkjzblist"),
      .title = QStringLiteral("付款管理"),
      .type = QStringLiteral("cgfk"),
      .typeTexts = {{QStringLiteral("cgfk"), QStringLiteral("采购付款")},
                    {QStringLiteral("xszc"), QStringLiteral("采购退款")}},
      .name = QStringLiteral("rkjzblist"),
      .sheetName = QStringLiteral("付款单"),
      .typeGlobal = &rkjzbs2z,
      .newEditor = [](QWidget* owner) -> ReceiptEditorForm* { return new Tf_rkjzbedit(owner); },
      .jumps = {{"btn_qiankuan", QStringLiteral("供应商对账"), 14},
                {"btn_money", QStringLiteral("入库开单"), 17},
                {"btn_lists", QStringLiteral("入库明细"), 5}},
      .stats = {{QStringLiteral("入库单统计"), 15}, {QStringLiteral("付款单统计"), 16}},
  };
}
}  // namespace

Tf_rkjzblist::Tf_rkjzblist(QWidget* owner) : ReceiptListPage(PaymentsKind(), owner) {}
