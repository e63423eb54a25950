/*
 * Runs a dialog that edits two field lists of the stock book configuration in a pair of grids, one
 * for product fields and one for the note header. FormCreate builds the grids and fills them from
 * the session's configuration, and the delegate decides which cells open an editor and tints the
 * remembered row. Saving runs in a fixed order: widths are checked, titles are completed and made
 * unique, both lists go into a copy of the configuration, and the copy is posted. SaveReply puts
 * that copy into the session only after the service has accepted it, so a failed save leaves the
 * session as it was.
 */
#include "u_spbase_field_config.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "MySpButton.h"
#include "api_reply.h"
#include "dialogs.h"
#include "myxtitle.h"
#include "u_data.h"

namespace {
// Column positions shared by both grids. cKucun comes last because the header grid has only six
// columns and stops before it.
enum Col { cOld = 0, cTitle, cVisible, cWidth, cHeji, cName, cKucun };
bool IsCheckCol(int c) { return c == cVisible || c == cHeji; }
}  // namespace

// The grid is the delegate's parent and so deletes it. The row is held as a pointer so that
// painting reads its current value; the pointed-to int must stay valid while the grid paints.
FieldGridDelegate::FieldGridDelegate(QTableWidget* grid, QStringList lockedWords, const int* rememberedRow)
    : QStyledItemDelegate(grid), grid_(grid), locked_(std::move(lockedWords)), row_(rememberedRow) {}

// Field, name, stock and check-box columns never open an editor. A title is locked only while it
// still equals the field text on its left and is one of the locked words: 数量 beside 数量 is locked,
// 件数 beside 数量 is not.
bool FieldGridDelegate::editable(int row, int col) const {
  if (col == cOld || col == cName || col == cKucun || IsCheckCol(col)) return false;
  if (col > 0) {
    const QString t = TF_spbase_field_config::CellText(grid_, row, col);
    const QString left = TF_spbase_field_config::CellText(grid_, row, col - 1);
    if (t == left && locked_.contains(t)) return false;
  }
  return true;
}

QWidget* FieldGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
  // A null editor is how Qt is told not to start editing, whatever trigger the user used.
  if (!editable(index.row(), index.column())) return nullptr;
  return QStyledItemDelegate::createEditor(parent, option, index);
}

void FieldGridDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  const bool focused = option.state & QStyle::State_HasFocus;
  // The tint is filled before the base class paints, so text and check box land on top of it.
  // Selected or focused cells keep their normal look, and a remembered row of -1 matches no row.
  if (index.row() == *row_ && !selected && !focused) p->fillRect(option.rect, QColor(255, 243, 230));
  QStyledItemDelegate::paint(p, option, index);
}

// Any text other than "1" or "2", the empty one included, counts as unchecked.
Qt::CheckState TF_spbase_field_config::CheckboxState(const QString& text) {
  if (text == QLatin1String("1")) return Qt::Checked;
  if (text == QLatin1String("2")) return Qt::PartiallyChecked;
  return Qt::Unchecked;
}

QString TF_spbase_field_config::CheckboxText(Qt::CheckState s) {
  return s == Qt::Checked ? QStringLiteral("1") : s == Qt::PartiallyChecked ? QStringLiteral("2") : QStringLiteral("0");
}

// A cell without an item reads as empty text even in a check-box column, where an existing item
// would give "0", "1" or "2".
QString TF_spbase_field_config::CellText(QTableWidget* g, int row, int col) {
  QTableWidgetItem* it = g->item(row, col);
  if (!it) return QString();
  if (IsCheckCol(col)) return CheckboxText(it->checkState());
  return it->text();
}

void TF_spbase_field_config::SetCellText(QTableWidget* g, int row, int col, const QString& text) {
  QTableWidgetItem* it = g->item(row, col);
  if (!it) {
    it = new QTableWidgetItem;
    g->setItem(row, col, it);
  }
  if (IsCheckCol(col)) {
    // The flags leave out ItemIsEditable, so a check-box cell can be toggled but not typed into.
    // Its value lives in the check state and no text is set.
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    it->setCheckState(CheckboxState(text));
  } else {
    it->setText(text);
  }
}

TF_spbase_field_config::TF_spbase_field_config(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("TF_spbase_field_config"));
  setWindowTitle(QStringLiteral("字段标题配置"));
  resize(1093, 728);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  // The body must exist before FormCreate runs, because the grids, the label and the buttons are
  // created as its children.
  body_ = new QWidget(this);
  body_->setObjectName(QStringLiteral("pnl_body"));
  body_->setFixedSize(1093, 728);
  lay->addWidget(body_);
  FormCreate();
  // Centred on the screen rather than on the owner.
  if (TMyxTitle* bar = AttachMyxTitle(this, false)) bar->setCentreOnScreen(true);
  setFixedSize(size());
  AddDropShadow(this);
}

QTableWidget* TF_spbase_field_config::MakeGrid(const QString& name, bool product) {
  auto* g = new QTableWidget(body_);
  g->setObjectName(name);
  g->setColumnCount(product ? 7 : 6);
  QStringList titles{QStringLiteral("字段"), QStringLiteral("标题名称"), QStringLiteral("是否显示"),
                     QStringLiteral("列宽"), QStringLiteral("是否合计"), QStringLiteral("字段名")};
  if (product) titles << QStringLiteral("库存设置");
  g->setHorizontalHeaderLabels(titles);
  const int widths[] = {60, 150, 80, 60, 80, 0, 0};
  for (int c = 0; c < g->columnCount(); ++c) g->setColumnWidth(c, widths[c]);
  g->setColumnHidden(cName, true);
  if (product) g->setColumnHidden(cKucun, true);
  g->verticalHeader()->setVisible(false);
  g->verticalHeader()->setDefaultSectionSize(30);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                     QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  const QStringList locked = product
                                 ? QStringList{QStringLiteral("数量"), QStringLiteral("金额"), QStringLiteral("单价")}
                                 : QStringList{QStringLiteral("金额"), QStringLiteral("日期")};
  // The choice goes by the product flag because grid_s and grid_f are assigned only after this
  // method returns.
  g->setItemDelegate(new FieldGridDelegate(g, locked, product ? &rowS_ : &rowF_));
  // Here the grid can be compared with grid_s, since the comparison is made when the signal
  // arrives. The whole viewport is repainted so that the old row loses its tint as the new one
  // gains it.
  connect(g, &QTableWidget::currentCellChanged, this, [this, g](int row, int, int, int) {
    (g == grid_s ? rowS_ : rowF_) = row;
    g->viewport()->update();
  });
  return g;
}

void TF_spbase_field_config::FillGrid(QTableWidget* g, const Json& fkuset, const QString& key) {
  // The order of the tests matters: the key is looked up only in an object and read only once it
  // is known to be there. The result is remembered because btn_okClick writes back only lists that
  // existed.
  const bool has = fkuset.is_object() && fkuset.contains(toStd(key)) && fkuset[toStd(key)].is_array();
  (g == grid_s ? hasS_ : hasF_) = has;
  if (!has) {
    g->setRowCount(0);
    return;
  }
  const FieldTitleList list = SessionFieldList(fkuset, key);
  const auto rows = FieldGridRows(list);
  g->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r) {
    const FieldGridRow& row = rows[size_t(r)];
    // The values must stand in the order of enum Col. For the header grid the loop ends after six
    // columns, so iskucun is not shown there.
    const QString cells[] = {row.oldname, row.title, row.visible, row.width, row.isheji, row.name, row.iskucun};
    for (int c = 0; c < g->columnCount(); ++c) {
      SetCellText(g, r, c, cells[c]);
      // The flags are set after SetCellText because that call creates the item when the cell has
      // none.
      if (c == cOld || c == cName || c == cKucun) g->item(r, c)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
  }
}

void TF_spbase_field_config::FormCreate() {
  // The header key depends on the kind in use and is kept, so that saving writes to the list that
  // was loaded.
  headerKey_ = StockBookConfig::headerKey(billkind);
  grid_f = MakeGrid(QStringLiteral("grid_f"), false);
  grid_s = MakeGrid(QStringLiteral("grid_s"), true);
  // The right edge is 556 + 521 = 1077, which leaves the same 16 pixels of margin as on the left
  // of the 1093 wide body.
  grid_f->setGeometry(16, 16, 520, 580);
  grid_s->setGeometry(556, 16, 521, 580);
  const Json& cfg = sysmain->fkuset;
  FillGrid(grid_s, cfg, QStringLiteral("stitles"));
  FillGrid(grid_f, cfg, headerKey_);

  Label1 = new QLabel(body_);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setText(
      QStringLiteral("点击【标题名称】可修改自定义自己想要的名称，（日期、数量、单价、金额不能改名标题名）"));
  Label1->setGeometry(16, 604, 1061, 24);
  Label1->setStyleSheet(QStringLiteral("color: #E8731A;"));

  fmove_up = NewButton(body_, ButtonKind::Plain, QStringLiteral("fmove_up"), QStringLiteral("上移"));
  fmove_up->setGeometry(16, 648, 90, 36);
  fmove_down = NewButton(body_, ButtonKind::Plain, QStringLiteral("fmove_down"), QStringLiteral("下移"));
  fmove_down->setGeometry(116, 648, 90, 36);
  btn_ok = NewButton(body_, ButtonKind::Plain, QStringLiteral("btn_ok"), QStringLiteral("保存设置"));
  btn_ok->setGeometry(476, 648, 140, 36);
  btn_move_up = NewButton(body_, ButtonKind::Plain, QStringLiteral("btn_move_up"), QStringLiteral("上移"));
  btn_move_up->setGeometry(887, 648, 90, 36);
  btn_move_down = NewButton(body_, ButtonKind::Plain, QStringLiteral("btn_move_down"), QStringLiteral("下移"));
  btn_move_down->setGeometry(987, 648, 90, 36);
  connect(fmove_up, &QToolButton::clicked, this, &TF_spbase_field_config::fmove_upClick);
  connect(fmove_down, &QToolButton::clicked, this, &TF_spbase_field_config::fmove_downClick);
  connect(btn_move_up, &QToolButton::clicked, this, &TF_spbase_field_config::btn_move_upClick);
  connect(btn_move_down, &QToolButton::clicked, this, &TF_spbase_field_config::btn_move_downClick);
  connect(btn_ok, &QToolButton::clicked, this, &TF_spbase_field_config::btn_okClick);
}

void TF_spbase_field_config::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  grid_s->setFocus();
}

bool TF_spbase_field_config::isCellEditable(QTableWidget* g, int row, int col) const {
  // The cast relies on MakeGrid having installed a FieldGridDelegate, so only the two grids of
  // this dialog may be passed.
  return static_cast<FieldGridDelegate*>(g->itemDelegate())->editable(row, col);
}

// Swaps the items themselves, so check states and flags travel with the texts. takeItem hands
// ownership over, which keeps setItem from deleting the other row's item. With no current row, or
// at the first or last row moving outwards, nothing happens.
void TF_spbase_field_config::MoveRow(QTableWidget* g, int delta) {
  const int r = g->currentRow();
  const int to = r + delta;
  if (r < 0 || to < 0 || to >= g->rowCount()) return;
  for (int c = 0; c < g->columnCount(); ++c) {
    QTableWidgetItem* a = g->takeItem(r, c);
    QTableWidgetItem* b = g->takeItem(to, c);
    g->setItem(r, c, b);
    g->setItem(to, c, a);
  }
  g->setCurrentCell(to, g->currentColumn() < 0 ? cTitle : g->currentColumn());
  (g == grid_s ? rowS_ : rowF_) = to;
  g->viewport()->update();
}

// Reads the rows from top to bottom, so the order made with MoveRow becomes the stored order.
std::vector<FieldGridRow> TF_spbase_field_config::GridRows(QTableWidget* g) const {
  std::vector<FieldGridRow> rows;
  for (int r = 0; r < g->rowCount(); ++r) {
    FieldGridRow row;
    row.oldname = CellText(g, r, cOld);
    row.title = CellText(g, r, cTitle);
    row.visible = CellText(g, r, cVisible);
    row.width = CellText(g, r, cWidth);
    row.isheji = CellText(g, r, cHeji);
    row.name = CellText(g, r, cName);
    row.iskucun = g->columnCount() > cKucun ? CellText(g, r, cKucun) : QString();
    rows.push_back(std::move(row));
  }
  return rows;
}

// Stops at the first bad width, product grid first, and makes that cell current before the message
// names it. Rows are counted from 1 for the user.
bool TF_spbase_field_config::CheckWidths() {
  for (QTableWidget* g : {grid_s, grid_f}) {
    for (int r = 0; r < g->rowCount(); ++r) {
      const QString w = CellText(g, r, cWidth);
      if (!FieldWidthOutOfRange(w)) continue;
      g->setCurrentCell(r, cWidth);
      ShowMessage(this, QStringLiteral("%1第%2行（%3）的列宽“%4”无效，请填写%5到%6之间的整数。")
                            .arg(g == grid_s ? QStringLiteral("右侧商品字段") : QStringLiteral("左侧表头字段"))
                            .arg(r + 1)
                            .arg(CellText(g, r, cOld), w.trimmed())
                            .arg(kMinFieldWidth)
                            .arg(kMaxFieldWidth));
      return false;
    }
  }
  return true;
}

void TF_spbase_field_config::btn_okClick() {
  // Refused before any question, rewrite or request.
  if (!CheckWidths()) return;
  // A title made only of blanks counts as empty.
  auto hasEmptyTitle = [](QTableWidget* g) {
    for (int r = 0; r < g->rowCount(); ++r)
      if (CellText(g, r, cTitle).trimmed().isEmpty()) return true;
    return false;
  };
  if (hasEmptyTitle(grid_s) || hasEmptyTitle(grid_f)) {
    if (!AskYesNo(this, QStringLiteral("存在空的字段标题，系统将自动设置为默认名称，是否继续？"),
                  QStringLiteral("提示")))
      return;
  }
  for (QTableWidget* g : {grid_s, grid_f}) {
    QStringList titles;
    for (int r = 0; r < g->rowCount(); ++r) titles << CellText(g, r, cTitle);
    // The result is matched to the rows by index, so it must hold one title per row. A cell is
    // rewritten when its title was empty or had to change; blanks around an otherwise unchanged
    // title stay in the cell.
    const QStringList unique = MakeTitlesUnique(titles);
    for (int r = 0; r < g->rowCount(); ++r)
      if (unique.at(r) != titles.at(r).trimmed() || titles.at(r).trimmed().isEmpty())
        SetCellText(g, r, cTitle, unique.at(r));
  }
  if (!sysmain->fkuset.is_object()) {
    ShowMessage(this, QStringLiteral("库存配置未初始化，保存失败。"));
    return;
  }
  // Built on a copy: the session takes it only once the service stored it.
  StockBookConfig cfg(sysmain->fkuset);
  // A list the configuration never had stays absent rather than being invented.
  if (hasS_) cfg.setList(QStringLiteral("stitles"), BuildFieldTitleList(GridRows(grid_s), FieldListKind::Product));
  if (hasF_) cfg.setList(headerKey_, BuildFieldTitleList(GridRows(grid_f), FieldListKind::Header));
  if (sysmain->kufjzb.isEmpty()) {
    ShowMessage(this, QStringLiteral("未找到当前库存账套，保存失败。"));
    return;
  }
  // The reply handler captures this value, so the session later receives exactly what was sent,
  // even if the grids are edited meanwhile.
  const Json saved = cfg.json();
  const QStringList params{QStringLiteral("s=Xzhangtao.mobupdate"),
                           QStringLiteral("fjzb=") + sysmain->kufjzb,
                           QStringLiteral("ftype=fkuset"),
                           QStringLiteral("mdata=") + cfg.text(),
                           QStringLiteral("token=") + sysmain->token,
                           QStringLiteral("t=") + ApiTimestamp()};
  PostApi(
      params, this, [this, saved](const QString& reply) { SaveReply(reply, saved); }, false);
}

// Checks the reply from the outside in: readable object, outer result, inner code. Each failure
// shows its message, brings the dialog forward and leaves both it and the session unchanged.
void TF_spbase_field_config::SaveReply(const QString& reply, const Json& saved) {
  const ApiReply r = ApiReply::read(reply);
  if (!r.isObject()) {
    ShowMessage(this, QStringLiteral("响应解析失败，请重试"));
    raise();
    return;
  }
  if (!r.retOk()) {
    ShowMessage(this, r.msg());
    raise();
    return;
  }
  if (!r.codeOk()) {
    ShowMessage(this, r.dataMsg());
    raise();
    return;
  }
  sysmain->fkuset = saved;
  // The stock book record carries the same configuration as text, so it is updated together with
  // the parsed one.
  if (sysmain->kubook.is_object()) sysmain->kubook["fkuset"] = dumpJson(saved);
  ShowMessage(this, QStringLiteral("设置成功，重新进入该账套生效"));
  accept();
}
