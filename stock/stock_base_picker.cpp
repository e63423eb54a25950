/*
 * Assembles a picker dialog from a grid and dataset supplied by the derived class. The constructor
 * only sets name, title and size; buildFrame must run before the other methods, since they use the
 * grid, dataset, search box or bottom bar it sets. Cancel and Enter are wired here, while the
 * derived class connects the search and select buttons. Replies then go through fillFromList, and
 * currentRecord tells which row a command applies to.
 */
#include "stock_base_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "MySpButton.h"
#include "MybtnPoP.h"
#include "data_grid.h"
#include "json_dataset.h"
#include "myxtitle.h"
#include "u_data.h"
#include "xlinklabel.h"

// Without a session object the answer is false, so a command that asks here is refused rather than
// run.
bool StockHasRight(const QString& code) { return sysmain && sysmain->hasRight(code); }

StockBasePicker::StockBasePicker(QWidget* owner, const QString& formName, const QString& caption, const QSize& size)
    : QDialog(owner) {
  setObjectName(formName);
  setWindowTitle(caption);
  resize(size);
}

void StockBasePicker::buildFrame(DataGrid* grid, JsonDataSet* ds, const QString& searchLabel,
                                 const QString& searchButton, const std::vector<MoreItem>& moreItems) {
  grid_ = grid;
  ds_ = ds;
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(12, 10, 12, 10);
  root->setSpacing(8);

  auto* top = new QWidget(this);
  top->setObjectName(QStringLiteral("pnl_top"));
  auto* tl = new QHBoxLayout(top);
  tl->setContentsMargins(0, 0, 0, 0);
  lab_search = new QLabel(searchLabel, top);
  lab_search->setObjectName(QStringLiteral("lab_search"));
  edtSearch = new QLineEdit(top);
  edtSearch->setObjectName(QStringLiteral("edtSearch"));
  edtSearch->setFixedHeight(32);
  btnSearch = NewButton(top, ButtonKind::Plain, QStringLiteral("btnSearch"), searchButton, 100, 32);
  btn_more = NewButton(top, ButtonKind::Plain, QStringLiteral("btn_more"), QStringLiteral("更多"), 80, 32);
  tl->addWidget(lab_search);
  tl->addWidget(edtSearch, 1);
  tl->addWidget(btnSearch);
  tl->addWidget(btn_more);
  root->addWidget(top);

  moreList = new TMybtnPoP(this);
  for (size_t i = 0; i < moreItems.size(); ++i) {
    // Copied by value into the lambda, because the moreItems reference may be gone by the time the
    // entry is clicked.
    auto fn = moreItems[i].second;
    moreList->addItem(
        moreItems[i].first, [fn](TMybtnPoP*) { fn(); }, int(i));
  }
  moreList->setButton(btn_more);

  grid_->setParent(this);
  grid_->setDataSet(ds_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setReadOnly(true);
  root->addWidget(grid_, 1);

  bottom_ = new QWidget(this);
  bottom_->setObjectName(QStringLiteral("pnl_bottom"));
  bottom_->setFixedHeight(48);
  btnCancel = NewButton(bottom_, ButtonKind::Plain, QStringLiteral("btnCancel"), QStringLiteral("取消"));
  btnSelect = NewButton(bottom_, ButtonKind::Plain, QStringLiteral("btnSelect"), QStringLiteral("选择"));
  // The layout has not sized the bar yet, so its width is derived from the dialog's less the two
  // side margins of 12. A width of 952 gives w = 928, with btnSelect at x = 818 and btnCancel at
  // 698.
  const int w = size().width() - 24;
  btnSelect->setGeometry(w - 110, 6, 110, 36);
  btnCancel->setGeometry(w - 230, 6, 110, 36);
  root->addWidget(bottom_);

  connect(btnCancel, &QToolButton::clicked, this, &QDialog::reject);
  // Enter in the search box searches, as the button next to it does.
  connect(edtSearch, &QLineEdit::returnPressed, btnSearch, &QToolButton::click);
}

// The x is relative to the bottom bar; y = 12 with a height of 24 centres the link in the bar's 48
// pixels. The caller connects the click.
TLinkLabel* StockBasePicker::addBottomLink(const QString& name, const QString& text, int x, int width) {
  auto* l = new TLinkLabel(text, bottom_);
  l->setObjectName(name);
  l->setGeometry(x, 12, width, 24);
  l->setStyleSheet(QStringLiteral("color: #1A73E8;"));
  return l;
}

std::vector<ImportGridColumn> StockBasePicker::importColumns() const {
  std::vector<ImportGridColumn> cols;
  for (int c = 0; c < grid_->columnCount(); ++c)
    cols.push_back({grid_->gridColumn(c).fieldName, grid_->gridColumn(c).title});
  return cols;
}

void StockBasePicker::setSearchText(const QString& text) { edtSearch->setText(text); }

int StockBasePicker::currentRecord() const {
  if (!ds_->isActive() || ds_->isEmpty()) return -1;
  const int r = ds_->recNo();
  // Rows without a current one count as standing on the first, so callers get a usable index.
  return r < 0 ? 0 : r;
}

void StockBasePicker::fillFromList(const Json* list) {
  // Closing comes first so that a reply without rows also removes the previous rows.
  ds_->close();
  if (list && list->is_array() && !list->empty()) {
    ds_->loadJsonArray(*list);
    ds_->setRecNo(0);
  }
}
