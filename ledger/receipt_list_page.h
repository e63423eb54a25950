#pragma once
// The receipt and payment lists (Tf_ckjzblist, Tf_rkjzblist) are one page
// on the paged list frame with a few differences: ReceiptListKind. They list
// the stock book's entries of one kind, open the receipt or payment editor
// for a new entry or a change, and delete entries.
#include <functional>

#include "list_page.h"

class ReceiptEditorForm;

struct ReceiptListKind {
  QString className;        // objectName of the page
  QString title;            // "收款管理" / "付款管理"
  QString type;             // "xssr" / "cgfk": "fs2z="
  QString typeTexts[2][2];  // stored kind -> shown text
  QString name;             // "ckjzblist": dataset js_<name>, grid grid_<name>, layout section kufjzb + name
  QString sheetName;
  QString* typeGlobal;  // ckjzbs2z / rkjzbs2z
  std::function<ReceiptEditorForm*(QWidget* owner)> newEditor;
  struct Jump {
    const char* name;
    QString caption;
    int kind;
  } jumps[3];
  struct Stat {
    QString caption;
    int kind;
  } stats[2];
};

// How the "类型" column shows a stored kind; another kind as stored.
QString ReceiptTypeText(const ReceiptListKind& k, const QString& stored);

class ReceiptListPage : public PagedListPage {
 public:
  ReceiptListPage(const ReceiptListKind& kind, QWidget* owner);

  const ReceiptListKind& kind() const { return k_; }

  // The "ids=" of a delete: keys joined by commas, a key holding a blank,
  // comma or quote in double quotes (quotes doubled).
  static QString CommaText(const QStringList& keys);

 protected:
  void gridDoubleClick() override { men_editClick(); }

 private:
  void NewEntry();
  void men_editClick();
  void MenuItem2Click();
  TMyspButton* btn_sradd_op_add = nullptr;
  TMyspButton* btn_sradd_op_edit = nullptr;
  TMyspButton* btn_sradd_op_delete = nullptr;
  TMyspButton* btn_qiankuan = nullptr;
  TMyspButton* btn_money = nullptr;
  TMyspButton* btn_lists = nullptr;
  bool RowActionAllowed(const QString& right, const char* refusal);
  void DeleteReply(const QString& reply);
  // Every reload searches with the keyword box's text.
  void Reload(int page);

  ReceiptListKind k_;
};
