#pragma once
// TStringGrid: a grid of text cells addressed the way the pages address
// them: cell(col, row), row 0 the title row when there is one fixed row,
// data rows from fixedRows() on. The title row is shown as the header; each
// column may carry a field key ("txt1", "f3", ...), a visible flag and a
// check-box style ("1" checked, anything else unchecked).
#include <QStringList>
#include <QTableView>
#include <vector>

class StringGridModel;

class TStringGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TStringGrid(QWidget* parent = nullptr);

  // Counts include the fixed rows and columns.
  int rowCount() const;
  void setRowCount(int rows);
  int colCount() const;
  void setColCount(int cols);
  int fixedRows() const;
  void setFixedRows(int rows);  // 0 or 1
  int fixedCols() const;
  void setFixedCols(int cols);  // leading columns drawn as fixed, never edited

  QString cell(int col, int row) const;
  void setCell(int col, int row, const QString& text);
  QStringList rowTexts(int row) const;
  void setRowTexts(int row, const QStringList& texts);

  // Rows: at counts the fixed rows (row 0 is the title row).
  void insertGridRow(int at);
  void deleteGridRow(int at);
  int appendGridRow();  // returns the new row
  void clearData();     // keeps only the fixed rows

  QString columnKey(int col) const;
  void setColumnKey(int col, const QString& key);
  int findColumnByKey(const QString& key) const;  // without regard to case
  QString columnTitle(int col) const;             // row 0 (fixed rows) or empty
  bool columnVisible(int col) const;
  void setColumnVisible(int col, bool visible);
  void setColumnCheckBox(int col, bool on);
  bool columnCheckBox(int col) const;
  // A required column shows its title in red followed by " *" (the title
  // text itself, columnTitle(), stays as it is).
  void setColumnRequired(int col, bool on);
  void setDefaultColWidth(int w);
  int defaultColWidth() const { return defaultColWidth_; }

  // Current cell in grid coordinates (-1 when none).
  int currentGridRow() const;
  int currentGridCol() const;
  void setCurrentCell(int col, int row);

  void setEditable(bool on);
  bool isEditable() const { return editable_; }

  StringGridModel* gridModel() const { return model_; }

 Q_SIGNALS:
  void cellEdited(int col, int row);
  void cellClicked(int col, int row);

 private:
  void applyColumns();
  StringGridModel* model_;
  int defaultColWidth_ = 64;
  bool editable_ = false;
};

// The model behind TStringGrid: model row r is grid row r + fixedRows.
class StringGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit StringGridModel(QObject* parent = nullptr);

  struct Column {
    QString key;
    bool visible = true;
    bool checkBox = false;
    bool required = false;  // title in red with a "*"
  };

  int gridRows() const { return int(cells_.size()); }
  int gridCols() const { return cols_; }
  int fixedRows() const { return fixedRows_; }
  int fixedCols() const { return fixedCols_; }
  void setGridRows(int rows);
  void setGridCols(int cols);
  void setFixedRows(int rows);
  void setFixedCols(int cols);
  QString cell(int col, int row) const;
  void setCell(int col, int row, const QString& text);
  void insertGridRow(int at);
  void deleteGridRow(int at);
  Column& column(int col) { return meta_[size_t(col)]; }
  const Column& column(int col) const { return meta_[size_t(col)]; }
  void setEditable(bool on) { editable_ = on; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 Q_SIGNALS:
  void gridCellEdited(int col, int row);

 private:
  std::vector<QStringList> cells_;  // [grid row] -> cols_ texts
  std::vector<Column> meta_;
  int cols_ = 0;
  int fixedRows_ = 1;
  int fixedCols_ = 0;
  bool editable_ = false;
};
