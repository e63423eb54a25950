/*
 * Drives the outbound and inbound note lists from one class: two constant records hold what
 * differs, and the parameters built from one of them tell the paged base page what to fetch and
 * show. A button, a double click or, inbound, a grid key leads to a handler that checks rights and
 * the current row, then opens the note editor or posts a delete. An accepted editor or a
 * successful delete reloads the list. The receipt button opens an entry editor prefilled from the
 * row and leaves the list as it is.
 */
#include "note_list_page.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "dialog_place.h"
#include "MySpButton.h"
#include "dialogs.h"
#include "grid_helpers.h"
#include "u_ckdan.h"
#include "u_data.h"
#include "u_main.h"
#include "u_pages.h"
#include "u_rkdan.h"

// Built on the first call and kept, so the reference NoteListPage holds in k_ stays valid. A new
// member goes here and in inbound() at the place the struct declares it, since designated
// initializers must follow declaration order.
const NoteListKind& NoteListKind::outbound() {
  static const NoteListKind k{
      .kind = QStringLiteral("ck"),
      .title = QStringLiteral("出库开单"),
      .titlesKey = QStringLiteral("cktitles"),
      .reading = ReadingStyle::Direct,
      .layoutSection = QStringLiteral("gridset"),
      .sheetName = QStringLiteral("出库单"),
      .gridName = QStringLiteral("grid_cklistf"),
      .receiptButton = true,
      .gridKeys = false,
      .listsCaption = QStringLiteral("出库明细"),
      .listsKind = 6,
      .moneyCaption = QStringLiteral("收款管理"),
      .moneyKind = 7,
      .arrearsCaption = QStringLiteral("客户对账"),
      .arrearsKind = 10,
      .statsCaption = QStringLiteral("出库单统计"),
      .statsKind = 11,
      .entryStatsCaption = QStringLiteral("收款单统计"),
      .entryStatsKind = 12,
  };
  return k;
}

// Differs in more than captions: the reading style also governs how a delete reply is read, and
// without a receipt button btn_shoukuan stays null.
const NoteListKind& NoteListKind::inbound() {
  static const NoteListKind k{
      .kind = QStringLiteral("rk"),
      .title = QStringLiteral("入库开单"),
      .titlesKey = QStringLiteral("rktitles"),
      .reading = ReadingStyle::Guarded,
      .layoutSection = QStringLiteral("gridsetrk"),
      .sheetName = QStringLiteral("入库单"),
      .gridName = QStringLiteral("grid_rklistf"),
      .receiptButton = false,
      .gridKeys = true,
      .listsCaption = QStringLiteral("入库明细"),
      .listsKind = 5,
      .moneyCaption = QStringLiteral("付款管理"),
      .moneyKind = 13,
      .arrearsCaption = QStringLiteral("供应商对账"),
      .arrearsKind = 14,
      .statsCaption = QStringLiteral("入库单统计"),
      .statsKind = 15,
      .entryStatsCaption = QStringLiteral("付款单统计"),
      .entryStatsKind = 16,
  };
  return k;
}

namespace {

// Turns a kind record into the base page's parameters. The row actions read fno, fuser, f2, f3 and
// f28 by name, so dropping one of these fields breaks them even where no column shows it.
PagedListParams NoteListParams(const NoteListKind& k) {
  PagedListParams p;
  p.pageKind = k.kind;
  p.title = k.title;
  p.method = QStringLiteral("s=Xkuf.getDanfPage");
  p.keyOrder = KeyOrder::Note;
  p.rowListKey = "items";
  p.reading = k.reading;
  p.fields.push_back({QStringLiteral("id"), FieldKind::Integer});
  p.fields.push_back({QStringLiteral("f27"), FieldKind::Text, 50});
  p.fields.push_back({QStringLiteral("fno"), FieldKind::Text, 100});
  p.fields.push_back({QStringLiteral("f1"), FieldKind::Text, 100});
  for (int i = 2; i <= 16; ++i) p.fields.push_back({QStringLiteral("f%1").arg(i), FieldKind::Text, 200});
  p.fields.push_back({QStringLiteral("f28"), FieldKind::Text, 200});
  p.fields.push_back({QStringLiteral("fuser"), FieldKind::Text, 200});
  // Hidden, but edit and delete take the note number from this field.
  p.columns.leading = {HiddenListColumn(QStringLiteral("fno"), QStringLiteral("ID"), 60)};
  p.columns.trailing = {ListColumn(QStringLiteral("fuser"), QStringLiteral("操作员"), 80)};
  p.columns.fieldListKey = k.titlesKey;
  // The same three fields ComputeHeaderLayout shows whatever the configuration says.
  p.columns.alwaysVisible = {QStringLiteral("f1"), QStringLiteral("f2"), QStringLiteral("f3")};
  p.columns.totals = PagedListColumns::Totals::Any;
  const QString section = k.layoutSection;
  // Captured by value: the callback outlives this function and its local section.
  p.layoutSection = [section] { return section; };
  p.sheetName = k.sheetName;
  p.gridName = k.gridName;
  return p;
}

QString ErrorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

// The base page is built from k directly because k_ is not yet bound at that point.
NoteListPage::NoteListPage(const NoteListKind& k, QWidget* owner) : PagedListPage(NoteListParams(k), owner), k_(k) {
  btn_add = addActionButton(QStringLiteral("btn_add"), QStringLiteral("开单"), [this] { btn_addClick(); });
  btn_add->setColor(0xE8731A);
  btn_add->setFontColor(0xFFFFFF);
  btn_edit = addActionButton(QStringLiteral("btn_edit"), QStringLiteral("修改"), [this] { btn_editClick(); });
  btn_delete = addActionButton(QStringLiteral("btn_delete"), QStringLiteral("删除"), [this] { btn_deleteClick(); });
  if (k.receiptButton) {
    btn_shoukuan =
        addActionButton(QStringLiteral("btn_shoukuan"), QStringLiteral("收款"), [this] { btn_shoukuanClick(); });
  }
  btn_lists = addJumpButton(QStringLiteral("btn_lists"), k.listsCaption, k.listsKind);
  btn_money = addJumpButton(QStringLiteral("btn_money"), k.moneyCaption, k.moneyKind);
  btn_qiankuan = addJumpButton(QStringLiteral("btn_qiankuan"), k.arrearsCaption, k.arrearsKind);
  addStatisticsItem(k.statsCaption, k.statsKind);
  addStatisticsItem(k.entryStatsCaption, k.entryStatsKind);
}

void NoteListPage::openEditor(int mode, const QString& noteNo) {
  // The casts give the conditional operator a common pointer type, which two different derived
  // pointers lack. A kind other than rk gets the outbound editor.
  NoteEditorForm* dlg = k_.kind == QLatin1String("rk") ? static_cast<NoteEditorForm*>(new Tf_rkdan(this))
                                                       : static_cast<NoteEditorForm*>(new Tf_ckdan(this));
  // Mode and number are set before RunModal, so the editor has them when it is shown: 0 with an
  // empty number for a new note, 1 for a note opened for change.
  dlg->OpenMode = mode;
  dlg->NoteNo = noteNo;
  const int r = RunModal(dlg);
  delete dlg;
  if (r == QDialog::Accepted) PlainReload();
}

void NoteListPage::btn_addClick() {
  if (!sysmain || !sysmain->hasRight(QStringLiteral("0"))) {
    ShowMessage(this, QString::fromUtf8(kNoAddRightStock));
    return;
  }
  // CurrentNoteSession copies this shared value and SaveNoteParams sends it as fs2z, so it is set
  // before the editor opens.
  billkind = k_.kind;
  openEditor(0, QString());
}

// Without sysmain the check gets empty rights and an empty user. A result that is neither Go nor
// Refused stops the action without a message.
bool NoteListPage::rowActionAllowed(RowAction a) {
  const RowCheck c = CheckRowAction(a, sysmain ? sysmain->sauth : QStringList(), sysmain ? sysmain->suser : QString(),
                                    dataOpen(), currentRow() >= 0, rowText(QStringLiteral("fuser")));
  if (c.kind == RowCheck::Refused) ShowMessage(this, c.message);
  return c.kind == RowCheck::Go;
}

// Also reached by double click and, inbound, by Enter. Exceptions end here as a message because Qt
// does not support throwing out of an event handler.
void NoteListPage::btn_editClick() {
  try {
    if (rowActionAllowed(RowAction::Edit)) openEditor(1, rowText(QStringLiteral("fno")));
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("编辑记录失败: ") + ErrorText(e));
  }
}

void NoteListPage::btn_deleteClick() {
  try {
    // Rights and row come first, so a user who may not delete is not asked to confirm.
    if (!rowActionAllowed(RowAction::Delete)) return;
    if (!AskYesNo(this, QString::fromUtf8(kConfirmDelete), QStringLiteral("确认"))) return;
    const QStringList params{QStringLiteral("s=Xkuf.delete"), QStringLiteral("fno=") + rowText(QStringLiteral("fno")),
                             QStringLiteral("fjzb=") + sysmain->kufjzb, QStringLiteral("token=") + sysmain->token,
                             QStringLiteral("t=") + ApiTimestamp()};
    PostApi(params, this, [this](const QString& reply) { HandleNoteDeleteReply(reply); });
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("删除记录失败: ") + ErrorText(e));
  }
}

void NoteListPage::HandleNoteDeleteReply(const QString& reply) {
  bool ok = false;
  const QString msg = ReadActionReply(reply, k_.reading, &ok);
  if (!ok) {
    ShowMessage(this, msg);  // the row stays
    return;
  }
  ShowMessage(this, QStringLiteral("删除成功"));
  PlainReload();
}

// The rights check is left to OpenEntryEditor, which makes it before creating the dialog. Its
// result is dropped, so a saved receipt does not reload this list.
void NoteListPage::btn_shoukuanClick() {
  if (currentRow() < 0) {
    ShowMessage(this, QString::fromUtf8(kPickRow));
    return;
  }
  OpenEntryEditor(this, QStringLiteral("Tf_ckjzbedit"), rowText(QStringLiteral("f2")), rowText(QStringLiteral("f3")),
                  QStringLiteral("对应出库单号：") + rowText(QStringLiteral("f28")));
}

// Returns true for a key it acted on. Enter and Delete use the button handlers, so the same checks
// and confirmation apply.
bool NoteListPage::gridKey(int key) {
  if (!k_.gridKeys) return false;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: btn_editClick(); return true;
    case Qt::Key_Delete: btn_deleteClick(); return true;
    case Qt::Key_F5: PlainReload(); return true;
    default: return false;
  }
}

// ---- receipt and payment editors ----------------------------------------------------

int OpenEntryEditor(QWidget* owner, const QString& cls, const QString& company, const QString& amount,
                    const QString& memoLine) {
  // A new entry needs right "0": refused now, not only when saving.
  if (!sysmain || !sysmain->hasRight(QStringLiteral("0"))) {
    ShowMessage(owner, QString::fromUtf8(kNoAddRightStock));
    return QDialog::Rejected;
  }
  QDialog* dlg = CreateDialogOfClass(cls, owner);
  if (!dlg) return QDialog::Rejected;
  // Fills a control found by name, whichever of the four types it has; a null result or another
  // type is skipped silently. addLine matters for the two multi-line types alone, where it keeps
  // the text already there.
  auto setText = [dlg](const QString& name, const QString& text, bool addLine) {
    QWidget* w = FindControlByName(dlg, name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      e->setText(text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
      if (addLine) p->appendPlainText(text);
      else p->setPlainText(text);
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
      if (addLine) t->append(text);
      else t->setPlainText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      c->setCurrentText(text);  // an editable pick list
    }
  };
  setText(QStringLiteral("f2"), company, false);
  setText(QStringLiteral("f3"), amount, false);
  // Skipped when empty, as appending an empty text would add a blank line.
  if (!memoLine.isEmpty()) setText(QStringLiteral("f21"), memoLine, true);
  const int result = RunModal(dlg);
  delete dlg;
  return result;
}
