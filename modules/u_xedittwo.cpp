#include "u_xedittwo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "dialogs.h"
#include "grid_helpers.h"
#include "myxtitle.h"
#include "string_grid.h"
#include "u_data.h"
#include "u_xloading.h"
#include "xedittwo_logic.h"

using namespace modrec;

namespace xedittwo {
QString twomobcacheid;
Json twomobcache;
QString twomobprint;
bool edittwoalive = false;

modprint::UnitLibrary& PrintLibrary() {
  static modprint::UnitLibrary lib;
  return lib;
}

void ClearModuleCache() {
  twomobcacheid.clear();
  twomobcache = Json();
}

void TemplateSaved(const char* utf8) { modprint::StoreTemplate(utf8, twomobprint, ClearModuleCache); }

SlotLayout BuiltInSlot(int n) {
  SlotLayout s;
  s.caption = n == 1 ? QStringLiteral("自定义：") : QStringLiteral("自定义");
  s.visible = true;
  if (n == 1) {
    s.place = QRect(12, 8, 380, 40);
  } else if (n == 2) {
    s.place = QRect(400, 8, 380, 40);
  } else if (n <= 20) {
    const int k = n - 3;
    s.place = QRect(k % 2 ? 400 : 12, 8 + (1 + k / 2) * 44, 380, 40);
  } else {
    s.place = QRect(12, 8 + 10 * 44, 768, 60);
  }
  s.taborder = n;
  return s;
}
}  // namespace xedittwo

using namespace xedittwo;

namespace {
const char* kSlotProp = "moduleSlot";
const QString kNotAdmin = QStringLiteral("你不是该模块管理员，不能自定义设计模块，请联系您的账本管理员分配。");
constexpr int kLabelWidth = 110;

QString Section() { return ModuleSection(sysmain ? sysmain->curmodule : QString()); }
}  // namespace

Tf_xedittwo::Tf_xedittwo(QWidget* owner) : QDialog(owner) {
  edittwoalive = true;
  setObjectName(QStringLiteral("f_xedittwo"));
  setWindowTitle(QStringLiteral("开单"));
  mobsaved = QStringLiteral("0");
  buildForm();
  AttachMyxTitle(this, true);
  AddDropShadow(this);
  resize(setini ? setini->readInteger(Section(), QStringLiteral("width"), 980) : 980,
         setini ? setini->readInteger(Section(), QStringLiteral("height"), 680) : 680);
  if (!sysmain) return;
  if (!editid.isEmpty() || twomobcacheid != sysmain->curmodule || twomobcache.is_null()) requestModule();
}

Tf_xedittwo::~Tf_xedittwo() {
  edittwoalive = false;
  HideLoadingForm();
}

void Tf_xedittwo::buildForm() {
  auto* root = new QHBoxLayout(this);
  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("pnl_frm"));
  root->addWidget(body, 1);
  auto* left = new QVBoxLayout(body);
  left->setContentsMargins(0, 0, 0, 0);
  split_ = new QSplitter(Qt::Vertical, body);
  split_->setObjectName(QStringLiteral("spl_main"));
  left->addWidget(split_, 1);

  auto* scroll = new QScrollArea;
  main_ = new QWidget;
  main_->setObjectName(QStringLiteral("pnl_main"));
  main_->resize(800, 8 + 10 * 44 + 70);
  main_->installEventFilter(this);
  scroll->setWidget(main_);
  split_->addWidget(scroll);

  for (int n = 1; n <= kSlots; ++n) {
    const SlotLayout def = BuiltInSlot(n);
    auto* p = new QFrame(main_);
    p->setObjectName(QStringLiteral("pnl_f%1").arg(n));
    p->setGeometry(def.place);
    p->setToolTip(SlotName(n));
    p->setProperty(kSlotProp, n);
    auto* l = new QLabel(def.caption, p);
    l->setObjectName(QStringLiteral("lab_f%1").arg(n));
    l->setGeometry(0, 0, kLabelWidth, def.place.height());
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setProperty(kSlotProp, n);
    l->installEventFilter(this);
    QWidget* e;
    if (n == kSlots) {
      auto* m = new QPlainTextEdit(p);
      e = m;
    } else {
      auto* le = new QLineEdit(p);
      if (n == 1) {
        le->setMaxLength(10);
        le->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
        le->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        auto* star = new QLabel(QStringLiteral("*"), p);
        star->setStyleSheet(QStringLiteral("color:red"));
        star->setGeometry(def.place.width() - 12, 0, 12, def.place.height());
      } else {
        le->setMaxLength(150);
        QAction* a = le->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::TrailingPosition);
        a->setObjectName(QStringLiteral("btn_f%1").arg(n));
        a->setToolTip(QStringLiteral("请选择【科目】"));
        connect(a, &QAction::triggered, this, [this, n] { edt_f2ButtonClick(n); });
        connect(le, &QLineEdit::returnPressed, this, [this, n] { edt_f2ButtonClick(n); });
      }
      e = le;
    }
    e->setObjectName(QStringLiteral("edt_f%1").arg(n));
    e->setProperty(kSlotProp, n);
    e->installEventFilter(this);
    e->setGeometry(kLabelWidth, 0, def.place.width() - kLabelWidth - (n == 1 ? 14 : 0), def.place.height());
    pnl_[size_t(n)] = p;
    lab_[size_t(n)] = l;
    edt_[size_t(n)] = e;
  }
  self_ = new TStringGrid(main_);
  self_->setObjectName(QStringLiteral("sel_gridf"));
  self_->setSelectionBehavior(QAbstractItemView::SelectRows);
  self_->hide();
  connect(self_, &TStringGrid::cellClicked, this, [this](int, int row) { sel_gridfClick(row); });

  gridPanel_ = new QWidget;
  gridPanel_->setObjectName(QStringLiteral("pnl_grid"));
  auto* gl = new QVBoxLayout(gridPanel_);
  gl->setContentsMargins(0, 0, 0, 0);
  gm_ = new TStringGrid(gridPanel_);
  gm_->setObjectName(QStringLiteral("GM"));
  gm_->setFixedRows(1);
  gm_->setColCount(kCols);
  gm_->setRowCount(50);
  gm_->setDefaultColWidth(200);
  gm_->setEditable(true);
  gm_->setSelectionBehavior(QAbstractItemView::SelectItems);
  const char* titles[4] = {"Title1", "Title2", "Title3", "Title"};
  for (int c = 0; c < kCols; ++c) {
    gm_->setColumnWidth(c, 200);
    if (c < 4) {
      gm_->setCell(c, 0, QString::fromLatin1(titles[c]));
      gm_->setColumnKey(c, c == 3 ? QStringLiteral("txt1") : DetailSlotName(c + 1));
    }
  }
  gm_->installEventFilter(this);
  connect(gm_, &TStringGrid::cellEdited, this, &Tf_xedittwo::cellEdited);
  gl->addWidget(gm_);
  sel_ = new TStringGrid(gridPanel_);
  sel_->setObjectName(QStringLiteral("sel_grid"));
  sel_->setSelectionBehavior(QAbstractItemView::SelectRows);
  sel_->hide();
  connect(sel_, &TStringGrid::cellClicked, this, [this](int, int row) { sel_gridClick(row); });
  split_->addWidget(gridPanel_);
  split_->setStretchFactor(0, 1);
  split_->setSizes({500, 150});
  connect(split_, &QSplitter::splitterMoved, this, [this] {
    const int h = gridPanel_->height();
    if (h >= 30 && h <= height() - 30 && setini) {
      StoreModuleWindowSize(setini, sysmain->curmodule, size());
      setini->writeInteger(Section(), QStringLiteral("gmheight"), h);
    }
  });

  auto* bar = new QHBoxLayout;
  bar->setObjectName(QStringLiteral("pnl_bottom"));
  ckDesign_ = new QCheckBox(QStringLiteral("开启自定义模式"), body);
  ckDesign_->setObjectName(QStringLiteral("ck_design"));
  connect(ckDesign_, &QCheckBox::toggled, this, &Tf_xedittwo::ck_designChange);
  btnDesign_ = new QPushButton(QStringLiteral("设计打印模板"), body);
  btnDesign_->setObjectName(QStringLiteral("SpeedButton2"));
  btnSave_ = new QPushButton(QStringLiteral("保存"), body);
  btnSave_->setObjectName(QStringLiteral("btn_save"));
  btnPrint_ = new QPushButton(QStringLiteral("保存并打印"), body);
  btnPrint_->setObjectName(QStringLiteral("btn_print"));
  connect(btnSave_, &QPushButton::clicked, this, &Tf_xedittwo::btn_saveClick);
  connect(btnPrint_, &QPushButton::clicked, this, &Tf_xedittwo::btn_save1Click);
  connect(btnDesign_, &QPushButton::clicked, this, &Tf_xedittwo::SpeedButton2Click);
  bar->addWidget(ckDesign_);
  bar->addWidget(btnDesign_);
  bar->addStretch(1);
  bar->addWidget(btnSave_);
  bar->addWidget(btnPrint_);
  left->addLayout(bar);

  pnlSet_ = new QFrame(this);
  pnlSet_->setObjectName(QStringLiteral("pnl_set"));
  pnlSet_->setFixedWidth(340);
  pnlSet_->hide();
  root->addWidget(pnlSet_);
  buildDesignPanel();
}

void Tf_xedittwo::buildDesignPanel() {
  auto* setLay = new QVBoxLayout(pnlSet_);
  auto* title = new QLabel(QStringLiteral("自定义设置"), pnlSet_);
  title->setObjectName(QStringLiteral("Label1"));
  setLay->addWidget(title);
  pages_ = new QTabWidget(pnlSet_);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  setLay->addWidget(pages_, 1);

  // 主单设置 and 子单设置: a check box and a caption box per slot.
  for (int tab = 0; tab < 2; ++tab) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    for (int n = 1; n <= kSlots; ++n) {
      const QString name = tab == 0 ? SlotName(n) : DetailSlotName(n);
      auto* ck = new QCheckBox(name, page);
      ck->setObjectName(tab == 0 ? QStringLiteral("ck_f%1").arg(n) : QStringLiteral("ck_s%1").arg(n));
      ck->setToolTip(name);
      ck->setChecked(true);
      auto* x = new QLineEdit(page);
      x->setObjectName(tab == 0 ? QStringLiteral("x_f%1").arg(n) : QStringLiteral("x_s%1").arg(n));
      x->setToolTip(name);
      if (tab == 0) {
        x->setText(lab_[size_t(n)]->text());
        x->setProperty(kSlotProp, n);
        x->installEventFilter(this);
        QAction* a = x->addAction(QIcon::fromTheme(QStringLiteral("document-properties")), QLineEdit::TrailingPosition);
        a->setObjectName(QStringLiteral("xbtn_f%1").arg(n));
        connect(a, &QAction::triggered, this, [this, n] { x_f1ButtonClick(n); });
        connect(x, &QLineEdit::textEdited, this, [this, n](const QString& t) {
          if (designMode()) lab_[size_t(n)]->setText(t);
        });
        connect(ck, &QCheckBox::toggled, this, [this, n](bool on) {
          fPop_->hide();
          if (filling_ || !designMode()) return;
          selectSlot(n);
          pnl_[size_t(n)]->setVisible(on);
        });
        ck_[size_t(n)] = ck;
        x_[size_t(n)] = x;
      } else {
        QAction* a = x->addAction(QIcon::fromTheme(QStringLiteral("document-properties")), QLineEdit::TrailingPosition);
        a->setObjectName(QStringLiteral("xbtn_s%1").arg(n));
        connect(a, &QAction::triggered, this, [this, n] { x_s1ButtonClick(n); });
        connect(x, &QLineEdit::textEdited, this, [this, name](const QString& t) {
          const int c = gm_->findColumnByKey(name);
          if (designMode() && c >= 0) {
            gm_->setCell(c, 0, t);
            gm_->gridModel()->headerDataChanged(Qt::Horizontal, c, c);
          }
        });
        connect(ck, &QCheckBox::toggled, this, [this, name](bool on) {
          if (filling_) return;
          subPop_->hide();
          const int c = gm_->findColumnByKey(name);
          if (designMode() && c >= 0) gm_->setColumnVisible(c, on);
        });
        cks_[size_t(n)] = ck;
        xs_[size_t(n)] = x;
      }
      grid->addWidget(ck, n - 1, 0);
      grid->addWidget(x, n - 1, 1);
    }
    scroll->setWidget(page);
    pages_->addTab(scroll, tab == 0 ? QStringLiteral("主单设置") : QStringLiteral("子单设置"));
  }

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
  edtAdmin_->setObjectName(QStringLiteral("edt_mobadmin"));
  form->addWidget(new QLabel(QStringLiteral("模块名称：")), 0, 0);
  form->addWidget(edtTitle_, 0, 1);
  form->addWidget(new QLabel(QStringLiteral("模块分类：")), 1, 0);
  form->addWidget(edtClass_, 1, 1);
  form->addWidget(new QLabel(QStringLiteral("模块成员：")), 2, 0, Qt::AlignTop);
  form->addWidget(edtUsers_, 2, 1);
  form->addWidget(new QLabel(QStringLiteral("模块负责人：")), 3, 0);
  form->addWidget(edtAdmin_, 3, 1);
  form->addWidget(new QLabel(QStringLiteral("显示按钮名称：")), 4, 0);
  form->addWidget(edtBtn_, 4, 1);
  pages_->addTab(base, QStringLiteral("基础设置"));
  auto* setSave = new QPushButton(QStringLiteral("保存设置"), pnlSet_);
  setSave->setObjectName(QStringLiteral("btn_setsave"));
  connect(setSave, &QPushButton::clicked, this, &Tf_xedittwo::btn_setsaveClick);
  setLay->addWidget(setSave);

  // The slot pop-up.
  fPop_ = new QFrame(this);
  fPop_->setObjectName(QStringLiteral("pnl_fpop"));
  fPop_->setFrameShape(QFrame::Box);
  fPop_->setAutoFillBackground(true);
  fPop_->hide();
  auto* fl = new QGridLayout(fPop_);
  fCaption_ = new QLabel(fPop_);
  fCaption_->setObjectName(QStringLiteral("lab_caption"));
  auto* fClose = new QPushButton(QStringLiteral("X"), fPop_);
  fClose->setObjectName(QStringLiteral("SpeedButton1"));
  connect(fClose, &QPushButton::clicked, fPop_, &QWidget::hide);
  fl->addWidget(fCaption_, 0, 0, 1, 3);
  fl->addWidget(fClose, 0, 3);
  const char* geoNames[4] = {"edt_width", "edt_height", "edt_left", "edt_top"};
  const char* geoLabels[4] = {"宽度", "高度", "左边距", "上边距"};
  for (int i = 0; i < 4; ++i) {
    auto* sp = new QSpinBox(fPop_);
    sp->setObjectName(QString::fromLatin1(geoNames[i]));
    sp->setRange(i < 2 ? 1 : 0, i < 2 ? 1000 : 5000);  // a place anywhere in the bill area
    connect(sp, &QSpinBox::valueChanged, this, [this, i](int v) {
      if (filling_ || !fPop_->isVisible() || fSlot_ < 1) return;
      QFrame* p = pnl_[size_t(fSlot_)];
      QRect g = p->geometry();
      if (i == 0) g.setWidth(v);
      if (i == 1) g.setHeight(v);
      if (i == 2) g.moveLeft(v);
      if (i == 3) g.moveTop(v);
      p->setGeometry(g);
      edt_[size_t(fSlot_)]->setGeometry(kLabelWidth, 0, std::max(10, g.width() - kLabelWidth - (fSlot_ == 1 ? 14 : 0)), g.height());
      lab_[size_t(fSlot_)]->resize(kLabelWidth, g.height());
    });
    fl->addWidget(new QLabel(QString::fromUtf8(geoLabels[i]), fPop_), 1 + i / 2, (i % 2) * 2);
    fl->addWidget(sp, 1 + i / 2, (i % 2) * 2 + 1);
    fGeo_[size_t(i)] = sp;
  }
  ckMoref_ = new QCheckBox(QStringLiteral("开启组合便捷输入"), fPop_);
  ckMoref_->setObjectName(QStringLiteral("ck_ismoref"));
  moreList_ = new QListWidget(fPop_);
  moreList_->setObjectName(QStringLiteral("cklist_moref"));
  ckHao_ = new QCheckBox(QStringLiteral("自动生成填充单号"), fPop_);
  ckHao_->setObjectName(QStringLiteral("ck_fhao"));
  fl->addWidget(ckMoref_, 3, 0, 1, 4);
  fl->addWidget(moreList_, 4, 0, 1, 4);
  fl->addWidget(ckHao_, 5, 0, 1, 4);
  connect(ckMoref_, &QCheckBox::toggled, this, [this] { slotPopupChanged(); });
  connect(ckHao_, &QCheckBox::toggled, this, [this] { slotPopupChanged(); });
  connect(moreList_, &QListWidget::itemChanged, this, [this] { slotPopupChanged(); });

  // The column pop-up.
  subPop_ = new QFrame(this);
  subPop_->setObjectName(QStringLiteral("pnl_subpop"));
  subPop_->setFrameShape(QFrame::Box);
  subPop_->setAutoFillBackground(true);
  subPop_->hide();
  auto* pl = new QGridLayout(subPop_);
  subTitle_ = new QLabel(subPop_);
  subTitle_->setObjectName(QStringLiteral("lab_subtitle"));
  auto* close = new QPushButton(QStringLiteral("X"), subPop_);
  close->setObjectName(QStringLiteral("btn_subcolse"));
  connect(close, &QPushButton::clicked, subPop_, &QWidget::hide);
  pl->addWidget(subTitle_, 0, 0, 1, 4);
  pl->addWidget(close, 0, 4);
  subOrder_ = new QSpinBox(subPop_);
  subOrder_->setObjectName(QStringLiteral("edt_suborder"));
  subOrder_->setRange(0, 20);
  subWidth_ = new QSpinBox(subPop_);
  subWidth_->setObjectName(QStringLiteral("edt_subwidth"));
  subWidth_->setRange(1, 500);
  pl->addWidget(new QLabel(QStringLiteral("排序号")), 1, 0);
  pl->addWidget(subOrder_, 1, 1);
  pl->addWidget(new QLabel(QStringLiteral("列宽度")), 1, 2);
  pl->addWidget(subWidth_, 1, 3);
  subMore_ = new QCheckBox(QStringLiteral("开启组合便捷输入"), subPop_);
  subMore_->setObjectName(QStringLiteral("cklist_subck"));
  subSet_ = new QListWidget(subPop_);
  subSet_->setObjectName(QStringLiteral("cklist_subset"));
  subSet_->setMaximumHeight(90);
  pl->addWidget(subMore_, 2, 0, 1, 5);
  pl->addWidget(subSet_, 3, 0, 1, 5);
  subSum_ = new QCheckBox(QStringLiteral("开启自定义公式"), subPop_);
  subSum_->setObjectName(QStringLiteral("cklist_subsum"));
  pl->addWidget(subSum_, 4, 0, 1, 5);
  auto* tsum = new QLabel(subPop_);
  tsum->setObjectName(QStringLiteral("lab_tsum"));
  sub2_ = new QComboBox(subPop_);
  sub2_->setObjectName(QStringLiteral("com_sub2"));
  sub2_->addItems({QStringLiteral("加"), QStringLiteral("减"), QStringLiteral("乘"), QStringLiteral("除")});
  sub2_->setEditable(true);
  sub1_ = new QComboBox(subPop_);
  sub1_->setObjectName(QStringLiteral("com_sub1"));
  sub3_ = new QComboBox(subPop_);
  sub3_->setObjectName(QStringLiteral("com_sub3"));
  pl->addWidget(tsum, 5, 0);
  pl->addWidget(sub2_, 5, 1);
  pl->addWidget(sub1_, 5, 2);
  pl->addWidget(new QLabel(QStringLiteral("=")), 5, 3);
  pl->addWidget(sub3_, 5, 4);
  subHeji_ = new QCheckBox(QStringLiteral("开启该列自动求和"), subPop_);
  subHeji_->setObjectName(QStringLiteral("cklist_subheji"));
  heji_ = new QComboBox(subPop_);
  heji_->setObjectName(QStringLiteral("com_heji"));
  pl->addWidget(subHeji_, 6, 0, 1, 2);
  pl->addWidget(heji_, 6, 2, 1, 3);

  connect(subOrder_, &QSpinBox::valueChanged, this, [this](int v) {
    if (filling_ || !subPop_->isVisible()) return;
    if (popKey_ == QLatin1String("txt1")) {
      if (v != 0) {
        ShowMessage(this, QStringLiteral("第一列是[固定列]不能移动位置，其它列可以排序移动位置"));
        QSignalBlocker b(subOrder_);
        subOrder_->setValue(0);
      }
      return;
    }
    moveColumn(popKey_, v);
  });
  connect(subWidth_, &QSpinBox::valueChanged, this, [this](int v) {
    if (filling_ || !subPop_->isVisible()) return;
    const int c = gm_->findColumnByKey(popKey_);
    if (c >= 0) gm_->setColumnWidth(c, v);
  });
  for (QCheckBox* b : {subMore_, subSum_, subHeji_})
    connect(b, &QCheckBox::toggled, this, [this] { columnPopupChanged(); });
  for (QComboBox* b : {sub1_, sub2_, sub3_, heji_})
    connect(b, &QComboBox::currentTextChanged, this, [this] { columnPopupChanged(); });
  connect(subSet_, &QListWidget::itemChanged, this, [this] { columnPopupChanged(); });
}

// ---- fields and data ----

QString Tf_xedittwo::fieldText(int n) const {
  if (auto* m = qobject_cast<QPlainTextEdit*>(edt_[size_t(n)])) {
    const QString t = m->toPlainText();
    if (t.isEmpty()) return t;
    QString out;
    for (const QString& line : t.split(QLatin1Char('\n'))) out += line + QStringLiteral("\r\n");
    return out;
  }
  return static_cast<QLineEdit*>(edt_[size_t(n)])->text();
}

void Tf_xedittwo::setFieldText(int n, const QString& text) {
  if (auto* m = qobject_cast<QPlainTextEdit*>(edt_[size_t(n)])) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
    m->setPlainText(t);
  } else {
    static_cast<QLineEdit*>(edt_[size_t(n)])->setText(text);
  }
}

QString Tf_xedittwo::BillHeaderData() const {
  Json j = Json::object();
  for (int n = 1; n <= kSlots; ++n) j[toStd(SlotName(n))] = toStd(fieldText(n));
  return dumpJsonQ(j);
}

QString Tf_xedittwo::BillDetailRows() const { return dumpJsonQ(StringGridToJsonArray(gm_)); }

bool Tf_xedittwo::designMode() const { return pnlSet_->isVisible() || ckDesign_->isChecked(); }

bool Tf_xedittwo::isModuleAdmin() const {
  return sysmain && (sysmain->isAdmin() || (!madmin_.isEmpty() && sysmain->suser == madmin_));
}

// ---- loading ----

void Tf_xedittwo::requestModule() {
  if (loading_) return;
  loading_ = true;
  const bool edit = !editid.isEmpty();
  if (!PostModuleRequest(edit ? QStringList{QStringLiteral("s=Xdantwo.getdansitem"), QStringLiteral("fjzb=") + sysmain->curmodule,
                                            QStringLiteral("fno=") + editid, QStringLiteral("isedit=yes")}
                              : QStringList{QStringLiteral("s=Xmoban.getmob"), QStringLiteral("mjzb=") + sysmain->curmodule},
                         this, [this](const QString& r) { loadReply(r); })) {
    // Dropped as a repeat of the last request (the same bill opened a
    // moment ago): ask again once the client takes it.
    QTimer::singleShot(1100, this, [this] {
      loading_ = false;
      requestModule();
    });
  }
}

void Tf_xedittwo::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (loaded_) return;
  if (width() < 100 || height() < 100)
    resize(setini ? setini->readInteger(Section(), QStringLiteral("width"), 980) : 980,
           setini ? setini->readInteger(Section(), QStringLiteral("height"), 680) : 680);
  if (sysmain && editid.isEmpty() && twomobcacheid == sysmain->curmodule && !twomobcache.is_null()) {
    applyModule(twomobcache);
    finishLoading();
    return;
  }
  if (!loading_ && sysmain) requestModule();
  ShowLoadingForm(QStringLiteral("正在加载单据模板，请稍候…"));
  setWindowOpacity(0.0);  // hidden without leaving the modal loop
}

void Tf_xedittwo::loadReply(const QString& reply) {
  if (!edittwoalive) return;
  Json root;
  const Json* data = nullptr;
  QString msg;
  if (!ReadModuleReply(reply, root, data, msg)) {
    ShowMessage(this, msg);
  } else {
    if (editid.isEmpty()) {  // an edit reply carries a bill: never cached
      twomobcache = *data;
      twomobcacheid = sysmain->curmodule;
    }
    applyModule(*data);
  }
  finishLoading();
}

void Tf_xedittwo::finishLoading() {
  loading_ = false;
  loaded_ = true;
  HideLoadingForm();
  setWindowOpacity(1.0);
  raise();
}

void Tf_xedittwo::applyModule(const Json& data) {
  const ModuleRecord rec = ModuleRecord::fromJson(data);
  int gh = 150;
  resize(ModuleWindowSize(rec, setini, &gh));
  twomobprint = rec.templateText();
  layout_ = rec.layout();
  setUpdatesEnabled(false);
  filling_ = true;
  for (int n = 1; n <= kSlots; ++n) {
    QFrame* p = pnl_[size_t(n)];
    SlotLayout cur;
    cur.caption = lab_[size_t(n)]->text();
    cur.visible = !p->isHidden();
    cur.place = p->geometry();
    cur.taborder = BuiltInSlot(n).taborder;
    const SlotLayout s = layout_.header(SlotName(n), cur);
    p->setGeometry(s.place);
    p->setVisible(s.visible);
    lab_[size_t(n)]->setText(s.caption);
    lab_[size_t(n)]->resize(kLabelWidth, s.place.height());
    edt_[size_t(n)]->setGeometry(kLabelWidth, 0, std::max(10, s.place.width() - kLabelWidth - (n == 1 ? 14 : 0)),
                                 s.place.height());
    ck_[size_t(n)]->setChecked(s.visible);
    x_[size_t(n)]->setText(s.caption);
    if (s.ishao && editid.isEmpty() && IsLineSlot(n)) setFieldText(n, NewBillNumber(QString()));
  }
  std::vector<std::pair<int, int>> tabs;
  for (int n = 1; n <= kSlots; ++n) tabs.push_back({layout_.header(SlotName(n), BuiltInSlot(n)).taborder, n});
  std::stable_sort(tabs.begin(), tabs.end());
  for (size_t i = 1; i < tabs.size(); ++i) setTabOrder(edt_[size_t(tabs[i - 1].second)], edt_[size_t(tabs[i].second)]);

  // Detail columns: position p takes the first slot placed there.
  for (int p = 0; p < kCols; ++p) {
    for (int n = 1; n <= kCols; ++n) {
      const Json* o = layout_.slotObject(DetailSlotName(n));
      if (!o || LayoutInt(*o, "gorder", -1) != p) continue;
      gm_->setCell(p, 0, LayoutText(*o, "caption", QString()));
      gm_->setColumnKey(p, DetailSlotName(n));
      gm_->setColumnWidth(p, LayoutInt(*o, "width", 200));
      gm_->setColumnVisible(p, LayoutFlag(*o, "visible", false));
      break;
    }
    const QString key = gm_->columnKey(p);
    const int n = DetailSlotNumber(key);
    if (const Json* o = layout_.slotObject(key); o && n >= 1 && n <= kCols) {
      cks_[size_t(n)]->setChecked(LayoutFlag(*o, "visible", false));
      xs_[size_t(n)]->setText(LayoutText(*o, "caption", QString()));
    }
  }
  gm_->gridModel()->headerDataChanged(Qt::Horizontal, 0, kCols - 1);
  if (JsonValueAsText(data, "isedit") == QLatin1String("yes") && data.contains("items") && data["items"].is_array()) {
    const Json& items = data["items"];
    if (gm_->rowCount() < int(items.size()) + 1) gm_->setRowCount(int(items.size()) + 1);
    for (size_t i = 0; i < items.size(); ++i) {
      if (!items[i].is_object()) continue;
      for (int c = 0; c < kCols; ++c) {
        const QString key = gm_->columnKey(c);
        gm_->setCell(c, int(i) + 1, key.isEmpty() ? QString() : JsonValueAsText(items[i], toStd(key)));
      }
    }
  }
  filling_ = false;
  mbtn_ = rec.buttonName();
  musers_ = rec.members();
  mclass_ = rec.category();
  madmin_ = rec.admin();
  setWindowTitle(rec.title());
  setUpdatesEnabled(true);
  if (gh < 75) gh = 150;
  if (gh > height() - 100) gh = height() / 2;
  split_->setSizes({std::max(100, height() - gh - 60), gh});
  updateTotals();
}

// ---- grid: formulas, totals, quick input ----

void Tf_xedittwo::cellEdited(int col, int row) {
  if (filling_) return;
  const QString key = gm_->columnKey(col);
  QStringList cells;
  for (int c = 0; c < gm_->colCount(); ++c) cells << gm_->cell(c, row);
  if (const auto w = ColumnFormula(layout_, key, gm_->cell(col, row), cells)) gm_->setCell(w->column, row, w->text);
  if (const Json* o = layout_.slotObject(key); o && LayoutFlag(*o, "ismore", false)) gm_->setColumnCheckBox(col, false);
  updateTotals();
}

void Tf_xedittwo::updateTotals() {
  for (int c = 0; c < gm_->colCount(); ++c) {
    const int n = TotalTargetSlot(layout_, gm_->columnKey(c));
    if (n) setFieldText(n, StringGridColumnSum(gm_, c));
  }
}

void Tf_xedittwo::edt_f2ButtonClick(int slot) {
  if (designMode() || !IsLineSlot(slot)) return;
  const Json* s = layout_.slotObject(SlotName(slot));
  if (!s) return;
  edt_[size_t(slot)]->setFocus();
  QStringList names{SlotName(slot)};
  QString xkey = SlotName(slot);
  const QString more = LayoutText(*s, "more", QString());
  if (LayoutFlag(*s, "ismore", false) && !more.trimmed().isEmpty()) {
    names = more.split(QLatin1Char('^'));
    xkey = more;
  }
  self_->clearData();
  self_->setFixedRows(1);
  self_->setRowCount(1);
  self_->setColCount(names.size());
  for (int i = 0; i < names.size(); ++i) {
    self_->setColumnKey(i, names[i]);
    self_->setCell(i, 0, layout_.caption(names[i]));
  }
  QFrame* p = pnl_[size_t(slot)];
  self_->setGeometry(p->x(), p->geometry().bottom() + 1, std::max(300, p->width()), 200);
  self_->show();
  self_->raise();
  PostApi(WithSession({QStringLiteral("s=Xdantwo.getquitdanf"), QStringLiteral("xkey=") + xkey,
                       QStringLiteral("xlike=") + fieldText(slot), QStringLiteral("fjzb=") + sysmain->curmodule}),
          this, [this](const QString& r) { quickReply(self_, r); });
}

void Tf_xedittwo::quickReply(TStringGrid* list, const QString& reply) {
  if (!edittwoalive) return;
  raise();
  Json root;
  const Json* data = nullptr;
  QString msg;
  if (!ReadModuleReply(reply, root, data, msg)) {
    ShowMessage(this, msg);
    return;
  }
  auto it = data->find("items");
  if (it == data->end() || !it->is_array()) return;
  for (const Json& item : *it) {
    if (!item.is_object()) continue;
    const int row = list->appendGridRow();
    for (int k = 0; k < list->colCount(); ++k) list->setCell(k, row, JsonValueAsText(item, toStd(list->columnKey(k))));
  }
  FitStringGridColumns(list);
}

void Tf_xedittwo::sel_gridfClick(int row) {
  if (row < 1 || row >= self_->rowCount()) return;
  int first = 0;
  for (int c = 0; c < self_->colCount(); ++c) {
    const int n = SlotNumber(self_->columnKey(c));
    if (n < 2 || n > kSlots) continue;  // the date is never filled
    setFieldText(n, self_->cell(c, row));
    if (!first) first = n;
  }
  if (first) edt_[size_t(first)]->setFocus();
  self_->hide();
}

void Tf_xedittwo::gridQuickInput(int col, int row) {
  const Json* s = layout_.slotObject(gm_->columnKey(col));
  if (!s || !LayoutFlag(*s, "ismore", false) || row < 1) return;
  const QStringList names = LayoutText(*s, "more", gm_->columnKey(col)).split(QLatin1Char('^'), Qt::SkipEmptyParts);
  if (names.isEmpty()) return;
  const QRect cellRect = gm_->visualRect(gm_->model()->index(row - 1, col));
  const QPoint at = gm_->viewport()->mapTo(gridPanel_, cellRect.bottomLeft());
  sel_->setGeometry(at.x() + 4, at.y() + 4, 420, std::max(80, gridPanel_->height() / 2));
  selRow_ = row;
  sel_->clearData();
  sel_->setFixedRows(1);
  sel_->setRowCount(1);
  sel_->setColCount(names.size());
  for (int i = 0; i < names.size(); ++i) {
    sel_->setColumnKey(i, names[i]);
    sel_->setCell(i, 0, layout_.caption(names[i]));
  }
  sel_->show();
  sel_->raise();
  PostApi(WithSession({QStringLiteral("s=Xdantwo.getquitdans"), QStringLiteral("xkey=") + names.join(QLatin1Char('^')),
                       QStringLiteral("xlike=") + gm_->cell(col, row), QStringLiteral("fjzb=") + sysmain->curmodule}),
          this, [this](const QString& r) { quickReply(sel_, r); });
}

void Tf_xedittwo::sel_gridClick(int row) {
  int target = selRow_;
  if (target < 1 || target >= gm_->rowCount()) target = gm_->currentGridRow();
  if (row >= 1 && row < sel_->rowCount() && target >= 1) {
    filling_ = true;  // quick input computes no formula
    for (int c = 0; c < sel_->colCount(); ++c) {
      const QString key = sel_->columnKey(c);
      int g = gm_->findColumnByKey(key);
      if (g < 0)
        if (const Json* o = layout_.slotObject(key)) g = LayoutInt(*o, "gorder", 0);
      if (g >= 0 && g < gm_->colCount()) gm_->setCell(g, target, sel_->cell(c, row));
    }
    filling_ = false;
    updateTotals();
  }
  sel_->hide();
  gm_->setFocus();
}

// ---- saving and printing ----

void Tf_xedittwo::btn_saveClick() { save(false); }

void Tf_xedittwo::btn_save1Click() {
  if (btnPrint_->text() == QStringLiteral("预览打印")) {
    printBill(QStringLiteral("ShowPreview"));
    return;
  }
  save(true);
}

void Tf_xedittwo::save(bool print) {
  if (saving_) return;
  auto* f1 = static_cast<QLineEdit*>(edt_[1]);
  if (f1->text().trimmed().isEmpty()) {
    ShowMessage(this, QStringLiteral("这个是必填项，请不要空白"));
    f1->setFocus();
    return;
  }
  const int product = gm_->findColumnByKey(QStringLiteral("txt1"));
  for (int r = 1; r < gm_->rowCount(); ++r) {
    bool data = false;
    for (int c = 0; c < gm_->colCount() && !data; ++c) data = !gm_->cell(c, r).trimmed().isEmpty();
    if (!data) continue;
    if (product < 0) {
      ShowMessage(this, QStringLiteral("模板中缺少商品名称列，无法保存"));
      return;
    }
    if (gm_->cell(product, r).trimmed().isEmpty()) {
      if (gm_->columnWidth(product) < 30) gm_->setColumnWidth(product, 100);
      ShowMessage(this, QStringLiteral("当本行其它单元格有数据时，此处要填写，不能空白"));
      gm_->setColumnVisible(product, true);
      gm_->setCurrentCell(product, r);
      return;
    }
  }
  const bool isNew = editid.isEmpty();
  saving_ = true;
  const ApiProgress overlay = f_data ? f_data->overlayProgress() : ApiProgress();
  PostApiRequest(sysmain->apiurl, {},
                 WithSession({isNew ? QStringLiteral("s=Xdantwo.daninsert") : QStringLiteral("s=Xdantwo.danupdate"),
                              QStringLiteral("fjzb=") + sysmain->curmodule, QStringLiteral("fname=") + sysmain->sname,
                              QStringLiteral("isprint=") + (print ? QStringLiteral("yes") : QStringLiteral("no")),
                              QStringLiteral("jdataf=") + BillHeaderData(), QStringLiteral("jdatas=") + BillDetailRows(),
                              QStringLiteral("id=") + (isNew ? QStringLiteral("0") : editid)}),
                 [self = QPointer<Tf_xedittwo>(this), overlay](const QString& action) {
                   if (action == QLatin1String("end") && self) self->saving_ = false;
                   if (overlay) overlay(action);
                 },
                 this, [this](const QString& r) { saveReply(r); });
}

void Tf_xedittwo::saveReply(const QString& reply) {
  if (!edittwoalive) return;
  saving_ = false;
  raise();
  Json root;
  const Json* data = nullptr;
  QString msg;
  if (!ReadModuleReply(reply, root, data, msg)) {
    ShowMessage(this, msg);
    return;
  }
  const QString m = JsonValueAsText(data, "msg");
  if (m == QLatin1String("addok") || m == QLatin1String("editok")) {
    ShowMessage(this, QStringLiteral("保存成功"));
    setResult(QDialog::Accepted);
  } else if (!m.isEmpty()) {
    ShowMessage(this, m);
  }
  if (JsonValueAsText(data, "isprint") == QLatin1String("yes")) printBill(QStringLiteral("ShowPreview"));
  if (result() == QDialog::Accepted) accept();
}

void Tf_xedittwo::printBill(const QString& mode) {
  QStringList caps, texts;
  for (int n = 1; n <= kSlots; ++n) {
    caps << lab_[size_t(n)]->text();
    texts << fieldText(n);
  }
  QString master, detail;
  try {
    master = modprint::PrintMasterData(caps, texts);
    detail = PrintDetailRows(gm_);
  } catch (const std::exception& e) {
    ShowMessage(this, QString::fromUtf8(e.what()), QString(), MsgKind::Error);
    return;
  }
  if (detail.isEmpty()) {
    ShowMessage(this, QStringLiteral("至少填写一行明细数据，商品名称和数量不能为空的。"));
    return;
  }
  modprint::RunSetInit(PrintLibrary(), this, twomobprint, master, detail, &TemplateSaved, mode);
}

void Tf_xedittwo::SpeedButton2Click() {
  if (!isModuleAdmin()) {
    ShowMessage(this, kNotAdmin);
    return;
  }
  printBill(QStringLiteral("ShowDesign"));
}

// ---- design mode ----

void Tf_xedittwo::ck_designChange(bool on) {
  if (on && !isModuleAdmin()) {
    QSignalBlocker b(ckDesign_);
    ckDesign_->setChecked(false);
    ShowMessage(this, kNotAdmin);
    return;
  }
  subPop_->hide();
  fPop_->hide();
  if (on)
    startDesign();
  else
    endDesign();
}

void Tf_xedittwo::startDesign() {
  if (pnlSet_->isVisible()) return;
  resize(width() + pnlSet_->width(), height());
  pnlSet_->show();
  btnSave_->setEnabled(false);
  for (int n = 2; n < kSlots; ++n) static_cast<QLineEdit*>(edt_[size_t(n)])->setPlaceholderText(QStringLiteral("短文本组件"));
  setFieldText(kSlots, QStringLiteral("长文本组件"));
  edtTitle_->setText(mobtitle);
  edtBtn_->setText(mbtn_);
  edtClass_->clear();
  edtClass_->addItems(mobclasses);
  edtClass_->setCurrentText(mclass_);
  edtUsers_->clear();
  edtAdmin_->clear();
  const QStringList members = MemberNames(musers_);
  QStringList users = mobusers;
  for (const QString& u : members)  // members the hand-over did not list stay members
    if (!users.contains(u)) users << u;
  for (const QString& u : users) {
    auto* it = new QListWidgetItem(u, edtUsers_);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(members.contains(u) ? Qt::Checked : Qt::Unchecked);
    edtAdmin_->addItem(u);
  }
  edtAdmin_->setCurrentText(madmin_);
}

void Tf_xedittwo::endDesign() {
  if (!pnlSet_->isVisible()) return;
  resize(width() - pnlSet_->width(), height());
  pnlSet_->hide();
  btnSave_->setEnabled(true);
  for (int n = 2; n < kSlots; ++n) static_cast<QLineEdit*>(edt_[size_t(n)])->setPlaceholderText(QString());
  setFieldText(kSlots, QString());
  for (int n = 1; n <= kSlots; ++n) {
    pnl_[size_t(n)]->setFrameShape(QFrame::NoFrame);
    pnl_[size_t(n)]->setStyleSheet(QString());
  }
}

void Tf_xedittwo::selectSlot(int slot) {
  self_->hide();
  if (!designMode()) return;
  for (int n = 1; n <= kSlots; ++n) {
    QFrame* p = pnl_[size_t(n)];
    const bool sel = n == slot;
    p->setFrameShape(sel ? QFrame::Box : QFrame::NoFrame);
    p->setStyleSheet(sel ? QStringLiteral("QFrame#%1{background:#FFFF00;}").arg(p->objectName()) : QString());
  }
}

void Tf_xedittwo::x_f1ButtonClick(int slot) {
  filling_ = true;
  fSlot_ = slot;
  fPop_->setToolTip(SlotName(slot));
  fCaption_->setText(x_[size_t(slot)]->text());
  const QRect g = pnl_[size_t(slot)]->geometry();
  fGeo_[0]->setValue(g.width());
  fGeo_[1]->setValue(g.height());
  fGeo_[2]->setValue(g.left());
  fGeo_[3]->setValue(g.top());
  const Json* o = layout_.slotObject(SlotName(slot));
  const bool date = slot == 1;
  for (QWidget* w : {static_cast<QWidget*>(ckHao_), static_cast<QWidget*>(ckMoref_), static_cast<QWidget*>(moreList_)})
    w->setEnabled(!date);
  if (date) {
    ckHao_->setChecked(false);
    ckMoref_->setChecked(false);
  } else if (o) {
    ckMoref_->setChecked(LayoutFlag(*o, "ismore", false));
    ckHao_->setChecked(LayoutFlag(*o, "ishao", false));
  }
  filling_ = false;
  selectSlot(slot);
  filling_ = true;
  moreList_->clear();
  moreSlots_.clear();
  const QStringList more = o ? LayoutText(*o, "more", QString()).split(QLatin1Char('^')) : QStringList();
  for (int n = 2; n <= 20; ++n) {
    if (n == slot) continue;
    auto* it = new QListWidgetItem(lab_[size_t(n)]->text(), moreList_);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(more.contains(SlotName(n)) ? Qt::Checked : Qt::Unchecked);
    moreSlots_ << SlotName(n);
  }
  filling_ = false;
  const QPoint below = x_[size_t(slot)]->mapTo(this, QPoint(0, x_[size_t(slot)]->height()));
  fPop_->setGeometry(std::max(0, std::min(below.x(), width() - 330)), std::min(below.y(), height() - 360), 330, 350);
  fPop_->show();
  fPop_->raise();
}

// Written only into a slot the layout already has (a slot without object
// gets one at the first layout save).
void Tf_xedittwo::slotPopupChanged() {
  if (filling_ || !fPop_->isVisible() || fSlot_ < 2) return;
  if (!layout_.slotObject(SlotName(fSlot_))) return;
  Json& o = layout_.ensureSlot(SlotName(fSlot_));
  o["ishao"] = ckHao_->isChecked();
  o["ismore"] = ckMoref_->isChecked();
  QString more = SlotName(fSlot_);
  for (int i = 0; i < moreList_->count(); ++i)
    if (moreList_->item(i)->checkState() == Qt::Checked) more += QLatin1Char('^') + moreSlots_[i];
  o["more"] = toStd(more);
}

Json* Tf_xedittwo::popSlotObject() {
  return layout_.slotObject(popKey_) ? &layout_.ensureSlot(popKey_) : nullptr;
}

void Tf_xedittwo::x_s1ButtonClick(int n) {
  filling_ = true;
  popKey_ = DetailSlotName(n);
  subPop_->setToolTip(popKey_);
  subTitle_->setText(xs_[size_t(n)]->text());
  subPop_->findChild<QLabel*>(QStringLiteral("lab_tsum"))->setText(xs_[size_t(n)]->text());
  subOrder_->setMinimum(popKey_ == QLatin1String("txt1") ? 0 : 1);
  const int col = gm_->findColumnByKey(popKey_);
  if (col >= 0) {
    subOrder_->setValue(col);
    subWidth_->setValue(gm_->columnWidth(col));
  }
  const Json* o = layout_.slotObject(popKey_);
  subSet_->clear();
  sub1_->clear();
  sub3_->clear();
  subKeys_.clear();
  for (int c = 0; c < gm_->colCount(); ++c) {
    if (c == col) continue;
    subKeys_ << gm_->columnKey(c);
    auto* it = new QListWidgetItem(gm_->columnTitle(c), subSet_);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
    sub1_->addItem(gm_->columnTitle(c));
    sub3_->addItem(gm_->columnTitle(c));
  }
  heji_->clear();
  hejiKeys_ = QStringList{QStringLiteral("0")};
  heji_->addItem(QStringLiteral("选择求和显示位置"));
  for (int s = 2; s <= 20; ++s) {
    hejiKeys_ << SlotName(s);
    heji_->addItem(lab_[size_t(s)]->text());
  }
  if (o) {
    subMore_->setChecked(LayoutFlag(*o, "ismore", false));
    heji_->setCurrentIndex(std::max(0, int(hejiKeys_.indexOf(LayoutText(*o, "heji", QStringLiteral("0"))))));
    const int i1 = subKeys_.indexOf(LayoutText(*o, "sum1", QString()));
    const int i3 = subKeys_.indexOf(LayoutText(*o, "sum3", QString()));
    if (i1 >= 0) sub1_->setCurrentIndex(i1);
    if (i3 >= 0) sub3_->setCurrentIndex(i3);
    sub2_->setCurrentText(LayoutText(*o, "sum2", QStringLiteral("*")));
    subSum_->setChecked(LayoutFlag(*o, "issum", false));
    subHeji_->setChecked(LayoutFlag(*o, "isheji", false));
    const QStringList more = LayoutText(*o, "more", QString()).split(QLatin1Char('^'));
    for (int i = 0; i < subKeys_.size(); ++i)
      if (more.contains(subKeys_[i])) subSet_->item(i)->setCheckState(Qt::Checked);
  }
  filling_ = false;
  const QPoint below = xs_[size_t(n)]->mapTo(this, QPoint(0, xs_[size_t(n)]->height()));
  subPop_->setGeometry(std::max(0, std::min(below.x(), width() - 400)), std::min(below.y(), height() - 330), 400, 320);
  subPop_->show();
  subPop_->raise();
}

void Tf_xedittwo::columnPopupChanged() {
  if (filling_ || !subPop_->isVisible()) return;
  Json* o = popSlotObject();
  if (!o) return;
  (*o)["ismore"] = subMore_->isChecked();
  QString more = popKey_;
  for (int i = 0; i < subSet_->count(); ++i)
    if (subSet_->item(i)->checkState() == Qt::Checked) more += QLatin1Char('^') + subKeys_[i];
  (*o)["more"] = toStd(more);
  (*o)["issum"] = subSum_->isChecked();
  (*o)["isheji"] = subHeji_->isChecked();
  (*o)["sum2"] = toStd(sub2_->currentText());
  const int h = heji_->currentIndex();
  (*o)["heji"] = toStd(h >= 0 && h < hejiKeys_.size() ? hejiKeys_[h] : QStringLiteral("0"));
  if (sender() == sub1_ || sender() == sub3_) {
    if (sub1_->currentText() == sub3_->currentText()) {
      ShowMessage(this, QStringLiteral("计算结果列不能和参与计算的列重复,请重新选择"));
      return;
    }
  }
  const int i1 = sub1_->currentIndex(), i3 = sub3_->currentIndex();
  if (sub1_->currentText() != sub3_->currentText()) {
    if (i1 >= 0 && i1 < subKeys_.size()) (*o)["sum1"] = toStd(subKeys_[i1]);
    if (i3 >= 0 && i3 < subKeys_.size()) (*o)["sum3"] = toStd(subKeys_[i3]);
  }
}

void Tf_xedittwo::moveColumn(const QString& key, int to) {
  const int from = gm_->findColumnByKey(key);
  if (from < 0 || to < 1 || to >= gm_->colCount() || to == from) return;
  struct Col {
    QStringList cells;
    QString key;
    int width;
    bool visible;
  };
  std::vector<Col> cols;
  for (int c = 0; c < gm_->colCount(); ++c) {
    Col col{{}, gm_->columnKey(c), gm_->columnWidth(c), gm_->columnVisible(c)};
    for (int r = 0; r < gm_->rowCount(); ++r) col.cells << gm_->cell(c, r);
    cols.push_back(col);
  }
  Col moved = cols[size_t(from)];
  cols.erase(cols.begin() + from);
  cols.insert(cols.begin() + to, moved);
  for (int c = 0; c < int(cols.size()); ++c) {
    gm_->setColumnKey(c, cols[size_t(c)].key);
    for (int r = 0; r < gm_->rowCount(); ++r) gm_->setCell(c, r, cols[size_t(c)].cells[r]);
    gm_->setColumnWidth(c, cols[size_t(c)].width);
    gm_->setColumnVisible(c, cols[size_t(c)].visible);
  }
  gm_->gridModel()->headerDataChanged(Qt::Horizontal, 0, gm_->colCount() - 1);
}

void Tf_xedittwo::btn_setsaveClick() {
  if (edtTitle_->text().trimmed().isEmpty()) {
    ShowMessage(this, QStringLiteral("请输入模块名称"));
    pages_->setCurrentIndex(2);
    edtTitle_->setFocus();
    return;
  }
  if (saving_) return;
  std::vector<QRect> rects;
  for (int n = 1; n <= kSlots; ++n) rects.push_back(pnl_[size_t(n)]->geometry());
  const std::vector<int> order = TabOrderByPosition(rects);
  std::vector<int> tab(kSlots + 1, 0);
  for (size_t i = 0; i < order.size(); ++i) tab[size_t(order[i] + 1)] = int(i) + 1;
  QStringList caps;
  for (int n = 1; n <= kSlots; ++n) caps << lab_[size_t(n)]->text();
  const QStringList unique = UniqueCaptions(caps);
  for (int n = 1; n <= kSlots; ++n) {
    Json& s = layout_.ensureSlot(SlotName(n));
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
  QStringList titles;
  for (int c = 0; c < gm_->colCount(); ++c) titles << gm_->columnTitle(c);
  const QStringList uniqueTitles = UniqueCaptions(titles);
  for (int c = 0; c < gm_->colCount(); ++c) {
    const QString key = gm_->columnKey(c);
    if (!layout_.slotObject(key)) continue;  // only columns the module placed
    Json& s = layout_.ensureSlot(key);
    const QString cap = uniqueTitles[c].isEmpty() ? titles[c] : uniqueTitles[c];
    gm_->setCell(c, 0, cap);
    s["caption"] = toStd(cap);
    s["visible"] = gm_->columnVisible(c);
    s["width"] = gm_->columnWidth(c);
    s["gorder"] = c;
    s["name"] = toStd(key);
  }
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
  QWidget* body = findChild<QWidget*>(QStringLiteral("pnl_frm"));
  ms.area = body->size();
  ms.gridHeight = gridPanel_->height();
  ms.layout = layout_;
  saving_ = true;
  if (width() >= 200 && height() >= 200 && setini) {
    StoreModuleWindowSize(setini, sysmain->curmodule, size());
    setini->writeInteger(Section(), QStringLiteral("gmheight"), gridPanel_->height());
  }
  const bool posted = PostModuleRequest(UpdateMobParams(sysmain->curmodule, ms), this, [this](const QString& reply) {
    if (!edittwoalive) return;
    saving_ = false;
    raise();
    Json root;
    const Json* data = nullptr;
    QString msg;
    if (!ReadModuleReply(reply, root, data, msg)) {
      ShowMessage(this, msg);
      return;
    }
    ClearModuleCache();
    mobsaved = QStringLiteral("1");
    ShowMessage(this, QStringLiteral("保存成功"));
    ckDesign_->setChecked(false);
  });
  if (!posted) saving_ = false;  // dropped as a repeat: no reply will clear it
}

bool Tf_xedittwo::eventFilter(QObject* o, QEvent* e) {
  if (o == main_ && e->type() == QEvent::MouseButtonPress) {
    self_->hide();
    return false;
  }
  if (o == gm_ && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      gridQuickInput(gm_->currentGridCol(), gm_->currentGridRow());
      return true;  // Enter never moves the cursor
    }
  }
  const int slot = o->property(kSlotProp).toInt();
  if (slot >= 1 && slot <= kSlots) {
    if (e->type() == QEvent::MouseButtonPress || (e->type() == QEvent::FocusIn && o == x_[size_t(slot)]))
      selectSlot(slot);
  }
  return QDialog::eventFilter(o, e);
}
