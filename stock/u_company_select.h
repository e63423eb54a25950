#pragma once
// Tf_company_select: the customers ("ck") or suppliers ("rk") of the
// current stock book (search, add, edit, delete, export, import) and the
// picker SelectCompany through which editors take a counterpart.
#include "stock_base_picker.h"

class TLinkLabel;

class Tf_company_select : public StockBasePicker {
  Q_OBJECT
 public:
  // kind: "ck" customers or "rk" suppliers; empty: billkind (the note
  // editors' page).
  explicit Tf_company_select(QWidget* owner = nullptr, const QString& kind = QString());

  const QString Kind;

  QString SearchText;    // set by the opener: the first search
  QString SelectedId;    // the chosen company's "id"
  QString SelectedName;  // its "f2"

  // The companies listed; the chosen one is the current record.
  JsonDataSet* companies() const { return js_companies; }

  static QStringList CompanyFields();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // Controls (objectName = member name).
  DataGrid* gridCompanies = nullptr;
  JsonDataSet* js_companies = nullptr;
  TMybtnPoP* mmore = nullptr;
  TLinkLabel* Label1 = nullptr;

  void btnSearchClick();
  void btnSelectClick();
  void mmoreItems0Click();  // add
  void mmoreItems1Click();  // edit
  void mmoreItems2Click();  // delete
  void mmoreItems3Click();  // export
  void mmoreItems4Click();  // import
  void BuildCompanyColumns();
  void LoadCompanies(const QString& text);
  void ListReply(const QString& reply);
  void DeleteReply(const QString& reply);
  void EditCompany(int mode, const QString& id);
};

// Shows the picker modally; true when a company was chosen.
bool SelectCompany(Tf_company_select* picker);
