#pragma once
// TF_spbase_field_config ("字段标题配置"): renames, orders, shows, hides,
// sizes and totals the product fields and the note-header fields of the
// kind in use, and stores the stock book configuration on the service.
#include <QDialog>
#include <QStyledItemDelegate>

#include "field_titles.h"

class QLabel;
class QTableWidget;
class TMyspButton;

// Paints the remembered row and withholds editors where editing is locked.
class FieldGridDelegate : public QStyledItemDelegate {
 public:
  FieldGridDelegate(QTableWidget* grid, QStringList lockedWords, const int* rememberedRow);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editable(int row, int col) const;

 private:
  QTableWidget* grid_;
  QStringList locked_;
  const int* row_;
};

class TF_spbase_field_config : public QDialog {
  Q_OBJECT
 public:
  explicit TF_spbase_field_config(QWidget* owner = nullptr);

  // Cell text of a grid, check-box columns as "0"/"1"/"2".
  static QString CellText(QTableWidget* g, int row, int col);
  static void SetCellText(QTableWidget* g, int row, int col, const QString& text);
  // Check-box state from a cell text and back.
  static Qt::CheckState CheckboxState(const QString& text);
  static QString CheckboxText(Qt::CheckState s);
  int rememberedRow(QTableWidget* g) const { return g == grid_s ? rowS_ : rowF_; }
  bool isCellEditable(QTableWidget* g, int row, int col) const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // Controls (objectName = member name).
  QTableWidget* grid_f = nullptr;  // header list of billkind
  QTableWidget* grid_s = nullptr;  // product list
  TMyspButton* fmove_up = nullptr;
  TMyspButton* fmove_down = nullptr;
  TMyspButton* btn_ok = nullptr;
  TMyspButton* btn_move_up = nullptr;
  TMyspButton* btn_move_down = nullptr;
  QLabel* Label1 = nullptr;

  void btn_okClick();
  void btn_move_upClick() { MoveRow(grid_s, -1); }
  void btn_move_downClick() { MoveRow(grid_s, +1); }
  void fmove_upClick() { MoveRow(grid_f, -1); }
  void fmove_downClick() { MoveRow(grid_f, +1); }
  void FormCreate();
  QTableWidget* MakeGrid(const QString& name, bool product);
  void FillGrid(QTableWidget* g, const Json& fkuset, const QString& key);
  void MoveRow(QTableWidget* g, int delta);
  // A width out of range is named to the user; false then.
  bool CheckWidths();
  std::vector<FieldGridRow> GridRows(QTableWidget* g) const;
  void SaveReply(const QString& reply, const Json& saved);

  QWidget* body_ = nullptr;
  int rowS_ = -1, rowF_ = -1;
  bool hasS_ = false, hasF_ = false;  // the lists existed in the configuration
  QString headerKey_;
};
