#include "u_xeditonelist.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "MySpButton.h"
#include "data_grid.h"
#include "dialogs.h"
#include "excel_helpers.h"
#include "grid_helpers.h"
#include "json_dataset.h"
#include "module_page_parts.h"
#include "module_record.h"
#include "mycombdata.h"
#include "u_data.h"
#include "u_main.h"
#include "u_pages.h"
#include "u_xeditone.h"

using namespace modrec;

std::function<int(QDialog*)> TF_editonelistx::modalRunner;
std::function<void(int, const QString&)> TF_editonelistx::pageOpener;

namespace {

constexpr int kSlots = 28;
const QString kPrompt1 = QStringLiteral("请选择查询条件");
const QString kPrompt2 = QStringLiteral("组合更多查询条件");

QLabel* Label(QWidget* parent, const QString& name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

// The last day of the day's month.
QDate MonthEnd(const QDate& d) { return QDate(d.year(), d.month(), 1).addMonths(1).addDays(-1); }

QDate StartDate(int dateset, const QDate& today) {
  switch (dateset) {
    case 0: return today.addDays(-10);
    case 1: return today.addDays(-30);
    case 2: return today;
    default: return QDate(today.year(), today.month(), 1);
  }
}

// A page label as a number; text that is no whole number counts 1.
int PageOf(const QString& label) {
  bool ok = false;
  const int n = label.toInt(&ok);
  return ok ? n : 1;
}

// The four steps every reply of the page takes: not JSON, "ret", "data"
// not an object (silently), data "code". The data object on success.
const Json* ReplyData(QWidget* page, const QString& reply, Json& root, const QString& badJson, const QString& failed) {
  if (!ParseJsonObject(reply, root)) {
    ShowMessage(page, badJson);
    return nullptr;
  }
  if (JsonValueAsText(root, "ret") != QLatin1String("200")) {
    ShowMessage(page, JsonValueAsText(root, "msg", failed));
    return nullptr;
  }
  if (!root.contains("data") || !root["data"].is_object()) return nullptr;
  const Json& d = root["data"];
  if (JsonValueAsText(d, "code") != QLatin1String("200")) {
    ShowMessage(page, JsonValueAsText(d, "msg", failed));
    return nullptr;
  }
  return &d;
}

}  // namespace

TF_editonelistx::TF_editonelistx(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("F_editonelistx"));
  setWindowTitle(QStringLiteral("开单管理"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(6, 6, 6, 6);

  QWidget* title = TitleBar(this, &lab_zt, &btn_tongji, QStringLiteral("统计分析"));
  root->addWidget(title);

  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("JppPanel1"));
  auto* bl = new QHBoxLayout(bar);
  btn_add = PageButton(bar, QStringLiteral("btn_add"), QStringLiteral("增加"));
  btn_edit = PageButton(bar, QStringLiteral("btn_edit"), QStringLiteral("修改"));
  btn_del = PageButton(bar, QStringLiteral("btn_del"), QStringLiteral("删除"));
  lab_sx = Label(bar, QStringLiteral("lab_sx"), QStringLiteral("筛选："));
  date_s = DateBox(bar, QStringLiteral("date_s"));
  date_e = DateBox(bar, QStringLiteral("date_e"));
  Edt_key = KeywordBox(bar, [this] { Edt_keyButtonClick(); });
  btn_search = PageButton(bar, QStringLiteral("btn_search"), QStringLiteral("查询"));
  btn_more = PageButton(bar, QStringLiteral("btn_more"), QStringLiteral("更多"));
  for (QWidget* w : {static_cast<QWidget*>(btn_add), static_cast<QWidget*>(btn_edit), static_cast<QWidget*>(btn_del),
                     static_cast<QWidget*>(lab_sx), static_cast<QWidget*>(date_s)})
    bl->addWidget(w);
  bl->addWidget(new QLabel(QStringLiteral("~"), bar));
  bl->addWidget(date_e);
  bl->addWidget(Edt_key, 1);
  bl->addWidget(btn_search);
  bl->addWidget(btn_more);
  root->addWidget(bar);

  cds_danf = new JsonDataSet(this);
  cds_danf->addField(QStringLiteral("id"), FieldKind::Integer);
  cds_danf->addField(QStringLiteral("fuser"), FieldKind::Text, 80);
  cds_danf->addField(QStringLiteral("fname"), FieldKind::Text, 100);
  cds_danf->addField(QStringLiteral("fno"), FieldKind::Text, 100);
  for (int i = 1; i <= kSlots; ++i)
    cds_danf->addField(SlotName(i), FieldKind::Text, i == 21 ? 600 : i == 28 ? 800 : i >= 24 ? 250 : 200);
  dbg_danf = new DataGrid(this);
  dbg_danf->setObjectName(QStringLiteral("dbg_danf"));
  dbg_danf->setDataSet(cds_danf);
  dbg_danf->addColumn(QStringLiteral("id"), QStringLiteral("id"), 60, false);
  dbg_danf->addColumn(QStringLiteral("fname"), QStringLiteral("制单人"), 100);
  for (int i = 1; i <= kSlots; ++i) dbg_danf->addColumn(SlotName(i), SlotName(i), 120);
  dbg_danf->setTitleHeight(36);
  dbg_danf->setSelectionBehavior(QAbstractItemView::SelectRows);
  dbg_danf->horizontalHeader()->setSectionsMovable(true);
  dbg_danf->viewport()->installEventFilter(this);
  dbg_danf->viewport()->setMouseTracking(true);
  root->addWidget(dbg_danf, 1);

  auto* bottom = new QWidget(this);
  auto* bot = new QHBoxLayout(bottom);
  pnl_issum = new QWidget(bottom);
  pnl_issum->setObjectName(QStringLiteral("pnl_issum"));
  auto* sl = new QHBoxLayout(pnl_issum);
  sl->setContentsMargins(0, 0, 0, 0);
  labxxx = Label(pnl_issum, QStringLiteral("labxxx"), QStringLiteral("合计："));
  lab_sum = Label(pnl_issum, QStringLiteral("lab_sum"), QStringLiteral("0"));
  sl->addWidget(labxxx);
  sl->addWidget(lab_sum);
  lab_issum = Label(bottom, QStringLiteral("lab_issum"), QStringLiteral("设置合计列>>"));
  lab_issum->setStyleSheet(QStringLiteral("color:#1E6FD9;"));
  lab_issum->setCursor(Qt::PointingHandCursor);
  lab_issum->hide();
  for (QLabel* l : {labxxx, lab_sum, lab_issum}) l->installEventFilter(this);
  bot->addWidget(pnl_issum);
  bot->addWidget(lab_issum);
  bot->addStretch(1);
  lab_count = Label(bottom, QStringLiteral("lab_count"), QStringLiteral("0"));
  lab_now = Label(bottom, QStringLiteral("lab_now"), QStringLiteral("1"));
  bot->addWidget(new QLabel(QStringLiteral("共"), bottom));
  bot->addWidget(lab_count);
  bot->addWidget(new QLabel(QStringLiteral("页"), bottom));
  bot->addWidget(new QLabel(QStringLiteral("当前第"), bottom));
  bot->addWidget(lab_now);
  bot->addWidget(new QLabel(QStringLiteral("页"), bottom));
  btn_shouye = PageButton(bottom, QStringLiteral("btn_shouye"), QStringLiteral("首页"));
  btn_shangyiye = PageButton(bottom, QStringLiteral("btn_shangyiye"), QStringLiteral("上一页"));
  btn_xiayiye = PageButton(bottom, QStringLiteral("btn_xiayiye"), QStringLiteral("下一页"));
  btn_weiye = PageButton(bottom, QStringLiteral("btn_weiye"), QStringLiteral("尾页"));
  for (QWidget* w : {btn_shouye, btn_shangyiye, btn_xiayiye, btn_weiye}) bot->addWidget(w);
  root->addWidget(bottom);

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

  Pop_gridset = new QMenu(this);
  Pop_gridset->setObjectName(QStringLiteral("Pop_gridset"));
  UsePopupMenuItemDrawing(Pop_gridset);
  auto addItem = [this](const QString& name, const QString& text, auto fn) {
    QAction* a = Pop_gridset->addAction(text, this, fn);
    a->setObjectName(name);
    return a;
  };
  addItem(QStringLiteral("Mgridset"), QStringLiteral("保存当前表格布局"), &TF_editonelistx::MgridsetClick);
  addItem(QStringLiteral("MenuItem1"), QStringLiteral("导出Excel表格"), &TF_editonelistx::MenuItem1Click);
  addItem(QStringLiteral("MenuItem3"), QStringLiteral("表格通用设置"), [this] {
    if (QDialog* d = CreateDialogOfClass(QStringLiteral("TF_sys_set"), nullptr)) {
      runModal(d);
      delete d;
    }
  });
  addItem(QStringLiteral("Menu_sum"), QStringLiteral("设置合计列"), &TF_editonelistx::Menu_sumClick);
  Pop_gridset->addSeparator();
  addItem(QStringLiteral("MenuItem4"), QStringLiteral("从Excel文件导入数据"), [this] {
    if (QDialog* d = CreateDialogOfClass(QStringLiteral("TF_editoneimp"), nullptr)) {
      runModal(d);
      delete d;
    }
  });

  QVBoxLayout* sumBody = nullptr;
  pnl_sumset = PagePopup(this, QStringLiteral("pnl_sumset"), &sumBody);
  sumBody->addWidget(new QLabel(QStringLiteral("默认合计列设置"), pnl_sumset));
  Com_sum = new QComboBox(pnl_sumset);
  Com_sum->setObjectName(QStringLiteral("Com_sum"));
  sumBody->addWidget(Com_sum);
  auto* sb = new QHBoxLayout;
  btn_saveSum = PageButton(pnl_sumset, QStringLiteral("btn_save"), QStringLiteral("保存设置"));
  auto* close2 = PageButton(pnl_sumset, QStringLiteral("SpeedButton2"), QStringLiteral("关闭"));
  sb->addWidget(btn_saveSum);
  sb->addWidget(close2);
  sumBody->addLayout(sb);
  pnl_sumset->resize(320, 130);
  SetPanelRaised(pnl_sumset);

  connect(btn_add, &QToolButton::clicked, this, &TF_editonelistx::btn_addClick);
  connect(btn_edit, &QToolButton::clicked, this, &TF_editonelistx::btn_editClick);
  connect(btn_del, &QToolButton::clicked, this, &TF_editonelistx::btn_delClick);
  connect(btn_search, &QToolButton::clicked, this, &TF_editonelistx::btn_searchClick);
  connect(Edt_key, &QLineEdit::returnPressed, this, &TF_editonelistx::btn_searchClick);
  connect(btn_more, &QToolButton::clicked, this,
          [this] { Pop_gridset->popup(btn_more->mapToGlobal(QPoint(0, btn_more->height()))); });
  connect(btn_tongji, &QToolButton::clicked, this, &TF_editonelistx::btn_tongjiClick);
  connect(btn_shouye, &QToolButton::clicked, this, &TF_editonelistx::btn_shouyeClick);
  connect(btn_shangyiye, &QToolButton::clicked, this, &TF_editonelistx::btn_shangyiyeClick);
  connect(btn_xiayiye, &QToolButton::clicked, this, &TF_editonelistx::btn_xiayiyeClick);
  connect(btn_weiye, &QToolButton::clicked, this, &TF_editonelistx::btn_weiyeClick);
  connect(btn_hight, &QToolButton::clicked, this, &TF_editonelistx::btn_hightClick);
  connect(close1, &QToolButton::clicked, this, &TF_editonelistx::SpeedButton1Click);
  connect(btn_saveSum, &QToolButton::clicked, this, &TF_editonelistx::btn_saveClick);
  connect(close2, &QToolButton::clicked, pnl_sumset, &QWidget::hide);

  try {
    FormCreate();
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("捕获到异常: ") + QString::fromUtf8(e.what()));
  }
}

int TF_editonelistx::runModal(QDialog* d) { return modalRunner ? modalRunner(d) : d->exec(); }

void TF_editonelistx::FormCreate() {
  SetDateFormats();
  const QDate today = QDate::currentDate();
  date_s->setDate(StartDate(sysmain->dateset, today));
  date_e->setDate(MonthEnd(today));
  TakeModule();
}

// Takes the current module: its layout (requested), totals setting and
// saved grid layout.
void TF_editonelistx::TakeModule() {
  module_ = sysmain->curmodule;
  PostApi(WithSession({QStringLiteral("s=Xmoban.getmob"), QStringLiteral("mjzb=") + module_}), this,
          [this](const QString& r) { ModuleReply(r); });
  ShowSumState();
  GridLayoutIni(dbg_danf, QStringLiteral("list") + module_, true);
}

QString TF_editonelistx::sumField() const {
  return setini ? setini->readString(ModuleSection(module_), QStringLiteral("sum"), QStringLiteral("0"))
                : QStringLiteral("0");
}

void TF_editonelistx::ShowSumState() {
  const bool none = sumField() == QLatin1String("0");
  pnl_issum->setVisible(!none);
  lab_issum->setVisible(none);
}

void TF_editonelistx::ModuleReply(const QString& reply) {
  Json root;
  if (const Json* d = ReplyData(this, reply, root, QStringLiteral("网络返回数据异常，请重试"), QStringLiteral("加载模板失败")))
    ApplyLayout(d->value("mjson", Json::object()));
}

void TF_editonelistx::ApplyLayout(const Json& mjson) {
  const ModuleFieldLayout layout(mjson);
  QHeaderView* h = dbg_danf->horizontalHeader();
  for (int i = 1; i <= kSlots; ++i) {
    const SlotLayout s = layout.listHeader(SlotName(i));
    const int col = dbg_danf->findColumn(SlotName(i));
    if (col < 0) continue;
    const int to = std::clamp(s.taborder, 0, dbg_danf->columnCount() - 1);
    h->moveSection(h->visualIndex(col), to);
    dbg_danf->setColumnVisible(col, s.visible);
    dbg_danf->setColumnTitle(col, s.caption);
  }
}

void TF_editonelistx::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  lab_zt->setText(sysmain->curfname);
  if (module_ != sysmain->curmodule) {
    // Another module was opened since: its columns, totals and layout.
    cds_danf->close();
    lab_now->setText(QStringLiteral("1"));
    lab_count->setText(QStringLiteral("0"));
    lab_sum->setText(QStringLiteral("0"));
    TakeModule();
  }
  btn_searchClick();
}

void TF_editonelistx::resizeEvent(QResizeEvent* e) { QWidget::resizeEvent(e); }

bool TF_editonelistx::eventFilter(QObject* o, QEvent* e) {
  if (o == dbg_danf->viewport()) {
    if (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress)
      lastMouseY_ = static_cast<QMouseEvent*>(e)->position().toPoint().y() + dbg_danf->horizontalHeader()->height();
    if (e->type() == QEvent::MouseButtonDblClick) {
      gridDoubleClick(static_cast<QMouseEvent*>(e)->position().toPoint().y() + dbg_danf->horizontalHeader()->height());
      return true;
    }
  } else if (e->type() == QEvent::MouseButtonRelease && (o == lab_issum || o == labxxx || o == lab_sum)) {
    Menu_sumClick();
    return true;
  }
  return QWidget::eventFilter(o, e);
}

void TF_editonelistx::btn_searchClick() {
  if (Group_search->isVisible()) {
    ShowMessage(this, QStringLiteral("高级综合查询，请点下面按钮"));
    return;
  }
  cond1_.clear();
  cond2_.clear();
  LoadPage(1, true);
}

void TF_editonelistx::LoadPage(int page, bool withKeyword) {
  QStringList p{QStringLiteral("s=Xdanone.getDanfpage"), QStringLiteral("page=") + QString::number(page),
                QStringLiteral("perpage=") + sysmain->perpage,
                QStringLiteral("sdate=") + date_s->date().toString(QString::fromLatin1(kDateFormat)),
                QStringLiteral("edate=") + date_e->date().toString(QString::fromLatin1(kDateFormat)),
                QStringLiteral("fjzb=") + module_};
  if (withKeyword) p << QStringLiteral("xlike=") + Edt_key->text().trimmed();
  p << QStringLiteral("xkey1=") + cond1_ << QStringLiteral("xkey2=") + cond2_
    << QStringLiteral("xsort=") + QString::number(sysmain->sort) << QStringLiteral("xsum=") + sumField();
  lastRequest = p;
  const int seq = ++seq_;
  if (!PostApi(WithSession(p), this, [this, seq](const QString& r) { PageReply(r, seq); })) --seq_;
}

void TF_editonelistx::PageReply(const QString& reply, int seq) {
  if (seq != seq_) return;  // an older load answered after a newer one was sent
  Json root;
  const Json* data = ReplyData(this, reply, root, QStringLiteral("列表加载失败：网络返回数据异常"), QStringLiteral("列表加载失败"));
  if (!data) return;
  const Json& d = *data;
  lab_now->setText(JsonValueAsText(d, "page", QStringLiteral("1")));
  if (lab_now->text() == QLatin1String("1")) {
    lab_sum->setText(JsonValueAsText(d, "xsum", QStringLiteral("0")));
    lab_count->setText(JsonValueAsText(d, "xnum", QStringLiteral("0")));
  }
  JsonArrayToDataSet(cds_danf, d.value("items", Json::array()));
}

// Page buttons compare numbers and stay inside 1..count, so a list without
// pages never asks for page 0 or beyond the last one.
void TF_editonelistx::btn_shouyeClick() {
  if (PageOf(lab_now->text()) > 1) LoadPage(1, true);
}
void TF_editonelistx::btn_shangyiyeClick() {
  const int now = PageOf(lab_now->text());
  if (now > 1) LoadPage(now - 1, true);
}
void TF_editonelistx::btn_xiayiyeClick() {
  const int now = PageOf(lab_now->text());
  if (now < PageOf(lab_count->text()) && lab_count->text() != QLatin1String("0")) LoadPage(now + 1, true);
}
void TF_editonelistx::btn_weiyeClick() {
  const int count = lab_count->text().toInt();
  if (count >= 1 && PageOf(lab_now->text()) != count) LoadPage(count, true);
}

void TF_editonelistx::Edt_keyButtonClick() {
  fieldMap_.clear();
  Com_akey->clear();
  Com_bkey->clear();
  Com_akey->addItem(kPrompt1);
  Com_bkey->addItem(kPrompt2);
  for (int i = 2; i <= kSlots; ++i) {
    const int col = dbg_danf->findColumn(SlotName(i));
    if (col < 0 || !dbg_danf->isColumnVisible(col)) continue;
    const QString caption = dbg_danf->gridColumn(col).title;
    fieldMap_ << caption + QLatin1Char('=') + SlotName(i);
    Com_akey->addItem(caption);
    Com_bkey->addItem(caption);
  }
  fieldMap_ << QStringLiteral("制单人=fname");
  Com_akey->addItem(QStringLiteral("制单人"));
  Com_bkey->addItem(QStringLiteral("制单人"));
  Edt_key->clear();
  Group_search->setVisible(!Group_search->isVisible());
  if (Group_search->isVisible()) {
    Group_search->move(std::max(0, (width() - Group_search->width()) / 2), 90);
    Group_search->raise();
  }
  SetKeywordReadOnly(Edt_key, Group_search->isVisible());
}

void TF_editonelistx::SpeedButton1Click() {
  Group_search->hide();
  SetKeywordReadOnly(Edt_key, false);
}

QString TF_editonelistx::ConditionText(QComboBox* field, QComboBox* op, QLineEdit* value) const {
  if (value->text().trimmed().isEmpty() || field->currentIndex() < 1) return QString();
  const QString name = MappedField(fieldMap_, field->currentText());
  if (name.isEmpty()) return QString();
  return name + QStringLiteral("!*") + op->currentText() + QStringLiteral("!*") + value->text();
}

void TF_editonelistx::btn_hightClick() {
  cond1_ = ConditionText(Com_akey, Com_atype, Edt_avalue);
  cond2_ = ConditionText(Com_bkey, Com_btype, edt_bvalue);
  LoadPage(1, false);
}

void TF_editonelistx::Menu_sumClick() {
  Com_sum->clear();
  Com_sum->addItem(QStringLiteral("暂时不需要合计"), TMyCombData::variant(QStringLiteral("0")));
  // Every visible slot column may be chosen, wherever the user placed it.
  QHeaderView* h = dbg_danf->horizontalHeader();
  for (int pos = 0; pos < h->count(); ++pos) {
    const int col = h->logicalIndex(pos);
    const DataGridColumn& c = dbg_danf->gridColumn(col);
    if (!dbg_danf->isColumnVisible(col) || SlotNumber(c.fieldName) < 1) continue;
    Com_sum->addItem(c.title, TMyCombData::variant(c.fieldName));
  }
  const QString sum = sumField();
  int chosen = 0;
  for (int i = 1; i < Com_sum->count(); ++i)
    if (TMyCombData::of(Com_sum->itemData(i)) == sum) chosen = i;
  Com_sum->setCurrentIndex(chosen);
  pnl_sumset->move(qRound((width() - pnl_sumset->width()) * 0.5), qRound((height() - pnl_sumset->height()) / 2.1));
  pnl_sumset->show();
  pnl_sumset->raise();
}

void TF_editonelistx::btn_saveClick() {
  const int i = Com_sum->currentIndex();
  const QString v = i >= 0 && i < Com_sum->count() ? TMyCombData::of(Com_sum->itemData(i)) : QStringLiteral("0");
  if (setini) setini->writeString(ModuleSection(module_), QStringLiteral("sum"), v.isEmpty() ? QStringLiteral("0") : v);
  ShowSumState();
  ShowMessage(this, QStringLiteral("设置成功！"));
  btn_searchClick();
}

QString TF_editonelistx::rowText(const char* field) const {
  const int r = cds_danf->recNo();
  const int f = cds_danf->fieldIndex(QLatin1String(field));
  return r >= 0 && f >= 0 ? cds_danf->text(r, f) : QString();
}

void TF_editonelistx::btn_addClick() {
  if (!sysmain->hasRight(QStringLiteral("0"))) {
    ShowMessage(this, QStringLiteral("你没有【增加权限】，请联系您的账本管理员分配权限。"));
    return;
  }
  editid.clear();
  mobtitle = sysmain->curfname;
  auto* ed = new Tf_xeditone(nullptr);
  const int res = runModal(ed);
  delete ed;
  if (res == QDialog::Accepted) btn_searchClick();
}

void TF_editonelistx::btn_editClick() {
  if (!cds_danf->isActive() || cds_danf->isEmpty()) return;
  if (cds_danf->recNo() < 0) cds_danf->setRecNo(0);
  editid = rowText("fno");
  auto* ed = new Tf_xeditone(nullptr);
  if (rowText("fuser") != sysmain->suser && !sysmain->isAdmin()) {
    if (auto* s = ed->findChild<QPushButton*>(QStringLiteral("btn_save"))) s->setEnabled(false);
    if (auto* p = ed->findChild<QPushButton*>(QStringLiteral("btn_print"))) p->setText(QStringLiteral("预览打印"));
  }
  for (int i = 1; i <= kSlots; ++i) ed->setFieldText(i, rowText(SlotName(i).toLatin1().constData()));
  mobtitle = sysmain->curfname;
  const int res = runModal(ed);
  delete ed;
  if (res == QDialog::Accepted) btn_searchClick();
}

void TF_editonelistx::gridDoubleClick(int mouseY) {
  lastMouseY_ = mouseY;
  if (mouseY >= 38) btn_editClick();
}

void TF_editonelistx::btn_delClick() {
  if (cds_danf->isEmpty()) return;
  if (cds_danf->recNo() < 0) cds_danf->setRecNo(0);
  if (!sysmain->hasRight(QStringLiteral("2"))) {
    ShowMessage(this, QStringLiteral("你没有【删除权限】，请联系您的账本管理员分配权限。"));
    return;
  }
  if (!sysmain->isAdmin() && rowText("fuser") != sysmain->suser) {
    ShowMessage(this, QStringLiteral("只有管理员才能修改、删除他人记账"));
    return;
  }
  if (!AskYesNo(this, QStringLiteral("是否确认删除所选记录？"))) return;
  const QString fno = rowText("fno");
  PostApi(WithSession({QStringLiteral("s=Xdanone.dandelete"), QStringLiteral("fjzb=") + module_,
                       QStringLiteral("id=") + fno}),
          this, [this, fno](const QString& r) { DeleteReply(r, fno); });
}

void TF_editonelistx::DeleteReply(const QString& reply, const QString& fno) {
  Json root;
  const Json* data = ReplyData(this, reply, root, QStringLiteral("删除失败：网络返回数据异常"), QStringLiteral("删除失败"));
  if (!data) return;
  const Json& d = *data;
  if (JsonValueAsText(d, "msg") != QLatin1String("delok")) return;
  // The row that was asked for, not whichever is current now.
  const int f = cds_danf->fieldIndex(QStringLiteral("fno"));
  for (int r = 0; r < cds_danf->recordCount(); ++r)
    if (cds_danf->text(r, f) == fno) {
      cds_danf->removeRecord(r);
      break;
    }
  if (cds_danf->isEmpty()) {
    cds_danf->close();
    cds_danf->open();
  }
  ShowMessage(this, QStringLiteral("删除成功"));
}

void TF_editonelistx::MgridsetClick() {
  GridLayoutIni(dbg_danf, QStringLiteral("list") + module_, false);
  ShowMessage(this, QStringLiteral("表格布局保存成功"));
}

void TF_editonelistx::MenuItem1Click() { ExportGridToExcel(dbg_danf, sysmain->curfname); }

void TF_editonelistx::btn_tongjiClick() {
  if (pageOpener)
    pageOpener(3, sysmain->curfname);
  else if (f_main)
    f_main->OpenPageByKind(3, sysmain->curfname);
}
