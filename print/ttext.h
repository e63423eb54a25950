#pragma once
// The template model of the print library: the page scene TprintScene, its
// item lists, the item base TCustomTool and its kinds (text, barcode,
// picture, shape, table with columns), and aligned/turned text drawing.
//
// Items are plain objects that the scene owns. Lengths of the scene are
// millimetres; item bounds are pixels of the item's control, which is its
// content plus a 7-pixel handle margin on every side (content left =
// Left + 7, content width = Width - 14) at the scene's ViewScale. In the
// designer an item may be shown by a TToolControl (tool_control.h), a child
// widget of the page panel that forwards mouse events and paints through
// Paint(); the renderer reads the same objects and draws them itself.
#include "pubunit.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QFont;
class QWidget;

enum TToolType { ttNone, ttText, ttGrid, ttShape, ttBarCode, ttImage };
enum TTextSource { tsConst, tsData, tsSum, tsCondition, tsDateTime };
enum TRotation { rNone, r090, r180, r270 };  // counter-clockwise quarter turns
enum TSelectState { ssNone, ssSelected, ssMultiSelected };
enum TOperateType {
  otNone,
  otRight,
  otLeft,
  otDown,
  otUp,
  otLeftUp,
  otRightUp,
  otRightDown,
  otLeftDown,
  otMove,
  otColSize
};
enum TShapeType { stLine, stEllipse, stRectangle };
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle { bsSolid, bsClear };
enum TPrinterOrientation { poPortrait, poLandscape };
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Shift state of a mouse or key event, as a set.
enum TShiftFlag : unsigned {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64
};
using TShiftState = unsigned;

struct TPen {
  TColor Color = clBlack;
  int Width = 1;  // pixels
  TPenStyle Style = psSolid;
  bool operator==(const TPen&) const = default;
};
struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  bool operator==(const TBrush&) const = default;
};

// A picture as loaded. The JPEG bytes are kept as read, so a template writes
// its picture back unchanged.
struct TPicture {
  QImage Image;
  QByteArray Jpeg;  // empty when the picture was not loaded from JPEG data
  bool Empty() const { return Image.isNull(); }
  void Clear() {
    Image = QImage();
    Jpeg.clear();
  }
  // Raises QuorbinError when the bytes are no JPEG picture.
  void LoadJpeg(const QByteArray& bytes);
  // Any image file Qt reads (kept as JPEG bytes when it is a JPEG).
  bool LoadFromFile(const QString& path);
  // JPEG bytes for writing: as loaded, else the image compressed as JPEG.
  QByteArray ToJpeg() const;
};

class TCustomTool;
using TMouseEvent = std::function<void(TCustomTool* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TCustomTool* sender, TShiftState shift, int x, int y)>;
using TNotifyEvent = std::function<void(TCustomTool* sender)>;

class TCustomTool {
 public:
  TCustomTool();
  virtual ~TCustomTool();
  TCustomTool(const TCustomTool&) = delete;
  TCustomTool& operator=(const TCustomTool&) = delete;

  TToolType ToolType() const { return toolType_; }

  // ---- bounds of the control (pixels) ----
  int Left() const { return bounds_.x(); }
  int Top() const { return bounds_.y(); }
  int Width() const { return bounds_.width(); }
  int Height() const { return bounds_.height(); }
  QRect BoundsRect() const { return bounds_; }
  void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
  void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
  void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
  void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
  // Stores, then Resize (sizes below 14 become 14) and OnResize.
  void SetBounds(int left, int top, int width, int height);
  // The content ("work") rectangle: (8, 8, width - 7, height - 7) as left/top/right/bottom.
  QRect WorkRect() const;

  // ---- look ----
  const TPen& Pen() const { return pen_; }
  void SetPen(const TPen& p) {
    pen_ = p;
    Invalidate();
  }
  const TBrush& Brush() const { return brush_; }
  void SetBrush(const TBrush& b) {
    brush_ = b;
    Invalidate();
  }
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& f) {
    font_ = f;
    Invalidate();
  }
  bool ShowBorder() const { return showBorder_; }
  void SetShowBorder(bool v) {
    showBorder_ = v;
    Invalidate();
  }
  int CMbBorderOther() const { return borderOther_; }
  void SetCMbBorderOther(int v) {
    borderOther_ = v;
    Invalidate();
  }
  bool ItemVisible() const { return itemVisible_; }
  void SetItemVisible(bool v) { itemVisible_ = v; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v) {
    transparent_ = v;
    Invalidate();
  }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v) {
    wordWrap_ = v;
    Invalidate();
  }
  bool AutoSpace() const { return autoSpace_; }
  void SetAutoSpace(bool v) {
    autoSpace_ = v;
    Invalidate();
  }
  bool OverPrint() const { return overPrint_; }
  void SetOverPrint(bool v) { overPrint_ = v; }
  int Alignment() const { return alignment_; }
  // Stores 0..8 only; repaints in every case.
  void SetAlignment(int v);
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& v) {
    caption_ = v;
    Invalidate();
  }
  TRotation Angle() const { return angle_; }
  // Between horizontal and vertical turns the control turns about its centre.
  void SetAngle(TRotation v);
  double Scale() const { return scale_; }
  // Zooms about the handle margin (truncating); 0 is taken as 1.
  void SetScale(double v);
  TSelectState Selected() const { return selected_; }
  void SetSelected(TSelectState v) {
    selected_ = v;
    Invalidate();
  }
  int Order() const { return order_; }
  void SetOrder(int v) { order_ = v; }

  // ---- renderer state ----
  int CurRow = 0, TimesPerPage = 0, RowsPerPage = 0;

  // ---- mouse ----
  bool EnableMouse = true;                     // false: the next move only ends the drag state
  double MMpixel() const { return mmPixel_; }  // px/mm of the canvas last painted on
  void SetMMpixel(double v) { mmPixel_ = v; }
  TOperateType OperateType() const { return operate_; }
  Qt::CursorShape Cursor() const { return cursor_; }

  TMouseEvent OnMouseDown, OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnDblClick, OnResize;

  virtual void Assign(const TCustomTool* src);
  // Designer view into a painter whose origin is the control's top-left.
  virtual void Paint(QPainter& p);
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

  // ---- the control that shows the item (designer) ----
  // Creates (once) the item's control as a child of parent; nullptr detaches.
  void SetParent(QWidget* parent);
  QWidget* Control() const;
  // Asks the control, when there is one, to repaint.
  void Invalidate();

 protected:
  explicit TCustomTool(TToolType type);
  // Paint step of TCustomTool (frame, guide, handles); kinds call it first.
  void PaintBase(QPainter& p);
  // A press on the one selected item: starts a resize or move by zone.
  virtual void PressSelected(int x, int y);
  // The first handle zone holding (x, y), otMove inside the content, otNone elsewhere.
  TOperateType HandleZone(int x, int y) const;
  static Qt::CursorShape CursorForZone(TOperateType op);
  void SetCursor(Qt::CursorShape c);
  // One step of a resize or move drag (shared by the table).
  void DragStep(int x, int y);

  TOperateType operate_ = otNone;
  QPoint moveStart_;
  QRect work_;

 private:
  TToolType toolType_ = ttNone;
  QRect bounds_{0, 0, 121, 30};
  TPen pen_;
  TBrush brush_;
  TFont font_;
  bool showBorder_ = false;
  int borderOther_ = 0;
  bool itemVisible_ = true;
  bool transparent_ = true;
  bool wordWrap_ = false;
  bool autoSpace_ = false;
  bool overPrint_ = false;
  int alignment_ = 1;
  QString caption_;
  TRotation angle_ = rNone;
  double scale_ = 1.0;
  TSelectState selected_ = ssNone;
  int order_ = 0;
  double mmPixel_ = 0;
  Qt::CursorShape cursor_ = Qt::ArrowCursor;
  QPointer<QObject> control_;  // the TToolControl, when shown
};

// Text-like items (text, barcode).
class TptCustomText : public TCustomTool {
 public:
  TTextSource TextSource() const { return textSource_; }
  void SetTextSource(TTextSource v) {
    textSource_ = v;
    Invalidate();
  }
  QString Grid, Field;  // data grid name and column name
  int SumType = 0;      // 0 figures, 1 Chinese capitals
  int PageRows = 0;
  QString Condition;
  QString DateFormat;   // "YYYY-MM-DD" style
  int DisplayMode = 0;  // 0 first row, 1 one row per page, 2 first page only, 3 last page only
  void Assign(const TCustomTool* src) override { TCustomTool::Assign(src); }

 protected:
  explicit TptCustomText(TToolType type) : TCustomTool(type) {}

 private:
  TTextSource textSource_ = tsConst;
};

class TptText : public TptCustomText {
 public:
  TptText();
  void Paint(QPainter& p) override;
};

class TptBarCode : public TptCustomText {
 public:
  TptBarCode();
  void Paint(QPainter& p) override;
  int BarType() const { return barType_; }
  void SetBarType(int v) {
    if (v >= 0 && v <= 22) barType_ = v;
    Invalidate();
  }
  bool BarCheck() const { return barCheck_; }
  void SetBarCheck(bool v) {
    barCheck_ = v;
    Invalidate();
  }
  int BarHeight() const { return barHeight_; }
  void SetBarHeight(int v) {
    barHeight_ = v;
    Invalidate();
  }
  int BarWidth() const { return barWidth_; }
  void SetBarWidth(int v) {
    barWidth_ = v;
    Invalidate();
  }
  TColor LineColor() const { return lineColor_; }
  void SetLineColor(TColor v) {
    lineColor_ = v;
    Invalidate();
  }
  bool ShowText() const { return showText_; }
  void SetShowText(bool v) {
    showText_ = v;
    Invalidate();
  }
  int Modul() const { return modul_; }
  void SetModul(int v) {
    modul_ = v;
    Invalidate();
  }
  double Zoom() const { return zoom_; }
  void SetZoom(double v) {
    zoom_ = v;
    Invalidate();
  }
  int ShowTextPosition() const { return showTextPos_; }
  void SetShowTextPosition(int v) {
    showTextPos_ = v;
    Invalidate();
  }
  // The symbol generator's message of the last failed paint, else empty.
  const QString& LastBarcodeError() const { return barError_; }

 private:
  QString barError_;
  int barType_ = 0;
  bool barCheck_ = false;
  int barHeight_ = 0, barWidth_ = 0;
  TColor lineColor_ = clBlack;
  bool showText_ = true;
  int modul_ = 1;
  double zoom_ = 0;
  int showTextPos_ = 0;
};

class TptImage : public TCustomTool {
 public:
  TptImage();
  void Paint(QPainter& p) override;
  int PicDataSource() const { return picDataSource_; }
  // 0 with PicFile naming an existing file loads it (errors ignored).
  void SetPicDataSource(int v);
  int PicShowType() const { return picShowType_; }
  void SetPicShowType(int v) {
    picShowType_ = v;
    Invalidate();
  }
  QString PicFile;
  const TPicture& Picture() const { return picture_; }
  void SetPicture(const TPicture& p) {
    picture_ = p;
    Invalidate();
  }
  TPicture& PictureRef() { return picture_; }
  QString Grid, Field, PicTable, KeyField, PicField, PicCondition;

 private:
  int picDataSource_ = 0;
  int picShowType_ = 0;
  TPicture picture_;
};

class TptShape : public TCustomTool {
 public:
  TptShape();
  void Paint(QPainter& p) override;
  TShapeType ShapeType() const { return shapeType_; }
  void SetShapeType(TShapeType v) {
    shapeType_ = v;
    Invalidate();
  }

 private:
  TShapeType shapeType_ = stLine;
};

// One table column; every field only stores.
struct TptGridColumn {
  QString Field;
  QString Caption;
  double Width = 10.0;  // mm
  int HeadAlign = 4;
  int DataAlign = 1;
  int Precision = -1;  // decimals shown; -1 as is
  bool Sum = false;
  double TotalValue = 0;  // running total kept by the renderer
  bool AutoSpace = false;
};

class TptGrid : public TCustomTool {
 public:
  TptGrid();
  void Paint(QPainter& p) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void PressSelected(int x, int y) override;

  int RowCount() const { return rowCount_; }
  void SetRowCount(int v) {
    rowCount_ = v;
    Invalidate();
  }
  int ColCount() const { return static_cast<int>(columns_.size()); }
  // Shorter: the columns from the new count on are freed; longer: new
  // default columns. Negative counts are taken as 0.
  void SetColCount(int v);
  // Raises "索引越界!" outside 0..ColCount-1.
  TptGridColumn& Columns(int index);
  const TptGridColumn& Columns(int index) const;
  QString Grid;
  bool AutoCalcRows() const { return autoCalcRows_; }
  void SetAutoCalcRows(bool v) {
    autoCalcRows_ = v;
    Invalidate();
  }
  int DetailRowHeight() const { return detailRowHeight_; }
  void SetDetailRowHeight(int v) {
    detailRowHeight_ = v < 1 ? 1 : v;
    Invalidate();
  }  // mm
  bool ShowHead() const { return showHead_; }
  void SetShowHead(bool v) {
    showHead_ = v;
    Invalidate();
  }
  const TFont& HeadFont() const { return headFont_; }
  void SetHeadFont(const TFont& f) {
    headFont_ = f;
    Invalidate();
  }
  bool Fullnull = false;
  bool ShowSum = false;
  QString SumText = QStringLiteral("本页小计");
  bool ShowTotal = false;
  QString TotalText = QStringLiteral("合计");
  int SumCol = 1;
  bool ShowDaxie = false;
  QString DaxieText;
  int GridHeadRow = 0;
  double GridHeadHeight = 0;  // mm
  double pixel = 0;

  // The column whose border is at x (b - 2 < x < b + 2 from b = 6 + sum of
  // widths × MMpixel), -1 when none.
  int ColumnBorderAt(int x) const;

 private:
  int rowCount_ = 10;
  bool autoCalcRows_ = true;
  int detailRowHeight_ = 8;
  bool showHead_ = true;
  TFont headFont_;
  std::vector<std::unique_ptr<TptGridColumn>> columns_;
  int dragCol_ = -1;
  double dragStartWidth_ = 0;
};

// Ordered list of items; never frees them.
class TptToolList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TCustomTool* Items(int index) const;  // raises "索引越界!"
  TCustomTool* operator[](int index) const { return Items(index); }
  int Add(TCustomTool* item);
  void Clear() { items_.clear(); }
  void Delete(int index);                     // raises "索引越界!"
  void Insert(int index, TCustomTool* item);  // raises "索引越界!" outside 0..Count
  void Exchange(int index1, int index2);      // raises "索引越界!"
  TCustomTool* First() const { return items_.empty() ? nullptr : items_.front(); }
  TCustomTool* Last() const { return items_.empty() ? nullptr : items_.back(); }
  int IndexOf(const TCustomTool* item) const;
  void Remove(const TCustomTool* item);
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<TCustomTool*> items_;
};

// One page template.
class TprintScene {
 public:
  TprintScene(const QString& moduleName, double width, double height);
  ~TprintScene();
  TprintScene(const TprintScene&) = delete;
  TprintScene& operator=(const TprintScene&) = delete;

  TRotation ViewRotate() const { return viewRotate_; }
  void SetViewRotate(TRotation v);
  double ViewScale() const { return viewScale_; }
  // Sets every item's Scale, then OnChangeScale.
  void SetViewScale(double v);
  const QString& WayName() const { return wayName_; }
  void SetWayName(const QString& v);
  const QString& DefaultPrint() const { return defaultPrint_; }
  void SetDefaultPrint(const QString& v) { defaultPrint_ = v; }

  TptToolList ToolList;       // owns its items
  TptToolList SelectList;     // refers only
  TptToolList ClipboardList;  // owns its items
  QString ModuleName;
  int Times = 0;
  TPrinterOrientation Orientation = poPortrait;
  double Width, Height;  // the paper as it is fed (portrait)
  // The page as printed: paper width and height swapped in landscape.
  double PageWidthMm() const { return Orientation == poLandscape ? Height : Width; }
  double PageHeightMm() const { return Orientation == poLandscape ? Width : Height; }
  double LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0;
  bool IsDefaultWay = false;
  double LbWidth, LbHeight;
  double LbLandscape = 0, Lbportrait = 0;  // gaps between label columns / rows
  int LbRowCount = 1, LbColCount = 1;
  bool TemplateZonesEnabled = true;
  double TemplateHeaderHeight = 40, TemplateFooterHeight = 30;

  std::function<void(TprintScene*, int num)> OnChangeRotate;
  std::function<void(TprintScene*)> OnChangeScale, OnChangeWayName;

  // Frees every item and resets the page to a new A4 portrait template.
  void NewScene();
  // Removes item from every list and frees it.
  void FreeItem(TCustomTool* item);
  void ClearToolTimes();
  void ClearTimes() { Times = 0; }

 private:
  TRotation viewRotate_ = rNone;
  double viewScale_ = 1.0;
  QString wayName_;
  QString defaultPrint_;
};

// ---- item kinds -------------------------------------------------------------

// The property dialog's tabs an item kind shows.
enum TPropertyTab : unsigned {
  ptLook = 1,
  ptPosition = 2,
  ptData = 4,
  ptTable = 8,
  ptColumns = 16,
  ptBarcode = 32,
  ptShape = 64,
  ptPicture = 128
};

// One row per item kind, in place of switches on the kind in the designer,
// the template reader and the property dialog.
struct TItemKind {
  TToolType type;
  const char* caption;    // the property dialog's "项目属性-[...]"
  unsigned tabs;          // TPropertyTab flags
  TPropertyTab firstTab;  // the tab the dialog opens on
  bool inTemplates;       // read from and written to template texts
  TCustomTool* (*create)();
};
// nullptr for ttNone and unknown values.
const TItemKind* ItemKindOf(int type);

// Offset of a tw × th text in a W × H rectangle by alignment (0..8) and
// turn; alignments above 8 give (0, 0).
QPoint RotatedTextOffset(int alignment, TRotation angle, int W, int H, int tw, int th);
// Draws one text aligned and turned in rect (designer and printed pages).
void DrawRotatedText(QPainter& p, const QRect& rect, const TFont& font, const QString& text, bool autoSpace,
                     TRotation angle, double scale, bool wordWrap, int alignment);
// Turns a W × H image by quarter turns counter-clockwise.
QImage RotateImage(const QImage& img, TRotation angle);
// A line as GDI draws it: horizontal and vertical lines leave out their end
// point (designer and printed pages).
void GdiLine(QPainter& p, int x1, int y1, int x2, int y2);
// img with every pixel of its bottom-left pixel's colour made transparent.
QImage ApplyColourKey(const QImage& img);
// The font a barcode's human-readable text is drawn with.
QFont BarcodeQFont(const TFont& f);
// What a barcode box shows when its text cannot be encoded: the reason.
void DrawBarcodeFailure(QPainter& p, const QRect& box, const QString& why);
// Qt pen of an item pen (width already scaled by the caller).
class QPen;
QPen ToQPen(const TPen& pen, int width);
