/*
 * Runs the dialog that lists account sets, marks the default one, switches the session to another
 * and creates, edits or deletes sets. Requests go out through post, which adds the token and names
 * the member function that receives the reply. What a reply handler needs to know about its
 * request waits in members such as switchId_ and deletedId_, or in the EditSet globals. The list
 * is rebuilt from the service after each successful change, while defaults live in the local
 * settings file. Switching replaces the session's book data and closes the dialog.
 */
#include "u_jzbnum.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "MySpButton.h"
#include "account_books.h"
#include "api_reply.h"
#include "app_paths.h"
#include "data_grid.h"
#include "dialog_place.h"
#include "dialogs.h"
#include "json_dataset.h"
#include "member_list.h"
#include "mycolors.h"
#include "myxtitle.h"
#include "u_data.h"
#include "u_pages.h"
#include "u_system_son.h"
#include "xlinklabel.h"

// Set open in the editor. Empty means a new one, and BCButton5Click chooses between insert and
// update by this.
QString EditSetId;
// Member text of the edited set as the list delivered it. It decides the ticks in the member list
// and is sent back unchanged when that list did not load.
QString EditSetMembers;

namespace {

const QString kAdminOnly = QStringLiteral("【该功能仅限管理员操作】，请联系您的账本管理员。");
const QString kSwitchFailed = QStringLiteral("切换账套失败");
const QString kLedgerKind = QStringLiteral("jzb");
const QString kStockKind = QStringLiteral("ku");

// Holds the replaceable password prompt. While it is empty, btn_guanli2Click asks with a
// QInputDialog instead.
Tf_jzbnum::PasswordPrompt& passwordPrompt() {
  static Tf_jzbnum::PasswordPrompt p;
  return p;
}

// The unit globals end with the program.
struct ClearGlobals {
  ~ClearGlobals() {
    EditSetId.clear();
    EditSetMembers.clear();
  }
} clearGlobals;

QString defaultOf(const char* key) {
  return setini ? setini->readString(QStringLiteral("myset"), QString::fromLatin1(key)) : QString();
}

// The error text of a reply that is not a JSON object.
QString parseError(const QString& reply) {
  // A JSON object gives an empty text, so callers can append the result to their message without a
  // check of their own.
  try {
    const Json j = parseJson(reply.toStdString());
    if (!j.is_object()) return QStringLiteral("返回数据不是JSON对象");
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  return QString();
}

// Field positions in cds_fenlei. They must follow the order of the addField calls in FormCreate:
// jzbuser is added eighth, so fJzbuser is 7. Inserting a field in one place only would write texts
// into the wrong columns.
enum ListField { fId, fJzbname, fJzbnum, fFtype, fFdefault, fJzbother, fJzbsort, fJzbuser, fBtnDef, fBtnSwitch };

}  // namespace

// Opens and closes the file for each line, so nothing stays buffered between calls. If the file
// can't be opened the line is dropped silently.
void JzbnumDebugLog(const QString& text) {
  QFile f(AppConfigFile(QStringLiteral("jzbnum_dbg.log")));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  const QString line = QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char(' ') + text +
                       QStringLiteral("\r\n");
  f.write(line.toUtf8());
}

// Keeps one default per kind; a kind other than "ku" goes to the ledger key. An empty id is
// ignored, so this function can't be used to clear a default, and SetSaved writes the empty value
// itself.
void WriteDefaultSet(const QString& id, const QString& kind) {
  if (id.isEmpty() || !setini) return;
  setini->writeString(QStringLiteral("myset"),
                      kind == kStockKind ? QStringLiteral("kudefault") : QStringLiteral("jzbdefault"), id);
}

void Tf_jzbnum::SetPasswordPrompt(PasswordPrompt prompt) { passwordPrompt() = std::move(prompt); }

Tf_jzbnum::Tf_jzbnum(QWidget* parent) : QDialog(parent) { FormCreate(); }

Tf_jzbnum::~Tf_jzbnum() = default;

// Builds the form in dependency order: the data set and its fields first, then the grid that shows
// them, then the buttons and the hidden editor panel. No request is sent here; loading waits until
// the dialog is shown.
void Tf_jzbnum::FormCreate() {
  setObjectName(QStringLiteral("Tf_jzbnum"));
  setWindowTitle(QStringLiteral("账套管理"));
  setStyleSheet(QStringLiteral("QDialog#Tf_jzbnum { background: white; }"));
  cds_fenlei = new JsonDataSet(this);
  cds_fenlei->addField(QStringLiteral("id"), FieldKind::Text, 40);
  cds_fenlei->addField(QStringLiteral("jzbname"), FieldKind::Text, 100);
  cds_fenlei->addField(QStringLiteral("jzbnum"), FieldKind::Text, 50);
  cds_fenlei->addField(QStringLiteral("ftype"), FieldKind::Text, 30);
  cds_fenlei->addField(QStringLiteral("fdefault"), FieldKind::Text, 10);
  cds_fenlei->addField(QStringLiteral("jzbother"), FieldKind::Text, 120);
  cds_fenlei->addField(QStringLiteral("jzbsort"), FieldKind::Integer);
  cds_fenlei->addField(QStringLiteral("jzbuser"), FieldKind::Text, 300);
  cds_fenlei->addField(QStringLiteral("btn_def"), FieldKind::Text, 10);
  cds_fenlei->addField(QStringLiteral("btn_switch"), FieldKind::Text, 10);

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(12, 12, 12, 12);
  lay->setSpacing(10);
  DBG_list = new DataGrid(this);
  DBG_list->setObjectName(QStringLiteral("DBG_list"));
  DBG_list->setDataSet(cds_fenlei);
  DBG_list->setReadOnly(true);
  DBG_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBG_list->setSelectionMode(QAbstractItemView::SingleSelection);
  DBG_list->verticalHeader()->setDefaultSectionSize(38);
  DBG_list->verticalHeader()->hide();
  DBG_list->horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { font-weight: bold; color: %1; padding-left: 4px; }")
          .arg(QColorOf(9196592).name()));
  addGridColumns();
  DBG_list->setCellPainter(
      [this](QPainter* p, const QRect& r, int row, int col, bool sel) { return drawCell(p, r, row, col, sel); });
  // Without tracking Qt reports mouse moves only while a button is held, and the hover state of
  // the drawn buttons would not follow the pointer.
  DBG_list->viewport()->setMouseTracking(true);
  // Mouse events of a scroll area go to its viewport, so the filter has to sit there and not on
  // the grid.
  DBG_list->viewport()->installEventFilter(this);
  lay->addWidget(DBG_list, 1);

  auto* row = new QHBoxLayout();
  row->addStretch(1);
  btn_guanli = NewButton(this, ButtonKind::Primary, QStringLiteral("btn_guanli"), QStringLiteral("新建账套"));
  btn_guanli1 = NewButton(this, ButtonKind::Secondary, QStringLiteral("btn_guanli1"), QStringLiteral("修改账套"));
  btn_guanli2 = NewButton(this, ButtonKind::Secondary, QStringLiteral("btn_guanli2"), QStringLiteral("删除账套"));
  row->addWidget(btn_guanli);
  row->addWidget(btn_guanli1);
  row->addWidget(btn_guanli2);
  lay->addLayout(row);
  connect(btn_guanli, &QToolButton::clicked, this, &Tf_jzbnum::btn_guanliClick);
  connect(btn_guanli1, &QToolButton::clicked, this, &Tf_jzbnum::btn_guanli1Click);
  connect(btn_guanli2, &QToolButton::clicked, this, &Tf_jzbnum::btn_guanli2Click);

  buildEditor();
  resize(960, 560);
  AttachMyxTitle(this, false);
  AddDropShadow(this);
}

void Tf_jzbnum::addGridColumns() {
  DBG_list->clearColumns();
  DBG_list->addColumn(QStringLiteral("jzbname"), QStringLiteral("账套名称"), 200);
  DBG_list->addColumn(QStringLiteral("jzbuser"), QStringLiteral("账套成员"), 290);
  DBG_list->addColumn(QStringLiteral("ftype"), QStringLiteral("类型"), 60);
  DBG_list->addColumn(QStringLiteral("fdefault"), QStringLiteral("默认"), 70);
  DBG_list->addColumn(QStringLiteral("btn_def"), QStringLiteral("设置默认账套"), 110);
  DBG_list->addColumn(QStringLiteral("btn_switch"), QStringLiteral("切换账套"), 90);
  DBG_list->addColumn(QStringLiteral("jzbother"), QStringLiteral("备注"), 105);
  DBG_list->addColumn(QStringLiteral("jzbsort"), QStringLiteral("排序"), 60, false);
}

// The editor is a child frame of the dialog, not a window of its own. It stays hidden until one of
// the edit buttons fills it, and it moves by its header through eventFilter.
void Tf_jzbnum::buildEditor() {
  group_save = new QFrame(this);
  group_save->setObjectName(QStringLiteral("group_save"));
  group_save->setStyleSheet(
      QStringLiteral("QFrame#group_save { background: white; border: 1px solid #c8cfd8; }"
                     "QLabel { font-size: 14px; color: #333333; }"
                     "QLineEdit, QComboBox { min-height: 28px; font-size: 14px; }"));
  auto* v = new QVBoxLayout(group_save);
  v->setContentsMargins(1, 1, 1, 12);
  v->setSpacing(8);
  JvGradientHeaderPanel2 = new QWidget(group_save);
  JvGradientHeaderPanel2->setObjectName(QStringLiteral("JvGradientHeaderPanel2"));
  // Lets the gradient from the style sheet be painted on a plain QWidget.
  JvGradientHeaderPanel2->setAttribute(Qt::WA_StyledBackground);
  JvGradientHeaderPanel2->setStyleSheet(QStringLiteral(
      "#JvGradientHeaderPanel2 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1a73e8, stop:1 #5aa0f0); }"
      "QLabel { color: white; font-weight: bold; }"
      "QToolButton { color: white; border: none; font-size: 16px; }"));
  JvGradientHeaderPanel2->setFixedHeight(32);
  JvGradientHeaderPanel2->setCursor(Qt::SizeAllCursor);
  JvGradientHeaderPanel2->installEventFilter(this);
  auto* h = new QHBoxLayout(JvGradientHeaderPanel2);
  h->setContentsMargins(10, 0, 4, 0);
  h->addWidget(new QLabel(QStringLiteral("添加/修改账套"), JvGradientHeaderPanel2));
  h->addStretch(1);
  BCSVGButton2 = new QToolButton(JvGradientHeaderPanel2);
  BCSVGButton2->setObjectName(QStringLiteral("BCSVGButton2"));
  BCSVGButton2->setText(QStringLiteral("✕"));
  BCSVGButton2->setCursor(Qt::PointingHandCursor);
  h->addWidget(BCSVGButton2);
  v->addWidget(JvGradientHeaderPanel2);
  connect(BCSVGButton2, &QToolButton::clicked, this, &Tf_jzbnum::BCSVGButton2Click);

  auto* body = new QVBoxLayout();
  body->setContentsMargins(16, 4, 16, 0);
  body->setSpacing(8);
  auto* nameRow = new QHBoxLayout();
  nameRow->addWidget(new QLabel(QStringLiteral("账套名称："), group_save));
  jzbname = new QLineEdit(group_save);
  jzbname->setObjectName(QStringLiteral("jzbname"));
  jzbname->setMaxLength(60);
  nameRow->addWidget(jzbname, 1);
  body->addLayout(nameRow);
  auto* typeRow = new QHBoxLayout();
  typeRow->addWidget(new QLabel(QStringLiteral("账套类型："), group_save));
  com_type = new QComboBox(group_save);
  com_type->setObjectName(QStringLiteral("com_type"));
  // Order and wording both matter: btn_guanli1Click selects by index, 0 for ledger and 1 for
  // stock, while BCButton5Click recognises stock by comparing the text.
  com_type->addItems({QStringLiteral("记账本账套"), QStringLiteral("库存账套")});
  typeRow->addWidget(com_type, 1);
  body->addLayout(typeRow);
  body->addWidget(new QLabel(QStringLiteral("账套成员："), group_save));
  cklist_user = new QListWidget(group_save);
  cklist_user->setObjectName(QStringLiteral("cklist_user"));
  body->addWidget(cklist_user, 1);
  auto* bottom = new QHBoxLayout();
  Label4 = new TLinkLabel(QStringLiteral("添加子账号账套成员>"), group_save);
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->setStyleSheet(QStringLiteral("color: #1a73e8;"));
  bottom->addWidget(Label4);
  bottom->addStretch(1);
  BCButton5 = NewButton(group_save, ButtonKind::Primary, QStringLiteral("BCButton5"), QStringLiteral("保 存"));
  bottom->addWidget(BCButton5);
  body->addLayout(bottom);
  v->addLayout(body, 1);
  connect(Label4, &TLinkLabel::clicked, this, &Tf_jzbnum::Label4Click);
  connect(BCButton5, &QToolButton::clicked, this, &Tf_jzbnum::BCButton5Click);
  group_save->resize(420, 400);
  group_save->hide();
}

void Tf_jzbnum::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example on restoring a minimised
  // window, and don't reload the list.
  if (!e->spontaneous()) FormShow();
}

void Tf_jzbnum::FormShow() { LoadSetList(); }

bool Tf_jzbnum::refocus() {
  activateWindow();
  return true;
}

// Common path of the requests here. It works on a copy of the parameters, appends token and
// timestamp, and hands the reply to the given member function.
void Tf_jzbnum::post(const QStringList& params, void (Tf_jzbnum::*handler)(const QString&)) {
  QStringList p = params;
  p << QStringLiteral("token=") + sysmain->token << QStringLiteral("t=") + ApiTimestamp();
  PostApi(p, this, [this, handler](const QString& reply) {
    // Comes before the handler because the handler may show messages over this dialog or close it.
    refocus();
    (this->*handler)(reply);
  });
}

void Tf_jzbnum::LoadSetList() { post({QStringLiteral("s=Xzhangtao.getListLite")}, &Tf_jzbnum::SetsLoaded); }

QString Tf_jzbnum::fieldText(int row, const char* field) const {
  return cds_fenlei->text(row, QString::fromLatin1(field));
}

// Compares a row with the session. Stock rows are checked against kufjzb in both modes; ledger
// rows against jzbfjzb for the switch button and against curfjzb for highlighting. With curfjzb
// "sys" and jzbfjzb "A", row "sys" is highlighted while row "A" has the button marked as in use.
// Keep the two modes apart when changing either.
bool Tf_jzbnum::isCurrentRow(int row, bool forSwitch) const {
  const QString id = fieldText(row, "jzbnum");
  // Without this a row with no id would match a session that has no book of that kind.
  if (id.isEmpty()) return false;
  if (fieldText(row, "ftype") == kStockKind) return id == sysmain->kufjzb;
  return id == (forSwitch ? sysmain->jzbfjzb : sysmain->curfjzb);
}

bool Tf_jzbnum::isDefaultRow(int row) const { return fieldText(row, "fdefault") == QLatin1String("1"); }

// Rebuilds the list from the reply and then picks the row to stand on. An unusable reply leaves
// the old rows in place.
void Tf_jzbnum::SetsLoaded(const QString& reply) {
  const ApiReply checked = ApiReply::read(reply);
  const Json* data = checked.dataOrShow(this, ReplyTexts::serviceWords(std::nullopt));
  if (!data) return;
  const QString jzbdefault = defaultOf("jzbdefault");
  const QString kudefault = defaultOf("kudefault");
  {
    // The braces end this guard before a row is selected further down.
    ControlsDisabler quiet(cds_fenlei);
    cds_fenlei->close();
    cds_fenlei->open();
    const Json list = data->contains("list") && (*data)["list"].is_array() ? (*data)["list"] : Json::array();
    auto add = [this](const Json& item, bool isDefault) {
      const int r = cds_fenlei->appendRecord();
      const QString id = JsonValueAsText(item, "fjzb");
      // The set's id goes into both id and jzbnum; the rest of the dialog reads it from jzbnum.
      cds_fenlei->setText(r, fId, id);
      cds_fenlei->setText(r, fJzbname, JsonValueAsText(item, "fname"));
      cds_fenlei->setText(r, fJzbnum, id);
      cds_fenlei->setText(r, fFtype, JsonValueAsText(item, "ftype"));
      cds_fenlei->setText(r, fFdefault, isDefault ? QStringLiteral("1") : QStringLiteral("0"));
      cds_fenlei->setText(r, fJzbother, QString());
      cds_fenlei->setText(r, fJzbuser, JsonValueAsText(item, "fpeople"));
    };
    // Kind and id must both match, so a ledger set whose id equals the stock default doesn't count
    // as default.
    auto isDefault = [&](const Json& item) {
      const QString kind = JsonValueAsText(item, "ftype"), id = JsonValueAsText(item, "fjzb");
      return (kind == kLedgerKind && id == jzbdefault) || (kind == kStockKind && id == kudefault);
    };
    // Two passes put the defaults on top and keep the service's order otherwise. With A, B, C, D
    // delivered and C the ledger default, the rows become C, A, B, D. The second pass also drops
    // kinds other than ledger and stock.
    for (const Json& item : list)
      if (item.is_object() && isDefault(item)) add(item, true);
    for (const Json& item : list) {
      if (!item.is_object() || isDefault(item)) continue;
      const QString kind = JsonValueAsText(item, "ftype");
      if (kind == kLedgerKind || kind == kStockKind) add(item, false);
    }
  }
  // First row, then down to the first current one; without one the walk
  // ends on the last row.
  const int n = cds_fenlei->recordCount();
  int at = n - 1;
  for (int r = 0; r < n; ++r)
    if (isCurrentRow(r, false)) {
      at = r;
      break;
    }
  // With no rows at is 0 - 1 = -1, and no record may be selected.
  if (n > 0) DBG_list->setCurrentRecord(at);
  DBG_list->viewport()->update();
}

// ---- drawing ----

bool Tf_jzbnum::drawCell(QPainter* p, const QRect& rect, int row, int col, bool selected) {
  if (cds_fenlei->isEmpty()) return false;
  const QString field = DBG_list->gridColumn(col).fieldName;
  if (field.isEmpty()) return false;
  if (field == QLatin1String("btn_def") || field == QLatin1String("btn_switch")) {
    // Button cells get the current-set or plain background even in the selected row, since the
    // button brings its own colours.
    p->fillRect(rect, isCurrentRow(row, false) ? QColorOf(0xFFF0E2) : DBG_list->palette().base().color());
    DrawSetButton(p, rect, row, field == QLatin1String("btn_def"));
    return true;
  }
  const bool current = isCurrentRow(row, false);
  QColor bg, fg;
  QFont f = DBG_list->font();
  if (current) {
    bg = QColorOf(0xFFF0E2);
    fg = QColorOf(0xA35C00);
    f.setBold(true);
  } else if (selected) {
    bg = DBG_list->palette().highlight().color();
    fg = DBG_list->palette().highlightedText().color();
  } else {
    bg = DBG_list->palette().base().color();
    fg = DBG_list->palette().text().color();
  }
  p->save();
  p->fillRect(rect, bg);
  QString text;
  if (field == QLatin1String("ftype")) {
    text = fieldText(row, "ftype") == kStockKind ? QStringLiteral("库存") : QStringLiteral("记账");
  } else if (field == QLatin1String("fdefault")) {
    text = isDefaultRow(row) ? QStringLiteral("★ 默认") : QStringLiteral("—");
    if (isDefaultRow(row)) fg = QColorOf(38600);
  } else {
    text = cds_fenlei->displayText(row, cds_fenlei->fieldIndex(field));
  }
  // The marker goes on the first grid column, whichever field stands there.
  if (col == 0 && current) text = QStringLiteral("▶ ") + text;
  p->setFont(f);
  p->setPen(fg);
  const QFontMetrics fm(f);
  // Centres by the height of one fixed character and not by the cell's own text, so the texts of a
  // row start at the same height. A cell 38 high and a glyph 14 high give an offset of (38 - 14) /
  // 2 = 12.
  const int top = rect.top() + (rect.height() - fm.boundingRect(QStringLiteral("账")).height()) / 2;
  p->drawText(QRect(rect.left() + 6, top, rect.width() - 6, rect.bottom() - top), Qt::AlignLeft | Qt::AlignTop,
              fm.elidedText(text, Qt::ElideRight, rect.width() - 8));
  p->restore();
  return true;
}

// The buttons are drawn, not widgets; their clicks are worked out in DBG_listMouseUp. A button
// whose action is already in effect is drawn grey and doesn't react to hovering.
void Tf_jzbnum::DrawSetButton(QPainter* p, const QRect& cell, int row, bool defaultColumn) {
  QRect box = cell.adjusted(2, 4, -2, -4);
  // Limits the height to 26 and keeps the lower edge. QRect::bottom is top + height - 1, hence the
  // + 1: a cell from 0 to 37 gives a box from 4 to 33, 30 high, whose top then moves to 8.
  if (box.height() > 26) box.setTop(box.bottom() - 26 + 1);
  bool done;
  QString caption;
  if (defaultColumn) {
    done = isDefaultRow(row);
    caption = done ? QStringLiteral("已默认") : QStringLiteral("设为默认");
  } else {
    done = isCurrentRow(row, true);
    caption = done ? QStringLiteral("当前使用") : QStringLiteral("切换账套");
  }
  // hoverKind_ is 1 for the default column and 2 for the switch column. It records no row, so the
  // active buttons of the hovered column light up together.
  const bool hot = !done && hoverKind_ == (defaultColumn ? 1 : 2);
  TColor fill, line, text;
  if (done) {
    fill = 0xF6F6F6, line = 0xDDDDDD, text = 0xAAAAAA;
  } else if (hot) {
    fill = 0xFFE8D6, line = 0xFF8D2A, text = 0xA35C00;
  } else {
    fill = 0xF7F3F0, line = 0xD8CFC8, text = 0x333333;
  }
  p->save();
  QFont f = DBG_list->font();
  f.setBold(true);
  p->setFont(f);
  p->fillRect(box, QColorOf(fill));
  p->setPen(QColorOf(line));
  // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height, so
  // the frame is drawn one smaller to stay on the filled box.
  p->drawRect(box.adjusted(0, 0, -1, -1));
  p->setPen(QColorOf(text));
  p->drawText(box, Qt::AlignCenter, caption);
  p->restore();
}

// ---- pointer over the grid ----

QString Tf_jzbnum::buttonColumnField(int col) const {
  // columnAt gives -1 for a point beside the columns, which must not reach gridColumn.
  if (col < 0 || col >= DBG_list->columnCount()) return QString();
  const QString f = DBG_list->gridColumn(col).fieldName;
  return f == QLatin1String("btn_def") || f == QLatin1String("btn_switch") ? f : QString();
}

void Tf_jzbnum::setHoverKind(int kind) {
  // Mouse moves arrive in quick succession; leaving here when the column kind is unchanged avoids
  // a repaint for each of them.
  if (kind == hoverKind_) return;
  hoverKind_ = kind;
  DBG_list->viewport()->setCursor(kind ? Qt::PointingHandCursor : Qt::ArrowCursor);
  DBG_list->viewport()->update();
}

void Tf_jzbnum::DBG_listMouseMove(const QPoint& pos) {
  const QString f = buttonColumnField(DBG_list->columnAt(pos.x()));
  setHoverKind(f == QLatin1String("btn_def") ? 1 : f == QLatin1String("btn_switch") ? 2 : 0);
}

void Tf_jzbnum::DBG_listMouseLeave() { setHoverKind(0); }

void Tf_jzbnum::DBG_listMouseUp(Qt::MouseButton button, const QPoint& pos) {
  const int btn = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1 : 2;
  JzbnumDebugLog(QStringLiteral("MouseUp btn=%1 X=%2 Y=%3 Down=(%4,%5)")
                     .arg(btn)
                     .arg(pos.x())
                     .arg(pos.y())
                     .arg(downPoint_.x())
                     .arg(downPoint_.y()));
  if (button != Qt::LeftButton) return;
  // A release counts as a click only within 5 pixels of the press on both axes. Pressing at x =
  // 100 and releasing at 105 acts; releasing at 106 is taken as a drag.
  if (std::abs(pos.x() - downPoint_.x()) > 5 || std::abs(pos.y() - downPoint_.y()) > 5) return;
  const QModelIndex idx = DBG_list->indexAt(pos);
  if (!idx.isValid() || idx.row() >= cds_fenlei->recordCount()) return;
  const QString f = buttonColumnField(idx.column());
  if (f.isEmpty()) return;
  // SetDefaultSet and DoSwitchCurrent take their row from the data set's current record, so the
  // clicked row has to become current first.
  DBG_list->setCurrentRecord(idx.row());
  if (f == QLatin1String("btn_def")) SetDefaultSet();
  else DoSwitchCurrent();
}

// Serves both the grid viewport and the editor's header. Press, move and release on the grid are
// only observed and passed on, so the grid still does its own selecting.
bool Tf_jzbnum::eventFilter(QObject* o, QEvent* e) {
  if (o == DBG_list->viewport()) {
    switch (e->type()) {
      // Remembered for DBG_listMouseUp, which compares the release point with it.
      case QEvent::MouseButtonPress: downPoint_ = static_cast<QMouseEvent*>(e)->position().toPoint(); break;
      case QEvent::MouseMove: DBG_listMouseMove(static_cast<QMouseEvent*>(e)->position().toPoint()); break;
      case QEvent::Leave: DBG_listMouseLeave(); break;
      case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        DBG_listMouseUp(me->button(), me->position().toPoint());
        break;
      }
      case QEvent::MouseButtonDblClick: return true;  // a double-click does nothing
      default: break;
    }
  } else if (o == JvGradientHeaderPanel2) {
    // Dragging the header moves the editor panel inside the dialog.
    if (e->type() == QEvent::MouseButtonPress) {
      headerGrab_ = static_cast<QMouseEvent*>(e)->position().toPoint();
      return true;
    }
    if (e->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(e)->buttons() & Qt::LeftButton)) {
      // The position is relative to the header, which moves along with the panel, so subtracting
      // the grab point gives the distance still to go. With the panel at (270, 80), a grab at (50,
      // 10) and a move to (60, 15), the distance is (10, 5) and the panel goes to (280, 85).
      const QPoint to = group_save->mapToParent(static_cast<QMouseEvent*>(e)->position().toPoint() - headerGrab_);
      // Keeps the whole panel inside the dialog: at 960 by 560 with a panel of 420 by 400, x ends
      // at 540 and y at 160. The inner max stops the upper bound from going below 0 in a smaller
      // dialog, where std::clamp would be undefined.
      group_save->move(std::clamp(to.x(), 0, std::max(0, width() - group_save->width())),
                       std::clamp(to.y(), 0, std::max(0, height() - group_save->height())));
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

// ---- default and switch ----

void Tf_jzbnum::SetDefaultSet() {
  if (cds_fenlei->isEmpty()) return;
  // Falls back to the first row when no record is current; the list was checked for rows just
  // before.
  const int r = std::max(0, cds_fenlei->recNo());
  const QString kind = fieldText(r, "ftype");
  WriteDefaultSet(fieldText(r, "jzbnum"), kind);
  ShowMessage(this,
              (kind == kStockKind ? QStringLiteral("已设为默认库存账套：") : QStringLiteral("已设为默认记账本账套：")) +
                  fieldText(r, "jzbname"));
  LoadSetList();
}

// First half of a switch: checks rights, asks the user and requests the set's details. The session
// stays untouched until retmsg_switch has the reply.
void Tf_jzbnum::DoSwitchCurrent() {
  const int r = cds_fenlei->recNo();
  JzbnumDebugLog(QStringLiteral("DoSwitchCurrent enter, RecNo=%1 jzbnum=%2 jzbname=%3")
                     .arg(r + 1)
                     .arg(r >= 0 ? fieldText(r, "jzbnum") : QString(), r >= 0 ? fieldText(r, "jzbname") : QString()));
  if (cds_fenlei->isEmpty() || r < 0) return;
  if (!sysmain->isAdmin() && !IsSetMember(sysmain->suser, fieldText(r, "jzbuser"))) {
    ShowMessage(this, QStringLiteral("你没有该账套的操作权限，请联系你的管理员分配套餐"));
    return;
  }
  // The set is already in use, so the dialog closes as accepted without a request.
  if (isCurrentRow(r, true)) {
    accept();
    return;
  }
  const QString name = fieldText(r, "jzbname");
  if (!AskYesNo(this, QStringLiteral("是否切换到账套「") + name + QStringLiteral("」？"))) return;
  // Kept in members because the reply handler receives only the text, and the selected row may
  // have changed by then.
  switchId_ = fieldText(r, "jzbnum");
  switchKind_ = fieldText(r, "ftype");
  post({QStringLiteral("s=Xzhangtao.getDetail"), QStringLiteral("fjzb=") + switchId_}, &Tf_jzbnum::retmsg_switch);
}

// Second half of a switch. It checks the reply, parses the book's configuration into locals and
// then moves it into the stock or the ledger fields of the session. The other kind's book is left
// alone, so one book of each kind can be open at the same time.
void Tf_jzbnum::retmsg_switch(const QString& reply) {
  JzbnumDebugLog(QStringLiteral("retmsg_switch enter, msg length=%1").arg(reply.toUtf8().size()));
  const ApiReply checked = ApiReply::read(reply);
  JzbnumDebugLog(QStringLiteral("retmsg_switch xret=") + checked.ret());
  const Json* got = checked.dataOrShow(
      this, {kSwitchFailed, kSwitchFailed, QStringLiteral("切换账套失败：返回数据缺少 data 节点"), kSwitchFailed});
  if (!got) return;
  const Json& data = *got;
  if (!data.contains("item") || !data["item"].is_object()) {
    ShowMessage(this, QStringLiteral("切换账套失败：返回数据缺少账套明细"));
    return;
  }
  const Json item = data["item"];
  const bool stock = switchKind_ == kStockKind;
  // Everything is parsed before the session changes, so a bad text leaves
  // the session on the old book.
  Json c1, c2, c3, c4, c5;
  try {
    // c1 to c3 hold different parts by kind: settings, outgoing and incoming templates under the
    // stock names, or settings, fsrmob and fzcmob for a ledger. The assignments further down must
    // keep the same order.
    c1 = ParseBookConfig(item, stock ? "fkuset" : "fjzbset");
    c2 = ParseBookConfig(item, stock ? "fckmob" : "fsrmob");
    c3 = ParseBookConfig(item, stock ? "frkmob" : "fzcmob");
    if (stock) {
      c4 = ParseBookConfig(item, "fsrmob");  // receipts
      c5 = ParseBookConfig(item, "fzcmob");  // payments
    }
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("切换账套失败：") + QString::fromUtf8(e.what()));
    return;
  }
  // A name that isn't text is treated as absent, because the conversion below stands outside the
  // try block.
  const bool hasName = item.contains("fname") && item["fname"].is_string();
  const QString fname = hasName ? toQ(item["fname"].get<std::string>()) : QString();
  if (stock) {
    sysmain->kufjzb = switchId_;
    if (hasName) sysmain->kufname = fname;
    sysmain->kubook = item;
    sysmain->fkuset = std::move(c1);
    sysmain->fckmob = std::move(c2);
    sysmain->frkmob = std::move(c3);
    sysmain->kusrmob = std::move(c4);
    sysmain->kuzcmob = std::move(c5);
  } else {
    sysmain->jzbfjzb = switchId_;
    if (hasName) sysmain->jzbfname = fname;
    sysmain->jzbbook = item;
    sysmain->fjzbset = std::move(c1);
    sysmain->fsrmob = std::move(c2);
    sysmain->fzcmob = std::move(c3);
  }
  // A switch also makes the set the default of its kind, so the choice carries over to the next
  // list load.
  WriteDefaultSet(switchId_, switchKind_);
  accept();
}

// Shows the refusal itself, so callers just return on false.
bool Tf_jzbnum::RequireAdministrator() {
  if (sysmain->isAdmin()) return true;
  ShowMessage(this, kAdminOnly);
  return false;
}

// ---- editor ----

void Tf_jzbnum::postMembers() {
  // Cleared before the request goes out, so a save made before the reply, or after a failed one,
  // sends EditSetMembers instead of an empty list.
  membersLoaded_ = false;
  post({QStringLiteral("s=xkuser.getusers")}, &Tf_jzbnum::SetMembersLoaded);
}

// Opens the editor for a new set. The emptied EditSetId makes the save an insert, and the type can
// be chosen only in this case.
void Tf_jzbnum::btn_guanliClick() {
  if (!RequireAdministrator()) return;
  EditSetId.clear();
  editKind_.clear();
  EditSetMembers.clear();
  jzbname->clear();
  com_type->setCurrentIndex(0);
  com_type->setEnabled(true);
  cklist_user->clear();
  // Centres the panel in the dialog: (960 - 420) / 2 = 270 and (560 - 400) / 2 = 80 at the
  // starting sizes.
  group_save->move((width() - group_save->width()) / 2, (height() - group_save->height()) / 2);
  group_save->show();
  group_save->raise();
  postMembers();
}

void Tf_jzbnum::btn_guanli1Click() {
  if (cds_fenlei->isEmpty()) return;
  const int r = std::max(0, cds_fenlei->recNo());
  EditSetId = fieldText(r, "jzbnum");
  editKind_ = fieldText(r, "ftype");
  // A kind other than "jzb" is shown as stock. The box is locked because the update request
  // carries no type.
  com_type->setCurrentIndex(editKind_ != kLedgerKind ? 1 : 0);
  com_type->setEnabled(false);
  jzbname->setText(fieldText(r, "jzbname"));
  EditSetMembers = fieldText(r, "jzbuser");
  // Removes the ticks of the set edited before while the members are being fetched.
  cklist_user->clear();
  group_save->move((width() - group_save->width()) / 2, (height() - group_save->height()) / 2);
  group_save->show();
  group_save->raise();
  postMembers();
}

// Fills the member list with a checkbox for each account. The ticks come from EditSetMembers, so a
// reload starts again from the set's stored members.
void Tf_jzbnum::SetMembersLoaded(const QString& reply) {
  // A refused list (data "code") empties the list without a word.
  ReplyTexts texts = ReplyTexts::serviceWords(QStringLiteral("加载账户列表失败：") + parseError(reply));
  texts.dataRefused = std::nullopt;
  const ApiReply checked = ApiReply::read(reply);
  const Json* data = checked.dataOrShow(this, texts);
  // A broken or failed reply leaves the list as it stands, while a refused one clears it below.
  // Both ways out leave membersLoaded_ false, so a save keeps the stored members.
  if (!checked.isObject() || !checked.retOk()) return;
  cklist_user->clear();
  if (!data) return;
  if (data->contains("items") && (*data)["items"].is_array()) {
    for (const Json& e : (*data)["items"]) {
      const QString name = JsonValueAsText(e, "suser");
      auto* it = new QListWidgetItem(name, cklist_user);
      it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
      it->setCheckState(IsSetMember(name, EditSetMembers) ? Qt::Checked : Qt::Unchecked);
    }
  }
  membersLoaded_ = true;
}

// Sends the editor's content as an update or an insert, depending on EditSetId. The panel stays
// open until SetSaved confirms, so the entries survive a refused save.
void Tf_jzbnum::BCButton5Click() {
  if (!RequireAdministrator()) return;
  const QString name = jzbname->text();
  // Trimming serves this test only; the name is sent as it was typed.
  if (name.trimmed().isEmpty()) {
    ShowMessage(this, QStringLiteral("请填写完整再保存"));
    jzbname->setFocus();
    return;
  }
  // Without the member list the set keeps the members it had.
  QString members;
  if (membersLoaded_) {
    // Each ticked name is followed by a comma, the last one too: ticking a and b gives "a,b,".
    for (int i = 0; i < cklist_user->count(); ++i)
      if (cklist_user->item(i)->checkState() == Qt::Checked) members += cklist_user->item(i)->text() + QLatin1Char(',');
  } else {
    members = EditSetMembers;
  }
  if (!EditSetId.isEmpty()) {
    post({QStringLiteral("s=Xzhangtao.update"), QStringLiteral("fjzb=") + EditSetId, QStringLiteral("fname=") + name,
          QStringLiteral("fpeople=") + members},
         &Tf_jzbnum::SetSaved);
    return;
  }
  if (com_type->currentIndex() < 0) {
    ShowMessage(this, QStringLiteral("请选择账套类型"));
    return;
  }
  const QString kind = com_type->currentText() == QStringLiteral("库存账套") ? kStockKind : kLedgerKind;
  post({QStringLiteral("s=Xzhangtao.insert"), QStringLiteral("fname=") + name, QStringLiteral("ftype=") + kind,
        QStringLiteral("fpeople=") + members},
       &Tf_jzbnum::SetSaved);
}

void Tf_jzbnum::BCSVGButton2Click() { group_save->hide(); }

// Deletes the current row's set after a chain of checks: administrator, set not in use, password,
// confirmation. Each one that fails returns before anything is stored or sent.
void Tf_jzbnum::btn_guanli2Click() {
  if (!RequireAdministrator()) return;
  if (cds_fenlei->isEmpty()) return;
  const int r = std::max(0, cds_fenlei->recNo());
  const QString id = fieldText(r, "jzbnum"), kind = fieldText(r, "ftype"), name = fieldText(r, "jzbname");
  // The session must not stay on a set that no longer exists.
  if ((kind == kStockKind && id == sysmain->kufjzb) ||
      (kind != kStockKind && (id == sysmain->jzbfjzb || id == sysmain->curfjzb))) {
    ShowMessage(this, QStringLiteral("不能删除当前正在使用的账套，请先切换到其他账套再删除"));
    return;
  }
  std::optional<QString> typed;
  if (passwordPrompt()) {
    typed = passwordPrompt()(this);
  } else {
    bool ok = false;
    const QString t = QInputDialog::getText(this, QStringLiteral("为了你的数据安全，删除账套需要验证你的密码"),
                                            QStringLiteral("请输入登陆密码"), QLineEdit::Password, QString(), &ok);
    if (ok) typed = t;
  }
  // A cancelled prompt becomes an empty text here and is turned down by the same test as a wrong
  // password.
  const QString pwd = typed.value_or(QString());
  // An empty entry never passes; after a QR login there is no password to
  // compare with here, and the service checks it.
  if (pwd.isEmpty() || (!sysmain->password.isEmpty() && pwd != sysmain->password)) {
    ShowMessage(this, QStringLiteral("密码验证错误！！不能删除！"));
    return;
  }
  if (!AskYesNo(this, QStringLiteral("是否确认删除「") + name + QStringLiteral("」\n删除账套，该账套下的数据也会删除")))
    return;
  // Stored only after the confirmation, directly before the request. A filled deletedId_ is how
  // SetSaved tells a delete from an insert or update.
  deletedId_ = id;
  deletedKind_ = kind;
  post({QStringLiteral("s=Xzhangtao.delete"), QStringLiteral("fjzb=") + id, QStringLiteral("ftype=") + kind,
        QStringLiteral("pwd=") + pwd},
       &Tf_jzbnum::SetSaved);
}

// Shared reply handler for insert, update and delete.
void Tf_jzbnum::SetSaved(const QString& reply) {
  // Taken and cleared before any return. Otherwise, after a refused delete of set 7, a later
  // successful rename would be treated as that delete and would wipe 7 as the default.
  const QString deleted = std::exchange(deletedId_, QString());
  const QString deletedKind = std::exchange(deletedKind_, QString());
  const ApiReply checked = ApiReply::read(reply);
  if (!checked.dataOrShow(this, ReplyTexts::serviceWords(QStringLiteral("操作异常：") + parseError(reply)))) return;
  // A deleted set is no longer anyone's default for the next login.
  if (!deleted.isEmpty() && setini) {
    const QString key = deletedKind == kStockKind ? QStringLiteral("kudefault") : QStringLiteral("jzbdefault");
    // Clears the stored default only when it names the deleted set; deleting some other set leaves
    // it in place.
    if (setini->readString(QStringLiteral("myset"), key) == deleted)
      setini->writeString(QStringLiteral("myset"), key, QString());
  }
  group_save->hide();
  ShowMessage(this, QStringLiteral("操作成功"));
  LoadSetList();
}

void Tf_jzbnum::Label4Click() {
  if (!RequireAdministrator()) return;
  TF_system_son dlg(this);
  CentreOverMainForm(&dlg);
  RunModal(&dlg);
  // Asks for the members again, since the accounts may have changed in the dialog. The list is
  // rebuilt from EditSetMembers, so ticks not yet saved are set anew.
  postMembers();
}

// Registers factories under the class names as text, so these strings must match the names that
// callers ask for. Each factory returns a new dialog with o as its parent, and that parent deletes
// it with its other children.
void RegisterAccountDialogs() {
  RegisterDialogClass(QStringLiteral("Tf_jzbnum"), [](QWidget* o, const QString&) { return new Tf_jzbnum(o); });
  RegisterDialogClass(QStringLiteral("TF_system_son"), [](QWidget* o, const QString&) { return new TF_system_son(o); });
}
