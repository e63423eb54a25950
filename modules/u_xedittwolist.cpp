#include "u_xedittwolist.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "MySpButton.h"
#include "data_grid.h"
#include "dialogs.h"
#include "excel_helpers.h"
#include "grid_helpers.h"
#include "json_dataset.h"
#include "module_page_parts.h"
#include "mycombdata.h"
#include "module_record.h"
#include "u_data.h"
#include "u_main.h"
#include "u_pages.h"
#include "u_xedittwo.h"
#include "xedittwo_logic.h"

using namespace modrec;

std::function<int(QDialog*)> TF_xedittwolist::modalRunner;
std::function<void(int, const QString&)> TF_xedittwolist::pageOpener;

namespace {
constexpr int kSlots = kTwoTableSlots;

QDate FirstDate(int dateset, const QDate& today) {
  switch (dateset) {
    case 0: return today.addDays(-10);
    case 1: return today.addDays(-30);
    case 2: return today;
    default: return QDate(today.year(), today.month(), 1);
  }
}

int PageNumber(const QString& label) {
  bool ok = false;
  const int n = label.toInt(&ok);
  return ok ? n : 1;
}

// The reply's data object when CheckApiReply passes, else its message is shown.
const Json* CheckedData(QWidget* page, const QString& reply, Json& root, const QString& badJson) {
  const Json* data = nullptr;
  QString msg;
  if (ReadModuleReply(reply, root, data, msg, badJson)) return data;
  if (!badJson.isEmpty() || !msg.isEmpty()) ShowMessage(page, msg);
  return nullptr;
}
}  // namespace

int TF_xedittwolist::DetailPanelHeight(int rows, int rowHeight) { return std::max(50, (rows + 3) * (rowHeight + 5)); }

TF_xedittwolist::TF_xedittwolist(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("F_xedittwolist"));
  auto* root = new QVBoxLayout(this);
  QWidget* title = TitleBar(this, &lab_zt, &btn_tongji, QStringLiteral("统计分析"));
  root->addWidget(title);

  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("JppPanel1"));
  auto* bl = new QHBoxLayout(bar);
  btn_add = PageButton(bar, QStringLiteral("btn_add"), QStringLiteral("增加"));
  btn_edit = PageButton(bar, QStringLiteral("btn_edit"), QStringLiteral("修改"));
  btn_del = PageButton(bar, QStringLiteral("btn_del"), QStringLiteral("删除"));
  date_s = DateBox(bar, QStringLiteral("date_s"));
  date_e = DateBox(bar, QStringLiteral("date_e"));
  Edt_key = KeywordBox(this, [this] { Edt_keyButtonClick(); });
  btn_search = PageButton(bar, QStringLiteral("btn_search"), QStringLiteral("查询"));
  btn_more = PageButton(bar, QStringLiteral("btn_more"), QStringLiteral("更多"));
  bl->addWidget(btn_add);
  bl->addWidget(btn_edit);
  bl->addWidget(btn_del);
  bl->addWidget(new QLabel(QStringLiteral("筛选："), bar));
  bl->addWidget(date_s);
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
  for (int i = 1; i <= kSlots; ++i) cds_danf->addField(SlotName(i), FieldKind::Text, i == 21 ? 600 : 200);
  cds_danf->addField(QStringLiteral("fno"), FieldKind::Text, 100);
  dbg_danf = new DataGrid(this);
  dbg_danf->setObjectName(QStringLiteral("dbg_danf"));
  dbg_danf->setDataSet(cds_danf);
  dbg_danf->addColumn(QStringLiteral("id"), QStringLiteral("id"), 60, false);
  for (int i = 1; i <= kSlots; ++i) dbg_danf->addColumn(SlotName(i), SlotName(i), 120);
  dbg_danf->addColumn(QStringLiteral("fname"), QStringLiteral("制单人"), 100);
  dbg_danf->setTitleHeight(36);
  dbg_danf->setSelectionBehavior(QAbstractItemView::SelectRows);
  dbg_danf->horizontalHeader()->setSectionsMovable(true);
  dbg_danf->viewport()->installEventFilter(this);
  root->addWidget(dbg_danf, 1);

  // The detail panel of the bill row opened last.
  pnl_detail = new QWidget(this);
  pnl_detail->setObjectName(QStringLiteral("pnl_detail"));
  pnl_detail->setStyleSheet(QStringLiteral("QWidget#pnl_detail{background:#FFFFE1;}"));
  pnl_detail->setMinimumHeight(50);
  auto* dl = new QVBoxLayout(pnl_detail);
  dl->setContentsMargins(20, 2, 2, 2);
  cds_dans = new JsonDataSet(this);
  for (int i = 1; i <= kDetailColumns; ++i)
    cds_dans->addField(xedittwo::DetailSlotName(i), FieldKind::Text, i == 21 ? 600 : 200);
  dbg_dans = new DataGrid(pnl_detail);
  dbg_dans->setObjectName(QStringLiteral("dbg_dans"));
  dbg_dans->setDataSet(cds_dans);
  for (int i = 1; i <= kDetailColumns; ++i)
    dbg_dans->addColumn(xedittwo::DetailSlotName(i), xedittwo::DetailSlotName(i), 100);
  dl->addWidget(dbg_dans);
  pnl_detail->hide();
  root->addWidget(pnl_detail);

  auto* bottom = new QWidget(this);
  auto* bot = new QHBoxLayout(bottom);
  pnl_issum = new QWidget(bottom);
  pnl_issum->setObjectName(QStringLiteral("pnl_issum"));
  auto* sl = new QHBoxLayout(pnl_issum);
  sl->setContentsMargins(0, 0, 0, 0);
  sl->addWidget(new QLabel(QStringLiteral("合计："), pnl_issum));
  lab_sum = new QLabel(QStringLiteral("0"), pnl_issum);
  lab_sum->setObjectName(QStringLiteral("lab_sum"));
  sl->addWidget(lab_sum);
  lab_issum = new QLabel(QStringLiteral("设置合计列>>"), bottom);
  lab_issum->setObjectName(QStringLiteral("lab_issum"));
  lab_issum->setStyleSheet(QStringLiteral("color:#1E6FD9;"));
  lab_issum->setCursor(Qt::PointingHandCursor);
  lab_issum->installEventFilter(this);
  bot->addWidget(pnl_issum);
  bot->addWidget(lab_issum);
  bot->addStretch(1);
  lab_count = new QLabel(QStringLiteral("0"), bottom);
  lab_count->setObjectName(QStringLiteral("lab_count"));
  lab_now = new QLabel(QStringLiteral("1"), bottom);
  lab_now->setObjectName(QStringLiteral("lab_now"));
  bot->addWidget(new QLabel(QStringLiteral("共"), bottom));
  bot->addWidget(lab_count);
  bot->addWidget(new QLabel(QStringLiteral("页  当前第"), bottom));
  bot->addWidget(lab_now);
  bot->addWidget(new QLabel(QStringLiteral("页"), bottom));
  btn_shouye = PageButton(bottom, QStringLiteral("btn_shouye"), QStringLiteral("首页"));
  btn_shangyiye = PageButton(bottom, QStringLiteral("btn_shangyiye"), QStringLiteral("上一页"));
  btn_xiayiye = PageButton(bottom, QStringLiteral("btn_xiayiye"), QStringLiteral("下一页"));
  btn_weiye = PageButton(bottom, QStringLiteral("btn_weiye"), QStringLiteral("尾页"));
  for (QWidget* w : {btn_shouye, btn_shangyiye, btn_xiayiye, btn_weiye}) bot->addWidget(w);
  root->addWidget(bottom);

  Pop_gridset = new QMenu(this);
  Pop_gridset->setObjectName(QStringLiteral("Pop_gridset"));
  UsePopupMenuItemDrawing(Pop_gridset);
  Pop_gridset->addAction(QStringLiteral("保存当前表格布局"), this, [this] {
    GridLayoutIni(dbg_danf, QStringLiteral("list") + module_, false);
    ShowMessage(this, QStringLiteral("表格布局保存成功"));
  })->setObjectName(QStringLiteral("Mgridset"));
  Pop_gridset->addAction(QStringLiteral("导出Excel表格"), this, [this] { ExportGridToExcel(dbg_danf, sysmain->curfname); })
      ->setObjectName(QStringLiteral("MenuItem1"));
  Pop_gridset->addAction(QStringLiteral("表格常用设置"), this, [this] {
    if (QDialog* d = CreateDialogOfClass(QStringLiteral("TF_sys_set"), nullptr)) {
      runModal(d);
      delete d;
    }
  })->setObjectName(QStringLiteral("MenuItem3"));
  Pop_gridset->addAction(QStringLiteral("设置合计列"), this, &TF_xedittwolist::MenuItem4Click)
      ->setObjectName(QStringLiteral("MenuItem4"));

  QVBoxLayout* sumBody = nullptr;
  pnl_sumset = PagePopup(this, QStringLiteral("pnl_sumset"), &sumBody);
  sumBody->addWidget(new QLabel(QStringLiteral("默认合计列设置"), pnl_sumset));
  Com_sum = new QComboBox(pnl_sumset);
  Com_sum->setObjectName(QStringLiteral("Com_sum"));
  sumBody->addWidget(Com_sum);
  auto* sb = new QHBoxLayout;
  TMyspButton* saveSum = PageButton(pnl_sumset, QStringLiteral("btn_save"), QStringLiteral("保存设置"));
  TMyspButton* closeSum = PageButton(pnl_sumset, QStringLiteral("SpeedButton2"), QStringLiteral("关闭"));
  sb->addWidget(saveSum);
  sb->addWidget(closeSum);
  sumBody->addLayout(sb);
  pnl_sumset->resize(320, 130);
  SetPanelRaised(pnl_sumset);
  connect(saveSum, &QToolButton::clicked, this, &TF_xedittwolist::btn_saveSumClick);
  connect(closeSum, &QToolButton::clicked, pnl_sumset, &QWidget::hide);

  connect(btn_add, &QToolButton::clicked, this, &TF_xedittwolist::btn_addClick);
  connect(btn_edit, &QToolButton::clicked, this, &TF_xedittwolist::btn_editClick);
  connect(btn_del, &QToolButton::clicked, this, &TF_xedittwolist::btn_delClick);
  connect(btn_search, &QToolButton::clicked, this, &TF_xedittwolist::btn_searchClick);
  connect(Edt_key, &QLineEdit::returnPressed, this, &TF_xedittwolist::btn_searchClick);
  connect(btn_more, &QToolButton::clicked, this,
          [this] { Pop_gridset->popup(btn_more->mapToGlobal(QPoint(0, btn_more->height()))); });
  connect(btn_tongji, &QToolButton::clicked, this, &TF_xedittwolist::btn_tongjiClick);
  connect(btn_shouye, &QToolButton::clicked, this, &TF_xedittwolist::btn_shouyeClick);
  connect(btn_shangyiye, &QToolButton::clicked, this, &TF_xedittwolist::btn_shangyiyeClick);
  connect(btn_xiayiye, &QToolButton::clicked, this, &TF_xedittwolist::btn_xiayiyeClick);
  connect(btn_weiye, &QToolButton::clicked, this, &TF_xedittwolist::btn_weiyeClick);
  query_ = BuildQueryPanel(this);
  connect(query_.run, &QToolButton::clicked, this, &TF_xedittwolist::btn_hightClick);
  connect(query_.close, &QToolButton::clicked, this, [this] {
    query_.panel->hide();
    SetKeywordReadOnly(Edt_key, false);
  });
  connect(dbg_danf, &DataGrid::currentRecordChanged, this, [this] { dbg_danfRowDetailPanelShow(); });

  const QDate today = QDate::currentDate();
  date_s->setDate(FirstDate(sysmain ? sysmain->dateset : 3, today));
  date_e->setDate(QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1));
  if (sysmain) TakeModule();
}

int TF_xedittwolist::runModal(QDialog* d) { return modalRunner ? modalRunner(d) : d->exec(); }

QString TF_xedittwolist::sumField() const {
  return setini ? setini->readString(ModuleSection(module_), QStringLiteral("sum"), QStringLiteral("0"))
                : QStringLiteral("0");
}

void TF_xedittwolist::TakeModule() {
  module_ = sysmain->curmodule;
  PostApi(WithSession({QStringLiteral("s=Xmoban.getmob"), QStringLiteral("mjzb=") + module_}), this,
          [this](const QString& r) { ModuleReply(r); });
  GridLayoutIni(dbg_danf, QStringLiteral("list") + module_, true);
  ShowSumState();
}

void TF_xedittwolist::ShowSumState() {
  const bool none = sumField() == QLatin1String("0");
  pnl_issum->setVisible(!none);
  lab_issum->setVisible(none);
}

void TF_xedittwolist::MenuItem4Click() {
  Com_sum->clear();
  Com_sum->addItem(QStringLiteral("暂时不需要合计"), TMyCombData::variant(QStringLiteral("0")));
  QHeaderView* h = dbg_danf->horizontalHeader();
  for (int pos = 1; pos <= kSlots && pos < h->count(); ++pos) {  // the header columns; "制单人" is last
    const int col = h->logicalIndex(pos);
    const DataGridColumn& c = dbg_danf->gridColumn(col);
    if (!dbg_danf->isColumnVisible(col) || SlotNumber(c.fieldName) < 1) continue;
    Com_sum->addItem(c.title, TMyCombData::variant(c.fieldName));
  }
  const QString sum = sumField();
  Com_sum->setCurrentIndex(0);
  for (int i = 0; i < Com_sum->count(); ++i)
    if (sum != QLatin1String("0") && TMyCombData::of(Com_sum->itemData(i)) == sum) Com_sum->setCurrentIndex(i);
  pnl_sumset->move(qRound((width() - pnl_sumset->width()) * 0.5), qRound((height() - pnl_sumset->height()) / 2.1));
  pnl_sumset->show();
  pnl_sumset->raise();
}

void TF_xedittwolist::btn_saveSumClick() {
  const int i = Com_sum->currentIndex();
  QString v = i >= 0 && i < Com_sum->count() ? TMyCombData::of(Com_sum->itemData(i)) : QStringLiteral("0");
  if (v.isEmpty()) v = QStringLiteral("0");
  if (setini) setini->writeString(ModuleSection(module_), QStringLiteral("sum"), v);
  ShowSumState();
  pnl_sumset->hide();
  ShowMessage(this, QStringLiteral("设置成功！"));
  btn_searchClick();
}

void TF_xedittwolist::ModuleReply(const QString& reply) {
  Json root;
  if (const Json* d = CheckedData(this, reply, root, QStringLiteral("模板加载失败：网络返回数据异常"))) {
    const Json m = d->value("mjson", Json::object());
    ApplyLayout(m.is_object() ? m : Json::object());
  }
}

void TF_xedittwolist::ApplyLayout(const Json& mjson) {
  const ModuleFieldLayout layout(mjson);
  QHeaderView* h = dbg_danf->horizontalHeader();
  QHeaderView* hs = dbg_dans->horizontalHeader();
  for (int i = 1; i <= kSlots; ++i) {
    const SlotLayout s = layout.listHeader(SlotName(i));
    if (const int col = dbg_danf->findColumn(SlotName(i)); col >= 0) {
      h->moveSection(h->visualIndex(col), std::clamp(s.taborder, 0, dbg_danf->columnCount() - 1));
      dbg_danf->setColumnVisible(col, s.visible);
      dbg_danf->setColumnTitle(col, s.caption);
    }
    const QString d = xedittwo::DetailSlotName(i);
    if (const int col = dbg_dans->findColumn(d); col >= 0) {
      const Json* o = layout.slotObject(d);
      const Json none = Json::object();
      hs->moveSection(hs->visualIndex(col), std::clamp(LayoutInt(o ? *o : none, "gorder", 1), 0, dbg_dans->columnCount() - 1));
      dbg_dans->setColumnVisible(col, LayoutFlag(o ? *o : none, "visible", false));
      dbg_dans->setColumnTitle(col, LayoutText(o ? *o : none, "caption", QStringLiteral("无")));
    }
  }
}

void TF_xedittwolist::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  lab_zt->setText(sysmain->curfname);
  if (module_ != sysmain->curmodule) {  // another module was opened since
    cds_danf->close();
    cds_dans->close();
    pnl_detail->hide();
    lab_now->setText(QStringLiteral("1"));
    lab_count->setText(QStringLiteral("0"));
    lab_sum->setText(QStringLiteral("0"));
    TakeModule();
  }
  btn_searchClick();
}

bool TF_xedittwolist::eventFilter(QObject* o, QEvent* e) {
  if (o == lab_issum && e->type() == QEvent::MouseButtonRelease) {
    MenuItem4Click();
    return true;
  }
  if (o == dbg_danf->viewport() && e->type() == QEvent::MouseButtonDblClick) {
    btn_editClick();
    return true;
  }
  return QWidget::eventFilter(o, e);
}

void TF_xedittwolist::btn_searchClick() {
  if (query_.panel->isVisible()) {
    ShowMessage(this, QStringLiteral("高级综合查询，请点下面按钮"));
    return;
  }
  cond1_.clear();
  cond2_.clear();
  LoadPage(1);
}

void TF_xedittwolist::Edt_keyButtonClick() {
  fieldMap_.clear();
  for (QComboBox* box : {query_.akey, query_.bkey}) box->clear();
  query_.akey->addItem(QStringLiteral("请选择查询条件"));
  query_.bkey->addItem(QStringLiteral("组合更多查询条件"));
  QStringList captions;
  for (int i = 2; i <= kSlots; ++i) {
    const int col = dbg_danf->findColumn(SlotName(i));
    if (col < 0 || !dbg_danf->isColumnVisible(col)) continue;
    fieldMap_ << dbg_danf->gridColumn(col).title + QLatin1Char('=') + SlotName(i);
    captions << dbg_danf->gridColumn(col).title;
  }
  fieldMap_ << QStringLiteral("制单人=fname");
  captions << QStringLiteral("制单人");
  query_.akey->addItems(captions);
  query_.bkey->addItems(captions);
  Edt_key->clear();
  query_.panel->setVisible(!query_.panel->isVisible());
  SetKeywordReadOnly(Edt_key, query_.panel->isVisible());
  if (query_.panel->isVisible()) {
    query_.panel->move(std::max(0, (width() - query_.panel->width()) / 2), 90);
    query_.panel->raise();
  }
}

QString TF_xedittwolist::ConditionText(QComboBox* field, QComboBox* op, QLineEdit* value) const {
  if (value->text().trimmed().isEmpty() || field->currentIndex() < 1) return QString();
  const QString name = MappedField(fieldMap_, field->currentText());
  if (name.isEmpty()) return QString();
  return name + QStringLiteral("!*") + op->currentText() + QStringLiteral("!*") + value->text();
}

void TF_xedittwolist::btn_hightClick() {
  cond1_ = ConditionText(query_.akey, query_.atype, query_.avalue);
  cond2_ = ConditionText(query_.bkey, query_.btype, query_.bvalue);
  LoadPage(1, false);
}

void TF_xedittwolist::LoadPage(int page, bool withKeyword) {
  QStringList p{QStringLiteral("s=Xdantwo.getDanfpage"), QStringLiteral("page=") + QString::number(page),
                QStringLiteral("perpage=") + sysmain->perpage,
                QStringLiteral("sdate=") + date_s->date().toString(QStringLiteral("yyyy-MM-dd")),
                QStringLiteral("edate=") + date_e->date().toString(QStringLiteral("yyyy-MM-dd")),
                QStringLiteral("fjzb=") + module_};
  if (withKeyword) p << QStringLiteral("xlike=") + Edt_key->text().trimmed();
  p << QStringLiteral("xkey1=") + cond1_ << QStringLiteral("xkey2=") + cond2_
    << QStringLiteral("xsort=") + QString::number(sysmain->sort) << QStringLiteral("xsum=") + sumField();
  lastRequest = p;
  const int seq = ++seq_;
  // A load the client drops as a repeat of the one before leaves that
  // one's reply to fill the list.
  if (!PostModuleRequest(p, this, [this, seq](const QString& r) { PageReply(r, seq); })) --seq_;
}

void TF_xedittwolist::PageReply(const QString& reply, int seq) {
  if (seq != seq_) return;  // an older load answered after a newer one was sent
  Json root;
  const Json* d = CheckedData(this, reply, root, QStringLiteral("列表加载失败：网络返回数据异常"));
  if (!d) return;
  lab_now->setText(JsonValueAsText(d, "page", QStringLiteral("1")));
  if (lab_now->text() == QLatin1String("1")) {
    lab_sum->setText(JsonValueAsText(d, "xsum", QStringLiteral("0")));
    lab_count->setText(JsonValueAsText(d, "xnum", QStringLiteral("0")));
  }
  if (d->contains("items") && (*d)["items"].is_array()) JsonArrayToDataSet(cds_danf, (*d)["items"]);
}

void TF_xedittwolist::btn_shouyeClick() {
  if (PageNumber(lab_now->text()) > 1) LoadPage(1);
}
void TF_xedittwolist::btn_shangyiyeClick() {
  const int now = PageNumber(lab_now->text());
  if (now > 1) LoadPage(now - 1);
}
void TF_xedittwolist::btn_xiayiyeClick() {
  const int now = PageNumber(lab_now->text());
  if (now < PageNumber(lab_count->text()) && lab_count->text() != QLatin1String("0")) LoadPage(now + 1);
}
void TF_xedittwolist::btn_weiyeClick() {
  const int count = lab_count->text().toInt();
  if (count >= 1 && PageNumber(lab_now->text()) != count) LoadPage(count);
}

QString TF_xedittwolist::rowText(const char* field) const {
  const int r = cds_danf->recNo();
  return r < 0 ? QString() : cds_danf->text(r, QString::fromLatin1(field));
}

void TF_xedittwolist::dbg_danfRowDetailPanelShow() {
  const QString fno = rowText("fno");
  if (fno.isEmpty()) return;
  detailFno_ = fno;
  PostApi(WithSession({QStringLiteral("s=Xdantwo.getdansitem"), QStringLiteral("fjzb=") + module_,
                       QStringLiteral("fno=") + fno}),
          this, [this, fno](const QString& reply) {
            if (fno != detailFno_) return;  // the panel shows the bill opened last
            Json root;
            const Json* d = CheckedData(this, reply, root, QString());
            if (!d || !d->contains("items") || !(*d)["items"].is_array()) return;
            JsonArrayToDataSet(cds_dans, (*d)["items"]);
            pnl_detail->setFixedHeight(DetailPanelHeight(int((*d)["items"].size()), dbg_dans->verticalHeader()->defaultSectionSize()));
            pnl_detail->show();
          });
}

void TF_xedittwolist::openEditor(bool existing) {
  auto* ed = new Tf_xedittwo(nullptr);
  if (existing) {
    ed->resize(1, 1);
    if (rowText("fuser") != sysmain->suser && !sysmain->isAdmin()) {
      ed->findChild<QWidget*>(QStringLiteral("btn_save"))->setEnabled(false);
      ed->findChild<QAbstractButton*>(QStringLiteral("btn_print"))->setText(QStringLiteral("预览打印"));
    }
    for (int n = 1; n <= kSlots; ++n) ed->setFieldText(n, rowText(SlotName(n).toLatin1().constData()));
  }
  ed->hide();
  if (runModal(ed) == QDialog::Accepted) btn_searchClick();
  delete ed;
}

void TF_xedittwolist::btn_addClick() {
  if (!sysmain->hasRight(QStringLiteral("0"))) {
    ShowMessage(this, QStringLiteral("你没有【增加权限】，请联系您的账本管理员分配权限。"));
    return;
  }
  editid.clear();
  openEditor(false);
}

void TF_xedittwolist::btn_editClick() {
  if (!cds_danf->isActive() || cds_danf->isEmpty() || cds_danf->recNo() < 0) return;
  editid = rowText("fno");
  openEditor(true);
}

void TF_xedittwolist::btn_delClick() {
  if (cds_danf->isEmpty() || cds_danf->recNo() < 0) return;
  if (!sysmain->hasRight(QStringLiteral("2"))) {
    ShowMessage(this, QStringLiteral("你没有【、删除权限】，请联系您的账本管理员分配权限。"));
    return;
  }
  if (!sysmain->isAdmin() && rowText("fuser") != sysmain->suser) {
    ShowMessage(this, QStringLiteral("只有管理员才能修改、删除他人记账"));
    return;
  }
  if (!AskYesNo(this, QStringLiteral("是否确认删除所选记录？"))) return;
  const QString fno = rowText("fno");
  PostApi(WithSession({QStringLiteral("s=Xdantwo.dandelete"), QStringLiteral("fjzb=") + module_, QStringLiteral("id=") + fno}),
          this, [this, fno](const QString& reply) {
            Json root;
            const Json* d = CheckedData(this, reply, root, QString());
            if (!d || JsonValueAsText(d, "msg") != QLatin1String("delok")) return;
            for (int r = 0; r < cds_danf->recordCount(); ++r)
              if (cds_danf->text(r, QStringLiteral("fno")) == fno) {
                cds_danf->removeRecord(r);
                break;
              }
            if (cds_danf->isEmpty()) {
              cds_danf->close();
              cds_danf->open();
            }
            ShowMessage(this, QStringLiteral("删除成功"));
          });
}

void TF_xedittwolist::btn_tongjiClick() {
  if (pageOpener)
    pageOpener(4, sysmain->curfname);
  else if (f_main)
    f_main->OpenPageByKind(4, sysmain->curfname);
}
