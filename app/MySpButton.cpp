/*
 * Paints a tool button whose rounded face is computed pixel by pixel and kept as an image until
 * the size or a colour changes. A repaint goes from currentState through faceColor and
 * outlineColor to RenderButtonFace, then draws icon and caption on top. Flat buttons skip this
 * path and are painted by QToolButton. NewButton dresses a button from a fixed table of looks
 * indexed by ButtonKind.
 */
#include "MySpButton.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <array>
#include <cmath>

// Measures how far the point lies outside the inner rectangle left when each side is pulled in by
// r. In a 20 x 20 box with r = 6, (1, 1) gives dx = dy = 5 and 50 > 36, so it is outside; (1, 10)
// gives dx = 5, dy = 0 and is inside.
bool InRoundRect(double x, double y, double left, double top, double right, double bottom, double r) {
  const double il = left + r, it = top + r, ir = right - r, ib = bottom - r;
  const double dx = x < il ? il - x : (x > ir ? x - ir : 0.0);
  const double dy = y < it ? it - y : (y > ib ? y - ib : 0.0);
  // If a thick border makes left exceed right, every x fails one of these tests, so the shrunken
  // rectangle holds no points.
  if (x < left || x > right || y < top || y > bottom) return false;
  return dx * dx + dy * dy <= r * r;
}

QImage RenderButtonFace(const QSize& size, TColor face, TColor outline, int radius, int b) {
  const int w = size.width(), h = size.height();
  // An empty size still yields a valid 1 x 1 image, which stays transparent when the loops have
  // nothing to visit.
  QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  const TColor fc = ColorToRGB(face), oc = ColorToRGB(outline);
  // A TColor has red in its low byte: 0xE8731A is red 0x1A, green 0x73, blue 0xE8. QRgb orders
  // them the other way, hence the unpacking.
  const int fr = fc & 0xFF, fg = (fc >> 8) & 0xFF, fb = (fc >> 16) & 0xFF;
  const int orr = oc & 0xFF, og = (oc >> 8) & 0xFF, ob = (oc >> 16) & 0xFF;
  // The inner radius shrinks with the border so the ring keeps its width round the corners: radius
  // 4 with border 1 gives 3.
  const double ri = std::max(radius - b, 0);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      int f = 0, o = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          // Samples sit at the centres of a 4 x 4 grid, at offsets 0.125, 0.375, 0.625 and 0.875
          // in the pixel.
          const double px = x + (sx + 0.5) / 4.0, py = y + (sy + 0.5) / 4.0;
          // The face is tested first, so a sample counts once and the outline gets only what the
          // face missed.
          if (InRoundRect(px, py, b, b, w - b, h - b, ri)) ++f;
          else if (InRoundRect(px, py, 0, 0, w, h, radius)) ++o;
        }
      // A pixel without hits stays transparent; going on would divide by zero below.
      if (f + o == 0) continue;
      // Alpha is the share of the 16 samples hit, and the colour is the average over those hits.
      // With f = 4 and o = 4, alpha is 8 * 255 / 16 = 127 and the colour an even mix of face and
      // outline.
      const int a = (f + o) * 255 / 16;
      const int r = (fr * f + orr * o) / (f + o);
      const int g = (fg * f + og * o) / (f + o);
      const int bl = (fb * f + ob * o) / (f + o);
      // The image format is premultiplied, so each channel must be scaled by alpha before it is
      // stored.
      line[x] = qRgba(r * a / 255, g * a / 255, bl * a / 255, a);
    }
  }
  return img;
}

TMyspButton::TMyspButton(QWidget* parent) : QToolButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Makes Qt repaint when the cursor enters or leaves; the Hot state is read only while painting
  // and would otherwise show late.
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
}

void TMyspButton::changed() { update(); }
void TMyspButton::setColor(TColor c) {
  if (c != color_) {
    color_ = c;
    changed();
  }
}
void TMyspButton::setColorHot(TColor c) {
  if (c != colorHot_) {
    colorHot_ = c;
    changed();
  }
}
void TMyspButton::setColorDown(TColor c) {
  if (c != colorDown_) {
    colorDown_ = c;
    changed();
  }
}
void TMyspButton::setColorDisabled(TColor c) {
  if (c != colorDisabled_) {
    colorDisabled_ = c;
    changed();
  }
}
void TMyspButton::setBorderColor(TColor c) {
  if (c != borderColor_) {
    borderColor_ = c;
    changed();
  }
}
void TMyspButton::setBorderWidth(int w) {
  if (w != borderWidth_) {
    borderWidth_ = w;
    changed();
  }
}
void TMyspButton::setRoundRadius(int r) {
  if (r != roundRadius_) {
    roundRadius_ = r;
    changed();
  }
}
void TMyspButton::setFlat(bool f) {
  flat_ = f;
  setAutoRaise(f);
  changed();
}
void TMyspButton::setFontColor(TColor c) {
  fontColor_ = c;
  changed();
}

// The order of the tests sets the priority: disabled beats pressed, and pressed or checked beats
// hover, so a checked tab keeps its Down colour under the mouse.
TMyspButton::State TMyspButton::currentState() const {
  if (!isEnabled()) return State::Disabled;
  if (isDown() || isChecked()) return State::Down;
  if (underMouse()) return State::Hot;
  return State::Up;
}

// A state colour left at clDefault is a tint of the base colour, so setting only Color still gives
// distinct states; an explicit colour is used as it is.
TColor TMyspButton::faceColor(State s) const {
  const TColor base = ColorToRGB(color_ == clDefault ? clBtnFace : color_);
  switch (s) {
    case State::Disabled: return colorDisabled_ == clDefault ? TintColor(base, 45) : ColorToRGB(colorDisabled_);
    case State::Down: return colorDown_ == clDefault ? TintColor(base, -16) : ColorToRGB(colorDown_);
    case State::Hot: return colorHot_ == clDefault ? TintColor(base, 10) : ColorToRGB(colorHot_);
    case State::Up: break;
  }
  return base;
}

// Without a border colour the outline is tinted from the state's own face, so it changes along
// with hover and press.
TColor TMyspButton::outlineColor(State s) const {
  return borderColor_ == clDefault ? TintColor(faceColor(s), -38) : ColorToRGB(borderColor_);
}

// Limits the radius to half the shorter side, where opposite corners meet: 6 on a button 10 high
// becomes 5.
int TMyspButton::effectiveRadius() const { return std::max(0, std::min({roundRadius_, width() / 2, height() / 2})); }

QSize TMyspButton::sizeHint() const {
  const QSize s = QToolButton::sizeHint();
  return QSize(s.width() + 16, std::max(s.height() + 8, 30));
}

void TMyspButton::paintEvent(QPaintEvent* e) {
  if (flat_) {
    QToolButton::paintEvent(e);
    return;
  }
  const State s = currentState();
  const TColor face = faceColor(s), outline = outlineColor(s);
  if (face_.size() != size() || face != faceKeyFace_ || outline != faceKeyOutline_) {
    face_ = RenderButtonFace(size(), face, outline, effectiveRadius(), borderWidth_);
    faceKeyFace_ = face;
    faceKeyOutline_ = outline;
  }
  QPainter p(this);
  p.drawImage(0, 0, face_);
  const int inset = borderWidth_ + 2;
  const QRect r = rect().adjusted(inset, inset, -inset, -inset);
  QColor fg = QColorOf(fontColor_);
  if (s == State::Disabled) fg = QColor(150, 150, 150);
  p.setPen(fg);
  p.setFont(font());
  QRect textRect = r;
  if (!icon().isNull()) {
    const QSize is = iconSize();
    // The text width includes the 4 pixel gap, so icon and caption are centred as one group. With
    // 100 available, a 16 wide icon and 40 of text, tw is 44 and 20 remain on either side.
    const int tw = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + 4;
    const int x = r.left() + (r.width() - is.width() - tw) / 2;
    icon().paint(&p, QRect(QPoint(x, r.top() + (r.height() - is.height()) / 2), is), Qt::AlignCenter,
                 s == State::Disabled ? QIcon::Disabled : QIcon::Normal);
    textRect.setLeft(x + is.width() + 4);
    if (!text().isEmpty()) p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
  } else {
    p.drawText(textRect, Qt::AlignCenter, text());
  }
}

const ButtonStyle& ButtonStyleOf(ButtonKind kind) {
  // Built on the first call and shared afterwards. Kinds not assigned below, such as Plain, keep
  // the ButtonStyle defaults. The array size must match the number of kinds, since the lookup is
  // not range checked.
  static const auto table = [] {
    std::array<ButtonStyle, 11> t{};
    auto at = [&t](ButtonKind k) -> ButtonStyle& { return t[size_t(k)]; };
    at(ButtonKind::Page) = {.atLeast = true, .width = 64, .height = 30};
    at(ButtonKind::Primary) = {
        .face = 0xE8731A, .caption = clWhite, .radius = 4, .atLeast = true, .width = 100, .height = 38};
    at(ButtonKind::Secondary) = {.face = 0xF4F4F4, .radius = 4, .atLeast = true, .width = 100, .height = 38};
    at(ButtonKind::Accent) = {.face = 0xE1A040, .caption = clWhite};
    at(ButtonKind::ListBar) = {.face = 0xFFFFFF, .border = 0xD7CDC8, .width = 80, .height = 32};
    at(ButtonKind::ListJump) = {.face = 0xFFFFFF, .border = 0xD7CDC8, .flat = true, .width = 90, .height = 32};
    at(ButtonKind::StatsBar) = {.face = 0xFFFFFF, .border = 0xD7CDC8, .width = 80, .height = 34};
    at(ButtonKind::StatsJump) = {.face = 0xFFFFFF, .border = 0xD7CDC8, .flat = true, .width = 100, .height = 34};
    at(ButtonKind::Tab) = {.face = 0xFFFFFF, .down = 0xF7E7D6, .border = 0xD7CDC8, .checkable = true};
    at(ButtonKind::TabClose) = {
        .face = 0xFFFFFF, .caption = 0x0000FF, .flat = true, .bold = true, .pointSize = 12, .width = 18, .height = 18};
    return t;
  }();
  return table[size_t(kind)];
}

TMyspButton* NewButton(QWidget* parent, ButtonKind kind, const QString& name, const QString& text, int width,
                       int height) {
  const ButtonStyle& s = ButtonStyleOf(kind);
  auto* b = new TMyspButton(parent);
  b->setObjectName(name);
  b->setText(text);
  // The font is set only when the kind asks for it; other buttons go on following their parent's
  // font.
  if (s.bold || s.pointSize > 0) {
    QFont f = b->font();
    f.setBold(s.bold);
    if (s.pointSize > 0) f.setPointSize(s.pointSize);
    b->setFont(f);
  }
  b->setColor(s.face);
  b->setColorDown(s.down);
  b->setBorderColor(s.border);
  b->setFontColor(s.caption);
  b->setRoundRadius(s.radius);
  if (s.flat) b->setFlat(true);
  b->setCheckable(s.checkable);
  // Each dimension falls back separately: a ListBar with width 120 and height 0 becomes 120 x 32.
  // If either is still 0, no size is set.
  const QSize size(width > 0 ? width : s.width, height > 0 ? height : s.height);
  if (size.width() > 0 && size.height() > 0) {
    if (s.atLeast) b->setMinimumSize(size);
    else b->setFixedSize(size);
  }
  return b;
}
