/*
 * Edits one customer or supplier in a dialog whose inputs follow the configured header list. The
 * constructor places the inputs for Kind; in edit mode the first show requests the record, and
 * LoadReply either fills the inputs and sets loaded_ or closes the dialog. Saving sends the placed
 * inputs as "jdata", and SaveReply accepts the dialog on success, which is the caller's signal to
 * reload its list.
 */
#include "u_company_edit.h"

#include <QLabel>
#include <QLineEdit>

#include "api_reply.h"
#include "dialogs.h"
#include "field_titles.h"
#include "myxtitle.h"
#include "u_data.h"

QStringList TF_company_edit::CompanyInputs() {
  QStringList f;
  for (int i = 1; i <= 16; ++i) f << QStringLiteral("f%1").arg(i);
  return f;
}

TF_company_edit::TF_company_edit(QWidget* owner, const QString& kind)
    : StockBaseEditor(owner, QStringLiteral("TF_company_edit"), QSize(861, 654), CompanyInputs()),
      Kind(kind.isEmpty() ? billkind : kind) {
  LayoutCompanyInputs();
  // Centred on the screen rather than on the owner.
  if (TMyxTitle* bar = AttachMyxTitle(this, false)) bar->setCentreOnScreen(true);
  setFixedSize(size());
  AddDropShadow(this);
}

void TF_company_edit::LayoutCompanyInputs() {
  hideAllPairs();
  // Without a configuration no pair is placed and the form stays empty.
  if (!sysmain->fkuset.is_object()) return;
  const FieldTitleList list = SessionFieldList(sysmain->fkuset, StockBookConfig::headerKey(Kind));
  for (const FieldTitle& item : list.items()) {
    // Unplaced fields are also left out of "jdata", so f1 and f3 are not sent from here.
    if (item.name == QLatin1String("f1") || item.name == QLatin1String("f3")) continue;
    if (!input(item.name) || !label(item.name)) continue;
    label(item.name)->setText(item.title);
    // f2 is placed even when configured as hidden, because the picker needs it as the company's
    // name.
    if (item.name == QLatin1String("f2") || item.visible) placePair(item.name);
  }
}

void TF_company_edit::showEvent(QShowEvent* e) {
  // The title is set on showing, since OpenMode is assigned after construction.
  setWindowTitle(OpenMode == 1 ? QStringLiteral("编辑公司") : QStringLiteral("添加公司"));
  StockBaseEditor::showEvent(e);
}

void TF_company_edit::loadRecord() {
  PostApi({QStringLiteral("s=Xcompany.getitem"), QStringLiteral("id=") + RecordId,
           QStringLiteral("fjzb=") + sysmain->kufjzb, QStringLiteral("token=") + sysmain->token,
           QStringLiteral("t=") + ApiTimestamp()},
          this, [this](const QString& reply) { LoadReply(reply); });
}

void TF_company_edit::LoadReply(const QString& reply) {
  const ApiReply r = ApiReply::read(reply);
  // A reply that is not JSON would leave empty inputs to be saved over the record.
  if (!r.isObject() || !r.hasData()) {
    ShowMessage(this, QStringLiteral("加载记录失败：返回数据格式不正确"));
    reject();
    return;
  }
  if (!r.codeOk()) {
    ShowMessage(this, QStringLiteral("加载记录失败：") + (r.hasDataMsg() ? r.dataMsg() : QStringLiteral("未知错误")));
    reject();
    return;
  }
  auto it = r.data()->find("item");
  if (it == r.data()->end() || !it->is_object()) {
    ShowMessage(this, QStringLiteral("加载记录失败：未返回记录数据"));
    reject();
    return;
  }
  fillInputs(*it);
  // Set last, once the inputs hold the record: this is what lets the OK button save in edit mode.
  loaded_ = true;
}

Json TF_company_edit::BuildJdata() const {
  Json j = Json::object();
  // input(f) cannot be null here, as placePair lists a field only after finding its input.
  for (const QString& f : placed_) j[toStd(f)] = toStd(input(f)->text());
  return j;
}

void TF_company_edit::btn_okClick() {
  QStringList p{OpenMode == 1 ? QStringLiteral("s=Xcompany.updata") : QStringLiteral("s=Xcompany.insert"),
                QStringLiteral("fname=") + fname(),
                QStringLiteral("fjzb=") + sysmain->kufjzb,
                QStringLiteral("ftype=") + Kind,
                QStringLiteral("token=") + sysmain->token,
                QStringLiteral("t=") + ApiTimestamp()};
  // A new company has no id yet, so the line is sent for an update only.
  if (OpenMode == 1) p << QStringLiteral("id=") + RecordId;
  p << QStringLiteral("jdata=") + dumpJsonQ(BuildJdata());
  PostApi(p, this, [this](const QString& reply) { SaveReply(reply); });
}

void TF_company_edit::SaveReply(const QString& reply) {
  const ApiReply r = ApiReply::read(reply);
  // Two levels are checked: the envelope's result first, then the code inside its data. Either
  // failure leaves the dialog open with the typed text, so the user can try again.
  if (!r.retOk()) {
    ShowMessage(this, QStringLiteral("保存失败：") + (r.hasMsg() ? r.msg() : QStringLiteral("网络异常，请稍后再试")));
    return;
  }
  if (!r.codeOk()) {
    ShowMessage(this, QStringLiteral("保存失败：") + (r.hasDataMsg() ? r.dataMsg() : QStringLiteral("未知错误")));
    return;
  }
  ShowMessage(this, OpenMode == 1 ? QStringLiteral("修改成功！") : QStringLiteral("添加成功！"));
  accept();
}
