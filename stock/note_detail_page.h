#pragma once
// The note detail lists (Tf_cklists outbound, Tf_rklists inbound): the
// product lines of the stock book's notes, one page at a time, read-only.
#include "list_page.h"

class TMyspButton;

struct NoteDetailKind {
  QString kind;          // "ck" / "rk"
  QString title;         // "出库明细" / "入库明细"
  QString companyTitle;  // "往来单位" / "供应商"
  bool endDateEmpty;     // outbound: the end date box starts empty (today)
  ReadingStyle reading;
  QString sectionSuffix;  // "cklists" / "rklists", after the stock book's id
  QString gridName;
  QString listfName;     // "btn_cklistf" / "btn_rklistf"
  QString listfCaption;  // "出库开单" / "入库开单"
  int listfKind;         // 9 / 17
  QString moneyCaption;
  int moneyKind;
  QString arrearsCaption;
  int arrearsKind;
  QString statsCaption;
  int statsKind;
  QString entryStatsCaption;
  int entryStatsKind;
  bool gridOpensList;  // inbound: Enter or double click opens the note list
  static const NoteDetailKind& outbound();
  static const NoteDetailKind& inbound();
};

class NoteDetailPage : public PagedListPage {
  Q_OBJECT
 public:
  NoteDetailPage(const NoteDetailKind& k, QWidget* owner);
  const NoteDetailKind& detailKind() const { return k_; }

 protected:
  void gridDoubleClick() override;
  bool gridKey(int key) override;

 private:
  // Controls (objectName = member name).
  TMyspButton* btn_listf = nullptr;  // btn_cklistf / btn_rklistf
  TMyspButton* btn_money = nullptr;
  TMyspButton* btn_qiankuan = nullptr;

  void openNoteList();
  const NoteDetailKind& k_;
};
