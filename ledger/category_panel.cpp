/*
 * Drops a list of category names under an input of a header, filters it by what the input holds
 * and writes the picked name back. The names live in the shared cache fenleijson, keyed by the
 * input's object name, which the free functions fill, filter and edit. The panel keeps the
 * filtered copy in rows_, whose order matches the table rows. Adding and deleting go to the
 * service first; cache, rows_ and table change only when its reply confirms. LoadCategories must
 * have filled the cache before a popup has names to show, and ShowCategoryPopup sets the input
 * that later steps act on.
 */
#include "category_panel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "MySpButton.h"
#include "api_reply.h"
#include "dialogs.h"
#include "u_data.h"
#include "xhttp.h"

namespace {

constexpr int kPanelHeight = 260;

// Folds only A to Z, by adding 32 ('A' is 65, 'a' is 97); Chinese and accented letters pass
// unchanged, whatever the locale.
QString LowerAscii(QString s) {
  for (QChar& c : s)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
  return s;
}

QString MemberText(const Json& obj, const char* key) { return JsonValueAsText(obj, key); }

}  // namespace

// Groups the reply's entries by ftype in a new object and swaps it in at the end, so a rejected
// reply leaves the old cache untouched.
bool LoadCategoriesReply(const QString& reply) {
  // Only data's "code" decides; "ret" is not read here.
  const ApiReply r = ApiReply::read(reply);
  if (!r.hasData() || !r.codeOk()) return false;
  const Json& d = *r.data();
  // Without a list the reply still counts as good and the cache stays as it is. A list that is not
  // an array, by contrast, empties the cache.
  if (!d.contains("list")) return true;
  Json cache = Json::object();
  if (d["list"].is_array())
    for (const Json& e : d["list"]) {
      if (!e.is_object()) continue;
      const std::string ftype = toStd(MemberText(e, "ftype"));
      if (ftype.empty()) continue;
      if (!cache.contains(ftype)) cache[ftype] = Json::array();
      // The service's "id" is stored as "xid", the key the other cache functions look for.
      cache[ftype].push_back(Json{{"xid", toStd(MemberText(e, "id"))}, {"fname", toStd(MemberText(e, "fname"))}});
    }
  fenleijson = std::move(cache);
  return true;
}

// Returns the slot's rows whose name contains the text, in cache order. Blank text matches every
// named row, and "ab" finds "xAB1". An unknown slot gives an empty list.
QList<CategoryRow> FilterCategories(const QString& slot, const QString& text) {
  QList<CategoryRow> out;
  const QString filter = LowerAscii(text.trimmed());
  const std::string key = toStd(slot);
  // Tested with contains before indexing, so asking for an unknown slot adds no entry to the
  // cache.
  if (!fenleijson.is_object() || !fenleijson.contains(key) || !fenleijson[key].is_array()) return out;
  for (const Json& e : fenleijson[key]) {
    if (!e.is_object()) continue;
    const QString fname = MemberText(e, "fname");
    if (fname.isEmpty()) continue;
    if (!filter.isEmpty() && !LowerAscii(fname).contains(filter)) continue;
    out.append({MemberText(e, "xid"), fname});
  }
  return out;
}

// Does nothing while the cache is not an object. Duplicates are not looked for, so adding the same
// xid twice stores two rows.
void CacheAddCategory(const QString& slot, const CategoryRow& row) {
  if (!fenleijson.is_object()) return;
  const std::string key = toStd(slot);
  if (!fenleijson.contains(key) || !fenleijson[key].is_array()) fenleijson[key] = Json::array();
  fenleijson[key].push_back(Json{{"xid", toStd(row.xid)}, {"fname", toStd(row.fname)}});
}

void CacheRemoveCategory(const QString& slot, const QString& xid) {
  const std::string key = toStd(slot);
  if (!fenleijson.is_object() || !fenleijson.contains(key) || !fenleijson[key].is_array()) return;
  Json& arr = fenleijson[key];
  for (auto it = arr.begin(); it != arr.end(); ++it)
    if (it->is_object() && MemberText(*it, "xid") == xid) {
      // Erasing invalidates the iterator, so the loop ends here and only the first match goes.
      arr.erase(it);
      return;
    }
}

// Checks the reply from the outside in: JSON object, ret, data's code, then the fields of an added
// row. The first failed check returns with a message to show.
CategoryChange ReadCategoryChange(const QString& reply, bool retAsInteger) {
  CategoryChange c;
  const ApiReply r = ApiReply::read(reply);
  if (!r.isObject()) {
    c.msg = QStringLiteral("添加失败：无法解析响应数据");
    return c;
  }
  const Json& j = r.root();
  // With retAsInteger, ret must be the JSON number 200; the text "200" is refused.
  const bool retOk =
      retAsInteger ? (j.contains("ret") && j["ret"].is_number_integer() && j["ret"].get<int>() == 200) : r.retOk();
  if (!retOk) {
    const QString m = r.msg();
    c.msg = QStringLiteral("添加失败：") + (m.isEmpty() ? QStringLiteral("未知错误") : m);
    return c;
  }
  const Json* d = r.data();
  if (!r.codeOk()) {
    const QString m = r.dataMsg();
    c.msg = QStringLiteral("添加失败：") + (m.isEmpty() ? QStringLiteral("操作失败") : m);
    return c;
  }
  c.status = JsonValueAsText(d, "xstatus");
  // Only an "add" has to bring a row. Any other status passes with row and ftype left unset, and
  // the caller decides what it means.
  if (c.status == QLatin1String("add")) {
    c.row = {JsonValueAsText(d, "id"), JsonValueAsText(d, "fname")};
    c.ftype = JsonValueAsText(d, "ftype");
    if (c.row.fname.isEmpty() || c.ftype.isEmpty()) {
      c.msg = QStringLiteral("添加失败：返回数据不完整");
      return c;
    }
  }
  c.ok = true;
  return c;
}

namespace {
constexpr int kMinPanelWidth = 160;

// The next input of the same panel in the tab order, or nullptr.
QWidget* NextInputAfter(QWidget* input) {
  QWidget* w = input->nextInFocusChain();
  // The focus chain is a ring, so the walk stops on returning to the input, or after 200 steps.
  // Only a visible sibling that takes tab focus counts.
  for (int i = 0; w && w != input && i < 200; ++i, w = w->nextInFocusChain())
    if (w->parentWidget() == input->parentWidget() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus)) return w;
  return nullptr;
}
}  // namespace

// bookId is a function, not a value, so each request asks for the book that is current when it is
// sent.
TCategoryPanel::TCategoryPanel(QWidget* parent, QWidget* header, std::function<QString()> bookId)
    : QFrame(parent), header_(header), bookId_(std::move(bookId)) {
  setObjectName(QStringLiteral("pnl_sel"));
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  // The selector uses the object name set above, which keeps the border off the child widgets.
  setStyleSheet(QStringLiteral("#pnl_sel { background: white; border: 1px solid #9cc3e6; }"));
  resize(352, kPanelHeight);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(1, 1, 1, 1);
  lay->setSpacing(0);

  sel_grid = new QTableWidget(this);
  sel_grid->setObjectName(QStringLiteral("sel_grid"));
  sel_grid->setColumnCount(1);
  sel_grid->setHorizontalHeaderLabels({QStringLiteral("名称")});
  sel_grid->horizontalHeader()->setStretchLastSection(true);
  sel_grid->verticalHeader()->setVisible(false);
  sel_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  sel_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  sel_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lay->addWidget(sel_grid, 1);
  connect(sel_grid, &QTableWidget::cellClicked, this, [this](int row, int) { PickCategory(row); });
  connect(sel_grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { hide(); });

  pnl_btn = new QWidget(this);
  pnl_btn->setObjectName(QStringLiteral("pnl_btn"));
  auto* bl = new QHBoxLayout(pnl_btn);
  bl->setContentsMargins(8, 4, 8, 4);
  auto mk = [this](const char* name, const QString& text, std::function<void()> onClick) {
    auto* l = NewClickLabel(text, name, pnl_btn, std::move(onClick));
    l->setStyleSheet(QStringLiteral("color: #1e6fd9;"));
    return l;
  };
  // This handler uses sel_edit and pnl_add, which are created further down; that works because it
  // runs on a click, after construction.
  sel_add = mk("sel_add", QStringLiteral("添加新选项"), [this] {
    sel_edit->clear();
    pnl_btn->hide();
    pnl_add->show();
  });
  Label1 = mk("Label1", QStringLiteral("关闭"), [this] { hide(); });
  sel_del = mk("sel_del", QStringLiteral("删除选项"), [this] { DeleteCategory(); });
  bl->addWidget(sel_add);
  bl->addStretch();
  bl->addWidget(Label1);
  bl->addStretch();
  bl->addWidget(sel_del);
  lay->addWidget(pnl_btn);

  pnl_add = new QWidget(this);
  pnl_add->setObjectName(QStringLiteral("pnl_add"));
  auto* al = new QHBoxLayout(pnl_add);
  al->setContentsMargins(4, 2, 4, 2);
  sel_edit = new QLineEdit(pnl_add);
  sel_edit->setObjectName(QStringLiteral("sel_edit"));
  sel_save = NewButton(pnl_add, ButtonKind::Plain, QStringLiteral("sel_save"), QStringLiteral("保存"), 60, 28);
  al->addWidget(sel_edit, 1);
  al->addWidget(sel_save);
  lay->addWidget(pnl_add);
  // pnl_btn and pnl_add share the bottom of the panel, with one shown at a time.
  pnl_add->hide();
  connect(sel_save, &QAbstractButton::clicked, this, [this] { AddCategory(); });
  hide();
}

// Falls back to the first row when nothing valid is selected, so DeleteCategory then acts on row
// 0; -1 means the list is empty.
int TCategoryPanel::currentRow() const {
  const int r = sel_grid->currentRow();
  return r >= 0 && r < rows_.size() ? r : (rows_.isEmpty() ? -1 : 0);
}

// Rebuilds the table from rows_. setItem hands each item to the table, which deletes the one it
// replaces. A row outside the list leaves the selection alone.
void TCategoryPanel::refreshGrid(int current) {
  sel_grid->setRowCount(int(rows_.size()));
  for (int r = 0; r < rows_.size(); ++r) sel_grid->setItem(r, 0, new QTableWidgetItem(rows_.at(r).fname));
  if (current >= 0 && current < rows_.size()) sel_grid->setCurrentCell(current, 0);
}

// Refreshes the shared cache only; a list already on screen changes at the next FillCategoryList.
void TCategoryPanel::LoadCategories() {
  QPointer<TCategoryPanel> self(this);
  PostApi({QStringLiteral("s=Xfenlei.getList"), QStringLiteral("fjzb=") + bookId_(),
           QStringLiteral("token=") + sysmain->token, QStringLiteral("t=") + ApiTimestamp()},
          this, [self](const QString& reply) {
            if (!LoadCategoriesReply(reply)) ShowMessage(self, QStringLiteral("你的网络开小差了！"));
          });
}

void TCategoryPanel::FillCategoryList(const QString& slot, const QString& text) {
  rows_ = FilterCategories(slot, text);
  refreshGrid();
}

void TCategoryPanel::ShowCategoryPopup(QWidget* input) {
  pnl_btn->show();
  pnl_add->hide();
  auto* edit = qobject_cast<QLineEdit*>(input);
  if (!edit) return;
  // Remembered for later: PickCategory finds the input by this name, AddCategory sends it as
  // ftype, and a delete uses it as the cache slot.
  target_ = edit->objectName();
  FillCategoryList(target_, edit->text());
  const int headerTop = header_ ? header_->y() : 0;
  // The input's position is relative to the header, so the header's top is added to place the
  // panel just below the input.
  QRect r(input->x() + 2, input->y() + input->height() + 2 + headerTop, input->width() + 2, height());
  // The list never covers the input the user goes on to: when that one is
  // under this input, the list moves beside it.
  if (QWidget* next = NextInputAfter(input)) {
    const QRect n = next->geometry().translated(0, headerTop);
    if (r.intersects(n)) {
      // With r from 102 to 403 and the next input from 100 to 199, the right side has 204 free,
      // more than 160, so the list starts at 207. If neither side has more than 160, the rectangle
      // stays as it was.
      const int leftRoom = n.left() - r.left(), rightRoom = r.right() - n.right();
      if (rightRoom >= leftRoom && rightRoom > kMinPanelWidth) r.setLeft(n.right() + 8);
      else if (leftRoom > kMinPanelWidth) r.setRight(n.left() - 8);
    }
  }
  setGeometry(r);
  show();
  raise();
}

void TCategoryPanel::PickCategory(int row) {
  hide();
  if (row < 0 || row >= rows_.size() || !header_) return;
  // Copied before setText, because the change can open the panel again and refill rows_.
  const QString text = rows_.at(row).fname;
  if (auto* edit = header_->findChild<QLineEdit*>(target_, Qt::FindDirectChildrenOnly)) edit->setText(text);
  hide();  // typing into the input opened the panel again
}

void TCategoryPanel::AddCategory() {
  const QString text = sel_edit->text().trimmed();
  if (text.isEmpty()) {
    ShowMessage(this, QStringLiteral("请输入内容，不能为空"));
    sel_edit->setFocus();
    return;
  }
  // The button row comes back at once, without waiting for the reply.
  pnl_add->hide();
  pnl_btn->show();
  // The panel may be destroyed before the reply comes; the guarded pointer is then null and the
  // reply is dropped.
  QPointer<TCategoryPanel> self(this);
  PostApi({QStringLiteral("s=Xfenlei.insert"), QStringLiteral("fname=") + text, QStringLiteral("ftype=") + target_,
           QStringLiteral("fjzb=") + bookId_(), QStringLiteral("token=") + sysmain->token,
           QStringLiteral("t=") + ApiTimestamp()},
          this, [self](const QString& reply) {
            if (self) self->CategoryChanged(reply);
          });
}

void TCategoryPanel::DeleteCategory() {
  const int r = currentRow();
  if (r < 0) return;
  // Kept until the reply, which is matched to this id and not to a row number.
  pendingDelete_ = rows_.at(r).xid;
  QPointer<TCategoryPanel> self(this);
  PostApi(
      {QStringLiteral("s=Xfenlei.delete"), QStringLiteral("id=") + pendingDelete_, QStringLiteral("fjzb=") + bookId_(),
       QStringLiteral("token=") + sysmain->token, QStringLiteral("t=") + ApiTimestamp()},
      this, [self](const QString& reply) {
        if (self) self->CategoryChanged(reply);
      });
}

// Handles the replies to both add and delete, told apart by status. A failed change leaves the
// cache and the list as they were.
void TCategoryPanel::CategoryChanged(const QString& reply) {
  const CategoryChange c = ReadCategoryChange(reply, true);
  if (!c.ok) {
    if (!c.msg.isEmpty()) ShowMessage(this, c.msg);
    return;
  }
  if (c.status == QLatin1String("add")) {
    // The cache slot comes from the reply's ftype. The new row is also appended to the list and
    // selected, even if it does not match the current filter.
    CacheAddCategory(c.ftype, c.row);
    rows_.append(c.row);
    refreshGrid(int(rows_.size()) - 1);
  } else if (c.status == QLatin1String("del")) {
    // The row whose id was sent goes, whichever row is current by now.
    for (int i = 0; i < rows_.size(); ++i)
      if (rows_.at(i).xid == pendingDelete_) {
        rows_.removeAt(i);
        break;
      }
    // Without this the deleted name would return at the next fill, which reads the cache.
    CacheRemoveCategory(target_, pendingDelete_);
    // The table still has its old current row here. Deleting the last of three rows gives min(2,
    // 1) = 1; deleting the only row gives -1, which selects nothing.
    refreshGrid(std::min(sel_grid->currentRow(), int(rows_.size()) - 1));
  }
}
