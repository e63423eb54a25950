#pragma once
// The frame the product and company pickers share: search bar with the
// "更多" list, the row-selecting grid on its dataset, and the bottom bar.
// Each twin names its controls, texts and requests.
#include <QDialog>
#include <functional>
#include <vector>

#include "excel_import.h"

class DataGrid;
class JsonDataSet;
class QLabel;
class QLineEdit;
class TLinkLabel;
class TMybtnPoP;
class TMyspButton;

class StockBasePicker : public QDialog {
  Q_OBJECT
 public:
  // The search text the next load asks for.
  void setSearchText(const QString& text);

  // The grid's columns, hidden ones included, as the import maps titles.
  std::vector<ImportGridColumn> importColumns() const;
  // The current record of the dataset, -1 when the list is empty.
  int currentRecord() const;

 protected:
  StockBasePicker(QWidget* owner, const QString& formName, const QString& caption, const QSize& size);
  // Builds the bars and the grid; the twin then adds its columns.
  using MoreItem = std::pair<QString, std::function<void()>>;
  void buildFrame(DataGrid* grid, JsonDataSet* ds, const QString& searchLabel, const QString& searchButton,
                  const std::vector<MoreItem>& moreItems);
  TLinkLabel* addBottomLink(const QString& name, const QString& text, int x, int width);
  // Fills the dataset from a reply's list: closed, then a copy of a
  // non-empty array; an empty or missing list leaves it empty.
  void fillFromList(const Json* list);

  DataGrid* grid_ = nullptr;
  JsonDataSet* ds_ = nullptr;
  QWidget* bottom_ = nullptr;
  QLineEdit* edtSearch = nullptr;
  TMyspButton* btnSearch = nullptr;
  TMybtnPoP* moreList = nullptr;  // the twin gives it its own name
  TMyspButton* btnSelect = nullptr;

 private:
  TMyspButton* btn_more = nullptr;
  TMyspButton* btnCancel = nullptr;
  QLabel* lab_search = nullptr;
};

// The sessions's right check of the base pages.
bool StockHasRight(const QString& code);
