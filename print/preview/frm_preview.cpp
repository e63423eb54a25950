/*
 * Shows one page of a scene on a grey area, lets the user page, zoom, copy and save it, and starts
 * print jobs. SetInit binds the scene to the renderer; after that, page changes ask for a repaint,
 * while zoom and window changes go through LayoutPageFrame. Screen painting and printing share the
 * same renderer, so printing_ keeps them apart while a job runs. BeginPrint collects the settings,
 * from the dialog or from the stored default printer, and PrintPages runs the job. The two
 * functions at the end wrap the window for the designer.
 */
#include "frm_preview.h"

#include "engine.h"
#include "preview_api.h"
#include "quorbin_ui.h"
#include "frm_print.h"
#include "print_job.h"
#include "template_json.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Indexed by the row of CmbZoom, so the order has to match the item texts in the constructor: row
// 4 is "75%" and 0.75. A new step also needs the limit in ZoomChanged raised.
constexpr double kZoomSteps[] = {3, 2, 1.5, 1, 0.75, 0.5, 0.25};

}  // namespace

// Holds no page state of its own: the owner has the scene, renderer and zoom, and this widget
// supplies the surface and the rectangle to refresh.
class TPreviewPaintBox : public QWidget {
 public:
  TPreviewPaintBox(QWidget* parent, TFrmPreview* owner) : QWidget(parent), owner_(owner) {
    setObjectName(QStringLiteral("PaintBox"));
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    QuorbinGuarded(this, [&] { owner_->PaintPage(p, e->rect()); });
  }

 private:
  TFrmPreview* owner_;
};

// Returns a reference to one shared function, so a replacement counts for every preview window
// from then on. An empty string means the user cancelled.
std::function<QString(QWidget*)>& TFrmPreview::AskBitmapFileName() {
  static std::function<QString(QWidget*)> ask = [](QWidget* parent) {
    QFileDialog dlg(parent, QStringLiteral("保存路径选择"), QString(), QStringLiteral("图片文件(*.bmp)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("bmp"));
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
  };
  return ask;
}

TFrmPreview::TFrmPreview(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmPreview"));
  setWindowTitle(QStringLiteral("打印预览"));
  resize(1000, 760);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  auto* top = new QWidget(this);
  top->setObjectName(QStringLiteral("PanTop"));
  auto* tl = new QHBoxLayout(top);
  auto add = [&](const char* name, const QString& text, std::function<void()> act) {
    auto* b = new QPushButton(text, top);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, act] { QuorbinGuarded(this, act); });
    tl->addWidget(b);
  };
  add("BtnPrint", QStringLiteral("打印"), [this] { BeginPrint(false, true); });
  add("BtnPrior", QStringLiteral("上页"), [this] { PriorPage(); });
  add("BtnNext", QStringLiteral("下一页"), [this] { NextPage(); });
  add("BtnCopy", QStringLiteral("复制"), [this] { CopyPage(); });
  add("BtnSave", QStringLiteral("保存为图片"), [this] { SavePage(); });
  // The direct path never reads selectWay, so the true passed here has no effect while showDialog
  // is false.
  add("BtnDirectPrint", QStringLiteral("直接打印"), [this] { BeginPrint(true, false); });
  tl->addWidget(new QLabel(QStringLiteral("显示比例："), top));
  zoom_ = new QComboBox(top);
  zoom_->setObjectName(QStringLiteral("CmbZoom"));
  zoom_->addItems({"300%", "200%", "150%", "100%", "75%", "50%", "25%"});
  // Row 3 is 100%, matching the initial printScale_ of 1.0. The signal connected next is
  // activated, which fires for a choice by the user and not for calls like this one.
  zoom_->setCurrentIndex(3);
  connect(zoom_, &QComboBox::activated, this, [this](int i) { QuorbinGuarded(this, [&] { ZoomChanged(i); }); });
  tl->addWidget(zoom_);
  tl->addStretch(1);
  root->addWidget(top);

  scrollBox_ = new QScrollArea(this);
  scrollBox_->setObjectName(QStringLiteral("ScrollBox"));
  // LayoutPageFrame sizes the page area itself; a resizable widget would be stretched to the view
  // by the scroll area instead.
  scrollBox_->setWidgetResizable(false);
  QPalette dark = scrollBox_->palette();
  dark.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  scrollBox_->viewport()->setAutoFillBackground(true);
  scrollBox_->viewport()->setPalette(dark);
  auto* area = new QWidget;
  area->setObjectName(QStringLiteral("PageArea"));
  area->setAutoFillBackground(true);
  QPalette grey = area->palette();
  grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  area->setPalette(grey);
  frame_ = new QWidget(area);
  frame_->setObjectName(QStringLiteral("PageFrame"));
  frame_->setAutoFillBackground(true);
  QPalette white = frame_->palette();
  white.setColor(QPalette::Window, Qt::white);
  frame_->setPalette(white);
  auto band = [&](const char* name) {
    auto* b = new QWidget(frame_);
    b->setObjectName(QLatin1String(name));
    b->setAutoFillBackground(true);
    QPalette pal = b->palette();
    pal.setColor(QPalette::Window, ColorToQColor(0x3C3C3C));
    b->setPalette(pal);
    return b;
  };
  bandTop_ = band("BandTop");
  paintBox_ = new TPreviewPaintBox(frame_, this);
  bandBottom_ = band("BandBottom");
  scrollBox_->setWidget(area);
  root->addWidget(scrollBox_, 1);

  // A data panel to look at the grids; nothing shows it.
  dataPanel_ = new QWidget(this);
  dataPanel_->setObjectName(QStringLiteral("PanData"));
  auto* dl = new QVBoxLayout(dataPanel_);
  auto* dh = new QHBoxLayout;
  dh->addWidget(new QLabel(QStringLiteral("数 据 表："), dataPanel_));
  gridList_ = new QComboBox(dataPanel_);
  gridList_->setObjectName(QStringLiteral("CmbGrids"));
  dh->addWidget(gridList_, 1);
  dl->addLayout(dh);
  gridView_ = new QTableWidget(dataPanel_);
  gridView_->setObjectName(QStringLiteral("GridData"));
  dl->addWidget(gridView_, 1);
  dataPanel_->hide();
  root->addWidget(dataPanel_);
  connect(gridList_, &QComboBox::currentTextChanged, this, [this](const QString& n) { ShowGrid(n); });

  auto* status = new QWidget(this);
  status->setObjectName(QStringLiteral("StatusBar"));
  auto* sl = new QHBoxLayout(status);
  sl->setContentsMargins(4, 2, 4, 2);
  const int widths[3] = {200, 200, 50};
  const char* names[3] = {"StatusPages", "StatusScale", "StatusExtra"};
  for (int i = 0; i < 3; ++i) {
    status_[i] = new QLabel(status);
    status_[i]->setObjectName(QLatin1String(names[i]));
    status_[i]->setFixedWidth(widths[i]);
    sl->addWidget(status_[i]);
  }
  sl->addStretch(1);
  root->addWidget(status);

  renderer_.PixelPerMmX = GetPixelPerMm(paintBox_->logicalDpiX());
  renderer_.PixelPerMmY = GetPixelPerMm(paintBox_->logicalDpiY());
  SetPrintScale(1.0);
  ShowStatus();
}

// The reloaded scene goes with its items and clipboard.
TFrmPreview::~TFrmPreview() = default;

// The scene stays the caller's and has to live as long as the window shows it. Page and zoom frame
// are set up before the grid list is filled, and the list takes the grids registered at this
// moment.
void TFrmPreview::SetInit(TprintScene* scene) {
  curScene_ = scene;
  RefreshPreview();
  gridList_->clear();
  for (const TGridRec& rec : GridRegistry()) gridList_->addItem(rec.Name);
  if (gridList_->count() > 0) gridList_->setCurrentIndex(0);
}

// With no grid of that name the table ends up 0 by 0. Mind the argument order below: the table
// takes row then column, the grid column then row.
void TFrmPreview::ShowGrid(const QString& name) {
  const TDataGrid* g = FindGrid(name);
  gridView_->clear();
  gridView_->setRowCount(g ? g->RowCount() : 0);
  gridView_->setColumnCount(g ? g->ColCount() : 0);
  if (!g) return;
  for (int r = 0; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) gridView_->setItem(r, c, new QTableWidgetItem(g->Cell(c, r)));
}

void TFrmPreview::RefreshPreview() {
  if (!curScene_) return;
  // A scene without a scheme name shows the plain caption.
  const QString way = curScene_->WayName();
  setWindowTitle(way.isEmpty() ? QStringLiteral("打印预览") : QStringLiteral("打印预览-[") + way + QStringLiteral("]"));
  // Bind comes before the page count is read, so that the count belongs to this scene;
  // SetPageCount then raises anything below 1 to 1. A refresh goes back to page 1, since the old
  // page number may not exist in the new scene.
  renderer_.Bind(*curScene_);
  SetPageCount(renderer_.PageCount);
  GoToPage(1);
  LayoutPageFrame();
}

void TFrmPreview::ShowStatus() {
  status_[0]->setText(QStringLiteral("共") + QString::number(renderer_.PageCount) + QStringLiteral("页") +
                      QStringLiteral("，") + QStringLiteral("当前第") + QString::number(pageIndex_) +
                      QStringLiteral("页"));
  status_[1]->setText(QStringLiteral("当前显示比例:") + QString::number(printScale_ * 100, 'f', 2) +
                      QStringLiteral("%"));
}

void TFrmPreview::SetPageCount(int count) {
  renderer_.PageCount = count < 1 ? 1 : count;
  ShowStatus();
}

// Does no range check: PriorPage and NextPage test the limits before they call it. The repaint is
// queued, so the page is drawn when the event loop gets to it.
void TFrmPreview::GoToPage(int page) {
  pageIndex_ = page;
  paintBox_->update();
  ShowStatus();
}

// A scale of 0 would shrink the page to nothing, so it is taken as 100 %.
void TFrmPreview::SetPrintScale(double scale) {
  printScale_ = scale == 0 ? 1.0 : scale;
  ShowStatus();
}

void TFrmPreview::PriorPage() {
  if (pageIndex_ > 1) GoToPage(pageIndex_ - 1);
}

void TFrmPreview::NextPage() {
  if (pageIndex_ < renderer_.PageCount) GoToPage(pageIndex_ + 1);
}

void TFrmPreview::ZoomChanged(int index) {
  if (index >= 0 && index < 7) SetPrintScale(kZoomSteps[index]);
  LayoutPageFrame();
}

// Sizes are truncated to whole pixels. With 4 pixels per mm, a 210 x 297 mm page at 50 % becomes
// 420 x 594 and each band trunc(4 * 5 * 0.5) = 10 high. The frame is then 420 x 614, with the
// paint box at y = 10 and the lower band at y = 604. Without a scene the page counts as 210 x 297
// mm.
void TFrmPreview::LayoutPageFrame() {
  frame_->hide();
  renderer_.PixelPerMmX = GetPixelPerMm(paintBox_->logicalDpiX());
  renderer_.PixelPerMmY = GetPixelPerMm(paintBox_->logicalDpiY());
  const double ppx = renderer_.PixelPerMmX, ppy = renderer_.PixelPerMmY, s = printScale_;
  // A landscape page is as wide as the paper is high; the bands stay above
  // and below it.
  const double pageW = curScene_ ? curScene_->PageWidthMm() : 210, pageH = curScene_ ? curScene_->PageHeightMm() : 297;
  const int band = static_cast<int>(std::trunc(ppy * 5 * s));
  const int w = static_cast<int>(std::trunc(pageW * ppx * s));
  const int h = static_cast<int>(std::trunc(pageH * ppy * s));
  frame_->resize(w, h + 2 * band);
  bandTop_->setGeometry(0, 0, w, band);
  paintBox_->setGeometry(0, band, w, h);
  bandBottom_->setGeometry(0, band + h, w, band);
  const int vw = scrollBox_->viewport()->width();
  // Centres a page narrower than the view: 420 in a view of 1000 starts at 290. A wider page
  // starts at 0, so that scrolling reaches its left edge.
  const int left = frame_->width() < vw ? (vw - frame_->width()) / 2 : 0;
  frame_->move(left, 0);
  // As large as the frame, and at least as wide as the view (to centre it).
  if (QWidget* area = scrollBox_->widget()) area->resize(std::max(vw, frame_->width()), frame_->height());
  frame_->show();
}

void TFrmPreview::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  LayoutPageFrame();
}

void TFrmPreview::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The view has its final width only once the window is shown: centre
  // the page again then (it opened at the left edge).
  LayoutPageFrame();
  // Runs after the events already waiting. With this as context object, the call is dropped if the
  // window is destroyed first.
  QTimer::singleShot(0, this, [this] { LayoutPageFrame(); });
}

// The white fill comes before the test, so the box shows blank paper when there is nothing to
// draw. While a job runs drawing is skipped, because PrintDocument is working with the same
// renderer_ and lets paint events through.
void TFrmPreview::PaintPage(QPainter& p, const QRect& clip) {
  p.fillRect(clip, Qt::white);
  // Nothing is bound before SetInit.
  if (!curScene_ || printing_) return;
  // Rows are prepared for the current page on each paint, ahead of drawing. The page is laid out
  // over the whole box, and clip limits just the fill above.
  renderer_.PrepareRows(*curScene_, pageIndex_);
  renderer_.DrawPage(*curScene_, p, printScale_, pageIndex_, TPageRect{0, 0, paintBox_->width(), paintBox_->height()});
}

QImage TFrmPreview::RenderCurrentPage() {
  if (!curScene_) return QImage();
  return RenderPageImage(renderer_, *curScene_, pageIndex_, renderer_.PixelPerMmX);
}

void TFrmPreview::CopyPage() {
  // The whole page at 100 %, whatever the zoom shows; the zoom stays.
  const QImage img = RenderCurrentPage();
  // Without a scene the image is null; the clipboard then keeps its content and no success message
  // appears.
  if (img.isNull()) return;
  QApplication::clipboard()->setImage(img);
  QuorbinMessage(this, QStringLiteral("复制成功，请粘贴到需要的地方，例如 QQ、微信、Word。"));
}

void TFrmPreview::SavePage() {
  if (!curScene_) return;
  QString file = AskBitmapFileName()(this);
  if (file.isEmpty()) return;
  // A replaced AskBitmapFileName need not add a suffix, so it is checked here: "page1" becomes
  // "page1.bmp", and "page1.BMP" stays as it is.
  if (!file.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive)) file += QStringLiteral(".bmp");
  if (!RenderCurrentPage().save(file, "BMP"))
    QuorbinMessage(this, QStringLiteral("图片保存失败：") + file, QStringLiteral("提示"), QuorbinMsgIcon::Warning);
}

// With showDialog the settings come from TFrmPrint, and selectWay may also swap in another scheme.
// Without it, the whole document goes to the stored default printer.
void TFrmPreview::BeginPrint(bool selectWay, bool showDialog) {
  // One job at a time; nothing to print before SetInit.
  if (!curScene_ || printing_) return;
  if (showDialog) {
    TFrmPrint dlg(this);
    dlg.SelectWay = selectWay;
    dlg.DefaultWayName = curScene_->WayName();
    dlg.ModuleName = curScene_->ModuleName;
    dlg.CountPages = renderer_.PageCount;
    dlg.CurPage = pageIndex_;
    // Takes off height for the hidden scheme band. This has to precede Prepare, which centres the
    // dialog by its current size and also reads the fields set above.
    if (!selectWay) dlg.resize(dlg.width(), dlg.height() - 68);
    dlg.Prepare();
    QuorbinExec(&dlg);
    // Confirm sets 1 after its checks pass; Prepare has set 0, so leaving the dialog any other way
    // prints nothing.
    if (dlg.ReturnState != 1) return;
    if (selectWay) {
      // Read into a new scene: a template that fails to read leaves the
      // shown scene as it was.
      auto scene = std::make_unique<TprintScene>(curScene_->ModuleName, 210, 297);
      scene->NewScene();
      TemplateReadOptions opt;
      opt.reader = TemplateReader::PrintPath;
      opt.geometry = {renderer_.PixelPerMmX, renderer_.PixelPerMmY};
      ReadTemplate(*scene, ParseTemplateText(Engine().EngineTemplateText), curScene_->ModuleName, dlg.WayName, opt);
      // The assignment frees the scene of an earlier reload, which curScene_ may still point to,
      // so the pointer is moved on at once and before anything reads it. The scene given to
      // SetInit is not owned and stays untouched.
      previewScene_ = std::move(scene);
      curScene_ = previewScene_.get();
      RefreshPreview();
      paintBox_->update();
    }
    PrintPages(dlg.FromPage, dlg.ToPage, dlg.PrintName, dlg.Scale, dlg.Content, dlg.Copies);
    return;
  }
  const QStringList printers = PrintBackend().Printers();
  if (printers.isEmpty()) {
    QuorbinMessage(this, QStringLiteral("请先安装打印机！"), QStringLiteral("提示"), QuorbinMsgIcon::Information);
    return;
  }
  const QString name = ReadSetIni(QStringLiteral("print"), QStringLiteral("defaultPrint"), QString());
  // The stored printer may be unset or since removed, so it has to be among the printers listed
  // now.
  if (!printers.contains(name)) {
    QuorbinMessage(this, QStringLiteral("未设置默认打印机\r\n请先点击【打印】按钮并设置默认打印机"),
                   QStringLiteral("提示"), QuorbinMsgIcon::Information);
    // The nested call takes the dialog branch, so it cannot come back here. Confirming that dialog
    // stores the chosen printer for later direct prints.
    BeginPrint(false, true);
    return;
  }
  PrintPages(1, renderer_.PageCount, name, 100, 0, 1);
}

void TFrmPreview::PrintPages(int fromPage, int toPage, const QString& printerName, double scale, int content,
                             int copies) {
  if (!curScene_ || printing_) return;
  // While the job runs the window takes no input and cannot be closed.
  printing_ = true;
  // Remembered so that a window already disabled before the job is not enabled by it.
  const bool wasEnabled = isEnabled();
  setEnabled(false);
  paintBox_->hide();
  // The destructor undoes the lock on every way out, including an exception from PrintDocument;
  // otherwise the window would stay disabled and refuse to close.
  struct Restore {
    TFrmPreview* f;
    bool enabled;
    ~Restore() {
      f->paintBox_->show();
      f->setEnabled(enabled);
      f->printing_ = false;
    }
  } restore{this, wasEnabled};
  TPrintRequest req;
  req.fromPage = fromPage;
  req.toPage = toPage;
  req.printer = printerName;
  req.scalePercent = scale;
  req.content = content;
  req.copies = copies;
  // The last callback keeps repaints and timers going during a long job but holds back mouse and
  // keyboard input.
  PrintDocument(
      renderer_, *curScene_, PrintBackend(), req, [this](const QString& m) { QuorbinMessage(this, m); },
      [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

// The job runs on this window's renderer and scene, so a close request that arrives while events
// are processed is turned down.
void TFrmPreview::closeEvent(QCloseEvent* e) {
  if (printing_) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

// QDialog treats Escape as reject, which would end the window in the middle of a job.
void TFrmPreview::keyPressEvent(QKeyEvent* e) {
  if (printing_) return;
  QDialog::keyPressEvent(e);
}

// ---- the library's entry points for the designer -------------------------

void QuorbinRunPreviewWindow(TprintScene& scene, QWidget* parent) {
  TFrmPreview frm(parent);
  frm.SetInit(&scene);
  QuorbinExec(&frm);
}

// The preview window is built but not shown; it serves as the holder of the renderer and the job,
// and goes when BeginPrint returns.
void QuorbinRunPrintWindow(TprintScene& scene, QWidget* parent, bool selectWay, bool showDialog) {
  TFrmPreview frm(parent);
  frm.SetInit(&scene);
  frm.BeginPrint(selectWay, showDialog);
}
