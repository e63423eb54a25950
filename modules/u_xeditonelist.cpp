/*
 * Shows the bills of the current module in a grid and opens the editor for adding or changing one.
 * The constructor builds the page, then TakeModule remembers the module and requests its layout,
 * whose reply places the columns; btn_searchClick loads the rows and runs on each show event.
 * module_ notes which module the page holds, and showEvent compares it with sysmain->curmodule to
 * notice a switch. An accepted editor starts the same search again, so the grid follows the
 * change.
 */
#include "u_xeditonelist.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialog_place.h"
#include "MySpButton.h"
#include "data_grid.h"
#include "dialogs.h"
#include "excel_helpers.h"
#include "grid_helpers.h"
#include "json_dataset.h"
#include "module_page_parts.h"
#include "module_record.h"
#include "mycombdata.h"
#include "u_data.h"
#include "u_main.h"
#include "u_pages.h"
#include "u_xeditone.h"

using namespace modrec;

std::function<void(int, const QString&)> TF_editonelistx::pageOpener;

namespace {

// Dataset fields, grid columns, header placement and the copy into the editor all run over this
// count, so it has to equal Tf_xeditone::kSlots.
constexpr int kSlots = 28;

}  // namespace

namespace {
const ModuleListKind kOneList{
    .listMethod = "s=Xdanone.getDanfpage", .slotCount = kSlots, .deleteMethod = "s=Xdanone.dandelete"};
}  // namespace

TF_editonelistx::TF_editonelistx(QWidget* owner) : ModuleListBase(kOneList, owner) {
  setObjectName(QStringLiteral("F_editonelistx"));
  setWindowTitle(QStringLiteral("开单管理"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(6, 6, 6, 6);

  buildTop(root);

  cds_danf = new JsonDataSet(this);
  cds_danf->addField(QStringLiteral("id"), FieldKind::Integer);
  // fuser and fno get no grid column; btn_editClick reads them from the row for the ownership test
  // and the bill number.
  cds_danf->addField(QStringLiteral("fuser"), FieldKind::Text, 80);
  cds_danf->addField(QStringLiteral("fname"), FieldKind::Text, 100);
  cds_danf->addField(QStringLiteral("fno"), FieldKind::Text, 100);
  // The test for 28 stands before the one for 24 and up, otherwise f28 would get 250 instead of
  // 800. f23 gets 200, f24 to f27 get 250.
  for (int i = 1; i <= kSlots; ++i)
    cds_danf->addField(SlotName(i), FieldKind::Text, i == 21 ? 600 : i == 28 ? 800 : i >= 24 ? 250 : 200);
  dbg_danf = new DataGrid(this);
  dbg_danf->setObjectName(QStringLiteral("dbg_danf"));
  dbg_danf->setDataSet(cds_danf);
  dbg_danf->addColumn(QStringLiteral("id"), QStringLiteral("id"), 60, false);
  dbg_danf->addColumn(QStringLiteral("fname"), QStringLiteral("制单人"), 100);
  for (int i = 1; i <= kSlots; ++i) dbg_danf->addColumn(SlotName(i), SlotName(i), 120);
  dbg_danf->setTitleHeight(36);
  dbg_danf->setSelectionBehavior(QAbstractItemView::SelectRows);
  dbg_danf->horizontalHeader()->setSectionsMovable(true);
  // Item views receive mouse events on their viewport, so the filter belongs there. Tracking
  // delivers moves with no button held as well.
  dbg_danf->viewport()->installEventFilter(this);
  dbg_danf->viewport()->setMouseTracking(true);
  root->addWidget(dbg_danf, 1);

  buildBottom(root);

  buildQuery();

  Pop_gridset = new QMenu(this);
  Pop_gridset->setObjectName(QStringLiteral("Pop_gridset"));
  UsePopupMenuItemDrawing(Pop_gridset);
  auto addItem = [this](const QString& name, const QString& text, auto fn) {
    QAction* a = Pop_gridset->addAction(text, this, fn);
    a->setObjectName(name);
    return a;
  };
  addItem(QStringLiteral("Mgridset"), QStringLiteral("保存当前表格布局"), &TF_editonelistx::MgridsetClick);
  addItem(QStringLiteral("MenuItem1"), QStringLiteral("导出Excel表格"), &TF_editonelistx::MenuItem1Click);
  addItem(QStringLiteral("MenuItem3"), QStringLiteral("表格通用设置"), [this] {
    // With a null dialog nothing opens; a created one has no parent and is deleted here.
    if (QDialog* d = CreateDialogOfClass(QStringLiteral("TF_sys_set"), nullptr)) {
      RunModal(d);
      delete d;
    }
  });
  addItem(QStringLiteral("Menu_sum"), QStringLiteral("设置合计列"), &TF_editonelistx::Menu_sumClick);
  Pop_gridset->addSeparator();
  addItem(QStringLiteral("MenuItem4"), QStringLiteral("从Excel文件导入数据"), [this] {
    if (QDialog* d = CreateDialogOfClass(QStringLiteral("TF_editoneimp"), nullptr)) {
      RunModal(d);
      delete d;
    }
  });

  buildSumPanel();

  connect(btn_add, &QToolButton::clicked, this, &TF_editonelistx::btn_addClick);
  connect(btn_edit, &QToolButton::clicked, this, &TF_editonelistx::btn_editClick);
  connect(btn_del, &QToolButton::clicked, this, &TF_editonelistx::btn_delClick);
  connect(btn_search, &QToolButton::clicked, this, &TF_editonelistx::btn_searchClick);
  connect(Edt_key, &QLineEdit::returnPressed, this, &TF_editonelistx::btn_searchClick);
  connect(btn_more, &QToolButton::clicked, this,
          [this] { Pop_gridset->popup(btn_more->mapToGlobal(QPoint(0, btn_more->height()))); });
  connect(btn_tongji, &QToolButton::clicked, this, &TF_editonelistx::btn_tongjiClick);

  // An exception is reported and goes no further, so the page itself still gets constructed.
  try {
    FormCreate();
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("捕获到异常: ") + QString::fromUtf8(e.what()));
  }
}

void TF_editonelistx::FormCreate() {
  SetDateFormats();
  initDates();
  TakeModule();
}

// Takes the current module: its layout (requested), totals setting and
// saved grid layout.
void TF_editonelistx::TakeModule() {
  module_ = sysmain->curmodule;
  PostApi(WithSession({QStringLiteral("s=Xmoban.getmob"), QStringLiteral("mjzb=") + module_}), this,
          [this](const QString& r) { ModuleReply(r); });
  ShowSumState();
  // The grid layout is stored per module, under "list" plus its id. The true here reads it, the
  // false in MgridsetClick writes it.
  GridLayoutIni(dbg_danf, QStringLiteral("list") + module_, true);
}

void TF_editonelistx::ModuleReply(const QString& reply) {
  // A "data" that is no object is dropped silently.
  const ReplyTexts texts{QStringLiteral("网络返回数据异常，请重试"), QStringLiteral("加载模板失败"), std::nullopt,
                         QStringLiteral("加载模板失败")};
  const ApiReply checked = ApiReply::read(reply);
  // Without "mjson" an empty object goes on to ApplyLayout; when dataOrShow gives null the columns
  // stay as they are.
  if (const Json* d = checked.dataOrShow(this, texts)) ApplyLayout(d->value("mjson", Json::object()));
}

void TF_editonelistx::ApplyLayout(const Json& mjson) { PlaceHeaderColumns(mjson, kSlots); }

void TF_editonelistx::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  lab_zt->setText(sysmain->curfname);
  if (module_ != sysmain->curmodule) {
    // Another module was opened since: its columns, totals and layout.
    cds_danf->close();
    lab_now->setText(QStringLiteral("1"));
    lab_count->setText(QStringLiteral("0"));
    lab_sum->setText(QStringLiteral("0"));
    TakeModule();
  }
  btn_searchClick();
}

void TF_editonelistx::resizeEvent(QResizeEvent* e) { QWidget::resizeEvent(e); }

bool TF_editonelistx::eventFilter(QObject* o, QEvent* e) {
  if (o == dbg_danf->viewport()) {
    if (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress)
      lastMouseY_ = static_cast<QMouseEvent*>(e)->position().toPoint().y() + dbg_danf->horizontalHeader()->height();
    if (e->type() == QEvent::MouseButtonDblClick) {
      // Viewport y starts below the header, so the header height is added to measure from the
      // grid's top. With a 36 pixel header, y 5 becomes 41 and passes the limit of 38 in
      // gridDoubleClick, while y 1 becomes 37 and does not.
      gridDoubleClick(static_cast<QMouseEvent*>(e)->position().toPoint().y() + dbg_danf->horizontalHeader()->height());
      // Swallowed, so that the grid does not act on the double click too.
      return true;
    }
  } else if (e->type() == QEvent::MouseButtonRelease && (o == lab_issum || o == labxxx || o == lab_sum)) {
    Menu_sumClick();
    return true;
  }
  return QWidget::eventFilter(o, e);
}

void TF_editonelistx::Menu_sumClick() { openSumPanel(); }

void TF_editonelistx::btn_addClick() {
  if (!sysmain->hasRight(QStringLiteral("0"))) {
    ShowMessage(this, QStringLiteral("你没有【增加权限】，请联系您的账本管理员分配权限。"));
    return;
  }
  // An empty editid goes with a new bill, where btn_editClick sets the bill's fno; both do so
  // before the editor is constructed.
  editid.clear();
  mobtitle = sysmain->curfname;
  auto* ed = new Tf_xeditone(nullptr);
  const int res = RunModal(ed);
  delete ed;
  if (res == QDialog::Accepted) btn_searchClick();
}

void TF_editonelistx::btn_editClick() {
  if (!cds_danf->isActive() || cds_danf->isEmpty()) return;
  // With rows but no current one, the first row is taken.
  if (cds_danf->recNo() < 0) cds_danf->setRecNo(0);
  editid = rowText("fno");
  auto* ed = new Tf_xeditone(nullptr);
  // Another user's bill opens without saving unless the user is an admin. The buttons are found by
  // object name, so these strings have to follow the editor's names.
  if (rowText("fuser") != sysmain->suser && !sysmain->isAdmin()) {
    if (auto* s = ed->findChild<QPushButton*>(QStringLiteral("btn_save"))) s->setEnabled(false);
    if (auto* p = ed->findChild<QPushButton*>(QStringLiteral("btn_print"))) p->setText(QStringLiteral("预览打印"));
  }
  for (int i = 1; i <= kSlots; ++i) ed->setFieldText(i, rowText(SlotName(i).toLatin1().constData()));
  mobtitle = sysmain->curfname;
  const int res = RunModal(ed);
  delete ed;
  if (res == QDialog::Accepted) btn_searchClick();
}

void TF_editonelistx::gridDoubleClick(int mouseY) {
  lastMouseY_ = mouseY;
  if (mouseY >= 38) btn_editClick();
}

void TF_editonelistx::MgridsetClick() {
  GridLayoutIni(dbg_danf, QStringLiteral("list") + module_, false);
  ShowMessage(this, QStringLiteral("表格布局保存成功"));
}

void TF_editonelistx::MenuItem1Click() { ExportGridToExcel(dbg_danf, sysmain->curfname); }

void TF_editonelistx::btn_tongjiClick() {
  // A set pageOpener takes precedence over the main window; with neither present the click does
  // nothing.
  if (pageOpener) pageOpener(3, sysmain->curfname);
  else if (f_main) f_main->OpenPageByKind(3, sysmain->curfname);
}
