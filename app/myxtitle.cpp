/*
 * Replaces a top-level window's system frame with a self-drawn title bar, its buttons and a thin
 * border. AttachMyxTitle makes the window frameless and adds the bar, which follows the window
 * through an event filter and lays itself out again on resizes and state changes. frameMetrics
 * supplies the geometry for layout, painting and button hit-testing, in the form's coordinates.
 * The mouse handlers feed pressAt, moveTo and releaseAt, which share the hot, pressed and tracking
 * state; a release over a button posts its command to the event loop.
 */
#include "myxtitle.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QWindow>

// The frame strips / border ring, drawn above the form's children; it lets
// every mouse event through.
class TMyxFrame : public QWidget {
 public:
  TMyxFrame(TMyxTitle* bar, QWidget* form) : QWidget(form), bar_(bar) {
    setObjectName(QStringLiteral("MyxTitleFrame"));
    // The widget covers the whole form, so without this it would swallow the clicks meant for the
    // controls below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!bar_ || !bar_->Form()) return;
    QWidget* form = bar_->Form();
    if (form->isMaximized() || form->isFullScreen()) return;
    QPainter p(this);
    const MyxFrameMetrics m = bar_->frameMetrics();
    const QColor c = QColorOf(bar_->barColor());
    const int w = bar_->borderRingWidth();
    // Width 0 means square corners: three strips of 2 pixels below the caption are enough, as the
    // bar covers the top.
    if (w == 0) {
      p.fillRect(QRect(0, m.captionBottom, 2, m.height - m.captionBottom), c);
      p.fillRect(QRect(m.width - 2, m.captionBottom, 2, m.height - m.captionBottom), c);
      p.fillRect(QRect(0, m.height - 2, m.width, 2), c);
    } else {
      QPainterPath outer, inner;
      outer.addRoundedRect(QRectF(0, 0, m.width, m.height), w, w);
      // The inner radius is 2 less than the outer one, which keeps the ring 2 pixels thick around
      // the corners: 6 outside, 4 inside.
      const int wi = w < 2 ? 0 : w - 2;
      inner.addRoundedRect(QRectF(2, 2, m.width - 4, m.height - 4), wi, wi);
      p.setRenderHint(QPainter::Antialiasing);
      p.fillPath(outer.subtracted(inner), c);
    }
  }

 private:
  TMyxTitle* bar_;
};

TMyxTitle::TMyxTitle(QWidget* form, bool sizeable) : QWidget(form), form_(form), sizeable_(sizeable) {
  setObjectName(QStringLiteral("MyxTitle"));
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  InstallFontSubstitutions();
  titleFont_ = QFont(QStringLiteral("微软雅黑"));
  titleFont_.setPointSize(9);
  titleFontActive_ = titleFont_;
  frame_ = new TMyxFrame(this, form);
  if (form) {
    form->installEventFilter(this);
    // Moves must arrive without a pressed button, or the resize cursor could not follow the
    // pointer.
    form->setMouseTracking(true);
    // A form not shown yet counts as active, so its first painting uses the active colours.
    active_ = form->isActiveWindow() || !form->isVisible();
  }
  // Comes last because relayout uses frame_ and the title height.
  relayout();
}

TMyxTitle::~TMyxTitle() {
  if (form_) form_->removeEventFilter(this);
}

void TMyxTitle::setTitleHeight(int h) {
  titleHeight_ = h;
  relayout();
}
void TMyxTitle::setTitleColor(TColor c) {
  if (c != titleColor_) {
    titleColor_ = c;
    repaintFrame();
  }
}
void TMyxTitle::setTitleColorActive(TColor c) {
  if (c != titleColorActive_) {
    titleColorActive_ = c;
    repaintFrame();
  }
}
void TMyxTitle::setTitleBorderColor(TColor c) {
  if (c != titleBorderColor_) {
    titleBorderColor_ = c;
    repaintFrame();
  }
}
void TMyxTitle::setTitleFont(const QFont& f, TColor color) {
  titleFont_ = f;
  titleFontColor_ = color;
  // The active font follows the normal one until setTitleFontActive has been called once; from
  // then on the two are independent.
  if (!activeFontApart_) {
    titleFontActive_ = f;
    titleFontActiveColor_ = color;
  }
  repaintFrame();
}
void TMyxTitle::setTitleFontActive(const QFont& f, TColor color) {
  activeFontApart_ = true;
  titleFontActive_ = f;
  titleFontActiveColor_ = color;
  repaintFrame();
}
void TMyxTitle::setTitleText(const QString& t) {
  if (t != titleText_) {
    titleText_ = t;
    repaintFrame();
  }
}
void TMyxTitle::setCornerRadius(int r) {
  r = std::max(0, r);
  if (r == cornerRadius_) return;
  cornerRadius_ = r;
  applyCorners();
  repaintFrame();
}

// Measures the bar and the frame for the current window state. With a title height of 48 a normal
// window has a bar of 50 pixels, the 2 extra being the top frame, and a maximised one has 48. A
// title height of 0 or less falls back to kSystemCaptionHeight.
MyxFrameMetrics TMyxTitle::frameMetrics() const {
  MyxFrameMetrics m;
  if (!form_) return m;
  m.width = form_->width();
  m.height = form_->height();
  const int caption = titleHeight_ > 0 ? titleHeight_ : kSystemCaptionHeight;
  if (form_->isMaximized() || form_->isFullScreen()) {
    // A frameless maximised window fills the work area: no frame to skip.
    m.captionLeft = 0;
    m.captionTop = 0;
    m.captionRight = m.width;
    m.barHeight = caption;
  } else {
    // A sizeable window keeps a band of its own around the content to grab
    // for resizing; the drawn frame stays 2 pixels.
    const int edge = sizeable_ ? kMyxResizeBand : 2;
    m.frameLeft = m.frameRight = m.frameBottom = edge;
    m.frameTop = 2;
    m.captionLeft = 0;
    m.captionTop = 0;
    m.captionRight = m.width - 2;
    m.barHeight = caption + 2;
  }
  m.captionBottom = m.captionTop + m.barHeight;
  return m;
}

bool TMyxTitle::hasButton(int n) const {
  if (n == mbClose) return true;
  if (n == mbMin || n == mbMax) return sizeable_;
  return false;
}

// Places the square buttons from the right edge inwards: close, maximise, minimise. In a sizeable
// window 800 wide with a 50 pixel bar they start at x = 748, 698 and 648. A button the window does
// not have gives an empty rectangle and takes no room.
QRect TMyxTitle::buttonRect(int n) const {
  if (!hasButton(n)) return QRect();
  const MyxFrameMetrics m = frameMetrics();
  const int s = std::min(m.barHeight, 56);
  int right = m.captionRight;
  for (int b : {int(mbClose), int(mbMax), int(mbMin)}) {
    if (!hasButton(b)) continue;
    const QRect r(right - s, m.captionTop + (m.barHeight - s) / 2, s, s);
    if (b == n) return r;
    right -= s;
  }
  return QRect();
}

int TMyxTitle::buttonAt(const QPoint& pos) const {
  for (int b : {int(mbClose), int(mbMax), int(mbMin)})
    if (hasButton(b) && buttonRect(b).contains(pos)) return b;
  return mbNone;
}

// Returns the corner radius rather than a line thickness; 0 makes TMyxFrame draw straight strips
// instead of the ring.
int TMyxTitle::borderRingWidth() const {
  if (cornerRadius_ <= 0 || !form_ || form_->isMaximized() || form_->isFullScreen()) return 0;
  // Corners are always cut by a window mask here.
  return cornerRadius_;
}

TColor TMyxTitle::barColor() const {
  TColor c = active_ ? titleColorActive_ : titleColor_;
  // An unset active colour falls back to the inactive one, and that to the button face, so the
  // result is a real RGB value.
  if (c == clNone) c = titleColor_;
  if (c == clNone) c = clBtnFace;
  return ColorToRGB(c);
}

TColor TMyxTitle::lineColor() const {
  return titleBorderColor_ != clNone ? ColorToRGB(titleBorderColor_) : DarkenColor(barColor(), 0.72);
}

TColor TMyxTitle::buttonFillColor(int n) const {
  const bool hot = hot_ == n && n != mbNone;
  // The pressed look needs the pointer to be on the button where the press began; dragging off it
  // removes the fill and coming back restores it.
  const bool pressed = hot && pressed_ == n;
  if (pressed) return n == mbClose ? 0x1F0FC5 : DarkenColor(barColor(), 0.8);
  if (hot) return n == mbClose ? 0x2311E8 : DarkenColor(barColor(), 0.9);
  // clNone tells paintFrame to leave the bar colour showing.
  return clNone;
}

void TMyxTitle::setActive(bool a) {
  active_ = a;
  hot_ = pressed_ = 0;
  repaintFrame();
}

// The text area between the icon and the leftmost button. A 50 pixel bar gives an icon of 30 drawn
// at x = 6, so the text starts at 44, or at 8 without an icon. It ends 6 pixels before the buttons
// and stays at least 1 pixel wide in a very narrow window.
QRect TMyxTitle::titleRect() const {
  const MyxFrameMetrics m = frameMetrics();
  int start = m.captionLeft + 8;
  if (form_ && !form_->windowIcon().isNull()) {
    const int size = std::clamp(m.barHeight - 20, 16, 48);
    start = m.captionLeft + size + 14;
  }
  int limit = m.captionRight;
  for (int b : {int(mbClose), int(mbMax), int(mbMin)})
    if (hasButton(b)) limit = std::min(limit, buttonRect(b).left());
  const int right = std::max(limit - 6, start + 1);
  return QRect(start, m.captionTop, right - start, m.barHeight);
}

void TMyxTitle::paintFrame(QPainter& p) const {
  if (!form_) return;
  const MyxFrameMetrics m = frameMetrics();
  const QColor bar = QColorOf(barColor());
  p.fillRect(QRect(0, 0, m.width, m.captionBottom), bar);
  p.fillRect(QRect(m.captionLeft, m.captionBottom - 1, m.width - m.captionLeft, 1), QColorOf(lineColor()));
  // Icon
  const QIcon icon = form_->windowIcon();
  if (!icon.isNull()) {
    // Must match the size in titleRect, or the icon and the text would overlap or drift apart.
    const int size = std::clamp(m.barHeight - 20, 16, 48);
    icon.paint(&p, QRect(m.captionLeft + 6, m.captionTop + (m.barHeight - size) / 2, size, size));
  }
  // Title
  const QString text = titleText_.isEmpty() ? form_->windowTitle() : titleText_;
  const QFont& f = active_ ? titleFontActive_ : titleFont_;
  const TColor fc = active_ ? titleFontActiveColor_ : titleFontColor_;
  p.setFont(f);
  p.setPen(QColorOf(fc == clNone ? clWindowText : fc));
  const QRect tr = titleRect();
  p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             QFontMetrics(f).elidedText(text, Qt::ElideRight, tr.width()));
  // Buttons
  for (int b : {int(mbClose), int(mbMax), int(mbMin)}) {
    if (!hasButton(b)) continue;
    const QRect r = buttonRect(b);
    const TColor fill = buttonFillColor(b);
    // Remembers what lies behind the glyph, since the restore symbol below has to erase with
    // exactly that colour.
    QColor fillC = bar;
    if (fill != clNone) {
      fillC = QColorOf(fill);
      p.fillRect(r, fillC);
    }
    const int s = r.width();
    const int cx = r.left() + s / 2, cy = r.top() + s / 2;
    const int g = std::max(s / 3, 6);
    const int pw = s > 95 ? 3 : (s > 47 ? 2 : 1);
    const QColor glyph = QColorOf(fc == clNone ? clWindowText : fc);
    p.save();
    // Only the cross has diagonal lines; the straight glyphs stay sharp without smoothing.
    p.setRenderHint(QPainter::Antialiasing, b == mbClose);
    if (b == mbMin) {
      p.setPen(QPen(glyph, pw));
      p.drawLine(cx - g / 2, cy + g / 2, cx + g / 2, cy + g / 2);
    } else if (b == mbMax) {
      p.setPen(QPen(glyph, 1));
      p.setBrush(Qt::NoBrush);
      if (!form_->isMaximized()) {
        p.drawRect(QRect(QPoint(cx - g / 2, cy - g / 2), QPoint(cx + g / 2, cy + g / 2)));
      } else {
        const int e = g / 3, h = g / 2;
        p.drawRect(QRect(QPoint(cx + e - h, cy - h), QPoint(cx + h, cy + h - e)));
        // Erases the part of the back square that the front one covers, before the front outline
        // is drawn. For a button of 50, g is 16, so the squares are offset by e = 5.
        p.fillRect(QRect(QPoint(cx + pw - h, cy + e + pw - h), QPoint(cx + h - e - pw + 1, cy + h - pw + 1)), fillC);
        p.drawRect(QRect(QPoint(cx - h, cy + e - h), QPoint(cx + h - e, cy + h)));
      }
    } else {
      p.setPen(QPen(glyph, pw));
      p.drawLine(cx - g / 2, cy - g / 2, cx + g / 2, cy + g / 2);
      p.drawLine(cx + g / 2, cy - g / 2, cx - g / 2, cy + g / 2);
    }
    p.restore();
  }
}

void TMyxTitle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintFrame(p);
}

void TMyxTitle::repaintFrame() {
  update();
  if (frame_) frame_->update();
}

// Fits the bar and the frame to the form's present size and reserves their room through the form's
// contents margins, which keeps a layout's widgets clear of them.
void TMyxTitle::relayout() {
  if (!form_) return;
  const MyxFrameMetrics m = frameMetrics();
  setGeometry(0, 0, m.width, m.captionBottom);
  frame_->setGeometry(0, 0, m.width, m.height);
  // The frame goes above the form's other children first, then the bar above the frame; the
  // reverse order would let the frame paint over the bar.
  frame_->raise();
  raise();
  form_->setContentsMargins(m.frameLeft, m.captionBottom, m.frameRight, m.frameBottom);
  applyCorners();
  repaintFrame();
}

void TMyxTitle::applyCorners() {
  if (!form_ || !WindowMasksSupported()) return;
  // A mask left from the normal size would go on cutting a maximised window, so it is removed
  // here.
  if (cornerRadius_ <= 0 || form_->isMaximized() || form_->isFullScreen()) {
    form_->clearMask();
    return;
  }
  QPainterPath path;
  path.addRoundedRect(QRectF(0, 0, form_->width() + 1, form_->height() + 1), cornerRadius_, cornerRadius_);
  form_->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void TMyxTitle::SetHotButton(int n) {
  if (n == hot_) return;
  hot_ = n;
  repaintFrame();
}

// Starts tracking when pos is on a button and tells the caller whether the press was used; false
// leaves it free for resizing or moving.
bool TMyxTitle::pressAt(const QPoint& pos) {
  const int b = buttonAt(pos);
  if (b == mbNone) return false;
  pressed_ = hot_ = b;
  tracking_ = true;
  repaintFrame();
  return true;
}

void TMyxTitle::moveTo(const QPoint& pos) {
  if (tracking_) {
    // pressed_ keeps the button of the press while hot_ follows the pointer; buttonFillColor
    // compares the two.
    hot_ = buttonAt(pos);
    repaintFrame();
  } else {
    SetHotButton(buttonAt(pos));
  }
}

void TMyxTitle::releaseAt(const QPoint& pos) {
  // A release without a press on a button before it, such as the end of a window move, triggers
  // nothing.
  if (!tracking_) return;
  const int b = buttonAt(pos);
  tracking_ = false;
  pressed_ = 0;
  hot_ = b;
  repaintFrame();
  // The button under the pointer at release decides.
  if (b != mbNone) postCommand(b);
}

void TMyxTitle::cancelTracking() {
  if (!tracking_) return;
  tracking_ = false;
  pressed_ = 0;
  SetHotButton(0);
  // SetHotButton returns early when nothing was hot, so the cleared press needs its own repaint.
  repaintFrame();
}

// Runs the command from the event loop, after the mouse handler has returned, because closing may
// destroy the form and this bar with it. The QPointer covers a form deleted in the meantime.
// commandPosted is emitted at once, before the command itself has run.
void TMyxTitle::postCommand(int button) {
  QPointer<QWidget> f = form_;
  QTimer::singleShot(0, this, [f, button] {
    if (!f) return;
    if (button == mbMin) f->showMinimized();
    else if (button == mbMax) f->isMaximized() ? f->showNormal() : f->showMaximized();
    else if (button == mbClose) f->close();
  });
  Q_EMIT commandPosted(button);
}

// Tries the uses of a left press in order: a button, resizing at an edge, then moving the window.
// The system is asked to do the resize or move.
void TMyxTitle::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint fp = mapTo(form_, e->position().toPoint());
  if (pressAt(fp)) return;
  if (sizeable_ && !form_->isMaximized()) {
    const Qt::Edges edges = edgesAt(fp);
    if (edges && form_->windowHandle() && form_->windowHandle()->startSystemResize(edges)) return;
  }
  if (form_->windowHandle() && form_->windowHandle()->startSystemMove()) return;
  if (!form_->isMaximized()) {
    // Where the system does not take over the move, mouseMoveEvent drags the window itself,
    // keeping the pointer at this offset from its corner.
    moving_ = true;
    moveOffset_ = e->globalPosition().toPoint() - form_->frameGeometry().topLeft();
  }
}

void TMyxTitle::mouseMoveEvent(QMouseEvent* e) {
  const QPoint fp = mapTo(form_, e->position().toPoint());
  if (moving_) {
    form_->move(e->globalPosition().toPoint() - moveOffset_);
    return;
  }
  moveTo(fp);
  const Qt::Edges edges = sizeable_ && !form_->isMaximized() ? edgesAt(fp) : Qt::Edges();
  // Two edges at once mean a corner: top left takes the falling diagonal cursor, top right the
  // rising one.
  if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::TopEdge | Qt::RightEdge))
    setCursor(edges & Qt::LeftEdge ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
  else if (edges) setCursor(edges & (Qt::TopEdge | Qt::BottomEdge) ? Qt::SizeVerCursor : Qt::SizeHorCursor);
  else unsetCursor();
}

void TMyxTitle::mouseReleaseEvent(QMouseEvent* e) {
  moving_ = false;
  if (e->button() == Qt::LeftButton) releaseAt(mapTo(form_, e->position().toPoint()));
}

void TMyxTitle::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint fp = mapTo(form_, e->position().toPoint());
  // Qt sends the second press of a quick pair as a double click, so on a button it must start
  // tracking like a normal press or that click would be lost.
  if (buttonAt(fp) != mbNone) {
    pressAt(fp);
    return;
  }
  if (sizeable_) form_->isMaximized() ? form_->showNormal() : form_->showMaximized();
}

void TMyxTitle::leaveEvent(QEvent*) {
  // During tracking a pointer outside the bar is handled by moveTo, so the state is left to it.
  if (!tracking_) SetHotButton(0);
}

// Edges of the form within kMyxResizeBand pixels of pos. Near a corner two flags are set, so (0,0)
// gives left and top.
Qt::Edges TMyxTitle::edgesAt(const QPoint& pos) const {
  Qt::Edges e;
  if (!form_) return e;
  const int band = kMyxResizeBand;
  if (pos.x() < band) e |= Qt::LeftEdge;
  if (pos.x() >= form_->width() - band) e |= Qt::RightEdge;
  if (pos.y() < band) e |= Qt::TopEdge;
  if (pos.y() >= form_->height() - band) e |= Qt::BottomEdge;
  return e;
}

QPoint MyxCentredPos(const QSize& frame, const QRect& target, const QRect& workArea) {
  // QRect::center rounds down, which the extra (1,1) makes up for: 0..1919 has centre 959, so a
  // frame 800 wide lands at 960 - 400 = 560.
  QPoint p = target.center() - QPoint(frame.width() / 2, frame.height() / 2) + QPoint(1, 1);
  // The left and top limits are applied last, so a frame larger than the work area keeps its top
  // left corner, and with it the title, visible.
  p.setX(std::max(workArea.left(), std::min(p.x(), workArea.right() + 1 - frame.width())));
  p.setY(std::max(workArea.top(), std::min(p.y(), workArea.bottom() + 1 - frame.height())));
  return p;
}

void TMyxTitle::placeForm() {
  if (!form_) return;
  QWidget* owner = form_->parentWidget() ? form_->parentWidget()->window() : nullptr;
  QScreen* screen = owner ? owner->screen() : form_->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // A hidden owner gives no useful position, so the form is then centred on the owner's screen
  // instead.
  const bool onOwner = owner && owner->isVisible() && !centreOnScreen_;
  const QRect target = onOwner ? owner->frameGeometry() : screen->availableGeometry();
  // The owner may reach over several monitors; the one holding its centre sets the limits.
  if (QScreen* s = QGuiApplication::screenAt(target.center())) screen = s;
  form_->move(MyxCentredPos(form_->frameGeometry().size(), target, screen->availableGeometry()));
  // Marks the position as our own, because move also sets WA_Moved and would otherwise look like a
  // choice of the form.
  placed_ = true;
}

// Watches the form only and returns false throughout, so the form still handles each event itself.
bool TMyxTitle::eventFilter(QObject* o, QEvent* e) {
  if (o != form_) return false;
  switch (e->type()) {
    case QEvent::Show:
      // A frameless window is placed by us: window managers put one without
      // an explicit position at the screen's edge. A position the form set
      // itself is kept; our own is renewed on every showing, as dialogs do.
      if (!e->spontaneous() && !form_->testAttribute(Qt::WA_Moved) &&
          !(form_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) &&
          (form_->parentWidget() || qobject_cast<QDialog*>(form_)))
        placeForm();
      break;
    case QEvent::Hide:
      if (placed_) {
        // Clearing the flag set by our own move lets the next Show place the form again; a
        // position the form chose has placed_ false and survives.
        form_->setAttribute(Qt::WA_Moved, false);
        placed_ = false;
      }
      break;
    case QEvent::Resize:
    case QEvent::WindowStateChange: relayout(); break;
    case QEvent::ChildAdded:
      // Later children must not cover the frame.
      QTimer::singleShot(0, this, [this] {
        if (frame_) frame_->raise();
        raise();
      });
      break;
    case QEvent::WindowTitleChange:
    case QEvent::WindowIconChange: repaintFrame(); break;
    case QEvent::ActivationChange:
      // setActive clears the hot and pressed buttons but not tracking_, so a press in progress has
      // to be ended first.
      if (tracking_ && !form_->isActiveWindow()) cancelTracking();
      setActive(form_->isActiveWindow());
      break;
    // Handles presses that reach the form itself, in the resize band its margins leave free around
    // the content; the bar deals with its own in mousePressEvent.
    case QEvent::MouseButtonPress: {
      auto* me = static_cast<QMouseEvent*>(e);
      if (me->button() == Qt::LeftButton && sizeable_ && !form_->isMaximized()) {
        const Qt::Edges edges = edgesAt(me->position().toPoint());
        if (edges && form_->windowHandle()) form_->windowHandle()->startSystemResize(edges);
      }
      break;
    }
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(e);
      const Qt::Edges edges = sizeable_ && !form_->isMaximized() ? edgesAt(me->position().toPoint()) : Qt::Edges();
      if ((edges & Qt::LeftEdge && edges & Qt::TopEdge) || (edges & Qt::RightEdge && edges & Qt::BottomEdge))
        form_->setCursor(Qt::SizeFDiagCursor);
      else if ((edges & Qt::RightEdge && edges & Qt::TopEdge) || (edges & Qt::LeftEdge && edges & Qt::BottomEdge))
        form_->setCursor(Qt::SizeBDiagCursor);
      else if (edges & (Qt::LeftEdge | Qt::RightEdge)) form_->setCursor(Qt::SizeHorCursor);
      else if (edges) form_->setCursor(Qt::SizeVerCursor);
      else form_->unsetCursor();
      break;
    }
    default: break;
  }
  return false;
}

// Gives form a bar and returns it. A second call returns the bar already there and ignores
// sizeable. Null comes back for a null form, a widget that is not a window and one that is
// frameless already. The form is the bar's parent and deletes it.
TMyxTitle* AttachMyxTitle(QWidget* form, bool sizeable) {
  if (!form) return nullptr;
  if (auto* existing = form->findChild<TMyxTitle*>(QStringLiteral("MyxTitle"), Qt::FindDirectChildrenOnly))
    return existing;
  if (!form->isWindow() || form->windowFlags().testFlag(Qt::FramelessWindowHint)) return nullptr;
  // Size and visibility are read first because changing window flags hides a visible window; it is
  // shown again at the end.
  const QSize client = form->size();
  const bool wasVisible = form->isVisible();
  form->setWindowFlag(Qt::FramelessWindowHint, true);
  if (!sizeable) {
    form->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    form->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  }
  auto* bar = new TMyxTitle(form, sizeable);
  bar->setTitleHeight(48);
  bar->setTitleColorActive(0x844818);
  bar->setTitleColor(0x844818);
  QFont f(QStringLiteral("微软雅黑"));
  // pointSize is -1 for a font set in pixels, hence the fallback to 10.
  f.setPointSize(form->font().pointSize() > 0 ? form->font().pointSize() : 10);
  f.setBold(true);
  // Also sets the active font, as no separate one has been given yet.
  bar->setTitleFont(f, 0xFFFFFF);
  bar->setCornerRadius(6);
  // The content keeps its size: the window grows by the bar and the frame.
  // A form never sized by hand takes its layout's size when shown, and the
  // layout counts the margins already.
  const MyxFrameMetrics m = bar->frameMetrics();
  // A fixed client of 400x300 with frames of 2 and a caption of 50 grows to 404x352.
  const QSize grown(client.width() + m.frameLeft + m.frameRight, client.height() + m.captionBottom + m.frameBottom);
  // A fixed size needs both limits moved, since a plain resize would be held at the old ones.
  if (form->minimumSize() == form->maximumSize() && form->minimumSize() == client) form->setFixedSize(grown);
  else if (form->testAttribute(Qt::WA_Resized)) form->resize(grown);
  if (wasVisible) form->show();
  return bar;
}
