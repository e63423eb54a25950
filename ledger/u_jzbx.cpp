/*
 * Shows the ledger entries as a paged list and lets the user add, edit, delete and import them.
 * The paging frame does the loading; LedgerListParams tells it which fields, method and ledger
 * book to use and gives it hooks for the type filter and the columns. Each action checks the
 * user's right first, then opens an editor or posts a request, and reloads the list only after
 * success. Editor and list share editid and jzbs2z, which must be set before the editor is
 * created.
 */
#include "u_jzbx.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <memory>

#include "dialog_place.h"
#include "MySpButton.h"
#include "MybtnPoP.h"
#include "data_grid.h"
#include "dialogs.h"
#include "field_titles.h"
#include "grid_helpers.h"
#include "ledger_logic.h"
#include "u_data.h"
#include "u_jzb_fieldconfig.h"
#include "u_jzbdanx.h"
#include "u_jzbimp.h"
#include "u_main.h"

namespace {

const char* const kNoAddRightLedger = "你没有【增加权限】，请联系您的管理员分配权限。";

std::vector<FieldDef> LedgerFields() {
  std::vector<FieldDef> f{{QStringLiteral("id"), FieldKind::Integer},
                          {QStringLiteral("f27"), FieldKind::Text, 50},
                          {QStringLiteral("fno"), FieldKind::Text, 100},
                          {QStringLiteral("f1"), FieldKind::Text, 100}};
  // f2 to f18 are text except f3, the amount, which is a number so that the footer can total it.
  for (int i = 2; i <= 18; ++i)
    f.push_back({QStringLiteral("f%1").arg(i), i == 3 ? FieldKind::Float : FieldKind::Text, 200});
  f.push_back({QStringLiteral("f28"), FieldKind::Text, 200});
  f.push_back({QStringLiteral("fuser"), FieldKind::Text, 80});
  return f;
}

bool IsListField(const QString& name) {
  // The names come from LedgerFields itself, so a field added there can be shown as a column
  // without a second list to maintain.
  for (const FieldDef& f : LedgerFields())
    if (f.name == name) return true;
  return false;
}

// The hooks run from the frame's own creation too, before this page's
// members exist: they reach the frame only, and the type box by name.
PagedListParams LedgerListParams(PagedListPage* self) {
  PagedListParams p;
  p.title = QStringLiteral("记账管理");
  p.method = QStringLiteral("s=Xdanf.getDanfPage");
  p.keyOrder = KeyOrder::Note;
  p.rowListKey = "items";
  p.reading = ReadingStyle::Direct;
  p.fields = LedgerFields();
  // The layout section, book id and book name are functions, so they follow a change of ledger
  // book; a stored text would keep the old one.
  p.layoutSection = [] { return sysmain->ledgerBook() + QStringLiteral("jzbx"); };
  p.sheetName = QStringLiteral("记账本");
  p.moreListName = QStringLiteral("mmore");
  p.gridName = QStringLiteral("grid_jzbx");
  p.sortField = QStringLiteral("f1");
  p.bookId = [] { return sysmain->ledgerBook(); };
  p.bookName = [] { return sysmain->jzbfname; };
  p.kindText = [self] {
    // While the frame is being created the type box does not exist yet, and the answer is then 全部,
    // that is, no filter by type. The name searched for must match the one set in the constructor.
    auto* box = self->findChild<QComboBox*>(QStringLiteral("com_s2z"));
    return box ? box->currentText() : QStringLiteral("全部");
  };
  p.buildColumns = [](DataGrid* grid) {
    grid->setSumsEnabled(false);
    // BuildLedgerColumns leaves the grid alone when no titles are configured, so an empty grid
    // first gets one set of columns from its fields.
    if (grid->columnCount() == 0) grid->addColumnsFromFields();
    BuildLedgerColumns(grid, sysmain->fjzbset);
    // Once set up, the footer row stays for the page's life.
    grid->setProperty("ledgerFooter", SetupAmountFooter(grid, grid->property("ledgerFooter").toBool()));
    // The saved layout applies to the rebuilt columns.
    GridLayoutIni(grid, sysmain->ledgerBook() + QStringLiteral("jzbx"), true);
    grid->setSumsEnabled(true);
  };
  return p;
}

}  // namespace

void BuildLedgerColumns(DataGrid* grid, const Json& fjzbset) {
  // contains() is tested before [] because the configuration is const here and a missing key
  // cannot be added. All tests come before clearColumns, so a grid is never emptied without new
  // columns to put in.
  if (!fjzbset.is_object() || !fjzbset.contains("jzbtitles") || !fjzbset["jzbtitles"].is_array() ||
      fjzbset["jzbtitles"].empty())
    return;
  grid->clearColumns();
  grid->addColumn(QStringLiteral("f27"), QStringLiteral("类型"), 80);
  for (const Json& item : fjzbset["jzbtitles"]) {
    if (!item.is_object()) continue;
    const QString name = JsonText(item, "name").trimmed();
    // An item without "visible" counts as shown. Names that are not fields of the list are
    // skipped, since the dataset would have no values for them.
    if (!JsonFlag(item, "visible", true) || !IsListField(name)) continue;
    grid->addColumn(name, JsonText(item, "title"), JsonWidth(item));
  }
  grid->addColumn(QStringLiteral("fuser"), QStringLiteral("操作员"), 80);
}

bool SetupAmountFooter(DataGrid* grid, bool hadFooter) {
  const int amount = grid->findVisibleColumn(QStringLiteral("f3"));
  if (amount < 0) {
    // Without a visible amount column there is nothing to sum, but a footer row that was there
    // before is kept, so hiding the amount does not make the row vanish.
    grid->setFooterRowCount(hadFooter ? 1 : 0);
    return hadFooter;
  }
  grid->setFooterRowCount(1);
  grid->setColumnFooter(amount, 0, GridFooter::sum(QStringLiteral("#0.00")));
  // When the amount is itself the first column, the label is left out, as it would overwrite the
  // sum in the same cell.
  if (amount != 0) grid->setColumnFooter(0, 0, GridFooter::fixedText(QStringLiteral("合计")));
  return true;
}

// The pointer is passed on before the frame is constructed, so LedgerListParams may store it in
// its hooks but must not use it right away.
Tf_jzbx::Tf_jzbx(QWidget* owner) : PagedListPage(LedgerListParams(static_cast<PagedListPage*>(this)), owner) {
  setObjectName(QStringLiteral("Tf_jzbx"));
  setWindowTitle(QStringLiteral("记账本统计分析"));
  billkind = QStringLiteral("jzb");
  com_s2z = new QComboBox;
  com_s2z->setObjectName(QStringLiteral("com_s2z"));
  com_s2z->addItems({QStringLiteral("全部"), QStringLiteral("收入"), QStringLiteral("支出")});
  com_s2z->setFixedSize(90, 32);
  addFilterWidget(com_s2z);
  btn_sradd_op_add =
      addActionButton(QStringLiteral("btn_sradd_op_add"), QStringLiteral("增加"), [this] { AddLedgerEntry(); });
  btn_sradd_op_edit =
      addActionButton(QStringLiteral("btn_sradd_op_edit"), QStringLiteral("修改"), [this] { EditLedgerEntry(); });
  btn_sradd_op_delete =
      addActionButton(QStringLiteral("btn_sradd_op_delete"), QStringLiteral("删除"), [this] { DeleteLedgerEntry(); });
  addStatisticsItem(QStringLiteral("记账统计"), 18);
  grid->setToolTip(QStringLiteral("双击查看或修改 "));
  // The frame's own menu items are dropped, and the menu is filled again with the ledger's items.
  pop_more->Items.clear();
  pop_more->addItem(
      QStringLiteral("导出Excel"), [this](TMybtnPoP*) { ExportClick(); }, 0);
  pop_more->addItem(
      QStringLiteral("自定义字段配置"), [this](TMybtnPoP*) { FieldConfigClick(); }, 1);
  pop_more->addItem(
      QStringLiteral("保存表格布局"), [this](TMybtnPoP*) { SaveLayoutClick(); }, 2);
  pop_more->addItem(
      QStringLiteral("系统设置"), [this](TMybtnPoP*) { SettingsClick(); }, 3);
  pop_more->addItem(
      QStringLiteral("从Excel导入数据"), [this](TMybtnPoP*) { ImportClick(); }, 4);
}

void Tf_jzbx::AddLedgerEntry() {
  if (!sysmain->hasRight(QStringLiteral("0"))) {
    ShowMessage(this, QString::fromUtf8(kNoAddRightLedger));
    return;
  }
  // EditLedgerEntry leaves the values of its row in these two, so they are emptied before the
  // editor is created for a new entry.
  editid.clear();
  jzbs2z.clear();
  Tf_jzbdanx ed(this);
  // Page 1 is loaded with the current search text; after a cancel the list stays untouched.
  if (RunModal(&ed) == QDialog::Accepted) LoadListPage(edt_search->text(), 1);
}

bool Tf_jzbx::RowActionAllowed(const QString& right, const char* refusal) {
  if (!sysmain->hasRight(right)) {
    ShowMessage(this, QString::fromUtf8(refusal));
    return false;
  }
  if (!dataOpen()) return false;
  // An administrator may change any entry, while others may change just those whose fuser equals
  // their own suser. Double-clicking a row ends in EditLedgerEntry and so passes the same test.
  if (!sysmain->isAdmin() && rowText(QStringLiteral("fuser")) != sysmain->suser) {
    ShowMessage(this, QString::fromUtf8(kOwnerOnly));
    return false;
  }
  return true;
}

void Tf_jzbx::EditLedgerEntry() {
  if (!RowActionAllowed(QStringLiteral("1"), kNoEditRight)) return;
  // The row is copied before the editor opens, so the values given to FillFromRow do not depend on
  // what the list does meanwhile.
  const Json row = dataset->recordToJson(currentRow());
  jzbs2z = JsonValueAsText(row, "f27");
  editid = JsonValueAsText(row, "fno");
  Tf_jzbdanx ed(this);
  ed.FillFromRow(row);
  if (RunModal(&ed) == QDialog::Accepted) LoadListPage(edt_search->text(), 1);
}

void Tf_jzbx::DeleteLedgerEntry() {
  if (!RowActionAllowed(QStringLiteral("2"), kNoDeleteRight)) return;
  if (!AskYesNo(this, QStringLiteral("确定要删除选中的记录吗？"), QStringLiteral("确认删除"))) return;
  try {
    // The page may be closed before the reply comes; the pointer is then null and the reply is
    // dropped.
    QPointer<Tf_jzbx> self(this);
    PostApi({QStringLiteral("s=Xdanf.dandelete"), QStringLiteral("ids=") + rowText(QStringLiteral("fno")),
             QStringLiteral("fjzb=") + sysmain->ledgerBook(), QStringLiteral("fname=") + sysmain->sname,
             QStringLiteral("token=") + sysmain->token, QStringLiteral("t=") + ApiTimestamp()},
            this, [self](const QString& reply) {
              if (self) self->LedgerDeleted(reply);
            });
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("删除失败: ") + QString::fromUtf8(e.what()));
  }
}

void Tf_jzbx::LedgerDeleted(const QString& reply) {
  // An empty text means the deletion succeeded.
  const QString failed = DeleteFailure(reply);
  if (!failed.isEmpty()) {
    ShowMessage(this, failed);
    return;
  }
  ShowMessage(this, QStringLiteral("删除成功！"));
  // The page shown is loaded again rather than page 1, so the user keeps the place in the list.
  LoadListPage(edt_search->text(), PageNumberOf(lab_now->text()));
}

void Tf_jzbx::FieldConfigClick() {
  TF_jzb_fieldconfig dlg(this);
  // The columns are rebuilt only when the dialog was accepted.
  if (RunModal(&dlg) == QDialog::Accepted) BuildListColumns();
}

void Tf_jzbx::ImportClick() {
  // Importing creates entries, so it needs the same right as adding one.
  if (!sysmain->hasRight(QStringLiteral("0"))) {
    ShowMessage(this, QString::fromUtf8(kNoAddRightLedger));
    return;
  }
  QPointer<Tf_jzbx> self(this);
  // The columns are taken from the grid as it is now, so a sheet title can match just those fields
  // that currently have a column.
  ImportLedgerExcel(this, LedgerImportColumns(grid), [self] {
    if (self) self->LoadListPage(self->edt_search->text(), 1);
  });
}
