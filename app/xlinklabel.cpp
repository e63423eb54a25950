#include "xlinklabel.h"

#include <QMouseEvent>

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setMouseTracking(true);
  setClickable(true);
}

void TLinkLabel::setClickable(bool on) {
  clickable_ = on;
  if (on) setCursor(Qt::PointingHandCursor);
  else {
    unsetCursor();
    setUnderline(false);
  }
}

void TLinkLabel::setUnderline(bool on) {
  if (font().underline() == on) return;
  QFont f = font();
  f.setUnderline(on);
  setFont(f);
}

void TLinkLabel::mouseMoveEvent(QMouseEvent* e) {
  if (clickable_) setUnderline(true);
  QLabel::mouseMoveEvent(e);
}

void TLinkLabel::leaveEvent(QEvent* e) {
  setUnderline(false);
  QLabel::leaveEvent(e);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  if (clickable_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT clicked();
}
