/*
 * Puts one template item on screen as a child widget. Bounds and cursor come from the item, Qt's
 * paint and mouse events become calls on the item, and exceptions are logged instead of passing
 * into Qt. Each handler does nothing once the item is detached, which the item does before it
 * deletes its control.
 */
#include "tool_control.h"

#include "ttext.h"

#include <QMouseEvent>
#include <QPainter>
#include <exception>

namespace {
// Whatever is neither right nor middle counts as left.
TMouseButton ButtonOf(Qt::MouseButton b) {
  if (b == Qt::RightButton) return mbRight;
  if (b == Qt::MiddleButton) return mbMiddle;
  return mbLeft;
}

// Errors must not leave a Qt event handler; the item keeps its state.
template <class F>
void Guard(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    qWarning("quorbin: %s", e.what());
  }
}
}  // namespace

// On a release Qt no longer lists the released button in buttons, so its bit is missing then.
unsigned ShiftStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, bool dbl) {
  unsigned s = 0;
  if (mods & Qt::ShiftModifier) s |= ssShift;
  if (mods & Qt::AltModifier) s |= ssAlt;
  if (mods & Qt::ControlModifier) s |= ssCtrl;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  if (dbl) s |= ssDouble;
  return s;
}

TToolControl::TToolControl(QWidget* parent, TCustomTool* item) : QWidget(parent), item_(item) {
  setAttribute(Qt::WA_NoSystemBackground);
  // Without tracking Qt sends moves only while a button is held, and the cursor could not follow
  // the zones.
  setMouseTracking(true);
  setGeometry(item->BoundsRect());
  setCursor(item->Cursor());
}

void TToolControl::paintEvent(QPaintEvent*) {
  if (!item_) return;
  QPainter p(this);
  Guard([&] { item_->Paint(p); });
}

void TToolControl::mousePressEvent(QMouseEvent* e) {
  if (!item_) return;
  const QPoint pt = e->position().toPoint();
  Guard([&] { item_->MouseDown(ButtonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons()), pt.x(), pt.y()); });
}

void TToolControl::mouseMoveEvent(QMouseEvent* e) {
  if (!item_) return;
  const QPoint pt = e->position().toPoint();
  Guard([&] { item_->MouseMove(ShiftStateOf(e->modifiers(), e->buttons()), pt.x(), pt.y()); });
}

void TToolControl::mouseReleaseEvent(QMouseEvent* e) {
  if (!item_) return;
  const QPoint pt = e->position().toPoint();
  Guard([&] { item_->MouseUp(ButtonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons()), pt.x(), pt.y()); });
}

void TToolControl::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!item_) return;
  TCustomTool* item = item_;
  Guard([&] {
    if (item->OnDblClick) item->OnDblClick(item);
  });
}
