/*
 * Builds and runs the main window: command bars on the left, one visible page on the right and a
 * status bar below. A command either opens a page through OpenPage, which creates it once by class
 * name and later just shows it again, or creates a dialog by class name, runs it modally and
 * deletes it. FormCreate fills the class registries first, then builds the widgets, opens the
 * welcome page and applies the stored layout. Rights and names come from the shared sysmain, which
 * must be filled before the window is shown, while sizes and bar states are kept in setini. The
 * grip in the status bar resizes the window and stores the new size.
 */
#include "u_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "dialog_place.h"
#include "dialogs.h"
#include "mycolors.h"
#include "myxtitle.h"
#include "u_data.h"
#include "u_infowin.h"
#include "u_pages.h"
#include "u_sys_pwd.h"
#include "u_sys_set.h"
#include "u_up.h"
#include "u_welcom.h"
#include "xlinklabel.h"
#include "xsidebar.h"

// Null while there is no main window, a state the login dialog tests for.
Tf_main* f_main = nullptr;

namespace {

const QString kAdminOnly = QStringLiteral("【该功能仅限管理员操作】，请联系您的账本管理员。");
const QString kAdminOnlyPwd = QStringLiteral("【该功能仅限管理员操作】，请联系您的账本管理员帮你修改密码。");
const QString kNoAddRight = QStringLiteral("你没有【增加权限】，请联系您的管理员分配权限。");
const QString kRepairNotice =
    QStringLiteral("当出现异常时，可点击下面[立即强制升级修复]，可以修复软件安装异常带来的问题");

// The program's icon: a rounded tile in the caption colour with a "C".
QIcon AppIcon() {
  QPixmap pm(64, 64);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
  QLinearGradient g(0, 0, 64, 64);
  g.setColorAt(0, QColor(255, 160, 60));
  g.setColorAt(1, QColor(232, 115, 26));
  p.fillPath(path, g);
  p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arc angles in sixteenths of a degree. The arc starts at 45 degrees and runs 270
  // counter-clockwise to 315, which leaves the opening of the "C" on the right.
  p.drawArc(QRectF(16, 16, 32, 32), 45 * 16, 270 * 16);
  p.end();
  return QIcon(pm);
}

// Fills in just the names not yet taken, so a factory registered earlier stays in force and a
// second main window does not register twice. The dialogs are handed over to the caller, who
// deletes them.
void RegisterShellDialogs() {
  auto reg = [](const QString& cls, DialogFactory f) {
    if (!IsDialogClassRegistered(cls)) RegisterDialogClass(cls, std::move(f));
  };
  reg(QStringLiteral("TF_up"), [](QWidget* o, const QString&) { return new TF_up(o); });
  reg(QStringLiteral("TF_okefu"), [](QWidget* o, const QString&) { return new TF_okefu(o); });
  reg(QStringLiteral("TF_oshouji"), [](QWidget* o, const QString&) { return new TF_oshouji(o); });
  reg(QStringLiteral("TF_sys_set"), [](QWidget* o, const QString&) { return new TF_sys_set(o); });
  reg(QStringLiteral("TF_sys_pwd"), [](QWidget* o, const QString&) { return new TF_sys_pwd(o); });
}

// Looks up the screen by the window's centre, which settles the choice when the window spans two
// screens.
QRect WorkAreaOf(const QWidget* w) { return WorkAreaAt(w->geometry().center()); }

}  // namespace

// Returns an invalid size when either stored value is missing or not positive, and the caller then
// falls back on the designed size. The cap to the work area comes after the minimum and so has the
// last word: a stored width of 5000 on an area 1920 wide gives 1920. An empty work area sets no
// cap.
QSize RestoredMainWindowSize(int w, int h, const QSize& wa) {
  if (w <= 0 || h <= 0) return QSize();
  w = std::max(w, kMainMinWidth);
  h = std::max(h, kMainMinHeight);
  if (wa.width() > 0) w = std::min(w, wa.width());
  if (wa.height() > 0) h = std::min(h, wa.height());
  return QSize(w, h);
}

// Uses the same limits as the minimum and maximum width of pnl_left. A stored 0 becomes 100 and
// 900 becomes 600.
int RestoredSplitterWidth(int saved) { return std::clamp(saved, 100, 600); }

// Shows no seconds, so the text changes once a minute.
QString ClockText(const QDateTime& t) {
  return QStringLiteral("电脑时间:") + t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QLatin1Char(' ');
}

Tf_main::Tf_main(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("f_main"));
  InstallFontSubstitutions();
  if (QApplication::windowIcon().isNull()) QApplication::setWindowIcon(AppIcon());
  setWindowIcon(AppIcon());
  FormCreate();
}

Tf_main::~Tf_main() {
  // Clears the global pointer only if it names this window, so destroying another instance leaves
  // the registered one reachable.
  if (f_main == this) f_main = nullptr;
}

void Tf_main::FormCreate() {
  setWindowTitle(QStringLiteral("Corbelline"));
  setMinimumSize(kMainMinWidth, kMainMinHeight);
  resize(1280, 800);
  // Both registries must be filled before anything is created by class name, which happens already
  // at the end of this method with the welcome page.
  RegisterShellPages();
  RegisterShellDialogs();

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  spl_left = new QSplitter(Qt::Horizontal, this);
  spl_left->setObjectName(QStringLiteral("spl_left"));
  // Keeps the user from dragging either side down to nothing.
  spl_left->setChildrenCollapsible(false);
  spl_left->setHandleWidth(1);
  spl_left->setStyleSheet(QStringLiteral("QSplitter::handle { background: #dfe4ea; }"));

  pnl_left = new QWidget(spl_left);
  pnl_left->setObjectName(QStringLiteral("pnl_left"));
  pnl_left->setMinimumWidth(100);
  pnl_left->setMaximumWidth(600);
  pnl_left->setAutoFillBackground(true);
  QPalette pal = pnl_left->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pnl_left->setPalette(pal);
  buildSideBars(pnl_left);

  // Pages sit in a scroll area: a page wider or taller than the room left
  // scrolls, instead of squeezing the side panel below its width.
  pageScroll_ = new QScrollArea(spl_left);
  pageScroll_->setObjectName(QStringLiteral("scr_pages"));
  pageScroll_->setFrameShape(QFrame::NoFrame);
  pageScroll_->setWidgetResizable(true);
  pageScroll_->setMinimumWidth(100);
  // Created without a parent, because setWidget below hands it to the scroll area.
  pnlmain = new QWidget;
  pnlmain->setObjectName(QStringLiteral("pnlmain"));
  pnlmain->setAutoFillBackground(true);
  QPalette mp = pnlmain->palette();
  mp.setColor(QPalette::Window, QColor(0xF7, 0xF8, 0xFA));
  pnlmain->setPalette(mp);
  pnlmainLayout_ = new QVBoxLayout(pnlmain);
  pnlmainLayout_->setContentsMargins(0, 0, 0, 0);
  pnlmainLayout_->setSpacing(0);
  pageScroll_->setWidget(pnlmain);
  spl_left->addWidget(pnl_left);
  spl_left->addWidget(pageScroll_);
  // All width gained or lost by resizing the window goes to the pages, and the side panel keeps
  // its own.
  spl_left->setStretchFactor(0, 0);
  spl_left->setStretchFactor(1, 1);
  lay->addWidget(spl_left, 1);
  buildStatusBar(lay);

  // Qt emits this signal when the handle is dragged, not on setSizes, so restoring the width does
  // not write it back.
  connect(spl_left, &QSplitter::splitterMoved, this, [this] {
    if (setini) setini->writeInteger(QStringLiteral("myset"), QStringLiteral("splitterwidth"), pnl_left->width());
  });

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // Two ticks a minute keep the clock at most about 30 seconds behind.
  Timer1->setInterval(30000);
  connect(Timer1, &QTimer::timeout, this, &Tf_main::UpdateClock);
  Timer1->start();

  caption_ = AttachMyxTitle(this, true);
  AddDropShadow(this);
  OpenPage(QStringLiteral("TF_welcom"), QStringLiteral("欢迎页"));
  // Comes after the bars and the splitter are built, because it works on both.
  restoreSettings();
  UpdateClock();
}

// Fills the left panel with four bars in a scroll area. An item's caption is also its key for
// sideItem, so changing a caption here means changing the lookup in FormShow too.
void Tf_main::buildSideBars(QWidget* host) {
  auto* hostLay = new QVBoxLayout(host);
  hostLay->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(host);
  scroll->setObjectName(QStringLiteral("scr_left"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget(scroll);
  inner->setObjectName(QStringLiteral("pnl_bars"));
  inner->setStyleSheet(QStringLiteral("#pnl_bars { background: white; }"));
  auto* lay = new QVBoxLayout(inner);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  scroll->setWidget(inner);
  hostLay->addWidget(scroll);

  auto* jz = new TSideBar(QStringLiteral("bar_lefttop"), QStringLiteral("记账管理"), 0x3CA02E, inner);
  jz->addItem(QStringLiteral("收入记账"), [this] { ledgerEntryClick(QStringLiteral("收入")); });
  jz->addItem(QStringLiteral("支出记账"), [this] { ledgerEntryClick(QStringLiteral("支出")); });
  jz->addItem(QStringLiteral("记账管理"), [this] { OpenPage(QStringLiteral("Tf_jzbx"), QStringLiteral("记账管理")); });
  jz->addItem(QStringLiteral("记账统计"),
              [this] { OpenPage(QStringLiteral("Tf_jzbtongjix"), QStringLiteral("记账统计")); });
  jz->setCollapsed(true);

  auto* sys = new TSideBar(QStringLiteral("bar_left"), QStringLiteral("系统设置"), 0x844818, inner);
  // Hidden until FormShow knows the user's rights; the password item below is treated the same
  // way.
  sys->addItem(QStringLiteral("子用户管理"), [this] { subUsersClick(); })->hide();
  sys->addItem(QStringLiteral("账套设置"), [this] { accountSetsClick(); });
  sys->addItem(QStringLiteral("密码修改"), [this] { passwordClick(); })->hide();
  sys->addItem(QStringLiteral("软件修复"), [this] { repairClick(); });
  sys->addItem(QStringLiteral("手机版下载"), [this] { phoneClick(); });
  sys->addItem(QStringLiteral("客服中心"), [this] { serviceClick(); });

  auto* crk = new TSideBar(QStringLiteral("bar_lefttop1"), QStringLiteral("出入库管理"), 0x1A73E8, inner);
  crk->addItem(QStringLiteral("入库开单"), [this] {
    // Set before OpenPage, so that code run while the page is created or shown already finds the
    // right kind of bill.
    billkind = QStringLiteral("rk");
    OpenPage(QStringLiteral("Tf_rklistf"), QStringLiteral("入库开单"));
  });
  crk->addItem(QStringLiteral("出库开单"), [this] {
    billkind = QStringLiteral("ck");
    OpenPage(QStringLiteral("Tf_cklistf"), QStringLiteral("出库开单"));
  });
  crk->addItem(QStringLiteral("库存统计"),
               [this] { OpenPage(QStringLiteral("Tf_kucun"), QStringLiteral("库存统计")); });

  auto* other = new TSideBar(QStringLiteral("bar_lefttop2"), QStringLiteral("其它开单"), 0xB0569B, inner);
  other->addItem(QStringLiteral("Quilvane"),
                 [this] { OpenPage(QStringLiteral("Tf_indexx"), QStringLiteral("Quilvane")); });
  other->setCollapsed(true);

  // Top to bottom as designed.
  bars_ = {jz, sys, crk, other};
  // The list also drives restoreSettings and sideItem. A bar missing from it would get no place in
  // the layout, no stored state and no lookup.
  for (TSideBar* b : bars_) lay->addWidget(b);
  // Takes up the spare height, so the bars stay together at the top when collapsed.
  lay->addStretch(1);
}

void Tf_main::buildStatusBar(QVBoxLayout* lay) {
  pnl_status = new QWidget(this);
  pnl_status->setObjectName(QStringLiteral("pnl_status"));
  pnl_status->setFixedHeight(42);
  pnl_status->setAutoFillBackground(true);
  QPalette pal = pnl_status->palette();
  pal.setColor(QPalette::Window, QColorOf(15790320));
  pnl_status->setPalette(pal);
  auto* row = new QHBoxLayout(pnl_status);
  row->setContentsMargins(16, 0, 0, 0);
  row->setSpacing(20);
  const QString linkStyle = QStringLiteral("color: #1a5fb4; font-size: 14px;");
  lab_sj = new TLinkLabel(QStringLiteral("手机版下载"), pnl_status);
  lab_sj->setObjectName(QStringLiteral("lab_sj"));
  lab_sj->setStyleSheet(linkStyle);
  lab_kf = new TLinkLabel(QStringLiteral("联系客服"), pnl_status);
  lab_kf->setObjectName(QStringLiteral("lab_kf"));
  lab_kf->setStyleSheet(linkStyle);
  connect(lab_sj, &TLinkLabel::clicked, this, &Tf_main::phoneClick);
  connect(lab_kf, &TLinkLabel::clicked, this, &Tf_main::serviceClick);
  row->addWidget(lab_sj);
  row->addWidget(lab_kf);
  row->addStretch(1);
  lab_time = new QLabel(pnl_status);
  lab_time->setObjectName(QStringLiteral("lab_time"));
  lab_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lab_time->setStyleSheet(QStringLiteral("color: #555555; font-size: 14px;"));
  row->addWidget(lab_time);
  // Built with the main window as owner, since that is what it resizes, and then moved into the
  // status bar. The grip keeps the window in its own pointer, so the new parent does not matter to
  // it.
  grip_status = new TResizeGrip(this);
  grip_status->setParent(pnl_status);
  row->addWidget(grip_status);
  lay->addWidget(pnl_status);
}

// Applies splitter width, bar states and window size from the settings, and changes nothing when
// there are none.
void Tf_main::restoreSettings() {
  if (!setini) return;
  const int split = setini->readInteger(QStringLiteral("myset"), QStringLiteral("splitterwidth"), 250);
  const int ww = setini->readInteger(QStringLiteral("myset"), QStringLiteral("winwidth"), 0);
  const int wh = setini->readInteger(QStringLiteral("myset"), QStringLiteral("winheight"), 0);
  const int side = RestoredSplitterWidth(split);
  pnl_left->resize(side, pnl_left->height());
  // The page side gets what is left: a window 1280 wide with a panel of 250 leaves 1030. The lower
  // bound of 1 keeps the value positive in a very narrow window.
  spl_left->setSizes({side, std::max(1, width() - side)});
  for (TSideBar* b : bars_) {
    const QString key = QStringLiteral("xbar_") + b->objectName();
    // The stored state is applied before the signal is connected, so restoring does not write to
    // the file. The key is built from the object name, and renaming a bar would lose its stored
    // state.
    b->setCollapsed(setini->readBool(QStringLiteral("myset"), key, false));
    connect(b, &TSideBar::collapsedChanged, this, [key](bool c) {
      if (setini) setini->writeBool(QStringLiteral("myset"), key, c);
    });
  }
  const QSize s = RestoredMainWindowSize(ww, wh, WorkAreaOf(this).size());
  // An invalid size means that no usable size was stored.
  if (s.isValid()) resize(s);
  else {
    // The designed size, never larger than the screen.
    const QRect wa = WorkAreaOf(this);
    resize(std::max(kMainMinWidth, std::min(width(), wa.width())),
           std::max(kMainMinHeight, std::min(height(), wa.height())));
  }
  // Set a second time, because the resize above has changed the width to be shared out.
  spl_left->setSizes({side, std::max(1, width() - side)});
}

void Tf_main::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Spontaneous show events come from the window system, for instance when a minimised window
  // returns. Skipping them keeps the update window from opening again each time.
  if (!e->spontaneous()) FormShow();
}

// Brings the caption and the restricted items in line with the user in sysmain. It runs at each
// show made by the program, so another user's rights take effect then.
void Tf_main::FormShow() {
  UpdateClock();
  setWindowTitle(QStringLiteral("Corbelline - ") + sysmain->suser + QLatin1Char('-') + sysmain->sname);
  // The text "0" stands for nothing to report; any other value opens the update window.
  if (sysmain->svermsg != QLatin1String("0")) {
    // Not inside the login's reply handler: open it from the event loop.
    QTimer::singleShot(0, this, [this] { showUpdateWindow(); });
  }
  const bool admin = sysmain->sauth.contains(QStringLiteral("99"));
  if (QAbstractButton* b = sideItem(QStringLiteral("子用户管理"))) b->setVisible(admin);
  if (QAbstractButton* b = sideItem(QStringLiteral("密码修改"))) b->setVisible(admin);
}

// The pattern shared by the dialog commands below: a null result means the dialog could not be
// created, and the caller owns the dialog and deletes it after the modal run.
void Tf_main::showUpdateWindow() {
  QDialog* dlg = CreateDialogOfClass(QStringLiteral("TF_up"), this);
  if (!dlg) return;
  centreOver(dlg);
  RunModal(dlg);
  delete dlg;
}

// Pages are kept in pages_ by class name, so a page opened again is the same object with its state
// intact. If the class cannot be created, the result is null and the current page stays visible.
QWidget* Tf_main::OpenPage(const QString& className, const QString& title) {
  Q_UNUSED(title);
  QWidget* pg = pages_.value(className);
  if (!pg) {
    pg = CreatePageOfClass(className, this);
    if (!pg) return nullptr;
    // A page, not a window: no border, filling the container.
    pg->setParent(pnlmain, Qt::Widget);
    if (pg->objectName().isEmpty()) pg->setObjectName(className);
    pg->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Kept hidden while it joins the layout, so it does not share the room with the page still
    // showing.
    pg->hide();
    pnlmainLayout_->addWidget(pg);
    pages_.insert(className, pg);
  }
  // The old page goes before the new one appears, so the layout does not have to fit both at once.
  // Reopening the current page hides and shows it again, which gives it a new show event in a
  // visible window.
  if (current_) current_->hide();
  current_ = pg;
  pg->show();
  return pg;
}

// Kinds 18 and 19 replace the caller's title with a fixed one. The result is null when no page can
// be created for the kind.
QWidget* Tf_main::OpenPageByKind(int kind, const QString& title) {
  QString t = title;
  if (kind == 18) t = QStringLiteral("记账统计");
  if (kind == 19) t = QStringLiteral("记账管理");
  return OpenPage(PageClassOfKind(kind), t);
}

TF_welcom* Tf_main::welcomePage() const { return qobject_cast<TF_welcom*>(page(QStringLiteral("TF_welcom"))); }

void Tf_main::UpdateClock() {
  const QString t = ClockText(QDateTime::currentDateTime());
  // The timer fires more often than the text changes, and comparing first saves a needless
  // repaint.
  if (lab_time && lab_time->text() != t) lab_time->setText(t);
}

// Returns the first match in the order of bars_, so captions should be unique across the bars.
// Callers have to allow for null.
QAbstractButton* Tf_main::sideItem(const QString& caption) const {
  for (TSideBar* b : bars_)
    if (QAbstractButton* i = b->item(caption)) return i;
  return nullptr;
}

// Uses the size the dialog has at this moment, so it must be called after the dialog is built.
// With the window's centre at (800, 500), a dialog of 400 x 300 goes to (600, 350).
void Tf_main::centreOver(QDialog* dlg) {
  if (!dlg) return;
  const QRect g = frameGeometry();
  dlg->move(g.center() - QPoint(dlg->width() / 2, dlg->height() / 2));
}

// Needs the right "0" and passes the mode, income or expense, on to the entry dialog. The result
// is saved before the dialog is deleted, and an accepted entry leads to the ledger page.
void Tf_main::ledgerEntryClick(const QString& mode) {
  if (!sysmain->sauth.contains(QStringLiteral("0"))) {
    ShowMessage(this, kNoAddRight);
    return;
  }
  QDialog* dlg = CreateDialogOfClass(QStringLiteral("Tf_jzbdanx"), this, mode);
  if (!dlg) return;
  const int r = RunModal(dlg);
  delete dlg;
  if (r == QDialog::Accepted) OpenPage(QStringLiteral("Tf_jzbx"), QStringLiteral("记账管理"));
}

void Tf_main::subUsersClick() {
  // The item is hidden from other users, but its visibility is refreshed only at a show, so the
  // right is checked again at the click.
  if (!sysmain->sauth.contains(QStringLiteral("99"))) {
    ShowMessage(this, kAdminOnly);
    return;
  }
  QDialog* dlg = CreateDialogOfClass(QStringLiteral("TF_system_son"), this);
  if (!dlg) return;
  centreOver(dlg);
  RunModal(dlg);
  delete dlg;
}

void Tf_main::accountSetsClick() {
  // Created without an owner window and not centred here, unlike the other dialogs of this class.
  QDialog* dlg = CreateDialogOfClass(QStringLiteral("Tf_jzbnum"), nullptr);
  if (!dlg) return;
  const int r = RunModal(dlg);
  delete dlg;
  // After an accepted change the user is taken back to the welcome page; otherwise the current
  // page stays.
  if (r == QDialog::Accepted) {
    UpdateClock();
    OpenPage(QStringLiteral("TF_welcom"), QStringLiteral("欢迎页"));
  }
}

void Tf_main::passwordClick() {
  if (!sysmain->sauth.contains(QStringLiteral("99"))) {
    ShowMessage(this, kAdminOnlyPwd);
    return;
  }
  QDialog* dlg = CreateDialogOfClass(QStringLiteral("TF_sys_pwd"), this);
  if (!dlg) return;
  centreOver(dlg);
  RunModal(dlg);
  delete dlg;
}

void Tf_main::repairClick() {
  // Written before the dialog is created, so the update window finds this notice if it reads
  // svermsg while being built.
  sysmain->svermsg = kRepairNotice;
  QDialog* dlg = CreateDialogOfClass(QStringLiteral("TF_up"), this);
  if (!dlg) return;
  // A factory registered earlier under this name may supply another class, so the captions are set
  // only if the cast succeeds.
  if (auto* up = qobject_cast<TF_up*>(dlg))
    up->setButtonCaptions(QStringLiteral("立即强制升级修复"), QStringLiteral("关闭"));
  centreOver(dlg);
  RunModal(dlg);
  delete dlg;
}

void Tf_main::phoneClick() {
  QDialog* dlg = CreateDialogOfClass(QStringLiteral("TF_oshouji"), this);
  if (!dlg) return;
  centreOver(dlg);
  RunModal(dlg);
  delete dlg;
}

void Tf_main::serviceClick() {
  QDialog* dlg = CreateDialogOfClass(QStringLiteral("TF_okefu"), this);
  if (!dlg) return;
  centreOver(dlg);
  RunModal(dlg);
  delete dlg;
}

TResizeGrip::TResizeGrip(Tf_main* owner) : QWidget(owner), owner_(owner) {
  setObjectName(QStringLiteral("grip_status"));
  // The height matches the 42 pixels of the status bar.
  setFixedSize(30, 42);
  setCursor(Qt::SizeFDiagCursor);
}

void TResizeGrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColorOf(0x202020));
  // Draws a triangle of 1 + 2 + 3 + 4 = 10 dots set against the right edge, 6 pixels apart. At 30
  // x 42 the rows lie at y = 19, 25, 31 and 37, and the lowest has dots at x = 26, 20, 14 and 8.
  for (int i = 0; i <= 3; ++i) {
    const int y = height() - 5 - (3 - i) * 6;
    for (int j = 0; j <= i; ++j) {
      const int x = width() - 4 - j * 6;
      p.drawEllipse(QRectF(x - 2, y - 2, 4, 4));
    }
  }
}

void TResizeGrip::mousePressEvent(QMouseEvent* e) {
  // A maximised window has no size of its own to drag, so the press is ignored and dragging_ stays
  // false.
  if (e->button() != Qt::LeftButton || owner_->isMaximized()) return;
  dragging_ = true;
  // Global coordinates are needed because the grip moves along with the window's corner, and
  // positions relative to it would shift during the drag.
  start_ = e->globalPosition().toPoint();
  startSize_ = owner_->size();
}

void TResizeGrip::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  const QPoint d = e->globalPosition().toPoint() - start_;
  // Works from the size at the press plus the whole distance moved, not step by step. A press at
  // width 1280 followed by 50 pixels to the right gives 1330, and a pointer that went below the
  // minimum and came back meets the corner again.
  owner_->resize(std::max(kMainMinWidth, startSize_.width() + d.x()),
                 std::max(kMainMinHeight, startSize_.height() + d.y()));
}

// Ends the drag and stores the size once, not at every move. The pointer is placed at the press
// point plus the growth actually reached, which differs from its own path when the minimum size
// has stopped the window.
void TResizeGrip::mouseReleaseEvent(QMouseEvent*) {
  if (!dragging_) return;
  dragging_ = false;
  // Keep the pointer on the grip.
  QCursor::setPos(start_ + QPoint(owner_->width() - startSize_.width(), owner_->height() - startSize_.height()));
  // These are the two values restoreSettings reads at the next start.
  if (setini) {
    setini->writeInteger(QStringLiteral("myset"), QStringLiteral("winwidth"), owner_->width());
    setini->writeInteger(QStringLiteral("myset"), QStringLiteral("winheight"), owner_->height());
  }
}
