/*
 * Builds a collapsible section: a header button above a box of item buttons. A header click goes
 * through setCollapsed, as does a call from outside, so the box's visibility, the header's arrow
 * and the collapsedChanged signal stay in step. Items are added one below the other, each with an
 * icon painted from its caption and the bar's accent colour, and can be looked up again by
 * caption.
 */
#include "xsidebar.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "mycolors.h"

namespace {

// An item's icon: a rounded tile in the bar's colour with the item's
// first character.
QIcon ItemIcon(const QString& caption, int accent) {
  // Drawn at 44 pixels and given a device pixel ratio of 2.0 below, the tile measures 22 logical
  // units, the icon size addItem sets, and keeps its detail on high-density screens.
  QPixmap pm(44, 44);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(2, 2, 40, 40), 10, 10);
  p.fillPath(path, QColorOf(accent));
  p.setPen(Qt::white);
  p.setFont(UiFont(22, true));
  p.drawText(QRect(2, 2, 40, 40), Qt::AlignCenter, caption.left(1));
  p.end();
  pm.setDevicePixelRatio(2.0);
  return QIcon(pm);
}

}  // namespace

TSideBar::TSideBar(const QString& name, const QString& caption, int accent, QWidget* parent)
    : QWidget(parent), caption_(caption), accent_(accent) {
  setObjectName(name);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 4);
  lay->setSpacing(0);
  header_ = new QPushButton(this);
  header_->setObjectName(name + QStringLiteral("_header"));
  header_->setFlat(true);
  header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  header_->setFixedHeight(40);
  header_->setCursor(Qt::PointingHandCursor);
  header_->setStyleSheet(QStringLiteral(
      "QPushButton { text-align: left; padding-left: 14px; border: none; border-bottom: 1px solid #e3e7ee;"
      " border-top: 1px solid #eef1f5; background: #f4f6fa; color: #1d3b5c; font-weight: bold; font-size: 15px; }"
      "QPushButton:hover { background: #eaf0f8; }"));
  connect(header_, &QPushButton::clicked, this, [this] { setCollapsed(!collapsed_); });
  lay->addWidget(header_);
  items_ = new QWidget(this);
  items_->setObjectName(name + QStringLiteral("_items"));
  itemsLayout_ = new QVBoxLayout(items_);
  itemsLayout_->setContentsMargins(0, 4, 0, 4);
  itemsLayout_->setSpacing(0);
  lay->addWidget(items_);
  updateHeader();
}

void TSideBar::updateHeader() {
  header_->setText((collapsed_ ? QStringLiteral("▸   ") : QStringLiteral("▾   ")) + caption_);
}

void TSideBar::setCollapsed(bool c) {
  // Setting the present state again does nothing, so listeners hear of real changes only.
  if (c == collapsed_) return;
  collapsed_ = c;
  items_->setVisible(!c);
  updateHeader();
  Q_EMIT collapsedChanged(c);
}

// The button is a child of items_, which frees it, so the returned pointer is not the caller's to
// keep beyond the bar's life. An empty onClick is allowed: the click then does nothing.
QAbstractButton* TSideBar::addItem(const QString& caption, std::function<void()> onClick) {
  auto* b = new QPushButton(items_);
  b->setFlat(true);
  b->setObjectName(objectName() + QStringLiteral("_") + caption);
  b->setText(caption);
  b->setIcon(ItemIcon(caption, accent_));
  b->setIconSize(QSize(22, 22));
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  b->setFixedHeight(40);
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(QStringLiteral(
      "QPushButton { text-align: left; padding-left: 24px; border: none; background: white; color: #333333;"
      " font-size: 14px; }"
      "QPushButton:hover { background: #e9f2ff; color: #1a73e8; }"
      "QPushButton:pressed { background: #d6e6fd; }"));
  connect(b, &QPushButton::clicked, this, [onClick] {
    if (onClick) onClick();
  });
  itemsLayout_->addWidget(b);
  return b;
}

// Searches the items' box only, so the header is not found. Of several equal captions the first
// match is returned; an unknown caption gives nullptr.
QAbstractButton* TSideBar::item(const QString& caption) const {
  for (QAbstractButton* b : items_->findChildren<QAbstractButton*>())
    if (b->text() == caption) return b;
  return nullptr;
}

QAbstractButton* TSideBar::header() const { return header_; }
