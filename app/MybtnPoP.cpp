/*
 * Opens a list beside a button and waits for the choice in a nested event loop. ButtonClick
 * creates a TMyPopForm and calls Popup, which lays out the rows, places the window and spins until
 * done_ is set; the input handlers store result_ and end the loop through finish. The row
 * rectangles from layoutFor serve both painting and hit testing. Code run by the loop or by a
 * handler may destroy the owner, so it is held through guarded pointers and checked again
 * afterwards.
 */
#include "MybtnPoP.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {
QPointer<TMyPopForm> g_active;
}  // namespace

TMyPopForm::TMyPopForm(TMybtnPoP* pop)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint),
      pop_(pop) {
  setObjectName(QStringLiteral("MyPopForm"));
  // ButtonClick keeps the form on the stack, so closing it must not delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

// Converts a size given at BasePpi to the ppi of the last layout, rounding down: 36 at base 120 on
// a 96 ppi screen is 36 * 96 / 120 = 28. The 64-bit product avoids overflow.
int TMyPopForm::scale(int v) const {
  const int base = pop_ && pop_->BasePpi > 0 ? pop_->BasePpi : 96;
  return int(qint64(v) * ppi_ / base);
}

QSize TMyPopForm::layoutFor(int ppi) {
  ppi_ = ppi;
  if (!pop_) return size();
  font_ = pop_->listFont();
  // A font sized in points reports a pixel size of -1 and is left as it is. The minimum of 1 is
  // needed because Qt rejects a pixel size of 0.
  if (font_.pixelSize() > 0) font_.setPixelSize(std::max(1, scale(font_.pixelSize())));
  const int bw = scale(pop_->BorderWidth);
  const int h = scale(pop_->ItemHeight);
  int W;
  if (pop_->MenuWidth > 0) {
    W = scale(pop_->MenuWidth) + 2 * bw;
  } else {
    const QFontMetrics fm(font_);
    int widest = 0;
    for (const TMyPopItem& it : pop_->Items) widest = std::max(widest, fm.horizontalAdvance(it.Caption));
    // Leaves room beside the widest caption for the check mark and margins. At scale 1, a 60 wide
    // caption needs 96, is raised to 120, and a border of 1 makes it 122.
    W = std::max(widest + scale(16) + scale(20), scale(120)) + 2 * bw;
  }
  const int n = int(pop_->Items.size());
  const int H = n * h + 2 * bw;
  rects_.clear();
  // A QRect built from two points includes both corners, hence the -1. With a border of 1 and rows
  // of 28, the first row covers y 1 to 28 and the second 29 to 56, without gap or overlap.
  for (int i = 0; i < n; ++i) rects_.push_back(QRect(QPoint(bw, bw + i * h), QPoint(W - bw - 1, bw + (i + 1) * h - 1)));
  resize(W, H);
  return QSize(W, H);
}

int TMyPopForm::Popup() {
  if (!pop_) return -1;
  QPoint anchor = QCursor::pos();
  QRect btn;
  if (QAbstractButton* b = pop_->Button()) {
    btn = QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
    anchor = btn.topLeft();
  }
  QScreen* screen = QGuiApplication::screenAt(anchor);
  if (!screen) screen = QGuiApplication::primaryScreen();
  const int ppi = screen ? int(screen->logicalDotsPerInch()) : 96;
  const QSize size = layoutFor(ppi);
  if (btn.isValid()) move(TMybtnPoP::PlaceList(btn, size, pop_->Direction, WorkAreaAt(anchor)));
  else move(anchor);
  // Must be reset before show, because events handled from then on may already set a result or end
  // the loop.
  hover_ = result_ = -1;
  done_ = false;
  g_active = this;
  show();
  activateWindow();
  setFocus();
  QEventLoop loop;
  // Sleeps until events arrive. The second condition lets the loop end when the application shuts
  // down with the list open.
  while (!done_ && !QCoreApplication::closingDown()) {
    loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  }
  // Clears only its own entry, as another list opened from within the loop may have replaced it.
  if (g_active == this) g_active = nullptr;
  hide();
  return result_;
}

// done_ is set before close, since closing hides the window and events may lead back here; a
// second call does nothing.
void TMyPopForm::finish() {
  if (done_) return;
  done_ = true;
  close();
}

// Clears the result first, so a row chosen earlier is not reported for an owner that is going
// away.
void TMyPopForm::abandon() {
  result_ = -1;
  finish();
}

int TMyPopForm::itemAt(const QPoint& p) const {
  for (int i = 0; i < int(rects_.size()); ++i)
    if (rects_[i].contains(p)) return i;
  return -1;
}

void TMyPopForm::paintEvent(QPaintEvent*) {
  if (!pop_) {
    abandon();
    return;
  }
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int bw = scale(pop_->BorderWidth);
  const int rr = scale(pop_->RoundRadius);
  p.setPen(QPen(QColorOf(pop_->BorderColor), std::max(bw, 1)));
  p.setBrush(QColorOf(pop_->BgColor));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), rr, rr);
  p.setFont(font_);
  // Items is public and may change while the list is open, but the rectangles date from the
  // layout; the smaller count keeps both indexes valid.
  const int n = std::min(int(rects_.size()), int(pop_->Items.size()));
  for (int i = 0; i < n; ++i) {
    const QRect& r = rects_[i];
    const TMyPopItem& it = pop_->Items[size_t(i)];
    if (i == hover_) p.fillRect(r, QColorOf(pop_->HoverColor));
    const int mid = r.center().y();
    if (it.Checked) {
      p.setPen(QPen(QColorOf(pop_->TextColor), scale(2)));
      const int l = r.left() + scale(8);
      p.drawPolyline(
          QPolygon({QPoint(l, mid), QPoint(l + scale(4), mid + scale(4)), QPoint(l + scale(11), mid - scale(5))}));
    }
    p.setPen(QColorOf(i == hover_ ? pop_->HoverTextColor : pop_->TextColor));
    p.drawText(QRect(r.left() + scale(20), r.top(), r.width() - scale(20), r.height()),
               Qt::AlignLeft | Qt::AlignVCenter, it.Caption);
  }
}

// A press off the rows cancels. A press on a row does nothing yet: the choice falls on release, so
// the mouse can still be dragged to another row.
void TMyPopForm::mousePressEvent(QMouseEvent* e) {
  if (itemAt(e->position().toPoint()) < 0) {
    result_ = -1;
    finish();
  }
}

void TMyPopForm::mouseMoveEvent(QMouseEvent* e) {
  const int i = itemAt(e->position().toPoint());
  setCursor(i >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (i != hover_) {
    hover_ = i;
    update();
  }
}

void TMyPopForm::mouseReleaseEvent(QMouseEvent* e) {
  const int i = itemAt(e->position().toPoint());
  if (i >= 0) {
    result_ = i;
    finish();
  }
}

void TMyPopForm::leaveEvent(QEvent*) {
  hover_ = -1;
  update();
}

// The keys move the same hover_ as the mouse. From -1, Down goes to the first row and Up does
// nothing; neither wraps at the ends.
void TMyPopForm::keyPressEvent(QKeyEvent* e) {
  const int n = int(rects_.size());
  switch (e->key()) {
    case Qt::Key_Up:
      if (hover_ > 0) --hover_;
      update();
      break;
    case Qt::Key_Down:
      if (hover_ < n - 1) ++hover_;
      update();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (hover_ >= 0) {
        result_ = hover_;
        finish();
      }
      break;
    case Qt::Key_Escape:
      result_ = -1;
      finish();
      break;
    default: return;
  }
  e->accept();
}

// Popup waits on done_, so a window hidden by something other than finish must set it too, or the
// loop would go on.
void TMyPopForm::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // Losing activation (a popup closed by the window system) keeps the result.
  done_ = true;
}

// Cuts the window to the rounded shape that paintEvent draws, using the same scaled radius. It
// relies on layoutFor having set the size before the window is shown.
void TMyPopForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!pop_ || !WindowMasksSupported()) return;
  const int rr = 2 * scale(pop_->RoundRadius);
  QPainterPath path;
  path.addRoundedRect(QRectF(0, 0, width() + 1, height() + 1), rr / 2.0, rr / 2.0);
  setMask(QRegion(path.toFillPolygon().toPolygon()));
}

TMybtnPoP::TMybtnPoP(QObject* owner) : QObject(owner) {
  font_ = QFont(QStringLiteral("微软雅黑"));
  font_.setPixelSize(18);
}

TMybtnPoP::~TMybtnPoP() {
  // An open list ends its loop rather than paint for an owner that is gone.
  if (TMyPopForm* f = activePopup(); f && f->owner() == this) f->abandon();
  setButton(nullptr);
}

// The old connection goes first, or the former button would still open this list. Passing nullptr
// only detaches.
void TMybtnPoP::setButton(QAbstractButton* b) {
  if (button_) disconnect(conn_);
  button_ = b;
  if (b) conn_ = connect(b, &QAbstractButton::clicked, this, &TMybtnPoP::ButtonClick);
}

// The returned reference holds only until Items grows again, as the vector may then move its
// elements.
TMyPopItem& TMybtnPoP::addItem(const QString& caption, std::function<void(TMybtnPoP*)> onClick, int tag) {
  Items.push_back({caption, tag, false, std::move(onClick)});
  return Items.back();
}

QFont TMybtnPoP::listFont() const {
  if (!ParentFont) return font_;
  if (button_ && button_->window()) return button_->window()->font();
  if (auto* w = qobject_cast<QWidget*>(parent())) return w->window()->font();
  return font_;
}

void TMybtnPoP::ButtonClick() {
  QPointer<TMybtnPoP> self(this);
  if (!Items.empty()) {
    int result = -1;
    {
      TMyPopForm form(this);
      result = form.Popup();
    }
    // The list's message loop may have let the owner go away.
    if (!self) return;
    if (result >= 0 && result < int(Items.size()) && Items[size_t(result)].OnClick) {
      // Runs a copy, so the handler may change or clear Items without destroying the function
      // being executed.
      auto handler = Items[size_t(result)].OnClick;
      handler(this);
      if (!self) return;
    }
  }
  if (OnButtonClick) OnButtonClick();
}

TMyPopForm* TMybtnPoP::activePopup() { return g_active.data(); }

// A list of 122 x 200 below a button at (100, 700), 30 high, starts at y = 730; a work area ending
// at 800 moves it up to 600. The left and top checks come last, so a list larger than the area
// keeps its top left corner in view.
QPoint TMybtnPoP::PlaceList(const QRect& b, const QSize& s, TMyPopDirection dir, const QRect& wa) {
  QPoint p;
  switch (dir) {
    case ppdDown: p = QPoint(b.left(), b.top() + b.height()); break;
    case ppdUp: p = QPoint(b.left(), b.top() - s.height()); break;
    case ppdLeft: p = QPoint(b.left() - s.width(), b.top() + (b.height() - s.height()) / 2); break;
    case ppdRight: p = QPoint(b.left() + b.width(), b.top() + (b.height() - s.height()) / 2); break;
  }
  if (wa.isValid()) {
    const int right = wa.left() + wa.width(), bottom = wa.top() + wa.height();
    if (p.x() + s.width() > right) p.setX(right - s.width());
    if (p.y() + s.height() > bottom) p.setY(bottom - s.height());
    if (p.x() < wa.left()) p.setX(wa.left());
    if (p.y() < wa.top()) p.setY(wa.top());
  }
  return p;
}
