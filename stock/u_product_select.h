#pragma once
// TfrmProductSelect ("选择商品"): the product base of the current stock
// book (search, add, edit, delete, export, import) and the picker through
// which note editors take a product (SelectProduct).
#include "stock_base_picker.h"

class TLinkLabel;

class TfrmProductSelect : public StockBasePicker {
  Q_OBJECT
 public:
  explicit TfrmProductSelect(QWidget* owner = nullptr);

  // The products listed; the chosen one is the current record.
  JsonDataSet* products() const { return js_products; }

  // The product fields the picker lists; "txt4".."txt6" never.
  static QStringList ProductFields();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // Controls (objectName = member name).
  DataGrid* gridProducts = nullptr;
  JsonDataSet* js_products = nullptr;
  TMybtnPoP* MybtnPoP1 = nullptr;
  TLinkLabel* lab_spadd = nullptr;
  TLinkLabel* Lab_spimp = nullptr;

  void btnSearchClick();
  void btnSelectClick();
  void MybtnPoP1Items0Click();  // add
  void MybtnPoP1Items1Click();  // edit
  void MybtnPoP1Items2Click();  // delete
  void MybtnPoP1Items3Click();  // export
  void MybtnPoP1Items4Click();  // import
  void BuildProductColumns();
  void LoadProducts(const QString& text);
  void ListReply(const QString& reply);
  void DeleteReply(const QString& reply);
};

using Tf_product_select = TfrmProductSelect;

// Shows the picker modally; true when a product was chosen (the current
// record of products()).
bool SelectProduct(TfrmProductSelect* picker);
