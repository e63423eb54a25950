#pragma once
// The pick lists of the ledger inputs ("分类", service module Xfenlei): the
// program-wide cache fenleijson {slot: [{"xid", "fname"}]}, and the
// drop-down panel under a text input that offers, adds and deletes them.
// The ledger entry editor sends the current set's id, the receipt and
// payment editors the stock book's.
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

#include "xlinklabel.h"

class QLineEdit;
class QTableWidget;
class TMyspButton;

struct CategoryRow {
  QString xid;
  QString fname;
};

// A getList reply into the cache. False (cache unchanged) when the reply
// is not accepted; a reply without "list" changes nothing.
bool LoadCategoriesReply(const QString& reply);
// The slot's texts containing text (trimmed; A-Z compared in lower case),
// in cache order; empty texts skipped.
QList<CategoryRow> FilterCategories(const QString& slot, const QString& text);
void CacheAddCategory(const QString& slot, const CategoryRow& row);
void CacheRemoveCategory(const QString& slot, const QString& xid);

// The reply of an add or a delete. retAsInteger: the ledger and payment
// editors read "ret" as a number, the receipt editor as text.
struct CategoryChange {
  bool ok = false;
  QString msg;     // the failure to show
  QString status;  // "add", "del" or another text
  QString ftype;
  CategoryRow row;
};
CategoryChange ReadCategoryChange(const QString& reply, bool retAsInteger = true);

class TCategoryPanel : public QFrame {
 public:
  // header: the inputs' container (pnlHeader), whose children are found by
  // slot name; bookId: the "fjzb=" of the requests.
  TCategoryPanel(QWidget* parent, QWidget* header, std::function<QString()> bookId);

  QString targetSlot() const { return target_; }
  const QList<CategoryRow>& rows() const { return rows_; }
  int currentRow() const;

  // Posts "s=Xfenlei.getList"; the reply replaces the cache.
  void LoadCategories();
  // Shows the slot's texts under the input (entering or typing into it).
  void ShowCategoryPopup(QWidget* input);
  void FillCategoryList(const QString& slot, const QString& text);

 private:
  void PickCategory(int row);
  void AddCategory();
  void DeleteCategory();
  void HidePanel() { hide(); }
  QTableWidget* sel_grid = nullptr;
  QWidget* pnl_btn = nullptr;
  TLinkLabel* sel_add = nullptr;
  TLinkLabel* Label1 = nullptr;
  TLinkLabel* sel_del = nullptr;
  QWidget* pnl_add = nullptr;
  QLineEdit* sel_edit = nullptr;
  TMyspButton* sel_save = nullptr;
  void refreshGrid(int current = -1);
  void CategoryChanged(const QString& reply);

  QPointer<QWidget> header_;
  std::function<QString()> bookId_;
  QString target_;
  QString pendingDelete_;  // the id the last delete asked for
  QList<CategoryRow> rows_;
};
