#pragma once
// The receipt and payment editors (Tf_ckjzbedit, Tf_rkjzbedit) are one form
// with a few differences: ReceiptEditorKind. They write one money entry of
// the current stock book ("xssr" receipt, "cgfk" payment), print it and
// design its template; the text inputs offer the category pick lists.
#include <QDialog>
#include <QMap>
#include <QStringList>

#include "json.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TCategoryPanel;
class TMyspButton;

struct ReceiptEditorKind {
  QString formCaption;                      // "记账本开单" / "付款单开单"
  QString newSuffix;                        // "-销售收款" / "-采购付款"
  QString numberCaption;                    // caption of f28
  QString companyCaption;                   // caption of f2
  QString type;                             // "xssr" / "cgfk": "f27" and "fs2z="
  QString* typeGlobal;                      // ckjzbs2z / rkjzbs2z: the type of the row being changed
  QString designRefusal;                    // the design's refusal without print data
  bool paymentReading;                      // how the save reply's "ret" and "code" are read
  void (*templateSaved)(const char* utf8);  // the designer's save-back
  int formHeight = 738;
  QString companyKind;  // the picker's "ck" customers / "rk" suppliers
};

// ---- rules without a screen ----

// The inputs in the order of the entry, f21 last but one (f27 follows).
const QStringList& ReceiptInputNames();
// "jdataf": f28, f1, f2, f3 (as typed, no sign added), f4...f9, f21, f27.
Json ReceiptHeaderData(const QMap<QString, QString>& values, const QString& type);
QStringList ReceiptSaveParams(const Json& header, const QString& type, bool print, bool edit, const QString& editKey);

struct ReceiptSaveVerdict {
  enum Kind { Failed, Saved, Print } kind = Failed;
  QString msg;  // shown for Failed and Saved
};
ReceiptSaveVerdict ReadReceiptSaved(const QString& reply, bool paymentReading);

// Visible "jzbtitles" items naming an input of this form, keyed by title
// (a repeated title keeps its first value).
Json ReceiptPrintMaster(const Json& fjzbset, const QMap<QString, QString>& values);
// The stock book's slot of a kind's template: "fzcmob" for payments
// ("cgfk"), else "fsrmob" (receipts).
QString ReceiptTemplateSlot(const QString& type);
// A template the designer saved: kept (and posted under the stock book)
// only when it is a JSON object with "v_module".
bool StoreReceiptTemplate(const QString& type, const char* utf8);

class ReceiptEditorForm : public QDialog {
 public:
  ReceiptEditorForm(const ReceiptEditorKind& kind, QWidget* owner);

  const ReceiptEditorKind& kind() const { return k_; }

  // 0 new entry, 1 change (set by the receipt or payment list).
  int IsEdit = 0;

  QMap<QString, QString> InputValues() const;
  // Fills the inputs from a list row: f3 without any "-", f1 read as
  // "yyyy-mm-dd" or today.
  void FillFromRow(const Json& row);

  bool isSaving() const { return saving_; }
  // The inputs differ from what the editor showed when it opened.
  bool hasUnsavedChanges() const;
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QWidget* pnlHeader = nullptr;
  QDateEdit* f1 = nullptr;
  QLineEdit* f28 = nullptr;
  QLineEdit* f2 = nullptr;
  QLineEdit* f3 = nullptr;
  QPlainTextEdit* f21 = nullptr;
  TMyspButton* btnSave = nullptr;
  TMyspButton* btnSavePrint = nullptr;
  TMyspButton* btnMobDes = nullptr;
  TCategoryPanel* pnl_sel = nullptr;
  void btnSaveClick() { SaveEntry(QStringLiteral("no"), btnSave); }
  void btnSavePrintClick() { SaveEntry(QStringLiteral("yes"), btnSavePrint); }
  void btnMobDesClick();
  void f2ButtonClick() { PickCompany(false); }
  void f28ButtonClick();
  void FormCreate();
  void FormShow();
  void PickCompany(bool withSearch);
  void SaveEntry(const QString& flag, TMyspButton* pressed);
  void EntrySaved(const QString& reply);
  void PrintEntry();
  bool CallLibrary(const QString& mode, const QString& refusal, const QString& failure);
  QString TemplateText() const;
  void setSaving(bool on);
  QString snapshot() const;

  ReceiptEditorKind k_;
  QMap<QString, QLineEdit*> texts_;
  QMap<QString, QLabel*> labels_;
  bool shownOnce_ = false;
  bool saving_ = false;
  QString baseline_;
};
