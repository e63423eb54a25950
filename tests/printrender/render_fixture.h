#pragma once
// Small scenes and data grids for the pagination and drawing tests.
#include "page_render.h"
#include "pubunit.h"
#include "text_recorder.h"
#include "ttext.h"

#include <QImage>
#include <QPainter>
#include <memory>

namespace fx {

constexpr double kPx96 = 96 / 25.4;

// A grid named name with columns cols and n records; cell (c, r) = fill(c, r).
inline TDataGrid* AddGrid(const QString& name, const QStringList& cols, int n,
                          const std::function<QString(int col, int row)>& fill = {}) {
  TDataGrid* g = AddGridToRegistry(name, n + 1, cols.size());
  for (int c = 0; c < cols.size(); ++c) g->SetCell(c, 0, cols[c]);
  for (int r = 1; r <= n; ++r)
    for (int c = 0; c < cols.size(); ++c) g->SetCell(c, r, fill ? fill(c, r) : QString::number(r));
  return g;
}

// A new A4 scene without margins; zones off unless asked.
inline std::unique_ptr<TprintScene> Scene(bool zones = false) {
  auto s = std::make_unique<TprintScene>(QStringLiteral("F"), 210, 297);
  s->NewScene();
  s->LeftMargin = s->RightMargin = s->TopMargin = s->BottomMargin = 0;
  s->TemplateZonesEnabled = zones;
  s->TemplateHeaderHeight = 40;
  s->TemplateFooterHeight = 30;
  return s;
}

// A table over grid with head row 1 (8 mm), rows 8 mm, subtotal and total.
inline TptGrid* AddTable(TprintScene& s, const QString& grid, bool autoRows, int left, int top, int width, int height,
                         int cols = 2) {
  auto* t = new TptGrid;
  t->Grid = grid;
  t->SetAutoCalcRows(autoRows);
  t->SetDetailRowHeight(8);
  t->SetShowHead(true);
  t->GridHeadRow = 1;
  t->GridHeadHeight = 8;
  t->ShowSum = true;
  t->ShowTotal = true;
  t->SetColCount(cols);
  for (int j = 0; j < cols; ++j) {
    t->Columns(j).Field = QStringLiteral("c%1").arg(j);
    t->Columns(j).Caption = QStringLiteral("列%1").arg(j);
    t->Columns(j).Width = 30;
  }
  t->SetBounds(left, top, width, height);
  s.ToolList.Add(t);
  return t;
}

inline TptText* AddText(TprintScene& s, const QString& caption, int left, int top, int width = 121, int height = 30) {
  auto* t = new TptText;
  t->SetCaption(caption);
  t->SetBounds(left, top, width, height);
  s.ToolList.Add(t);
  return t;
}

inline QImage Page(int w, int h, int dpi = 96) {
  QImage img(w, h, QImage::Format_RGB32);
  const int dpm = qRound(dpi / 0.0254);
  img.setDotsPerMeterX(dpm);
  img.setDotsPerMeterY(dpm);
  img.fill(Qt::white);
  return img;
}

inline bool Dark(const QImage& img, int x, int y) {
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return false;
  return qGray(img.pixel(x, y)) < 128;
}

// The texts drawn on page of a bound scene (prepared first), on a w × h
// surface at 96 dpi.
inline std::vector<DrawnText> RecordedTexts(TPageRenderer& r, TprintScene& s, int page, int w = 794, int h = 1123) {
  TextRecorder dev(96, w, h);
  QPainter p(&dev);
  r.PrepareRows(s, page);
  r.DrawPage(s, p, 1.0, page, TPageRect{0, 0, w, h});
  p.end();
  return dev.texts;
}

inline QStringList TextsOf(const std::vector<DrawnText>& texts) {
  QStringList l;
  for (const auto& t : texts) l << t.text;
  return l;
}

}  // namespace fx
