/*
 * Lets the user search, choose and maintain the customers or suppliers of one stock book. Showing
 * the dialog requests the list, ListReply puts it in the dataset, and the select button or a
 * double click stores SelectedId and SelectedName and accepts. Adding, editing, deleting and
 * importing lead back to LoadCompanies, so the grid shows what the service holds afterwards. Kind
 * chooses the header list for the columns and goes with the list and import requests as "ftype".
 */
#include "u_company_select.h"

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
#include "u_company_edit.h"
#include "u_data.h"
#include "xlinklabel.h"

// Gives the dataset fields in order: id, f27, f1 to f16, f28, fuser. The dataset holds more than
// the grid shows, so that id can be read for edit and delete without being a column.
QStringList Tf_company_select::CompanyFields() {
  QStringList f{QStringLiteral("id"), QStringLiteral("f27")};
  for (int i = 1; i <= 16; ++i) f << QStringLiteral("f%1").arg(i);
  f << QStringLiteral("f28") << QStringLiteral("fuser");
  return f;
}

namespace {
// A function of its own because the base constructor needs the kind for the caption before the
// member Kind is initialised.
QString KindOrPage(const QString& kind) { return kind.isEmpty() ? billkind : kind; }
}  // namespace

Tf_company_select::Tf_company_select(QWidget* owner, const QString& kind)
    : StockBasePicker(
          owner, QStringLiteral("Tf_company_select"),
          KindOrPage(kind) == QLatin1String("ck") ? QStringLiteral("选择客户") : QStringLiteral("选择供应商"),
          QSize(952, 677)),
      Kind(KindOrPage(kind)) {
  js_companies = new JsonDataSet(this);
  js_companies->setObjectName(QStringLiteral("js_companies"));
  for (const QString& f : CompanyFields())
    js_companies->addField(f, FieldKind::Text,
                           f == QLatin1String("id") || f == QLatin1String("f27") ? 50
                           : f == QLatin1String("f1")                            ? 100
                                                                                 : 200);
  gridCompanies = new DataGrid(this);
  gridCompanies->setObjectName(QStringLiteral("gridCompanies"));
  // Must come before the lines below: it creates the menu, the search box, the buttons and the
  // bottom bar they use.
  buildFrame(gridCompanies, js_companies, QStringLiteral("快速检索："), QStringLiteral("搜索"),
             {{QStringLiteral("添加往来单位"), [this] { mmoreItems0Click(); }},
              {QStringLiteral("修改往来单位"), [this] { mmoreItems1Click(); }},
              {QStringLiteral("删除往来单位"), [this] { mmoreItems2Click(); }},
              {QStringLiteral("导出Excel"), [this] { mmoreItems3Click(); }},
              {QStringLiteral("从Excel导入数据"), [this] { mmoreItems4Click(); }}});
  mmore = moreList;
  mmore->setObjectName(QStringLiteral("mmore"));
  edtSearch->setPlaceholderText(QStringLiteral("关键字模糊查询"));
  edtSearch->setToolTip(QStringLiteral("关键字模糊查询"));
  Label1 = addBottomLink(QStringLiteral("Label1"), QStringLiteral("添加往来单位"), 8, 110);
  BuildCompanyColumns();
  SelectedId.clear();
  SelectedName.clear();

  connect(btnSearch, &QToolButton::clicked, this, &Tf_company_select::btnSearchClick);
  connect(btnSelect, &QToolButton::clicked, this, &Tf_company_select::btnSelectClick);
  connect(gridCompanies, &DataGrid::recordDoubleClicked, this, [this](int) { btnSelectClick(); });
  connect(Label1, &TLinkLabel::clicked, this, &Tf_company_select::mmoreItems0Click);
  AttachMyxTitle(this, false);
  setFixedSize(size());
  AddDropShadow(this);
}

void Tf_company_select::BuildCompanyColumns() {
  gridCompanies->clearColumns();
  // Without a configuration the grid is left with no columns, and importColumns then returns none
  // either.
  if (!sysmain->fkuset.is_object()) return;
  const FieldTitleList list = SessionFieldList(sysmain->fkuset, StockBookConfig::headerKey(Kind));
  for (const FieldTitle& item : list.items()) {
    if (item.name == QLatin1String("f1") || item.name == QLatin1String("f3") || item.name == QLatin1String("f28"))
      continue;
    DataGridColumn c;
    c.fieldName = item.name;
    c.title = item.title;
    c.width = item.width;
    // Hidden fields are still added as columns, so importColumns can offer their titles to the
    // Excel import. f2 is shown in any case, since it is the name the selection returns.
    c.visible = item.visible || item.name == QLatin1String("f2");
    gridCompanies->addColumn(c);
  }
}

void Tf_company_select::showEvent(QShowEvent* e) {
  StockBasePicker::showEvent(e);
  // Runs on each show, so reopening the picker fetches the list again. SearchText must be set
  // before that.
  if (!SearchText.isEmpty()) {
    edtSearch->setText(SearchText);
    LoadCompanies(SearchText);
  } else {
    LoadCompanies(QString());
  }
  edtSearch->setFocus();
}

// Returns before the list is there; the rows change when ListReply runs. An empty text sends an
// empty "xlike".
void Tf_company_select::LoadCompanies(const QString& text) {
  PostApi({QStringLiteral("s=Xcompany.getlist"), QStringLiteral("fjzb=") + sysmain->kufjzb,
           QStringLiteral("xlike=") + text, QStringLiteral("ftype=") + Kind, QStringLiteral("token=") + sysmain->token,
           QStringLiteral("t=") + ApiTimestamp()},
          this, [this](const QString& reply) { ListReply(reply); });
}

void Tf_company_select::ListReply(const QString& reply) {
  const ApiReply r = ApiReply::read(reply);
  // On either failure the rows already shown stay as they are.
  if (!r.retOk()) {
    ShowMessage(this, r.msg());
    return;
  }
  if (!r.codeOk()) {
    ShowMessage(this, r.dataMsg());
    return;
  }
  auto it = r.data()->find("list");
  // A successful reply without "list" passes null, which empties the grid.
  fillFromList(it == r.data()->end() ? nullptr : &*it);
}

void Tf_company_select::btnSearchClick() { LoadCompanies(edtSearch->text()); }

void Tf_company_select::btnSelectClick() {
  const int rec = currentRecord();
  if (rec < 0) {
    ShowMessage(this, QStringLiteral("请先选择一条记录"));
    return;
  }
  // Both are written before the name is checked, so a caller should read them only after the
  // dialog was accepted.
  SelectedId = js_companies->text(rec, QStringLiteral("id"));
  SelectedName = js_companies->text(rec, QStringLiteral("f2"));
  if (!SelectedName.isEmpty()) {
    accept();
    return;
  }
  // Names the missing value by the title the user's configuration gives to f2, with a fixed text
  // when there is no such column.
  const int col = gridCompanies->findColumn(QStringLiteral("f2"));
  ShowMessage(this, col >= 0
                        ? QStringLiteral("无法获取") + gridCompanies->gridColumn(col).title + QStringLiteral("名称")
                        : QStringLiteral("无法获取公司名称"));
}

// Runs the editor modally for the same Kind; mode 1 needs an id, while mode 0 is given an empty
// one. After a save the list is loaded without a filter, so a new company is not hidden by the
// text in the search box.
void Tf_company_select::EditCompany(int mode, const QString& id) {
  TF_company_edit ed(this, Kind);
  ed.OpenMode = mode;
  ed.RecordId = id;
  if (ed.exec() == QDialog::Accepted) LoadCompanies(QString());
}

void Tf_company_select::mmoreItems0Click() { EditCompany(0, QString()); }

void Tf_company_select::mmoreItems1Click() {
  const int rec = currentRecord();
  if (rec < 0) return;
  // Right "1" covers changing a company; deleting below asks for "2". The check precedes the
  // editor, so no record is loaded without it.
  if (!StockHasRight(QStringLiteral("1"))) {
    ShowMessage(this, QStringLiteral("你没有【修改权限】，请联系您的管理员分配权限。"));
    return;
  }
  EditCompany(1, js_companies->text(rec, QStringLiteral("id")));
}

void Tf_company_select::mmoreItems2Click() {
  const int rec = currentRecord();
  if (rec < 0) return;
  if (!StockHasRight(QStringLiteral("2"))) {
    ShowMessage(this, QStringLiteral("你没有【删除权限】，请联系您的管理员分配权限。"));
    return;
  }
  if (!AskYesNo(this, QStringLiteral("确定要删除 \"%1\" 吗？").arg(QStringLiteral("该信息")),
                QStringLiteral("确认删除")))
    return;
  // The request goes out only after the right check and the user's confirmation, for the record
  // that was current when the command started.
  PostApi({QStringLiteral("s=Xcompany.delete"), QStringLiteral("id=") + js_companies->text(rec, QStringLiteral("id")),
           QStringLiteral("fjzb=") + sysmain->kufjzb, QStringLiteral("token=") + sysmain->token,
           QStringLiteral("t=") + ApiTimestamp()},
          this, [this](const QString& reply) { DeleteReply(reply); });
}

void Tf_company_select::DeleteReply(const QString& reply) {
  const ApiReply r = ApiReply::read(reply);
  if (!r.retOk()) {
    ShowMessage(this, QStringLiteral("删除失败2：") + r.msg());
    return;
  }
  if (!r.codeOk()) {
    ShowMessage(this, QStringLiteral("删除失败1：") + r.dataMsg());
    return;
  }
  ShowMessage(this, QStringLiteral("删除成功！"));
  // Keeps the user's search: the list is fetched again with the text in the box.
  LoadCompanies(edtSearch->text());
}

void Tf_company_select::mmoreItems3Click() {
  // -1 means an empty or closed dataset, so no file with bare headings is written.
  if (currentRecord() < 0) {
    ShowMessage(this, QStringLiteral("没有数据可以导出！"));
    return;
  }
  // Success is told only when a workbook was written.
  if (ExportGridToExcel(gridCompanies, QStringLiteral("公司资料")).ok())
    ShowMessage(this, QStringLiteral("公司资料导出成功！"));
}

void Tf_company_select::mmoreItems4Click() {
  // The extra "ftype" line tells the import which kind of company the rows belong to. The callback
  // reloads the list unfiltered to bring in the new rows.
  RunStockExcelImport(this, StockImportKind::companies(), importColumns(), {QStringLiteral("ftype=") + Kind},
                      [this] { LoadCompanies(QString()); });
}

// Blocks until the dialog closes; a null picker counts as cancelled. On true the choice is in the
// picker's SelectedId and SelectedName.
bool SelectCompany(Tf_company_select* picker) { return picker && picker->exec() == QDialog::Accepted; }
