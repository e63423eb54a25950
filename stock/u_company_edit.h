#pragma once
// TF_company_edit: adds a customer ("ck") or supplier ("rk") to the stock
// book's company base or changes one; its inputs follow the header list of
// the kind in use.
#include "stock_base_editor.h"

class TF_company_edit : public StockBaseEditor {
  Q_OBJECT
 public:
  // kind: "ck" customers or "rk" suppliers; empty: billkind.
  explicit TF_company_edit(QWidget* owner = nullptr, const QString& kind = QString());

  const QString Kind;

  static QStringList CompanyInputs();  // "f1" ... "f16"
  // "jdata": the shown inputs only, as typed.
  Json BuildJdata() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void loadRecord() override;

 private:
  void LayoutCompanyInputs();
  void btn_okClick() override;
  void LoadReply(const QString& reply);
  void SaveReply(const QString& reply);
};
