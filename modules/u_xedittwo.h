#pragma once
// Tf_xedittwo: the editor of one bill of a master/detail module (21
// header slots and the detail grid GM of 21 columns) and, with
// "开启自定义模式", the in-place designer of the module's layout.
//
// The opener sets Tsysmain.curmodule and editid (empty: a new bill), creates
// the editor (for an existing bill it fills edt_f1..edt_f21; the rows are
// loaded by the editor) and runs it modally. mobsaved is "1" after a
// successful layout save.
#include <QDialog>
#include <array>

#include "json.h"
#include "module_print.h"
#include "module_record.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class TStringGrid;

// Unit state shared by every master/detail editor of the run.
namespace xedittwo {
extern QString twomobcacheid;
extern Json twomobcache;  // "data" of the cached module; null when empty
extern QString twomobprint;
extern bool edittwoalive;
modprint::UnitLibrary& PrintLibrary();
void ClearModuleCache();
void TemplateSaved(const char* utf8);  // the unit's SetInit save callback
modrec::SlotLayout BuiltInSlot(int n);  // 1..21
}  // namespace xedittwo

class Tf_xedittwo : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_xedittwo(QWidget* owner = nullptr);
  ~Tf_xedittwo() override;

  static constexpr int kSlots = modrec::kTwoTableSlots;
  static constexpr int kCols = modrec::kDetailColumns;
  static bool IsLineSlot(int n) { return n >= 2 && n <= 20; }

  QString fieldText(int n) const;
  void setFieldText(int n, const QString& text);
  QString BillHeaderData() const;  // "jdataf"
  QString BillDetailRows() const;  // "jdatas"
  TStringGrid* grid() const { return gm_; }
  const modrec::ModuleFieldLayout& layout() const { return layout_; }
  bool layoutApplied() const { return loaded_; }
  bool isSaving() const { return saving_; }
  bool designMode() const;

  // Handlers (also used by tests).
  void btn_saveClick();
  void btn_save1Click();
  void SpeedButton2Click();
  void edt_f2ButtonClick(int slot);
  void sel_gridfClick(int row);
  void gridQuickInput(int col, int row);
  void sel_gridClick(int row);
  void ck_designChange(bool on);
  void x_f1ButtonClick(int slot);
  void x_s1ButtonClick(int n);
  void btn_setsaveClick();
  // Moves the column keyed `key` to position `to` (the order field).
  void moveColumn(const QString& key, int to);

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void buildForm();
  void buildDesignPanel();
  void requestModule();
  void loadReply(const QString& reply);
  void finishLoading();
  void applyModule(const Json& data);
  void save(bool print);
  void saveReply(const QString& reply);
  void printBill(const QString& mode);
  void quickReply(TStringGrid* list, const QString& reply);
  void cellEdited(int col, int row);
  void updateTotals();
  void selectSlot(int slot);
  void startDesign();
  void endDesign();
  void columnPopupChanged();
  void slotPopupChanged();
  bool isModuleAdmin() const;
  Json* popSlotObject();

  std::array<QFrame*, kSlots + 1> pnl_{};
  std::array<QLabel*, kSlots + 1> lab_{};
  std::array<QWidget*, kSlots + 1> edt_{};
  std::array<QCheckBox*, kSlots + 1> ck_{};
  std::array<QLineEdit*, kSlots + 1> x_{};
  std::array<QCheckBox*, kCols + 1> cks_{};
  std::array<QLineEdit*, kCols + 1> xs_{};

  QWidget* main_ = nullptr;  // pnl_main
  QWidget* gridPanel_ = nullptr;  // pnl_grid
  QSplitter* split_ = nullptr;
  TStringGrid* gm_ = nullptr;
  TStringGrid* self_ = nullptr;  // sel_gridf
  TStringGrid* sel_ = nullptr;   // sel_grid
  int selRow_ = -1;
  QPushButton* btnSave_ = nullptr;
  QPushButton* btnPrint_ = nullptr;
  QPushButton* btnDesign_ = nullptr;
  QCheckBox* ckDesign_ = nullptr;
  QFrame* pnlSet_ = nullptr;
  QTabWidget* pages_ = nullptr;
  QLineEdit* edtTitle_ = nullptr;
  QComboBox* edtClass_ = nullptr;
  QLineEdit* edtBtn_ = nullptr;
  QListWidget* edtUsers_ = nullptr;
  QComboBox* edtAdmin_ = nullptr;
  // Slot pop-up.
  QFrame* fPop_ = nullptr;
  QLabel* fCaption_ = nullptr;
  std::array<QSpinBox*, 4> fGeo_{};  // edt_width, edt_height, edt_left, edt_top
  QCheckBox* ckMoref_ = nullptr;
  QCheckBox* ckHao_ = nullptr;
  QListWidget* moreList_ = nullptr;
  QStringList moreSlots_;  // names behind cklist_moref
  int fSlot_ = 0;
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

  modrec::ModuleFieldLayout layout_;
  QString mbtn_, musers_, mclass_, madmin_;
  QStringList subKeys_;   // keys behind cklist_subset, com_sub1 and com_sub3
  QStringList hejiKeys_;  // names behind com_heji, "0" first
  QString popKey_;
  bool loaded_ = false;
  bool loading_ = false;
  bool saving_ = false;
  bool filling_ = false;
};
