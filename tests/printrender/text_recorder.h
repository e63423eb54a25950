#pragma once
// A paint device that records the texts drawn on it (with their baseline
// position in device pixels) and draws nothing, at a chosen resolution.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>
#include <QTextItem>
#include <vector>

struct DrawnText {
  QString text;
  QPointF pos;
};

class TextRecorderEngine : public QPaintEngine {
 public:
  std::vector<DrawnText>* out = nullptr;
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawTextItem(const QPointF& p, const QTextItem& ti) override {
    // One drawn text reaches the engine in runs per font (Latin letters
    // and ideographs come from different faces): runs that continue on the
    // same baseline are one text.
    const QPointF at = state->transform().map(p);
    if (!out->empty() && qAbs(at.y() - out->back().pos.y()) < 0.5 && qAbs(at.x() - lastEnd_) < 0.5) {
      out->back().text += ti.text();
    } else {
      out->push_back({ti.text(), at});
    }
    lastEnd_ = state->transform().map(p + QPointF(ti.width(), 0)).x();
  }
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  Type type() const override { return QPaintEngine::User; }

 private:
  double lastEnd_ = -1e9;
};

class TextRecorder : public QPaintDevice {
 public:
  explicit TextRecorder(int dpi = 96, int w = 794, int h = 1123) : dpi_(dpi), w_(w), h_(h) { engine_.out = &texts; }
  std::vector<DrawnText> texts;
  QStringList Texts() const {
    QStringList l;
    for (const auto& t : texts) l << t.text;
    return l;
  }
  QPaintEngine* paintEngine() const override { return const_cast<TextRecorderEngine*>(&engine_); }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return w_;
      case PdmHeight: return h_;
      case PdmWidthMM: return int(w_ * 25.4 / dpi_);
      case PdmHeightMM: return int(h_ * 25.4 / dpi_);
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return dpi_;
      case PdmDepth: return 32;
      case PdmNumColors: return INT_MAX;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  TextRecorderEngine engine_;
  int dpi_, w_, h_;
};
