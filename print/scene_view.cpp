/*
 * Paints each tool of a scene into a white image one label in size, moving the painter to the
 * tool's corner and clipping to its box.
 */
#include "scene_view.h"

#include "ttext.h"

#include <QPainter>
#include <cmath>

QImage RenderSceneDesignImage(TprintScene& scene, int dpi) {
  const double pxX = GetPixelPerMm(dpi), pxY = GetPixelPerMm(dpi);
  const double vs = scene.ViewScale();
  double w = scene.LbWidth, h = scene.LbHeight;
  // Landscape exchanges the label's sides before they become pixels.
  if (scene.Orientation == poLandscape) std::swap(w, h);
  const int W = std::max(1, static_cast<int>(std::trunc(w * pxX * vs)));
  const int H = std::max(1, static_cast<int>(std::trunc(h * pxY * vs)));
  QImage img(W, H, QImage::Format_RGB32);
  // Qt stores resolution per metre: 96 dpi gives 3780.
  const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
  img.setDotsPerMeterX(dpm);
  img.setDotsPerMeterY(dpm);
  img.fill(Qt::white);
  QPainter p(&img);
  for (TCustomTool* t : scene.ToolList) {
    p.save();
    p.translate(t->Left(), t->Top());
    p.setClipRect(0, 0, t->Width(), t->Height());
    t->Paint(p);
    p.restore();
  }
  return img;
}
