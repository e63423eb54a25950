/*
 * Turns a ReceiptListKind into a working list page: the constructor converts the kind into
 * parameters for PagedListPage, then adds buttons, menu items and a painter for the type column.
 * New entries and changes hand their context to the editor through two globals, editid and the
 * kind's typeGlobal, which are set before the editor is created. An accepted editor reloads page
 * one. A delete is posted, and its reply reloads the page that was on display.
 */
#include "receipt_list_page.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionViewItem>

#include "dialog_place.h"
#include "MySpButton.h"
#include "MybtnPoP.h"
#include "data_grid.h"
#include "dialogs.h"
#include "grid_helpers.h"
#include "ledger_logic.h"
#include "receipt_editor_form.h"
#include "u_data.h"
#include "u_jzbx.h"
#include "u_main.h"

namespace {

const char* const kNoAddRight = "你没有【增加权限】，请联系您的管理员分配权限。";

// Gives 24 fields: f1 to f18 run without a gap, then only f21 and f28 follow. f1 stands outside
// the loop because it is shorter, 100 instead of 200.
std::vector<FieldDef> ReceiptFields() {
  std::vector<FieldDef> f{{QStringLiteral("id"), FieldKind::Integer},
                          {QStringLiteral("f27"), FieldKind::Text, 50},
                          {QStringLiteral("fno"), FieldKind::Text, 100},
                          {QStringLiteral("f1"), FieldKind::Text, 100}};
  // The amount is summed by the footer, so it is held as a number.
  for (int i = 2; i <= 18; ++i)
    f.push_back({QStringLiteral("f%1").arg(i), i == 3 ? FieldKind::Float : FieldKind::Text, 200});
  f.push_back({QStringLiteral("f21"), FieldKind::Text, 500});
  f.push_back({QStringLiteral("f28"), FieldKind::Text, 200});
  f.push_back({QStringLiteral("fuser"), FieldKind::Text, 80});
  return f;
}

// Shows 13 of the dataset's fields. The key "fno" has no column, yet it must stay in the dataset
// because change and delete read it from the row.
void AddFixedColumns(DataGrid* grid, const QString& companyTitle) {
  const struct {
    const char* field;
    QString title;
    int width;
  } cols[] = {{"f27", QStringLiteral("类型"), 80},    {"f28", QStringLiteral("单号"), 160},
              {"f1", QStringLiteral("日期"), 100},    {"f2", companyTitle, 160},
              {"f3", QStringLiteral("金额"), 120},    {"f4", QStringLiteral("账户"), 120},
              {"f5", QStringLiteral("经手人"), 100},  {"f6", QStringLiteral("分类"), 100},
              {"f7", QStringLiteral("备用1"), 100},   {"f8", QStringLiteral("备用2"), 100},
              {"f9", QStringLiteral("备注"), 120},    {"f21", QStringLiteral("摘要"), 100},
              {"fuser", QStringLiteral("操作员"), 80}};
  for (const auto& c : cols) grid->addColumn(QString::fromLatin1(c.field), c.title, c.width);
}

// The lambdas copy name and type instead of holding k, since the caller may pass a temporary kind
// that is gone when they run.
PagedListParams ReceiptListParams(const ReceiptListKind& k, PagedListPage* self) {
  PagedListParams p;
  p.title = k.title;
  p.method = QStringLiteral("s=Xdanf.getDanfPage");
  p.keyOrder = KeyOrder::Note;
  p.rowListKey = "items";
  p.reading = ReadingStyle::Direct;
  p.fields = ReceiptFields();
  p.keywordOnShow = true;
  const QString name = k.name;
  // Evaluated at each call, so the section follows the stock book that is current then.
  p.layoutSection = [name] { return sysmain->kufjzb + name; };
  p.sheetName = k.sheetName;
  p.settingsItem = false;
  p.moreListName = QStringLiteral("mmore");
  p.gridName = QStringLiteral("grid_") + name;
  p.sortField = QStringLiteral("f1");
  const QString type = k.type;
  p.kindText = [type] { return type; };
  p.buildColumns = [name](DataGrid* grid) {
    // Columns are added only to an empty grid, so a repeated call does not double them. They must
    // exist before the stored layout is applied.
    if (grid->columnCount() == 0) AddFixedColumns(grid, QStringLiteral("客户名称"));
    GridLayoutIni(grid, sysmain->kufjzb + name, true);
    // The result is kept as a property on the grid and passed back in on the next call; before the
    // first call the unset property reads as false.
    grid->setProperty("amountFooter", SetupAmountFooter(grid, grid->property("amountFooter").toBool()));
    grid->setSumsEnabled(true);
  };
  return p;
}

}  // namespace

// With the receipt kind, "xszc" gives "销售支出", while a kind found in neither pair comes back
// unchanged.
QString ReceiptTypeText(const ReceiptListKind& k, const QString& stored) {
  for (const auto& pair : k.typeTexts)
    if (pair[0] == stored) return pair[1];
  return stored;
}

// The base is built before k_ exists, so its parameters are taken from the kind argument.
ReceiptListPage::ReceiptListPage(const ReceiptListKind& kind, QWidget* owner)
    : PagedListPage(ReceiptListParams(kind, static_cast<PagedListPage*>(this)), owner), k_(kind) {
  setObjectName(k_.className);
  billkind = QStringLiteral("jzb");  // at creation only
  dataset->setObjectName(QStringLiteral("js_") + k_.name);
  btn_sradd_op_add =
      addActionButton(QStringLiteral("btn_sradd_op_add"), QStringLiteral("开单"), [this] { NewEntry(); });
  btn_sradd_op_edit =
      addActionButton(QStringLiteral("btn_sradd_op_edit"), QStringLiteral("修改"), [this] { men_editClick(); });
  btn_sradd_op_delete =
      addActionButton(QStringLiteral("btn_sradd_op_delete"), QStringLiteral("删除"), [this] { MenuItem2Click(); });
  TMyspButton** jumpButtons[] = {&btn_qiankuan, &btn_money, &btn_lists};
  for (int i = 0; i < 3; ++i)
    *jumpButtons[i] = addJumpButton(QString::fromLatin1(k_.jumps[i].name), k_.jumps[i].caption, k_.jumps[i].kind);
  for (const auto& s : k_.stats) addStatisticsItem(s.caption, s.kind);
  grid->setToolTip(QStringLiteral("双击查看或修改 "));
  pop_more->Items.clear();
  pop_more->addItem(
      QStringLiteral("保存表格布局"), [this](TMybtnPoP*) { SaveLayoutClick(); }, 0);
  pop_more->addItem(
      QStringLiteral("导出Excel"), [this](TMybtnPoP*) { ExportClick(); }, 1);
  // The stored kind is shown by its name.
  DataGrid* g = grid;
  // Only the drawing changes: the dataset keeps the stored code, which men_editClick later copies
  // into the type global. The column range is checked before gridColumn is asked.
  grid->setCellPainter([this, g](QPainter* p, const QRect& r, int row, int col, bool selected) {
    if (col < 0 || col >= g->columnCount() || g->gridColumn(col).fieldName != QLatin1String("f27")) return false;
    QStyleOptionViewItem o;
    // initFrom also sets the rectangle and state, from the whole viewport, so the cell's own
    // values have to be assigned after it.
    o.initFrom(g->viewport());
    o.rect = r;
    o.text = ReceiptTypeText(k_, g->cellText(row, col));
    o.features = QStyleOptionViewItem::HasDisplay;
    o.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    o.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    g->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, g);
    return true;
  });
}

void ReceiptListPage::Reload(int page) { LoadListPage(edt_search->text(), page); }

void ReceiptListPage::NewEntry() {
  if (!sysmain->hasRight(QStringLiteral("0"))) {
    ShowMessage(this, QString::fromUtf8(kNoAddRight));
    return;
  }
  // Both globals are emptied first, otherwise the key and type of an earlier change would still be
  // set for the new entry.
  editid.clear();
  k_.typeGlobal->clear();
  // The editor has this page as its parent but is deleted on leaving the scope; Qt then takes it
  // off the parent's child list, so it is not deleted twice.
  std::unique_ptr<ReceiptEditorForm> ed(k_.newEditor(this));
  ed->IsEdit = 0;
  if (RunModal(ed.get()) == QDialog::Accepted) Reload(1);
}

// Checks run in order: right, selected row, owner. A missing right or a foreign row shows a
// message, while no open data or no row ends quietly. An administrator skips the owner check;
// others need "fuser" to equal their own name.
bool ReceiptListPage::RowActionAllowed(const QString& right, const char* refusal) {
  if (!sysmain->hasRight(right)) {
    ShowMessage(this, QString::fromUtf8(refusal));
    return false;
  }
  if (!dataOpen() || currentRow() < 0) return false;
  if (!sysmain->isAdmin() && rowText(QStringLiteral("fuser")) != sysmain->suser) {
    ShowMessage(this, QString::fromUtf8(kOwnerOnly));
    return false;
  }
  return true;
}

// Also runs on a double click in the grid. The row is copied out first, and the inputs are filled
// before the dialog is shown.
void ReceiptListPage::men_editClick() {
  if (!RowActionAllowed(QStringLiteral("1"), kNoEditRight)) return;
  const Json row = dataset->recordToJson(currentRow());
  *k_.typeGlobal = JsonValueAsText(row, "f27");
  editid = JsonValueAsText(row, "fno");
  std::unique_ptr<ReceiptEditorForm> ed(k_.newEditor(this));
  ed->IsEdit = 1;
  ed->FillFromRow(row);
  if (RunModal(ed.get()) == QDialog::Accepted) Reload(1);
}

// The keys A1, B 2 and C"3 become A1,"B 2","C""3". An empty list gives an empty text.
QString ReceiptListPage::CommaText(const QStringList& keys) {
  QStringList out;
  for (QString k : keys) {
    if (k.contains(QLatin1Char(' ')) || k.contains(QLatin1Char(',')) || k.contains(QLatin1Char('"')))
      k = QLatin1Char('"') + k.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    out << k;
  }
  return out.join(QLatin1Char(','));
}

void ReceiptListPage::MenuItem2Click() {
  if (!RowActionAllowed(QStringLiteral("2"), kNoDeleteRight)) return;
  // The key is read before the question is asked, so the delete applies to the row chosen at that
  // moment.
  const QStringList keys{rowText(QStringLiteral("fno"))};
  if (!AskYesNo(this, QStringLiteral("确定要删除选中的记录吗？"), QStringLiteral("确认删除"))) return;
  try {
    // The reply may come after the page is closed; the guarded pointer is then null and the reply
    // is dropped.
    QPointer<ReceiptListPage> self(this);
    PostApi({QStringLiteral("s=Xdanf.dandelete"), QStringLiteral("ids=") + CommaText(keys),
             QStringLiteral("fjzb=") + sysmain->kufjzb, QStringLiteral("fname=") + sysmain->sname,
             QStringLiteral("token=") + sysmain->token, QStringLiteral("t=") + ApiTimestamp()},
            this, [self](const QString& reply) {
              if (self) self->DeleteReply(reply);
            });
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("删除失败: ") + QString::fromUtf8(e.what()));
  }
}

// An empty text from DeleteFailure means success. This runs from the reply callback, outside the
// try block of MenuItem2Click, so it catches its own exceptions.
void ReceiptListPage::DeleteReply(const QString& reply) {
  try {
    const QString failed = DeleteFailure(reply);
    if (!failed.isEmpty()) {
      ShowMessage(this, failed);
      return;
    }
    ShowMessage(this, QStringLiteral("删除成功！"));
    Reload(PageNumberOf(lab_now->text()));
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("处理删除结果失败：") + QString::fromUtf8(e.what()));
  }
}
