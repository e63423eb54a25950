#pragma once
// The note lists of the stock book (Tf_cklistf outbound, Tf_rklistf
// inbound): one page of notes at a time; new, change and delete through
// the note editor and the service, and on the outbound list a receipt for
// the current note.
#include "list_page.h"

class TMyspButton;

// The twins' differences.
struct NoteListKind {
  QString kind;       // "ck" / "rk"
  QString title;      // "出库开单" / "入库开单"
  QString titlesKey;  // "cktitles" / "rktitles"
  ReadingStyle reading;
  QString layoutSection;  // "gridset" / "gridsetrk"
  QString sheetName;      // "出库单" / "入库单"
  QString gridName;       // "grid_cklistf" / "grid_rklistf"
  bool receiptButton;     // "收款" on the outbound list
  bool gridKeys;          // Enter, Delete, F5 on the inbound list
  QString listsCaption;   // "出库明细" / "入库明细"
  int listsKind;
  QString moneyCaption;  // "收款管理" / "付款管理"
  int moneyKind;
  QString arrearsCaption;  // "客户对账" / "供应商对账"
  int arrearsKind;
  QString statsCaption;  // "出库单统计" / "入库单统计"
  int statsKind;
  QString entryStatsCaption;  // "收款单统计" / "付款单统计"
  int entryStatsKind;
  static const NoteListKind& outbound();
  static const NoteListKind& inbound();
};

class NoteListPage : public PagedListPage {
  Q_OBJECT
 public:
  NoteListPage(const NoteListKind& k, QWidget* owner);

  const NoteListKind& noteKind() const { return k_; }

 protected:
  void gridDoubleClick() override { btn_editClick(); }
  bool gridKey(int key) override;

 private:
  // Controls (objectName = member name).
  TMyspButton* btn_add = nullptr;
  TMyspButton* btn_edit = nullptr;
  TMyspButton* btn_delete = nullptr;
  TMyspButton* btn_shoukuan = nullptr;  // outbound only
  TMyspButton* btn_lists = nullptr;
  TMyspButton* btn_money = nullptr;
  TMyspButton* btn_qiankuan = nullptr;

  void btn_addClick();
  void btn_editClick();
  void btn_deleteClick();
  void btn_shoukuanClick();
  void HandleNoteDeleteReply(const QString& reply);
  // The rights, row and owner checks; shows a refusal.
  bool rowActionAllowed(RowAction a);
  // Opens the note editor; a close with OK reloads the list.
  void openEditor(int mode, const QString& noteNo);
  const NoteListKind& k_;
};

// Opens the receipt (Tf_ckjzbedit) or payment (Tf_rkjzbedit) editor for a
// new entry, prefilled: company f2, amount f3, and memoLine added to the
// summary f21 when given. Without right "0" it is refused at once. Returns
// the editor's result (Accepted: an entry was saved).
int OpenEntryEditor(QWidget* owner, const QString& cls, const QString& company, const QString& amount,
                    const QString& memoLine = QString());
