#pragma once
// DataGrid: the data grid of every list, statistics page and picker. A
// QTableView over a JsonDataSet with columns of its own (each bound to a
// field by name, with title, width, visibility, display format and footer
// cells), footer rows with sums below the rows, a sort marker in the title,
// a column layout that goes to and comes from an ini section, and an
// owner-draw hook for cells.
//
// Typical page code:
//   grid->setDataSet(ds);
//   grid->clearColumns();
//   grid->addColumn(DataGridColumn::fromFieldTitle(item));   // "cktitles" items
//   grid->setFooterRowCount(1);
//   grid->setColumnFooter(grid->findColumn("f3"), 0, GridFooter::sum("#0.00"));
//   grid->setColumnFooter(0, 0, GridFooter::fixedText("合计"));
//   grid->setSumsEnabled(true);
// Footer sums follow every change of the dataset's rows.
//
// Column indexes are the order of addColumn() (logical order); the user may
// drag columns to another visual order, visualColumns() gives that order.
#include <QPointer>
#include <QTableView>
#include <functional>
#include <optional>
#include <vector>

#include "json.h"
#include "json_dataset.h"

class IniFile;
class DataGridModel;
class DataGridFooter;

enum class FooterKind { None, Sum, Count, Text };

struct GridFooter {
  FooterKind kind = FooterKind::None;
  QString text;           // FooterKind::Text
  QString displayFormat;  // Sum: FormatFloat format; empty gives FloatToText
  static GridFooter sum(const QString& format = QString()) { return {FooterKind::Sum, {}, format}; }
  static GridFooter count() { return {FooterKind::Count, {}, {}}; }
  static GridFooter fixedText(const QString& t) { return {FooterKind::Text, t, {}}; }
};

struct DataGridColumn {
  QString fieldName;  // empty: an unbound column (empty cells)
  QString title;
  int width = 120;
  bool visible = true;
  QString displayFormat;            // overrides the field's display format when set
  Qt::Alignment alignment;          // 0: numbers right, the rest left
  std::vector<GridFooter> footers;  // one per footer row (missing: none)
  bool readOnly = false;

  // A column from a field description ("cktitles", "stitles", "jzbtitles"
  // items): "name", "title", "visible" (missing: true), "width" (missing or
  // not a number: 120). "isheji" is left to the page (footer rules differ).
  static DataGridColumn fromFieldTitle(const Json& item);
};

// Reads a JSON member as a boolean the way field descriptions are written:
// true/false, numbers (non-zero), "1"/"true"/"True"; missing gives def.
bool JsonFlag(const Json& obj, const char* name, bool def);

class DataGrid : public QTableView {
  Q_OBJECT
 public:
  explicit DataGrid(QWidget* parent = nullptr);
  ~DataGrid() override;

  void setDataSet(JsonDataSet* ds);
  JsonDataSet* dataSet() const;

  // ---- columns ----
  void clearColumns();
  int addColumn(const DataGridColumn& col);
  int addColumn(const QString& fieldName, const QString& title, int width = 120, bool visible = true);
  // One column per field of the dataset (title = field name).
  void addColumnsFromFields();
  int columnCount() const;
  const DataGridColumn& gridColumn(int col) const;
  void updateColumn(int col, const DataGridColumn& c);
  void setColumnTitle(int col, const QString& title);
  void setColumnVisible(int col, bool visible);
  bool isColumnVisible(int col) const;
  void setGridColumnWidth(int col, int width);
  int gridColumnWidth(int col) const;
  void setColumnDisplayFormat(int col, const QString& format);
  // First column bound to the field (without regard to case), -1 when none.
  int findColumn(const QString& fieldName) const;
  int findVisibleColumn(const QString& fieldName) const;
  // Logical indexes of the visible columns in the order the user sees them.
  std::vector<int> visualColumns() const;
  // Dataset field of a column, -1 when unbound or the dataset lacks it.
  int columnField(int col) const;
  // What the grid shows in a cell (display format applied).
  QString cellText(int row, int col) const;
  // The number format of a column: its own, else its sum footer's.
  QString columnFormat(int col) const;

  // ---- footer rows ("sum list") ----
  void setFooterRowCount(int rows);
  int footerRowCount() const;
  void setColumnFooter(int col, int footerRow, const GridFooter& f);
  void clearColumnFooters(int col);
  // Sums are computed only while enabled (pages switch them off while they
  // rebuild); switching on recomputes.
  void setSumsEnabled(bool on);
  bool sumsEnabled() const { return sumsEnabled_; }
  void recalcFooters();
  QString footerText(int col, int footerRow) const;
  double footerValue(int col, int footerRow) const;  // Sum/Count value, 0 otherwise
  QWidget* footerWidget() const;

  // ---- title row ----
  // The marker drawn in a column's title; std::nullopt removes it. One
  // column carries the marker at a time: setting it moves it there.
  void setSortMarker(int col, std::optional<Qt::SortOrder> order);
  std::optional<Qt::SortOrder> sortMarker(int col) const;
  void setTitleHeight(int h);

  // ---- layout ("gridset.ini") ----
  // Writes the column order and widths into section, replacing what was
  // there. Key per column: its field name (unbound: "#<index>"); value
  // "<visual position>,<width>". False when the file could not be written.
  bool saveLayout(IniFile& ini, const QString& section) const;
  // Takes order and widths from section for the columns it names; columns
  // it does not name keep their place. False when the section is missing.
  bool restoreLayout(const IniFile& ini, const QString& section);

  // ---- current record, editing ----
  int currentRecord() const;
  void setCurrentRecord(int row);
  void setReadOnly(bool ro);  // also the dataset's editing
  bool isReadOnly() const { return readOnly_; }

  // ---- owner drawing ----
  // Called for every data cell before the default drawing; returning true
  // means the painter drew the cell itself.
  using CellPainter = std::function<bool(QPainter* p, const QRect& rect, int row, int col, bool selected)>;
  void setCellPainter(CellPainter painter);

  DataGridModel* gridModel() const { return model_; }

 Q_SIGNALS:
  void titleClicked(int col);
  void currentRecordChanged(int row);
  void recordDoubleClicked(int row);
  void footersChanged();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  friend class DataGridModel;
  friend class DataGridFooter;
  friend class DataGridDelegate;
  void applyColumn(int col);
  void placeFooter();
  void onDataSetRecNo(int row);

  DataGridModel* model_ = nullptr;
  DataGridFooter* footer_ = nullptr;
  std::vector<DataGridColumn> cols_;
  std::vector<std::vector<double>> footerValues_;  // [col][footer row]
  std::vector<std::optional<Qt::SortOrder>> markers_;
  int footerRows_ = 0;
  bool sumsEnabled_ = true;
  bool readOnly_ = true;
  bool syncing_ = false;
  bool inGeometry_ = false;
  CellPainter painter_;
  mutable std::vector<int> fieldCache_;  // column -> field, rebuilt after changes
  mutable bool fieldCacheValid_ = false;
};

// The model the view shows: the grid's columns over the dataset's fields.
class DataGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit DataGridModel(DataGrid* grid);
  void setDataSet(JsonDataSet* ds);
  JsonDataSet* dataSet() const { return ds_; }
  void columnsChanged();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  DataGrid* grid_;
  QPointer<JsonDataSet> ds_;
  std::vector<QMetaObject::Connection> conns_;
};
