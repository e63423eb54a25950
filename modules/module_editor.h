#pragma once
// The window both module bill editors share (Tf_xeditone, Tf_xedittwo):
// the header slot panels placed from the module's layout, the in-place
// designer (settings panel, slot pop-up, mouse drag and resize of panels,
// the resize grip), quick input of header slots, the layout save and the
// save/print road. What differs between the kinds is the table
// ModuleEditorKind; the master/detail editor adds its detail grid and the
// column pop-up through the hooks below.
//
// The opener sets Tsysmain.curmodule, editid (empty: a new bill) and
// mobtitle, creates the editor (for an existing bill it fills edt_f1..)
// and runs it modally. mobsaved is "1" after a successful layout save.
#include <QDialog>
#include <QRect>
#include <functional>
#include <vector>

#include "json.h"
#include "module_print.h"
#include "module_record.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TStringGrid;

class QGridLayout;

// A hidden boxed pop-up of the designer: a caption over `span` grid
// columns and a close button "X" in its first row.
QFrame* EditorPopup(QWidget* parent, const QString& name, const QString& captionName, const QString& closeName,
                    int span, QLabel** caption, QGridLayout** grid);

// The state one editor unit keeps for the run: a one-entry module cache,
// the template and the print library handle, and whether an editor of
// the unit is open (replies after close do nothing).
struct ModuleEditorUnit {
  QString* cacheId;
  Json* cache;  // "data" of the cached module; null when empty
  QString* print;
  bool* alive;
  modprint::UnitLibrary& (*library)();
  void (*clearCache)();
  modprint::SaveCallback templateSaved;
  modrec::SlotLayout (*builtInSlot)(int n);
};

// The differences of the kinds.
struct ModuleEditorKind {
  const char* objectName;
  int slotCount;               // header slots f1..fN
  std::vector<int> memoSlots;  // multi-line slots
  int lastQuickSlot;           // quick input and "more" lists: f2..this
  int labelWidth;
  int designPanelWidth;
  const char* billName;  // objectName of the scrolled header area
  int billWidth, billHeight;
  const char* designButton;  // objectName of "设计打印模板"
  const char* quickMethod;   // header quick input
  const char* insertMethod;
  const char* updateMethod;
  const char* designSaved;    // message after a layout save
  bool closeAfterDesignSave;  // else the editor leaves design mode
  bool cacheEditedBills;      // an existing bill's load may use the cache
  ModuleEditorUnit unit;
};

class ModuleEditorBase : public QDialog {
  Q_OBJECT
 public:
  ModuleEditorBase(const ModuleEditorKind& kind, QWidget* owner);
  ~ModuleEditorBase() override;

  const ModuleEditorKind& kind() const { return kind_; }
  bool isMemoSlot(int n) const;
  bool isLineSlot(int n) const { return n >= 2 && n <= kind_.slotCount && !isMemoSlot(n); }

  // Field text (memos: their lines, each ended by a line break). While
  // design mode shows placeholders the memos give what the user typed.
  QString fieldText(int n) const;
  void setFieldText(int n, const QString& text);
  QString BillHeaderData() const;  // JSON text "f1".."fN"
  bool layoutApplied() const { return loaded_; }
  bool isSaving() const { return saving_; }
  const modrec::ModuleFieldLayout& layout() const { return layout_; }
  bool designMode() const;
  QSize editorSize() const;  // the window without the design panel
  // Slots whose field the combined quick-input list of the pop-up offers.
  const QStringList& offeredSlots() const { return moreSlots_; }
  QRect billArea() const;
  // Bill data typed since it was opened or saved.
  bool hasUnsavedChanges() const { return dirty_; }

  void reject() override;

 protected:
  // Builds the window; the kind's own parts come through the hooks.
  void buildForm();
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

  // Hooks of the master/detail editor.
  virtual QWidget* detailArea() { return nullptr; }  // below the header area
  virtual void addDesignTabs(QTabWidget*) {}         // after 主单设置
  virtual QStringList loadParams() const;            // the load request
  virtual void applyDetail(const modrec::ModuleRecord&, const Json&, int) {}
  virtual bool checkDetail() { return true; }  // before a save
  virtual QStringList saveExtra() const { return {}; }
  // The print detail data; false after the user was told why not.
  virtual bool detailPrintData(QString& out) {
    out = modprint::NoDetailRows();
    return true;
  }
  virtual void writeDetailLayout() {}
  virtual int gridHeight() const { return 0; }
  virtual void designToggled(bool) {}
  virtual void hidePopups();

  void markDirty() {
    if (!filling_) dirty_ = true;
  }
  QString slotCaption(int n) const;
  QString section() const;
  bool isModuleAdmin() const;
  void selectSlot(int slot);
  bool filling_ = false;
  modrec::ModuleFieldLayout layout_;
  QFrame* pnlSet_ = nullptr;
  QTabWidget* pages_ = nullptr;

 private:
  void btn_saveClick();
  void btn_printClick();     // 保存并打印 (预览打印 for a read-only bill)
  void btn_mobprintClick();  // 设计打印模板
  void edt_f2ButtonClick(int slot);
  void sel_gridfClick(int row);
  void ck_designChange(bool on);
  void x_f1ButtonClick(int slot);
  void btn_setsaveClick();
  void requestModule();
  void loadReply(const QString& reply);
  void finishLoading();
  void applyModule(const Json& data);
  void placeSlot(int n, const QRect& r);
  void save(bool print);
  void saveReply(const QString& reply);
  void printBill(const QString& mode);
  void quickReply(const QString& reply);
  void startDesign();
  void endDesign();
  void popupChanged();
  void popupFlagsChanged();
  void buildDesignPanel(QBoxLayout* root);

  const ModuleEditorKind& kind_;
  std::vector<QFrame*> pnl_;
  std::vector<QLabel*> lab_;
  std::vector<QWidget*> edt_;
  std::vector<QCheckBox*> ck_;
  std::vector<QLineEdit*> x_;

  QWidget* bill_ = nullptr;  // pnl_bill / pnl_main
  QPushButton* btnSave_ = nullptr;
  QPushButton* btnPrint_ = nullptr;
  QPushButton* btnMobPrint_ = nullptr;
  QCheckBox* ckDesign_ = nullptr;
  QLineEdit* edtTitle_ = nullptr;
  QComboBox* edtClass_ = nullptr;
  QLineEdit* edtBtn_ = nullptr;
  QListWidget* edtUsers_ = nullptr;
  QComboBox* edtAdmin_ = nullptr;
  QFrame* pop_ = nullptr;
  QLabel* popCaption_ = nullptr;
  std::vector<QSpinBox*> popGeo_;  // left, top, width, height
  QCheckBox* ckHao_ = nullptr;
  QCheckBox* ckMore_ = nullptr;
  QListWidget* moreList_ = nullptr;
  TStringGrid* quick_ = nullptr;  // sel_gridf
  QLabel* grip_ = nullptr;        // Image4
  QPoint gripStart_;
  QSize gripSize_;

  QString mbtn_, musers_, mclass_, madmin_;
  QStringList moreSlots_;
  QStringList memoKeep_;  // memo texts kept while design mode shows placeholders
  bool memoShown_ = false;
  bool saveWasEnabled_ = true;
  bool loaded_ = false;
  bool loading_ = false;
  bool billLoaded_ = false;  // the load request brought the bill (or module)
  bool saving_ = false;
  bool dirty_ = false;
  int popSlot_ = 0;
  QPoint dragStart_;
  QRect dragRect_;
  int dragEdges_ = 0;
  QFrame* dragPanel_ = nullptr;
};
