#pragma once
// Tf_jzbdanx ("记账本开单"): records a new income or expense entry of the
// general ledger, or changes one. Its inputs are laid out from the ledger
// field list; the text inputs offer the category pick lists.
#include <QDialog>
#include <QMap>
#include <vector>

#include "ledger_logic.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class TCategoryPanel;
class TMyspButton;

// The type of the entry being edited: "收入", "支出", or empty when the
// opener leaves it to the editor.
extern QString jzbs2z;

class Tf_jzbdanx : public QDialog {
 public:
  explicit Tf_jzbdanx(QWidget* owner = nullptr);

  // Set by the opener before showing.
  bool IsEdit = false;
  QString EntryId;
  // Fills the inputs from a ledger list row (f3 without its sign, f1 read
  // as a date or today) and marks the editor as changing that entry.
  void FillFromRow(const Json& row);

  QString inputText(const QString& slot) const;
  QMap<QString, QString> InputValues() const;
  int LayoutRows() const { return layout_.rows; }
  int FormHeight() const { return layout_.height; }
  bool isSaving() const { return saving_; }

  // The inputs differ from what the editor showed when it opened.
  bool hasUnsavedChanges() const;
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void UpdateEntryType();
  // False (message shown, focus moved) at the first failing check.
  bool CheckEntryInputs();
  QWidget* pnlHeader = nullptr;
  QWidget* pnlButtons = nullptr;
  QComboBox* com_jzb_s2z = nullptr;
  QLabel* lbl_com_s2z = nullptr;
  QDateEdit* f1 = nullptr;
  QLineEdit* f3 = nullptr;
  QLineEdit* f28 = nullptr;
  QAction* f28Button = nullptr;
  TMyspButton* btnSave = nullptr;
  TMyspButton* btnSavePrint = nullptr;
  TMyspButton* btnMobDes = nullptr;
  TMyspButton* btn_fieldconfig = nullptr;
  QLabel* lab_ts = nullptr;
  TCategoryPanel* pnl_sel = nullptr;
  void btnSaveClick();
  void btnSavePrintClick();
  void btnMobDesClick();
  void btn_fieldconfigClick();
  void FormCreate();
  void FormShow();
  void MakeInputs();
  void ApplyLayout();
  void SaveEntry(bool print);
  void EntrySaved(const QString& reply);
  void PrintEntry();
  QString BookName() const;
  QString snapshot() const;

  QMap<QString, QWidget*> inputs_;
  QMap<QString, QLabel*> labels_;
  std::vector<InputSlot> slots_;
  InputLayout layout_;
  QWidget* body_ = nullptr;
  int chrome_ = 0;  // window height beyond the body
  bool saving_ = false;
  bool printAfterSave_ = false;
  bool shownOnce_ = false;
  QString baseline_;
};
