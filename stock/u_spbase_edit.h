#pragma once
// TF_spbase_edit: adds a product to the stock book's product base or
// changes one; its inputs follow "stitles", the two prices always.
#include "stock_base_editor.h"

class TF_spbase_edit : public StockBaseEditor {
  Q_OBJECT
 public:
  explicit TF_spbase_edit(QWidget* owner = nullptr);

  // The product inputs and the prices, in panel order.
  static QStringList ProductInputs();
  // "jdata": every input, prices "0" when blank.
  Json BuildJdata() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void loadRecord() override;

 private:
  void LayoutProductInputs();
  void btn_okClick() override;
  void LoadReply(const QString& reply);
  void SaveReply(const QString& reply);
};
