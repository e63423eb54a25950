/*
 * Makes a label act as a link: moving over it underlines the text, leaving it takes the underline
 * away, and a left release inside it emits clicked(). Turning off either switch, clickable or
 * hover underline, also removes an underline that is showing.
 */
#include "xlinklabel.h"

#include <QMouseEvent>

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  // Without tracking, move events come only while a button is held, and plain hovering would not
  // underline.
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

void TLinkLabel::setHoverUnderline(bool on) {
  hoverUnderline_ = on;
  if (!on) setUnderline(false);
}

void TLinkLabel::setUnderline(bool on) {
  // Move events come in quick succession; this spares setting an unchanged font each time.
  if (font().underline() == on) return;
  QFont f = font();
  f.setUnderline(on);
  setFont(f);
}

void TLinkLabel::mouseMoveEvent(QMouseEvent* e) {
  if (clickable_ && hoverUnderline_) setUnderline(true);
  QLabel::mouseMoveEvent(e);
}

void TLinkLabel::leaveEvent(QEvent* e) {
  if (hoverUnderline_) setUnderline(false);
  QLabel::leaveEvent(e);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  if (clickable_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT clicked();
}

TLinkLabel* NewClickLabel(const QString& text, const char* name, QWidget* parent, std::function<void()> onClick) {
  auto* l = new TLinkLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setHoverUnderline(false);
  QObject::connect(l, &TLinkLabel::clicked, l, std::move(onClick));
  return l;
}
