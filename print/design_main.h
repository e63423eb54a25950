#pragma once
// The template designer window "自定义打印模板设计". Every SetInit mode
// creates it: its creation reads the template into its scene (CurView), the
// preview and print modes use that scene without showing the window, and its
// destruction frees the items, the named data grids and the parsed template.
#include "template_json.h"
#include "ttext.h"

#include <QDialog>

class QPushButton;
class QScrollArea;

class TFrmDesignMain : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmDesignMain(QWidget* parent = nullptr);
  ~TFrmDesignMain() override;

  TprintScene* CurView = nullptr;
  double PixelPerMmX = 96 / 25.4, PixelPerMmY = 96 / 25.4;
  bool isNew = false;
  bool IsDefaultWay = false;
  bool MultiSelected = false;
  QPoint MultiSelectP;
  TToolType ToolType = ttNone;

  QWidget* PanPrint() const { return panPrint_; }
  TemplateGeometry Geometry() const { return {PixelPerMmX, PixelPerMmY}; }
  // True when reading the template failed part way (the scene is incomplete).
  bool LoadFailed() const { return loadFailed_; }

  void LayoutPage();
  void LoadTemplate();
  void DoPreview();
  void DoPrint(bool selectWay, bool showDialog);
  void Save();

  void AddItem(TCustomTool* item);
  void SelectItem(TCustomTool* item);
  void UnselectItem(TCustomTool* item);  // nullptr: all
  void DeleteItem(TCustomTool* item);    // nullptr: all
  void ZoomIn();
  void ZoomOut();

  // The item handlers every item of the designer gets.
  void HookItem(TCustomTool* item);
  void ItemMouseDown(TCustomTool* item, TMouseButton button, TShiftState shift, int x, int y);
  void ItemMouseMove(TCustomTool* item, TShiftState shift, int x, int y);
  void ItemMouseUp(TCustomTool* item, TMouseButton button, TShiftState shift, int x, int y);
  void PanPrintMouseDown(TMouseButton button, TShiftState shift, int x, int y);

 private:
  void ReMark();
  QWidget* panPrint_ = nullptr;
  QScrollArea* scrollBox_ = nullptr;
  bool loadFailed_ = false;
};

// The preview and print windows over a scene. A source of print/preview/
// (quorbin_preview) defines them, each definition starting a line with
// "void QuorbinRunPreviewWindow(" ...; until one does, preview_fallback.cpp
// stands in with a plain preview of the design view.
void QuorbinRunPreviewWindow(TprintScene& scene, QWidget* parent);
void QuorbinRunPrintWindow(TprintScene& scene, QWidget* parent, bool selectWay, bool showDialog);
