/*
 * Keeps a table of texts in grid coordinates and shows it in a Qt table view. The model stores the
 * title row together with the data rows; towards Qt it shifts rows by fixedRows_ and serves row 0
 * as the header. The grid class forwards to the model and adds what belongs to the view: hidden
 * columns, widths and edit triggers. Rows in cells_ are kept cols_ long and meta_ has an entry per
 * column, so both can be indexed by a checked column. An edit in the view passes through setData
 * and setCell and leaves as cellEdited.
 */
#include "string_grid.h"

#include <QColor>

#include <QHeaderView>
#include <QPalette>
#include <algorithm>

// ---------------------------------------------------------------------------
// model

StringGridModel::StringGridModel(QObject* parent) : QAbstractTableModel(parent) { cells_.resize(1); }

// Grows or cuts at the bottom, and cut rows lose their texts. An unchanged count returns early,
// because a model reset costs the view its selection and current cell.
void StringGridModel::setGridRows(int rows) {
  rows = std::max(rows, 0);
  if (rows == gridRows()) return;
  beginResetModel();
  cells_.resize(size_t(rows));
  // New rows start as empty lists and must be padded, since setCell indexes them by column
  // directly.
  for (auto& r : cells_)
    while (r.size() < cols_) r.append(QString());
  endResetModel();
}

void StringGridModel::setGridCols(int cols) {
  cols = std::max(cols, 0);
  if (cols == cols_) return;
  beginResetModel();
  cols_ = cols;
  // Changes in step with the texts: remaining columns keep their key and flags, new ones start
  // visible and without a key.
  meta_.resize(size_t(cols));
  for (auto& r : cells_) {
    while (r.size() < cols) r.append(QString());
    while (r.size() > cols) r.removeLast();
  }
  endResetModel();
}

// Moves only the border between title and data; the texts stay in their grid rows. With 3 grid
// rows, going from 1 fixed row to 0 raises rowCount from 2 to 3 and turns the old title into the
// first data row. A grid without rows gets an empty title row.
void StringGridModel::setFixedRows(int rows) {
  beginResetModel();
  fixedRows_ = std::clamp(rows, 0, 1);
  if (gridRows() < fixedRows_) {
    cells_.resize(size_t(fixedRows_));
    for (auto& r : cells_)
      while (r.size() < cols_) r.append(QString());
  }
  endResetModel();
}

void StringGridModel::setFixedCols(int cols) {
  beginResetModel();
  fixedCols_ = std::max(cols, 0);
  endResetModel();
}

QString StringGridModel::cell(int col, int row) const {
  if (row < 0 || row >= gridRows() || col < 0 || col >= cols_) return {};
  return cells_[size_t(row)].at(col);
}

// Coordinates outside the grid are ignored, as cell() answers them with an empty text.
// gridCellEdited is not emitted here but in setData, so filling the grid from code does not count
// as an edit.
void StringGridModel::setCell(int col, int row, const QString& text) {
  if (row < 0 || row >= gridRows() || col < 0 || col >= cols_) return;
  cells_[size_t(row)][col] = text;
  // The title row has no model index, so its change has to go out as a header change.
  if (row < fixedRows_) Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
  else Q_EMIT dataChanged(index(row - fixedRows_, col), index(row - fixedRows_, col));
}

// at is clamped, so a row never lands above the title row or past the end: with one fixed row, 0
// becomes 1. The begin call wants model rows and cells_ wants grid rows, so that same row is
// announced as 0.
void StringGridModel::insertGridRow(int at) {
  at = std::clamp(at, fixedRows_, gridRows());
  beginInsertRows({}, at - fixedRows_, at - fixedRows_);
  QStringList r;
  for (int c = 0; c < cols_; ++c) r.append(QString());
  cells_.insert(cells_.begin() + at, r);
  endInsertRows();
}

// Unlike insertion this refuses instead of clamping, so the title row cannot be deleted and a
// wrong number removes nothing.
void StringGridModel::deleteGridRow(int at) {
  if (at < fixedRows_ || at >= gridRows()) return;
  beginRemoveRows({}, at - fixedRows_, at - fixedRows_);
  cells_.erase(cells_.begin() + at);
  endRemoveRows();
}

int StringGridModel::rowCount(const QModelIndex& p) const {
  return p.isValid() ? 0 : std::max(0, gridRows() - fixedRows_);
}
int StringGridModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : cols_; }

QVariant StringGridModel::data(const QModelIndex& idx, int role) const {
  if (!idx.isValid()) return {};
  const int row = idx.row() + fixedRows_, col = idx.column();
  // A check-box column returns no display text, otherwise the stored "1" or "0" would appear
  // beside the box.
  const bool check = meta_[size_t(col)].checkBox;
  switch (role) {
    case Qt::DisplayRole: return check ? QVariant() : QVariant(cell(col, row));
    case Qt::EditRole: return cell(col, row);
    case Qt::CheckStateRole:
      if (!check) return {};
      return cell(col, row) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
      if (col < fixedCols_) return QPalette().brush(QPalette::Button);
      return {};
    default: return {};
  }
}

QVariant StringGridModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || section < 0 || section >= cols_) return {};
  const bool required = meta_[size_t(section)].required;
  if (role == Qt::ForegroundRole && required) return QColor(Qt::red);
  if (role != Qt::DisplayRole) return {};
  const QString title = fixedRows_ > 0 ? cell(section, 0) : QString();
  return required ? title + QStringLiteral(" *") : title;
}

// Stores a tick as "1" or "0", the texts data() turns back into a check state; other roles are
// refused. The cell is written before gridCellEdited goes out, so a receiver already reads the new
// text.
bool StringGridModel::setData(const QModelIndex& idx, const QVariant& v, int role) {
  if (!idx.isValid()) return false;
  const int row = idx.row() + fixedRows_, col = idx.column();
  if (role == Qt::CheckStateRole && meta_[size_t(col)].checkBox) {
    setCell(col, row, v.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
  } else if (role == Qt::EditRole) {
    setCell(col, row, v.toString());
  } else {
    return false;
  }
  Q_EMIT gridCellEdited(col, row);
  return true;
}

// Fixed columns and a grid that is not editable can still be selected. Check-box columns can be
// ticked but not edited, so no text editor opens on their "1" or "0".
Qt::ItemFlags StringGridModel::flags(const QModelIndex& idx) const {
  if (!idx.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!editable_ || idx.column() < fixedCols_) return f;
  if (meta_[size_t(idx.column())].checkBox) return f | Qt::ItemIsUserCheckable;
  return f | Qt::ItemIsEditable;
}

// ---------------------------------------------------------------------------
// grid

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent), model_(new StringGridModel(this)) {
  setModel(model_);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setMinimumSectionSize(0);
  horizontalHeader()->setDefaultSectionSize(defaultColWidth_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(model_, &StringGridModel::gridCellEdited, this, &TStringGrid::cellEdited);
  // A reset may bring new columns, so the hidden state is applied again from the model. Connecting
  // after setModel lets the view's own reset handling run first.
  connect(model_, &QAbstractItemModel::modelReset, this, &TStringGrid::applyColumns);
  connect(this, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& i) { Q_EMIT cellClicked(i.column(), i.row() + model_->fixedRows()); });
}

int TStringGrid::rowCount() const { return model_->gridRows(); }
// The fixed rows are the lower limit: with a title row, asking for 0 rows leaves 1.
void TStringGrid::setRowCount(int rows) { model_->setGridRows(std::max(rows, model_->fixedRows())); }
int TStringGrid::colCount() const { return model_->gridCols(); }
void TStringGrid::setColCount(int cols) { model_->setGridCols(cols); }
int TStringGrid::fixedRows() const { return model_->fixedRows(); }
void TStringGrid::setFixedRows(int rows) {
  model_->setFixedRows(rows);
  // Reads the count back from the model, which may have clamped it.
  horizontalHeader()->setVisible(model_->fixedRows() > 0);
}
int TStringGrid::fixedCols() const { return model_->fixedCols(); }
void TStringGrid::setFixedCols(int cols) { model_->setFixedCols(cols); }

QString TStringGrid::cell(int col, int row) const { return model_->cell(col, row); }
void TStringGrid::setCell(int col, int row, const QString& text) { model_->setCell(col, row, text); }

QStringList TStringGrid::rowTexts(int row) const {
  QStringList out;
  for (int c = 0; c < colCount(); ++c) out << cell(c, row);
  return out;
}

// Extra texts are dropped, and a short list leaves the remaining cells of the row as they were.
void TStringGrid::setRowTexts(int row, const QStringList& texts) {
  for (int c = 0; c < colCount() && c < texts.size(); ++c) setCell(c, row, texts[c]);
}

void TStringGrid::insertGridRow(int at) { model_->insertGridRow(at); }
void TStringGrid::deleteGridRow(int at) { model_->deleteGridRow(at); }
// With 3 rows the new one goes in at 3, the count becomes 4 and 3 is returned.
int TStringGrid::appendGridRow() {
  model_->insertGridRow(rowCount());
  return rowCount() - 1;
}
void TStringGrid::clearData() { model_->setGridRows(model_->fixedRows()); }

QString TStringGrid::columnKey(int col) const {
  return col >= 0 && col < colCount() ? model_->column(col).key : QString();
}
void TStringGrid::setColumnKey(int col, const QString& key) {
  if (col >= 0 && col < colCount()) model_->column(col).key = key;
}
// The leftmost match wins when keys repeat; an empty key finds the first column without one.
int TStringGrid::findColumnByKey(const QString& key) const {
  for (int c = 0; c < colCount(); ++c)
    if (model_->column(c).key.compare(key, Qt::CaseInsensitive) == 0) return c;
  return -1;
}
QString TStringGrid::columnTitle(int col) const { return fixedRows() > 0 ? cell(col, 0) : QString(); }
bool TStringGrid::columnVisible(int col) const { return col >= 0 && col < colCount() && model_->column(col).visible; }
// Records the flag in the model as well as in the view, because applyColumns restores from the
// model.
void TStringGrid::setColumnVisible(int col, bool visible) {
  if (col < 0 || col >= colCount()) return;
  model_->column(col).visible = visible;
  setColumnHidden(col, !visible);
}
void TStringGrid::setColumnCheckBox(int col, bool on) {
  if (col < 0 || col >= colCount()) return;
  model_->column(col).checkBox = on;
  // Setting the flag emits no model signal, so the repaint is asked for here.
  viewport()->update();
}
void TStringGrid::setColumnRequired(int col, bool on) {
  if (col < 0 || col >= colCount()) return;
  model_->column(col).required = on;
  model_->headerDataChanged(Qt::Horizontal, col, col);
}
bool TStringGrid::columnCheckBox(int col) const { return col >= 0 && col < colCount() && model_->column(col).checkBox; }

// The loop also overrides columns that had been given a width of their own.
void TStringGrid::setDefaultColWidth(int w) {
  defaultColWidth_ = w;
  horizontalHeader()->setDefaultSectionSize(w);
  for (int c = 0; c < colCount(); ++c) setColumnWidth(c, w);
}

int TStringGrid::currentGridRow() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() + fixedRows() : -1;
}
int TStringGrid::currentGridCol() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.column() : -1;
}
// The title row maps to model row -1, which yields an invalid index and so no current cell.
void TStringGrid::setCurrentCell(int col, int row) { setCurrentIndex(model_->index(row - fixedRows(), col)); }

// Both parts are needed: the model's flags permit an edit, and the triggers let the user start
// one.
void TStringGrid::setEditable(bool on) {
  editable_ = on;
  model_->setEditable(on);
  setEditTriggers(on ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
}

void TStringGrid::applyColumns() {
  for (int c = 0; c < colCount(); ++c) setColumnHidden(c, !model_->column(c).visible);
}
