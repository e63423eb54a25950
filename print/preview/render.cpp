// Page drawing: items placed on the page, labels and zones, and the text,
// table, barcode and picture drawing of the printed page.
#include "page_render.h"

#include <QFontMetrics>
#include <QLocale>
#include <QRegularExpression>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "barcode/FlatbarCode.h"

namespace {

// Lines leave out their end point, as the page geometry expects.
void Line(QPainter& p, int x1, int y1, int x2, int y2) { GdiLine(p, x1, y1, x2, y2); }

// Built from a corner and a size, so the inclusive right() and bottom() of QRect play no part in
// it.
QRect ToQRect(const TPageRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// Nothing stops a small box from turning inside out here; the barcode and picture drawing test
// Width and Height for that before they paint.
TPageRect Inset(const TPageRect& r, int dx, int dy) { return {r.Left + dx, r.Top + dy, r.Right - dx, r.Bottom - dy}; }

// Texts such as "inf" or "nan" parse and reach *v, yet the result is false, so v may be used only
// after true.
bool IsNumber(const QString& s, double* v) {
  bool ok = false;
  const double d = s.trimmed().toDouble(&ok);
  if (ok && v) *v = d;
  return ok && std::isfinite(d);
}

}  // namespace

// ---- number and date texts -------------------------------------------------

QString FormatGeneral(double v) {
  // Negative zero compares equal to 0 as well, so no stray minus sign can be printed.
  if (v == 0) return QStringLiteral("0");
  // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3. From 1e15 upwards the
  // text turns to exponent form.
  return QString::number(v, 'g', 15);
}

// Walks the pattern in runs of one letter, upper and lower case alike, and the run's length picks
// the form. For 5 March 2024, 09:07, "yyyy-mm-dd hh:mm" gives "2024-03-05 09:07": the first mm is
// the month, the second the minute, since only a colon separates it from the hour.
QString FormatDelphiDateTime(const QString& pattern, const QDateTime& t) {
  const QString f = pattern.isEmpty() ? QStringLiteral("YYYY-MM-DD") : pattern;
  QString out;
  bool lastWasHour = false;
  auto pad = [](int v, int w) { return QString::number(v).rightJustified(w, u'0'); };
  int i = 0;
  while (i < f.size()) {
    const QChar c = f[i];
    if (c == u'"' || c == u'\'') {
      // Quoted text is copied without its quotes. With no closing quote the rest of the pattern is
      // taken as literal text.
      const int end = f.indexOf(c, i + 1);
      out += f.mid(i + 1, end < 0 ? -1 : end - i - 1);
      i = end < 0 ? f.size() : end + 1;
      continue;
    }
    const QChar lc = c.toLower();
    int n = 1;
    while (i + n < f.size() && f[i + n].toLower() == lc) ++n;
    const QDate d = t.date();
    const QTime tm = t.time();
    if (lc == u'y') {
      // One or two letters give 24 for 2024; three or more give the four digits.
      out += n <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
    } else if (lc == u'm') {
      // After an hour, m is the minute.
      if (lastWasHour) out += n >= 2 ? pad(tm.minute(), 2) : QString::number(tm.minute());
      else if (n >= 4) out += QLocale(QLocale::Chinese).monthName(d.month());
      else if (n == 3) out += QLocale(QLocale::Chinese).monthName(d.month(), QLocale::ShortFormat);
      else out += n == 2 ? pad(d.month(), 2) : QString::number(d.month());
    } else if (lc == u'd') {
      if (n >= 4) out += QLocale(QLocale::Chinese).dayName(d.dayOfWeek());
      else if (n == 3) out += QLocale(QLocale::Chinese).dayName(d.dayOfWeek(), QLocale::ShortFormat);
      else out += n == 2 ? pad(d.day(), 2) : QString::number(d.day());
    } else if (lc == u'h') {
      out += n >= 2 ? pad(tm.hour(), 2) : QString::number(tm.hour());
    } else if (lc == u'n') {
      out += n >= 2 ? pad(tm.minute(), 2) : QString::number(tm.minute());
    } else if (lc == u's') {
      out += n >= 2 ? pad(tm.second(), 2) : QString::number(tm.second());
    } else if (lc == u'z') {
      out += n >= 3 ? pad(tm.msec(), 3) : QString::number(tm.msec());
    } else {
      // Separators and unknown letters go out as written, in their own case.
      out += f.mid(i, n);
    }
    // Separators keep the flag and the next other letter clears it, so in "hh:mm mm" the last mm
    // is a month again.
    if (lc == u'h') lastWasHour = true;
    else if (lc.isLetter()) lastWasHour = false;
    i += n;
  }
  return out;
}

// ---- device ----------------------------------------------------------------

double TPageRenderer::DeviceRx(const QPainter& p) {
  // Pixels per millimetre of the paint device: 96 dpi / 25.4 is about 3.78, which also serves when
  // there is no device or it reports no resolution.
  const QPaintDevice* d = p.device();
  return d && d->logicalDpiX() > 0 ? d->logicalDpiX() / 25.4 : 3.78;
}

double TPageRenderer::DeviceRy(const QPainter& p) {
  const QPaintDevice* d = p.device();
  return d && d->logicalDpiY() > 0 ? d->logicalDpiY() / 25.4 : 3.78;
}

// ---- page ------------------------------------------------------------------

QImage RenderPageImage(TPageRenderer& r, TprintScene& s, int page, double pxPerMm) {
  // Truncated, but at least one pixel, so that the painter gets a valid image: 210 mm at 3.78
  // gives 793.
  const int w = std::max(1, static_cast<int>(std::trunc(s.PageWidthMm() * pxPerMm)));
  const int h = std::max(1, static_cast<int>(std::trunc(s.PageHeightMm() * pxPerMm)));
  QImage img(w, h, QImage::Format_RGB32);
  // Must be set before drawing, because DrawPage takes its scale from the image's logical dpi:
  // 3.78 pixels per mm become 3780 dots per metre, which reads back as 96 dpi.
  const int dpm = static_cast<int>(std::lround(pxPerMm * 1000));
  img.setDotsPerMeterX(dpm);
  img.setDotsPerMeterY(dpm);
  img.fill(Qt::white);
  QPainter p(&img);
  // Comes before DrawPage for the same page, which goes on from the CurRow it finds in the growing
  // table.
  r.PrepareRows(s, page);
  r.DrawPage(s, p, 1.0, page, TPageRect{0, 0, w, h});
  return img;
}

// Places the items once per label of the sheet. A design position in pixels is divided by ppx or
// ppy to get millimetres, then multiplied by the device's density and scale: 100 design pixels at
// 3.78 are 26.46 mm, or 312 pixels at 300 dpi. Page margins and label offsets are added after
// that.
void TPageRenderer::DrawPage(TprintScene& s, QPainter& p, double scale, int page, const TPageRect& rect) {
  // SumText and DrawTable read the scene through this pointer. It stays set after the call, so the
  // scene has to outlive later uses of them.
  scene_ = &s;
  const double rx = DeviceRx(p), ry = DeviceRy(p);
  const double ppx = PixelPerMmX > 0 ? PixelPerMmX : 3.78, ppy = PixelPerMmY > 0 ? PixelPerMmY : 3.78;
  auto tr = [](double v) { return static_cast<int>(std::trunc(v)); };
  const TPageRect content{rect.Left + tr(s.LeftMargin * rx * scale), rect.Top + tr(s.TopMargin * ry * scale),
                          rect.Left + tr((s.PageWidthMm() - s.RightMargin) * rx * scale),
                          rect.Top + tr((s.PageHeightMm() - s.BottomMargin) * ry * scale)};
  const double lbW = s.LbWidth * rx * scale, lbH = s.LbHeight * rx * scale;
  const double gapV = s.Lbportrait * rx * scale, gapH = s.LbLandscape * rx * scale;
  const bool zones = ZonesActive(s);
  TptGrid* growing = FirstAutoRowsTable(s);
  const double headerH = HeaderZoneHeight(s, page, PageCount);
  const double footerH = FooterZoneHeight(s, page, PageCount);
  const bool last = page == PageCount;
  const int drawn = growing ? TableDrawnHeight(s, *growing, scale, PageCount, page, ry) : 0;
  // Device y where the footer zone starts on the last page: under the header zone and the drawn
  // table, with a gap of 5 mm.
  const int F = content.Top + PageRound(headerH * ry * scale) + PageRound(5 * ry * scale) + drawn;
  const int rows = std::max(1, s.LbRowCount), cols = std::max(1, s.LbColCount);
  const int startRow = growing ? growing->CurRow : 0;

  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      int S = 0;
      // How far the items below the growing table move: its drawn height less its designed one.
      // The 14 is the 7 pixel margin at both ends, so a table 114 high counts as 100.
      if (growing && !zones) S = drawn - PageRound((growing->Height() - 14) / ppy * ry * scale);
      // Every label of a sheet shows the page's records of the growing
      // table; carrying on would show the next page's records here and
      // again on the next page.
      if (growing) growing->CurRow = startRow;
      const int offX = PageRound(col * lbW) + PageRound(col * gapH);
      const int offY = PageRound(row * lbH) + PageRound(row * gapV);
      // Pictures go first and everything else second, so a picture lies beneath texts and lines
      // wherever it stands in ToolList. Within a pass the list order decides.
      for (int pass = 0; pass < 2; ++pass) {
        for (TCustomTool* t : s.ToolList) {
          if ((t->ToolType() == ttImage) != (pass == 0)) continue;
          if (!t->ItemVisible()) continue;
          const int zone = ItemZone(s, *t);
          // With zones, zone 0 belongs to the first page and zone 2 to the last. An item skipped
          // here does not reach DrawItem, so its CurRow stays where it was.
          if (zones && ((zone == 0 && page != 1) || (zone == 2 && page != PageCount))) continue;
          // Strips the 7 pixel margin on each side of the item: one at Left 0 with a Width of 114
          // covers design pixels 7 to 107.
          TPageRect box{PageRound((t->Left() + 7) / ppx * rx * scale) + content.Left + offX,
                        PageRound((t->Top() + 7) / ppy * ry * scale) + content.Top + offY,
                        PageRound((t->Left() + t->Width() - 7) / ppx * rx * scale) + content.Left + offX,
                        PageRound((t->Top() + t->Height() - 7) / ppy * ry * scale) + content.Top + offY};
          if (zones && t == growing) {
            // The growing table fills the space between header and footer zone, whatever top and
            // height it was designed with.
            box.Top = content.Top + PageRound(headerH * ry * scale) + offY;
            box.Bottom = content.Bottom - PageRound(footerH * ry * scale) + offY;
          } else if (zones && last && growing && zone == 2) {
            // Footer items keep their distance from the top of their zone. On a 297 mm page with a
            // 40 mm footer the zone starts at 257, so an item designed at 267 mm lands 10 mm below
            // F.
            const double zoneTop = s.PageHeightMm() - s.TemplateFooterHeight;
            box.Top = F + PageRound(((t->Top() + 7) / ppy - zoneTop) * ry * scale) + offY;
            box.Bottom = F + PageRound(((t->Top() + t->Height() - 7) / ppy - zoneTop) * ry * scale) + offY;
          } else if (growing && t != growing && t->Top() >= growing->Top() + growing->Height()) {
            // Applies to items starting at or below the table's designed lower edge. S is negative
            // when the table comes out shorter than designed, which pulls them up.
            box.Top += S;
            box.Bottom += S;
          }
          DrawItem(*t, p, scale, page, box);
        }
      }
    }
  }
}

// Paints in layers: background, border, then the content inset by the border's width. The painter
// is saved and restored around it, so pen, brush and hints do not leak into the next item.
void TPageRenderer::DrawItem(TCustomTool& item, QPainter& p, double scale, int page, const TPageRect& box) {
  if (!item.ItemVisible()) return;
  const double rx = DeviceRx(p);
  const double ppx = PixelPerMmX > 0 ? PixelPerMmX : 3.78;
  // Can round down to 0 on a coarse device; the pen is then still 1 wide, while the insets use w
  // itself. One design pixel at 3.78 gives 3 at 300 dpi.
  const int w = PageRound(item.Pen().Width / ppx * rx * scale);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  const QPen pen = ToQPen(item.Pen(), std::max(1, w));
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const bool shape = item.ToolType() == ttShape;
  if (!item.Transparent() && !shape && item.Brush().Style != bsClear)
    p.fillRect(ToQRect(box), ColorToQColor(item.Brush().Color));
  // Tables are left out because DrawTable rules its own frame with the pen set above.
  if (item.ShowBorder() && item.ToolType() != ttGrid && item.Pen().Style != psClear) {
    const int L = box.Left, T = box.Top, R = box.Right, B = box.Bottom;
    switch (item.CMbBorderOther()) {
      // Cases 1 to 4 draw the bottom, the top, both of these, or the two sides. They lie on R and
      // B themselves, while the full outline below stays one pixel inside.
      case 1: Line(p, L, B, R, B); break;
      case 2: Line(p, L, T, R, T); break;
      case 3:
        Line(p, L, T, R, T);
        Line(p, L, B, R, B);
        break;
      case 4:
        Line(p, L, T, L, B);
        Line(p, R, T, R, B);
        break;
      default:
        // The outline of left..right-1 × top..bottom-1 (each line leaves
        // out its end point, which the next one starts at).
        Line(p, L, T, R - 1, T);
        Line(p, R - 1, T, R - 1, B - 1);
        Line(p, R - 1, B - 1, L, B - 1);
        Line(p, L, B - 1, L, T);
        break;
    }
  }
  switch (item.ToolType()) {
    case ttText: {
      // Besides the border's width, text keeps one millimetre of device pixels clear on each side.
      const int in = w + PageRound(rx);
      DrawTextItem(static_cast<TptText&>(item), p, scale, page, Inset(box, in, in));
      break;
    }
    case ttGrid: DrawTable(static_cast<TptGrid&>(item), p, scale, page, box); break;
    case ttBarCode: DrawBarcodeItem(static_cast<TptBarCode&>(item), p, scale, page, Inset(box, w, w)); break;
    case ttImage: DrawPictureItem(static_cast<TptImage&>(item), p, scale, page, Inset(box, w, w)); break;
    default: break;
  }
  p.restore();
}

// ---- texts -----------------------------------------------------------------

QString TPageRenderer::SumText(const QString& gridName, const TptCustomText& item) const {
  const TDataGrid* grid = FindGrid(gridName);
  if (!grid) return QString();
  const int col = GetGridColIndex(grid, item.Field);
  // A field the grid does not have prints nothing, which differs from a sum of 0.
  if (col < 0) return QString();
  // A table printing this field with fixed decimals shows rounded values:
  // the sum adds what is printed there, so it matches the table's total.
  int precision = -1;
  // Takes the first matching column with a fixed precision, in ToolList order. If none is found,
  // precision stays -1 and the raw values are added.
  if (scene_) {
    for (const TCustomTool* t : scene_->ToolList) {
      if (t->ToolType() != ttGrid || static_cast<const TptGrid*>(t)->Grid != gridName) continue;
      const auto& g = static_cast<const TptGrid&>(*t);
      for (int j = 0; j < g.ColCount() && precision == -1; ++j)
        if (g.Columns(j).Field.compare(item.Field, Qt::CaseInsensitive) == 0) precision = g.Columns(j).Precision;
      if (precision != -1) break;
    }
  }
  // Records start at row 1. A grid with no more than row 0 leaves the range empty and the sum 0.
  const double sum = ShownColumnSum(grid, col, precision, 1, grid->RowCount() - 1);
  // Printed without fixed decimals even if the table has them: a total shown there as 12.50
  // appears here as 12.5.
  if (item.SumType == 0) return FormatGeneral(sum);
  if (item.SumType == 1) return AmountToDaxie(sum);
  return QString();
}

// Text that is no finite number comes back untouched, blanks included, as does everything in a
// column with precision -1.
QString ShownCellText(const QString& raw, int precision) {
  double v = 0;
  if (precision != -1 && IsNumber(raw, &v)) return FormatFixed(v, precision);
  return raw;
}

namespace {
// Sums are kept in whole units of the last printed decimal where a column
// has fixed ones, so a long column adds up without binary drift.
bool FixedUnits(int precision) { return precision >= 0 && precision <= 9; }
// Two decimals give 100 units per whole. Without usable fixed decimals the unit is 1 and values
// are added as they are.
double Unit(int precision) { return FixedUnits(precision) ? std::pow(10.0, precision) : 1; }
double PrintedUnits(const QString& shown, int precision) {
  const double v = SafeStrToFloat(shown);
  // Rounding is needed because scaling is inexact: 1.15 * 100 gives 114.99999999999999 in binary
  // and has to count as 115.
  return FixedUnits(precision) ? std::nearbyint(v * Unit(precision)) : v;
}
}  // namespace

// Adds the rows fromRow to toRow, both included, each as its printed text, and divides once at the
// end. At two decimals, two cells of 1.004 count 100 units each and give 2.00, where the raw
// values would give 2.01.
double ShownColumnSum(const TDataGrid* grid, int col, int precision, int fromRow, int toRow) {
  if (!grid || col < 0) return 0;
  double units = 0;
  for (int r = fromRow; r <= toRow; ++r) units += PrintedUnits(ShownCellText(grid->Cell(col, r), precision), precision);
  return units / Unit(precision);
}

QString TPageRenderer::ItemText(const TptCustomText& item, int page) const {
  switch (item.TextSource()) {
    case tsConst: return item.Caption();
    case tsData: {
      const TDataGrid* grid = FindGrid(item.Grid);
      if (!grid) return QString();
      switch (item.DisplayMode) {
        case 0: return GetGridCell(grid, item.Field, 1);
        // The caller raises CurRow just before asking, so the value is the record to show now.
        // Beyond the last record the text is empty.
        case 1: return item.CurRow > grid->RowCount() - 1 ? QString() : GetGridCell(grid, item.Field, item.CurRow);
        // "only on the first page" / "only on the last page": the first record there.
        case 2: return page == 1 ? GetGridCell(grid, item.Field, 1) : QString();
        case 3: return page == PageCount ? GetGridCell(grid, item.Field, 1) : QString();
        default: return QString();
      }
    }
    case tsSum:
      if ((item.DisplayMode == 2 && page != 1) || (item.DisplayMode == 3 && page != PageCount)) return QString();
      return SumText(item.Grid, item);
    // A set Now replaces the clock, which makes the output repeatable.
    case tsDateTime: return FormatDelphiDateTime(item.DateFormat, Now ? Now() : QDateTime::currentDateTime());
    default: return QString();
  }
}

QString TPageRenderer::ExpandPageMarks(const QString& text, int page) const {
  QString s = text;
  // The two marks differ only in case and replace() minds case by default: "%p of %P" on page 2 of
  // 5 becomes "2 of 5".
  s.replace(QLatin1String("%p"), QString::number(page));
  s.replace(QLatin1String("%P"), QString::number(PageCount));
  return s;
}

void TPageRenderer::DrawTextItem(TptCustomText& item, QPainter& p, double scale, int page, const TPageRect& box) {
  // Moves on at each drawing, before the text is fetched, so three labels on a sheet starting from
  // CurRow 0 show records 1, 2 and 3.
  ++item.CurRow;
  DrawItemText(p, box, page, ItemText(item, page), item.AutoSpace(), item.Angle(), scale, item.WordWrap(),
               item.Alignment(), item.Font());
}

// Fills each line until the next character would pass the width: at 12 pixels per character, a
// width of 30 takes two. A character wider than the box still gets a line of its own, as an empty
// line is not broken. The last line ends in a break too.
QString TPageRenderer::WrapByCharacters(const QFont& font, const QPaintDevice* device, const QString& text, int width) {
  const QFontMetrics fm(font, device);
  QString out, line;
  for (QChar c : text) {
    if (!line.isEmpty() && fm.horizontalAdvance(line + c) > width) {
      out += line + QStringLiteral("\r\n");
      line = c;
    } else {
      line += c;
    }
  }
  out += line + QStringLiteral("\r\n");
  return out;
}

// Draws item texts and table cells alike. Page marks are expanded first, because the measured
// width decides on wrapping, offset and letter spacing.
void TPageRenderer::DrawItemText(QPainter& p, const TPageRect& rect, int page, const QString& raw, bool autoSpace,
                                 TRotation angle, double scale, bool wordWrap, int alignment, const TFont& font) const {
  QString text = ExpandPageMarks(raw, page);
  if (text.isEmpty()) return;
  const double ppy = PixelPerMmY > 0 ? PixelPerMmY : 3.78;
  const double ry = DeviceRy(p);
  // The font's height is taken at design density and converted like a position, so text grows with
  // its box: 20 design pixels become 62 at 300 dpi.
  const int designHeight = font.Height(PageRound(ppy * 25.4));
  const int h = static_cast<int>(std::trunc(designHeight / ppy * ry * scale));
  QFont qf = ToQFont(font, h);
  QFontMetrics fm(qf, p.device());
  const int W = rect.Width(), H = rect.Height();
  const int TW = fm.horizontalAdvance(text), TH = fm.height();
  // A wrapping item breaks its text into lines inside its box: always when
  // aligned top-left, and with any other alignment once the line is too
  // long for the box (instead of being cut off there).
  const bool boxed = angle == rNone && wordWrap && (alignment == 0 || TW > W);
  // Word wrap needs places to break, and text without blanks, such as a long number, may have
  // none; such text is broken by characters beforehand.
  if (boxed && W < TW && !text.contains(QRegularExpression(QStringLiteral("[ \t\r\n]"))))
    text = WrapByCharacters(qf, p.device(), text, W);
  QPoint off = RotatedTextOffset(alignment, angle, W, H, TW, TH);
  // A line wider than its cell starts at the cell's left instead of left
  // of it; what is still too long is cut at the cell's edges below.
  if (angle == rNone && TW > W) off.setX(0);
  if (autoSpace) {
    // Shares the free width among the gaps: four letters 60 wide in a box of 90 get 30 / 3 = 10
    // each. The value is negative when the text is too wide, which pushes the letters together. A
    // single character has no gap to divide by.
    const int extra = text.size() > 1 ? (W - TW) / (static_cast<int>(text.size()) - 1) : W - TW;
    qf.setLetterSpacing(QFont::AbsoluteSpacing, extra);
  }
  p.save();
  p.setFont(qf);
  p.setPen(ColorToQColor(font.Color));
  auto out = [&](const QString& s, bool clip) {
    // Saved for each call, so the move and turn of one drawing do not add to those of the next.
    p.save();
    if (clip) p.setClipRect(ToQRect(rect), Qt::IntersectClip);
    // Never into the neighbouring cell; above and below the line may reach
    // past a low box, as it always did.
    else p.setClipRect(QRect(rect.Left, rect.Top - TH, W, H + 2 * TH), Qt::IntersectClip);
    if (boxed) {
      QString lines = s;
      // The final break has to go, since an empty last line would push centred and bottom-aligned
      // text upwards.
      lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      if (lines.endsWith(u'\n')) lines.chop(1);
      static const Qt::Alignment across[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
      static const Qt::Alignment down[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
      // The code is across * 3 + down: 5 gives 5 / 3 = 1, centred, and 5 % 3 = 2, bottom. Values
      // outside 0 to 8 count as top left.
      const int a = alignment >= 0 && alignment <= 8 ? alignment : 0;
      p.drawText(ToQRect(rect), across[a / 3] | down[a % 3] | Qt::TextWordWrap, lines);
    } else {
      // Moving before turning makes the offset the pivot. Each step of angle is a quarter turn
      // anticlockwise, and drawing at the ascent puts the line's top at the origin.
      p.translate(rect.Left + off.x(), rect.Top + off.y());
      p.rotate(-90.0 * static_cast<int>(angle));
      p.drawText(0, fm.ascent(), s);
    }
    p.restore();
  };
  // This text is replaced by two characters drawn over each other, both cut at the box.
  if (text == QStringLiteral("¤")) {
    out(QStringLiteral("零"), true);
    out(QStringLiteral("〇"), true);
  } else {
    out(text, boxed);
  }
  p.restore();
}

// ---- table -----------------------------------------------------------------

void TPageRenderer::DrawTable(TptGrid& t, QPainter& p, double scale, int page, const TPageRect& box) {
  // Lays out the columns, works out which row index holds headings, records, subtotal and total,
  // then draws row by row. Turned tables, and those without a grid, columns or total width, draw
  // nothing.
  const TDataGrid* grid = FindGrid(t.Grid);
  if (!grid || !scene_ || t.Angle() != rNone || t.ColCount() == 0) return;
  double widthSum = 0;
  for (int j = 0; j < t.ColCount(); ++j) widthSum += t.Columns(j).Width;
  if (widthSum == 0) return;
  const double rx = DeviceRx(p), ry = DeviceRy(p);
  const int n = t.ColCount();
  std::vector<int> colL(n), colR(n);
  int x = box.Left;
  for (int j = 0; j < n; ++j) {
    colL[j] = x;
    // Column widths are in millimetres. The last column ends at the box's edge and takes up what
    // rounding the others left over.
    colR[j] = j == n - 1 ? box.Right : x + PageRound(t.Columns(j).Width * rx * scale);
    x = colR[j];
  }
  const int pad = PageRound(rx);
  const int hh = PageRound(t.GridHeadHeight * ry * scale);
  const bool autoRows = IsAutoRowsTable(&t);
  const int headRows = std::max(0, t.GridHeadRow);
  // A growing table has a fixed row height; otherwise the space under the headings is shared out.
  // A box 500 high with one heading of 40 and 11 rows gives 460 / 10 = 46.
  int dataH;
  if (autoRows) dataH = PageRound(scale * t.DetailRowHeight() * ry);
  else dataH = (box.Height() - hh * headRows) / std::max(1, t.RowCount() - headRows);

  const bool last = page == PageCount;
  const int S = t.ShowSum ? 1 : 0, T = t.ShowTotal ? 1 : 0, K = t.ShowHead() ? headRows : 0;
  const int gridRows = grid->RowCount();
  int D, subRow = -1, totRow = -1, N;
  if (autoRows) {
    // Rows left for records once subtotal and total are set aside. With a capacity of 20 and both
    // lines, the last page has 18: Fullnull pads five records up to 18, the subtotal is at K + 18
    // and the total at K + 19.
    const int cap = std::max(1, RawRowCapacity(*scene_, t, PageCount, page) - S - (last ? T : 0));
    D = RowsOnPage(*scene_, t, PageCount, page, std::max(0, gridRows - 1));
    const int filled = t.Fullnull && last ? cap : D;
    subRow = K + filled;
    totRow = K + filled + S;
    N = K + filled + S + (last ? T : 0);
  } else if (!last) {
    // A full page of a fixed table: 12 rows with one heading and a subtotal hold 10 records, and
    // the subtotal sits in row 11.
    D = t.RowCount() - S - K;
    subRow = t.RowCount() - 1;
    N = t.RowCount();
  } else if (t.Fullnull) {
    D = t.RowCount() - S - K;
    subRow = t.RowCount() - T - 1;
    totRow = t.RowCount() - 1;
    N = t.RowCount();
  } else {
    const int per = std::max(1, t.RowCount() - S - K);
    // The records left for the last page: 23 records at 10 per page leave 3. The divisor is kept
    // at 1 or more.
    D = (gridRows - headRows) % per;
    if (D == 0) D = t.RowCount() - S - T - K;
    subRow = K + D;
    totRow = K + D + S;
    N = t.RowCount();
  }

  // Page subtotals start afresh with each drawing of the table, hence for each label too.
  for (int j = 0; j < n; ++j) t.Columns(j).TotalValue = 0;
  const QPen linePen = p.pen();
  const bool border = t.ShowBorder() && t.Pen().Style != psClear;
  // Rules reach one pixel past their end, so the verticals at the right
  // edge and the bottom line meet the horizontals without a gap.
  if (border) Line(p, box.Left, box.Top, box.Right + 1, box.Top);

  std::vector<std::pair<QString, double>> totals;  // caption = sum, for the capitals line
  bool daxieCell = false;
  TPageRect daxieBox;
  int y = box.Top, lineY = box.Top;
  for (int r = 0; r < N; ++r) {
    // With one heading row, D + S + T is the index of the last used row: 3 records, subtotal and
    // total end at row 5.
    if (last && !t.Fullnull && r > D + S + T) break;
    int rowH;
    if (r == 0) rowH = t.ShowHead() ? hh : dataH;
    else rowH = (r - 1 < headRows - 1) ? hh : dataH;
    const TPageRect rowBox{box.Left, y, box.Right, y + rowH};
    auto cell = [&](int j) { return TPageRect{colL[j] + pad, rowBox.Top, colR[j] - pad, rowBox.Bottom}; };
    bool drew = true;
    if (r < headRows && t.ShowHead()) {
      for (int j = 0; j < n; ++j) {
        const TptGridColumn& c = t.Columns(j);
        // The first heading row shows the captions; further ones take their text from the grid
        // rows of the same index.
        const QString s = r == 0 ? c.Caption : GetGridCell(grid, c.Field, r);
        DrawItemText(p, cell(j), page, s, t.AutoSpace(), t.Angle(), scale, t.WordWrap(), c.HeadAlign, t.HeadFont());
      }
    } else if (r < K + D && t.CurRow < gridRows - 1) {
      // CurRow is the last record printed and is raised before reading, so it carries on across
      // pages.
      ++t.CurRow;
      for (int j = 0; j < n; ++j) {
        TptGridColumn& c = t.Columns(j);
        // Formatted for display only: the grid keeps the value as given.
        const QString s = ShownCellText(GetGridCell(grid, c.Field, t.CurRow), c.Precision);
        // Adds the text as printed and not the grid's value, so the subtotal agrees with the rows
        // above it.
        if (c.Sum) c.TotalValue += PrintedUnits(s, c.Precision) / Unit(c.Precision);
        DrawItemText(p, cell(j), page, s, c.AutoSpace, t.Angle(), scale, t.WordWrap(), c.DataAlign, t.Font());
      }
    } else if (t.ShowSum && r == subRow) {
      for (int j = 0; j < n; ++j) {
        const TptGridColumn& c = t.Columns(j);
        QString s;
        // A summed column shows its number even where SumCol, which counts from 1, would place the
        // label.
        if (c.Sum) s = c.Precision != -1 ? FormatFixed(c.TotalValue, c.Precision) : FormatGeneral(c.TotalValue);
        else if (j == t.SumCol - 1) s = t.SumText;
        DrawItemText(p, cell(j), page, s, t.AutoSpace(), t.Angle(), scale, t.WordWrap(), c.DataAlign, t.Font());
      }
    } else if (t.Fullnull && last && t.CurRow >= gridRows - 1 && r != N - 1) {
      // CurRow moves past the last record here, so the record branch stays closed for the rows
      // that follow. Row N - 1 is left to the total.
      ++t.CurRow;  // an empty row that keeps its borders
    } else if (t.ShowTotal && last && r == totRow) {
      for (int j = 0; j < n; ++j) {
        const TptGridColumn& c = t.Columns(j);
        QString s;
        if (c.Sum) {
          // The values as printed, as the page subtotals add them.
          const double sum = ShownColumnSum(grid, GetGridColIndex(grid, c.Field), c.Precision, 1, gridRows - 1);
          s = c.Precision != -1 ? FormatFixed(sum, c.Precision) : FormatGeneral(sum);
          totals.emplace_back(c.Caption, sum);
        } else if (j == t.SumCol - 1 && !t.ShowDaxie) {
          s = t.TotalText;
        }
        DrawItemText(p, cell(j), page, s, t.AutoSpace(), t.Angle(), scale, t.WordWrap(), c.DataAlign, t.Font());
      }
      if (t.ShowDaxie) {
        // Noted here and drawn after the rules of this row, so that the white ground can cover the
        // verticals between the first columns.
        daxieCell = true;
        daxieBox = cell(0);
      }
    } else {
      drew = false;
    }
    // A row without content leaves the line at the last drawn row, so no rule appears under blank
    // space; the final row closes the table in either case.
    if (drew || r == N - 1) lineY = rowBox.Bottom;
    if (border) {
      p.setPen(linePen);
      Line(p, box.Left, lineY, box.Right + 1, lineY);
      // Verticals are drawn again from the top down to the current row, so they have the right
      // length even if the loop ends early.
      Line(p, box.Left, box.Top, box.Left, rowBox.Bottom + 1);
      for (int j = 0; j < n; ++j) Line(p, colR[j], box.Top, colR[j], rowBox.Bottom + 1);
    }
    if (daxieCell && r == totRow) {
      // The first summed column whose caption equals DaxieText supplies the amount; with no match
      // it stays 0.
      double value = 0;
      for (const auto& [caption, sum] : totals)
        if (caption == t.DaxieText) {
          value = sum;
          break;
        }
      double w3 = 0;
      for (int j = 0; j < std::min(3, n); ++j) w3 += t.Columns(j).Width;  // fewer than three columns: those there are
      const int right = daxieBox.Left + PageRound(w3 * rx * scale) - 5;
      // The capitals run over the first three cells, on a white ground.
      TPageRect box = daxieBox;
      if (right > daxieBox.Left) {
        // Starts one pixel down and is one pixel short, so one-pixel rules above and below the row
        // survive.
        p.fillRect(QRect(daxieBox.Left, daxieBox.Top + 1, right - daxieBox.Left, dataH - 1), Qt::white);
        box.Right = std::max(box.Right, right);
      }
      // Alignment 1 is left across and centred down.
      DrawItemText(p, box, page, QStringLiteral("合计:") + AmountToDaxie(value), t.AutoSpace(), t.Angle(), scale,
                   t.WordWrap(), 1, t.Font());
    }
    y = rowBox.Bottom;
  }
}

// ---- barcode and picture ---------------------------------------------------

void TPageRenderer::DrawBarcodeItem(TptBarCode& item, QPainter& p, double scale, int page, const TPageRect& box) {
  // Raised before any early return, so an item that cannot be drawn still moves on to the next
  // record.
  ++item.CurRow;
  const QString text = ItemText(item, page);
  // In mode 1 an empty text can mean the records have run out, and the place stays blank. In the
  // other modes an empty text still goes to DrawBarcode.
  if (item.DisplayMode == 1 && text.isEmpty()) return;
  if (box.Width() <= 0 || box.Height() <= 0) return;
  BarcodeSpec spec;
  // Passed on without ExpandPageMarks, so "%p" in a barcode stays as written.
  spec.text = text;
  spec.barType = item.BarType();
  spec.modul = item.Modul();
  spec.checksum = item.BarCheck();
  spec.showText = item.ShowText();
  spec.transparent = item.Transparent();
  spec.lineColor = ColorToQColor(item.LineColor());
  spec.color = ColorToQColor(item.Brush().Color);
  spec.textColor = ColorToQColor(item.Font().Color);
  spec.font = BarcodeQFont(item.Font());
  // Turned like every other item, by its Angle.
  spec.rotate = static_cast<int>(item.Angle());
  QString err;
  if (!DrawBarcode(p, QRectF(box.Left, box.Top, box.Width(), box.Height()), spec, &err)) {
    DrawBarcodeFailure(p, ToQRect(box), err);
    // Warns when the message changes, so a run of labels failing alike logs one line.
    if (barcodeError_ != err) {
      barcodeError_ = err;
      qWarning("quorbin: %s", qPrintable(err));
    }
  }
}

void TPageRenderer::DrawPictureItem(TptImage& item, QPainter& p, double scale, int /*page*/, const TPageRect& box) {
  ++item.CurRow;
  if (item.Picture().Empty() || box.Width() <= 0 || box.Height() <= 0) return;
  const double rx = DeviceRx(p), ry = DeviceRy(p);
  const double ppx = PixelPerMmX > 0 ? PixelPerMmX : 3.78, ppy = PixelPerMmY > 0 ? PixelPerMmY : 3.78;
  const QImage& src = item.Picture().Image;
  // RGB32 drops the picture's own alpha; see-through parts come from the colour key, applied to
  // the turned picture.
  QImage img = RotateImage(src.convertToFormat(QImage::Format_RGB32), item.Angle());
  if (item.Transparent()) img = ApplyColourKey(img);
  const bool turned = item.Angle() == r090 || item.Angle() == r270;
  // A quarter turn swaps the axes, so the resolutions swap with them.
  const int dpmX = turned ? src.dotsPerMeterY() : src.dotsPerMeterX();
  const int dpmY = turned ? src.dotsPerMeterX() : src.dotsPerMeterY();
  auto tr = [](double v) { return static_cast<int>(std::trunc(v)); };
  // Natural size from the picture's resolution: 300 pixels at 11811 dots per metre are 25.4 mm, or
  // 96 pixels at 96 dpi. Without a resolution the design density is used.
  const int natW = dpmX > 0 ? tr(img.width() * 1000.0 / dpmX * rx * scale) : tr(img.width() / ppx * rx * scale);
  const int natH = dpmY > 0 ? tr(img.height() * 1000.0 / dpmY * ry * scale) : tr(img.height() / ppy * ry * scale);
  const int bw = box.Width(), bh = box.Height();
  QRect target;
  switch (item.PicShowType()) {
    // Stretches to the box without keeping the proportions.
    case 1: target = QRect(box.Left, box.Top, bw, bh); break;
    // Ignores the picture's resolution and counts its pixels as design pixels; the result may
    // reach past the box.
    case 2:
      target = QRect(box.Left, box.Top, tr(scale * img.width() / ppx * rx), tr(scale * img.height() / ppy * ry));
      break;
    default: {
      // Also guards the divisions by natW and natH below.
      if (natW <= 0 || natH <= 0) return;
      // A picture that fits is centred and not enlarged.
      if (natW <= bw && natH <= bh) {
        target = QRect(box.Left + (bw - natW) / 2, box.Top + (bh - natH) / 2, natW, natH);
      } else {
        const double fw = static_cast<double>(bw) / natW, fh = static_cast<double>(bh) / natH;
        // The smaller factor wins, which keeps the proportions: 400 x 200 in a box of 200 x 150
        // has factors 0.5 and 0.75, and becomes 200 x 100, set 25 down.
        if (fw < fh) {
          const int h = tr(natH * fw);
          target = QRect(box.Left, box.Top + (bh - h) / 2, bw, h);
        } else {
          const int w = tr(natW * fh);
          target = QRect(box.Left + (bw - w) / 2, box.Top, w, bh);
        }
      }
      break;
    }
  }
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.drawImage(target, img);
  p.restore();
}
