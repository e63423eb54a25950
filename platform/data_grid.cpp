/*
 * Shows a JsonDataSet as a table with configurable columns, footer rows and a current row tied to
 * the dataset's record. The model relays the dataset's signals and maps grid columns to fields
 * through columnField, while the cell text comes from cellText. Column settings live in cols_,
 * with footerValues_ and markers_ kept at the same length; applyColumn carries width and
 * visibility to the header and has to run again after a model reset. The footer is a widget of its
 * own, set in a margin below the rows, and paints the values recalcFooters stored.
 */
#include "data_grid.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "format_float.h"
#include "ini_file.h"

// ---------------------------------------------------------------------------
// helpers

bool JsonFlag(const Json& obj, const char* name, bool def) {
  // Text other than 1, 0, true or false gives the default, and so do arrays and objects. The
  // number 2 counts as true, but the text "2" falls back to the default.
  if (!obj.is_object()) return def;
  const auto it = obj.find(name);
  if (it == obj.end() || it->is_null()) return def;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) {
    const QString s = toQ(it->get<std::string>()).trimmed();
    if (s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (s == QLatin1String("0") || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  }
  return def;
}

// An item that is not an object yields a default column. A name or title given as a number is
// turned into text, and a width may be a number or integer text; text that does not parse leaves
// the default width.
DataGridColumn DataGridColumn::fromFieldTitle(const Json& item) {
  DataGridColumn c;
  if (!item.is_object()) return c;
  auto str = [&](const char* k) {
    const auto it = item.find(k);
    if (it == item.end()) return QString();
    if (it->is_string()) return toQ(it->get<std::string>());
    if (it->is_number()) return FloatToText(it->get<double>());
    return QString();
  };
  c.fieldName = str("name");
  c.title = str("title");
  c.visible = JsonFlag(item, "visible", true);
  const auto w = item.find("width");
  if (w != item.end()) {
    if (w->is_number()) c.width = int(w->get<double>());
    else if (w->is_string()) {
      bool ok = false;
      const int v = toQ(w->get<std::string>()).trimmed().toInt(&ok);
      if (ok) c.width = v;
    }
  }
  // Zero passes as a width; a negative one, such as -1, becomes 120.
  if (c.width < 0) c.width = 120;
  return c;
}

// ---------------------------------------------------------------------------
// model

DataGridModel::DataGridModel(DataGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

// The exchange is wrapped in a reset so that the view drops everything it knew about the old rows.
// The stored connections are cut first, otherwise the old dataset would go on announcing its rows
// here.
void DataGridModel::setDataSet(JsonDataSet* ds) {
  beginResetModel();
  for (auto& c : conns_) disconnect(c);
  conns_.clear();
  ds_ = ds;
  if (ds) {
    // Begin and end must stay paired with the dataset's own signals. Row numbers pass through
    // unchanged because a grid row is the dataset row of the same number.
    conns_.push_back(connect(ds, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); }));
    conns_.push_back(connect(ds, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); }));
    conns_.push_back(connect(ds, &QAbstractItemModel::rowsAboutToBeInserted, this,
                             [this](const QModelIndex&, int a, int b) { beginInsertRows({}, a, b); }));
    conns_.push_back(connect(ds, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); }));
    conns_.push_back(connect(ds, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                             [this](const QModelIndex&, int a, int b) { beginRemoveRows({}, a, b); }));
    conns_.push_back(connect(ds, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); }));
    conns_.push_back(
        connect(ds, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
          // The dataset's column numbers are field numbers, not grid columns, so a change is
          // reported for the full width of the rows. With no columns there is no valid index to
          // report.
          if (columnCount() > 0) Q_EMIT dataChanged(index(a.row(), 0), index(b.row(), columnCount() - 1));
        }));
    // Lets go of a dataset that is destroyed first, so that ds_ does not dangle.
    conns_.push_back(connect(ds, &QObject::destroyed, this, [this] { setDataSet(nullptr); }));
  }
  endResetModel();
}

// An empty reset makes the view read the column count again. It also drops the selection and
// header settings, which addColumn then restores.
void DataGridModel::columnsChanged() {
  beginResetModel();
  endResetModel();
}

int DataGridModel::rowCount(const QModelIndex& p) const { return p.isValid() || !ds_ ? 0 : ds_->recordCount(); }
int DataGridModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : grid_->columnCount(); }

QVariant DataGridModel::data(const QModelIndex& idx, int role) const {
  if (!idx.isValid() || !ds_) return {};
  // The field index is -1 for a column bound to no field; such a column shows no text and cannot
  // be edited.
  const int f = grid_->columnField(idx.column());
  const DataGridColumn& c = grid_->cols_[size_t(idx.column())];
  switch (role) {
    case Qt::DisplayRole: return grid_->cellText(idx.row(), idx.column());
    case Qt::EditRole: return f < 0 ? QVariant() : QVariant(ds_->text(idx.row(), f));
    case JsonDataSet::RawRole: return f < 0 ? QVariant() : ds_->value(idx.row(), f);
    case Qt::TextAlignmentRole:
      // The order of choice is the column's own alignment, then a numeric field, then text that
      // reads as a number in a formatted column, then left.
      if (c.alignment) return int(c.alignment);
      if (f >= 0 && IsNumericKind(ds_->field(f).kind)) return int(Qt::AlignRight | Qt::AlignVCenter);
      // An amount column (one with a number format) lines its figures up
      // with its footer, whatever kind of field holds them.
      if (f >= 0 && !grid_->columnFormat(idx.column()).isEmpty()) {
        bool ok = false;
        // This is judged cell by cell: in one formatted text column "12.5" goes right while "n/a"
        // stays left.
        TextToFloat(ds_->text(idx.row(), f), &ok);
        if (ok) return int(Qt::AlignRight | Qt::AlignVCenter);
      }
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
  }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || section < 0 || section >= grid_->columnCount()) return {};
  if (role == Qt::DisplayRole) return grid_->cols_[size_t(section)].title;
  return {};
}

// The edited value goes to the dataset as text, and the dataset's answer decides whether the edit
// counts as accepted.
bool DataGridModel::setData(const QModelIndex& idx, const QVariant& v, int role) {
  if (!idx.isValid() || !ds_ || role != Qt::EditRole || grid_->readOnly_) return false;
  const int f = grid_->columnField(idx.column());
  if (f < 0) return false;
  return ds_->setText(idx.row(), f, v.toString());
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& idx) const {
  if (!idx.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const int f = grid_->columnField(idx.column());
  // Four things must hold for editing: the grid and the column are writable, the column has a
  // field, and the field is not calculated.
  if (!grid_->readOnly_ && f >= 0 && !grid_->cols_[size_t(idx.column())].readOnly && !ds_->field(f).calculated)
    fl |= Qt::ItemIsEditable;
  return fl;
}

// ---------------------------------------------------------------------------
// owner drawing

class DataGridDelegate : public QStyledItemDelegate {
 public:
  explicit DataGridDelegate(DataGrid* g) : QStyledItemDelegate(g), grid_(g) {}
  // A painter that returns true has drawn the whole cell. On false the standard drawing follows,
  // on top of whatever it drew; save and restore keep its pen and clipping out of that.
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
    if (grid_->painter_) {
      p->save();
      const bool done = grid_->painter_(p, opt.rect, idx.row(), idx.column(), opt.state & QStyle::State_Selected);
      p->restore();
      if (done) return;
    }
    QStyledItemDelegate::paint(p, opt, idx);
  }

 private:
  DataGrid* grid_;
};

// ---------------------------------------------------------------------------
// footer

class DataGridFooter : public QWidget {
 public:
  explicit DataGridFooter(DataGrid* g) : QWidget(g), grid_(g) { setAutoFillBackground(false); }
  // Takes the height of the data rows, so a footer row and a data row match.
  int rowHeight() const { return grid_->verticalHeader()->defaultSectionSize(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor bg = palette().color(QPalette::ToolTipBase);  // the system's info colour
    p.fillRect(rect(), bg);
    const QColor line = palette().color(QPalette::Mid);
    const QHeaderView* h = grid_->horizontalHeader();
    const int rh = rowHeight();
    p.setPen(palette().color(QPalette::ToolTipText));
    for (int c = 0; c < grid_->columnCount(); ++c) {
      if (h->isSectionHidden(c)) continue;
      // This position already includes horizontal scrolling and column moves. It can be used
      // unchanged because placeFooter gives the footer the same left edge as the viewport.
      const int x = h->sectionViewportPosition(c);
      const int w = h->sectionSize(c);
      // Columns scrolled out of sight on either side are skipped.
      if (x + w < 0 || x > width()) continue;
      const DataGridColumn& col = grid_->cols_[size_t(c)];
      for (int r = 0; r < grid_->footerRows_; ++r) {
        // With rows 25 high, footer row 1 covers y from 25 to 49.
        const QRect cell(x, r * rh, w, rh);
        p.setPen(line);
        p.drawLine(cell.topRight(), cell.bottomRight());
        p.drawLine(cell.bottomLeft(), cell.bottomRight());
        const QString t = grid_->footerText(c, r);
        if (t.isEmpty()) continue;
        Qt::Alignment al = col.alignment;
        // Without an alignment of its own, a column puts sums and counts on the right and plain
        // text on the left.
        if (!al) {
          const bool num = r < int(col.footers.size()) && col.footers[size_t(r)].kind != FooterKind::Text &&
                           col.footers[size_t(r)].kind != FooterKind::None;
          al = num ? Qt::AlignRight : Qt::AlignLeft;
        }
        p.setPen(palette().color(QPalette::ToolTipText));
        p.drawText(cell.adjusted(3, 0, -3, 0), int((al & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), t);
      }
    }
    p.setPen(line);
    p.drawLine(0, 0, width(), 0);
  }

 private:
  DataGrid* grid_;
};

// ---------------------------------------------------------------------------
// grid

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
  model_ = new DataGridModel(this);
  setModel(model_);
  setItemDelegate(new DataGridDelegate(this));
  footer_ = new DataGridFooter(this);
  footer_->hide();
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSortIndicatorShown(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  horizontalHeader()->setStretchLastSection(false);
  // A minimum of 0 lets narrow column widths take effect instead of being raised to the style's
  // minimum.
  horizontalHeader()->setMinimumSectionSize(0);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int n) {
    // Hiding a section also reports a resize, to 0. The checks keep that from overwriting the
    // stored width, so that only real widths reach cols_.
    if (c >= 0 && c < columnCount() && !horizontalHeader()->isSectionHidden(c) && n > 0) cols_[size_t(c)].width = n;
    footer_->update();
  });
  connect(horizontalHeader(), &QHeaderView::sectionMoved, footer_, qOverload<>(&QWidget::update));
  connect(this, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& i) { Q_EMIT recordDoubleClicked(i.row()); });
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataSet(JsonDataSet* ds) {
  fieldCacheValid_ = false;
  // Without this the old dataset would still recalculate footers and move the selection.
  if (JsonDataSet* old = model_->dataSet()) disconnect(old, nullptr, this, nullptr);
  // The model has to connect before the grid does. Qt calls slots in order of connection, so on a
  // reset the model finishes its own before the grid's handler below re-applies the columns.
  model_->setDataSet(ds);
  if (ds) {
    connect(ds, &JsonDataSet::contentChanged, this, [this] {
      if (sumsEnabled_) recalcFooters();
    });
    connect(ds, &JsonDataSet::recNoChanged, this, &DataGrid::onDataSetRecNo);
    // Field definitions change only with a reset.
    connect(ds, &QAbstractItemModel::modelAboutToBeReset, this, [this] { fieldCacheValid_ = false; });
    connect(ds, &QAbstractItemModel::modelReset, this, [this] {
      fieldCacheValid_ = false;
      // The reset has disturbed the header and selection, so columns are applied again first and
      // the current record is selected after that, when the visible columns are known.
      for (int c = 0; c < columnCount(); ++c) applyColumn(c);
      onDataSetRecNo(model_->dataSet() ? model_->dataSet()->recNo() : -1);
    });
    // The grid's setting wins: a newly attached dataset takes over its read-only state.
    ds->setReadOnly(readOnly_);
  }
  for (int c = 0; c < columnCount(); ++c) applyColumn(c);
  recalcFooters();
}

JsonDataSet* DataGrid::dataSet() const { return model_->dataSet(); }

// ---- columns ----

void DataGrid::clearColumns() {
  // The three vectors are emptied together because they are indexed by the same column number.
  fieldCacheValid_ = false;
  cols_.clear();
  footerValues_.clear();
  markers_.clear();
  horizontalHeader()->setSortIndicatorShown(false);
  model_->columnsChanged();
  footer_->update();
}

// Returns the logical index, which stays valid when the user drags columns about. Each call resets
// the model and re-applies the columns so far, so adding many columns repeats that work.
int DataGrid::addColumn(const DataGridColumn& col) {
  fieldCacheValid_ = false;
  cols_.push_back(col);
  footerValues_.emplace_back();
  markers_.emplace_back();
  model_->columnsChanged();
  // A reset puts every section back to its logical place; keep user moves
  // out of it by re-applying all columns.
  for (int c = 0; c < columnCount(); ++c) applyColumn(c);
  if (sumsEnabled_) recalcFooters();
  if (JsonDataSet* ds = dataSet()) onDataSetRecNo(ds->recNo());  // the reset dropped the selection
  return columnCount() - 1;
}

int DataGrid::addColumn(const QString& fieldName, const QString& title, int width, bool visible) {
  DataGridColumn c;
  c.fieldName = fieldName;
  c.title = title;
  c.width = width;
  c.visible = visible;
  return addColumn(c);
}

// Adds to the columns already present and does not replace them; the field name doubles as title.
void DataGrid::addColumnsFromFields() {
  JsonDataSet* ds = dataSet();
  if (!ds) return;
  for (const FieldDef& f : ds->fields()) addColumn(f.name, f.name);
}

int DataGrid::columnCount() const { return int(cols_.size()); }

// Unlike the setters, which ignore a bad index, this one throws std::out_of_range.
const DataGridColumn& DataGrid::gridColumn(int col) const { return cols_.at(size_t(col)); }

// Replaces the whole definition, footers included. It works without a model reset, so the
// selection and the user's column order survive.
void DataGrid::updateColumn(int col, const DataGridColumn& c) {
  if (col < 0 || col >= columnCount()) return;
  fieldCacheValid_ = false;
  cols_[size_t(col)] = c;
  applyColumn(col);
  Q_EMIT model_->headerDataChanged(Qt::Horizontal, col, col);
  if (model_->rowCount() > 0)
    Q_EMIT model_->dataChanged(model_->index(0, col), model_->index(model_->rowCount() - 1, col));
  if (sumsEnabled_) recalcFooters();
}

void DataGrid::setColumnTitle(int col, const QString& title) {
  if (col < 0 || col >= columnCount()) return;
  cols_[size_t(col)].title = title;
  Q_EMIT model_->headerDataChanged(Qt::Horizontal, col, col);
}

void DataGrid::setColumnVisible(int col, bool visible) {
  if (col < 0 || col >= columnCount()) return;
  cols_[size_t(col)].visible = visible;
  applyColumn(col);
  footer_->update();
}

bool DataGrid::isColumnVisible(int col) const { return col >= 0 && col < columnCount() && cols_[size_t(col)].visible; }

void DataGrid::setGridColumnWidth(int col, int width) {
  if (col < 0 || col >= columnCount()) return;
  cols_[size_t(col)].width = width;
  applyColumn(col);
}

int DataGrid::gridColumnWidth(int col) const { return col >= 0 && col < columnCount() ? cols_[size_t(col)].width : 0; }

void DataGrid::setColumnDisplayFormat(int col, const QString& format) {
  if (col < 0 || col >= columnCount()) return;
  cols_[size_t(col)].displayFormat = format;
  if (model_->rowCount() > 0)
    Q_EMIT model_->dataChanged(model_->index(0, col), model_->index(model_->rowCount() - 1, col));
}

// Unbound columns are passed over, so an empty name finds nothing. Among columns with the same
// field the first logical one wins, hidden or not.
int DataGrid::findColumn(const QString& fieldName) const {
  for (int c = 0; c < columnCount(); ++c)
    if (!cols_[size_t(c)].fieldName.isEmpty() &&
        cols_[size_t(c)].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
      return c;
  return -1;
}

// Skips hidden columns, which matters when one field appears both in a hidden and in a visible
// column.
int DataGrid::findVisibleColumn(const QString& fieldName) const {
  for (int c = 0; c < columnCount(); ++c)
    if (cols_[size_t(c)].visible && cols_[size_t(c)].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return c;
  return -1;
}

// Returns logical indexes in screen order. With columns 0, 1, 2, the last dragged to the front and
// column 1 hidden, the result is {2, 0}.
std::vector<int> DataGrid::visualColumns() const {
  std::vector<int> out;
  const QHeaderView* h = horizontalHeader();
  for (int v = 0; v < columnCount(); ++v) {
    const int l = h->logicalIndex(v);
    if (l >= 0 && l < columnCount() && cols_[size_t(l)].visible) out.push_back(l);
  }
  return out;
}

int DataGrid::columnField(int col) const {
  JsonDataSet* ds = dataSet();
  if (!ds || col < 0 || col >= columnCount()) return -1;
  // The lookup by name runs once for all columns, since painting asks for fields cell by cell.
  // Code that changes a column's field or the field list must clear fieldCacheValid_, or cells
  // will read the wrong field.
  if (!fieldCacheValid_) {
    fieldCache_.assign(cols_.size(), -1);
    for (size_t c = 0; c < cols_.size(); ++c)
      if (!cols_[c].fieldName.isEmpty()) fieldCache_[c] = ds->fieldIndex(cols_[c].fieldName);
    fieldCacheValid_ = true;
  }
  return fieldCache_[size_t(col)];
}

namespace {
// Digits after the point of a format ("#0.00": 2) or of a number text.
int DecimalsOf(const QString& t) {
  // Counting stops at the first character that is neither a digit nor "#": "#,##0.00" gives 2,
  // "#0.00;-#0.00" also 2, and "12" gives 0.
  const int dot = int(t.indexOf(QLatin1Char('.')));
  if (dot < 0) return 0;
  int n = 0;
  for (int i = dot + 1; i < t.size() && (t[i].isDigit() || t[i] == QLatin1Char('#')); ++i) ++n;
  return n;
}
}  // namespace

// A column without a format borrows that of its first formatted sum, so the cells match the total
// below them.
QString DataGrid::columnFormat(int col) const {
  if (col < 0 || col >= columnCount()) return {};
  const DataGridColumn& c = cols_[size_t(col)];
  if (!c.displayFormat.isEmpty()) return c.displayFormat;
  for (const GridFooter& g : c.footers)
    if (g.kind == FooterKind::Sum && !g.displayFormat.isEmpty()) return g.displayFormat;
  return {};
}

QString DataGrid::cellText(int row, int col) const {
  JsonDataSet* ds = dataSet();
  const int f = columnField(col);
  if (!ds || f < 0) return {};
  const QString fmt = columnFormat(col);
  if (!fmt.isEmpty() && IsNumericKind(ds->field(f).kind)) {
    // A null amount stays blank and does not show as a formatted zero.
    if (ds->isNull(row, f)) return {};
    return FormatFloat(fmt, ds->asFloat(row, f));
  }
  if (!fmt.isEmpty() && ds->field(f).kind == FieldKind::Text) {
    // A number kept as text shows with the column's decimals, as the
    // footer does; one with more decimals than that is shown as stored.
    const QString t = ds->text(row, f).trimmed();
    bool ok = false;
    const double v = TextToFloat(t, &ok);
    if (!ok) return ds->displayText(row, f);
    // With "#0.00", the text "3.5" is formatted to two decimals, but "3.125" has three and is
    // shown unrounded.
    return DecimalsOf(t) > DecimalsOf(fmt) ? t : FormatFloat(fmt, v);
  }
  return ds->displayText(row, f);
}

// The column must exist: there is no range check here, so callers check first.
void DataGrid::applyColumn(int col) {
  const DataGridColumn& c = cols_[size_t(col)];
  setColumnHidden(col, !c.visible);
  if (c.visible) horizontalHeader()->resizeSection(col, c.width);
}

// ---- footers ----

void DataGrid::setFooterRowCount(int rows) {
  // A negative count becomes 0. The count governs what is painted; footers defined in further rows
  // are kept but not drawn.
  footerRows_ = std::max(0, rows);
  footer_->setVisible(footerRows_ > 0);
  updateGeometries();
  if (sumsEnabled_) recalcFooters();
}

int DataGrid::footerRowCount() const { return footerRows_; }

void DataGrid::setColumnFooter(int col, int footerRow, const GridFooter& f) {
  if (col < 0 || col >= columnCount() || footerRow < 0) return;
  auto& v = cols_[size_t(col)].footers;
  // Setting footer row 2 on a column without footers creates rows 0 and 1 as default ones.
  if (int(v.size()) <= footerRow) v.resize(size_t(footerRow) + 1);
  v[size_t(footerRow)] = f;
  if (sumsEnabled_) recalcFooters();
  footer_->update();
}

void DataGrid::clearColumnFooters(int col) {
  if (col < 0 || col >= columnCount()) return;
  cols_[size_t(col)].footers.clear();
  if (sumsEnabled_) recalcFooters();
}

// Switching off keeps the last values in place; they are not cleared.
void DataGrid::setSumsEnabled(bool on) {
  sumsEnabled_ = on;
  if (on) recalcFooters();
}

void DataGrid::recalcFooters() {
  JsonDataSet* ds = dataSet();
  // Sizes are rebuilt first, so the stored values match the present columns and footers. Text
  // footers and sums without a field keep 0.
  footerValues_.assign(cols_.size(), {});
  for (int c = 0; c < columnCount(); ++c) {
    const auto& fs = cols_[size_t(c)].footers;
    auto& vals = footerValues_[size_t(c)];
    vals.assign(fs.size(), 0.0);
    if (!ds) continue;
    const int f = columnField(c);
    for (size_t r = 0; r < fs.size(); ++r) {
      // A sum needs a field, while a count takes the record count and works in an unbound column
      // too.
      if (fs[r].kind == FooterKind::Sum && f >= 0) vals[r] = ds->sumField(f);
      else if (fs[r].kind == FooterKind::Count) vals[r] = ds->recordCount();
    }
  }
  footer_->update();
  Q_EMIT footersChanged();
}

QString DataGrid::footerText(int col, int footerRow) const {
  if (col < 0 || col >= columnCount()) return {};
  const auto& fs = cols_[size_t(col)].footers;
  if (footerRow < 0 || footerRow >= int(fs.size())) return {};
  const GridFooter& f = fs[size_t(footerRow)];
  JsonDataSet* ds = dataSet();
  // Fixed text shows even without a dataset; counts and sums need an active one.
  switch (f.kind) {
    case FooterKind::None: return {};
    case FooterKind::Text: return f.text;
    case FooterKind::Count:
    case FooterKind::Sum: {
      if (!ds || !ds->isActive()) return {};  // a closed dataset shows no sums
      const double v = footerValue(col, footerRow);
      if (f.kind == FooterKind::Count) return QString::number(qlonglong(v));
      return f.displayFormat.isEmpty() ? FloatToText(v) : FormatFloat(f.displayFormat, v);
    }
  }
  return {};
}

// Checked against the stored values, not the columns: a footer added while sums are off has no
// value yet and reads as 0.
double DataGrid::footerValue(int col, int footerRow) const {
  if (col < 0 || col >= int(footerValues_.size())) return 0;
  const auto& v = footerValues_[size_t(col)];
  return footerRow >= 0 && footerRow < int(v.size()) ? v[size_t(footerRow)] : 0;
}

QWidget* DataGrid::footerWidget() const { return footer_; }

// ---- title ----

void DataGrid::setSortMarker(int col, std::optional<Qt::SortOrder> order) {
  for (auto& m : markers_) m.reset();
  if (col >= 0 && col < columnCount() && order) {
    markers_[size_t(col)] = order;
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(col, *order);
  } else {
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  }
}

std::optional<Qt::SortOrder> DataGrid::sortMarker(int col) const {
  return col >= 0 && col < int(markers_.size()) ? markers_[size_t(col)] : std::nullopt;
}

void DataGrid::setTitleHeight(int h) {
  // Equal minimum and maximum fix the height.
  horizontalHeader()->setMinimumHeight(h);
  horizontalHeader()->setMaximumHeight(h);
  updateGeometries();
}

// ---- layout ----

namespace {
// Builds one distinct key per column, ignoring case. A column without a field is named by its
// index, such as "#3", and a second column on field "je" becomes "je#2". These keys depend on
// column order, so saving and restoring must see the columns in the same logical order.
QStringList LayoutKeys(const std::vector<DataGridColumn>& cols) {
  QStringList keys;
  for (size_t i = 0; i < cols.size(); ++i) {
    QString k = cols[i].fieldName.isEmpty() ? QStringLiteral("#%1").arg(i) : cols[i].fieldName;
    QString unique = k;
    for (int n = 2; keys.contains(unique, Qt::CaseInsensitive); ++n) unique = k + QStringLiteral("#%1").arg(n);
    keys << unique;
  }
  return keys;
}
}  // namespace

// Stores position and width per column in screen order; "je=2,90" means third place, 90 wide.
// Hidden columns are included, but the fact that they are hidden is not saved.
bool DataGrid::saveLayout(IniFile& ini, const QString& section) const {
  const QStringList keys = LayoutKeys(cols_);
  const QHeaderView* h = horizontalHeader();
  std::vector<std::pair<int, int>> byVisual;  // visual pos, logical
  for (int c = 0; c < columnCount(); ++c) byVisual.emplace_back(h->visualIndex(c), c);
  std::sort(byVisual.begin(), byVisual.end());
  std::vector<std::pair<QString, QString>> pairs;
  for (const auto& [pos, c] : byVisual)
    pairs.emplace_back(keys[c], QStringLiteral("%1,%2").arg(pos).arg(cols_[size_t(c)].width));
  return ini.replaceSection(section, pairs);
}

// Returns false when the section is absent and leaves the grid untouched. Columns the section does
// not mention keep their place and width.
bool DataGrid::restoreLayout(const IniFile& ini, const QString& section) {
  if (!ini.sectionExists(section)) return false;
  const QStringList keys = LayoutKeys(cols_);
  QHeaderView* h = horizontalHeader();
  std::vector<int> order;  // logical by visual
  for (int v = 0; v < columnCount(); ++v) order.push_back(h->logicalIndex(v));
  std::vector<std::pair<int, int>> found;  // stored pos, logical
  std::vector<int> places;
  for (int c = 0; c < columnCount(); ++c) {
    if (!ini.valueExists(section, keys[c])) continue;
    const QStringList parts = ini.readString(section, keys[c]).split(QLatin1Char(','));
    bool okPos = false, okW = false;
    const int pos = parts.value(0).trimmed().toInt(&okPos);
    const int w = parts.value(1).trimmed().toInt(&okW);
    // Without a readable position the entry is ignored, its width included.
    if (!okPos) continue;
    found.emplace_back(pos, c);
    // Notes the places now held by the columns found; only these are dealt out again.
    places.push_back(h->visualIndex(c));
    if (okW && w > 0) cols_[size_t(c)].width = w;
  }
  std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::sort(places.begin(), places.end());
  // Example: A, B, C, D with stored D=0, C=1, A=2 and nothing for B. The free places are 0, 2 and
  // 3, so the order becomes D, B, C, A and B stays put.
  for (size_t k = 0; k < found.size(); ++k) order[size_t(places[k])] = found[k].second;
  // Goes from left to right. Places before v are final, and moving a section from further right
  // into v does not disturb them.
  for (int v = 0; v < int(order.size()); ++v) {
    const int cur = h->visualIndex(order[size_t(v)]);
    if (cur != v) h->moveSection(cur, v);
  }
  for (int c = 0; c < columnCount(); ++c) applyColumn(c);
  footer_->update();
  return true;
}

// ---- current record ----

int DataGrid::currentRecord() const {
  JsonDataSet* ds = dataSet();
  return ds ? ds->recNo() : -1;
}

void DataGrid::setCurrentRecord(int row) {
  // The dataset holds the current record; the selection follows through its recNoChanged signal.
  if (JsonDataSet* ds = dataSet()) ds->setRecNo(row);
}

void DataGrid::onDataSetRecNo(int row) {
  // Selecting a row calls currentChanged, which would set the record again. The shared flag breaks
  // this circle in both directions.
  if (syncing_) return;
  syncing_ = true;
  if (row < 0 || row >= model_->rowCount()) {
    selectionModel()->clearSelection();
  } else {
    int col = currentIndex().isValid() ? currentIndex().column() : -1;
    // Keeps the user's column where possible. A hidden one is replaced by the first visible column
    // on screen, or by 0 if none is visible.
    if (col < 0 || isColumnHidden(col)) {
      const auto vis = visualColumns();
      col = vis.empty() ? 0 : vis.front();
    }
    const QModelIndex idx = model_->index(row, col);
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(idx);
  }
  syncing_ = false;
  Q_EMIT currentRecordChanged(row);
}

// The way back, from a click or key to the dataset. The flag makes onDataSetRecNo return at once,
// so currentRecordChanged is emitted once, from here.
void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (syncing_ || !current.isValid()) return;
  JsonDataSet* ds = dataSet();
  if (!ds || current.row() == ds->recNo()) return;
  syncing_ = true;
  ds->setRecNo(current.row());
  syncing_ = false;
  Q_EMIT currentRecordChanged(current.row());
}

// The state is kept in three places that must agree: the flag read by the model, the dataset, and
// the view's edit triggers.
void DataGrid::setReadOnly(bool ro) {
  readOnly_ = ro;
  if (JsonDataSet* ds = dataSet()) ds->setReadOnly(ro);
  setEditTriggers(ro ? QAbstractItemView::NoEditTriggers
                     : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

void DataGrid::setCellPainter(CellPainter painter) {
  painter_ = std::move(painter);
  viewport()->update();
}

// ---- geometry: the footer sits between the rows and the scroll bar ----

void DataGrid::updateGeometries() {
  // Changing the viewport margins can lead back into this method, so a nested call returns at
  // once.
  if (inGeometry_) return;
  inGeometry_ = true;
  // The base class sets the margins for the headers and leaves no room for the footer, so
  // placeFooter has to come after it.
  QTableView::updateGeometries();
  placeFooter();
  inGeometry_ = false;
}

void DataGrid::placeFooter() {
  // Two footer rows of 25 reserve 50 pixels; without footer rows the margin returns to 0.
  const int fh = footerRows_ > 0 ? footerRows_ * footer_->rowHeight() : 0;
  const QMargins m = viewportMargins();
  // The margin is set only when it differs, which spares a further layout pass.
  if (m.bottom() != fh) setViewportMargins(m.left(), m.top(), m.right(), fh);
  if (fh > 0) {
    const QRect vg = viewport()->geometry();
    // QRect::bottom() is the last pixel inside, so the footer starts one below it.
    footer_->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), fh);
    footer_->raise();
    footer_->update();
  }
}

void DataGrid::resizeEvent(QResizeEvent* e) {
  QTableView::resizeEvent(e);
  placeFooter();
}

void DataGrid::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  // Vertical scrolling does not move the footer's columns, so it needs no repaint then.
  if (dx) footer_->update();
}
