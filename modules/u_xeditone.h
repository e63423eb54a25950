#pragma once
// Tf_xeditone: the editor of one bill of a one-table module and, with
// "开启自定义模式", the in-place designer of the module's layout.
//
// The opener sets Tsysmain.curmodule, editid and mobtitle, creates the
// editor (for an existing bill it fills edt_f1..edt_f28) and runs it
// modally. mobsaved is "1" after a successful layout save.
#include <QDialog>
#include <QPointer>
#include <QRect>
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
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TStringGrid;

// Unit state shared by every one-table editor of the run.
namespace xeditone {
extern QString mobcacheid;
extern Json mobcache;   // "data" of the cached module; null when empty
extern QString mobprint;
extern bool editonealive;
modprint::UnitLibrary& PrintLibrary();
void ClearModuleCache();
void TemplateSaved(const char* utf8);  // the unit's SetInit save callback
// The built-in place of a slot (1..28) in the bill area.
modrec::SlotLayout BuiltInSlot(int n);
}  // namespace xeditone

class Tf_xeditone : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_xeditone(QWidget* owner = nullptr);
  ~Tf_xeditone() override;

  static constexpr int kSlots = modrec::kOneTableSlots;
  static bool IsMemoSlot(int n) { return n == 21 || n == 28; }
  static bool IsLineSlot(int n) { return n >= 2 && !IsMemoSlot(n); }

  // Field text (memos: their lines, each ended by a line break).
  QString fieldText(int n) const;
  void setFieldText(int n, const QString& text);
  QString BillHeaderData() const;  // JSON text "f1".."f28"
  bool layoutApplied() const { return layoutApplied_; }
  bool isSaving() const { return saving_; }
  const modrec::ModuleFieldLayout& layout() const { return layout_; }
  bool designMode() const;
  // Slots whose field the combined quick-input list of the pop-up offers.
  const QStringList& offeredSlots() const { return moreSlots_; }

  // Handlers (also used by tests).
  void btn_saveClick();
  void btn_printClick();
  void btn_mobprintClick();
  void edt_f2ButtonClick(int slot);
  void sel_gridfClick(int row);
  void ck_designChange(bool on);
  void x_f1ButtonClick(int slot);
  void btn_setsaveClick();
  void selectSlot(int slot);

  QFrame* slotPanel(int n) const { return pnl_[size_t(n)]; }
  QRect billArea() const;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void buildForm();
  void requestModule();
  void moduleReply(const QString& reply);
  void finishLoading();
  void applyLayout(const Json& data);
  void save(bool print);
  void saveReply(const QString& reply);
  void printBill(const QString& mode);
  void quickReply(const QString& reply);
  void startDesign();
  void endDesign();
  void fillPopup(int slot);
  void popupChanged();
  void moreListChanged();
  bool isModuleAdmin() const;

  std::array<QFrame*, kSlots + 1> pnl_{};
  std::array<QLabel*, kSlots + 1> lab_{};
  std::array<QWidget*, kSlots + 1> edt_{};
  std::array<QCheckBox*, kSlots + 1> ck_{};
  std::array<QLineEdit*, kSlots + 1> x_{};

  QWidget* bill_ = nullptr;
  QPushButton* btnSave_ = nullptr;
  QPushButton* btnPrint_ = nullptr;
  QPushButton* btnMobPrint_ = nullptr;
  QCheckBox* ckDesign_ = nullptr;
  QFrame* pnlSet_ = nullptr;
  QTabWidget* pages_ = nullptr;
  QLineEdit* edtTitle_ = nullptr;
  QComboBox* edtClass_ = nullptr;
  QLineEdit* edtBtn_ = nullptr;
  QListWidget* edtUsers_ = nullptr;
  QComboBox* edtAdmin_ = nullptr;
  QFrame* pop_ = nullptr;
  QLabel* popCaption_ = nullptr;
  std::array<QSpinBox*, 4> popGeo_{};
  QCheckBox* ckHao_ = nullptr;
  QCheckBox* ckMore_ = nullptr;
  QListWidget* moreList_ = nullptr;
  TStringGrid* quick_ = nullptr;
  QLabel* grip_ = nullptr;  // Image4: the resize grip
  QPoint gripStart_;
  QSize gripSize_;

  modrec::ModuleFieldLayout layout_;
  QString mbtn_, musers_, mclass_, madmin_;
  QStringList moreSlots_;
  QStringList memoKeep_;  // memo texts kept while design mode shows placeholders
  bool layoutApplied_ = false;
  bool modulePending_ = false;
  bool saving_ = false;
  bool filling_ = false;
  int popSlot_ = 0;
  QPoint dragStart_;
  QRect dragRect_;
  int dragEdges_ = 0;
  QFrame* dragPanel_ = nullptr;
};
