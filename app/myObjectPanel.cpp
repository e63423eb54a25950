/*
 * Keeps a caller's object and cuts the panel to a rounded mask, rebuilt whenever the rounding or
 * the size changes.
 */
#include "myObjectPanel.h"

#include <QPainter>
#include <QPainterPath>

TmyObjectPanel::TmyObjectPanel(QWidget* parent) : QFrame(parent) { setAutoFillBackground(true); }

TmyObjectPanel::~TmyObjectPanel() = default;

void TmyObjectPanel::setExtObj(QObject* obj) {
  // Resetting a unique_ptr to the pointer it already holds would delete the object still in use.
  if (obj == extObj_.get()) return;
  extObj_.reset(obj);
}

void TmyObjectPanel::setIsRound(bool r) {
  if (r == isRound_) return;
  isRound_ = r;
  applyShape();
  update();
}

void TmyObjectPanel::setRound(int r) {
  if (r == round_) return;
  round_ = r;
  applyShape();
  update();
}

void TmyObjectPanel::applyShape() {
  if (!isRound_) {
    clearMask();
    return;
  }
  QPainterPath path;
  // round_ is the corner diameter: 10 gives a radius of 5.
  path.addRoundedRect(QRectF(rect()), round_ / 2.0, round_ / 2.0);
  setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void TmyObjectPanel::paintEvent(QPaintEvent* e) { QFrame::paintEvent(e); }

void TmyObjectPanel::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  applyShape();
}
