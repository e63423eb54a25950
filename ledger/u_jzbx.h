#pragma once
// Tf_jzbx ("记账管理", page kind 19): the paged list of the general
// ledger's income and expense entries, on the paged list frame, with the
// type filter, the entry editor and the ledger field configuration.
#include "list_page.h"

class QComboBox;

class Tf_jzbx : public PagedListPage {
 public:
  explicit Tf_jzbx(QWidget* owner = nullptr);

 protected:
  void gridDoubleClick() override { EditLedgerEntry(); }

 private:
  void ImportClick();
  void FieldConfigClick();
  void AddLedgerEntry();
  void EditLedgerEntry();
  void DeleteLedgerEntry();
  QComboBox* com_s2z = nullptr;
  TMyspButton* btn_sradd_op_add = nullptr;
  TMyspButton* btn_sradd_op_edit = nullptr;
  TMyspButton* btn_sradd_op_delete = nullptr;
  // The right, then rows loaded, then the owner rule.
  bool RowActionAllowed(const QString& right, const char* refusal);
  void LedgerDeleted(const QString& reply);
};

// The columns of the list from "jzbtitles": "类型", the visible items that
// are fields of the list, "操作员"; the amount column gets the page sum.
// Without items the grid keeps its columns.
void BuildLedgerColumns(DataGrid* grid, const Json& fjzbset);
// Footer row with the amount's sum and "合计" when the amount is shown;
// returns whether the grid has a footer row now.
bool SetupAmountFooter(DataGrid* grid, bool hadFooter);
