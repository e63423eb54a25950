#include "u_xeditone.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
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

using namespace modrec;

namespace xeditone {
QString mobcacheid;
Json mobcache;
QString mobprint;
bool editonealive = false;

modprint::UnitLibrary& PrintLibrary() {
  static modprint::UnitLibrary lib;
  return lib;
}

void ClearModuleCache() {
  mobcacheid.clear();
  mobcache = Json();
}

void TemplateSaved(const char* utf8) { modprint::StoreTemplate(utf8, mobprint, ClearModuleCache); }

SlotLayout BuiltInSlot(int n) {
  struct P { int l, t, w, h, tab; };
  static const P places[kOneTableSlots + 1] = {
      {0, 0, 0, 0, 0},        {12, 8, 380, 40, 26},   {400, 12, 380, 40, 1},  {8, 61, 380, 40, 2},
      {400, 61, 380, 40, 3},  {8, 104, 380, 40, 4},   {400, 104, 380, 40, 5}, {8, 152, 380, 40, 6},
      {400, 152, 380, 40, 7}, {8, 200, 380, 40, 8},   {401, 200, 380, 40, 9}, {8, 248, 380, 40, 10},
      {401, 248, 380, 40, 11}, {8, 296, 380, 40, 12}, {401, 296, 380, 40, 13}, {8, 344, 380, 40, 14},
      {400, 344, 380, 40, 15}, {8, 392, 380, 40, 16}, {401, 392, 380, 40, 17}, {8, 440, 380, 40, 18},
      {401, 440, 380, 40, 19}, {8, 637, 776, 80, 24}, {401, 488, 380, 40, 21}, {8, 536, 380, 40, 22},
      {400, 536, 380, 40, 23}, {8, 488, 380, 40, 20}, {12, 584, 380, 40, 0},  {408, 584, 380, 40, 27},
      {12, 724, 769, 80, 25}};
  const P& p = places[n];
  SlotLayout s;
  s.caption = n == 26 ? QStringLiteral("自定义：") : QStringLiteral("自定义");
  s.visible = true;
  s.place = QRect(p.l, p.t, p.w, p.h);
  s.taborder = p.tab;
  return s;
}
}  // namespace xeditone

using namespace xeditone;

namespace {
const char* kSlotProp = "moduleSlot";
const QString kShortPlaceholder = QStringLiteral("短文本组件");
const QString kLongPlaceholder = QStringLiteral("长文本组件");
const QString kNotAdmin = QStringLiteral("你不是该模块管理员，不能自定义设计模块，请联系您的账本管理员分配。");
constexpr int kEdge = 10;
}  // namespace

Tf_xeditone::Tf_xeditone(QWidget* owner) : QDialog(owner) {
  editonealive = true;
  setObjectName(QStringLiteral("f_xeditone"));
  setWindowTitle(QStringLiteral("开单"));
  mobsaved = QStringLiteral("0");
  buildForm();
  AttachMyxTitle(this, true);
  AddDropShadow(this);
  const QString sec = ModuleSection(sysmain ? sysmain->curmodule : QString());
  resize(setini ? setini->readInteger(sec, QStringLiteral("width"), 980) : 980,
         setini ? setini->readInteger(sec, QStringLiteral("height"), 680) : 680);
  if (sysmain && (mobcacheid != sysmain->curmodule || mobcache.is_null())) requestModule();
}

Tf_xeditone::~Tf_xeditone() {
  editonealive = false;
  HideLoadingForm();
}

void Tf_xeditone::buildForm() {
  auto* root = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  root->addLayout(left, 1);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(false);
  bill_ = new QWidget;
  bill_->setObjectName(QStringLiteral("pnl_bill"));
  bill_->resize(800, 820);
  bill_->installEventFilter(this);
  scroll->setWidget(bill_);
  left->addWidget(scroll, 1);

  for (int n = 1; n <= kSlots; ++n) {
    const SlotLayout def = BuiltInSlot(n);
    auto* p = new QFrame(bill_);
    p->setObjectName(QStringLiteral("pnl_f%1").arg(n));
    p->setGeometry(def.place);
    p->setProperty(kSlotProp, n);
    p->setMouseTracking(true);
    p->installEventFilter(this);
    auto* l = new QLabel(def.caption, p);
    l->setObjectName(QStringLiteral("lab_f%1").arg(n));
    l->setGeometry(0, 0, 120, def.place.height());
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setProperty(kSlotProp, n);
    l->installEventFilter(this);
    QWidget* e;
    if (IsMemoSlot(n)) {
      auto* m = new QPlainTextEdit(p);
      e = m;
    } else {
      auto* le = new QLineEdit(p);
      if (n == 1) {
        le->setMaxLength(10);
        le->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
        le->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        l->setText(def.caption);
      } else {
        le->setMaxLength(150);
        QAction* a = le->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::TrailingPosition);
        a->setObjectName(QStringLiteral("btn_f%1").arg(n));
        connect(a, &QAction::triggered, this, [this, n] { edt_f2ButtonClick(n); });
        connect(le, &QLineEdit::returnPressed, this, [this, n] { edt_f2ButtonClick(n); });
      }
      e = le;
    }
    e->setObjectName(QStringLiteral("edt_f%1").arg(n));
    e->setProperty(kSlotProp, n);
    e->installEventFilter(this);
    e->setGeometry(120, 0, def.place.width() - 120, def.place.height());
    pnl_[size_t(n)] = p;
    lab_[size_t(n)] = l;
    edt_[size_t(n)] = e;
  }

  quick_ = new TStringGrid(bill_);
  quick_->setObjectName(QStringLiteral("sel_gridf"));
  quick_->hide();
  connect(quick_, &TStringGrid::cellClicked, this, [this](int, int row) { sel_gridfClick(row); });

  auto* bar = new QHBoxLayout;
  ckDesign_ = new QCheckBox(QStringLiteral("开启自定义模式"), this);
  ckDesign_->setObjectName(QStringLiteral("ck_design"));
  connect(ckDesign_, &QCheckBox::toggled, this, &Tf_xeditone::ck_designChange);
  btnMobPrint_ = new QPushButton(QStringLiteral("设计打印模板"), this);
  btnMobPrint_->setObjectName(QStringLiteral("btn_mobprint"));
  btnSave_ = new QPushButton(QStringLiteral("保存"), this);
  btnSave_->setObjectName(QStringLiteral("btn_save"));
  btnPrint_ = new QPushButton(QStringLiteral("保存并打印"), this);
  btnPrint_->setObjectName(QStringLiteral("btn_print"));
  connect(btnSave_, &QPushButton::clicked, this, &Tf_xeditone::btn_saveClick);
  connect(btnPrint_, &QPushButton::clicked, this, &Tf_xeditone::btn_printClick);
  connect(btnMobPrint_, &QPushButton::clicked, this, &Tf_xeditone::btn_mobprintClick);
  bar->addWidget(ckDesign_);
  bar->addWidget(btnMobPrint_);
  bar->addStretch(1);
  bar->addWidget(btnSave_);
  bar->addWidget(btnPrint_);
  grip_ = new QLabel(QStringLiteral("◢"), this);
  grip_->setObjectName(QStringLiteral("Image4"));
  grip_->setCursor(Qt::SizeFDiagCursor);
  grip_->installEventFilter(this);
  bar->addWidget(grip_, 0, Qt::AlignBottom);
  left->addLayout(bar);

  // Design side.
  pnlSet_ = new QFrame(this);
  pnlSet_->setObjectName(QStringLiteral("pnl_set"));
  pnlSet_->setFixedWidth(330);
  pnlSet_->hide();
  root->addWidget(pnlSet_);
  auto* setLay = new QVBoxLayout(pnlSet_);
  pages_ = new QTabWidget(pnlSet_);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  setLay->addWidget(pages_, 1);
  auto* slotScroll = new QScrollArea;
  slotScroll->setWidgetResizable(true);
  auto* slotPage = new QWidget;
  auto* grid = new QGridLayout(slotPage);
  for (int n = 1; n <= kSlots; ++n) {
    auto* ck = new QCheckBox(QStringLiteral("f%1").arg(n), slotPage);
    ck->setObjectName(QStringLiteral("ck_f%1").arg(n));
    ck->setChecked(true);
    auto* x = new QLineEdit(slotPage);
    x->setObjectName(QStringLiteral("x_f%1").arg(n));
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
  auto* base = new QWidget;
  auto* form = new QGridLayout(base);
  edtTitle_ = new QLineEdit(base);
  edtTitle_->setObjectName(QStringLiteral("edt_mobtitle"));
  edtClass_ = new QComboBox(base);
  edtClass_->setEditable(true);
  edtClass_->setObjectName(QStringLiteral("edt_mobclass"));
  edtBtn_ = new QLineEdit(base);
  edtBtn_->setObjectName(QStringLiteral("edt_mbtn"));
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
  connect(setSave, &QPushButton::clicked, this, &Tf_xeditone::btn_setsaveClick);
  setLay->addWidget(setSave);

  // Property pop-up of a slot.
  pop_ = new QFrame(this);
  pop_->setObjectName(QStringLiteral("pnl_fpop"));
  pop_->setFrameShape(QFrame::Box);
  pop_->setAutoFillBackground(true);
  pop_->hide();
  auto* pl = new QGridLayout(pop_);
  popCaption_ = new QLabel(pop_);
  popCaption_->setObjectName(QStringLiteral("lab_caption"));
  auto* close = new QPushButton(QStringLiteral("X"), pop_);
  close->setObjectName(QStringLiteral("SpeedButton1"));
  connect(close, &QPushButton::clicked, pop_, &QWidget::hide);
  pl->addWidget(popCaption_, 0, 0, 1, 3);
  pl->addWidget(close, 0, 3);
  const char* names[4] = {"edt_left", "edt_top", "edt_width", "edt_height"};
  const char* labels[4] = {"左边距", "上边距", "宽度", "高度"};
  for (int i = 0; i < 4; ++i) {
    auto* sp = new QSpinBox(pop_);
    sp->setObjectName(QString::fromLatin1(names[i]));
    sp->setRange(0, 5000);
    connect(sp, &QSpinBox::valueChanged, this, [this] { popupChanged(); });
    pl->addWidget(new QLabel(QString::fromUtf8(labels[i]), pop_), 1 + i / 2, (i % 2) * 2);
    pl->addWidget(sp, 1 + i / 2, (i % 2) * 2 + 1);
    popGeo_[size_t(i)] = sp;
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
  connect(ckHao_, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_ || !pop_->isVisible()) return;
    if (on) ckMore_->setChecked(false);
    if (Json* s = layout_.slotObject(SlotName(popSlot_)) ? &layout_.ensureSlot(SlotName(popSlot_)) : nullptr)
      (*s)["ishao"] = on;
  });
  connect(ckMore_, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_ || !pop_->isVisible()) return;
    if (on) ckHao_->setChecked(false);
    if (Json* s = layout_.slotObject(SlotName(popSlot_)) ? &layout_.ensureSlot(SlotName(popSlot_)) : nullptr)
      (*s)["ismore"] = on;
  });
  connect(moreList_, &QListWidget::itemChanged, this, [this] { moreListChanged(); });
}

QString Tf_xeditone::fieldText(int n) const {
  if (auto* m = qobject_cast<QPlainTextEdit*>(edt_[size_t(n)])) {
    const QString t = m->toPlainText();
    if (t.isEmpty()) return t;
    QString out;
    for (const QString& line : t.split(QLatin1Char('\n'))) out += line + QStringLiteral("\r\n");
    return out;
  }
  return static_cast<QLineEdit*>(edt_[size_t(n)])->text();
}

void Tf_xeditone::setFieldText(int n, const QString& text) {
  if (auto* m = qobject_cast<QPlainTextEdit*>(edt_[size_t(n)])) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
    m->setPlainText(t);
  } else {
    static_cast<QLineEdit*>(edt_[size_t(n)])->setText(text);
  }
}

QString Tf_xeditone::BillHeaderData() const {
  Json j = Json::object();
  for (int n = 1; n <= kSlots; ++n) j[toStd(SlotName(n))] = toStd(fieldText(n));
  return dumpJsonQ(j);
}

bool Tf_xeditone::designMode() const { return pnlSet_->isVisible() || ckDesign_->isChecked(); }

QRect Tf_xeditone::billArea() const { return QRect(QPoint(0, 0), bill_->parentWidget()->size()); }

bool Tf_xeditone::isModuleAdmin() const {
  return sysmain && (sysmain->isAdmin() || (!madmin_.isEmpty() && sysmain->suser == madmin_));
}

void Tf_xeditone::requestModule() {
  if (modulePending_) return;
  modulePending_ = true;
  if (!PostModuleRequest({QStringLiteral("s=Xmoban.getmob"), QStringLiteral("mjzb=") + sysmain->curmodule}, this,
                         [this](const QString& r) { moduleReply(r); })) {
    // Dropped as a repeat of the last request (another editor of the
    // module a moment ago): ask again once the client takes it.
    QTimer::singleShot(1100, this, [this] {
      modulePending_ = false;
      requestModule();
    });
  }
}

void Tf_xeditone::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  setWindowTitle(mobtitle);
  if (layoutApplied_) return;
  if (width() < 100 || height() < 100) resize(980, 680);
  if (sysmain && mobcacheid == sysmain->curmodule && !mobcache.is_null()) {
    applyLayout(mobcache);
    layoutApplied_ = true;
    return;
  }
  ShowLoadingForm(QStringLiteral("正在加载单据模板，请稍候…"));
  setWindowOpacity(0.0);  // hidden without leaving the modal loop
  requestModule();
}

void Tf_xeditone::moduleReply(const QString& reply) {
  if (!editonealive) return;
  Json root;
  const Json* data = nullptr;
  QString msg;
  if (!ParseJsonObject(reply, root)) {
    ShowMessage(this, QStringLiteral("网络返回数据异常，请重试"));
  } else if (JsonValueAsText(root, "ret") != QLatin1String("200")) {
    ShowMessage(this, JsonValueAsText(root, "msg", QStringLiteral("加载模板失败")));
  } else if (!root.contains("data") || !root["data"].is_object() ||
             JsonValueAsText(root["data"], "code") != QLatin1String("200")) {
    const Json d = root.value("data", Json());
    ShowMessage(this, d.is_object() ? JsonValueAsText(d, "msg", QStringLiteral("加载模板失败")) : QStringLiteral("加载模板失败"));
  } else {
    data = &root["data"];
    mobcache = *data;
    mobcacheid = sysmain->curmodule;
    applyLayout(*data);
  }
  (void)msg;
  finishLoading();
}

void Tf_xeditone::finishLoading() {
  modulePending_ = false;
  layoutApplied_ = true;
  HideLoadingForm();
  setWindowOpacity(1.0);
}

void Tf_xeditone::applyLayout(const Json& data) {
  const ModuleRecord rec = ModuleRecord::fromJson(data);
  resize(ModuleWindowSize(rec, setini));
  mobprint = rec.templateText();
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
    lab_[size_t(n)]->resize(120, s.place.height());
    edt_[size_t(n)]->setGeometry(120, 0, std::max(10, s.place.width() - 120), s.place.height());
    ck_[size_t(n)]->setChecked(s.visible);
    x_[size_t(n)]->setText(s.caption);
    if (s.ishao && editid.isEmpty() && IsLineSlot(n)) setFieldText(n, NewBillNumber(QString()));
  }
  filling_ = false;
  // Tab order follows the layout's taborder.
  std::vector<std::pair<int, int>> tabs;
  for (int n = 1; n <= kSlots; ++n) tabs.push_back({layout_.header(SlotName(n), BuiltInSlot(n)).taborder, n});
  std::stable_sort(tabs.begin(), tabs.end());
  for (size_t i = 1; i < tabs.size(); ++i) setTabOrder(edt_[size_t(tabs[i - 1].second)], edt_[size_t(tabs[i].second)]);
  setUpdatesEnabled(true);
  mbtn_ = rec.buttonName();
  musers_ = rec.members();
  mclass_ = rec.category();
  madmin_ = rec.admin();
  setWindowTitle(rec.title());
  if (width() < 880) resize(880, height());
}

void Tf_xeditone::btn_saveClick() { save(false); }

void Tf_xeditone::btn_printClick() {
  if (btnPrint_->text() == QStringLiteral("预览打印")) {
    printBill(QStringLiteral("ShowPreview"));
    return;
  }
  save(true);
}

void Tf_xeditone::save(bool print) {
  if (saving_) return;
  auto* f1 = static_cast<QLineEdit*>(edt_[1]);
  if (f1->text().trimmed().isEmpty()) {
    ShowMessage(this, QStringLiteral("这个是必填项，请不要空白"));
    f1->setFocus();
    return;
  }
  const QString d = f1->text().trimmed();
  const QDate date = QDate::fromString(d, QStringLiteral("yyyy-MM-dd"));
  if (!date.isValid()) {  // the date filters of the lists would miss it
    ShowMessage(this, QStringLiteral("日期格式不正确，正确的日期格式是这样的：2018-08-18"));
    f1->setFocus();
    return;
  }
  const bool isNew = editid.isEmpty();
  saving_ = true;
  // The flag is cleared by the reply only, so no second save can start
  // between the transport's end and the reply.
  if (!PostModuleRequest({isNew ? QStringLiteral("s=Xdanone.daninsert") : QStringLiteral("s=Xdanone.danupdate"),
                          QStringLiteral("id=") + (isNew ? QStringLiteral("0") : editid),
                          QStringLiteral("isprint=") + (print ? QStringLiteral("yes") : QStringLiteral("no")),
                          QStringLiteral("fjzb=") + sysmain->curmodule, QStringLiteral("fname=") + sysmain->sname,
                          QStringLiteral("jdataf=") + BillHeaderData()},
                         this, [this](const QString& r) { saveReply(r); }))
    saving_ = false;  // dropped as a repeat: no reply will clear it
}

void Tf_xeditone::saveReply(const QString& reply) {
  if (!editonealive) return;
  saving_ = false;
  Json root;
  const Json* data = ModuleReplyData(this, reply, root);
  if (!data) return;
  const QString m = JsonValueAsText(data, "msg");
  const bool ok = m == QLatin1String("addok") || m == QLatin1String("editok");
  const bool print = ok && JsonValueAsText(data, "isprint") == QLatin1String("yes");
  if (ok) {
    ShowMessage(this, QStringLiteral("保存成功"));
    if (print) printBill(QStringLiteral("ShowPreview"));  // only a saved bill prints
    accept();
  } else if (!m.isEmpty()) {
    ShowMessage(this, m);
  }
}

void Tf_xeditone::printBill(const QString& mode) {
  QStringList caps, texts;
  for (int n = 1; n <= kSlots; ++n) {
    caps << lab_[size_t(n)]->text();
    texts << fieldText(n);
  }
  QString master;
  try {
    master = modprint::PrintMasterData(caps, texts);
  } catch (const std::exception& e) {
    ShowMessage(this, QString::fromUtf8(e.what()), QString(), MsgKind::Error);
    return;
  }
  modprint::RunSetInit(PrintLibrary(), this, mobprint, master, modprint::NoDetailRows(), &TemplateSaved, mode);
}

void Tf_xeditone::btn_mobprintClick() {
  if (!isModuleAdmin()) {
    ShowMessage(this, kNotAdmin);
    return;
  }
  printBill(QStringLiteral("ShowDesign"));
}

void Tf_xeditone::edt_f2ButtonClick(int slot) {
  if (designMode() || !IsLineSlot(slot)) return;
  edt_[size_t(slot)]->setFocus();
  quick_->clearData();
  quick_->setFixedRows(1);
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
  quick_->setGeometry(p->x(), p->geometry().bottom() + 1, std::max(300, p->width()), qRound(height() / 3.0));
  quick_->show();
  quick_->raise();
  PostApi(WithSession({QStringLiteral("s=Xdanone.getquitdanf"), QStringLiteral("xkey=") + xkey,
                       QStringLiteral("xlike=") + fieldText(slot), QStringLiteral("fjzb=") + sysmain->curmodule}),
          this, [this](const QString& r) { quickReply(r); });
}

void Tf_xeditone::quickReply(const QString& reply) {
  if (!editonealive) return;
  Json root;
  const Json* data = ModuleReplyData(this, reply, root);
  if (!data) return;
  auto it = data->find("items");
  if (it == data->end() || !it->is_array()) return;
  const QStringList names = JsonValueAsText(data, "xkey").split(QLatin1Char('^'), Qt::SkipEmptyParts);
  if (names.isEmpty() || quick_->colCount() < names.size()) return;
  for (const Json& item : *it) {
    if (!item.is_object() || JsonValueAsText(item, toStd(names[0])).isEmpty()) continue;
    const int row = quick_->appendGridRow();
    for (int k = 0; k < names.size(); ++k) quick_->setCell(k, row, JsonValueAsText(item, toStd(names[k])));
  }
  FitStringGridColumns(quick_);
}

void Tf_xeditone::sel_gridfClick(int row) {
  if (row < 1 || row >= quick_->rowCount()) return;
  int first = 0;
  for (int c = 0; c < quick_->colCount(); ++c) {
    const int n = SlotNumber(quick_->columnKey(c));
    if (n < 2 || n > kSlots) continue;  // the date is never filled
    setFieldText(n, quick_->cell(c, row));
    if (!first) first = n;
  }
  if (first) edt_[size_t(first)]->setFocus();
  quick_->hide();
}

void Tf_xeditone::ck_designChange(bool on) {
  if (on && !isModuleAdmin()) {
    QSignalBlocker b(ckDesign_);
    ckDesign_->setChecked(false);
    ShowMessage(this, kNotAdmin);
    return;
  }
  pop_->hide();
  if (on)
    startDesign();
  else
    endDesign();
}

void Tf_xeditone::startDesign() {
  if (pnlSet_->isVisible()) return;
  resize(width() + pnlSet_->width(), height());
  pnlSet_->show();
  btnSave_->setEnabled(false);
  memoKeep_.clear();
  for (int n = 1; n <= kSlots; ++n) {
    if (auto* le = qobject_cast<QLineEdit*>(edt_[size_t(n)])) {
      if (n > 1) le->setPlaceholderText(kShortPlaceholder);
    } else {
      auto* m = static_cast<QPlainTextEdit*>(edt_[size_t(n)]);
      memoKeep_ << m->toPlainText();  // the bill being typed keeps its memo
      m->setPlainText(kLongPlaceholder);
    }
  }
  edtTitle_->setText(mobtitle);
  edtClass_->clear();
  edtClass_->addItems(mobclasses);
  edtClass_->setCurrentText(mclass_);
  edtUsers_->clear();
  edtAdmin_->clear();
  const QStringList members = MemberNames(musers_);
  for (const QString& u : mobusers) {
    auto* it = new QListWidgetItem(u, edtUsers_);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(members.contains(u) ? Qt::Checked : Qt::Unchecked);
    edtAdmin_->addItem(u);
  }
  // Members the account's list did not bring (opened from a list page)
  // stay members.
  for (const QString& u : members) {
    if (mobusers.contains(u)) continue;
    auto* it = new QListWidgetItem(u, edtUsers_);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Checked);
  }
  edtAdmin_->setCurrentText(madmin_);
  edtBtn_->setText(mbtn_);
}

void Tf_xeditone::endDesign() {
  if (!pnlSet_->isVisible()) return;
  resize(width() - pnlSet_->width(), height());
  pnlSet_->hide();
  btnSave_->setEnabled(true);
  int memo = 0;
  for (int n = 1; n <= kSlots; ++n) {
    if (auto* le = qobject_cast<QLineEdit*>(edt_[size_t(n)])) {
      if (n > 1) le->setPlaceholderText(QString());
    } else {
      static_cast<QPlainTextEdit*>(edt_[size_t(n)])->setPlainText(memo < memoKeep_.size() ? memoKeep_[memo] : QString());
      ++memo;
    }
    pnl_[size_t(n)]->setFrameShape(QFrame::NoFrame);
    pnl_[size_t(n)]->setStyleSheet(QString());
  }
}

void Tf_xeditone::selectSlot(int slot) {
  quick_->hide();
  if (!designMode()) return;
  pop_->hide();
  for (int n = 1; n <= kSlots; ++n) {
    QFrame* p = pnl_[size_t(n)];
    const bool sel = n == slot;
    p->setFrameShape(sel ? QFrame::Box : QFrame::NoFrame);
    p->setStyleSheet(sel ? QStringLiteral("QFrame#%1{background:#FFFF00;}").arg(p->objectName()) : QString());
  }
}

void Tf_xeditone::x_f1ButtonClick(int slot) {
  fillPopup(slot);
}

void Tf_xeditone::fillPopup(int slot) {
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
  moreList_->clear();
  moreSlots_.clear();
  for (int n = 1; n <= 21; ++n) {
    if (n == slot || !IsLineSlot(n)) continue;
    auto* it = new QListWidgetItem(lab_[size_t(n)]->text(), moreList_);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
    moreSlots_ << SlotName(n);
  }
  if (so && !moreSlots_.isEmpty()) {
    for (const QString& name : LayoutText(*so, "more", QString()).split(QLatin1Char('^'))) {
      const int i = moreSlots_.indexOf(name);
      if (i >= 0) moreList_->item(i)->setCheckState(Qt::Checked);
    }
  }
  filling_ = false;
  const QPoint below = x_[size_t(slot)]->mapTo(this, QPoint(0, x_[size_t(slot)]->height()));
  pop_->setGeometry(std::max(0, std::min(below.x(), width() - 320)), below.y(), 320, 360);
  pop_->show();
  pop_->raise();
}

void Tf_xeditone::popupChanged() {
  if (filling_ || !pop_->isVisible() || popSlot_ < 1) return;
  pnl_[size_t(popSlot_)]->setGeometry(popGeo_[0]->value(), popGeo_[1]->value(), popGeo_[2]->value(), popGeo_[3]->value());
}

void Tf_xeditone::moreListChanged() {
  if (filling_ || !pop_->isVisible() || popSlot_ < 1) return;
  if (!layout_.slotObject(SlotName(popSlot_))) return;
  QString more = SlotName(popSlot_);
  for (int i = 0; i < moreList_->count(); ++i)
    if (moreList_->item(i)->checkState() == Qt::Checked) more += QLatin1Char('^') + moreSlots_[i];
  layout_.ensureSlot(SlotName(popSlot_))["more"] = toStd(more);
}

void Tf_xeditone::btn_setsaveClick() {
  if (edtTitle_->text().trimmed().isEmpty()) {
    ShowMessage(this, QStringLiteral("请输入模块名称"));
    pages_->setCurrentIndex(1);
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
  // The size of the window without the design panel: what the editor
  // opens with next time.
  ms.area = QSize(width() - (pnlSet_->isVisible() ? pnlSet_->width() : 0), height());
  ms.gridHeight = 0;
  ms.layout = layout_;
  saving_ = true;
  const bool posted = PostModuleRequest(UpdateMobParams(sysmain->curmodule, ms), this, [this, size = ms.area](const QString& reply) {
    if (!editonealive) return;
    saving_ = false;
    Json root;
    const Json* data = ModuleReplyData(this, reply, root);
    if (!data) return;
    // The size is kept once the service took the layout.
    StoreModuleWindowSize(setini, sysmain->curmodule, size);
    ClearModuleCache();
    mobsaved = QStringLiteral("1");
    ShowMessage(this, QStringLiteral("自定义设置保存成功"));
    accept();
  });
  if (!posted) saving_ = false;
}

bool Tf_xeditone::eventFilter(QObject* o, QEvent* e) {
  if (o == grip_) {
    auto* me = dynamic_cast<QMouseEvent*>(e);
    if (me && e->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
      gripStart_ = me->globalPosition().toPoint();
      gripSize_ = size();
      return true;
    }
    if (me && e->type() == QEvent::MouseMove && (me->buttons() & Qt::LeftButton)) {
      const QPoint d = me->globalPosition().toPoint() - gripStart_;
      const QSize s(std::max(200, gripSize_.width() + d.x()), std::max(200, gripSize_.height() + d.y()));
      resize(s);
      if (sysmain)  // the size the editor opens with, without the design panel
        StoreModuleWindowSize(setini, sysmain->curmodule,
                              QSize(s.width() - (pnlSet_->isVisible() ? pnlSet_->width() : 0), s.height()));
      return true;
    }
    return false;
  }
  const int slot = o->property(kSlotProp).toInt();
  if (o == bill_ && e->type() == QEvent::MouseButtonPress) {
    quick_->hide();
    return false;
  }
  if (slot < 1 || slot > kSlots) return QDialog::eventFilter(o, e);
  if (e->type() == QEvent::FocusIn && qobject_cast<QLineEdit*>(o) == x_[size_t(slot)]) {
    selectSlot(slot);
    return false;
  }
  if (o == x_[size_t(slot)]) return false;
  auto* me = dynamic_cast<QMouseEvent*>(e);
  if (!me) return QDialog::eventFilter(o, e);
  QFrame* p = pnl_[size_t(slot)];
  const QPoint inPanel = p->mapFromGlobal(me->globalPosition().toPoint());
  if (e->type() == QEvent::MouseButtonPress) {
    selectSlot(slot);
    if (!designMode() || me->button() != Qt::LeftButton) return false;
    dragPanel_ = p;
    dragStart_ = me->globalPosition().toPoint();
    dragRect_ = p->geometry();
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
      Qt::CursorShape c = Qt::SizeAllCursor;
      if ((l && t) || (r && b)) c = Qt::SizeFDiagCursor;
      else if ((r && t) || (l && b)) c = Qt::SizeBDiagCursor;
      else if (l || r) c = Qt::SizeHorCursor;
      else if (t || b) c = Qt::SizeVerCursor;
      p->setCursor(c);
      return false;
    }
    if (dragPanel_ == p && me->buttons() == Qt::LeftButton) {
      const QPoint d = me->globalPosition().toPoint() - dragStart_;
      QRect g = dragRect_;
      if (!dragEdges_) {
        g.translate(d);
      } else {
        if (dragEdges_ & 1) g.setLeft(std::min(g.right() - 20, g.left() + d.x()));
        if (dragEdges_ & 2) g.setRight(std::max(g.left() + 20, g.right() + d.x()));
        if (dragEdges_ & 4) g.setTop(std::min(g.bottom() - 10, g.top() + d.y()));
        if (dragEdges_ & 8) g.setBottom(std::max(g.top() + 10, g.bottom() + d.y()));
      }
      p->setGeometry(g);
      edt_[size_t(slot)]->setGeometry(120, 0, std::max(10, g.width() - 120), g.height());
      lab_[size_t(slot)]->resize(120, g.height());
      return true;
    }
  }
  if (e->type() == QEvent::MouseButtonRelease && dragPanel_) {
    dragPanel_ = nullptr;
    return designMode();
  }
  return QDialog::eventFilter(o, e);
}
