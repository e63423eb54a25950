/*
 * Imports Excel rows into the current one-table module. The constructor sets up a data set with
 * all slots and requests the module record, whose reply supplies the grid columns. Opening a file
 * fills the grid; confirming checks the rows and copies them into rows_ as JSON. From there
 * sendBatch and batchReply call each other in turn, one batch in flight at a time, until the end
 * of rows_ is reached or a reply stops the run. Rows the service has accepted leave the grid along
 * the way.
 */
#include "u_editoneimp.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "data_grid.h"
#include "dialogs.h"
#include "excel_helpers.h"
#include "grid_helpers.h"
#include "json_dataset.h"
#include "module_record.h"
#include "myxtitle.h"
#include "u_data.h"

using namespace modrec;

namespace {
bool g_alive = false;  // replies after the form closed do nothing
}

TF_editoneimp::TF_editoneimp(QWidget* owner) : QDialog(owner) {
  g_alive = true;
  setObjectName(QStringLiteral("f_editoneimp"));
  setWindowTitle(QStringLiteral("从Excel导入数据到软件里面"));
  resize(1000, 600);
  auto* root = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  auto* tpl = new QPushButton(QStringLiteral("*下载Excel标准格式模板"), this);
  tpl->setObjectName(QStringLiteral("btn_template"));
  tpl->setStyleSheet(QStringLiteral("color:red;"));
  auto* open = new QPushButton(QStringLiteral("①打开要导入的Excel文件"), this);
  open->setObjectName(QStringLiteral("btn_open"));
  auto* del = new QPushButton(QStringLiteral("删除选中记录"), this);
  del->setObjectName(QStringLiteral("btn_delete"));
  auto* imp = new QPushButton(QStringLiteral("②确认导入以上数据"), this);
  imp->setObjectName(QStringLiteral("btn_import"));
  count_ = new QLabel(QStringLiteral("0"), this);
  count_->setObjectName(QStringLiteral("lab_count"));
  connect(tpl, &QPushButton::clicked, this, &TF_editoneimp::btn_templateClick);
  connect(open, &QPushButton::clicked, this, &TF_editoneimp::btn_openClick);
  connect(del, &QPushButton::clicked, this, &TF_editoneimp::btn_deleteClick);
  connect(imp, &QPushButton::clicked, this, &TF_editoneimp::btn_importClick);
  for (QWidget* w : {static_cast<QWidget*>(tpl), static_cast<QWidget*>(open), static_cast<QWidget*>(del)})
    bar->addWidget(w);
  bar->addStretch(1);
  bar->addWidget(new QLabel(QStringLiteral("记录数："), this));
  bar->addWidget(count_);
  bar->addWidget(imp);
  root->addLayout(bar);
  ds_ = new JsonDataSet(this);
  // Slot n lies at field index n - 1, which is why RowObjects finds f1 at index 0.
  for (int n = 1; n <= kOneTableSlots; ++n) ds_->addField(SlotName(n), FieldKind::Text, 600);
  ds_->open();
  grid_ = new DataGrid(this);
  grid_->setObjectName(QStringLiteral("dbg_danf"));
  grid_->setDataSet(ds_);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  root->addWidget(grid_, 1);
  AttachMyxTitle(this, true);
  SetDateFormats();
  // sysmain must exist by now, since its current module selects the record.
  PostApi(WithSession({QStringLiteral("s=Xmoban.getmob"), QStringLiteral("mjzb=") + sysmain->curmodule}), this,
          [this](const QString& r) { moduleReply(r); });
}

TF_editoneimp::~TF_editoneimp() { g_alive = false; }

void TF_editoneimp::moduleReply(const QString& reply) {
  if (!g_alive) return;
  const ApiReply checked = ApiReply::read(reply);
  const Json* data = checked.dataOrShow(this, ModuleReplyTexts());
  if (!data) return;
  const ModuleFieldLayout layout = ModuleRecord::fromJson(*data).layout();
  std::vector<std::pair<int, int>> order;  // taborder, slot
  for (int n = 1; n <= kOneTableSlots; ++n) order.push_back({layout.listHeader(SlotName(n)).taborder, n});
  // Pairs compare by tab order first and slot number second, so slots with equal tab order keep
  // slot order. Tab orders 2, 1 and 0 for f1, f2 and f3 give f3, f2, f1. A slot missing from the
  // layout counts as 1.
  std::stable_sort(order.begin(), order.end());
  grid_->clearColumns();
  for (const auto& [tab, n] : order) {
    const SlotLayout s = layout.listHeader(SlotName(n));
    // Hidden slots become columns too, but invisible ones, and RowObjects leaves those out of the
    // posted data.
    grid_->addColumn(SlotName(n), s.caption, 120, s.visible);
  }
  GridLayoutIni(grid_, QStringLiteral("list") + sysmain->curmodule, true);
  columnsReady_ = true;
}

void TF_editoneimp::updateCount() { count_->setText(QString::number(ds_->recordCount())); }

void TF_editoneimp::btn_templateClick() {
  ExportGridTitlesToExcel(grid_, sysmain->curfname + QStringLiteral("标准模板"));
}

void TF_editoneimp::btn_openClick() {
  rows_ = Json::array();
  // The old rows go before the file is read, so rows of two files never mix, and the grid is empty
  // if the import brings nothing.
  ds_->clearRows();
  ImportExcelToGrid(grid_, ds_);
  updateCount();
}

void TF_editoneimp::btn_deleteClick() {
  const int row = ds_->recNo();
  // Covers an empty grid and a missing selection, so the question is asked only when there is a
  // record to remove.
  if (row < 0 || row >= ds_->recordCount()) return;
  if (!AskYesNo(this, QStringLiteral("是否确认删除所选记录？"))) return;
  ds_->removeRecord(row);
  updateCount();
}

// Works on all rows or none: the first bad date fills error and returns an empty array, so no part
// of a faulty file is sent. An empty file also gives an empty array, so callers must look at error
// to tell the two apart.
Json TF_editoneimp::RowObjects(QString* error) const {
  Json list = Json::array();
  std::vector<int> visible;
  for (int c = 0; c < grid_->columnCount(); ++c)
    if (grid_->isColumnVisible(c)) visible.push_back(c);
  for (int r = 0; r < ds_->recordCount(); ++r) {
    const QString f1 = ds_->text(r, 0);
    const QDate d = QDate::fromString(f1, QStringLiteral("yyyy-MM-dd"));
    // Formatting the date again and comparing enforces the exact spelling: "2018-8-18" is refused
    // because the result would be "2018-08-18". The check applies even when the f1 column is
    // hidden.
    if (!d.isValid() || d.toString(QStringLiteral("yyyy-MM-dd")) != f1) {
      if (error)
        *error = QStringLiteral("第（") + QString::number(r + 1) + QStringLiteral("）行，日期列不是日期格式【") + f1 +
                 QStringLiteral("】") + QStringLiteral("\r\n") +
                 QStringLiteral("正确的日期格式是这样的：2018-08-18,年月日用“-”分割") + QStringLiteral("\r\n") +
                 QStringLiteral("请修改后重新导入");
      return Json::array();
    }
    Json o = Json::object();
    for (int c : visible) {
      const QString field = grid_->gridColumn(c).fieldName;
      o[toStd(field)] = toStd(ds_->text(r, field));
    }
    o["fjzb"] = toStd(sysmain->curmodule);
    o["fname"] = toStd(sysmain->sname);
    list.push_back(o);
  }
  return list;
}

void TF_editoneimp::btn_importClick() {
  // Ignores further clicks while a batch is waiting for its reply; a second run would replace
  // rows_ under the first.
  if (sending_) return;
  if (!sysmain->hasRight(QStringLiteral("4"))) {
    ShowMessage(this, QStringLiteral("你没有【Excel数据导入权限】，请联系您的账本管理员分配权限。"));
    return;
  }
  if (ds_->recordCount() > kMaxRows) {
    ShowMessage(this, QStringLiteral("你的网速不给力，一次最多导入500条\r\n请分批导入！"));
    return;
  }
  QString error;
  grid_->dataSet()->disableControls();
  rows_ = RowObjects(&error);
  // Comes before the error check so that the early return cannot leave the controls disabled.
  grid_->dataSet()->enableControls();
  if (!error.isEmpty()) {
    ShowMessage(this, error);
    return;
  }
  sendBatch(0);
}

// start counts in rows_, which stays unchanged during the run, and not in the grid, which shrinks.
// If kBatch were 100, 250 rows would go out as 0 to 99, 100 to 199 and 200 to 249, provided each
// reply returns the page it was sent.
void TF_editoneimp::sendBatch(int start) {
  if (start >= int(rows_.size())) {
    sending_ = false;
    ShowMessage(this, QStringLiteral("导入成功"));
    accept();
    return;
  }
  Json batch = Json::array();
  for (int i = start; i < std::min(start + kBatch, int(rows_.size())); ++i) batch.push_back(rows_[size_t(i)]);
  const int sent = int(batch.size());
  sending_ = true;
  PostApi(WithSession({QStringLiteral("s=Xdanone.danexcel"), QStringLiteral("jdata=") + dumpJsonQ(batch),
                       QStringLiteral("page=") + QString::number(start + kBatch)}),
          this, [this, start, sent](const QString& r) { batchReply(start, sent, r); });
}

void TF_editoneimp::batchReply(int start, int sent, const QString& reply) {
  if (!g_alive) return;
  // Cleared before the reply is examined, so every early return below leaves the import button
  // usable. A new click then rebuilds rows_ from the rows still in the grid.
  sending_ = false;
  const ApiReply checked = ApiReply::read(reply);
  const Json* data = checked.dataOrShow(this, ModuleReplyTexts(QStringLiteral("数据解析失败，请重试")));
  if (!data) return;
  const QString m = JsonValueAsText(data, "msg");
  if (m != QLatin1String("addok")) {
    if (!m.isEmpty()) ShowMessage(this, m);
    return;
  }
  // Rows leave the grid once the service has taken them, so a refused
  // batch stays on screen and a re-import does not repeat saved rows.
  grid_->dataSet()->disableControls();
  // Batches are taken from the front, so the accepted rows are the first ones. Removing index 0
  // repeatedly moves the next row up each time.
  for (int i = 0; i < sent && ds_->recordCount() > 0; ++i) ds_->removeRecord(0);
  grid_->dataSet()->enableControls();
  updateCount();
  bool ok = false;
  // A reply without a page counts as the last one: 999999 is meant to lie past the end of rows_,
  // where sendBatch reports success and closes the dialog.
  const int next = JsonValueAsText(data, "page", QStringLiteral("999999")).toInt(&ok);
  if (!ok || next <= start) {  // a start that does not advance would resend rows forever
    ShowMessage(this, QStringLiteral("导入中断：服务返回的进度不正确"));
    return;
  }
  sendBatch(next);
}
