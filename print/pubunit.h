#pragma once
// Shared helpers of the print library: named data grids and their registry,
// Chinese capital numerals, the font text codec, colour values, the library
// settings file "qel_set.ini", pixels per millimetre and never-failing number
// parsing. Everything here is headless (no widgets).
#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

class QFont;
class QPaintDevice;

// Library errors carry a Chinese message for the user.
class QuorbinError : public std::runtime_error {
 public:
  explicit QuorbinError(const QString& msg) : std::runtime_error(msg.toStdString()), msg_(msg) {}
  const QString& message() const { return msg_; }

 private:
  QString msg_;
};

// ---- data grids ------------------------------------------------------------

// A table of text cells addressed (col, row) from 0. Row 0 holds the column
// names, rows 1.. the data rows.
class TDataGrid {
 public:
  TDataGrid(int rowCount, int colCount);
  int RowCount() const { return rows_; }
  int ColCount() const { return cols_; }
  // Out-of-range reads give an empty text; out-of-range writes do nothing.
  QString Cell(int col, int row) const;
  void SetCell(int col, int row, const QString& value);

 private:
  int rows_, cols_;
  std::vector<QString> cells_;
};

struct TGridRec {
  QString Name;
  std::unique_ptr<TDataGrid> Grid;
};

// The named grids of the current SetInit call, in the order added. The
// registry owns the grids; names are not unique, lookups take the first.
std::vector<TGridRec>& GridRegistry();
void ClearGridRegistry();
TDataGrid* AddGridToRegistry(const QString& name, int rowCount, int colCount);

TDataGrid* FindGrid(const QString& name);                            // case counts
int GetGridColIndex(const TDataGrid* grid, const QString& colName);  // case ignored, -1
QString GetGridCell(const TDataGrid* grid, const QString& colName, int row);

// ---- numbers ---------------------------------------------------------------

QString AmountToDaxie(double value);
double SafeStrToFloat(const QString& s);  // "." separator, 0 when not a number
int SafeStrToInt(const QString& s);       // 0 when not a 32-bit integer

// Fixed decimals with halves away from zero, taken from the shortest
// decimal text of the value (2.675 -> "2.68"); the one decimal rounding of
// the designer, the printed pages and the capitals.
QString FormatFixed(double v, int decimals);
// "round": nearest integer, ties to even.
int RoundEven(double v);
// Two decimals, halves away from zero (the template writer's rule).
double Round2AwayFromZero(double v);

// ---- colours ---------------------------------------------------------------

// Platform colour value: $00BBGGRR for plain colours, negative codes
// ($FF0000nn) for system colours.
using TColor = std::int32_t;
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080, clNavy = 0x800000,
                 clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080, clSilver = 0xC0C0C0, clRed = 0x0000FF,
                 clLime = 0x00FF00, clYellow = 0x00FFFF, clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00,
                 clWhite = 0xFFFFFF;
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

QColor ColorToQColor(TColor c);  // system colours resolved to fixed values
TColor QColorToColor(const QColor& c);
// The colour name when the colour has one ("clBlack"), else "$" + 8 hex digits.
QString ColorToString(TColor c);
// Names, "$hex" and decimal; anything else gives fallback.
TColor StringToColor(const QString& s, TColor fallback = clBlack);

// ---- fonts -----------------------------------------------------------------

struct TFont {
  QString Name = QStringLiteral("宋体");
  int Size = 9;  // points
  TColor Color = clWindowText;
  int Charset = 134;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;

  // Font height in device pixels of a canvas at ppi (negative = character height).
  int Height(int ppi = 96) const;
  bool operator==(const TFont&) const = default;
};

// "name,size,colour,charset,bold,italic,underline,strikeout," (each field
// followed by a comma).
QString FontToText(const TFont& f);
TFont TextToFont(const QString& text);
// A Qt font for drawing: pixel size |height| (already scaled by the caller).
QFont ToQFont(const TFont& f, int pixelHeight);
// The faces a template font name prints with: a Latin face first (so PDF
// text stays searchable), then the CJK face ("宋体" -> Liberation Serif,
// Noto Serif CJK SC).
QStringList PrintFontFamilies(const QString& name);
// Maps the template font names ("宋体", "黑体", ...) onto those faces once.
void InstallFontSubstitutions();

// ---- device geometry -------------------------------------------------------

double GetPixelPerMm(const QPaintDevice* device, bool horizontal);
double GetPixelPerMm(int logicalDpi);

// ---- settings file ---------------------------------------------------------

// "qel_set.ini" in the current directory. Opened and closed at every call.
QString SetIniPath();
QString ReadSetIni(const QString& section, const QString& ident, const QString& def);
// False when the file could not be written.
bool WriteSetIni(const QString& section, const QString& ident, const QString& value);
