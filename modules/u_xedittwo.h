#pragma once
// Tf_xedittwo: the editor of one bill of a master/detail module (21
// header slots and the detail grid GM of 21 columns) and, with
// "开启自定义模式", the in-place designer of the module's layout. The
// header, the designer and the save/print road are ModuleEditorBase's;
// this class adds the detail grid, its formulas and totals, the detail
// quick input and the column pop-up.
//
// The opener sets Tsysmain.curmodule and editid (empty: a new bill), creates
// the editor (for an existing bill it fills edt_f1..edt_f21; the rows are
// loaded by the editor) and runs it modally. mobsaved is "1" after a
// successful layout save.
#include <array>

#include "module_editor.h"

// Unit state shared by every master/detail editor of the run.
namespace xedittwo {
extern QString twomobcacheid;
extern Json twomobcache;  // "data" of the cached module; null when empty
extern QString twomobprint;
extern bool edittwoalive;
modprint::UnitLibrary& PrintLibrary();
void ClearModuleCache();
void TemplateSaved(const char* utf8);   // the unit's SetInit save callback
modrec::SlotLayout BuiltInSlot(int n);  // 1..21
}  // namespace xedittwo

class Tf_xedittwo : public ModuleEditorBase {
  Q_OBJECT
 public:
  explicit Tf_xedittwo(QWidget* owner = nullptr);

  static constexpr int kSlots = modrec::kTwoTableSlots;
  static constexpr int kCols = modrec::kDetailColumns;
  static bool IsLineSlot(int n) { return n >= 2 && n <= 20; }

  QString BillDetailRows() const;  // "jdatas"

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  QWidget* detailArea() override { return gridPanel_; }
  void addDesignTabs(QTabWidget* pages) override;
  QStringList loadParams() const override;
  void applyDetail(const modrec::ModuleRecord& rec, const Json& data, int gridHeight) override;
  bool checkDetail() override;
  QStringList saveExtra() const override;
  bool detailPrintData(QString& out) override;
  void writeDetailLayout() override;
  int gridHeight() const override;
  void hidePopups() override;

 private:
  void gridQuickInput(int col, int row);  // Enter in the detail grid
  void sel_gridClick(int row);
  void x_s1ButtonClick(int n);
  // Moves the column keyed `key` to position `to` (the order field).
  void moveColumn(const QString& key, int to);
  void buildGrid();
  void buildColumnPopup();
  void detailQuickReply(const QString& reply);
  void cellEdited(int col, int row);
  void recomputeRow(int row, const QList<int>& changed);
  void updateTotals();
  void columnPopupChanged();
  Json* popSlotObject();

  std::array<QCheckBox*, kCols + 1> cks_{};
  std::array<QLineEdit*, kCols + 1> xs_{};
  QWidget* gridPanel_ = nullptr;  // pnl_grid
  TStringGrid* gm_ = nullptr;
  TStringGrid* sel_ = nullptr;  // sel_grid
  int selRow_ = -1;
  // Column pop-up.
  QFrame* subPop_ = nullptr;
  QLabel* subTitle_ = nullptr;
  QSpinBox* subOrder_ = nullptr;
  QSpinBox* subWidth_ = nullptr;
  QCheckBox* subSum_ = nullptr;
  QComboBox* sub1_ = nullptr;
  QComboBox* sub2_ = nullptr;
  QComboBox* sub3_ = nullptr;
  QCheckBox* subHeji_ = nullptr;
  QComboBox* heji_ = nullptr;
  QCheckBox* subMore_ = nullptr;
  QListWidget* subSet_ = nullptr;
  QStringList subKeys_;   // keys behind cklist_subset, com_sub1 and com_sub3
  QStringList hejiKeys_;  // names behind com_heji, "0" first
  QString popKey_;
};
