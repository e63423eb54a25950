#pragma once
// The arrears pages (Tf_ckqiankuan customers, Tf_rkqiankuan suppliers):
// one row per counterpart with its notes, receipts or payments and what
// is still owed; a row opens the receipt or payment editor for that debt.
#include "list_page.h"

class QComboBox;
class TMyspButton;

struct ArrearsKind {
  QString kind;                              // "ck" / "rk"
  QString title;                             // "客户对账" / "供应商对账"
  QStringList statusItems;                   // com_zt entries 0, 1
  QString noteCountField, noteCountTitle;    // "ck_count" "出库单数"
  QString entryCountField, entryCountTitle;  // "xssr_count" "收款单数"
  QStringList amountTitles;                  // mon1, mon2, mon3
  QString companyTitle;                      // "客户名称" / "供应商名称"
  ReadingStyle reading;
  QString layoutSection;  // "gridset" / "gridsetrk"
  QString sheetName;
  QString gridName;
  QString entryButton;  // "收款" / "付款"
  QString entryEditor;  // "Tf_ckjzbedit" / "Tf_rkjzbedit"
  QString listfCaption;
  int listfKind;
  QString listsCaption;
  int listsKind;
  QString moneyCaption;
  int moneyKind;
  QString statsCaption;
  int statsKind;
  QString entryStatsCaption;
  int entryStatsKind;
  static const ArrearsKind& customers();
  static const ArrearsKind& suppliers();
};

class ArrearsPage : public PagedListPage {
  Q_OBJECT
 public:
  ArrearsPage(const ArrearsKind& k, QWidget* owner);
  const ArrearsKind& arrearsKind() const { return k_; }

 protected:
  void gridDoubleClick() override { btn_shoukuanClick(); }

 private:
  void btn_shoukuanClick();

  // Controls (objectName = member name).
  QComboBox* com_zt = nullptr;
  TMyspButton* btn_shoukuan = nullptr;  // "收款" / "付款"
  TMyspButton* btn_cklistf = nullptr;
  TMyspButton* btn_lists = nullptr;
  TMyspButton* btn_money = nullptr;
  const ArrearsKind& k_;
};
