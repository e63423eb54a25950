#pragma once
// PagedListPage: the frame of every list page that shows one page of rows
// at a time from the service (note lists, detail lists, arrears, and the
// ledger's lists): a title bar with jump buttons, a filter bar (dates,
// keyword, "搜索", "更多"), a read-only grid over a dataset holding the
// rows of the page, the service's grand total and a page bar. A page
// passes its parameters (PagedListParams) and adds its own buttons.
//
// Replies are taken only when they answer the latest request of the page;
// page buttons page through the filter whose totals are shown (a changed
// keyword, date or status first reloads page 1, so rows and totals always
// belong to one filter).
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "data_grid.h"
#include "json_dataset.h"
#include "list_page_logic.h"

class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class TMybtnPoP;
class TMyspButton;

// A fixed column of a list page.
DataGridColumn ListColumn(const QString& field, const QString& title, int width);
// One the grid keeps but does not show.
DataGridColumn HiddenListColumn(const QString& field, const QString& title, int width);
// An amount column: shows and totals "#0.00".
DataGridColumn AmountListColumn(const QString& field, const QString& title, int width);

struct PagedListColumns {
  std::vector<DataGridColumn> leading, trailing;
  // The book configuration's field list between them ("cktitles"...);
  // empty: the page has fixed columns only (then always laid out).
  QString fieldListKey;
  QStringList alwaysVisible;
  // Any: every "isheji" item totals, shown or not. VisibleWide: only
  // visible "isheji" items, and they are made 120 wide.
  enum class Totals { Any, VisibleWide } totals = Totals::Any;
  // Field whose footer reads "合计" while the grid has its footer row.
  QString footerCaptionField;
};

struct PagedListParams {
  QString pageKind;  // "ck"/"rk": billkind while shown, sent as "fs2z="
  QString title;     // lab_title
  QString method;    // "s=Xkuf.getDanfPage"
  KeyOrder keyOrder = KeyOrder::Note;
  std::string rowListKey = "items";
  ReadingStyle reading = ReadingStyle::Direct;
  std::vector<FieldDef> fields;
  PagedListColumns columns;
  bool keywordOnShow = false;
  std::function<QString()> layoutSection;  // "gridset.ini" section
  QString sheetName;                       // export
  bool settingsItem = true;                // "系统设置" in "更多"
  QString moreListName = QStringLiteral("pop_more");
  bool endDateEmpty = false;  // the end date box starts empty (today)
  QString gridName;           // objectName of the grid
  QString sortField;          // the column whose title toggles the sort marker
  // Pages of other books (the general ledger): the book sent as "fjzb=",
  // the name in lab_zt, the "fs2z=" text (also part of the filter) and
  // the columns. Unset: the stock book, billkind, BuildListColumns' own.
  std::function<QString()> bookId, bookName, kindText;
  std::function<void(DataGrid* grid)> buildColumns;
};

class PagedListPage : public QWidget {
  Q_OBJECT
 public:
  PagedListPage(PagedListParams params, QWidget* owner);
  ~PagedListPage() override;

  const PagedListParams& params() const { return p_; }

  // ---- the frame's operations ----
  void LoadListPage(const QString& keyword, int page);
  void HandleListPageReply(const QString& reply) { applyReply(reply, latestFilter_); }
  void FillListDataSet(const Json& rows);
  void BuildListColumns();
  void PlainReload() { LoadListPage(QString(), 1); }
  void Search();
  // The page shown again with the same filter (page 1 when the filter
  // changed since).
  void ReloadCurrentPage();
  // "xsort" as sent: 1 ascending, 0 descending by date.
  int listOrder() const;

  // Published handlers.
  void btn_searchClick() { Search(); }
  void btn_shouyeClick() { pageButton(PageButton::First); }
  void btn_shangyiyeClick() { pageButton(PageButton::Prev); }
  void btn_xiayiyeClick() { pageButton(PageButton::Next); }
  void btn_weiyeClick() { pageButton(PageButton::Last); }
  void SaveLayoutClick();
  void ExportClick();
  void SettingsClick();

  // The request the page would send now for (keyword, page), without
  // "t=" (tests and the stale-reply guard read it).
  QStringList requestParams(const QString& keyword, int page) const;

  // The end date as sent: an empty box means today.
  QDate endDate() const;
  void setEndDateEmpty(bool empty);
  bool endDateIsEmpty() const;

 protected:
  // Controls (objectName = member name; the grid and the more list take
  // the names of the params).
  QWidget* pnl_title = nullptr;
  QLabel* lab_zt = nullptr;
  QLabel* lab_fg = nullptr;
  QLabel* lab_title = nullptr;
  TMyspButton* btn_tongji = nullptr;
  TMybtnPoP* mtongji = nullptr;
  QWidget* Panel1 = nullptr;
  QDateEdit* dates = nullptr;
  QDateEdit* datee = nullptr;
  QLineEdit* edt_search = nullptr;
  TMyspButton* btn_search = nullptr;
  TMyspButton* btn_more = nullptr;
  TMybtnPoP* pop_more = nullptr;
  DataGrid* grid = nullptr;
  JsonDataSet* dataset = nullptr;
  QWidget* pnl_issum = nullptr;
  QLabel* labxxx = nullptr;
  QLabel* lab_sum = nullptr;
  QWidget* Panel3 = nullptr;
  QLabel* lab_count = nullptr;
  QLabel* lab_now = nullptr;
  TMyspButton* btn_shouye = nullptr;
  TMyspButton* btn_shangyiye = nullptr;
  TMyspButton* btn_xiayiye = nullptr;
  TMyspButton* btn_weiye = nullptr;

  // ---- for the pages ----
  TMyspButton* addActionButton(const QString& name, const QString& caption, std::function<void()> onClick);
  // A button in the title bar that opens the page of kind in the main window.
  TMyspButton* addJumpButton(const QString& name, const QString& caption, int kind);
  void addStatisticsItem(const QString& caption, int kind);
  // A control of the filter bar placed after the date range.
  void addFilterWidget(QWidget* w);
  // Request lines after "xlike=" (note order).
  std::function<QStringList()> extraKeys;
  // The current row (-1 when none) and a member of it as text.
  int currentRow() const;
  QString rowText(const QString& field) const;
  bool dataOpen() const { return dataset->isActive() && dataset->recordCount() > 0; }

  virtual void gridDoubleClick() {}
  // Keys in the grid; true when the page took the key.
  virtual bool gridKey(int key) {
    Q_UNUSED(key);
    return false;
  }

  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void FormCreate();
  void FormShow();
  void buildColumns();
  void pageButton(PageButton b);
  void applyReply(const QString& reply, const QString& filter);
  void titleClick(int col);
  QString filterKey(const QString& keyword) const;
  static QString RequestKey(const QStringList& params);

  PagedListParams p_;
  QHBoxLayout* titleLayout_ = nullptr;
  QHBoxLayout* filterLayout_ = nullptr;
  int actionInsert_ = 0;
  int filterInsert_ = 0;
  int jumpInsert_ = 0;
  bool footerRow_ = false;
  QString latestKey_;     // request whose reply the page waits for
  QString latestFilter_;  // its filter
  QString totalsFilter_;  // filter of the shown count and total
  bool totalsKnown_ = false;
  std::optional<Qt::SortOrder> order_;  // set by the date title
};
