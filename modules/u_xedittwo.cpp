/*
 * Bill editor with a main form above and an editable detail grid below, built on ModuleEditorBase.
 * Grid columns are tied to the slot objects in layout_ by column key rather than by position, so
 * they can be reordered without touching formulas, totals or stored rows. On load, applyDetail
 * places the columns and fills the rows; a cell edit then runs the row's formulas and after that
 * the column totals, which go into fields of the form. Enter asks the service for matching records
 * and a click copies one into the row. In design mode the column pop-up writes straight into
 * layout_, while position, width and caption stay in the grid until writeDetailLayout collects
 * them. filling_ marks changes made by code, so that signal handlers leave them alone.
 */
#include "u_xedittwo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "dialogs.h"
#include "grid_helpers.h"
#include "myxtitle.h"
#include "string_grid.h"
#include "u_data.h"
#include "u_xloading.h"
#include "xedittwo_logic.h"

using namespace modrec;

namespace xedittwo {
// These variables are shared by all editors of this kind: kTwoTable hands their addresses to the
// base class. The id and the cached record belong together, so clear both or neither.
QString twomobcacheid;
Json twomobcache;
QString twomobprint;
// detailQuickReply drops its reply while this is false.
bool edittwoalive = false;

// A function-local static is built on the first call, so nothing here depends on the order in
// which globals are initialised.
modprint::UnitLibrary& PrintLibrary() {
  static modprint::UnitLibrary lib;
  return lib;
}

void ClearModuleCache() {
  twomobcacheid.clear();
  twomobcache = Json();
}

// A plain function, because kTwoTable stores its address. ClearModuleCache goes along as the
// callback that drops the cached module.
void TemplateSaved(const char* utf8) { modprint::StoreTemplate(utf8, twomobprint, ClearModuleCache); }

// Default place of a slot. Slots 1 and 2 share the first line, 3 to 20 follow two to a line, 44
// pixels apart, and anything above 20 gets the wide box below them.
SlotLayout BuiltInSlot(int n) {
  SlotLayout s;
  s.caption = n == 1 ? QStringLiteral("自定义：") : QStringLiteral("自定义");
  s.visible = true;
  if (n == 1) {
    s.place = QRect(12, 8, 380, 40);
  } else if (n == 2) {
    s.place = QRect(400, 8, 380, 40);
  } else if (n <= 20) {
    // k counts from slot 3: even k goes left, odd k right, and k / 2 is the line below the first.
    // Slots 3 and 4 (k 0 and 1) both get y = 8 + 44 = 52; slot 20 (k 17) gets x = 400 and y = 8 +
    // 9 * 44 = 404.
    const int k = n - 3;
    s.place = QRect(k % 2 ? 400 : 12, 8 + (1 + k / 2) * 44, 380, 40);
  } else {
    // Starts at y = 448 and ends at 508, inside kTwoTable's billHeight of 518. Moving it means
    // changing that height too.
    s.place = QRect(12, 8 + 10 * 44, 768, 60);
  }
  s.taborder = n;
  return s;
}
}  // namespace xedittwo

using namespace xedittwo;

namespace {
// Grid pane height in pixels for a first show, and again in applyDetail when the height passed in
// is under 75.
constexpr int kGmDefault = 150;

// Describes this editor to ModuleEditorBase. Memo slot 21 comes right after lastQuickSlot,
// matching the split in BuiltInSlot, and billHeight repeats that function's 44-pixel line
// arithmetic. Designated initialisers must keep the order in which the struct declares its
// members.
const ModuleEditorKind kTwoTable{
    .objectName = "f_xedittwo",
    .slotCount = modrec::kTwoTableSlots,
    .memoSlots = {21},
    .lastQuickSlot = 20,
    .labelWidth = 110,
    .designPanelWidth = 340,
    .billName = "pnl_main",
    .billWidth = 800,
    .billHeight = 8 + 10 * 44 + 70,
    .designButton = "SpeedButton2",
    .quickMethod = "s=Xdantwo.getquitdanf",
    .insertMethod = "s=Xdantwo.daninsert",
    .updateMethod = "s=Xdantwo.danupdate",
    .designSaved = "保存成功",
    .closeAfterDesignSave = false,
    .cacheEditedBills = false,
    .unit = {.cacheId = &twomobcacheid,
             .cache = &twomobcache,
             .print = &twomobprint,
             .alive = &edittwoalive,
             .library = &PrintLibrary,
             .clearCache = &ClearModuleCache,
             .templateSaved = &TemplateSaved,
             .builtInSlot = &BuiltInSlot},
};
}  // namespace

// spl_main must exist once buildForm has returned, since it is fetched by object name here and
// again in applyDetail. The sizes set here are only a start; applyDetail replaces them.
Tf_xedittwo::Tf_xedittwo(QWidget* owner) : ModuleEditorBase(kTwoTable, owner) {
  buildGrid();
  buildForm();
  buildColumnPopup();
  auto* split = findChild<QSplitter*>(QStringLiteral("spl_main"));
  split->setSizes({500, kGmDefault});
  connect(split, &QSplitter::splitterMoved, this, [this] {
    const int h = gridPanel_->height();
    // A height is stored only when the drag leaves at least 30 pixels on either side, so a
    // collapsed pane is not remembered. setini and sysmain are tested because both are needed to
    // write the setting.
    if (h >= 30 && h <= height() - 30 && setini && sysmain) {
      StoreModuleWindowSize(setini, sysmain->curmodule, editorSize());
      setini->writeInteger(section(), QStringLiteral("gmheight"), h);
    }
  });
}

void Tf_xedittwo::buildGrid() {
  gridPanel_ = new QWidget;
  gridPanel_->setObjectName(QStringLiteral("pnl_grid"));
  auto* gl = new QVBoxLayout(gridPanel_);
  gl->setContentsMargins(0, 0, 0, 0);
  gm_ = new TStringGrid(gridPanel_);
  gm_->setObjectName(QStringLiteral("GM"));
  // Row 0 holds the captions and data starts at row 1 in the grid's own numbering. The Qt model
  // behind it counts from the first data row, hence the row - 1 in gridQuickInput.
  gm_->setFixedRows(1);
  gm_->setColCount(kCols);
  gm_->setRowCount(50);
  gm_->setDefaultColWidth(200);
  gm_->setEditable(true);
  gm_->setSelectionBehavior(QAbstractItemView::SelectItems);
  // Until a module is loaded, column c carries slot c + 1. applyDetail and moveColumn change that
  // later, so code looks columns up by key.
  for (int c = 0; c < kCols; ++c) {
    gm_->setColumnWidth(c, 200);
    gm_->setColumnKey(c, DetailSlotName(c + 1));  // one key per column, never repeated
  }
  gm_->setCell(0, 0, QStringLiteral("商品名称"));
  gm_->setColumnRequired(0, true);
  gm_->installEventFilter(this);
  connect(gm_, &TStringGrid::cellEdited, this, &Tf_xedittwo::cellEdited);
  gl->addWidget(gm_);
  // A child of the panel but not added to its layout, so it floats over the grid where
  // gridQuickInput puts it.
  sel_ = new TStringGrid(gridPanel_);
  sel_->setObjectName(QStringLiteral("sel_grid"));
  sel_->setSelectionBehavior(QAbstractItemView::SelectRows);
  sel_->hide();
  connect(sel_, &TStringGrid::cellClicked, this, [this](int, int row) { sel_gridClick(row); });
}

// 子单设置: a check box and a caption box per detail column.
void Tf_xedittwo::addDesignTabs(QTabWidget* pages) {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  for (int n = 1; n <= kCols; ++n) {
    const QString name = DetailSlotName(n);
    auto* ck = new QCheckBox(name, page);
    ck->setObjectName(QStringLiteral("ck_s%1").arg(n));
    ck->setToolTip(name);
    ck->setChecked(true);
    auto* x = new QLineEdit(page);
    x->setObjectName(QStringLiteral("x_s%1").arg(n));
    x->setToolTip(name);
    QAction* a = x->addAction(QIcon::fromTheme(QStringLiteral("document-properties")), QLineEdit::TrailingPosition);
    a->setObjectName(QStringLiteral("xbtn_s%1").arg(n));
    connect(a, &QAction::triggered, this, [this, n] { x_s1ButtonClick(n); });
    // textEdited fires for typing only, not for the setText in applyDetail. The column is looked
    // up on each edit because the slot may have moved since the box was built.
    connect(x, &QLineEdit::textEdited, this, [this, name](const QString& t) {
      const int c = gm_->findColumnByKey(name);
      if (designMode() && c >= 0) {
        gm_->setCell(c, 0, t);
        gm_->gridModel()->headerDataChanged(Qt::Horizontal, c, c);
      }
    });
    // Connected after setChecked(true), so the initial tick does not reach this handler; subPop_
    // is created only in buildColumnPopup. toggled also fires for setChecked from code, which is
    // why filling_ is tested.
    connect(ck, &QCheckBox::toggled, this, [this, name](bool on) {
      if (filling_) return;
      subPop_->hide();
      const int c = gm_->findColumnByKey(name);
      if (designMode() && c >= 0) gm_->setColumnVisible(c, on);
    });
    // Both arrays are indexed by slot number, which starts at 1.
    cks_[size_t(n)] = ck;
    xs_[size_t(n)] = x;
    grid->addWidget(ck, n - 1, 0);
    grid->addWidget(x, n - 1, 1);
  }
  scroll->setWidget(page);
  pages->addTab(scroll, QStringLiteral("子单设置"));
}

void Tf_xedittwo::buildColumnPopup() {
  // The column pop-up.
  QGridLayout* pl = nullptr;
  subPop_ = EditorPopup(this, QStringLiteral("pnl_subpop"), QStringLiteral("lab_subtitle"),
                        QStringLiteral("btn_subcolse"), 4, &subTitle_, &pl);
  subOrder_ = new QSpinBox(subPop_);
  subOrder_->setObjectName(QStringLiteral("edt_suborder"));
  // 0 is the place of the fixed first column. x_s1ButtonClick raises the minimum to 1 for the
  // other columns.
  subOrder_->setRange(0, 20);
  subWidth_ = new QSpinBox(subPop_);
  subWidth_->setObjectName(QStringLiteral("edt_subwidth"));
  subWidth_->setRange(1, 500);
  pl->addWidget(new QLabel(QStringLiteral("排序号")), 1, 0);
  pl->addWidget(subOrder_, 1, 1);
  pl->addWidget(new QLabel(QStringLiteral("列宽度")), 1, 2);
  pl->addWidget(subWidth_, 1, 3);
  subMore_ = new QCheckBox(QStringLiteral("开启组合便捷输入"), subPop_);
  subMore_->setObjectName(QStringLiteral("cklist_subck"));
  subSet_ = new QListWidget(subPop_);
  subSet_->setObjectName(QStringLiteral("cklist_subset"));
  subSet_->setMaximumHeight(90);
  pl->addWidget(subMore_, 2, 0, 1, 5);
  pl->addWidget(subSet_, 3, 0, 1, 5);
  subSum_ = new QCheckBox(QStringLiteral("开启自定义公式"), subPop_);
  subSum_->setObjectName(QStringLiteral("cklist_subsum"));
  pl->addWidget(subSum_, 4, 0, 1, 5);
  auto* tsum = new QLabel(subPop_);
  tsum->setObjectName(QStringLiteral("lab_tsum"));
  sub2_ = new QComboBox(subPop_);
  sub2_->setObjectName(QStringLiteral("com_sub2"));
  sub2_->addItems({QStringLiteral("加"), QStringLiteral("减"), QStringLiteral("乘"), QStringLiteral("除")});
  sub2_->setEditable(true);
  sub1_ = new QComboBox(subPop_);
  sub1_->setObjectName(QStringLiteral("com_sub1"));
  sub3_ = new QComboBox(subPop_);
  sub3_->setObjectName(QStringLiteral("com_sub3"));
  pl->addWidget(tsum, 5, 0);
  pl->addWidget(sub2_, 5, 1);
  pl->addWidget(sub1_, 5, 2);
  pl->addWidget(new QLabel(QStringLiteral("=")), 5, 3);
  pl->addWidget(sub3_, 5, 4);
  subHeji_ = new QCheckBox(QStringLiteral("开启该列自动求和"), subPop_);
  subHeji_->setObjectName(QStringLiteral("cklist_subheji"));
  heji_ = new QComboBox(subPop_);
  heji_->setObjectName(QStringLiteral("com_heji"));
  pl->addWidget(subHeji_, 6, 0, 1, 2);
  pl->addWidget(heji_, 6, 2, 1, 3);

  // valueChanged also fires when x_s1ButtonClick loads the box, so changes made while filling or
  // while the pop-up is hidden are ignored.
  connect(subOrder_, &QSpinBox::valueChanged, this, [this](int v) {
    if (filling_ || !subPop_->isVisible()) return;
    if (popKey_ == QLatin1String("txt1")) {
      if (v != 0) {
        ShowMessage(this, QStringLiteral("第一列是[固定列]不能移动位置，其它列可以排序移动位置"));
        // Without the blocker, putting the 0 back would run this handler again from within itself.
        QSignalBlocker b(subOrder_);
        subOrder_->setValue(0);
      }
      return;
    }
    moveColumn(popKey_, v);
  });
  // Only the grid changes here; the width reaches layout_ when writeDetailLayout runs.
  connect(subWidth_, &QSpinBox::valueChanged, this, [this](int v) {
    if (filling_ || !subPop_->isVisible()) return;
    const int c = gm_->findColumnByKey(popKey_);
    if (c >= 0) gm_->setColumnWidth(c, v);
  });
  // The check boxes, combo boxes and list share one handler, which stores the whole pop-up again
  // whichever of them changed.
  for (QCheckBox* b : {subMore_, subSum_, subHeji_})
    connect(b, &QCheckBox::toggled, this, [this] { columnPopupChanged(); });
  for (QComboBox* b : {sub1_, sub2_, sub3_, heji_})
    connect(b, &QComboBox::currentTextChanged, this, [this] { columnPopupChanged(); });
  connect(subSet_, &QListWidget::itemChanged, this, [this] { columnPopupChanged(); });
}

void Tf_xedittwo::hidePopups() {
  ModuleEditorBase::hidePopups();
  subPop_->hide();
}

QString Tf_xedittwo::BillDetailRows() const { return dumpJsonQ(DetailSaveRows(gm_)); }

// ---- loading ----

// A new bill loads the module (cached); an existing one the module and
// its rows in one request, never cached.
QStringList Tf_xedittwo::loadParams() const {
  if (editid.isEmpty()) return ModuleEditorBase::loadParams();
  return {QStringLiteral("s=Xdantwo.getdansitem"), QStringLiteral("fjzb=") + sysmain->curmodule,
          QStringLiteral("fno=") + editid, QStringLiteral("isedit=yes")};
}

// Works in order: give each position its slot, copy the captions and ticks to the design tab, fill
// the rows, then restore the pane height. The rows are read by column key, so they can only be
// filled once the keys are settled.
void Tf_xedittwo::applyDetail(const ModuleRecord&, const Json& data, int gh) {
  // Detail columns: position p takes the first slot placed there.
  for (int p = 0; p < kCols; ++p) {
    for (int n = 1; n <= kCols; ++n) {
      const Json* o = layout_.slotObject(DetailSlotName(n));
      // The default of -1 matches no position, so a slot without gorder is not placed. If two
      // slots claim the same position, the lower slot number wins.
      if (!o || LayoutInt(*o, "gorder", -1) != p) continue;
      const int at = gm_->findColumnByKey(DetailSlotName(n));
      // Swaps keys instead of overwriting. If the slot sits in column 4 and belongs in column 1,
      // column 4 first takes column 1's old key, so no key is lost or doubled.
      if (at >= 0 && at != p) gm_->setColumnKey(at, gm_->columnKey(p));  // keys stay unique
      gm_->setCell(p, 0, LayoutText(*o, "caption", QString()));
      gm_->setColumnKey(p, DetailSlotName(n));
      gm_->setColumnWidth(p, LayoutInt(*o, "width", 200));
      gm_->setColumnVisible(p, LayoutFlag(*o, "visible", false));
      break;
    }
    // Read again after the loop above, which may have changed the key. The range test on n
    // protects the arrays of check boxes and caption boxes.
    const QString key = gm_->columnKey(p);
    const int n = DetailSlotNumber(key);
    if (const Json* o = layout_.slotObject(key); o && n >= 1 && n <= kCols) {
      cks_[size_t(n)]->setChecked(LayoutFlag(*o, "visible", false));
      xs_[size_t(n)]->setText(LayoutText(*o, "caption", QString()));
    }
  }
  // The product column is required.
  for (int c = 0; c < kCols; ++c) gm_->setColumnRequired(c, gm_->columnKey(c) == QLatin1String("txt1"));
  gm_->gridModel()->headerDataChanged(Qt::Horizontal, 0, kCols - 1);
  if (JsonValueAsText(data, "isedit") == QLatin1String("yes") && data.contains("items") && data["items"].is_array()) {
    const Json& items = data["items"];
    // One row more than the items, for the captions. The grid only grows: 60 items need 61 rows,
    // while 10 leave the row count as it was.
    if (gm_->rowCount() < int(items.size()) + 1) gm_->setRowCount(int(items.size()) + 1);
    for (size_t i = 0; i < items.size(); ++i) {
      // An entry that is not an object still uses up its row, so later items keep their position.
      if (!items[i].is_object()) continue;
      for (int c = 0; c < kCols; ++c) {
        const QString key = gm_->columnKey(c);
        gm_->setCell(c, int(i) + 1, key.isEmpty() ? QString() : JsonValueAsText(items[i], toStd(key)));
      }
    }
  }
  // Keeps both panes usable. In a window 600 high, a gh of 40 becomes 150 and leaves 390 for the
  // form; a gh of 550 exceeds 500, becomes 300 and leaves 240.
  if (gh < 75) gh = kGmDefault;
  if (gh > height() - 100) gh = height() / 2;
  findChild<QSplitter*>(QStringLiteral("spl_main"))->setSizes({std::max(100, height() - gh - 60), gh});
  updateTotals();
}

// ---- grid: formulas, totals, quick input ----

void Tf_xedittwo::cellEdited(int col, int row) {
  if (filling_) return;
  markDirty();
  const QString key = gm_->columnKey(col);
  // Formulas run before the totals below, because a result may land in a column that is summed.
  recomputeRow(row, {col});
  if (const Json* o = layout_.slotObject(key); o && LayoutFlag(*o, "ismore", false)) gm_->setColumnCheckBox(col, false);
  updateTotals();
}

// Hands RowFormulas the row as two parallel lists, keys and texts, plus the columns that changed.
// The texts are a snapshot taken before any result is written back.
void Tf_xedittwo::recomputeRow(int row, const QList<int>& changed) {
  QStringList keys, cells;
  for (int c = 0; c < gm_->colCount(); ++c) {
    keys << gm_->columnKey(c);
    cells << gm_->cell(c, row);
  }
  for (const FormulaWrite& w : RowFormulas(layout_, keys, cells, changed)) gm_->setCell(w.column, row, w.text);
}

// A target of 0 means the column has no total. If two columns name the same field, the one further
// right is written last and stays.
void Tf_xedittwo::updateTotals() {
  for (int c = 0; c < gm_->colCount(); ++c) {
    const int n = TotalTargetSlot(layout_, gm_->columnKey(c));
    if (n) setFieldText(n, StringGridColumnSum(gm_, c));
  }
}

// Quick input works only on a data row of a column with ismore set. "more" holds slot names joined
// by ^, which become both the columns of the list and the xkey of the request; without it the
// column's own key is used.
void Tf_xedittwo::gridQuickInput(int col, int row) {
  const Json* s = layout_.slotObject(gm_->columnKey(col));
  if (!s || !LayoutFlag(*s, "ismore", false) || row < 1) return;
  const QStringList names = LayoutText(*s, "more", gm_->columnKey(col)).split(QLatin1Char('^'), Qt::SkipEmptyParts);
  if (names.isEmpty()) return;
  const QRect cellRect = gm_->visualRect(gm_->model()->index(row - 1, col));
  const QPoint at = gm_->viewport()->mapTo(gridPanel_, cellRect.bottomLeft());
  sel_->setGeometry(at.x() + 4, at.y() + 4, 420, std::max(80, gridPanel_->height() / 2));
  // Remembered because the user may move to another cell before picking a record.
  selRow_ = row;
  sel_->clearData();
  sel_->setFixedRows(1);
  // Leaves just the caption row; detailQuickReply appends the records below it.
  sel_->setRowCount(1);
  sel_->setColCount(names.size());
  for (int i = 0; i < names.size(); ++i) {
    sel_->setColumnKey(i, names[i]);
    sel_->setCell(i, 0, layout_.caption(names[i]));
  }
  sel_->show();
  sel_->raise();
  PostApi(WithSession({QStringLiteral("s=Xdantwo.getquitdans"), QStringLiteral("xkey=") + names.join(QLatin1Char('^')),
                       QStringLiteral("xlike=") + gm_->cell(col, row), QStringLiteral("fjzb=") + sysmain->curmodule}),
          this, [this](const QString& r) { detailQuickReply(r); });
}

void Tf_xedittwo::sel_gridClick(int row) {
  // Falls back to the current row when the remembered one is no longer a data row of the grid.
  int target = selRow_;
  if (target < 1 || target >= gm_->rowCount()) target = gm_->currentGridRow();
  if (row >= 1 && row < sel_->rowCount() && target >= 1) {
    // Stops cellEdited from handling the copied cells one by one. The formulas then run once, with
    // all the filled columns known.
    filling_ = true;
    QList<int> filled;
    for (int c = 0; c < sel_->colCount(); ++c) {
      const QString key = sel_->columnKey(c);
      int g = gm_->findColumnByKey(key);
      // A key that no column carries falls back to the position stored in its slot.
      if (g < 0)
        if (const Json* o = layout_.slotObject(key)) g = LayoutInt(*o, "gorder", 0);
      if (g >= 0 && g < gm_->colCount()) {
        gm_->setCell(g, target, sel_->cell(c, row));
        filled << g;
      }
    }
    filling_ = false;
    recomputeRow(target, filled);  // the filled columns may be operands
    updateTotals();
    markDirty();
  }
  // Also reached for a click on the caption row, which just closes the list.
  sel_->hide();
  gm_->setFocus();
}

void Tf_xedittwo::detailQuickReply(const QString& reply) {
  if (!edittwoalive) return;
  raise();
  // Kept as a named local because data is a pointer obtained from it and is used to the end of the
  // method.
  const ApiReply checked = ApiReply::read(reply);
  const Json* data = checked.dataOrShow(this, ModuleReplyTexts());
  if (!data) return;
  auto it = data->find("items");
  if (it == data->end() || !it->is_array()) return;
  for (const Json& item : *it) {
    if (!item.is_object()) continue;
    const int row = sel_->appendGridRow();
    for (int k = 0; k < sel_->colCount(); ++k) sel_->setCell(k, row, JsonValueAsText(item, toStd(sel_->columnKey(k))));
  }
  // Done once after the loop, when the longest texts are known.
  FitStringGridColumns(sel_);
}

// ---- saving and printing ----

// A product on every row with data.
bool Tf_xedittwo::checkDetail() {
  // -1 when no column carries the product slot. That stops the save only if some row holds data.
  const int product = gm_->findColumnByKey(QStringLiteral("txt1"));
  for (int r = 1; r < gm_->rowCount(); ++r) {
    bool data = false;
    // Stops at the first cell that is not blank. Rows with blanks only are skipped, so gaps
    // between filled rows are allowed.
    for (int c = 0; c < gm_->colCount() && !data; ++c) data = !gm_->cell(c, r).trimmed().isEmpty();
    if (!data) continue;
    if (product < 0) {
      ShowMessage(this, QStringLiteral("模板中缺少商品名称列，无法保存"));
      return false;
    }
    if (gm_->cell(product, r).trimmed().isEmpty()) {
      // The column may be narrowed or hidden by the layout. It is widened and shown so that the
      // cursor lands on a cell the user can see.
      if (gm_->columnWidth(product) < 30) gm_->setColumnWidth(product, 100);
      ShowMessage(this, QStringLiteral("当本行其它单元格有数据时，此处要填写，不能空白"));
      gm_->setColumnVisible(product, true);
      gm_->setCurrentCell(product, r);
      return false;
    }
  }
  return true;
}

QStringList Tf_xedittwo::saveExtra() const { return {QStringLiteral("jdatas=") + BillDetailRows()}; }

bool Tf_xedittwo::detailPrintData(QString& out) {
  out = PrintDetailRows(gm_);
  if (!out.isEmpty()) return true;
  ShowMessage(this, QStringLiteral("至少填写一行明细数据，商品名称和数量不能为空的。"));
  return false;
}

// ---- design mode: columns ----

Json* Tf_xedittwo::popSlotObject() { return layout_.slotObject(popKey_) ? &layout_.ensureSlot(popKey_) : nullptr; }

// Loads the pop-up for slot n. filling_ stays set throughout, or the first widget changed would
// make columnPopupChanged write the half-loaded state into layout_.
void Tf_xedittwo::x_s1ButtonClick(int n) {
  filling_ = true;
  popKey_ = DetailSlotName(n);
  subPop_->setToolTip(popKey_);
  subTitle_->setText(xs_[size_t(n)]->text());
  subPop_->findChild<QLabel*>(QStringLiteral("lab_tsum"))->setText(xs_[size_t(n)]->text());
  // Must come before setValue: with the minimum still at 1 from another column, the 0 of the first
  // column would be clamped to 1.
  subOrder_->setMinimum(popKey_ == QLatin1String("txt1") ? 0 : 1);
  const int col = gm_->findColumnByKey(popKey_);
  if (col >= 0) {
    subOrder_->setValue(col);
    subWidth_->setValue(gm_->columnWidth(col));
  }
  const Json* o = layout_.slotObject(popKey_);
  subSet_->clear();
  sub1_->clear();
  sub3_->clear();
  // subKeys_ runs parallel to subSet_, sub1_ and sub3_. The column itself is left out, so indexes
  // after it shift: for column 2, entry 2 stands for column 3.
  subKeys_.clear();
  for (int c = 0; c < gm_->colCount(); ++c) {
    if (c == col) continue;
    subKeys_ << gm_->columnKey(c);
    auto* it = new QListWidgetItem(gm_->columnTitle(c), subSet_);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
    sub1_->addItem(gm_->columnTitle(c));
    sub3_->addItem(gm_->columnTitle(c));
  }
  heji_->clear();
  // Parallel to heji_: entry 0 is the prompt and is stored as "0", entry 1 is slot 2, entry 19 is
  // slot 20.
  hejiKeys_ = QStringList{QStringLiteral("0")};
  heji_->addItem(QStringLiteral("选择求和显示位置"));
  for (int s = 2; s <= 20; ++s) {
    hejiKeys_ << SlotName(s);
    heji_->addItem(slotCaption(s));
  }
  if (o) {
    subMore_->setChecked(LayoutFlag(*o, "ismore", false));
    // An unknown key gives -1, which max turns into the prompt.
    heji_->setCurrentIndex(std::max(0, int(hejiKeys_.indexOf(LayoutText(*o, "heji", QStringLiteral("0"))))));
    const int i1 = subKeys_.indexOf(LayoutText(*o, "sum1", QString()));
    const int i3 = subKeys_.indexOf(LayoutText(*o, "sum3", QString()));
    if (i1 >= 0) sub1_->setCurrentIndex(i1);
    if (i3 >= 0) sub3_->setCurrentIndex(i3);
    // Works for the default "*", which is not in the list, because the box is editable.
    sub2_->setCurrentText(LayoutText(*o, "sum2", QStringLiteral("*")));
    subSum_->setChecked(LayoutFlag(*o, "issum", false));
    subHeji_->setChecked(LayoutFlag(*o, "isheji", false));
    const QStringList more = LayoutText(*o, "more", QString()).split(QLatin1Char('^'));
    for (int i = 0; i < subKeys_.size(); ++i)
      if (more.contains(subKeys_[i])) subSet_->item(i)->setCheckState(Qt::Checked);
  }
  filling_ = false;
  const QPoint below = xs_[size_t(n)]->mapTo(this, QPoint(0, xs_[size_t(n)]->height()));
  // Opens below the caption box but is pushed back inside the window. With a width of 1000 and a
  // height of 800, a start at 700, 700 becomes 600, 470.
  subPop_->setGeometry(std::max(0, std::min(below.x(), width() - 400)), std::min(below.y(), height() - 330), 400, 320);
  subPop_->show();
  subPop_->raise();
}

void Tf_xedittwo::columnPopupChanged() {
  if (filling_ || !subPop_->isVisible()) return;
  // Null when the loaded module has no object for this slot; then nothing is stored.
  Json* o = popSlotObject();
  if (!o) return;
  (*o)["ismore"] = subMore_->isChecked();
  // The column's own key goes first, so quick input on it searches and shows the column itself
  // along with the ticked ones.
  QString more = popKey_;
  for (int i = 0; i < subSet_->count(); ++i)
    if (subSet_->item(i)->checkState() == Qt::Checked) more += QLatin1Char('^') + subKeys_[i];
  (*o)["more"] = toStd(more);
  (*o)["issum"] = subSum_->isChecked();
  (*o)["isheji"] = subHeji_->isChecked();
  (*o)["sum2"] = toStd(sub2_->currentText());
  const int h = heji_->currentIndex();
  (*o)["heji"] = toStd(h >= 0 && h < hejiKeys_.size() ? hejiKeys_[h] : QStringLiteral("0"));
  // The user is told only when one of the two column boxes was just changed. The settings above
  // are already stored by then; sum1 and sum3 keep their former values.
  if (sender() == sub1_ || sender() == sub3_) {
    if (sub1_->currentText() == sub3_->currentText()) {
      ShowMessage(this, QStringLiteral("计算结果列不能和参与计算的列重复,请重新选择"));
      return;
    }
  }
  const int i1 = sub1_->currentIndex(), i3 = sub3_->currentIndex();
  // Both boxes start on the same first entry, so another control can fire while they still agree.
  // The operands are then skipped without a message.
  if (sub1_->currentText() != sub3_->currentText()) {
    if (i1 >= 0 && i1 < subKeys_.size()) (*o)["sum1"] = toStd(subKeys_[i1]);
    if (i3 >= 0 && i3 < subKeys_.size()) (*o)["sum3"] = toStd(subKeys_[i3]);
  }
}

// Position 0 is refused as a target, which keeps the fixed column first. Only the grid is
// rearranged; writeDetailLayout records the new order as gorder.
void Tf_xedittwo::moveColumn(const QString& key, int to) {
  const int from = gm_->findColumnByKey(key);
  if (from < 0 || to < 1 || to >= gm_->colCount() || to == from) return;
  struct Col {
    QStringList cells;
    QString key;
    int width;
    bool visible;
  };
  std::vector<Col> cols;
  for (int c = 0; c < gm_->colCount(); ++c) {
    Col col{{}, gm_->columnKey(c), gm_->columnWidth(c), gm_->columnVisible(c)};
    // Starts at row 0, so the caption travels with its column.
    for (int r = 0; r < gm_->rowCount(); ++r) col.cells << gm_->cell(c, r);
    cols.push_back(col);
  }
  Col moved = cols[size_t(from)];
  // Removing before inserting makes "to" the final index. Moving B from 1 to 3 in A B C D gives A
  // C D, then A C D B.
  cols.erase(cols.begin() + from);
  cols.insert(cols.begin() + to, moved);
  for (int c = 0; c < int(cols.size()); ++c) {
    gm_->setColumnKey(c, cols[size_t(c)].key);
    for (int r = 0; r < gm_->rowCount(); ++r) gm_->setCell(c, r, cols[size_t(c)].cells[r]);
    gm_->setColumnWidth(c, cols[size_t(c)].width);
    gm_->setColumnVisible(c, cols[size_t(c)].visible);
  }
  gm_->gridModel()->headerDataChanged(Qt::Horizontal, 0, gm_->colCount() - 1);
}

// Columns the module placed: caption (unique), visibility, width, order.
void Tf_xedittwo::writeDetailLayout() {
  QStringList titles;
  for (int c = 0; c < gm_->colCount(); ++c) titles << gm_->columnTitle(c);
  // Computed over all columns, hidden and unplaced ones included, so that the result lines up with
  // titles by index.
  const QStringList uniqueTitles = UniqueCaptions(titles);
  for (int c = 0; c < gm_->colCount(); ++c) {
    const QString key = gm_->columnKey(c);
    if (!layout_.slotObject(key)) continue;  // only columns the module placed
    Json& s = layout_.ensureSlot(key);
    // An empty result falls back to the column's present title.
    const QString cap = uniqueTitles[c].isEmpty() ? titles[c] : uniqueTitles[c];
    gm_->setCell(c, 0, cap);
    s["caption"] = toStd(cap);
    s["visible"] = gm_->columnVisible(c);
    s["width"] = gm_->columnWidth(c);
    // applyDetail compares this value with the column position at the next load, so it must be the
    // grid index, counted from 0.
    s["gorder"] = c;
    s["name"] = toStd(key);
  }
}

int Tf_xedittwo::gridHeight() const { return gridPanel_->height(); }

bool Tf_xedittwo::eventFilter(QObject* o, QEvent* e) {
  // Reaches this method because buildGrid installs the filter on gm_. Other keys and other objects
  // go on to the base class.
  if (o == gm_ && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      gridQuickInput(gm_->currentGridCol(), gm_->currentGridRow());
      return true;  // Enter never moves the cursor
    }
  }
  return ModuleEditorBase::eventFilter(o, e);
}
