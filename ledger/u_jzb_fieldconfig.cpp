/*
 * Shows the ledger book's field list as an editable grid and posts the changed list back. The
 * constructor builds the widgets and then calls FormCreate, which sizes and fills the grid from
 * sysmain->fjzbset and starts tracking the chosen row in row_. The move buttons swap whole rows,
 * so the row order at saving is the new field order. Saving reads the grid back, applies it to the
 * configuration and posts it; the dialog is accepted only after a good reply.
 */
#include "u_jzb_fieldconfig.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "MySpButton.h"
#include "dialogs.h"
#include "ledger_logic.h"
#include "myxtitle.h"
#include "string_grid.h"
#include "u_data.h"

namespace {

// This order is shared by the titles and widths in SetupFieldGrid and by the row texts in
// FillFieldGrid and btn_okClick; a new column has to be added in all of them at the same place.
enum Col { cOld = 0, cTitle, cVisible, cWidth, cHeji, cName, cCount };

// Only the title and width cells take an editor; the check boxes toggle.
class FieldCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    // A null editor keeps the cell closed to typing although the grid as a whole is editable.
    if (i.column() != cTitle && i.column() != cWidth) return nullptr;
    return QStyledItemDelegate::createEditor(parent, o, i);
  }
};

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 728;

}  // namespace

TF_jzb_fieldconfig::TF_jzb_fieldconfig(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("TF_jzb_fieldconfig"));
  setWindowTitle(QStringLiteral("记账本字段配置"));
  resize(kClientWidth, kClientHeight);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("pnl_body"));
  body->setFixedSize(kClientWidth, kClientHeight);
  body->setAutoFillBackground(true);
  QPalette pal = body->palette();
  pal.setColor(QPalette::Window, QColor(237, 247, 255));
  body->setPalette(pal);
  lay->addWidget(body);

  auto* bl = new QVBoxLayout(body);
  bl->setContentsMargins(12, 12, 12, 12);
  grid_jzb = new TStringGrid(body);
  grid_jzb->setObjectName(QStringLiteral("grid_jzb"));
  bl->addWidget(grid_jzb, 1);
  Label1 =
      new QLabel(QStringLiteral("占击可以修改【标题名称】设置是否显示，列表中列宽，设置合计后列表底部会合计"), body);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setStyleSheet(QStringLiteral("color: #c0504d;"));
  bl->addWidget(Label1);
  auto* bar = new QHBoxLayout;
  btn_cancel = NewButton(body, ButtonKind::Plain, QStringLiteral("btn_cancel"), QStringLiteral("取消"), 110, 36);
  btn_move_up = NewButton(body, ButtonKind::Plain, QStringLiteral("btn_move_up"), QStringLiteral("上移"), 110, 36);
  btn_move_down = NewButton(body, ButtonKind::Plain, QStringLiteral("btn_move_down"), QStringLiteral("下移"), 110, 36);
  btn_ok = NewButton(body, ButtonKind::Plain, QStringLiteral("btn_ok"), QStringLiteral("保存设置"), 110, 36);
  bar->addWidget(btn_cancel);
  bar->addStretch();
  bar->addWidget(btn_move_up);
  bar->addWidget(btn_move_down);
  bar->addStretch();
  bar->addWidget(btn_ok);
  bl->addLayout(bar);

  connect(btn_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
  connect(btn_move_up, &QAbstractButton::clicked, this, [this] { btn_move_upClick(); });
  connect(btn_move_down, &QAbstractButton::clicked, this, [this] { btn_move_downClick(); });
  connect(btn_ok, &QAbstractButton::clicked, this, [this] { btn_okClick(); });

  FormCreate();
  AttachMyxTitle(this, false);
  // Fixed only after the title is attached, so that the size includes whatever that step changed.
  setFixedSize(size());
  AddDropShadow(this);
  // An opener may keep the dialog on its stack, as Tf_jzbdanx does; deletion on close would then
  // free memory that is not on the heap.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

void TF_jzb_fieldconfig::FormCreate() {
  setWindowTitle(sysmain->curfname + QStringLiteral("-字段配置"));
  SetupFieldGrid();
  FillFieldGrid();
  // Remember the row the user works on, whichever way it was chosen.
  connect(grid_jzb, &TStringGrid::cellClicked, this, [this](int, int row) { row_ = row; });
  // Covers moves by keyboard, which send no click. Model rows do not count the header, so the
  // first field has model row 0 and grid row 0 + 1 = 1, the numbering cellClicked uses.
  connect(grid_jzb->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& cur, const QModelIndex&) {
            if (cur.isValid()) row_ = cur.row() + grid_jzb->fixedRows();
          });
}

void TF_jzb_fieldconfig::SetupFieldGrid() {
  const LedgerFieldGrid g = LedgerFieldGridOf(sysmain->fjzbset);
  grid_jzb->setColCount(cCount);
  grid_jzb->setFixedRows(1);
  grid_jzb->setFixedCols(0);
  grid_jzb->setRowCount(1 + g.dataRows);
  grid_jzb->setEditable(true);
  // The view does not take ownership of a delegate; the grid as its parent frees it.
  grid_jzb->setItemDelegate(new FieldCellDelegate(grid_jzb));
  grid_jzb->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  grid_jzb->setSelectionMode(QAbstractItemView::SingleSelection);
  const QString titles[] = {QStringLiteral("字段"), QStringLiteral("标题名称"), QStringLiteral("是否显示"),
                            QStringLiteral("列宽"), QStringLiteral("是否合计"), QStringLiteral("字段名")};
  const int widths[] = {60, 150, 80, 60, 80, 0};
  for (int c = 0; c < cCount; ++c) {
    grid_jzb->setCell(c, 0, titles[c]);
    grid_jzb->setColumnWidth(c, widths[c]);
  }
  grid_jzb->setColumnCheckBox(cVisible, true);
  grid_jzb->setColumnCheckBox(cHeji, true);
  // Hidden, but the name still travels with its row through every swap and is read back on saving.
  grid_jzb->setColumnVisible(cName, false);
  grid_jzb->horizontalHeader()->setStretchLastSection(true);
  // With saving disabled, a field list that could not be read is not overwritten by the grid's
  // contents. This needs btn_ok to exist before FormCreate runs.
  if (!g.ok) {
    ShowMessage(this, QStringLiteral("记账本字段配置的格式不正确，无法修改"));
    btn_ok->setEnabled(false);
  }
}

void TF_jzb_fieldconfig::FillFieldGrid() {
  const LedgerFieldGrid g = LedgerFieldGridOf(sysmain->fjzbset);
  if (!sysmain->fjzbset.is_object() || !sysmain->fjzbset.contains("jzbtitles") || !g.ok) return;
  if (grid_jzb->rowCount() < g.dataRows + 1) grid_jzb->setRowCount(g.dataRows + 1);
  for (int n = 1; n <= g.dataRows; ++n) {
    // Grid row 0 is the header, so grid row n holds field n - 1.
    const FieldGridRow& r = g.rows[size_t(n - 1)];
    grid_jzb->setRowTexts(n, {r.oldname, r.title, r.visible, r.width, r.isheji, r.name});
  }
}

void TF_jzb_fieldconfig::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  grid_jzb->setFocus();
}

// Exchanges all cells of the two rows, the hidden name included, and lets the selection and row_
// follow the moved field to b. Repeated clicks therefore carry the same field on: from row 3 up to
// 2, then to 1. With no current column the selection falls back to column 0.
void TF_jzb_fieldconfig::SwapRows(int a, int b) {
  const QStringList ta = grid_jzb->rowTexts(a), tb = grid_jzb->rowTexts(b);
  grid_jzb->setRowTexts(a, tb);
  grid_jzb->setRowTexts(b, ta);
  grid_jzb->setCurrentCell(std::max(0, grid_jzb->currentGridCol()), b);
  row_ = b;
}

void TF_jzb_fieldconfig::btn_move_upClick() {
  // Row 1 is the topmost field and has nothing but the header above it; the lower bound also
  // rejects -1, when no row was chosen.
  if (row_ >= 2 && row_ < grid_jzb->rowCount()) SwapRows(row_, row_ - 1);
}

void TF_jzb_fieldconfig::btn_move_downClick() {
  // With 5 fields rowCount is 6: row 4 can still swap with 5, row 5 stays.
  if (row_ >= 1 && row_ < grid_jzb->rowCount() - 1) SwapRows(row_, row_ + 1);
}

void TF_jzb_fieldconfig::btn_okClick() {
  // The new titles need an object to go into, so anything else is replaced by an empty one.
  if (!sysmain->fjzbset.is_object()) sysmain->fjzbset = Json::object();
  std::vector<FieldGridRow> rows;
  for (int r = 1; r < grid_jzb->rowCount(); ++r) {
    const QStringList t = grid_jzb->rowTexts(r);
    FieldGridRow row;
    row.oldname = t.value(cOld);
    row.title = t.value(cTitle);
    row.visible = t.value(cVisible);
    row.width = t.value(cWidth);
    row.isheji = t.value(cHeji);
    row.name = t.value(cName);
    rows.push_back(row);
  }
  const Json titles = BuildLedgerTitles(rows);
  // Brings the grid in line with the titles held in rows after the build, touching only cells that
  // differ.
  for (int r = 1; r < grid_jzb->rowCount(); ++r)
    if (grid_jzb->cell(cTitle, r) != rows[size_t(r - 1)].title) grid_jzb->setCell(cTitle, r, rows[size_t(r - 1)].title);
  // Has to come before the post, since LedgerConfigSaveParams() is not handed the titles.
  ApplyLedgerTitles(titles);
  // The reply comes later, when the dialog may be gone; the pointer is then null and the reply is
  // dropped.
  QPointer<TF_jzb_fieldconfig> self(this);
  PostApi(LedgerConfigSaveParams(), this, [self](const QString& reply) {
    if (self) self->LedgerConfigSaved(reply);
  });
}

// A refused save leaves the dialog open with the user's edits still in the grid. After a good one
// the configuration text is stored before accept(), so it is done by the time the opener sees
// Accepted.
void TF_jzb_fieldconfig::LedgerConfigSaved(const QString& reply) {
  raise();
  const ReplyVerdict v = ReadConfigSaved(reply);
  if (!v.ok) {
    ShowMessage(this, v.msg);
    raise();
    return;
  }
  StoreLedgerConfigText();
  ShowMessage(this, v.msg);
  accept();
}
