/*
 * Runs the bill editor dialog shared by several module kinds, with kind_ supplying the slot count,
 * request names, cache and options that differ. buildForm makes a panel, label and input per slot;
 * a cached or requested module then passes through applyModule, which arranges them by layout_.
 * Saving posts the header fields as JSON, and saveReply prints and closes. Design mode lets an
 * administrator move and rename slots, and btn_setsaveClick writes the result back into layout_
 * and posts it. filling_ marks changes made by code, while loading_ and saving_ hold off
 * overlapping requests.
 */
#include "module_editor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "dialogs.h"
#include "editor_guards.h"
#include "grid_helpers.h"
#include "myxtitle.h"
#include "string_grid.h"
#include "u_data.h"
#include "u_xloading.h"

using namespace modrec;

namespace {
// Ties a panel, label, input or title field to its slot number. eventFilter reads it back, and a
// widget without the property yields 0, which is not a slot.
const char* kSlotProp = "moduleSlot";
const QString kShortPlaceholder = QStringLiteral("短文本组件");
const QString kLongPlaceholder = QStringLiteral("长文本组件");
const QString kNotAdmin = QStringLiteral("你不是该模块管理员，不能自定义设计模块，请联系您的账本管理员分配。");
constexpr int kEdge = 10;  // the edge zone that resizes a panel
constexpr int kStar = 14;  // room of the required mark beside f1

// The "…" of an ellipsis button, drawn: no icon theme is needed.
QIcon EllipsisIcon() {
  // Painted once, on the first call, because a QPixmap needs the running application object and so
  // cannot be made during static initialization.
  static const QIcon icon = [] {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 80, 80));
    // The three dots are centred at x = 3.5, 8 and 12.5 in the 16-pixel square.
    for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(3.5 + i * 4.5, 11.5), 1.4, 1.4);
    return QIcon(pm);
  }();
  return icon;
}

}  // namespace

// Builds a hidden pop-up owned by parent. The caption covers columns 0 to span - 1 of row 0 and
// the close button takes column span, so span 3 makes a grid of four columns. Callers add their
// own widgets from row 1 down and set the caption text themselves.
QFrame* EditorPopup(QWidget* parent, const QString& name, const QString& captionName, const QString& closeName,
                    int span, QLabel** caption, QGridLayout** grid) {
  auto* pop = new QFrame(parent);
  pop->setObjectName(name);
  pop->setFrameShape(QFrame::Box);
  pop->setAutoFillBackground(true);
  pop->hide();
  auto* pl = new QGridLayout(pop);
  *caption = new QLabel(pop);
  (*caption)->setObjectName(captionName);
  auto* close = new QPushButton(QStringLiteral("X"), pop);
  close->setObjectName(closeName);
  QObject::connect(close, &QPushButton::clicked, pop, &QWidget::hide);
  pl->addWidget(*caption, 0, 0, 1, span);
  pl->addWidget(close, 0, span);
  *grid = pl;
  return pop;
}

// Entry 0 of each vector stays null so that slot numbers index directly: 20 slots give 21 entries.
// The pointers remain null until buildForm runs, so methods that touch slots must not be called
// before it.
ModuleEditorBase::ModuleEditorBase(const ModuleEditorKind& kind, QWidget* owner) : QDialog(owner), kind_(kind) {
  *kind_.unit.alive = true;
  setObjectName(QString::fromLatin1(kind_.objectName));
  setWindowTitle(QStringLiteral("开单"));
  mobsaved = QStringLiteral("0");
  const size_t n = size_t(kind_.slotCount) + 1;
  pnl_.assign(n, nullptr);
  lab_.assign(n, nullptr);
  edt_.assign(n, nullptr);
  ck_.assign(n, nullptr);
  x_.assign(n, nullptr);
}

// Clearing the alive flag makes reply handlers that still arrive return before they touch a
// member. The loading window is taken down here too, since a dialog closed before its reply never
// reaches finishLoading.
ModuleEditorBase::~ModuleEditorBase() {
  *kind_.unit.alive = false;
  HideLoadingForm();
}

// Decides the widget type of a slot: memo slots get a QPlainTextEdit, the rest a QLineEdit. The
// casts elsewhere rely on this split.
bool ModuleEditorBase::isMemoSlot(int n) const {
  return std::find(kind_.memoSlots.begin(), kind_.memoSlots.end(), n) != kind_.memoSlots.end();
}

// Names the settings section of the current module, from which the window size and grid height are
// read. Without sysmain the section is built from an empty module id.
QString ModuleEditorBase::section() const { return ModuleSection(sysmain ? sysmain->curmodule : QString()); }

// Called by the kinds' constructors once their own members exist.
void ModuleEditorBase::buildForm() {
  auto* root = new QHBoxLayout(this);
  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("pnl_frm"));
  root->addWidget(body, 1);
  auto* left = new QVBoxLayout(body);
  left->setContentsMargins(0, 0, 0, 0);

  // The bill area keeps the size given by the kind instead of following the viewport, because
  // slots sit at fixed coordinates; a smaller window scrolls.
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(false);
  bill_ = new QWidget;
  bill_->setObjectName(QString::fromLatin1(kind_.billName));
  bill_->resize(kind_.billWidth, kind_.billHeight);
  bill_->installEventFilter(this);
  scroll->setWidget(bill_);
  // A kind with detail lines returns a widget here, which goes under the header in a splitter; a
  // null result leaves the header alone in the column.
  if (QWidget* detail = detailArea()) {
    auto* split = new QSplitter(Qt::Vertical, body);
    split->setObjectName(QStringLiteral("spl_main"));
    split->addWidget(scroll);
    split->addWidget(detail);
    split->setStretchFactor(0, 1);
    left->addWidget(split, 1);
  } else {
    left->addWidget(scroll, 1);
  }

  // Slots start from the built-in layout, so the form is usable even if no module record arrives.
  // applyModule later takes these captions and places as the fallback values.
  for (int n = 1; n <= kind_.slotCount; ++n) {
    const SlotLayout def = kind_.unit.builtInSlot(n);
    auto* p = new QFrame(bill_);
    p->setObjectName(QStringLiteral("pnl_f%1").arg(n));
    p->setToolTip(SlotName(n));
    p->setProperty(kSlotProp, n);
    // Without tracking, the panel would get move events only while a button is held, and
    // eventFilter could not change the cursor on hover.
    p->setMouseTracking(true);
    p->installEventFilter(this);
    auto* l = new QLabel(def.caption, p);
    l->setObjectName(QStringLiteral("lab_f%1").arg(n));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setProperty(kSlotProp, n);
    l->installEventFilter(this);
    QWidget* e;
    if (isMemoSlot(n)) {
      auto* m = new QPlainTextEdit(p);
      // The signal reports a change of the document's modified flag, not each keystroke. Only the
      // turn to modified counts; a reset of the flag must not mark the bill.
      connect(m->document(), &QTextDocument::modificationChanged, this, [this](bool on) {
        if (on) markDirty();
      });
      e = m;
    } else {
      auto* le = new QLineEdit(p);
      // Slot 1 is the bill date: ten characters, preset to today, with no quick input. Code
      // further down treats slot 1 as the date by its number alone.
      if (n == 1) {
        le->setMaxLength(10);
        le->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
        le->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        // The date is required: a red title and a red "*".
        l->setStyleSheet(QStringLiteral("color:red"));
        auto* star = new QLabel(QStringLiteral("*"), p);
        star->setObjectName(QStringLiteral("lab_star"));
        star->setStyleSheet(QStringLiteral("color:red"));
      } else {
        le->setMaxLength(150);
        // The ellipsis button of quick input.
        QAction* a = le->addAction(EllipsisIcon(), QLineEdit::TrailingPosition);
        a->setObjectName(QStringLiteral("btn_f%1").arg(n));
        a->setText(QStringLiteral("…"));
        a->setToolTip(QStringLiteral("便捷输入"));
        connect(a, &QAction::triggered, this, [this, n] { edt_f2ButtonClick(n); });
        // Return in the field opens the same quick input list as the ellipsis button.
        connect(le, &QLineEdit::returnPressed, this, [this, n] { edt_f2ButtonClick(n); });
      }
      // textEdited fires for typing but not for setText, so values filled in by code leave the
      // bill unmarked. Code that fills in a user's choice has to call markDirty itself.
      connect(le, &QLineEdit::textEdited, this, [this] { markDirty(); });
      e = le;
    }
    e->setObjectName(QStringLiteral("edt_f%1").arg(n));
    e->setProperty(kSlotProp, n);
    e->installEventFilter(this);
    pnl_[size_t(n)] = p;
    lab_[size_t(n)] = l;
    edt_[size_t(n)] = e;
    // placeSlot reads the three vectors, so the widgets must be stored before this call.
    placeSlot(n, def.place);
  }
  // The quick input grid is a child of bill_, not of the dialog, so it shares the coordinates of
  // the slot panels and scrolls with them.
  quick_ = new TStringGrid(bill_);
  quick_->setObjectName(QStringLiteral("sel_gridf"));
  quick_->setSelectionBehavior(QAbstractItemView::SelectRows);
  quick_->hide();
  connect(quick_, &TStringGrid::cellClicked, this, [this](int, int row) { sel_gridfClick(row); });

  auto* bar = new QHBoxLayout;
  bar->setObjectName(QStringLiteral("pnl_bottom"));
  ckDesign_ = new QCheckBox(QStringLiteral("开启自定义模式"), body);
  ckDesign_->setObjectName(QStringLiteral("ck_design"));
  connect(ckDesign_, &QCheckBox::toggled, this, &ModuleEditorBase::ck_designChange);
  btnMobPrint_ = new QPushButton(QStringLiteral("设计打印模板"), body);
  btnMobPrint_->setObjectName(QString::fromLatin1(kind_.designButton));
  btnSave_ = new QPushButton(QStringLiteral("保存"), body);
  btnSave_->setObjectName(QStringLiteral("btn_save"));
  btnPrint_ = new QPushButton(QStringLiteral("保存并打印"), body);
  btnPrint_->setObjectName(QStringLiteral("btn_print"));
  connect(btnSave_, &QPushButton::clicked, this, &ModuleEditorBase::btn_saveClick);
  connect(btnPrint_, &QPushButton::clicked, this, &ModuleEditorBase::btn_printClick);
  connect(btnMobPrint_, &QPushButton::clicked, this, &ModuleEditorBase::btn_mobprintClick);
  bar->addWidget(ckDesign_);
  bar->addWidget(btnMobPrint_);
  bar->addStretch(1);
  bar->addWidget(btnSave_);
  bar->addWidget(btnPrint_);
  grip_ = new QLabel(QStringLiteral("◢"), body);
  grip_->setObjectName(QStringLiteral("Image4"));
  grip_->setCursor(Qt::SizeFDiagCursor);
  grip_->setToolTip(QStringLiteral("拖动改变窗口大小"));
  grip_->installEventFilter(this);
  bar->addWidget(grip_, 0, Qt::AlignBottom);
  left->addLayout(bar);

  // Comes after the slot loop because the design panel copies its title texts from the slot
  // labels.
  buildDesignPanel(root);
  AttachMyxTitle(this, true);
  AddDropShadow(this);
  resize(setini ? setini->readInteger(section(), QStringLiteral("width"), 980) : 980,
         setini ? setini->readInteger(section(), QStringLiteral("height"), 680) : 680);
  if (!sysmain) return;
  // The cache holds one module and counts only when its id matches the current one. An existing
  // bill needs its own reply unless the kind caches edited bills. Asking already here lets the
  // reply be under way before the dialog is shown.
  const bool cached = *kind_.unit.cacheId == sysmain->curmodule && !kind_.unit.cache->is_null();
  if (!cached || (!editid.isEmpty() && !kind_.cacheEditedBills)) requestModule();
}

// Builds the side panel and the slot pop-up, both hidden until needed. The slot labels must exist
// already, since their texts fill the title fields.
void ModuleEditorBase::buildDesignPanel(QBoxLayout* root) {
  pnlSet_ = new QFrame(this);
  pnlSet_->setObjectName(QStringLiteral("pnl_set"));
  pnlSet_->setFixedWidth(kind_.designPanelWidth);
  pnlSet_->hide();
  root->addWidget(pnlSet_);
  auto* setLay = new QVBoxLayout(pnlSet_);
  auto* title = new QLabel(QStringLiteral("自定义设置"), pnlSet_);
  title->setObjectName(QStringLiteral("Label1"));
  setLay->addWidget(title);
  pages_ = new QTabWidget(pnlSet_);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  setLay->addWidget(pages_, 1);

  auto* slotScroll = new QScrollArea;
  slotScroll->setWidgetResizable(true);
  auto* slotPage = new QWidget;
  auto* grid = new QGridLayout(slotPage);
  for (int n = 1; n <= kind_.slotCount; ++n) {
    auto* ck = new QCheckBox(SlotName(n), slotPage);
    ck->setObjectName(QStringLiteral("ck_f%1").arg(n));
    ck->setToolTip(SlotName(n));
    ck->setChecked(true);
    auto* x = new QLineEdit(slotPage);
    x->setObjectName(QStringLiteral("x_f%1").arg(n));
    x->setToolTip(SlotName(n));
    x->setText(lab_[size_t(n)]->text());
    x->setProperty(kSlotProp, n);
    x->installEventFilter(this);
    QAction* a = x->addAction(QIcon::fromTheme(QStringLiteral("document-properties")), QLineEdit::TrailingPosition);
    a->setObjectName(QStringLiteral("xbtn_f%1").arg(n));
    connect(a, &QAction::triggered, this, [this, n] { x_f1ButtonClick(n); });
    // Typing a title changes the slot's label at once; the layout takes it over only in
    // btn_setsaveClick.
    connect(x, &QLineEdit::textEdited, this, [this, n](const QString& t) {
      if (designMode()) lab_[size_t(n)]->setText(t);
    });
    // The box was ticked before this connection, so the handler cannot run while pop_ does not
    // exist yet. filling_ keeps applyModule's own ticks from selecting or hiding slots.
    connect(ck, &QCheckBox::toggled, this, [this, n](bool on) {
      if (filling_) return;
      pop_->hide();
      if (!designMode()) return;
      selectSlot(n);
      pnl_[size_t(n)]->setVisible(on);
    });
    grid->addWidget(ck, n - 1, 0);
    grid->addWidget(x, n - 1, 1);
    ck_[size_t(n)] = ck;
    x_[size_t(n)] = x;
  }
  slotScroll->setWidget(slotPage);
  pages_->addTab(slotScroll, QStringLiteral("主单设置"));
  // Tabs of the kind go in before the basic settings, which keeps the latter last.
  // btn_setsaveClick finds that page by count() - 1.
  addDesignTabs(pages_);

  auto* base = new QWidget;
  auto* form = new QGridLayout(base);
  edtTitle_ = new QLineEdit(base);
  edtTitle_->setObjectName(QStringLiteral("edt_mobtitle"));
  edtTitle_->setMaxLength(80);
  edtTitle_->setPlaceholderText(QStringLiteral("请输入模块名称"));
  edtClass_ = new QComboBox(base);
  edtClass_->setEditable(true);
  edtClass_->setObjectName(QStringLiteral("edt_mobclass"));
  edtBtn_ = new QLineEdit(base);
  edtBtn_->setObjectName(QStringLiteral("edt_mbtn"));
  edtBtn_->setMaxLength(80);
  edtBtn_->setPlaceholderText(QStringLiteral("请输入显示按钮名称"));
  edtUsers_ = new QListWidget(base);
  edtUsers_->setObjectName(QStringLiteral("edt_mobuser"));
  edtAdmin_ = new QComboBox(base);
  edtAdmin_->setEditable(true);
  edtAdmin_->setObjectName(QStringLiteral("edt_mobadmin"));
  form->addWidget(new QLabel(QStringLiteral("模块名称：")), 0, 0);
  form->addWidget(edtTitle_, 0, 1);
  form->addWidget(new QLabel(QStringLiteral("模块分类：")), 1, 0);
  form->addWidget(edtClass_, 1, 1);
  form->addWidget(new QLabel(QStringLiteral("显示按钮名称：")), 2, 0);
  form->addWidget(edtBtn_, 2, 1);
  form->addWidget(new QLabel(QStringLiteral("模块成员：")), 3, 0, Qt::AlignTop);
  form->addWidget(edtUsers_, 3, 1);
  form->addWidget(new QLabel(QStringLiteral("模块负责人：")), 4, 0);
  form->addWidget(edtAdmin_, 4, 1);
  pages_->addTab(base, QStringLiteral("基础设置"));
  auto* setSave = new QPushButton(QStringLiteral("保存设置"), pnlSet_);
  setSave->setObjectName(QStringLiteral("btn_setsave"));
  connect(setSave, &QPushButton::clicked, this, &ModuleEditorBase::btn_setsaveClick);
  setLay->addWidget(setSave);

  // The slot pop-up.
  QGridLayout* pl = nullptr;
  pop_ = EditorPopup(this, QStringLiteral("pnl_fpop"), QStringLiteral("lab_caption"), QStringLiteral("SpeedButton1"), 3,
                     &popCaption_, &pl);
  const char* names[4] = {"edt_left", "edt_top", "edt_width", "edt_height"};
  const char* labels[4] = {"左边距", "上边距", "宽度", "高度"};
  // Two fields share a row: i = 3 lands in row 2, with its label in column 2 and its box in column
  // 3.
  for (int i = 0; i < 4; ++i) {
    auto* sp = new QSpinBox(pop_);
    sp->setObjectName(QString::fromLatin1(names[i]));
    sp->setRange(i < 2 ? 0 : 1, 5000);  // a place anywhere in the bill area
    connect(sp, &QSpinBox::valueChanged, this, [this] { popupChanged(); });
    pl->addWidget(new QLabel(QString::fromUtf8(labels[i]), pop_), 1 + i / 2, (i % 2) * 2);
    pl->addWidget(sp, 1 + i / 2, (i % 2) * 2 + 1);
    popGeo_.push_back(sp);
  }
  ckHao_ = new QCheckBox(QStringLiteral("自动生成填充单号"), pop_);
  ckHao_->setObjectName(QStringLiteral("ck_fhao"));
  ckMore_ = new QCheckBox(QStringLiteral("开启组合便捷输入"), pop_);
  ckMore_->setObjectName(QStringLiteral("ck_ismoref"));
  moreList_ = new QListWidget(pop_);
  moreList_->setObjectName(QStringLiteral("cklist_moref"));
  pl->addWidget(ckHao_, 3, 0, 1, 4);
  pl->addWidget(ckMore_, 4, 0, 1, 4);
  pl->addWidget(moreList_, 5, 0, 1, 4);
  // "ishao" and "ismore" exclude each other.
  connect(ckHao_, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_ || !pop_->isVisible()) return;
    // Unticking the other box runs its handler too, which stores the flags by itself; the call
    // below then stores the same state again.
    if (on) ckMore_->setChecked(false);
    popupFlagsChanged();
  });
  connect(ckMore_, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_ || !pop_->isVisible()) return;
    if (on) ckHao_->setChecked(false);
    popupFlagsChanged();
  });
  // itemChanged also fires when code sets an item's flags or check state, so popupFlagsChanged has
  // to test filling_ while the list is being refilled.
  connect(moreList_, &QListWidget::itemChanged, this, [this] { popupFlagsChanged(); });
}

// ---- fields ----

QString ModuleEditorBase::fieldText(int n) const {
  // While memoShown_ is set the memo widgets hold only a placeholder, so the real text comes from
  // memoKeep_. startDesign fills that list by ascending slot number, so the index found here fits
  // only if memoSlots is in ascending order as well.
  if (memoShown_ && isMemoSlot(n)) {
    const auto i = std::find(kind_.memoSlots.begin(), kind_.memoSlots.end(), n) - kind_.memoSlots.begin();
    return memoKeep_.value(int(i));
  }
  if (auto* m = qobject_cast<QPlainTextEdit*>(edt_[size_t(n)])) {
    const QString t = m->toPlainText();
    // Each memo line is closed with CR LF, the last one included: "a\nb" becomes "a\r\nb\r\n". An
    // empty memo stays empty instead of turning into one blank line.
    if (t.isEmpty()) return t;
    QString out;
    for (const QString& line : t.split(QLatin1Char('\n'))) out += line + QStringLiteral("\r\n");
    return out;
  }
  return static_cast<QLineEdit*>(edt_[size_t(n)])->text();
}

// The inverse of fieldText: "a\r\nb\r\n" goes back to "a\nb". Just one trailing line break is
// removed, so blank lines typed at the end survive a round trip.
void ModuleEditorBase::setFieldText(int n, const QString& text) {
  if (auto* m = qobject_cast<QPlainTextEdit*>(edt_[size_t(n)])) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
    m->setPlainText(t);
  } else {
    static_cast<QLineEdit*>(edt_[size_t(n)])->setText(text);
  }
}

// Hidden slots are sent too, under their slot names. Going through fieldText keeps the memo
// placeholders of design mode out of the data.
QString ModuleEditorBase::BillHeaderData() const {
  Json j = Json::object();
  for (int n = 1; n <= kind_.slotCount; ++n) j[toStd(SlotName(n))] = toStd(fieldText(n));
  return dumpJsonQ(j);
}

QString ModuleEditorBase::slotCaption(int n) const { return lab_[size_t(n)]->text(); }

// Both signs are needed because they do not change together: the box is ticked before startDesign
// shows the panel, and unticked before endDesign hides it.
bool ModuleEditorBase::designMode() const { return pnlSet_->isVisible() || ckDesign_->isChecked(); }

// The size without the design panel: an editor 1280 wide with a visible panel of 300 counts as
// 980. Stored sizes use this value, so the next opening does not include the panel's width.
QSize ModuleEditorBase::editorSize() const {
  return QSize(width() - (pnlSet_->isVisible() ? pnlSet_->width() : 0), height());
}

// bill_'s parent is the scroll area's viewport, so this is the visible part and not the full size
// of the bill.
QRect ModuleEditorBase::billArea() const { return QRect(QPoint(0, 0), bill_->parentWidget()->size()); }

// An empty madmin_ matches nobody. It is filled by applyModule, so until a module has been applied
// only an account administrator passes.
bool ModuleEditorBase::isModuleAdmin() const {
  return sysmain && (sysmain->isAdmin() || (!madmin_.isEmpty() && sysmain->suser == madmin_));
}

// The panel, its label and its input follow one place.
void ModuleEditorBase::placeSlot(int n, const QRect& r) {
  // For slot 1 with width 250 and a label width of 80, the input starts at 80 and is 250 - 80 - 14
  // = 156 wide, and the star sits at 238 with width 12. The lower bound of 10 keeps the input's
  // width positive in a narrow panel.
  const int lw = kind_.labelWidth;
  const int star = n == 1 ? kStar : 0;
  pnl_[size_t(n)]->setGeometry(r);
  lab_[size_t(n)]->setGeometry(0, 0, lw, r.height());
  edt_[size_t(n)]->setGeometry(lw, 0, std::max(10, r.width() - lw - star), r.height());
  if (n == 1)
    if (auto* s = pnl_[1]->findChild<QLabel*>(QStringLiteral("lab_star")))
      s->setGeometry(r.width() - star + 2, 0, star - 2, r.height());
}

// ---- loading ----

QStringList ModuleEditorBase::loadParams() const {
  // Uses sysmain unchecked; both buildForm and showEvent test it before they request the module.
  return {QStringLiteral("s=Xmoban.getmob"), QStringLiteral("mjzb=") + sysmain->curmodule};
}

void ModuleEditorBase::requestModule() {
  // buildForm and showEvent can both ask for the module, and this lets just one request be open at
  // a time.
  if (loading_) return;
  loading_ = true;
  if (!PostModuleRequest(loadParams(), this, [this](const QString& r) { loadReply(r); })) {
    // Dropped as a repeat of the last request (the same module or bill
    // opened a moment ago): ask again once the client takes it.
    QTimer::singleShot(1100, this, [this] {
      // Must be cleared first, or requestModule would return at once. The timer is bound to this
      // dialog, so it does not fire after the dialog is gone.
      loading_ = false;
      requestModule();
    });
  }
}

void ModuleEditorBase::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The reply may have come before the first show, and the dialog can be shown again later; in
  // both cases the module is already applied.
  if (loaded_) return;
  setWindowTitle(mobtitle);
  if (width() < 100 || height() < 100)
    resize(setini ? setini->readInteger(section(), QStringLiteral("width"), 980) : 980,
           setini ? setini->readInteger(section(), QStringLiteral("height"), 680) : 680);
  // The cached module is applied at once, without a request or loading window. The test is
  // repeated here because editid or the cache may have changed since buildForm.
  const bool cached = sysmain && *kind_.unit.cacheId == sysmain->curmodule && !kind_.unit.cache->is_null();
  if (cached && (editid.isEmpty() || kind_.cacheEditedBills)) {
    billLoaded_ = true;
    applyModule(*kind_.unit.cache);
    finishLoading();
    return;
  }
  // Usually the request from buildForm is still open and only the wait is shown. A new one starts
  // when buildForm found a fitting cache that no longer serves.
  if (!loading_ && sysmain) requestModule();
  ShowLoadingForm(QStringLiteral("正在加载单据模板，请稍候…"));
  setWindowOpacity(0.0);  // hidden without leaving the modal loop
}

void ModuleEditorBase::loadReply(const QString& reply) {
  // The dialog may have been closed while the request ran, so this test must precede any use of
  // its members.
  if (!*kind_.unit.alive) return;
  const ApiReply checked = ApiReply::read(reply);
  if (const Json* data = checked.dataOrShow(this, ModuleReplyTexts())) {
    billLoaded_ = true;
    if (editid.isEmpty() || kind_.cacheEditedBills) {  // a reply carrying a bill is never cached
      *kind_.unit.cache = *data;
      *kind_.unit.cacheId = sysmain->curmodule;
    }
    applyModule(*data);
  }
  // Runs after a failed reply as well, so the window becomes visible with its built-in slots.
  // billLoaded_ then stays false, and save refuses an existing bill of a kind that does not cache
  // edited bills.
  finishLoading();
}

// Undoes what showEvent did for the wait. With loaded_ set, later show events change nothing.
void ModuleEditorBase::finishLoading() {
  loading_ = false;
  loaded_ = true;
  HideLoadingForm();
  setWindowOpacity(1.0);
  raise();
}

void ModuleEditorBase::applyModule(const Json& data) {
  const ModuleRecord rec = ModuleRecord::fromJson(data);
  // The default grid height, which ModuleWindowSize can replace through the pointer before it
  // reaches applyDetail.
  int gh = 150;
  resize(ModuleWindowSize(rec, setini, &gh));
  *kind_.unit.print = rec.templateText();
  layout_ = rec.layout();
  setUpdatesEnabled(false);
  // Ticking the boxes below fires their toggled handlers; with filling_ set they return before
  // touching the pop-up or the selection.
  filling_ = true;
  for (int n = 1; n <= kind_.slotCount; ++n) {
    QFrame* p = pnl_[size_t(n)];
    SlotLayout cur;
    cur.caption = lab_[size_t(n)]->text();
    // isHidden looks at the slot's own state. isVisible would be false for every slot while the
    // dialog itself is not yet shown.
    cur.visible = !p->isHidden();
    cur.place = p->geometry();
    cur.taborder = kind_.unit.builtInSlot(n).taborder;
    const SlotLayout s = layout_.header(SlotName(n), cur);
    placeSlot(n, s.place);
    p->setVisible(s.visible);
    lab_[size_t(n)]->setText(s.caption);
    ck_[size_t(n)]->setChecked(s.visible);
    x_[size_t(n)]->setText(s.caption);
    // Only a new bill gets a generated number; an existing bill keeps the one it was saved with.
    // Memo slots are left out.
    if (s.ishao && editid.isEmpty() && isLineSlot(n)) setFieldText(n, NewBillNumber(QString()));
  }
  // Tab order follows the layout's taborder.
  std::vector<std::pair<int, int>> tabs;
  // Pairs sort by taborder first and slot number second, so two slots with the same taborder are
  // visited by slot number: (1, 3) and (1, 2) put slot 2 first.
  for (int n = 1; n <= kind_.slotCount; ++n)
    tabs.push_back({layout_.header(SlotName(n), kind_.unit.builtInSlot(n)).taborder, n});
  std::stable_sort(tabs.begin(), tabs.end());
  for (size_t i = 1; i < tabs.size(); ++i) setTabOrder(edt_[size_t(tabs[i - 1].second)], edt_[size_t(tabs[i].second)]);
  applyDetail(rec, data, gh);
  filling_ = false;
  setUpdatesEnabled(true);
  mbtn_ = rec.buttonName();
  musers_ = rec.members();
  mclass_ = rec.category();
  madmin_ = rec.admin();
  setWindowTitle(rec.title());
  // Applies after the stored size: a module saved at width 700 still opens at 880.
  if (width() < 880) resize(880, height());
}

// ---- saving and printing ----

void ModuleEditorBase::btn_saveClick() { save(false); }

// The button's caption selects the action: with the preview text the bill is printed as it stands,
// otherwise it is saved first. The string must match exactly, so changing the caption elsewhere
// changes what a click does.
void ModuleEditorBase::btn_printClick() {
  if (btnPrint_->text() == QStringLiteral("预览打印")) {
    printBill(QStringLiteral("ShowPreview"));
    return;
  }
  save(true);
}

void ModuleEditorBase::save(bool print) {
  // Shared with the layout save, so a bill cannot be posted while btn_setsaveClick waits for its
  // reply, nor the other way round.
  if (saving_) return;
  // A bill that did not load would be saved without what it holds.
  if (!editid.isEmpty() && !kind_.cacheEditedBills && !billLoaded_) {
    ShowMessage(this, QStringLiteral("单据尚未加载完成，请稍后再保存"));
    return;
  }
  // This cast holds only while memoSlots does not contain slot 1, since buildForm would otherwise
  // put a QPlainTextEdit there.
  auto* f1 = static_cast<QLineEdit*>(edt_[1]);
  if (f1->text().trimmed().isEmpty()) {
    ShowMessage(this, QStringLiteral("这个是必填项，请不要空白"));
    f1->setFocus();
    return;
  }
  // Also rejects dates that fit the pattern but do not exist, such as 2018-02-30.
  if (!QDate::fromString(f1->text().trimmed(), QStringLiteral("yyyy-MM-dd")).isValid()) {
    // The date filters of the lists would miss it.
    ShowMessage(this, QStringLiteral("日期格式不正确，正确的日期格式是这样的：2018-08-18"));
    f1->setFocus();
    return;
  }
  // The kind's check comes before saving_ is set, so a refusal here leaves the editor ready for
  // another try.
  if (!checkDetail()) return;
  // An empty editid means a new bill, which selects the insert method and id 0.
  const bool isNew = editid.isEmpty();
  saving_ = true;
  // The flag is cleared by the reply only, so no second save can start
  // between the transport's end and the reply.
  QStringList p{isNew ? QString::fromLatin1(kind_.insertMethod) : QString::fromLatin1(kind_.updateMethod),
                QStringLiteral("id=") + (isNew ? QStringLiteral("0") : editid),
                QStringLiteral("isprint=") + (print ? QStringLiteral("yes") : QStringLiteral("no")),
                QStringLiteral("fjzb=") + sysmain->curmodule,
                QStringLiteral("fname=") + sysmain->sname,
                QStringLiteral("jdataf=") + BillHeaderData()};
  // The kind's own parameters follow the common ones.
  p << saveExtra();
  if (!PostModuleRequest(p, this, [this](const QString& r) { saveReply(r); }))
    saving_ = false;  // dropped as a repeat: no reply will clear it
}

void ModuleEditorBase::saveReply(const QString& reply) {
  if (!*kind_.unit.alive) return;
  // Cleared before the reply is judged, so a refused save can be repeated.
  saving_ = false;
  raise();
  const ApiReply checked = ApiReply::read(reply);
  const Json* data = checked.dataOrShow(this, ModuleReplyTexts());
  if (!data) return;
  // The two codes stand for a successful insert and a successful update. Another non-empty text is
  // shown to the user and the editor stays open with its data.
  const QString m = JsonValueAsText(data, "msg");
  const bool ok = m == QLatin1String("addok") || m == QLatin1String("editok");
  if (ok) {
    // Whether to print is read from the reply, not remembered from save. Printing comes before
    // accept because the dialog is still the owner passed to the print call.
    dirty_ = false;
    ShowMessage(this, QStringLiteral("保存成功"));
    // Only a saved bill prints.
    if (JsonValueAsText(data, "isprint") == QLatin1String("yes")) printBill(QStringLiteral("ShowPreview"));
    accept();
  } else if (!m.isEmpty()) {
    ShowMessage(this, m);
  }
}

// Prints what the fields hold at this moment, hidden slots included, with captions and texts in
// matching slot order. The same path serves preview and template design; mode tells them apart.
void ModuleEditorBase::printBill(const QString& mode) {
  QStringList caps, texts;
  for (int n = 1; n <= kind_.slotCount; ++n) {
    caps << lab_[size_t(n)]->text();
    texts << fieldText(n);
  }
  QString master, detail;
  // An error while the data is being assembled is shown here instead of escaping into the event
  // loop. A false result from detailPrintData ends the print without a message from this method.
  try {
    master = modprint::PrintMasterData(caps, texts);
    if (!detailPrintData(detail)) return;
  } catch (const std::exception& e) {
    ShowMessage(this, QString::fromUtf8(e.what()), QString(), MsgKind::Error);
    return;
  }
  modprint::RunSetInit(kind_.unit.library(), this, *kind_.unit.print, master, detail, kind_.unit.templateSaved, mode);
}

void ModuleEditorBase::btn_mobprintClick() {
  // Only opening the template designer needs administrator rights; printBill itself does not check
  // them.
  if (!isModuleAdmin()) {
    ShowMessage(this, kNotAdmin);
    return;
  }
  printBill(QStringLiteral("ShowDesign"));
}

// Closing with typed, unsaved bill data asks first.
void ModuleEditorBase::reject() {
  // The question is skipped while a save is running and while the save button is disabled, which
  // includes design mode.
  if (dirty_ && !saving_ && btnSave_->isEnabled() && isVisible()) {
    const CloseChoice c = AskUnsavedClose(this, QStringLiteral("单据已修改，是否保存？"));
    if (c == CloseChoice::Cancel) return;
    if (c == CloseChoice::Save) {
      // If save stops at one of its checks, the editor stays open, since QDialog::reject is not
      // reached on this path.
      save(false);  // the reply closes the editor once the bill is saved
      return;
    }
  }
  QDialog::reject();
}

// ---- quick input of header slots ----

void ModuleEditorBase::edt_f2ButtonClick(int slot) {
  // Quick input is off while slots are being arranged, and memo slots do not have it.
  if (designMode() || !isLineSlot(slot)) return;
  edt_[size_t(slot)]->setFocus();
  quick_->clearData();
  quick_->setFixedRows(1);
  quick_->setRowCount(1);
  // By default the grid has one column, the slot itself. With "ismore" set, the names joined by
  // "^" in "more" become the columns, so three names give three columns, and the whole string goes
  // out as xkey.
  QStringList names{SlotName(slot)};
  QString xkey = SlotName(slot);
  if (const Json* s = layout_.slotObject(SlotName(slot))) {
    const QString more = LayoutText(*s, "more", QString());
    if (LayoutFlag(*s, "ismore", false) && !more.trimmed().isEmpty()) {
      names = more.split(QLatin1Char('^'));
      xkey = more;
    }
  }
  quick_->setColCount(names.size());
  for (int i = 0; i < names.size(); ++i) {
    quick_->setColumnKey(i, names[i]);
    quick_->setCell(i, 0, layout_.caption(names[i]));
  }
  QFrame* p = pnl_[size_t(slot)];
  // Placed right below the slot, at least 300 wide and 120 high; in an editor 680 high it gets 680
  // / 3 = 226. The grid appears with its heading row only, and quickReply adds the rows.
  quick_->setGeometry(p->x(), p->geometry().bottom() + 1, std::max(300, p->width()), std::max(120, height() / 3));
  quick_->show();
  quick_->raise();
  PostApi(WithSession({QString::fromLatin1(kind_.quickMethod), QStringLiteral("xkey=") + xkey,
                       QStringLiteral("xlike=") + fieldText(slot), QStringLiteral("fjzb=") + sysmain->curmodule}),
          this, [this](const QString& r) { quickReply(r); });
}

void ModuleEditorBase::quickReply(const QString& reply) {
  if (!*kind_.unit.alive) return;
  const ApiReply checked = ApiReply::read(reply);
  const Json* data = checked.dataOrShow(this, ModuleReplyTexts());
  if (!data) return;
  // A reply without an "items" array leaves the grid with just its headings.
  auto it = data->find("items");
  if (it == data->end() || !it->is_array()) return;
  for (const Json& item : *it) {
    // Entries with no value in the first column are skipped, even if other columns have one.
    if (!item.is_object() || JsonValueAsText(item, toStd(quick_->columnKey(0))).isEmpty()) continue;
    const int row = quick_->appendGridRow();
    for (int k = 0; k < quick_->colCount(); ++k)
      quick_->setCell(k, row, JsonValueAsText(item, toStd(quick_->columnKey(k))));
  }
  FitStringGridColumns(quick_);
}

// Row 0 holds the headings, so a click there must not copy captions into the bill.
void ModuleEditorBase::sel_gridfClick(int row) {
  if (row < 1 || row >= quick_->rowCount()) return;
  int first = 0;
  for (int c = 0; c < quick_->colCount(); ++c) {
    // The column key leads back to the slot, so one click can fill several fields. Columns that do
    // not map to slots 2 to slotCount are ignored.
    const int n = SlotNumber(quick_->columnKey(c));
    if (n < 2 || n > kind_.slotCount) continue;  // the date is never filled
    setFieldText(n, quick_->cell(c, row));
    if (!first) first = n;
  }
  // The first slot filled gets the focus. markDirty is called by hand because setText does not
  // raise textEdited.
  if (first) {
    edt_[size_t(first)]->setFocus();
    markDirty();
  }
  quick_->hide();
}

// ---- design mode ----

void ModuleEditorBase::hidePopups() { pop_->hide(); }

void ModuleEditorBase::ck_designChange(bool on) {
  if (on && !isModuleAdmin()) {
    // Without the blocker, unticking the box would call this method again with false.
    QSignalBlocker b(ckDesign_);
    ckDesign_->setChecked(false);
    ShowMessage(this, kNotAdmin);
    return;
  }
  hidePopups();
  if (on) startDesign();
  else endDesign();
}

// Widens the window by the panel's width so the bill area keeps its room. The save button may
// already be disabled for another reason, so its state is remembered for endDesign.
void ModuleEditorBase::startDesign() {
  if (pnlSet_->isVisible()) return;
  resize(width() + pnlSet_->width(), height());
  pnlSet_->show();
  saveWasEnabled_ = btnSave_->isEnabled();
  btnSave_->setEnabled(false);
  // memoShown_ has to be false during the loop: fieldText must read the widgets, not the list that
  // is just being filled. It is set once every memo has been put aside.
  memoKeep_.clear();
  memoShown_ = false;
  // Starts at 2 because the date keeps its format hint as placeholder.
  for (int n = 2; n <= kind_.slotCount; ++n) {
    if (auto* le = qobject_cast<QLineEdit*>(edt_[size_t(n)])) {
      le->setPlaceholderText(kShortPlaceholder);
    } else {
      auto* m = static_cast<QPlainTextEdit*>(edt_[size_t(n)]);
      memoKeep_ << fieldText(n);  // the bill being typed keeps its memo
      filling_ = true;
      m->setPlainText(kLongPlaceholder);
      filling_ = false;
      m->setReadOnly(true);
    }
  }
  memoShown_ = true;
  edtTitle_->setText(mobtitle);
  edtBtn_->setText(mbtn_);
  edtClass_->clear();
  edtClass_->addItems(mobclasses);
  edtClass_->setCurrentText(mclass_);
  edtUsers_->clear();
  edtAdmin_->clear();
  const QStringList members = MemberNames(musers_);
  QStringList users = mobusers;
  for (const QString& u : members)  // members the account's list did not bring stay members
    if (!users.contains(u)) users << u;
  for (const QString& u : users) {
    // Members are ticked, and each name in the list is also offered as administrator.
    auto* it = new QListWidgetItem(u, edtUsers_);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(members.contains(u) ? Qt::Checked : Qt::Unchecked);
    edtAdmin_->addItem(u);
  }
  // The box is editable, so the current administrator is shown even if the name is not in the
  // list.
  edtAdmin_->setCurrentText(madmin_);
  designToggled(true);
}

void ModuleEditorBase::endDesign() {
  // Without this test a second call would shrink the window again and overwrite the memos with
  // kept text.
  if (!pnlSet_->isVisible()) return;
  resize(width() - pnlSet_->width(), height());
  pnlSet_->hide();
  btnSave_->setEnabled(saveWasEnabled_);
  if (QWidget::layout()) QWidget::layout()->activate();  // the bill area takes the panel's room at once
  memoShown_ = false;
  // Counts memo slots in ascending order, the order in which startDesign stored them; both loops
  // must stay in step.
  int memo = 0;
  for (int n = 1; n <= kind_.slotCount; ++n) {
    if (auto* le = qobject_cast<QLineEdit*>(edt_[size_t(n)])) {
      if (n > 1) le->setPlaceholderText(QString());
    } else {
      auto* m = static_cast<QPlainTextEdit*>(edt_[size_t(n)]);
      m->setReadOnly(false);
      filling_ = true;
      // The kept text has CR LF line ends from fieldText, and setFieldText converts them back.
      setFieldText(n, memoKeep_.value(memo++));
      filling_ = false;
    }
    pnl_[size_t(n)]->setFrameShape(QFrame::NoFrame);
    pnl_[size_t(n)]->setStyleSheet(QString());
  }
  designToggled(false);
}

// Hides the quick input grid in both modes, but marks the slot only in design mode.
void ModuleEditorBase::selectSlot(int slot) {
  quick_->hide();
  if (!designMode()) return;
  for (int n = 1; n <= kind_.slotCount; ++n) {
    QFrame* p = pnl_[size_t(n)];
    const bool sel = n == slot;
    p->setFrameShape(sel ? QFrame::Box : QFrame::NoFrame);
    // The style names the panel by its object name because QLabel is itself a QFrame; a plain
    // QFrame rule would colour the label as well.
    p->setStyleSheet(sel ? QStringLiteral("QFrame#%1{background:#FFFF00;}").arg(p->objectName()) : QString());
  }
}

// Loads the pop-up from the slot's present state. filling_ is set during this, or the first spin
// box to change would move the slot using the old values of the others.
void ModuleEditorBase::x_f1ButtonClick(int slot) {
  filling_ = true;
  popSlot_ = slot;
  pop_->setToolTip(SlotName(slot));
  popCaption_->setText(x_[size_t(slot)]->text());
  const QRect g = pnl_[size_t(slot)]->geometry();
  popGeo_[0]->setValue(g.left());
  popGeo_[1]->setValue(g.top());
  popGeo_[2]->setValue(g.width());
  popGeo_[3]->setValue(g.height());
  const bool date = slot == 1;
  // Number generation and quick input do not apply to the date, so their controls are disabled for
  // slot 1.
  for (QWidget* w : {static_cast<QWidget*>(ckHao_), static_cast<QWidget*>(ckMore_), static_cast<QWidget*>(moreList_)})
    w->setEnabled(!date);
  const Json* so = layout_.slotObject(SlotName(slot));
  if (date) {
    ckHao_->setChecked(false);
    ckMore_->setChecked(false);
  } else if (so) {
    ckMore_->setChecked(LayoutFlag(*so, "ismore", false));
    ckHao_->setChecked(LayoutFlag(*so, "ishao", false));
  }
  filling_ = false;
  selectSlot(slot);
  filling_ = true;
  // moreSlots_ runs parallel to the rows of moreList_, and popupFlagsChanged pairs them by index.
  // Both must be cleared and filled together.
  moreList_->clear();
  moreSlots_.clear();
  const QStringList more = so ? LayoutText(*so, "more", QString()).split(QLatin1Char('^')) : QStringList();
  for (int n = 2; n <= kind_.lastQuickSlot; ++n) {
    // The slot itself is not offered because popupFlagsChanged puts it first in "more" anyway.
    if (n == slot || !isLineSlot(n)) continue;
    auto* it = new QListWidgetItem(lab_[size_t(n)]->text(), moreList_);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(more.contains(SlotName(n)) ? Qt::Checked : Qt::Unchecked);
    moreSlots_ << SlotName(n);
  }
  filling_ = false;
  // The pop-up opens under the title field but is held inside the dialog: in a window of 980 by
  // 680 its left edge is at most 650 and its top at most 320.
  const QPoint below = x_[size_t(slot)]->mapTo(this, QPoint(0, x_[size_t(slot)]->height()));
  pop_->setGeometry(std::max(0, std::min(below.x(), width() - 330)), std::max(0, std::min(below.y(), height() - 360)),
                    330, 350);
  pop_->show();
  pop_->raise();
}

// Moves the slot as soon as a spin box changes. layout_ is not touched here and takes the geometry
// in btn_setsaveClick.
void ModuleEditorBase::popupChanged() {
  if (filling_ || !pop_->isVisible() || popSlot_ < 1) return;
  placeSlot(popSlot_, QRect(popGeo_[0]->value(), popGeo_[1]->value(), popGeo_[2]->value(), popGeo_[3]->value()));
}

// Written only into a slot the layout already has (a slot without object
// gets one at the first layout save).
void ModuleEditorBase::popupFlagsChanged() {
  // Slot 1 is excluded, so the date never receives these flags from here.
  if (filling_ || !pop_->isVisible() || popSlot_ < 2) return;
  if (!layout_.slotObject(SlotName(popSlot_))) return;
  Json& o = layout_.ensureSlot(SlotName(popSlot_));
  o["ishao"] = ckHao_->isChecked();
  o["ismore"] = ckMore_->isChecked();
  // The slot comes first, followed by the ticked ones, so its own value is the first column of the
  // quick input grid. The list is stored even when "ismore" is off; edt_f2ButtonClick looks at
  // both.
  QString more = SlotName(popSlot_);
  for (int i = 0; i < moreList_->count(); ++i)
    if (moreList_->item(i)->checkState() == Qt::Checked) more += QLatin1Char('^') + moreSlots_[i];
  o["more"] = toStd(more);
}

void ModuleEditorBase::btn_setsaveClick() {
  if (edtTitle_->text().trimmed().isEmpty()) {
    ShowMessage(this, QStringLiteral("请输入模块名称"));
    pages_->setCurrentIndex(pages_->count() - 1);
    edtTitle_->setFocus();
    return;
  }
  if (saving_) return;
  std::vector<QRect> rects;
  for (int n = 1; n <= kind_.slotCount; ++n) rects.push_back(pnl_[size_t(n)]->geometry());
  // The rectangles start at index 0 for slot 1, hence the + 1 when the order is turned into slot
  // numbers: order[0] = 4 gives slot 5 the taborder 1.
  const std::vector<int> order = TabOrderByPosition(rects);
  std::vector<int> tab(size_t(kind_.slotCount) + 1, 0);
  for (size_t i = 0; i < order.size(); ++i) tab[size_t(order[i] + 1)] = int(i) + 1;
  QStringList caps;
  for (int n = 1; n <= kind_.slotCount; ++n) caps << lab_[size_t(n)]->text();
  const QStringList unique = UniqueCaptions(caps);
  for (int n = 1; n <= kind_.slotCount; ++n) {
    Json& s = layout_.ensureSlot(SlotName(n));
    // An empty result for a slot means its label text is kept. The final caption goes back to the
    // label and the title field, so the form shows what is stored.
    QString cap = unique[n - 1];
    if (cap.isEmpty()) cap = lab_[size_t(n)]->text();
    lab_[size_t(n)]->setText(cap);
    x_[size_t(n)]->setText(cap);
    const QRect g = pnl_[size_t(n)]->geometry();
    s["name"] = toStd(SlotName(n));
    s["visible"] = !pnl_[size_t(n)]->isHidden();
    s["left"] = g.left();
    s["top"] = g.top();
    s["width"] = g.width();
    s["height"] = g.height();
    s["taborder"] = tab[size_t(n)];
    s["caption"] = toStd(cap);
  }
  // The kind adds its detail part now, because ms takes its copy of layout_ further down.
  writeDetailLayout();
  QStringList checked;
  for (int i = 0; i < edtUsers_->count(); ++i)
    if (edtUsers_->item(i)->checkState() == Qt::Checked) checked << edtUsers_->item(i)->text();
  ModuleSave ms;
  ms.title = edtTitle_->text();
  ms.category = edtClass_->currentText();
  ms.admin = edtAdmin_->currentText().trimmed();
  ms.buttonName = edtBtn_->text();
  ms.members = MemberListText(checked, ms.admin);
  ms.displayName = sysmain->sname;
  // The window without the design panel: what the editor opens with next.
  ms.area = editorSize();
  ms.gridHeight = gridHeight();
  ms.layout = layout_;
  saving_ = true;
  const bool posted = PostModuleRequest(
      UpdateMobParams(sysmain->curmodule, ms), this, [this, size = ms.area, gh = ms.gridHeight](const QString& reply) {
        // size and gh were captured when the request was posted, so resizing the window during the
        // wait does not alter what gets stored.
        if (!*kind_.unit.alive) return;
        saving_ = false;
        raise();
        const ApiReply checked = ApiReply::read(reply);
        const Json* data = checked.dataOrShow(this, ModuleReplyTexts());
        if (!data) return;
        // The size is kept once the service took the layout.
        if (size.width() >= 200 && size.height() >= 200) {
          StoreModuleWindowSize(setini, sysmain->curmodule, size);
          if (gh > 0 && setini) setini->writeInteger(section(), QStringLiteral("gmheight"), gh);
        }
        // The cached module still has the former layout and would otherwise be applied to the next
        // editor.
        kind_.unit.clearCache();
        mobsaved = QStringLiteral("1");
        ShowMessage(this, QString::fromUtf8(kind_.designSaved));
        if (kind_.closeAfterDesignSave) {
          dirty_ = false;  // the bill was not saved; the designer's save ends the editor as before
          accept();
        } else {
          // Unticking runs ck_designChange, which leaves design mode through endDesign and brings
          // the memo texts back.
          ckDesign_->setChecked(false);
        }
      });
  if (!posted) saving_ = false;  // dropped as a repeat: no reply will clear it
}

// ---- mouse: panels, grip ----

bool ModuleEditorBase::eventFilter(QObject* o, QEvent* e) {
  // Sizes are worked out from the press position and the size at that moment, in global
  // coordinates because the grip moves with the window. Neither side goes below 200, and the size
  // is stored on every move.
  if (o == grip_) {
    auto* me = dynamic_cast<QMouseEvent*>(e);
    if (me && e->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
      gripStart_ = me->globalPosition().toPoint();
      gripSize_ = size();
      return true;
    }
    if (me && e->type() == QEvent::MouseMove && (me->buttons() & Qt::LeftButton)) {
      const QPoint d = me->globalPosition().toPoint() - gripStart_;
      resize(std::max(200, gripSize_.width() + d.x()), std::max(200, gripSize_.height() + d.y()));
      if (sysmain) StoreModuleWindowSize(setini, sysmain->curmodule, editorSize());
      return true;
    }
    return false;
  }
  // Widgets without the property give 0, so their events fall through to the base class below.
  const int slot = o->property(kSlotProp).toInt();
  if (o == bill_ && e->type() == QEvent::MouseButtonPress) {
    quick_->hide();
    return false;
  }
  if (slot < 1 || slot > kind_.slotCount) return QDialog::eventFilter(o, e);
  // Entering a title field highlights its slot on the bill. Other events of that field are left
  // alone, since it carries a slot number but does not lie in the panel.
  if (e->type() == QEvent::FocusIn && qobject_cast<QLineEdit*>(o) == x_[size_t(slot)]) {
    selectSlot(slot);
    return false;
  }
  if (o == x_[size_t(slot)]) return false;
  auto* me = dynamic_cast<QMouseEvent*>(e);
  if (!me) return QDialog::eventFilter(o, e);
  QFrame* p = pnl_[size_t(slot)];
  // The event may come from the label or the input, so the position is converted to the panel's
  // own coordinates.
  const QPoint inPanel = p->mapFromGlobal(me->globalPosition().toPoint());
  if (e->type() == QEvent::MouseButtonPress) {
    selectSlot(slot);
    // Outside design mode the press goes on to the input as usual. In design mode it is consumed
    // below, so dragging does not place a text cursor.
    if (!designMode() || me->button() != Qt::LeftButton) return false;
    dragPanel_ = p;
    dragStart_ = me->globalPosition().toPoint();
    dragRect_ = p->geometry();
    // The bits 1, 2, 4 and 8 stand for left, right, top and bottom, so the top left corner gives
    // 5. Zero means the panel is moved, which is also the case for a press on the label or input.
    dragEdges_ = 0;
    if (o == p) {
      if (inPanel.x() < kEdge) dragEdges_ |= 1;
      if (inPanel.x() >= p->width() - kEdge) dragEdges_ |= 2;
      if (inPanel.y() < kEdge) dragEdges_ |= 4;
      if (inPanel.y() >= p->height() - kEdge) dragEdges_ |= 8;
    }
    return true;
  }
  if (e->type() == QEvent::MouseMove && designMode()) {
    if (o == p && !(me->buttons() & Qt::LeftButton)) {
      const bool l = inPanel.x() < kEdge, r = inPanel.x() >= p->width() - kEdge;
      const bool t = inPanel.y() < kEdge, b = inPanel.y() >= p->height() - kEdge;
      // Inside the edge zone the cursor shows the resize direction; in a panel 200 wide the right
      // zone is x = 190 to 199.
      Qt::CursorShape c = Qt::SizeAllCursor;
      if ((l && t) || (r && b)) c = Qt::SizeFDiagCursor;
      else if ((r && t) || (l && b)) c = Qt::SizeBDiagCursor;
      else if (l || r) c = Qt::SizeHorCursor;
      else if (t || b) c = Qt::SizeVerCursor;
      p->setCursor(c);
      return false;
    }
    if (dragPanel_ == p && me->buttons() == Qt::LeftButton) {
      // Worked out from the rectangle at the press plus the whole distance, not step by step, so a
      // drag beyond a limit and back returns to the right place.
      const QPoint d = me->globalPosition().toPoint() - dragStart_;
      QRect g = dragRect_;
      if (!dragEdges_) {
        g.translate(d);
      } else {
        // The opposite edge stays fixed and limits the drag. With left 100 and right 249, dragging
        // the left edge by 200 stops at 229, which leaves a width of 21 because QRect counts both
        // edge pixels.
        if (dragEdges_ & 1) g.setLeft(std::min(g.right() - 20, g.left() + d.x()));
        if (dragEdges_ & 2) g.setRight(std::max(g.left() + 20, g.right() + d.x()));
        if (dragEdges_ & 4) g.setTop(std::min(g.bottom() - 10, g.top() + d.y()));
        if (dragEdges_ & 8) g.setBottom(std::max(g.top() + 10, g.bottom() + d.y()));
      }
      placeSlot(slot, g);
      return true;
    }
  }
  // Ends the drag even if design mode was left meanwhile; the release is consumed only while
  // design mode is still on.
  if (e->type() == QEvent::MouseButtonRelease && dragPanel_) {
    dragPanel_ = nullptr;
    return designMode();
  }
  return QDialog::eventFilter(o, e);
}
