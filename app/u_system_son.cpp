/*
 * Lists the account's sub-users and keeps the grid in step with what the service accepted. Showing
 * the dialog fetches the list into cds_user, which DBG_user displays; adding and editing run
 * TF_system_add modally, and deleting posts directly. Before an editor starts, editid and
 * EditUserRights must describe the chosen row, and on acceptance the composed rights come back in
 * SavedRightCodes and SavedRightNames. Replies arrive through callbacks, so the selection may have
 * moved by then.
 */
#include "u_system_son.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include "MySpButton.h"
#include "api_reply.h"
#include "data_grid.h"
#include "dialog_place.h"
#include "dialogs.h"
#include "grid_helpers.h"
#include "json_dataset.h"
#include "myxtitle.h"
#include "u_data.h"
#include "u_system_add.h"

namespace {

const QString kNetworkDown = QStringLiteral("网络开小差啦，请检测网络！");

}  // namespace

TF_system_son::TF_system_son(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TF_system_son"));
  setWindowTitle(QStringLiteral("子用户管理"));
  setStyleSheet(QStringLiteral("QDialog#TF_system_son { background: white; }"));
  cds_user = new JsonDataSet(this);
  cds_user->addField(QStringLiteral("id"), FieldKind::Integer);
  cds_user->addField(QStringLiteral("suser"), FieldKind::Text, 150);
  cds_user->addField(QStringLiteral("sname"), FieldKind::Text, 150);
  // sauth keeps the right codes the editor needs for its ticks and has no grid column; xauths
  // holds the captions shown to the user.
  cds_user->addField(QStringLiteral("sauth"), FieldKind::Text, 500);
  cds_user->addField(QStringLiteral("xauths"), FieldKind::Text, 500);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(12, 12, 12, 12);
  lay->setSpacing(10);
  auto* row = new QHBoxLayout();
  btn_add = NewButton(this, ButtonKind::Primary, QStringLiteral("btn_add"), QStringLiteral("增加"), 80);
  btn_edit = NewButton(this, ButtonKind::Secondary, QStringLiteral("btn_edit"), QStringLiteral("修改"), 80);
  btn_del = NewButton(this, ButtonKind::Secondary, QStringLiteral("btn_del"), QStringLiteral("删除"), 80);
  btn_set = NewButton(this, ButtonKind::Secondary, QStringLiteral("btn_set"), QStringLiteral("更多"), 80);
  row->addWidget(btn_add);
  row->addWidget(btn_edit);
  row->addWidget(btn_del);
  row->addWidget(btn_set);
  row->addStretch(1);
  lay->addLayout(row);
  DBG_user = new DataGrid(this);
  DBG_user->setObjectName(QStringLiteral("DBG_user"));
  DBG_user->setDataSet(cds_user);
  DBG_user->setReadOnly(true);
  DBG_user->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBG_user->setSelectionMode(QAbstractItemView::SingleSelection);
  DBG_user->verticalHeader()->hide();
  DBG_user->verticalHeader()->setDefaultSectionSize(32);
  DBG_user->addColumn(QStringLiteral("id"), QStringLiteral("id"), 60, false);
  DBG_user->addColumn(QStringLiteral("sname"), QStringLiteral("姓名"), 200);
  DBG_user->addColumn(QStringLiteral("suser"), QStringLiteral("用户名"), 150);
  DBG_user->addColumn(QStringLiteral("xauths"), QStringLiteral("用户权限"), 600);
  lay->addWidget(DBG_user, 1);
  connect(btn_add, &QToolButton::clicked, this, &TF_system_son::btn_addClick);
  connect(btn_edit, &QToolButton::clicked, this, &TF_system_son::btn_editClick);
  connect(btn_del, &QToolButton::clicked, this, &TF_system_son::btn_delClick);
  // A double click on the title row opens nothing.
  connect(DBG_user, &DataGrid::titleClicked, this, [this](int) { titleClicked_ = true; });
  // Pressing or clicking a record clears the flag a title click left behind, so that double clicks
  // on records open the editor again.
  connect(DBG_user, &QAbstractItemView::clicked, this, [this](const QModelIndex&) { titleClicked_ = false; });
  connect(DBG_user, &QAbstractItemView::pressed, this, [this](const QModelIndex&) { titleClicked_ = false; });
  connect(DBG_user, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
    if (!titleClicked_) btn_editClick();
  });
  resize(900, 520);
  AttachMyxTitle(this, false);
  AddDropShadow(this);
}

void TF_system_son::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // System-driven shows, such as restoring the window, do not fetch the list again.
  if (!e->spontaneous()) FormShow();
}

void TF_system_son::FormShow() {
  // Taken once so that "xtime" and "t" carry the same value.
  const QString t = ApiTimestamp();
  PostApi({QStringLiteral("s=Xkuser.getusers"), QStringLiteral("xtime=") + t, QStringLiteral("t=") + t,
           QStringLiteral("token=") + sysmain->token},
          this, [this](const QString& r) { UsersLoaded(r); });
}

void TF_system_son::UsersLoaded(const QString& reply) {
  // A refused list leaves the grid as it is without a word.
  ReplyTexts texts = ReplyTexts::serviceWords(kNetworkDown);
  texts.dataRefused = std::nullopt;
  const ApiReply checked = ApiReply::read(reply);
  const Json* data = checked.dataOrShow(this, texts);
  if (!data) return;
  // The key is tested first because a const JSON object may not be indexed by an absent key;
  // without "items" an empty list is passed on.
  JsonArrayToDataSet(cds_user, data->contains("items") ? (*data)["items"] : Json::array());
}

// Positions the editor before RunModal shows it, and returns the dialog code; both callers change
// the list only on Accepted.
int TF_system_son::runEditor(QDialog* dlg) {
  CentreOverMainForm(dlg);
  return RunModal(dlg);
}

void TF_system_son::btn_addClick() {
  editid = QStringLiteral("0");
  // Cleared so that a new sub-user does not start with the ticks of the one edited before.
  EditUserRights.clear();
  TF_system_add dlg(this);
  if (runEditor(&dlg) != QDialog::Accepted) return;
  // The row is filled from the dialog at once, so the new sub-user is visible while the fetch
  // below is under way.
  const int r = cds_user->appendRecord();
  cds_user->setText(r, cds_user->fieldIndex(QStringLiteral("suser")), dlg.userName());
  cds_user->setText(r, cds_user->fieldIndex(QStringLiteral("sname")), dlg.displayName());
  cds_user->setText(r, cds_user->fieldIndex(QStringLiteral("sauth")), SavedRightCodes);
  cds_user->setText(r, cds_user->fieldIndex(QStringLiteral("xauths")), SavedRightNames);
  DBG_user->setCurrentRecord(r);
  // The new row has no id until the list comes again: fetch it, so that
  // editing it at once does not post an empty "sid".
  FormShow();
}

void TF_system_son::btn_editClick() {
  if (cds_user->isEmpty()) return;
  // A negative record number falls back to the first row, which exists because the empty list was
  // turned away above.
  const int r = std::max(0, cds_user->recNo());
  editid = cds_user->text(r, QStringLiteral("id"));
  EditUserRights = cds_user->text(r, QStringLiteral("sauth"));
  TF_system_add dlg(this);
  dlg.EditUser(cds_user->text(r, QStringLiteral("suser")), cds_user->text(r, QStringLiteral("sname")));
  if (runEditor(&dlg) != QDialog::Accepted) return;
  // suser is not written back, as the editor locks the login name.
  cds_user->setText(r, cds_user->fieldIndex(QStringLiteral("sname")), dlg.displayName());
  cds_user->setText(r, cds_user->fieldIndex(QStringLiteral("sauth")), SavedRightCodes);
  cds_user->setText(r, cds_user->fieldIndex(QStringLiteral("xauths")), SavedRightNames);
}

void TF_system_son::btn_delClick() {
  if (cds_user->isEmpty()) return;
  if (!AskYesNo(this, QStringLiteral("是否确认删除所选用户？"))) return;
  const int r = std::max(0, cds_user->recNo());
  const QString suser = cds_user->text(r, QStringLiteral("suser"));
  // The sub-user is identified by login name, not by id. The callback keeps its own copy of suser,
  // because the local variable is gone when the reply comes later.
  PostApi({QStringLiteral("s=Xkuser.userdelete"), QStringLiteral("u=") + suser, QStringLiteral("t=") + ApiTimestamp(),
           QStringLiteral("token=") + sysmain->token},
          this, [this, suser](const QString& reply) { UserDeleted(reply, suser); });
}

void TF_system_son::UserDeleted(const QString& reply, const QString& suser) {
  const ApiReply checked = ApiReply::read(reply);
  const Json* data = checked.dataOrShow(this, ReplyTexts::serviceWords(kNetworkDown));
  // The row goes only when the reply's msg is "del"; with any other text the grid stays unchanged
  // and no success is told.
  if (!data || JsonValueAsText(data, "msg") != QLatin1String("del")) return;
  // The row that was deleted, wherever the selection went meanwhile.
  const int f = cds_user->fieldIndex(QStringLiteral("suser"));
  for (int r = 0; r < cds_user->recordCount(); ++r)
    if (cds_user->text(r, f) == suser) {
      // Removing a record shifts those behind it, so the search ends at the first match.
      cds_user->removeRecord(r);
      break;
    }
  if (cds_user->isEmpty()) {
    cds_user->close();
    cds_user->open();
  }
  ShowMessage(this, QStringLiteral("删除成功"));
}
