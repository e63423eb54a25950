/*
 * Arranges items in rows, starting a new row when the width is used up. doLayout does the
 * arithmetic for two purposes: heightForWidth and sizeHint run it to measure, setGeometry runs it
 * to place. items_ and spacing_ belong together by index, so adding or taking an item must change
 * both.
 */
#include "xflowlayout.h"

#include <QWidget>

TFlowLayout::TFlowLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

TFlowLayout::~TFlowLayout() {
  while (QLayoutItem* it = takeAt(0)) delete it;
}

void TFlowLayout::addWidgetSpaced(QWidget* w, const QMargins& spacing) {
  addChildWidget(w);
  items_.push_back(new QWidgetItem(w));
  spacing_.push_back(spacing);
  invalidate();
}

void TFlowLayout::addItem(QLayoutItem* item) {
  items_.push_back(item);
  spacing_.push_back(QMargins());
}

int TFlowLayout::count() const { return int(items_.size()); }
QLayoutItem* TFlowLayout::itemAt(int i) const { return i >= 0 && i < count() ? items_[size_t(i)] : nullptr; }
// The caller becomes the owner of the returned item and has to delete it, as the destructor does.
QLayoutItem* TFlowLayout::takeAt(int i) {
  if (i < 0 || i >= count()) return nullptr;
  QLayoutItem* it = items_[size_t(i)];
  items_.erase(items_.begin() + i);
  spacing_.erase(spacing_.begin() + i);
  return it;
}

int TFlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), false); }
QSize TFlowLayout::minimumSize() const { return QSize(0, 0); }
QSize TFlowLayout::sizeHint() const { return QSize(400, doLayout(QRect(0, 0, 400, 0), false)); }

void TFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  doLayout(rect, true);
}

int TFlowLayout::doLayout(const QRect& rect, bool apply) const {
  const QRect r = rect.marginsRemoved(contentsMargins());
  int x = r.x(), y = r.y(), lineHeight = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    QLayoutItem* it = items_[i];
    if (it->widget() && it->widget()->isHidden()) continue;
    const QMargins& s = spacing_[i];
    QSize sz = it->sizeHint();
    // A breaker wider than the panel takes the panel's width.
    sz.setWidth(std::min(sz.width(), std::max(1, r.width() - s.left() - s.right())));
    const int w = s.left() + sz.width() + s.right();
    // A row's first item does not wrap, however wide. QRect::right() is x + width - 1, hence the +
    // 1: with x from 0 and width 400, an item of w = 100 at x = 300 still fits, while w = 101
    // wraps.
    if (x > r.x() && x + w > r.right() + 1) {
      x = r.x();
      y += lineHeight;
      lineHeight = 0;
    }
    if (apply) it->setGeometry(QRect(QPoint(x + s.left(), y + s.top()), sz));
    x += w;
    lineHeight = std::max(lineHeight, s.top() + sz.height() + s.bottom());
  }
  return y + lineHeight - rect.y() + contentsMargins().bottom();
}
