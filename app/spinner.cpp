/*
 * Computes the spokes apart from drawing them, so the painting only strokes finished lines.
 */
#include "spinner.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

std::vector<SpinnerSpoke> SpinnerSpokes(QPointF centre, const SpinnerLook& look, double turn) {
  // Rounds the offset from the centre, not the end point, so a fractional centre keeps its
  // fraction.
  auto place = [&look](double v) { return look.wholePixels ? std::nearbyint(v) : v; };
  std::vector<SpinnerSpoke> out;
  for (int i = 0; i < 12; ++i) {
    // With y growing downwards, larger angles go clockwise: firstAngle 0 and turn 30 put i = 2 at
    // 90 degrees, straight down.
    const double rad = (look.firstAngle + 30.0 * i + turn) * M_PI / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    out.push_back({QLineF(centre.x() + place(c * look.inner), centre.y() + place(s * look.inner),
                          centre.x() + place(c * look.outer), centre.y() + place(s * look.outer)),
                   std::max(look.lightest, 185 - 15 * i)});
  }
  return out;
}

void PaintSpinner(QPainter& p, QPointF centre, const SpinnerLook& look, double turn) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  for (const SpinnerSpoke& s : SpinnerSpokes(centre, look, turn)) {
    p.setPen(QPen(QColor(s.grey, s.grey, s.grey), look.penWidth, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(s.line);
  }
  p.restore();
}
