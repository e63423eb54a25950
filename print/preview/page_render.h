#pragma once
// Pagination and page drawing of a scene bound to the named data grids.
//
// The pagination (page count, records per page of the growing table, the
// row counters of every item) is plain arithmetic over the scene and the
// grids; the drawing works on any QPainter (the preview's paint box, a page
// image, a printer or PDF page) at the resolution of its device.
//
// Call order: after a scene is bound, CountPages, then
// TprintScene::ClearToolTimes and AssignRowsPerPage; before every drawing of
// a page, PrepareRows for that page, then DrawPage. Drawing advances the
// items' CurRow counters.
#include "ttext.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

class QPainter;
class TDataGrid;

// A rectangle as left/top/right/bottom; right and bottom are exclusive,
// as the page geometry is computed edge by edge.
struct TPageRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TPageRect&) const = default;
};

class TPageRenderer {
 public:
  // Resolution of the surface the design positions were taken at (the
  // preview's paint box): pixels per mm.
  double PixelPerMmX = 96 / 25.4, PixelPerMmY = 96 / 25.4;
  // Pages of the bound document (at least 1 once counted).
  int PageCount = 1;
  // Clock of date items; the current time when unset.
  std::function<QDateTime()> Now;

  // ---- pagination ----
  static bool IsAutoRowsTable(const TCustomTool* item);
  static bool ZonesActive(const TprintScene& s);
  // 0 header, 1 body, 2 footer.
  int ItemZone(const TprintScene& s, const TCustomTool& item) const;
  static double HeaderZoneHeight(const TprintScene& s, int page, int pageCount);
  static double FooterZoneHeight(const TprintScene& s, int page, int pageCount);
  static TptGrid* FirstAutoRowsTable(const TprintScene& s);
  int RawRowCapacity(const TprintScene& s, const TCustomTool& table, int pageCount, int page) const;
  int RowCapacity(const TprintScene& s, const TCustomTool& table, int pageCount, int page) const;
  int AutoTablePageCount(const TprintScene& s, const TCustomTool& table, int records) const;
  int RowsBeforePage(const TprintScene& s, const TCustomTool& table, int pageCount, int page) const;
  int RowsOnPage(const TprintScene& s, const TCustomTool& table, int pageCount, int page, int records) const;
  // Pixel height of the growing table on page at resolution ry (px/mm).
  int TableDrawnHeight(const TprintScene& s, const TCustomTool& table, double scale, int pageCount, int page,
                       double ry) const;
  // Sets the scene back to scale 1 and no turn, and returns the pages the
  // data needs (0 when nothing is data-bound).
  int CountPages(TprintScene& s) const;
  void AssignRowsPerPage(TprintScene& s) const;
  void PrepareRows(TprintScene& s, int page) const;
  // CountPages (kept at least 1), ClearToolTimes and AssignRowsPerPage.
  void Bind(TprintScene& s);

  // ---- drawing ----
  // Draws page into rect (its top-left is the page's top-left).
  void DrawPage(TprintScene& s, QPainter& p, double scale, int page, const TPageRect& rect);
  void DrawItem(TCustomTool& item, QPainter& p, double scale, int page, const TPageRect& box);
  void DrawTextItem(TptCustomText& item, QPainter& p, double scale, int page, const TPageRect& box);
  void DrawTable(TptGrid& table, QPainter& p, double scale, int page, const TPageRect& box);
  void DrawBarcodeItem(TptBarCode& item, QPainter& p, double scale, int page, const TPageRect& box);
  void DrawPictureItem(TptImage& item, QPainter& p, double scale, int page, const TPageRect& box);

  QString ItemText(const TptCustomText& item, int page) const;
  // Sum of a column as printed (see ShownColumnSum).
  QString SumText(const QString& gridName, const TptCustomText& item) const;
  QString ExpandPageMarks(const QString& text, int page) const;
  // Draws text in rect with the renderer's rules (font height from the
  // design resolution, alignment offsets, letter spacing, wrapping).
  void DrawItemText(QPainter& p, const TPageRect& rect, int page, const QString& text, bool autoSpace, TRotation angle,
                    double scale, bool wordWrap, int alignment, const TFont& font) const;
  // Breaks text into lines of at most width pixels, character by character
  // (CR LF between lines).
  static QString WrapByCharacters(const QFont& font, const QPaintDevice* device, const QString& text, int width);

  // Device resolution in pixels per mm (3.78 for a device without one).
  static double DeviceRx(const QPainter& p);
  static double DeviceRy(const QPainter& p);

 private:
  const TprintScene* scene_ = nullptr;  // the scene of the page being drawn
  QString barcodeError_;                // reported once, not per repaint
};

// Page page of a bound scene as an image at pxPerMm (both ways) and 100 %,
// white behind the page; prepares the page's rows first.
QImage RenderPageImage(TPageRenderer& r, TprintScene& s, int page, double pxPerMm);

// A cell's text as a table column prints it: numbers with precision
// decimals (-1: as given).
QString ShownCellText(const QString& raw, int precision);
// Sum of rows fromRow..toRow of column col as printed with precision.
double ShownColumnSum(const TDataGrid* grid, int col, int precision, int fromRow, int toRow);

// "round" of the renderer: nearest, ties to even.
int PageRound(double v);
// The platform's general float text (up to 15 significant digits).
QString FormatGeneral(double v);
// Delphi-style date-time pattern ("YYYY-MM-DD", "YYYY年MM月DD日", "hh:nn:ss").
QString FormatDelphiDateTime(const QString& pattern, const QDateTime& t);
