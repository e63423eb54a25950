/*
 * Holds the template items, draws their design view, lets the mouse move and resize them, and
 * keeps them in lists that belong to a scene. An item's bounds include a 7-pixel margin round its
 * frame, and the scaling, hit tests and drawing all count on that margin. Each kind's Paint starts
 * with PaintBase, which sets the work area that the kind then fills. A mouse press chooses
 * operate_ from the zone under the pointer, moves act on it, and the release clears it. The scene
 * deletes the items in its tool and clipboard lists, while the selection list only points to
 * items.
 */
#include "ttext.h"

#include "tool_control.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "barcode/FlatbarCode.h"

namespace {
const QString kIndexError = QStringLiteral("索引越界!");

// GDI rectangles cover left..right-1, top..bottom-1.
void GdiFrame(QPainter& p, int l, int t, int r, int b) {
  if (r - l < 1 || b - t < 1) return;
  // A rectangle one pixel thin has no inside, so it is drawn as a single line.
  if (r - l == 1 || b - t == 1) {
    p.drawLine(l, t, r - 1, b - 1);
    return;
  }
  // With a 1-pixel pen drawRect covers one pixel more than the width it is given: l = 7 and r = 10
  // pass a width of 2 and cover 7, 8 and 9.
  p.drawRect(l, t, r - l - 1, b - t - 1);
}
// r and b are exclusive: LTRB(8, 8, 20, 20) is 12 pixels wide, although its right() gives 19.
QRect LTRB(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }
}  // namespace

// Draws horizontal and vertical lines up to, but not including, the second point, so lines that
// meet do not paint the shared pixel twice.
void GdiLine(QPainter& p, int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return;
  if (x1 != x2 && y1 != y2) {
    p.drawLine(x1, y1, x2, y2);
    return;
  }
  if (p.pen().capStyle() == Qt::FlatCap) {
    // A flat cap already covers [min, max) whichever way the line runs;
    // shortening it again left 1-pixel gaps where lines meet. A line drawn
    // backwards starts one pixel on, so it still leaves out its end point.
    const int sx = x2 < x1 ? 1 : 0, sy = y2 < y1 ? 1 : 0;
    // From x = 10 to x = 4 this draws 11 to 5, which covers 5 to 10 and leaves out 4.
    p.drawLine(x1 + sx, y1 + sy, x2 + sx, y2 + sy);
    return;
  }
  // Pens with another cap, such as the dotted guides, also cover their last point, so the line
  // stops one pixel earlier in its own direction: 4 to 10 is drawn as 4 to 9.
  const int dx = (x2 > x1) - (x2 < x1), dy = (y2 > y1) - (y2 < y1);
  p.drawLine(x1, y1, x2 - dx, y2 - dy);
}

QImage ApplyColourKey(const QImage& src) {
  if (src.width() <= 0 || src.height() <= 0) return src;
  // The colour of the bottom-left pixel is the transparent one.
  const QRgb key = src.pixel(0, src.height() - 1) | 0xFF000000u;
  // The conversion gives a copy with 32 bits per pixel, so src stays as it is and each scan line
  // can be read as QRgb. Alpha is forced to full on both sides of the comparison, so only the
  // colour decides; a match becomes fully transparent.
  QImage img = src.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] | 0xFF000000u) == key) line[x] = 0;
  }
  return img;
}

QFont BarcodeQFont(const TFont& f) {
  InstallFontSubstitutions();
  QFont qf(f.Name);
  qf.setFamilies(PrintFontFamilies(f.Name));
  // QFont takes only positive point sizes, so zero and below become 1.
  qf.setPointSize(std::max(1, f.Size));
  qf.setBold(f.Bold);
  qf.setItalic(f.Italic);
  return qf;
}

// The letters are a quarter of the box height, held between 8 pixels and an eighth of an inch. At
// 96 dpi the upper limit is 12, so a 40-pixel box gets 10 and a 100-pixel box gets 12 instead of
// 25. The inner max keeps the upper limit from falling below 8 on coarse surfaces, which
// std::clamp requires.
void DrawBarcodeFailure(QPainter& p, const QRect& box, const QString& why) {
  if (box.width() <= 2 || box.height() <= 2) return;
  p.save();
  p.setClipRect(box, Qt::IntersectClip);
  p.setPen(QColor(0xC0, 0, 0));
  p.setBrush(Qt::NoBrush);
  p.drawRect(box.adjusted(0, 0, -1, -1));
  QFont f = BarcodeQFont(TFont{});
  // Small enough for a label-sized box, and scaled with the surface.
  f.setPixelSize(std::clamp(box.height() / 4, 8, std::max(8, p.device() ? p.device()->logicalDpiY() / 8 : 12)));
  p.setFont(f);
  p.drawText(box.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("条码无法生成：") + why);
  p.restore();
}

QPen ToQPen(const TPen& pen, int width) {
  QPen q(ColorToQColor(pen.Color));
  // Width 0 is Qt's cosmetic pen, still one pixel wide. A pen of width 1 at scale 0.5 truncates to
  // 0 and so remains visible.
  q.setWidth(std::max(0, width));
  switch (pen.Style) {
    case psDash: q.setStyle(Qt::DashLine); break;
    case psDot: q.setStyle(Qt::DotLine); break;
    case psDashDot: q.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: q.setStyle(Qt::DashDotDotLine); break;
    case psClear: q.setStyle(Qt::NoPen); break;
    default: q.setStyle(Qt::SolidLine); break;
  }
  // GdiLine looks at the cap to decide how to leave out the end point, so changing it here changes
  // where lines meet.
  q.setCapStyle(Qt::FlatCap);
  q.setJoinStyle(Qt::MiterJoin);
  return q;
}

// ---- pictures --------------------------------------------------------------

void TPicture::LoadJpeg(const QByteArray& bytes) {
  // Decoded into a local first, so that a throw leaves the old picture and its bytes unchanged.
  QImage img;
  if (!img.loadFromData(bytes, "JPEG")) throw QuorbinError(QStringLiteral("图片数据不是有效的JPEG图像"));
  Image = img;
  // The bytes are kept as read, so that ToJpeg can return them without a lossy second encoding.
  Jpeg = bytes;
}

bool TPicture::LoadFromFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = f.readAll();
  QImage img;
  if (!img.loadFromData(bytes)) return false;
  Image = img;
  QBuffer buf;
  buf.setData(bytes);
  // The format is taken from the content, not from the file name. For anything but JPEG the bytes
  // are cleared, which makes ToJpeg encode the new Image instead of returning those of an earlier
  // picture.
  Jpeg = QImageReader(&buf).format() == "jpeg" ? bytes : QByteArray();
  return true;
}

// Prefers the stored bytes and encodes only when there are none; no picture gives an empty array.
// The conversion to RGB32 drops the alpha channel, which JPEG cannot hold.
QByteArray TPicture::ToJpeg() const {
  if (!Jpeg.isEmpty()) return Jpeg;
  if (Image.isNull()) return QByteArray();
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  // Pictures of any kind are written as JPEG (a template holds JPEG only).
  Image.convertToFormat(QImage::Format_RGB32).save(&buf, "JPEG", 90);
  return out;
}

// ---- TCustomTool -----------------------------------------------------------

TCustomTool::TCustomTool() : TCustomTool(ttNone) {}
TCustomTool::TCustomTool(TToolType type) : toolType_(type) {}

// The control is detached before it is deleted, so an event that still reaches it finds no item.
TCustomTool::~TCustomTool() {
  if (control_) {
    if (auto* c = qobject_cast<TToolControl*>(control_.data())) c->Detach();
    delete control_.data();
  }
}

QWidget* TCustomTool::Control() const { return qobject_cast<QWidget*>(control_.data()); }

// The minimum of 14 is the two 7-pixel margins, so the frame can shrink to nothing but not turn
// inside out. The control follows at once, and OnResize runs on every call, even if nothing
// changed.
void TCustomTool::SetBounds(int left, int top, int width, int height) {
  bounds_ = QRect(left, top, std::max(14, width), std::max(14, height));
  if (QWidget* c = Control()) c->setGeometry(bounds_);
  if (OnResize) OnResize(this);
}

// Lies one pixel inside the frame: a width of 100 gives 8 to 93, exclusive, so 85 pixels. At the
// minimum width of 14 the result is -1 wide, so drawing code must cope with an empty area.
QRect TCustomTool::WorkRect() const { return LTRB(8, 8, Width() - 7, Height() - 7); }

// A value outside 0 to 8 is ignored and the old one stays; RotatedTextOffset has a row for these
// nine only.
void TCustomTool::SetAlignment(int v) {
  if (v >= 0 && v <= 8) alignment_ = v;
  Invalidate();
}

// Turning between upright and sideways swaps width and height about the centre. Left 100, width 80
// and height 20 become left 130 and width 20, with the centre still at 140. A half turn keeps the
// bounds. The new position is worked out before SetBounds changes the values it depends on.
void TCustomTool::SetAngle(TRotation v) {
  const bool wasVertical = angle_ == r090 || angle_ == r270;
  const bool vertical = v == r090 || v == r270;
  if (wasVertical != vertical) {
    int top = Top() + Height() / 2 - Width() / 2;
    int left = Left() + Width() / 2 - Height() / 2;
    SetBounds(left, top, Height(), Width());
  }
  angle_ = v;
  Invalidate();
}

// Only the part inside the margins scales. From 1 to 2, left 93 becomes 100 * 2 - 7 = 193 and
// width 114 becomes 100 * 2 + 14 = 214. Zero counts as 1, because the next call divides by the
// stored scale. Fractions are cut off each time, so zooming out and back can lose a pixel or more.
void TCustomTool::SetScale(double v) {
  if (v == 0) v = 1;
  const double s = scale_;
  const int top = static_cast<int>(std::trunc((Top() + 7) / s * v)) - 7;
  const int left = static_cast<int>(std::trunc((Left() + 7) / s * v)) - 7;
  const int width = static_cast<int>(std::trunc((Width() - 14) / s * v)) + 14;
  const int height = static_cast<int>(std::trunc((Height() - 14) / s * v)) + 14;
  SetBounds(left, top, width, height);
  scale_ = v;
  Invalidate();
}

// Takes over look, text, counters and size but keeps this item's own position. scale_ is copied
// directly rather than through SetScale, since the copied size is already in pixels at the
// source's scale. A null source changes nothing.
void TCustomTool::Assign(const TCustomTool* src) {
  if (!src) return;
  pen_ = src->pen_;
  brush_ = src->brush_;
  font_ = src->font_;
  showBorder_ = src->showBorder_;
  itemVisible_ = src->itemVisible_;
  wordWrap_ = src->wordWrap_;
  alignment_ = src->alignment_;
  caption_ = src->caption_;
  angle_ = src->angle_;
  scale_ = src->scale_;
  overPrint_ = src->overPrint_;
  CurRow = src->CurRow;
  TimesPerPage = src->TimesPerPage;
  RowsPerPage = src->RowsPerPage;
  SetBounds(Left(), Top(), src->Width(), src->Height());
  Invalidate();
}

// A null parent removes the control and leaves the item alive; otherwise the existing control
// moves to the new parent or a first one is made.
void TCustomTool::SetParent(QWidget* parent) {
  if (!parent) {
    if (control_) {
      if (auto* c = qobject_cast<TToolControl*>(control_.data())) c->Detach();
      delete control_.data();
    }
    return;
  }
  if (QWidget* c = Control()) c->setParent(parent);
  else control_ = new TToolControl(parent, this);
  // Qt moves a reparented widget to (0, 0) and hides it, so bounds and visibility are set again in
  // both cases.
  Control()->setGeometry(bounds_);
  Control()->show();
}

void TCustomTool::Invalidate() {
  if (QWidget* c = Control()) c->update();
}

void TCustomTool::SetCursor(Qt::CursorShape c) {
  cursor_ = c;
  if (QWidget* w = Control()) w->setCursor(c);
}

// Draws the fill, frame and selection marks that the kinds share. It must run first in a kind's
// Paint, because it refreshes work_ for the current size and mmPixel_ for the current device.
void TCustomTool::PaintBase(QPainter& p) {
  const int w = Width(), h = Height();
  work_ = WorkRect();
  mmPixel_ = GetPixelPerMm(p.device(), true);
  if (!Transparent()) p.fillRect(0, 0, w, h, ColorToQColor(brush_.Color));
  const int penWidth = static_cast<int>(std::trunc(pen_.Width * scale_));
  p.setBrush(Qt::NoBrush);
  if (ShowBorder()) {
    p.setPen(ToQPen(pen_, penWidth));
    // Picks the edges to draw: 1 is the bottom, 2 the top, 3 both of these, 4 the left and right,
    // and any other value the whole frame.
    switch (borderOther_) {
      case 1: GdiLine(p, 7, h - 7, w - 7, h - 7); break;
      case 2: GdiLine(p, 7, 7, w - 7, 7); break;
      case 3:
        GdiLine(p, 7, 7, w - 7, 7);
        GdiLine(p, 7, h - 7, w - 7, h - 7);
        break;
      case 4:
        GdiLine(p, 7, 7, 7, h - 7);
        GdiLine(p, w - 7, 7, w - 7, h - 7);
        break;
      default: GdiFrame(p, 7, 7, w - 7, h - 7); break;
    }
  } else {
    // Without a border a dotted guide takes its place, so the extent of the item can still be seen
    // in the designer.
    QPen guide(ColorToQColor(clOlive));
    guide.setWidth(1);
    guide.setStyle(Qt::DotLine);
    p.setPen(guide);
    GdiFrame(p, 7, 7, w - 7, h - 7);
  }
  if (selected_ != ssNone) {
    // Six marks: the corners and the middles of the top and bottom edges.
    const QPoint marks[6] = {{0, 0}, {w / 2 - 3, 0}, {w - 6, 0}, {0, h - 6}, {w / 2 - 3, h - 6}, {w - 6, h - 6}};
    // A mark is 6 pixels square, because drawRect with 5 covers one more; that is why the far
    // marks start at w - 6 and h - 6. Light and dark inner edges make it look raised.
    for (const QPoint& m : marks) {
      p.fillRect(m.x() + 1, m.y() + 1, 4, 4, ColorToQColor(clRed));
      p.setPen(ColorToQColor(clWhite));
      p.drawLine(m.x() + 1, m.y() + 1, m.x() + 4, m.y() + 1);
      p.drawLine(m.x() + 1, m.y() + 1, m.x() + 1, m.y() + 4);
      p.setPen(ColorToQColor(clMaroon));
      p.drawLine(m.x() + 4, m.y() + 2, m.x() + 4, m.y() + 4);
      p.drawLine(m.x() + 2, m.y() + 4, m.x() + 4, m.y() + 4);
      p.setPen(ColorToQColor(clBlack));
      p.drawRect(m.x(), m.y(), 5, 5);
    }
  }
  // The guide and the marks have changed the pen, so the item's own is set again for the kind that
  // goes on drawing.
  p.setPen(ToQPen(pen_, penWidth));
}

void TCustomTool::Paint(QPainter& p) { PaintBase(p); }

// The order of the tests matters. Edge middles win over corners on small items, and the 12-pixel
// corner squares reach inside the frame, so they come before otMove. With W = 100 and H = 50, (96,
// 25) is otRight and (3, 3) is otLeftUp, while (95, 15) lies in the margin between the zones and
// gives otNone. The left and right middles react although PaintBase draws no marks there.
TOperateType TCustomTool::HandleZone(int x, int y) const {
  const int W = Width(), H = Height();
  if (x > W - 7 && H / 2 - 6 < y && y < H / 2 + 6) return otRight;
  if (x < 7 && H / 2 - 6 < y && y < H / 2 + 6) return otLeft;
  if (W / 2 - 6 < x && x < W / 2 + 6 && y > H - 7) return otDown;
  if (y < 7 && W / 2 - 6 < x && x < W / 2 + 6) return otUp;
  if (x < 12 && y < 12) return otLeftUp;
  if (x > W - 12 && y < 12) return otRightUp;
  if (x > W - 12 && y > H - 12) return otRightDown;
  if (x < 12 && y > H - 12) return otLeftDown;
  if (7 < x && x < W - 7 && 7 < y && y < H - 7) return otMove;
  return otNone;
}

Qt::CursorShape TCustomTool::CursorForZone(TOperateType op) {
  switch (op) {
    case otRight:
    case otLeft: return Qt::SizeHorCursor;
    case otDown:
    case otUp: return Qt::SizeVerCursor;
    case otLeftUp:
    case otRightDown: return Qt::SizeFDiagCursor;
    case otRightUp:
    case otLeftDown: return Qt::SizeBDiagCursor;
    case otMove: return Qt::SizeAllCursor;
    case otColSize: return Qt::SplitHCursor;
    default: return Qt::ArrowCursor;
  }
}

void TCustomTool::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The handler runs before selected_ is looked at, so if it selects the item, the same press can
  // already start a drag.
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
  switch (selected_) {
    case ssMultiSelected:
      // MouseMove only sets the cursor for a multi-selected item; the item does not shift itself
      // here.
      operate_ = otMove;
      SetCursor(Qt::SizeAllCursor);
      break;
    case ssNone: break;
    case ssSelected: PressSelected(x, y); break;
  }
}

void TCustomTool::PressSelected(int x, int y) {
  const TOperateType z = HandleZone(x, y);
  if (z == otNone) {
    SetCursor(Qt::ArrowCursor);
    return;
  }
  operate_ = z;
  // Only a move needs the starting point; resizing takes the new edge straight from the pointer.
  if (z == otMove) moveStart_ = QPoint(x, y);
  SetCursor(CursorForZone(z));
}

// x and y are relative to the control, which itself moves during a drag. For the right and bottom
// edges they are therefore the new size, and for the left and top edges the distance that edge has
// travelled since the last step.
void TCustomTool::DragStep(int x, int y) {
  auto right = [&] { SetWidth(std::max(14, x)); };
  auto down = [&] { SetHeight(std::max(14, y)); };
  auto left = [&] {
    // Keeps the right edge in place. With left 100 and width 80, x = 10 gives left 110 and width
    // 70; x = 70 would leave only 10, so the item stops at left 166 and width 14. Both end at 180.
    if (Width() - x < 15) SetBounds(Left() + Width() - 14, Top(), 14, Height());
    else SetBounds(Left() + x, Top(), Width() - x, Height());
  };
  auto up = [&] {
    if (Height() - y < 15) SetBounds(Left(), Top() + Height() - 14, Width(), 14);
    else SetBounds(Left(), Top() + y, Width(), Height() - y);
  };
  switch (operate_) {
    case otRight: right(); break;
    case otLeft: left(); break;
    case otDown: down(); break;
    case otUp: up(); break;
    case otLeftUp:
      // The second step reads the bounds that the first has just set, so each corner drag combines
      // two edge drags without extra arithmetic.
      left();
      up();
      break;
    case otRightUp:
      right();
      up();
      break;
    case otRightDown:
      right();
      down();
      break;
    case otLeftDown:
      left();
      down();
      break;
    // moveStart_ stays valid for the whole drag, because the control follows the pointer and the
    // pressed point returns under it after each step.
    case otMove: SetBounds(Left() + x - moveStart_.x(), Top() + y - moveStart_.y(), Width(), Height()); break;
    default: break;
  }
}

void TCustomTool::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
  // Clearing EnableMouse swallows a single move: the drag in progress is dropped and the flag sets
  // itself again. OnMouseMove has been called by then.
  if (!EnableMouse) {
    operate_ = otNone;
    EnableMouse = true;
    return;
  }
  switch (selected_) {
    case ssNone: SetCursor(Qt::ArrowCursor); break;
    case ssMultiSelected: SetCursor(Qt::SizeAllCursor); break;
    case ssSelected:
      if (operate_ == otNone) SetCursor(CursorForZone(HandleZone(x, y)));
      else DragStep(x, y);
      break;
  }
}

void TCustomTool::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Called while operate_ still holds the finished action, so the handler runs before it is reset.
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
  operate_ = otNone;
}

// ---- kinds -----------------------------------------------------------------

TptText::TptText() : TptCustomText(ttText) {}

void TptText::Paint(QPainter& p) {
  PaintBase(p);
  const int pw = static_cast<int>(std::trunc(Pen().Width * Scale()));
  // Starts a pen width further in at the top and left, to spare the frame that PaintBase has drawn
  // there.
  if (!Transparent()) p.fillRect(work_.adjusted(pw, pw, 0, 0), ColorToQColor(Brush().Color));
  DrawRotatedText(p, work_, Font(), Caption(), AutoSpace(), Angle(), Scale(), WordWrap(), Alignment());
}

TptBarCode::TptBarCode() : TptCustomText(ttBarCode) { SetBounds(0, 0, 240, 120); }

void TptBarCode::Paint(QPainter& p) {
  PaintBase(p);
  TFlatBarcode gen;
  gen.SetTransparent(Transparent());
  gen.SetText(Caption());
  gen.SetFont(BarcodeQFont(Font()));
  gen.SetFontColor(ColorToQColor(Font().Color));
  gen.SetLineColor(ColorToQColor(LineColor()));
  gen.SetCodeType(BarType());
  gen.SetChecksum(BarCheck());
  gen.SetBounds(Width(), Height());
  gen.SetModul(Modul());
  // The angle is passed on by its number, so TRotation and TFlatRotation must keep their values in
  // step.
  gen.SetRotate(static_cast<TFlatRotation>(static_cast<int>(Angle())));
  gen.SetShowText(ShowText());
  gen.SetAutoSize(false);
  gen.SetColor(ColorToQColor(Brush().Color));
  try {
    gen.Paint(p, QRectF(work_));
    // A successful drawing forgets the last message, so the same failure is logged again if it
    // comes back later.
    barError_.clear();
  } catch (const ::BarcodeError& e) {
    // The box says why there is no symbol; the message is logged once
    // instead of per repaint.
    DrawBarcodeFailure(p, work_, e.message());
    if (barError_ != e.message()) {
      barError_ = e.message();
      qWarning("quorbin: %s", qPrintable(barError_));
    }
  }
}

TptImage::TptImage() : TCustomTool(ttImage) { SetBounds(0, 0, 121, 121); }

// Source 0 loads PicFile at once, so PicFile has to be set beforehand. If the file is missing or
// cannot be decoded, the present picture stays.
void TptImage::SetPicDataSource(int v) {
  picDataSource_ = v;
  if (v == 0 && !PicFile.isEmpty() && QFile::exists(PicFile)) {
    TPicture pic;
    if (pic.LoadFromFile(PicFile)) SetPicture(pic);
  }
}

// Makes one counter-clockwise quarter turn per step of angle, swapping width and height each time.
// In a picture 3 wide and 2 high, the top right pixel (2, 0) goes to (0, 0) and the top left one
// to (0, 2).
QImage RotateImage(const QImage& src, TRotation angle) {
  QImage img = src;
  for (int t = 0; t < static_cast<int>(angle); ++t) {
    const int W = img.width(), H = img.height();
    QImage out(H, W, img.format());
    // new pixel (x = r, y = c) = old pixel (x = W - 1 - c, y = r)
    for (int c = 0; c < W; ++c)
      for (int r = 0; r < H; ++r) out.setPixel(r, c, img.pixel(W - 1 - c, r));
    img = out;
  }
  return img;
}

void TptImage::Paint(QPainter& p) {
  PaintBase(p);
  if (picture_.Empty()) return;
  // Rotation comes before the colour key, so the transparent colour is taken from the bottom-left
  // corner of the turned picture, the one the user sees. The result is then stretched to the work
  // area without keeping its proportions.
  QImage img = RotateImage(picture_.Image.convertToFormat(QImage::Format_RGB32), Angle());
  if (Transparent()) img = ApplyColourKey(img);
  p.drawImage(work_, img);
}

TptShape::TptShape() : TCustomTool(ttShape) {}

void TptShape::Paint(QPainter& p) {
  PaintBase(p);
  p.setPen(ToQPen(Pen(), static_cast<int>(std::trunc(Pen().Width * Scale()))));
  p.setBrush(Transparent() ? QBrush(Qt::NoBrush) : QBrush(ColorToQColor(Brush().Color)));
  const QRect& r = work_;
  // R and B are worked out from the size because QRect::right() and bottom() are one pixel less
  // than the exclusive edges GdiLine and GdiFrame expect.
  const int L = r.left(), T = r.top(), R = r.left() + r.width(), B = r.top() + r.height();
  switch (shapeType_) {
    case stLine:
      // A quarter turn of a diagonal is the other diagonal, so 90 and 270 degrees run from top
      // right to bottom left.
      if (Angle() == r090 || Angle() == r270) GdiLine(p, R, T, L, B);
      else GdiLine(p, L, T, R, B);
      break;
    case stEllipse: p.drawEllipse(L, T, R - L - 1, B - T - 1); break;
    case stRectangle: GdiFrame(p, L, T, R, B); break;
  }
}

// ---- table -----------------------------------------------------------------

TptGrid::TptGrid() : TCustomTool(ttGrid) {
  SetBounds(0, 0, 280, 200);
  SetShowBorder(true);
  SetColCount(5);
}

// Shrinking destroys columns from the right end with their settings, and growing adds default
// ones. Columns are held by pointer, so references to those that remain stay valid; a negative
// count becomes 0.
void TptGrid::SetColCount(int v) {
  v = std::max(0, v);
  if (v != ColCount()) {
    if (v < ColCount()) columns_.resize(v);
    else
      while (ColCount() < v) columns_.push_back(std::make_unique<TptGridColumn>());
  }
  Invalidate();
}

TptGridColumn& TptGrid::Columns(int index) {
  if (index < 0 || index >= ColCount()) throw QuorbinError(kIndexError);
  return *columns_[index];
}
const TptGridColumn& TptGrid::Columns(int index) const {
  if (index < 0 || index >= ColCount()) throw QuorbinError(kIndexError);
  return *columns_[index];
}

// Adds up the column widths in pixels and returns the column whose right border is less than 2
// pixels from x, or -1. With 4 pixels per mm and widths of 20 and 30, the borders are at 86 and
// 206: x = 87 gives 0, while x = 88 gives -1.
int TptGrid::ColumnBorderAt(int x) const {
  double b = 6;
  for (int i = 0; i < ColCount(); ++i) {
    b += columns_[i]->Width * MMpixel();
    if (b - 2 < x && x < b + 2) return i;
  }
  return -1;
}

void TptGrid::Paint(QPainter& p) {
  PaintBase(p);
  const int pw = static_cast<int>(std::trunc(Pen().Width * Scale()));
  p.setPen(ToQPen(Pen(), pw));
  if (!Transparent()) p.fillRect(work_.adjusted(pw, pw, 0, 0), ColorToQColor(Brush().Color));
  // A turned table shows only its frame and fill; head and columns are drawn upright only.
  if (Angle() != rNone) return;
  const int wl = work_.left(), wt = work_.top();
  const int wr = work_.left() + work_.width(), wb = work_.top() + work_.height();
  // Without rows or a head the line falls on the bottom edge, and the captions then get the full
  // height.
  const int headY = (rowCount_ != 0 && showHead_) ? 7 + static_cast<int>(std::trunc(GridHeadHeight * MMpixel())) : wb;
  if (!ShowBorder()) {
    QPen guide(ColorToQColor(clOlive));
    guide.setWidth(1);
    guide.setStyle(Qt::DotLine);
    p.setPen(guide);
  }
  const QPen linePen = p.pen();
  GdiLine(p, wl, headY, wr, headY);
  double total = 0;
  for (const auto& c : columns_) total += c->Width;
  int x = wl;
  for (int j = 0; j < ColCount(); ++j) {
    int r;
    // The last column runs to the right edge whatever its own width, so the table has no gap
    // there.
    if (j == ColCount() - 1) r = wr;
    else r = total != 0 ? x + static_cast<int>(std::trunc(columns_[j]->Width * MMpixel())) : 0;
    DrawRotatedText(p, LTRB(x + pw, wt + pw, r, headY), headFont_, columns_[j]->Caption, AutoSpace(), Angle(), Scale(),
                    WordWrap(), columns_[j]->HeadAlign);
    p.setPen(linePen);
    GdiLine(p, r, wt, r, wb);
    x = r;
  }
}

void TptGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Only the left button: a right press does not even reach the designer.
  if (button != mbLeft) return;
  TCustomTool::MouseDown(button, shift, x, y);
}

// Unlike the base class, a press outside all zones also starts a move. Resize zones are tried
// first, then column borders, and only then the move, so a border can be caught inside the table.
void TptGrid::PressSelected(int x, int y) {
  const TOperateType z = HandleZone(x, y);
  if (z != otNone && z != otMove) {
    operate_ = z;
    SetCursor(CursorForZone(z));
    return;
  }
  const int col = ColumnBorderAt(x);
  if (col >= 0) {
    operate_ = otColSize;
    dragCol_ = col;
    dragStartWidth_ = columns_[col]->Width * MMpixel();
    SetCursor(Qt::SplitHCursor);
  } else {
    operate_ = otMove;
    SetCursor(Qt::SizeAllCursor);
  }
  moveStart_ = QPoint(x, y);
}

void TptGrid::MouseMove(TShiftState shift, int x, int y) {
  if (Selected() == ssSelected && EnableMouse) {
    if (operate_ == otColSize) {
      if (OnMouseMove) OnMouseMove(this, shift, x, y);
      // Measured from the press, not from the previous step. At 4 pixels per mm a 20 mm column
      // starts as 80; pressed at 88 and dragged to 108 it gives 100 pixels, so 25 mm. Zero or less
      // is ignored and the column keeps its last width.
      const double w = x + dragStartWidth_ - moveStart_.x();
      if (w > 0 && dragCol_ >= 0 && dragCol_ < ColCount() && MMpixel() > 0) {
        columns_[dragCol_]->Width = w / MMpixel();
        Invalidate();
      }
      return;
    }
    if (operate_ == otNone) {
      if (OnMouseMove) OnMouseMove(this, shift, x, y);
      const TOperateType z = HandleZone(x, y);
      if (z == otUp || z == otDown || z == otLeftUp || z == otRightUp || z == otRightDown || z == otLeftDown)
        SetCursor(CursorForZone(z));
      else if (ColumnBorderAt(x) >= 0) SetCursor(Qt::SplitHCursor);
      else SetCursor(Qt::SizeAllCursor);
      return;
    }
  }
  // Reached by the cases not finished above. Those call OnMouseMove themselves and return, so the
  // handler runs once per move.
  TCustomTool::MouseMove(shift, x, y);
}

void TptGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomTool::MouseUp(button, shift, x, y);
  dragCol_ = -1;
}

// ---- lists and scene -------------------------------------------------------

TCustomTool* TptToolList::Items(int index) const {
  if (index < 0 || index >= Count()) throw QuorbinError(kIndexError);
  return items_[index];
}

int TptToolList::Add(TCustomTool* item) {
  items_.push_back(item);
  return Count() - 1;
}

// Takes the item out of the list without freeing it; the caller must still hold the pointer.
void TptToolList::Delete(int index) {
  if (index < 0 || index >= Count()) throw QuorbinError(kIndexError);
  items_.erase(items_.begin() + index);
}

void TptToolList::Insert(int index, TCustomTool* item) {
  // An index equal to Count() is allowed and appends.
  if (index < 0 || index > Count()) throw QuorbinError(kIndexError);
  items_.insert(items_.begin() + index, item);
}

void TptToolList::Exchange(int index1, int index2) {
  if (index1 < 0 || index1 >= Count() || index2 < 0 || index2 >= Count()) throw QuorbinError(kIndexError);
  std::swap(items_[index1], items_[index2]);
}

int TptToolList::IndexOf(const TCustomTool* item) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[i] == item) return i;
  return -1;
}

// An item that is not in the list is no error, which lets FreeItem try each list in turn.
void TptToolList::Remove(const TCustomTool* item) {
  const int i = IndexOf(item);
  if (i >= 0) items_.erase(items_.begin() + i);
}

TprintScene::TprintScene(const QString& moduleName, double width, double height)
    : ModuleName(moduleName), Width(width), Height(height), LbWidth(width), LbHeight(height) {}

// An item may be in the tool list or the clipboard list but not in both, or it would be deleted
// twice here.
TprintScene::~TprintScene() {
  SelectList.Clear();
  for (TCustomTool* t : ToolList) delete t;
  ToolList.Clear();
  for (TCustomTool* t : ClipboardList) delete t;
  ClipboardList.Clear();
}

void TprintScene::SetViewRotate(TRotation v) {
  if (v == viewRotate_) return;
  // The number of quarter turns from the old view to the new, 0 to 3. Adding 4 keeps it from going
  // negative: from r270 to r090 it is (1 - 3 + 4) % 4 = 2.
  const int num = (static_cast<int>(v) - static_cast<int>(viewRotate_) + 4) % 4;
  viewRotate_ = v;
  if (OnChangeRotate) OnChangeRotate(this, num);
}

void TprintScene::SetViewScale(double v) {
  viewScale_ = v;
  for (TCustomTool* t : ToolList) t->SetScale(v);
  if (OnChangeScale) OnChangeScale(this);
}

void TprintScene::SetWayName(const QString& v) {
  wayName_ = v;
  if (OnChangeWayName) OnChangeWayName(this);
}

void TprintScene::NewScene() {
  SelectList.Clear();
  // The list is emptied before the items are deleted, so code that runs during a deletion cannot
  // meet a dead item in it. The clipboard list is left alone and survives into the new scene.
  std::vector<TCustomTool*> items(ToolList.begin(), ToolList.end());
  ToolList.Clear();
  for (TCustomTool* t : items) delete t;
  wayName_ = QStringLiteral("新建方案");
  IsDefaultWay = false;
  Orientation = poPortrait;
  Width = 210;
  Height = 297;
  LeftMargin = RightMargin = TopMargin = BottomMargin = 0;
  LbWidth = 210;
  LbHeight = 297;
  LbLandscape = Lbportrait = 0;
  LbRowCount = LbColCount = 1;
  TemplateZonesEnabled = true;
  TemplateHeaderHeight = 40;
  TemplateFooterHeight = 30;
}

// Takes the item out of all three lists before deleting it, so none keeps a dangling pointer.
void TprintScene::FreeItem(TCustomTool* item) {
  SelectList.Remove(item);
  ToolList.Remove(item);
  ClipboardList.Remove(item);
  delete item;
}

void TprintScene::ClearToolTimes() {
  for (TCustomTool* t : ToolList) t->CurRow = t->TimesPerPage = t->RowsPerPage = 0;
}

// ---- text ------------------------------------------------------------------

QPoint RotatedTextOffset(int a, TRotation angle, int W, int H, int tw, int th) {
  // In the table a / 3 is left, centre or right and a % 3 is top, middle or bottom. The result is
  // where the text's own top left corner goes once it is turned. With a = 4, W = 100, H = 40, tw =
  // 60 and th = 20, rNone gives (20, 10) and r090 gives (40, 50), from where the text runs
  // upwards.
  if (a < 0 || a > 8) return QPoint(0, 0);
  const int W2 = W / 2, H2 = H / 2, tw2 = tw / 2, th2 = th / 2;
  // Rows by alignment, columns rNone, r090, r180, r270.
  const QPoint t[9][4] = {{{0, 0}, {0, H}, {W, H}, {W, 0}},
                          {{0, H2 - th2}, {W2 - th2, H}, {W, H2 + th2}, {W2 + th2, 0}},
                          {{0, H - th}, {W - th, H}, {W, th}, {th, 0}},
                          {{W2 - tw2, 0}, {0, H2 + tw2}, {W2 + tw2, H}, {W, H2 - tw2}},
                          {{W2 - tw2, H2 - th2}, {W2 - th2, H2 + tw2}, {W2 + tw2, H2 + th2}, {W2 + th2, H2 - tw2}},
                          {{W2 - tw2, H - th}, {W - th, H2 + tw2}, {W2 + tw2, th}, {th, H2 - tw2}},
                          {{W - tw, 0}, {0, tw}, {tw, H}, {W, H - tw}},
                          {{W - tw, H2 - th2}, {W2 - th2, tw}, {tw, H2 + th2}, {W2 + th2, H - tw}},
                          {{W - tw, H - th}, {W - th, tw}, {tw, th}, {th, H - tw}}};
  return t[a][static_cast<int>(angle) & 3];
}

void DrawRotatedText(QPainter& p, const QRect& rect, const TFont& font, const QString& text, bool autoSpace,
                     TRotation angle, double scale, bool wordWrap, int alignment) {
  if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0) return;
  const int ppi = p.device() ? p.device()->logicalDpiY() : 96;
  const int height = static_cast<int>(std::trunc(font.Height(ppi) * scale));
  QFont qf = ToQFont(font, height);
  const QFontMetrics fm(qf, p.device());
  const int tw = fm.horizontalAdvance(text), th = fm.height();
  const QPoint off = RotatedTextOffset(alignment, angle, rect.width(), rect.height(), tw, th);
  if (autoSpace) {
    // Spreads the width left over across the gaps: 100 pixels, a text of 60 and 5 characters give
    // 40 / 4 = 10 per gap. A text that is too wide gets a negative spacing and is squeezed. The
    // check on the size avoids dividing by zero for a single character.
    int extra = rect.width() - tw;
    if (text.size() > 1) extra /= (text.size() - 1);
    qf.setLetterSpacing(QFont::AbsoluteSpacing, extra);
  }
  p.save();
  p.setFont(qf);
  p.setPen(ColorToQColor(font.Color));
  // Intersecting keeps a clip already set by the caller in force.
  p.setClipRect(rect, Qt::IntersectClip);
  // Wrapping works only for upright text aligned to the top left. In the other cases the text is
  // one line, cut at the clip.
  if (alignment == 0 && angle == rNone && wordWrap) {
    p.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
  } else {
    // The origin moves first and the turn follows, so the text rotates about its own corner.
    // Negative degrees are counter-clockwise in Qt, and drawText expects the baseline, hence the
    // ascent.
    p.translate(rect.left() + off.x(), rect.top() + off.y());
    p.rotate(-90.0 * static_cast<int>(angle));
    p.drawText(0, fm.ascent(), text);
  }
  p.restore();
}

// ---- item kinds -------------------------------------------------------------

namespace {
// Gives each kind a plain function of the same type, so the table can hold a pointer to it. The
// caller owns the new item.
template <class T>
TCustomTool* Make() {
  return new T;
}
// A new kind needs a row here, or ItemKindOf will not find it.
const TItemKind kItemKinds[] = {
    {ttText, "文字", ptLook | ptPosition | ptData, ptData, true, &Make<TptText>},
    {ttGrid, "表格", ptLook | ptPosition | ptTable | ptColumns, ptTable, true, &Make<TptGrid>},
    // Shapes are offered in the designer but not kept in template texts.
    {ttShape, "形状", ptLook | ptPosition | ptShape, ptShape, false, &Make<TptShape>},
    {ttBarCode, "条码", ptLook | ptPosition | ptData | ptBarcode, ptBarcode, true, &Make<TptBarCode>},
    {ttImage, "图片", ptLook | ptPosition | ptPicture, ptPicture, true, &Make<TptImage>},
};
}  // namespace

// Gives null for an unknown type, so callers must check. The result points into the static table
// and must not be freed.
const TItemKind* ItemKindOf(int type) {
  for (const TItemKind& k : kItemKinds)
    if (k.type == type) return &k;
  return nullptr;
}
