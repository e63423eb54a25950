/*
 * Runs a page that lists the bills of the module in sysmain->curmodule, with a second grid below
 * for the rows of the current bill. The constructor gives both grids fixed slot columns;
 * TakeModule then asks for the module's layout, and the reply titles, orders and hides them.
 * Showing the page compares module_ with curmodule, starts over if they differ, and searches
 * again. A change of the current record requests that bill's rows, with detailFno_ telling a
 * wanted reply from a late one. Adding and editing set editid first and then share one modal
 * editor path.
 */
#include "u_xedittwolist.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "dialog_place.h"
#include "MySpButton.h"
#include "data_grid.h"
#include "dialogs.h"
#include "excel_helpers.h"
#include "grid_helpers.h"
#include "json_dataset.h"
#include "module_page_parts.h"
#include "mycombdata.h"
#include "module_record.h"
#include "u_data.h"
#include "u_main.h"
#include "u_pages.h"
#include "u_xedittwo.h"
#include "xedittwo_logic.h"

using namespace modrec;

std::function<void(int, const QString&)> TF_xedittwolist::pageOpener;

namespace {
constexpr int kSlots = kTwoTableSlots;
}  // namespace

// Three rows' worth of room is added to the data rows, and 50 is the floor. With 4 rows of height
// 30 the result is (4 + 3) * 35 = 245; with 0 rows of height 10 it is 45, raised to 50.
int TF_xedittwolist::DetailPanelHeight(int rows, int rowHeight) { return std::max(50, (rows + 3) * (rowHeight + 5)); }

namespace {
const ModuleListKind kTwoList{
    .listMethod = "s=Xdantwo.getDanfpage", .slotCount = kSlots, .deleteMethod = "s=Xdantwo.dandelete"};
}  // namespace

TF_xedittwolist::TF_xedittwolist(QWidget* owner) : ModuleListBase(kTwoList, owner) {
  setObjectName(QStringLiteral("F_xedittwolist"));
  auto* root = new QVBoxLayout(this);
  buildTop(root);

  cds_danf = new JsonDataSet(this);
  cds_danf->addField(QStringLiteral("id"), FieldKind::Integer);
  cds_danf->addField(QStringLiteral("fuser"), FieldKind::Text, 80);
  cds_danf->addField(QStringLiteral("fname"), FieldKind::Text, 100);
  // Slot 21 gets 600 where the others get 200; the detail fields below follow the same pattern, so
  // change both together.
  for (int i = 1; i <= kSlots; ++i) cds_danf->addField(SlotName(i), FieldKind::Text, i == 21 ? 600 : 200);
  cds_danf->addField(QStringLiteral("fno"), FieldKind::Text, 100);
  dbg_danf = new DataGrid(this);
  dbg_danf->setObjectName(QStringLiteral("dbg_danf"));
  dbg_danf->setDataSet(cds_danf);
  dbg_danf->addColumn(QStringLiteral("id"), QStringLiteral("id"), 60, false);
  for (int i = 1; i <= kSlots; ++i) dbg_danf->addColumn(SlotName(i), SlotName(i), 120);
  dbg_danf->addColumn(QStringLiteral("fname"), QStringLiteral("制单人"), 100);
  dbg_danf->setTitleHeight(36);
  dbg_danf->setSelectionBehavior(QAbstractItemView::SelectRows);
  dbg_danf->horizontalHeader()->setSectionsMovable(true);
  // Mouse events of an item view arrive at its viewport, so a filter on the grid itself would miss
  // the double click that opens a bill.
  dbg_danf->viewport()->installEventFilter(this);
  root->addWidget(dbg_danf, 1);

  // The detail panel of the bill row opened last.
  pnl_detail = new QWidget(this);
  pnl_detail->setObjectName(QStringLiteral("pnl_detail"));
  pnl_detail->setStyleSheet(QStringLiteral("QWidget#pnl_detail{background:#FFFFE1;}"));
  pnl_detail->setMinimumHeight(50);
  auto* dl = new QVBoxLayout(pnl_detail);
  dl->setContentsMargins(20, 2, 2, 2);
  cds_dans = new JsonDataSet(this);
  for (int i = 1; i <= kDetailColumns; ++i)
    cds_dans->addField(xedittwo::DetailSlotName(i), FieldKind::Text, i == 21 ? 600 : 200);
  dbg_dans = new DataGrid(pnl_detail);
  dbg_dans->setObjectName(QStringLiteral("dbg_dans"));
  dbg_dans->setDataSet(cds_dans);
  // The slot name serves as the first title too, until ApplyLayout finds the column by that name
  // and sets the caption from the layout.
  for (int i = 1; i <= kDetailColumns; ++i)
    dbg_dans->addColumn(xedittwo::DetailSlotName(i), xedittwo::DetailSlotName(i), 100);
  dl->addWidget(dbg_dans);
  pnl_detail->hide();
  root->addWidget(pnl_detail);

  buildBottom(root);

  Pop_gridset = new QMenu(this);
  Pop_gridset->setObjectName(QStringLiteral("Pop_gridset"));
  UsePopupMenuItemDrawing(Pop_gridset);
  // The key is built from module_ at the moment of the click, so one kept page stores a separate
  // layout for each module. TakeModule reads with the same key; the two must stay alike.
  Pop_gridset
      ->addAction(QStringLiteral("保存当前表格布局"), this,
                  [this] {
                    GridLayoutIni(dbg_danf, QStringLiteral("list") + module_, false);
                    ShowMessage(this, QStringLiteral("表格布局保存成功"));
                  })
      ->setObjectName(QStringLiteral("Mgridset"));
  Pop_gridset
      ->addAction(QStringLiteral("导出Excel表格"), this, [this] { ExportGridToExcel(dbg_danf, sysmain->curfname); })
      ->setObjectName(QStringLiteral("MenuItem1"));
  Pop_gridset
      ->addAction(QStringLiteral("表格常用设置"), this,
                  [this] {
                    // The dialog is created without an owner, so it is deleted here once the modal
                    // run ends. A null result makes the menu item do nothing.
                    if (QDialog* d = CreateDialogOfClass(QStringLiteral("TF_sys_set"), nullptr)) {
                      RunModal(d);
                      delete d;
                    }
                  })
      ->setObjectName(QStringLiteral("MenuItem3"));
  Pop_gridset->addAction(QStringLiteral("设置合计列"), this, &TF_xedittwolist::MenuItem4Click)
      ->setObjectName(QStringLiteral("MenuItem4"));

  buildSumPanel();

  connect(btn_add, &QToolButton::clicked, this, &TF_xedittwolist::btn_addClick);
  connect(btn_edit, &QToolButton::clicked, this, &TF_xedittwolist::btn_editClick);
  connect(btn_del, &QToolButton::clicked, this, &TF_xedittwolist::btn_delClick);
  connect(btn_search, &QToolButton::clicked, this, &TF_xedittwolist::btn_searchClick);
  connect(Edt_key, &QLineEdit::returnPressed, this, &TF_xedittwolist::btn_searchClick);
  connect(btn_more, &QToolButton::clicked, this,
          [this] { Pop_gridset->popup(btn_more->mapToGlobal(QPoint(0, btn_more->height()))); });
  connect(btn_tongji, &QToolButton::clicked, this, &TF_xedittwolist::btn_tongjiClick);
  buildQuery();
  connect(dbg_danf, &DataGrid::currentRecordChanged, this, [this] { dbg_danfRowDetailPanelShow(); });

  initDates();
  // Without sysmain the module stays untaken here; showEvent takes it later, when it finds module_
  // different from curmodule.
  if (sysmain) TakeModule();
}

// module_ is set first because the request and the grid layout key below are built from it, as are
// later detail requests.
void TF_xedittwolist::TakeModule() {
  module_ = sysmain->curmodule;
  PostApi(WithSession({QStringLiteral("s=Xmoban.getmob"), QStringLiteral("mjzb=") + module_}), this,
          [this](const QString& r) { ModuleReply(r); });
  GridLayoutIni(dbg_danf, QStringLiteral("list") + module_, true);
  ShowSumState();
}

void TF_xedittwolist::MenuItem4Click() { openSumPanel(); }

void TF_xedittwolist::ModuleReply(const QString& reply) {
  const ApiReply checked = ApiReply::read(reply);
  // A null result means the reply held no usable data, and the columns then keep their present
  // layout. A missing or non-object mjson still counts as a layout, an empty one, so the defaults
  // in ApplyLayout take effect.
  if (const Json* d = checked.dataOrShow(this, ModuleReplyTexts(QStringLiteral("模板加载失败：网络返回数据异常")))) {
    const Json m = d->value("mjson", Json::object());
    ApplyLayout(m.is_object() ? m : Json::object());
  }
}

void TF_xedittwolist::ApplyLayout(const Json& mjson) {
  PlaceHeaderColumns(mjson, kSlots);
  const ModuleFieldLayout layout(mjson);
  QHeaderView* hs = dbg_dans->horizontalHeader();
  for (int i = 1; i <= kDetailColumns; ++i) {
    const QString d = xedittwo::DetailSlotName(i);
    if (const int col = dbg_dans->findColumn(d); col >= 0) {
      // A slot the layout doesn't mention reads from an empty object: position 1, hidden, titled
      // "无".
      const Json* o = layout.slotObject(d);
      const Json none = Json::object();
      // moveSection works on visual positions, and every move shifts other columns, so the
      // position is looked up again on each pass. The target is clamped: with 21 columns, 30
      // becomes 20 and -1 becomes 0. If two slots ask for the same place, the later one takes it
      // and pushes the earlier aside.
      hs->moveSection(hs->visualIndex(col),
                      std::clamp(LayoutInt(o ? *o : none, "gorder", 1), 0, dbg_dans->columnCount() - 1));
      dbg_dans->setColumnVisible(col, LayoutFlag(o ? *o : none, "visible", false));
      dbg_dans->setColumnTitle(col, LayoutText(o ? *o : none, "caption", QStringLiteral("无")));
    }
  }
}

void TF_xedittwolist::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  lab_zt->setText(sysmain->curfname);
  // Rows, page number and totals belong to the previous module, so they are reset before the new
  // one is taken.
  if (module_ != sysmain->curmodule) {  // another module was opened since
    cds_danf->close();
    cds_dans->close();
    pnl_detail->hide();
    lab_now->setText(QStringLiteral("1"));
    lab_count->setText(QStringLiteral("0"));
    lab_sum->setText(QStringLiteral("0"));
    TakeModule();
  }
  btn_searchClick();
}

bool TF_xedittwolist::eventFilter(QObject* o, QEvent* e) {
  if (o == lab_issum && e->type() == QEvent::MouseButtonRelease) {
    MenuItem4Click();
    return true;
  }
  // A double click on empty space arrives here as well; btn_editClick returns early when there is
  // no current bill.
  if (o == dbg_danf->viewport() && e->type() == QEvent::MouseButtonDblClick) {
    btn_editClick();
    return true;
  }
  return QWidget::eventFilter(o, e);
}

void TF_xedittwolist::dbg_danfRowDetailPanelShow() {
  const QString fno = rowText("fno");
  // With no bill number there is nothing to ask for, and the panel stays as it is.
  if (fno.isEmpty()) return;
  detailFno_ = fno;
  PostApi(WithSession({QStringLiteral("s=Xdantwo.getdansitem"), QStringLiteral("fjzb=") + module_,
                       QStringLiteral("fno=") + fno}),
          this, [this, fno](const QString& reply) {
            // If bill A is selected and then B, A's reply may come in last; its number no longer
            // matches detailFno_ and it is dropped.
            if (fno != detailFno_) return;  // the panel shows the bill opened last
            const ApiReply checked = ApiReply::read(reply);
            const Json* d = checked.dataOrShow(this, ModuleReplyTexts(QString()));
            if (!d || !d->contains("items") || !(*d)["items"].is_array()) return;
            JsonArrayToDataSet(cds_dans, (*d)["items"]);
            pnl_detail->setFixedHeight(
                DetailPanelHeight(int((*d)["items"].size()), dbg_dans->verticalHeader()->defaultSectionSize()));
            pnl_detail->show();
          });
}

// Callers set editid beforehand, empty for a new bill, because the editor depends on it to know
// which bill it holds.
void TF_xedittwolist::openEditor(bool existing) {
  auto* ed = new Tf_xedittwo(nullptr);
  if (existing) {
    ed->resize(1, 1);
    // Someone who neither made the bill nor is an administrator can still open it, but with saving
    // disabled and the print button relabelled. The buttons are found by object name, so these
    // names must match those in the editor.
    if (rowText("fuser") != sysmain->suser && !sysmain->isAdmin()) {
      ed->findChild<QWidget*>(QStringLiteral("btn_save"))->setEnabled(false);
      ed->findChild<QAbstractButton*>(QStringLiteral("btn_print"))->setText(QStringLiteral("预览打印"));
    }
    // The header values come from the current list row, not from a new request; the editor loads
    // only the detail rows itself.
    for (int n = 1; n <= kSlots; ++n) ed->setFieldText(n, rowText(SlotName(n).toLatin1().constData()));
  }
  ed->hide();
  // The list is searched again only after an accepted run; a cancelled one leaves page and
  // selection alone.
  if (RunModal(ed) == QDialog::Accepted) btn_searchClick();
  delete ed;
}

void TF_xedittwolist::btn_addClick() {
  if (!sysmain->hasRight(QStringLiteral("0"))) {
    ShowMessage(this, QStringLiteral("你没有【增加权限】，请联系您的账本管理员分配权限。"));
    return;
  }
  editid.clear();
  openEditor(false);
}

void TF_xedittwolist::btn_editClick() {
  // Covers a list not loaded yet, an empty one, and one without a current row.
  if (!cds_danf->isActive() || cds_danf->isEmpty() || cds_danf->recNo() < 0) return;
  editid = rowText("fno");
  openEditor(true);
}

void TF_xedittwolist::btn_tongjiClick() {
  // A set pageOpener takes precedence over the main window; with neither present the click has no
  // effect.
  if (pageOpener) pageOpener(4, sysmain->curfname);
  else if (f_main) f_main->OpenPageByKind(4, sysmain->curfname);
}
