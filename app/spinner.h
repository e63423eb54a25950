#pragma once
// The busy spinner: twelve round-capped spokes about a centre, the darkest
// leading and each next one 15 greys lighter, turned a spoke per tick.
#include <QLineF>
#include <QPointF>
#include <vector>

class QPainter;

struct SpinnerLook {
  double inner = 0, outer = 0;  // spoke ends' distance from the centre
  double firstAngle = 0;        // degrees of the darkest spoke unturned, clockwise from the right
  int penWidth = 1;
  int lightest = 0;          // grey floor of the later spokes
  bool wholePixels = false;  // ends rounded to pixels (ties to even)
};

struct SpinnerSpoke {
  QLineF line;
  int grey;
};

// The spokes at turn degrees, darkest first.
std::vector<SpinnerSpoke> SpinnerSpokes(QPointF centre, const SpinnerLook& look, double turn);
void PaintSpinner(QPainter& p, QPointF centre, const SpinnerLook& look, double turn);
