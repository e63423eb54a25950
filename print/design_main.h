#pragma once
// The template designer window "自定义打印模板设计". Every SetInit mode
// creates it: its creation reads the template into its scene (CurView), the
// preview and print modes use that scene without showing the window, and its
// destruction frees the items, the named data grids and the parsed template.
#include "engine.h"
#include "preview/preview_api.h"
#include "quorbin_ui.h"
#include "template_json.h"
#include "ttext.h"

#include <QDialog>
#include <QRect>

class QAbstractButton;
class QLabel;
class QMenu;
class QScrollArea;

enum TZoneDragMode { zdmNone, zdmHeader, zdmFooter };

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
  bool ClientSelected = false;
  TToolType ToolType = ttNone;

  QWidget* PanPrint() const { return panPrint_; }
  TemplateGeometry Geometry() const { return {PixelPerMmX, PixelPerMmY}; }
  // True when reading the template failed part way (the scene is incomplete).
  bool LoadFailed() const { return loadFailed_; }
  // The rubber band in page pixels while one is drawn.
  QRect BandRect() const { return QRect(QPoint(iRX0, iRY0), QPoint(iRX1, iRY1)).normalized(); }

  void LayoutPage();
  void LoadTemplate();
  void DoPreview();
  void DoPrint(bool selectWay, bool showDialog);
  void Save();
  // Save; false when it was refused (nothing was handed over).
  bool SaveTemplate();
  // The scene differs from what was loaded or last saved.
  bool HasUnsavedChanges() const;
  // With unsaved changes asks "保存修改吗？"; true when the window may close.
  bool ConfirmClose();
  // Esc and the window's close: closes only after ConfirmClose.
  void reject() override;
  void RefreshTemplateZones();
  void NormalizeTemplateZones();
  void LayoutTemplateZones();

  void AddItem(TCustomTool* item);
  void SelectItem(TCustomTool* item);
  void UnselectItem(TCustomTool* item);  // nullptr: all
  void DeleteItem(TCustomTool* item);    // nullptr: all
  void InsertItem(TShiftState shift, int x, int y, int width, int height);

  // Properties of the one selected item (also what an insert without a
  // size opens).
  void BtnSxClick();

  // The item handlers every item of the designer gets.
  void HookItem(TCustomTool* item);
  // The page and the zone splitters hand their mouse here.
  void PanPrintMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void PanPrintMouseMove(TShiftState shift, int x, int y);
  void PanPrintMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void ZoneSplitterMouseDown(QWidget* splitter, Qt::MouseButton button, int y);
  void ZoneSplitterMouseMove(QWidget* splitter, Qt::MouseButtons buttons, int y);
  void ZoneSplitterMouseUp();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QPoint MultiSelectP;
  int iRX0 = 0, iRY0 = 0, iRX1 = 0, iRY1 = 0;
  TZoneDragMode FZoneDragMode = zdmNone;
  int FZoneDragOffsetY = 0;

  // Commands of the toolbars.
  void ZoomIn();
  void ZoomOut();
  void InsertFromToolbar(TToolType kind);
  void AlignLefts();
  void AlignRights();
  void AlignTops();
  void AlignBottoms();
  void GrowWidth();     // "增加宽度": every selected item 1 mm wider
  void ShrinkHeight();  // "减小高度": every selected item 1 mm lower
  void SameWidth();
  void SameHeight();
  void SpaceHorizontally();
  void SpaceVertically();
  void BringToFront();
  void SendToBack();
  void BtnPageSetupClick();
  void OpenHelp();

  void ItemMouseDown(TCustomTool* item, TMouseButton button, TShiftState shift, int x, int y);
  void ItemMouseMove(TCustomTool* item, TShiftState shift, int x, int y);
  void ItemMouseUp(TCustomTool* item, TMouseButton button, TShiftState shift, int x, int y);
  void ItemResize(TCustomTool* item);
  // Key handling before the focused control; true when the key was consumed.
  bool FormKeyDown(int key, TShiftState shift);

  void ReMark();
  void MarkSaved();
  int SizeStep(bool horizontal) const;
  void EnsureZoneControls();
  void PlaceOnPage(QWidget* w, int x, int y);
  QWidget* panPrint_ = nullptr;
  QWidget* pageArea_ = nullptr;
  QScrollArea* scrollBox_ = nullptr;
  QWidget* PbxHorizontal = nullptr;
  QWidget* PbxVertical = nullptr;
  QWidget* FHeaderZoneSplitter = nullptr;
  QWidget* FFooterZoneSplitter = nullptr;
  QLabel* FHeaderZoneLabel = nullptr;
  QLabel* FDetailZoneLabel = nullptr;
  QLabel* FFooterZoneLabel = nullptr;
  QMenu* pmView_ = nullptr;
  bool loadFailed_ = false;
  bool closing_ = false;
  QString savedText_;  // the template text as loaded or last saved
  QLabel* pageHint_ = nullptr;
};

// Ticks of a ruler: position of tick i is trunc(i × step); the offset a tick
// starts from across the ruler (0, 8 or 14).
int RulerTickPos(int i, double step);
int RulerTickStart(int i);
