/*
 * Lists the products of the current stock book in a modal picker and maintains them. Showing it
 * posts a search with the text of the search edit, and ListReply puts the rows into js_products.
 * Choosing a product only accepts the dialog; the caller reads the current record of that dataset
 * afterwards. Adding, editing and importing reload the full list, while deleting repeats the
 * search in the edit. sysmain must exist before construction, since the columns come from its
 * configuration.
 */
#include "u_product_select.h"

#include <QLineEdit>

#include "MySpButton.h"
#include "MybtnPoP.h"
#include "api_reply.h"
#include "data_grid.h"
#include "dialogs.h"
#include "field_titles.h"
#include "json_dataset.h"
#include "myxtitle.h"
#include "excel_helpers.h"
#include "u_data.h"
#include "u_spbase_edit.h"
#include "xlinklabel.h"

// Gives 3 + 12 = 15 names, the loop including txt18. The constructor adds "id" and the two prices
// to the dataset itself.
QStringList TfrmProductSelect::ProductFields() {
  QStringList f{QStringLiteral("txt1"), QStringLiteral("txt2"), QStringLiteral("txt3")};
  for (int i = 7; i <= 18; ++i) f << QStringLiteral("txt%1").arg(i);
  return f;
}

TfrmProductSelect::TfrmProductSelect(QWidget* owner)
    : StockBasePicker(owner, QStringLiteral("TfrmProductSelect"), QStringLiteral("选择商品"), QSize(952, 680)) {
  js_products = new JsonDataSet(this);
  js_products->setObjectName(QStringLiteral("js_products"));
  js_products->addField(QStringLiteral("id"), FieldKind::Integer);
  for (const QString& f : ProductFields()) js_products->addField(f, FieldKind::Text, 200);
  js_products->addField(QStringLiteral("rkprice"), FieldKind::Text, 200);
  js_products->addField(QStringLiteral("ckprice"), FieldKind::Text, 200);

  gridProducts = new DataGrid(this);
  gridProducts->setObjectName(QStringLiteral("gridProducts"));
  buildFrame(gridProducts, js_products, QStringLiteral("商品名称："), QStringLiteral("快速搜索"),
             {{QStringLiteral("添加新商品"), [this] { MybtnPoP1Items0Click(); }},
              {QStringLiteral("修改商品"), [this] { MybtnPoP1Items1Click(); }},
              {QStringLiteral("删除商品"), [this] { MybtnPoP1Items2Click(); }},
              {QStringLiteral("导出Excel"), [this] { MybtnPoP1Items3Click(); }},
              {QStringLiteral("从Excel导入数据"), [this] { MybtnPoP1Items4Click(); }}});
  MybtnPoP1 = moreList;
  MybtnPoP1->setObjectName(QStringLiteral("MybtnPoP1"));
  lab_spadd = addBottomLink(QStringLiteral("lab_spadd"), QStringLiteral("添加商品资料"), 8, 110);
  Lab_spimp = addBottomLink(QStringLiteral("Lab_spimp"), QStringLiteral("从Excel导入商品资料"), 130, 160);
  BuildProductColumns();

  connect(btnSearch, &QToolButton::clicked, this, &TfrmProductSelect::btnSearchClick);
  connect(btnSelect, &QToolButton::clicked, this, &TfrmProductSelect::btnSelectClick);
  connect(gridProducts, &DataGrid::recordDoubleClicked, this, [this](int) { btnSelectClick(); });
  // The bottom links call the same methods as the menu entries, so a change to adding or importing
  // reaches both.
  connect(lab_spadd, &TLinkLabel::clicked, this, &TfrmProductSelect::MybtnPoP1Items0Click);
  connect(Lab_spimp, &TLinkLabel::clicked, this, &TfrmProductSelect::MybtnPoP1Items4Click);
  AttachMyxTitle(this, false);
  setFixedSize(size());
  AddDropShadow(this);
}

// Columns follow the order, titles and widths of "stitles", with one price column at the end.
void TfrmProductSelect::BuildProductColumns() {
  gridProducts->clearColumns();
  const FieldTitleList list = SessionFieldList(sysmain->fkuset, QStringLiteral("stitles"));
  for (const FieldTitle& item : list.items()) {
    // js_products declares no fields for these three, so columns for them would have nothing to
    // show.
    if (item.name == QLatin1String("txt4") || item.name == QLatin1String("txt5") || item.name == QLatin1String("txt6"))
      continue;
    DataGridColumn c;
    c.fieldName = item.name;
    c.title = item.title;
    c.width = item.width;
    // The product name stays visible: a picker without names is no picker.
    c.visible = item.visible || item.name == QLatin1String("s_spname") || item.name == QLatin1String("txt1");
    gridProducts->addColumn(c);
  }
  // Only one price is shown: "rk" gives the inbound price, other values the outbound one. The kind
  // is read during construction, so a later change of billkind does not alter this picker.
  const bool inbound = billkind == QLatin1String("rk");
  gridProducts->addColumn(inbound ? QStringLiteral("rkprice") : QStringLiteral("ckprice"),
                          inbound ? QStringLiteral("入库单价") : QStringLiteral("出库单价"), 150, true);
}

void TfrmProductSelect::showEvent(QShowEvent* e) {
  StockBasePicker::showEvent(e);
  LoadProducts(edtSearch->text());
  edtSearch->setFocus();
}

// The rows arrive through ListReply, so callers must not count on a refreshed grid when this
// returns. Empty text posts an empty "xlike=".
void TfrmProductSelect::LoadProducts(const QString& text) {
  PostApi(
      {QStringLiteral("s=Xspbase.getlist"), QStringLiteral("xlike=") + text, QStringLiteral("fjzb=") + sysmain->kufjzb,
       QStringLiteral("token=") + sysmain->token, QStringLiteral("t=") + ApiTimestamp()},
      this, [this](const QString& reply) { ListReply(reply); });
}

// Checks the envelope first, then the result code inside the data; r.data() is dereferenced only
// after both passed.
void TfrmProductSelect::ListReply(const QString& reply) {
  const ApiReply r = ApiReply::read(reply);
  if (!r.retOk()) {
    ShowMessage(this, QStringLiteral("加载商品数据失败: ") + (r.hasMsg() ? r.msg() : QStringLiteral("未知错误")));
    return;
  }
  if (!r.codeOk()) {
    // The most specific reason wins: the message in the data, then the envelope's, then a fixed
    // text.
    const QString why = r.hasDataMsg() ? r.dataMsg() : r.hasMsg() ? r.msg() : QStringLiteral("未知错误");
    ShowMessage(this, QStringLiteral("加载商品数据失败: ") + why);
    return;
  }
  // A reply without "list" is passed on as null instead of being reported as an error. The pointer
  // refers into r and is valid only until this method returns.
  auto it = r.data()->find("list");
  fillFromList(it == r.data()->end() ? nullptr : &*it);
}

void TfrmProductSelect::btnSearchClick() { LoadProducts(edtSearch->text()); }

void TfrmProductSelect::btnSelectClick() {
  const int rec = currentRecord();
  if (rec < 0) {
    ShowMessage(this, QStringLiteral("请先选择一个商品"));
    return;
  }
  // The name stays empty when "stitles" has no "txt1", so the choice is then refused just like a
  // product with a blank name.
  QString name;
  if (SessionFieldList(sysmain->fkuset, QStringLiteral("stitles")).find(QStringLiteral("txt1")))
    name = js_products->text(rec, QStringLiteral("txt1"));
  if (name.trimmed().isEmpty()) {
    ShowMessage(this, QStringLiteral("无法获取商品名称"));
    return;
  }
  accept();
}

void TfrmProductSelect::MybtnPoP1Items0Click() {
  TF_spbase_edit ed(this);
  ed.OpenMode = 0;
  if (ed.exec() != QDialog::Accepted) return;
  // Reloads without a filter, because a search word still in the edit could hide the new product.
  LoadProducts(QString());
  ShowMessage(this, QStringLiteral("商品添加成功！"));
}

// Checks run from cheap to costly: a current record, the right "1" for changes, a usable id, and
// only then the editor.
void TfrmProductSelect::MybtnPoP1Items1Click() {
  const int rec = currentRecord();
  if (rec < 0) {
    ShowMessage(this, QStringLiteral("请先选择要编辑的商品记录！"));
    return;
  }
  if (!StockHasRight(QStringLiteral("1"))) {
    ShowMessage(this, QStringLiteral("你没有【修改权限】，请联系您的管理员分配权限。"));
    return;
  }
  const QString id = js_products->text(rec, QStringLiteral("id")).trimmed();
  if (id.isEmpty()) {
    ShowMessage(this, QStringLiteral("无法获取商品记录ID！"));
    return;
  }
  TF_spbase_edit ed(this);
  // Both values must be set before exec(): the editor reads OpenMode when it is shown and RecordId
  // when it fetches the record.
  ed.OpenMode = 1;
  ed.RecordId = id;
  if (ed.exec() != QDialog::Accepted) return;
  LoadProducts(QString());
  ShowMessage(this, QStringLiteral("商品修改成功！"));
}

// Needs a current record, the right "2" and the user's consent before anything is posted. The row
// is not removed locally; it goes with the reload in DeleteReply.
void TfrmProductSelect::MybtnPoP1Items2Click() {
  const int rec = currentRecord();
  if (rec < 0) {
    ShowMessage(this, QStringLiteral("请先选择要删除的商品记录！"));
    return;
  }
  if (!StockHasRight(QStringLiteral("2"))) {
    ShowMessage(this, QStringLiteral("你没有【删除权限】，请联系您的管理员分配权限。"));
    return;
  }
  if (!AskYesNo(this, QStringLiteral("确定要删除选中的商品记录吗？"), QStringLiteral("确认删除"))) return;
  const QString id = js_products->text(rec, QStringLiteral("id")).trimmed();
  if (id.isEmpty()) {
    ShowMessage(this, QStringLiteral("无法获取商品记录ID！"));
    return;
  }
  PostApi({QStringLiteral("s=Xspbase.delete"), QStringLiteral("id=") + id, QStringLiteral("fname=") + sysmain->sname,
           QStringLiteral("fjzb=") + sysmain->kufjzb, QStringLiteral("token=") + sysmain->token,
           QStringLiteral("t=") + ApiTimestamp()},
          this, [this](const QString& reply) { DeleteReply(reply); });
}

// A failure returns before the reload and leaves the list as it was. After a success the search in
// the edit is repeated, so the user stays within the filtered list.
void TfrmProductSelect::DeleteReply(const QString& reply) {
  const ApiReply r = ApiReply::read(reply);
  if (!r.retOk()) {
    ShowMessage(this, QStringLiteral("删除商品数据失败: ") + (r.hasMsg() ? r.msg() : QStringLiteral("未知错误")));
    return;
  }
  if (!r.codeOk()) {
    // The service's reason follows the old words (a right or a lost record, not the network).
    ShowMessage(this, QStringLiteral("你的网络开小差了！删除失败") +
                          (r.dataMsg().isEmpty() ? QString() : QStringLiteral("：") + r.dataMsg()));
    return;
  }
  ShowMessage(this, QStringLiteral("商品删除成功！"));
  LoadProducts(edtSearch->text());
}

void TfrmProductSelect::MybtnPoP1Items3Click() { ExportGridToExcel(gridProducts, QStringLiteral("商品资料")); }

void TfrmProductSelect::MybtnPoP1Items4Click() {
  // The callback reloads without a filter, as imported products need not match the current search.
  RunStockExcelImport(this, StockImportKind::products(), importColumns(), {}, [this] { LoadProducts(QString()); });
}

// A null picker counts as nothing chosen.
bool SelectProduct(TfrmProductSelect* picker) { return picker && picker->exec() == QDialog::Accepted; }
