/*
 * Groups and sums a module's bills by a saved or freshly composed selection and shows the result
 * as a list and a bar chart. LoadSelections requests the saved selections and the module's
 * columns, and SelectionsReply fills the boxes and check lists from them. btn_searchClick,
 * btn_hightClick and the preview in SpeedButton2Click set runX_ and runY_ and then call Run;
 * ResultReply picks the chart points by those two names. labels_ and values_ hold the points in
 * parallel, and ShowWindow draws the part that the scroll bar and visible_ select.
 */
#include "u_xeditonetj.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include "MySpButton.h"
#include "dialogs.h"
#include "format_float.h"
#include "excel_helpers.h"
#include "grid_helpers.h"
#include "module_page_parts.h"
#include "module_record.h"
#include "mycombdata.h"
#include "string_grid.h"
#include "u_data.h"
#include "u_main.h"

using namespace modrec;

std::function<void(int, const QString&)> TF_xeditonetj::pageOpener;

namespace {

constexpr int kSlots = 28;
// Shared by the delegate's paint and the page's eventFilter, so that the area that reacts to a
// click is the area drawn.
constexpr int kMarkWidth = 25;
// Each prompt is item 0 of its box, which is why an index below 1 counts as nothing chosen
// throughout this page.
const QString kBoxPrompt = QStringLiteral("请选择统计设置");
const QString kXPrompt = QStringLiteral("请选择横轴显示列");
const QString kYPrompt = QStringLiteral("请选择横轴对应值");
const QString kPrompt1 = QStringLiteral("请选择查询条件");
const QString kPrompt2 = QStringLiteral("组合更多查询条件");

// The selection box's items: 33 pixels high, a delete mark ("X" on a
// rounded face) at the right end of the highlighted saved selection.
class SelectionDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    return QSize(QStyledItemDelegate::sizeHint(o, i).width(), 33);
  }
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    QStyledItemDelegate::paint(p, o, i);
    // Row 0 is the prompt and cannot be deleted, so it gets no mark.
    if (i.row() < 1 || !(o.state & (QStyle::State_Selected | QStyle::State_MouseOver))) return;
    // QRect::right() is the last pixel inside, hence the + 1. In an item 200 pixels wide starting
    // at 0, right() is 199 and the mark covers 175 to 199.
    const QRect mark(o.rect.right() - kMarkWidth + 1, o.rect.top(), kMarkWidth, o.rect.height());
    // The view paints its other items with the same painter, so pen, brush and render hint have to
    // be put back.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(o.palette.button());
    p->setPen(Qt::NoPen);
    p->drawRoundedRect(mark.adjusted(1, 2, -1, -2), 4, 4);
    p->setPen(Qt::red);
    p->drawText(mark.adjusted(0, 2, 0, 0), Qt::AlignCenter, QStringLiteral("X"));
    p->restore();
  }
};

QListWidgetItem* CheckItem(QListWidget* list, const QString& caption, const QString& key) {
  // The item joins the list at once, so the setters below already fire itemChanged; a caller that
  // fills a connected list blocks its signals first. BuildSelection reads the key back from
  // UserRole.
  auto* it = new QListWidgetItem(caption, list);
  it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
  it->setCheckState(Qt::Unchecked);
  it->setData(Qt::UserRole, TMyCombData::variant(key));
  return it;
}

// Text of a member that holds a value (null, arrays and objects count as none).
bool MemberText(const Json& row, const QString& name, QString* out) {
  const std::string k = toStd(name);
  // On each false return *out keeps its former value, so callers must test the result before using
  // it.
  if (!row.contains(k)) return false;
  const Json& v = row[k];
  if (v.is_null() || v.is_array() || v.is_object()) return false;
  *out = JsonValueAsText(row, k);
  return true;
}

}  // namespace

TF_xeditonetj::TF_xeditonetj(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("F_xeditonetj"));
  setWindowTitle(QStringLiteral("统计"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(6, 6, 6, 6);

  QWidget* title = TitleBar(this, &lab_zt, &btn_tongji, QStringLiteral("开单管理"));
  root->addWidget(title);

  auto* top = new QWidget(this);
  top->setObjectName(QStringLiteral("pnl_top"));
  auto* bl = new QHBoxLayout(top);
  Com_mselect = new QComboBox(top);
  Com_mselect->setObjectName(QStringLiteral("Com_mselect"));
  Com_mselect->setMinimumWidth(200);
  // Runs before any selection is known; the box holds just the prompt until SelectionsReply
  // arrives.
  SetUpBox(Com_mselect);
  btn_mselect = NewButton(top, ButtonKind::Page, QStringLiteral("btn_mselect"), QStringLiteral("设置"));
  lab_sx = new QLabel(QStringLiteral("筛选："), top);
  lab_sx->setObjectName(QStringLiteral("lab_sx"));
  date_s = DateBox(top, QStringLiteral("date_s"));
  date_e = DateBox(top, QStringLiteral("date_e"));
  Edt_key = KeywordBox(top, [this] { Edt_keyButtonClick(); });
  btn_search = NewButton(top, ButtonKind::Page, QStringLiteral("btn_search"), QStringLiteral("查询"));
  btn_more = NewButton(top, ButtonKind::Page, QStringLiteral("btn_more"), QStringLiteral("更多"));
  bl->addWidget(Com_mselect);
  bl->addWidget(btn_mselect);
  bl->addWidget(lab_sx);
  bl->addWidget(date_s);
  bl->addWidget(new QLabel(QStringLiteral("~"), top));
  bl->addWidget(date_e);
  bl->addWidget(Edt_key, 1);
  bl->addWidget(btn_search);
  bl->addWidget(btn_more);
  root->addWidget(top);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  auto* chartTab = new QWidget;
  auto* cl = new QVBoxLayout(chartTab);
  chart_ = new QChart;
  chart_->legend()->hide();
  Chart1 = new QChartView(chart_, chartTab);
  Chart1->setObjectName(QStringLiteral("Chart1"));
  Chart1->setRenderHint(QPainter::Antialiasing);
  cl->addWidget(Chart1, 1);
  ChartScroll = new QScrollBar(Qt::Horizontal, chartTab);
  ChartScroll->setObjectName(QStringLiteral("ChartScroll"));
  cl->addWidget(ChartScroll);
  auto* panel = new QWidget(chartTab);
  panel->setObjectName(QStringLiteral("Panel1"));
  auto* pl = new QHBoxLayout(panel);
  pl->addWidget(new QLabel(QStringLiteral("图表底部文字旋转角度调整"), panel));
  SpinEdit1 = new QSpinBox(panel);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  // The unit is a tenth of a degree: ShowWindow divides by 10, so 300 gives labels turned by 30
  // degrees. The value is set before the signal is connected, so no redraw starts here.
  SpinEdit1->setRange(0, 3600);
  SpinEdit1->setSingleStep(10);
  SpinEdit1->setValue(300);
  pl->addWidget(SpinEdit1);
  btn_more1 = NewButton(panel, ButtonKind::Page, QStringLiteral("btn_more1"), QStringLiteral("缩小"));
  btn_more2 = NewButton(panel, ButtonKind::Page, QStringLiteral("btn_more2"), QStringLiteral("放大"));
  btn_more3 = NewButton(panel, ButtonKind::Page, QStringLiteral("btn_more3"), QStringLiteral("图表另存为图片"));
  pl->addWidget(btn_more1);
  pl->addWidget(btn_more2);
  pl->addWidget(btn_more3);
  pl->addStretch(1);
  cl->addWidget(panel);
  grid_chart = new TStringGrid;
  grid_chart->setObjectName(QStringLiteral("grid_chart"));
  grid_chart->setDefaultColWidth(120);
  grid_chart->setSelectionBehavior(QAbstractItemView::SelectRows);
  PageControl1->addTab(chartTab, QStringLiteral("图表统计"));
  PageControl1->addTab(grid_chart, QStringLiteral("列表统计"));
  // The result list is the page shown first. Index 0 is the chart and 1 the list, in the order of
  // the addTab calls, and the menu entries below rely on the same numbers.
  PageControl1->setCurrentIndex(1);
  root->addWidget(PageControl1, 1);

  QVBoxLayout* el = nullptr;
  pnl_ext = PagePopup(this, QStringLiteral("pnl_ext"), &el);
  auto* lists = new QHBoxLayout;
  auto* g = new QVBoxLayout;
  g->addWidget(new QLabel(QStringLiteral("设置分组列"), pnl_ext));
  ck_group = new QListWidget(pnl_ext);
  ck_group->setObjectName(QStringLiteral("ck_group"));
  g->addWidget(ck_group);
  auto* s = new QVBoxLayout;
  s->addWidget(new QLabel(QStringLiteral("设置求和列"), pnl_ext));
  ck_sum = new QListWidget(pnl_ext);
  ck_sum->setObjectName(QStringLiteral("ck_sum"));
  s->addWidget(ck_sum);
  lists->addLayout(g);
  lists->addLayout(s);
  el->addLayout(lists, 1);
  edt_mseltitle = new QLineEdit(pnl_ext);
  edt_mseltitle->setObjectName(QStringLiteral("edt_mseltitle"));
  edt_mseltitle->setPlaceholderText(QStringLiteral("请输入统计名称"));
  el->addWidget(edt_mseltitle);
  el->addWidget(new QLabel(QStringLiteral("设置图表横轴显示列"), pnl_ext));
  com_chartx = new QComboBox(pnl_ext);
  com_chartx->setObjectName(QStringLiteral("com_chartx"));
  el->addWidget(com_chartx);
  el->addWidget(new QLabel(QStringLiteral("设置图表横轴对应的值"), pnl_ext));
  com_charty = new QComboBox(pnl_ext);
  com_charty->setObjectName(QStringLiteral("com_charty"));
  el->addWidget(com_charty);
  auto* eb = new QHBoxLayout;
  SpeedButton2 = NewButton(pnl_ext, ButtonKind::Page, QStringLiteral("SpeedButton2"), QStringLiteral("预览统计设置"));
  SpeedButton3 = NewButton(pnl_ext, ButtonKind::Page, QStringLiteral("SpeedButton3"), QStringLiteral("保存统计设置"));
  auto* close4 = NewButton(pnl_ext, ButtonKind::Page, QStringLiteral("SpeedButton4"), QStringLiteral("关闭"));
  eb->addWidget(SpeedButton2);
  eb->addWidget(SpeedButton3);
  eb->addWidget(close4);
  el->addLayout(eb);
  pnl_ext->resize(460, 460);
  // Both check lists are still empty, so this just puts the prompts into the axis boxes. It needs
  // the lists and the boxes to exist.
  FillAxisBoxes();

  // The panel's widgets are made by the helper and kept in members, because Edt_keyButtonClick,
  // ResetQueryFields and ConditionText work on them later.
  const QueryPanel q = BuildQueryPanel(this);
  Group_search = q.panel;
  Com_akey = q.akey;
  Com_atype = q.atype;
  Edt_avalue = q.avalue;
  Com_bkey = q.bkey;
  Com_btype = q.btype;
  edt_bvalue = q.bvalue;
  btn_hight = q.run;
  TMyspButton* close1 = q.close;
  Com_akey->addItem(kPrompt1);
  Com_bkey->addItem(kPrompt2);

  Pop_gridset = new QMenu(this);
  Pop_gridset->setObjectName(QStringLiteral("Pop_gridset"));
  UsePopupMenuItemDrawing(Pop_gridset);
  Pop_gridset->addAction(QStringLiteral("导出Excel表格"), this, &TF_xeditonetj::MenuItem1Click)
      ->setObjectName(QStringLiteral("MenuItem1"));
  Pop_gridset->addAction(QStringLiteral("查看统计图表"), this, [this] { PageControl1->setCurrentIndex(0); })
      ->setObjectName(QStringLiteral("MenuItem2"));
  Pop_gridset->addAction(QStringLiteral("查看统计列表"), this, [this] { PageControl1->setCurrentIndex(1); })
      ->setObjectName(QStringLiteral("MenuItem3"));
  Pop_gridset
      ->addAction(QStringLiteral("自定义统计设置"), this,
                  [this] {
                    pnl_ext->show();
                    pnl_ext->raise();
                  })
      ->setObjectName(QStringLiteral("MenuItem4"));

  connect(btn_search, &QToolButton::clicked, this, &TF_xeditonetj::btn_searchClick);
  connect(btn_mselect, &QToolButton::clicked, this, &TF_xeditonetj::btn_mselectClick);
  connect(btn_more, &QToolButton::clicked, this,
          [this] { Pop_gridset->popup(btn_more->mapToGlobal(QPoint(0, btn_more->height()))); });
  connect(btn_tongji, &QToolButton::clicked, this, [] {
    // Page kind 1 is the bill list, so this button leads back from the statistics to the bills.
    if (pageOpener) pageOpener(1, sysmain->curfname);
    else if (f_main) f_main->OpenPageByKind(1, sysmain->curfname);
  });
  connect(SpeedButton2, &QToolButton::clicked, this, &TF_xeditonetj::SpeedButton2Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &TF_xeditonetj::SpeedButton3Click);
  connect(close4, &QToolButton::clicked, pnl_ext, &QWidget::hide);
  connect(close1, &QToolButton::clicked, this, &TF_xeditonetj::SpeedButton1Click);
  connect(btn_hight, &QToolButton::clicked, this, &TF_xeditonetj::btn_hightClick);
  connect(btn_more1, &QToolButton::clicked, this, &TF_xeditonetj::btn_more1Click);
  connect(btn_more2, &QToolButton::clicked, this, &TF_xeditonetj::btn_more2Click);
  connect(btn_more3, &QToolButton::clicked, this, &TF_xeditonetj::btn_more3Click);
  // Scrolling and turning the labels redraw from the points already held and send no request.
  connect(ChartScroll, &QScrollBar::valueChanged, this, [this] { ShowWindow(); });
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { ShowWindow(); });
  connect(ck_group, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) { ItemClicked(ck_group, it); });
  connect(ck_sum, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) { ItemClicked(ck_sum, it); });

  // The end is the last day of the current month, found by stepping to the first of the next month
  // and back one day. In a leap-year February that is 1 March minus one day, 29 February, without
  // a table of month lengths.
  const QDate today = QDate::currentDate();
  date_s->setDate(today.addDays(-90));
  date_e->setDate(QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1));
  LoadSelections();
}

void TF_xeditonetj::SetUpBox(QComboBox* box) {
  box->setItemDelegate(new SelectionDelegate(box));
  box->addItem(kBoxPrompt);
  // The popup's clicks arrive at the view's viewport, so eventFilter has to sit there to see a
  // click on the delete mark.
  box->view()->viewport()->installEventFilter(this);
  // showEvent and eventFilter go through this list, so a box missing from it would be neither
  // reset nor have a working mark.
  boxes_ << box;
  connect(box, &QComboBox::currentIndexChanged, this, [this, box](int i) {
    // Resetting a box must not overwrite the remembered choice. clear() reports index -1 and
    // adding the prompt reports index 0 with a count of 1, and the conditions drop both.
    if (setini && i >= 0 && box->count() > 1) setini->writeInteger(ModuleSection(module_), SelKey(box), i);
  });
}

Json* TF_xeditonetj::ListOf(QComboBox* box) {
  Q_UNUSED(box);
  // One list serves this page, so the box makes no difference. Callers change the list through the
  // pointer, so it must be the stored one and not a copy.
  return &list_;
}

QString TF_xeditonetj::SelKey(QComboBox* box) const {
  Q_UNUSED(box);
  // SelectionsReply reads the remembered index under this same key, so the two have to change
  // together.
  return QStringLiteral("tjsel");
}

void TF_xeditonetj::AddCheckItem(QListWidget* list, const QString& caption, const QString& key) {
  CheckItem(list, caption, key);
}

void TF_xeditonetj::ResetQueryFields() {
  // The map and the two boxes belong together: ConditionText looks up the caption chosen in a box
  // in this map, so they are emptied in one step.
  fieldMap_.clear();
  for (QComboBox* c : {Com_akey, Com_bkey}) c->clear();
  Com_akey->addItem(kPrompt1);
  Com_bkey->addItem(kPrompt2);
}

void TF_xeditonetj::LoadSelections() {
  // Noted before the request goes out, since module_ also names the settings section and is sent
  // with each later run and save.
  module_ = sysmain->curmodule;
  PostApi(WithSession({QStringLiteral("s=Xmoban.getmobselect"), QStringLiteral("mjzb=") + module_,
                       QStringLiteral("mselect=id,mjson,mselect")}),
          this, [this](const QString& r) { SelectionsReply(r); });
}

void TF_xeditonetj::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  lab_zt->setText(sysmain->curfname);
  // Shown again for the same module, the page keeps its selections and last result; only a switch
  // empties it and loads anew.
  if (module_ != sysmain->curmodule) {
    // Another module: its selections and fields, never the old list.
    list_ = Json::array();
    for (QComboBox* box : boxes_) {
      // Without the block, emptying the box would run the handler from SetUpBox in the middle of
      // the switch.
      QSignalBlocker b(box);
      box->clear();
      box->addItem(kBoxPrompt);
    }
    ck_group->clear();
    ck_sum->clear();
    // One row is left for the titles, and with no columns the grid shows nothing.
    grid_chart->setRowCount(1);
    grid_chart->setColCount(0);
    ClearChart();
    LoadSelections();
  }
}

const Json* TF_xeditonetj::SelectionsData(const QString& reply, ApiReply& held) {
  // The parsed reply is stored in the caller's object because the returned pointer refers to data
  // inside it; held must live as long as the pointer is used.
  held = ApiReply::read(reply);
  return held.dataOrShow(this, ModuleReplyTexts(QString()));  // no JSON: dropped without a message
}

void TF_xeditonetj::SelectionsReply(const QString& reply) {
  ApiReply held;
  const Json* data = SelectionsData(reply, held);
  if (!data) return;
  const Json sel = data->value("mselect", Json());
  {
    // Refilling the box changes its index, and the handler from SetUpBox would store that as the
    // user's choice before the remembered one is read below.
    QSignalBlocker b(Com_mselect);
    if (sel.is_array()) {
      list_ = sel;
      Com_mselect->clear();
      Com_mselect->addItem(kBoxPrompt);
      // Each item carries its whole selection as JSON text, which btn_searchClick and
      // btn_hightClick parse again. Entries that are no objects get no item, so a position in the
      // box need not equal the position in list_.
      for (const Json& s : list_)
        if (s.is_object()) Com_mselect->addItem(JsonValueAsText(s, "title"), QString::fromStdString(dumpJson(s)));
    }
    const int tjsel = setini ? setini->readInteger(ModuleSection(module_), QStringLiteral("tjsel"), 0) : 0;
    // The remembered index may come from a longer list. With three selections the count is 4, so a
    // stored 3 is chosen, while a stored 4 leaves the prompt in place.
    if (tjsel >= 1 && tjsel < Com_mselect->count()) Com_mselect->setCurrentIndex(tjsel);
  }
  // Each new item would otherwise fire itemChanged and refill the axis boxes; they are filled once
  // at the end instead.
  QSignalBlocker bg(ck_group), bs(ck_sum);
  ck_group->clear();
  ck_sum->clear();
  // The date slot f1 is offered by day, month and year, each with its own key, so the loop over
  // the other slots starts at 2.
  CheckItem(ck_group, QStringLiteral("按日分组"), QStringLiteral("f1"));
  CheckItem(ck_group, QStringLiteral("按月分组"), QStringLiteral("DATE_FORMAT(f1,'%Y-%m')"));
  CheckItem(ck_group, QStringLiteral("按年分组"), QStringLiteral("DATE_FORMAT(f1,'%Y')"));
  ResetQueryFields();
  const Json mjson = data->value("mjson", Json());
  if (mjson.is_object()) {
    for (int i = 2; i <= kSlots; ++i) {
      const std::string slot = toStd(SlotName(i));
      // A slot is offered only if the layout describes it as an object and marks it visible; a
      // missing "visible" counts as hidden.
      if (!mjson.contains(slot) || !mjson[slot].is_object() || !LayoutFlag(mjson[slot], "visible", false)) continue;
      const QString caption = JsonValueAsText(mjson[slot], "caption");
      CheckItem(ck_group, caption, SlotName(i));
      CheckItem(ck_sum, caption, SlotName(i));
      // One line reads caption=slot, for example 数量=f5, which lets a caption chosen in the query
      // panel be turned back into the field name.
      fieldMap_ << caption + QLatin1Char('=') + SlotName(i);
      Com_akey->addItem(caption);
      Com_bkey->addItem(caption);
    }
  }
  // The bill's maker is no slot of the layout, so it is added by hand. It can be queried but is
  // offered neither for grouping nor for summing.
  fieldMap_ << QStringLiteral("制单人=fname");
  Com_akey->addItem(QStringLiteral("制单人"));
  Com_bkey->addItem(QStringLiteral("制单人"));
  FillAxisBoxes();
}

// A column is never grouped and summed at once.
void TF_xeditonetj::ItemClicked(QListWidget* list, QListWidgetItem* item) {
  // The list that did not send the change is the one in which the same column has to be unchecked.
  QListWidget* other = list == ck_group ? ck_sum : ck_group;
  if (item->checkState() == Qt::Checked) {
    // Unchecking below would otherwise come back here through itemChanged for the other list. The
    // match is by caption, as both lists show the same one for a slot.
    QSignalBlocker b(other);
    for (int i = 0; i < other->count(); ++i)
      if (other->item(i)->text() == item->text()) other->item(i)->setCheckState(Qt::Unchecked);
  }
  // Runs for unchecking too, so that an axis box does not go on offering a column that is no
  // longer part of the selection.
  FillAxisBoxes();
}

void TF_xeditonetj::FillAxisBoxes() {
  // The boxes are rebuilt from the checked items and end on their prompts, so each change of a
  // check mark drops the axes chosen before. Columns therefore have to be checked first and axes
  // chosen after that.
  com_chartx->clear();
  com_charty->clear();
  com_chartx->addItem(kXPrompt);
  com_charty->addItem(kYPrompt);
  for (int i = 0; i < ck_group->count(); ++i)
    if (ck_group->item(i)->checkState() == Qt::Checked) com_chartx->addItem(ck_group->item(i)->text());
  for (int i = 0; i < ck_sum->count(); ++i)
    if (ck_sum->item(i)->checkState() == Qt::Checked) com_charty->addItem(ck_sum->item(i)->text());
  com_chartx->setCurrentIndex(0);
  com_charty->setCurrentIndex(0);
}

Json TF_xeditonetj::BuildSelection() const {
  // Both objects map a key to its caption, for example f2 to 客户 in group and f5 to 数量 in sum. The
  // axes are stored as captions, and ResultReply looks up the result's members under those names.
  Json group = Json::object(), sum = Json::object();
  for (int i = 0; i < ck_group->count(); ++i)
    if (ck_group->item(i)->checkState() == Qt::Checked)
      group[toStd(TMyCombData::of(ck_group->item(i)->data(Qt::UserRole)))] = toStd(ck_group->item(i)->text());
  for (int i = 0; i < ck_sum->count(); ++i)
    if (ck_sum->item(i)->checkState() == Qt::Checked)
      sum[toStd(TMyCombData::of(ck_sum->item(i)->data(Qt::UserRole)))] = toStd(ck_sum->item(i)->text());
  // Grouping is required, summing is not. The null result tells callers that the user has already
  // been informed and that they should simply stop.
  if (group.empty()) {
    ShowMessage(const_cast<TF_xeditonetj*>(this), QStringLiteral("请至少选择一项分组列！"));
    return Json();
  }
  Json sel = Json::object();
  sel["title"] = toStd(edt_mseltitle->text());
  sel["group"] = group;
  sel["sum"] = sum;
  // An axis left on its prompt is stored with the prompt's text. That names no column, so such a
  // selection fills the list but draws no chart.
  sel["x"] = toStd(com_chartx->currentText());
  sel["y"] = toStd(com_charty->currentText());
  return sel;
}

void TF_xeditonetj::btn_mselectClick() {
  // Centred, but never left of the page: at a width of 1000 the 460 pixel panel goes to 270, at
  // 400 the difference is negative and it goes to 0.
  pnl_ext->move(std::max(0, (width() - pnl_ext->width()) / 2), 80);
  pnl_ext->show();
  pnl_ext->raise();
}

void TF_xeditonetj::SpeedButton2Click() {
  const Json sel = BuildSelection();
  if (sel.is_null()) return;
  // The preview runs a selection that is in no box yet, so the axis names come straight from the
  // panel.
  runX_ = com_chartx->currentText();
  runY_ = com_charty->currentText();
  Run(sel, false);
}

void TF_xeditonetj::SpeedButton3Click() {
  // A name is needed only for saving, since the selection box lists entries by title; the preview
  // runs without one.
  if (edt_mseltitle->text().trimmed().isEmpty()) {
    ShowMessage(this, QStringLiteral("请输入统计名称！"));
    edt_mseltitle->setFocus();
    return;
  }
  if (!CanSave()) {
    ShowMessage(this, QStringLiteral("统计设置尚未加载完成，请稍后再试"));
    return;
  }
  const Json sel = BuildSelection();
  if (sel.is_null()) return;
  QComboBox* box = Box();
  // The entry joins the list before the post, because PostSelections builds the request text
  // during the call. The box then shows the new title without waiting for the reply.
  ListOf(box)->push_back(sel);
  PostSelections(QStringLiteral("保存成功！"));
  box->addItem(edt_mseltitle->text(), QString::fromStdString(dumpJson(sel)));
  pnl_ext->hide();
  box->setFocus();
}

void TF_xeditonetj::PostSelections(const QString& fmsg) {
  // The request carries the selections as a whole and not just the change, so adding and deleting
  // use the same call and differ only in fmsg.
  PostApi(WithSession({QStringLiteral("s=Xmoban.updatemselect"), QStringLiteral("fjzb=") + module_,
                       QStringLiteral("mselect=") + QString::fromStdString(dumpJson(AllSelections())),
                       QStringLiteral("fmsg=") + fmsg}),
          this, [this](const QString& r) {
            const ApiReply checked = ApiReply::read(r);
            // A reply that is no JSON object ends here without a message; a refused one shows its
            // own text and does not reach SaveReplied.
            if (!checked.isObject()) return;
            if (!checked.retOk()) {
              ShowMessage(this, checked.msg());
              return;
            }
            SaveReplied(checked.codeOk());
            ShowMessage(this, checked.dataMsg());
          });
}

void TF_xeditonetj::DeleteSelection(QComboBox* box, int boxIndex) {
  // Index 0 is the prompt, which must stay, and an index past the end has nothing to delete.
  if (boxIndex < 1 || boxIndex >= box->count()) return;
  const std::string title = toStd(box->itemText(boxIndex));
  Json& list = *ListOf(box);
  // The entry is found by title and not by boxIndex, because the box has the prompt in front and
  // skips entries that are no objects.
  if (list.is_array())
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].is_object() && list[i].value("title", std::string()) == title) {
        list.erase(list.begin() + std::ptrdiff_t(i));
        // Erasing moves the later entries down, so the loop stops instead of going on with a stale
        // index.
        break;
      }
  PostSelections(QStringLiteral("删除成功！"));
  box->removeItem(boxIndex);
}

bool TF_xeditonetj::eventFilter(QObject* o, QEvent* e) {
  for (QComboBox* box : boxes_) {
    if (o != box->view()->viewport() || e->type() != QEvent::MouseButtonRelease) continue;
    const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
    const QModelIndex idx = box->view()->indexAt(pos);
    const QRect r = box->view()->visualRect(idx);
    // Matches the mark drawn by the delegate: for an item ending at pixel 199 the test is x > 174,
    // which is 175 to 199. The prompt in row 0 is left out here as well.
    if (idx.isValid() && idx.row() >= 1 && pos.x() > r.right() - kMarkWidth) {
      // Returning true keeps the release from the combo box, which would otherwise choose the item
      // about to be deleted. For that reason the popup has to be closed by hand.
      box->hidePopup();
      DeleteSelection(box, idx.row());
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

void TF_xeditonetj::btn_searchClick() {
  // While the query panel is open its own button runs the search, as this one would send the
  // keyword and leave out the two conditions.
  if (Group_search->isVisible()) {
    ShowMessage(this, QStringLiteral("高级查询时，请点下面按钮"));
    return;
  }
  QComboBox* box = Box();
  const int i = box->currentIndex();
  if (i < 1) {
    ShowMessage(this, QStringLiteral("请选择统计设置，如果没有先创建"));
    box->setFocus();
    // With nothing but the prompt in the box there is nothing to choose, so the settings panel
    // opens to create the first selection.
    if (box->count() < 2) btn_mselectClick();
    return;
  }
  const Json sel = parseJsonLenient(toStd(box->itemData(i).toString()));
  // Taken from the saved selection and not from the axis boxes, which may show something else at
  // this moment.
  runX_ = JsonValueAsText(sel, "x");
  runY_ = JsonValueAsText(sel, "y");
  Run(sel, false);
}

void TF_xeditonetj::Run(const Json& sel, bool combined) {
  QStringList p{QStringLiteral("s=") + Method(), QStringLiteral("xgroup=") + QString::fromStdString(dumpJson(sel)),
                QStringLiteral("sdate=") + FromBox()->date().toString(QString::fromLatin1(kDateFormat)),
                QStringLiteral("edate=") + ToBox()->date().toString(QString::fromLatin1(kDateFormat)),
                QStringLiteral("fjzb=") + module_};
  // A run sends either the two conditions or the keyword. cond1_ and cond2_ must therefore be set
  // before a combined run, as btn_hightClick does.
  if (combined) p << QStringLiteral("xkey1=") + cond1_ << QStringLiteral("xkey2=") + cond2_;
  else p << QStringLiteral("xlike=") + KeyBox()->text().trimmed();
  lastRequest_ = p;
  // Numbers the runs so that a late reply can be recognised: once run 5 has been sent, the reply
  // to run 4 no longer equals seq_ and is dropped.
  const int seq = ++seq_;
  // If the request is not sent, its number is taken back, so the reply to the run before it is
  // still accepted.
  if (!PostApi(WithSession(p), this, [this, seq](const QString& r) { ResultReply(r, seq); })) --seq_;
}

void TF_xeditonetj::ClearChart() {
  // Both lists are emptied together, since ShowWindow reads them with one index; the call after
  // that blanks the chart.
  labels_.clear();
  values_.clear();
  ShowWindow();
}

void TF_xeditonetj::ResultReply(const QString& reply, int seq) {
  if (seq != seq_) return;  // the grid shows the latest run only
  ClearChart();
  // No result of an earlier run stays on show, an empty one included.
  grid_chart->clearData();
  // Row 0 holds the column titles and is emptied cell by cell, so that no title of an earlier run
  // stays above an empty result.
  for (int c = 0; c < grid_chart->colCount(); ++c) grid_chart->setCell(c, 0, QString());
  const ApiReply checked = ApiReply::read(reply);
  const Json* data = checked.dataOrShow(this, ModuleReplyTexts(QStringLiteral("统计结果加载失败：网络返回数据异常")));
  if (!data) return;
  const Json items = data->value("items", Json());
  if (!items.is_array()) return;
  JsonArrayToStringGrid(grid_chart, items);
  AutoSizeStringGridColumns(grid_chart);
  for (const Json& row : items) {
    if (!row.is_object()) continue;
    QString x, y;
    // The chart ends at the first row without a usable x or y, while the list above already shows
    // the full result. Adding x and y only as a pair keeps both lists the same length.
    if (!MemberText(row, runX_, &x) || !MemberText(row, runY_, &y)) break;
    labels_ << x;
    values_ << TextToFloat(y);
  }
  ChartScroll->setValue(0);
  // Called directly because ClearChart has left the scroll bar at 0: setting 0 again changes
  // nothing and sends no signal.
  ShowWindow();
}

QStringList TF_xeditonetj::chartLabels() const { return labels_; }
QList<double> TF_xeditonetj::chartValues() const { return values_; }

// The live view: visible_ points from the scroll position over the full
// value range.
void TF_xeditonetj::ShowWindow() {
  // Each call rebuilds the chart, so the old series has to go first or its bars would stay beside
  // the new ones.
  chart_->removeAllSeries();
  for (QAbstractAxis* a : chart_->axes()) chart_->removeAxis(a);
  // The largest position still shows a full window: 30 points with 12 visible give 0 to 18, and
  // position 18 shows points 18 to 29. With fewer points than the window the range is 0 to 0.
  ChartScroll->setRange(0, std::max(0, int(labels_.size()) - visible_));
  // Placed after the clean-up, so that a call without points leaves a blank chart and a reset
  // scroll bar.
  if (labels_.isEmpty()) return;
  const int first = std::clamp(ChartScroll->value(), 0, std::max(0, int(labels_.size()) - visible_));
  const int last = std::min(int(labels_.size()), first + visible_);
  auto* set = new QBarSet(QString());
  set->setColor(Qt::red);
  QStringList cats;
  for (int i = first; i < last; ++i) {
    *set << values_[i];
    cats << labels_[i];
  }
  auto* series = new QBarSeries;
  series->append(set);
  series->setBarWidth(0.4);
  series->setLabelsVisible(true);
  series->setLabelsFormat(QStringLiteral("@value"));
  series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
  chart_->addSeries(series);
  auto* ax = new QBarCategoryAxis;
  ax->append(cats);
  ax->setLabelsAngle(-SpinEdit1->value() / 10);
  QFont f(QStringLiteral("微软雅黑"));
  ax->setLabelsFont(f);
  // The chart must own both the series and the axis before attachAxis can join them.
  chart_->addAxis(ax, Qt::AlignBottom);
  series->attachAxis(ax);
  auto* ay = new QValueAxis;
  // Both limits start at 0, so the zero line is always in view. They cover all points and not just
  // the window, which keeps the scale steady while scrolling.
  double lo = 0, hi = 0;
  for (double v : values_) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // Leaves a tenth of room above the tallest bar for its label: values of 40 and 200 give 0 to
  // 220. If all values are 0 the range becomes 0 to 1, as an axis needs some height.
  ay->setRange(lo, hi > lo ? hi * 1.1 : lo + 1);
  ay->applyNiceNumbers();
  chart_->addAxis(ay, Qt::AlignLeft);
  series->attachAxis(ay);
}

void TF_xeditonetj::btn_more1Click() {
  // Zooming out shows one more point per click. The window may grow past the number of points,
  // because ShowWindow limits its range by the list size.
  ++visible_;
  ShowWindow();
}
void TF_xeditonetj::btn_more2Click() {
  // At least one point stays visible.
  if (visible_ > 1) --visible_;
  ShowWindow();
}

void TF_xeditonetj::btn_more3Click() {
  const QString name = QStringLiteral("图表文件") +
                       QDateTime::currentDateTime().toString(QStringLiteral("MM-dd-hhmmss")) + QStringLiteral(".bmp");
  QString file = AskSaveFileName(this, QStringLiteral("图表保存图片路径"), name, QStringLiteral("图片(*.bmp)"));
  if (file.isEmpty()) return;
  // The comparison ignores case, so a name ending in .BMP is kept and does not get a second
  // ending.
  if (!file.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive)) file += QStringLiteral(".bmp");
  // Takes the picture from the widget, so the file shows the current scroll window and not the
  // full set of points.
  Chart1->grab().save(file, "BMP");
}

void TF_xeditonetj::MenuItem1Click() { ExportStringGridToExcel(grid_chart, sysmain->curfname + ExportName()); }

void TF_xeditonetj::Edt_keyButtonClick() {
  QLineEdit* key = KeyBox();
  key->clear();
  // Keyword and query panel exclude each other: opening the panel empties and locks the keyword,
  // closing it unlocks the keyword. Both are toggled from their own state, so they have to stay in
  // step.
  SetKeywordReadOnly(key, !key->isReadOnly());
  Group_search->setVisible(!Group_search->isVisible());
  if (Group_search->isVisible()) {
    Group_search->move(std::max(0, (width() - Group_search->width()) / 2), 90);
    Group_search->raise();
  }
}

void TF_xeditonetj::SpeedButton1Click() {
  Group_search->hide();
  // Closing through the panel's own button must unlock the keyword too, or the next toggle would
  // open the panel with an unlocked keyword.
  SetKeywordReadOnly(Edt_key, false);
}

QString TF_xeditonetj::ConditionText(QComboBox* field, QComboBox* op, QLineEdit* value) const {
  // An empty value or a field left on its prompt gives an empty condition, so either row of the
  // panel may stay unused.
  if (value->text().trimmed().isEmpty() || field->currentIndex() < 1) return QString();
  const QString name = MappedField(fieldMap_, field->currentText());
  if (name.isEmpty()) return QString();
  // Field, operator and value are joined with !* before the value: a column mapped to f5, the
  // operator text > and the value 10 give f5>!*10.
  return name + op->currentText() + QStringLiteral("!*") + value->text();
}

void TF_xeditonetj::btn_hightClick() {
  QComboBox* box = Box();
  const int i = box->currentIndex();
  if (i < 1) {
    ShowMessage(this, QStringLiteral("请选择统计设置，如果没有先创建"));
    box->setFocus();
    return;
  }
  // Built before Run, which reads both members. The saved selection still decides grouping and
  // sums; the conditions only replace the keyword in the request.
  cond1_ = ConditionText(Com_akey, Com_atype, Edt_avalue);
  cond2_ = ConditionText(Com_bkey, Com_btype, edt_bvalue);
  const Json sel = parseJsonLenient(toStd(box->itemData(i).toString()));
  runX_ = JsonValueAsText(sel, "x");
  runY_ = JsonValueAsText(sel, "y");
  Run(sel, true);
}
