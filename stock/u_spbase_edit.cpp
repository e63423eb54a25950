/*
 * Adds or edits one product in a form whose inputs follow "stitles". OpenMode 1 edits the record
 * named by RecordId, other values add a new one. For an edit, loadRecord fetches the record and
 * LoadReply fills the inputs; the OK button posts them as JSON, and SaveReply accepts the dialog
 * only once the service has confirmed.
 */
#include "u_spbase_edit.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include "api_reply.h"
#include "data_grid.h"
#include "dialogs.h"
#include "field_titles.h"
#include "myxtitle.h"
#include "u_data.h"

// Gives 3 + 11 + 2 = 16 inputs, the loop ending with txt17.
QStringList TF_spbase_edit::ProductInputs() {
  QStringList f{QStringLiteral("txt1"), QStringLiteral("txt2"), QStringLiteral("txt3")};
  for (int i = 7; i <= 17; ++i) f << QStringLiteral("txt%1").arg(i);
  f << QStringLiteral("rkprice") << QStringLiteral("ckprice");
  return f;
}

TF_spbase_edit::TF_spbase_edit(QWidget* owner)
    : StockBaseEditor(owner, QStringLiteral("TF_spbase_edit"), QSize(881, 654), ProductInputs()) {
  LayoutProductInputs();
  AttachMyxTitle(this, false);
  setFixedSize(size());
  AddDropShadow(this);
}

void TF_spbase_edit::LayoutProductInputs() {
  static const QRegularExpression slot(QStringLiteral("^txt([0-9]+)$"));
  for (const QString& f : fields_) {
    const auto m = slot.match(f);
    // Hides the numbered inputs until the configuration places them: "txt12" yields 12 and is
    // hidden, while "rkprice" does not match the pattern.
    if (m.hasMatch() && m.captured(1).toInt() >= 1 && m.captured(1).toInt() <= 20) {
      input(f)->hide();
      label(f)->hide();
    }
  }
  placed_.clear();
  const FieldTitleList list = SessionFieldList(sysmain->fkuset, QStringLiteral("stitles"));
  for (const FieldTitle& item : list.items()) {
    // Configured fields without an input here, such as "txt4", are passed over. Prices are left
    // out because they get fixed titles and the last places below.
    if (!input(item.name) || !label(item.name) || item.name.endsWith(QLatin1String("price"))) continue;
    label(item.name)->setText(item.title);
    if (item.visible) placePair(item.name);
  }
  label(QStringLiteral("rkprice"))->setText(QStringLiteral("入库单价"));
  placePair(QStringLiteral("rkprice"));
  label(QStringLiteral("ckprice"))->setText(QStringLiteral("出库单价"));
  placePair(QStringLiteral("ckprice"));
}

void TF_spbase_edit::showEvent(QShowEvent* e) {
  // OpenMode is read here and not in the constructor, because openers set it after construction.
  setWindowTitle(OpenMode == 1 ? QStringLiteral("编辑商品") : QStringLiteral("添加商品"));
  StockBaseEditor::showEvent(e);
}

void TF_spbase_edit::loadRecord() {
  PostApi(
      {QStringLiteral("s=Xspbase.getitem"), QStringLiteral("id=") + RecordId, QStringLiteral("fjzb=") + sysmain->kufjzb,
       QStringLiteral("token=") + sysmain->token, QStringLiteral("t=") + ApiTimestamp()},
      this, [this](const QString& reply) { LoadReply(reply); });
}

// A failed load closes the dialog with reject(), so an edit cannot go on without its record.
// loaded_ is set only after the inputs are filled.
void TF_spbase_edit::LoadReply(const QString& reply) {
  try {
    const ApiReply r = ApiReply::read(reply);
    if (!r.isObject()) throw std::runtime_error("响应解析失败");
    if (!r.retOk()) {
      ShowMessage(this, QStringLiteral("网络请求失败: ") + r.msg());
      reject();
      return;
    }
    if (!r.codeOk()) {
      ShowMessage(this, r.dataMsg());
      reject();
      return;
    }
    auto it = r.data()->find("item");
    // Without the record an edit would save empty fields over it.
    if (it == r.data()->end() || !it->is_object()) throw std::runtime_error("未返回商品记录");
    fillInputs(*it);
    loaded_ = true;
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("处理响应失败: ") + QString::fromUtf8(e.what()));
    reject();
  }
}

// Sends hidden inputs too, so an edit returns their loaded values unchanged. A blank price becomes
// "0", while "12.5" goes out as typed.
Json TF_spbase_edit::BuildJdata() const {
  Json j = Json::object();
  for (const QString& f : fields_) {
    QString v = input(f)->text();
    if (f.endsWith(QLatin1String("price")) && v.trimmed().isEmpty()) v = QStringLiteral("0");
    j[toStd(f)] = toStd(v);
  }
  return j;
}

// Insert and update differ only in the service name and the "id=" entry; token, time and product
// data are common.
void TF_spbase_edit::btn_okClick() {
  QStringList p;
  if (OpenMode == 1)
    p << QStringLiteral("s=Xspbase.update") << QStringLiteral("id=") + RecordId
      << QStringLiteral("fjzb=") + sysmain->kufjzb << QStringLiteral("fname=") + fname();
  else
    p << QStringLiteral("s=Xspbase.insert") << QStringLiteral("fjzb=") + sysmain->kufjzb
      << QStringLiteral("fname=") + fname();
  p << QStringLiteral("token=") + sysmain->token << QStringLiteral("t=") + ApiTimestamp()
    << QStringLiteral("jdata=") + dumpJsonQ(BuildJdata());
  PostApi(p, this, [this](const QString& reply) { SaveReply(reply); });
}

// A failure leaves the dialog open with the typed values, so the user can try again. accept() is
// what makes the picker reload its list.
void TF_spbase_edit::SaveReply(const QString& reply) {
  const ApiReply r = ApiReply::read(reply);
  if (!r.hasData() || !r.codeOk()) {
    // A failed transport has no data message: name the envelope's reason.
    const QString why = r.hasData() && r.hasDataMsg() && !r.dataMsg().isEmpty() ? r.dataMsg() : r.msg();
    ShowMessage(this, QStringLiteral("保存失败: ") + why);
    return;
  }
  ShowMessage(this, OpenMode == 1 ? QStringLiteral("修改成功!") : QStringLiteral("添加成功!"));
  accept();
}
