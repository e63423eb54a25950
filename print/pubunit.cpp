/*
 * Supplies the low-level helpers that templates and printing share: named text grids, decimal
 * rounding, capital amounts, colour and font codecs, and settings access. The grid functions work
 * on one process-wide registry that owns the grids, so a pointer obtained from it lasts only while
 * its record stays there. FormatFixed is the base for both the two-decimal rounding and the
 * capital amount text, which keeps their results in step. Colours and fonts each have a writer and
 * a reader that must agree on one text form. The parsers fall back to a default on unreadable
 * input, while adding a grid with an empty name throws.
 */
#include "pubunit.h"

#include "ini_file.h"

#include <QDir>
#include <QFont>
#include <QPaintDevice>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

// ---- data grids ------------------------------------------------------------

TDataGrid::TDataGrid(int rowCount, int colCount)
    : rows_(std::max(0, rowCount)),
      cols_(std::max(0, colCount)),
      cells_(static_cast<size_t>(rows_) * static_cast<size_t>(cols_)) {}

// An empty result can mean a blank cell or a position outside the grid; a caller that must tell
// them apart has to check the counts itself.
QString TDataGrid::Cell(int col, int row) const {
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return QString();
  // Cells lie row after row: in a grid of 4 columns, (col 2, row 1) is element 1 * 4 + 2 = 6. The
  // cast makes the product size_t, as in the constructor.
  return cells_[static_cast<size_t>(row) * cols_ + col];
}

// The size is fixed by the constructor, so a write never grows the grid.
void TDataGrid::SetCell(int col, int row, const QString& value) {
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
  cells_[static_cast<size_t>(row) * cols_ + col] = value;
}

std::vector<TGridRec>& GridRegistry() {
  // Never destroyed: the unload hook empties it after static destructors may have run.
  static auto* registry = new std::vector<TGridRec>;
  return *registry;
}

// Destroys the grids too, so pointers handed out by AddGridToRegistry or FindGrid must not be used
// afterwards.
void ClearGridRegistry() { GridRegistry().clear(); }

// The returned pointer stays valid when later grids are added: a growing vector moves the
// unique_ptrs, not the grids they own. A reference to a TGridRec has no such guarantee.
TDataGrid* AddGridToRegistry(const QString& name, int rowCount, int colCount) {
  if (name.isEmpty()) throw QuorbinError(QStringLiteral("数据表名称不能为空！"));
  auto grid = std::make_unique<TDataGrid>(rowCount, colCount);
  // Taken before the move below, which leaves the local unique_ptr null.
  TDataGrid* raw = grid.get();
  GridRegistry().push_back({name, std::move(grid)});
  return raw;
}

// Scans in the order added, so a second grid under a name already present is stored but not
// reachable through here.
TDataGrid* FindGrid(const QString& name) {
  for (auto& rec : GridRegistry())
    if (rec.Name == name) return rec.Grid.get();
  return nullptr;
}

// Compares with the headings in row 0 and gives the leftmost match. In a grid without rows each
// heading reads as empty text, so a non-empty name is not found.
int GetGridColIndex(const TDataGrid* grid, const QString& colName) {
  if (!grid) return -1;
  for (int c = 0; c < grid->ColCount(); ++c)
    if (grid->Cell(c, 0).compare(colName, Qt::CaseInsensitive) == 0) return c;
  return -1;
}

// A null grid yields index -1 and leaves before the pointer is used. Row 0 gives the heading
// itself, so data starts at row 1.
QString GetGridCell(const TDataGrid* grid, const QString& colName, int row) {
  const int c = GetGridColIndex(grid, colName);
  if (c < 0) return QString();
  return grid->Cell(c, row);
}

// ---- numbers ---------------------------------------------------------------

QString FormatFixed(double v, int decimals) {
  // The text taken below has 15 significant digits; decimals asked for beyond them come out as
  // padded zeros.
  decimals = std::clamp(decimals, 0, 18);
  if (!std::isfinite(v)) return QString::number(v);
  // The 15-digit decimal text is what the user typed; round that, not the
  // binary neighbour (2.675 is stored as 2.67499999...).
  const QString e = QString::number(std::fabs(v), 'e', 14);  // d.dddddddddddddde±XX
  const int ePos = e.indexOf(u'e');
  // Without the point the digits form one string, and intLen tells where the point belongs. 2.675
  // gives "267500000000000" with exp10 = 0 and intLen = 1.
  QString digits = e.left(ePos).remove(u'.');
  int exp10 = e.mid(ePos + 1).toInt();  // value = 0.digits × 10^(exp10 + 1)
  int intLen = exp10 + 1;               // digits before the point
  // Pad so that the digit after the last kept one exists.
  if (intLen < 0) {
    // Small values need their leading zeros back. 0.05 has exp10 = -2 and intLen = -1, so the
    // digits become "05000..." with intLen 0; at one decimal, keep is 1, the next digit is 5 and
    // the result is "0.1".
    digits = QString(-intLen, u'0') + digits;
    intLen = 0;
  }
  const int keep = intLen + decimals;
  while (digits.size() <= keep) digits += u'0';
  QString kept = digits.left(keep);
  // One digit decides the rounding. For 2.675 at two decimals keep is 3, kept is "267", the next
  // digit is 5, and the result is "2.68".
  if (digits[keep] >= u'5') {
    int i = kept.size() - 1;
    // The carry runs leftwards through the nines and stops at the first digit that can take it.
    for (; i >= 0; --i) {
      if (kept[i] == u'9') {
        kept[i] = u'0';
        continue;
      }
      kept[i] = QChar(kept[i].unicode() + 1);
      break;
    }
    // Each kept digit was a nine, or none was kept, so a new leading 1 is needed and the point
    // moves right. 9.995 turns "999" into "000", then "1000" with intLen 2, giving "10.00"; 0.5 at
    // zero decimals gives "1".
    if (i < 0) {
      kept.prepend(u'1');
      ++intLen;
    }
  }
  QString intPart = kept.left(intLen);
  if (intPart.isEmpty()) intPart = QStringLiteral("0");
  while (intPart.size() > 1 && intPart[0] == u'0') intPart.remove(0, 1);
  QString out = intPart;
  if (decimals > 0) out += u'.' + kept.mid(intLen);
  // The sign depends on the rounded text, not on v: -0.001 at two decimals is "0.00", without a
  // minus.
  bool nonZero = false;
  for (QChar c : out)
    if (c.isDigit() && c != u'0') nonZero = true;
  if (v < 0 && nonZero) out.prepend(u'-');
  return out;
}

namespace {

// |value| in whole fen, rounded in decimal (halves away from zero) as
// FormatFixed rounds, so 0.285 gives 29 and 1.005 gives 101 rather than
// what the binary product happens to round to. Empty when not finite.
QString FenDigits(double a) {
  if (!std::isfinite(a)) return QString();
  // Dropping the point of a two-decimal text multiplies by 100 without binary arithmetic: "0.29"
  // becomes "029", then "29".
  QString whole = FormatFixed(std::fabs(a), 2).remove(QLatin1Char('.'));
  while (whole.size() > 1 && whole[0] == QLatin1Char('0')) whole.remove(0, 1);
  return whole;
}

}  // namespace

// Writes each digit followed by its unit, then shortens the zeros with ordered text replacements.
// Empty text means that the amount cannot be written.
QString AmountToDaxie(double value) {
  // Entries 0 to 9 are the numerals; 10 to 24 are the units from the highest place down to 分, so
  // both the order and the length are part of the calculation below.
  static const QString table = QStringLiteral("零壹贰叁肆伍陆柒捌玖万仟佰拾亿仟佰拾万仟佰拾元角分");
  const bool negative = value < 0;
  const QString digits = FenDigits(std::fabs(value));
  // The units cover 15 digits of fen; beyond that (or NaN) no text is made
  // rather than reading past the table.
  if (digits.isEmpty() || digits.size() > 15) return QString();
  // Nothing to write is still an amount on a bill (the table alone gives "整").
  if (digits == QLatin1String("0")) return QStringLiteral("零元整");
  const int n = digits.size();
  QString s;
  for (int i = 1; i <= n; ++i) {
    s += table[digits[i - 1].unicode() - '0'];
    // Aligns the units to the right end, so the last digit always gets entry 24 (分). For 1.05 the
    // digits are "105" and n is 3: the units are entries 22, 23 and 24, giving 壹元零角伍分.
    s += table[25 - n + i - 1];
  }
  // The order matters, since later pairs work on what earlier ones leave. 100.00 starts as
  // 壹佰零拾零元零角零分; 零拾 and then 零零 shrink to 零, 零元 becomes 元, 零角 becomes 零, 零分 becomes 整, and the last
  // pair turns 零整 into 整: 壹佰元整.
  static const char16_t* const repl[12][2] = {{u"零仟", u"零"}, {u"零佰", u"零"}, {u"零拾", u"零"}, {u"零零零", u"零"},
                                              {u"零零", u"零"}, {u"零亿", u"亿"}, {u"零万", u"万"}, {u"零元", u"元"},
                                              {u"亿万", u"亿"}, {u"零角", u"零"}, {u"零分", u"整"}, {u"零整", u"整"}};
  for (const auto& r : repl) s.replace(QString::fromUtf16(r[0]), QString::fromUtf16(r[1]));
  // An amount that rounds to nothing has no sign ("负整" would mean nothing).
  if (negative && !s.isEmpty() && digits != QLatin1String("0")) s.prepend(QStringLiteral("负"));
  return s;
}

double SafeStrToFloat(const QString& s) {
  bool ok = false;
  const double v = s.trimmed().toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0.0;
}

// A leading "$" marks hexadecimal, so "$1F" gives 31. Text with a fraction such as "12.5" does not
// parse and gives 0 rather than 12.
int SafeStrToInt(const QString& s) {
  bool ok = false;
  QString t = s.trimmed();
  int v = 0;
  if (t.startsWith(QLatin1Char('$'))) v = t.mid(1).toInt(&ok, 16);
  else v = t.toInt(&ok, 10);
  return ok ? v : 0;
}

int RoundEven(double v) {
  if (!std::isfinite(v)) return 0;
  // nearbyint follows the current floating-point rounding mode, ties to even by default: 2.5 gives
  // 2 and 3.5 gives 4.
  const double r = std::nearbyint(v);
  // Limits are applied before the cast, because converting a double outside the int range is
  // undefined.
  if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

double Round2AwayFromZero(double x) {
  if (!std::isfinite(x)) return 0;
  // In decimal, as every other rounding of the library (1.005 -> 1.01).
  return FormatFixed(x, 2).toDouble();
}

// ---- colours ---------------------------------------------------------------

namespace {
struct ColorName {
  TColor value;
  const char* name;
};
// Serves both directions: ColorToString searches by value, StringToColor by name. A value without
// an entry, such as 0xFF000019, is written as hex and still reads back.
const ColorName kColorNames[] = {{clBlack, "clBlack"},
                                 {clMaroon, "clMaroon"},
                                 {clGreen, "clGreen"},
                                 {clOlive, "clOlive"},
                                 {clNavy, "clNavy"},
                                 {clPurple, "clPurple"},
                                 {clTeal, "clTeal"},
                                 {clGray, "clGray"},
                                 {clSilver, "clSilver"},
                                 {clRed, "clRed"},
                                 {clLime, "clLime"},
                                 {clYellow, "clYellow"},
                                 {clBlue, "clBlue"},
                                 {clFuchsia, "clFuchsia"},
                                 {clAqua, "clAqua"},
                                 {clWhite, "clWhite"},
                                 {0xC0DCC0, "clMoneyGreen"},
                                 {0xF0CAA6, "clSkyBlue"},
                                 {0xF0FBFF, "clCream"},
                                 {0xA4A0A0, "clMedGray"},
                                 {static_cast<TColor>(0xFF000000), "clScrollBar"},
                                 {static_cast<TColor>(0xFF000001), "clBackground"},
                                 {static_cast<TColor>(0xFF000002), "clActiveCaption"},
                                 {static_cast<TColor>(0xFF000003), "clInactiveCaption"},
                                 {static_cast<TColor>(0xFF000004), "clMenu"},
                                 {clWindow, "clWindow"},
                                 {static_cast<TColor>(0xFF000006), "clWindowFrame"},
                                 {static_cast<TColor>(0xFF000007), "clMenuText"},
                                 {clWindowText, "clWindowText"},
                                 {static_cast<TColor>(0xFF000009), "clCaptionText"},
                                 {static_cast<TColor>(0xFF00000A), "clActiveBorder"},
                                 {static_cast<TColor>(0xFF00000B), "clInactiveBorder"},
                                 {static_cast<TColor>(0xFF00000C), "clAppWorkSpace"},
                                 {static_cast<TColor>(0xFF00000D), "clHighlight"},
                                 {static_cast<TColor>(0xFF00000E), "clHighlightText"},
                                 {clBtnFace, "clBtnFace"},
                                 {static_cast<TColor>(0xFF000010), "clBtnShadow"},
                                 {static_cast<TColor>(0xFF000011), "clGrayText"},
                                 {static_cast<TColor>(0xFF000012), "clBtnText"},
                                 {static_cast<TColor>(0xFF000013), "clInactiveCaptionText"},
                                 {static_cast<TColor>(0xFF000014), "clBtnHighlight"},
                                 {static_cast<TColor>(0xFF000015), "cl3DDkShadow"},
                                 {static_cast<TColor>(0xFF000016), "cl3DLight"},
                                 {static_cast<TColor>(0xFF000017), "clInfoText"},
                                 {static_cast<TColor>(0xFF000018), "clInfoBk"},
                                 {static_cast<TColor>(0xFF00001A), "clHotLight"},
                                 {static_cast<TColor>(0xFF00001B), "clGradientActiveCaption"},
                                 {static_cast<TColor>(0xFF00001C), "clGradientInactiveCaption"},
                                 {static_cast<TColor>(0xFF00001D), "clMenuHighlight"},
                                 {static_cast<TColor>(0xFF00001E), "clMenuBar"},
                                 {clNone, "clNone"},
                                 {clDefault, "clDefault"}};

// Classic fixed values of the system colours (index = low byte).
const unsigned kSystemRgb[31] = {0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
                                 0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
                                 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
                                 0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};
}  // namespace

// A high byte of FF marks a system colour, and only the low byte then selects the table entry; an
// index past the table gives black.
QColor ColorToQColor(TColor c) {
  const quint32 u = static_cast<quint32>(c);
  if ((u & 0xFF000000u) == 0xFF000000u) {
    const unsigned idx = u & 0xFF;
    const unsigned rgb = idx < 31 ? kSystemRgb[idx] : 0;
    // The table holds red in the high byte, the reverse of TColor, so the shifts here run opposite
    // to those of the plain colour below.
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }
  // Must be tested before the plain case, where the low three bytes of clNone would read as white.
  if (c == clNone) return QColor(Qt::transparent);
  if (c == clDefault) return QColor(Qt::black);
  // Red is the low byte: clRed, 0x0000FF, gives (255, 0, 0).
  return QColor(u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF);
}

// Alpha is dropped, so this does not undo ColorToQColor for special values: clNone becomes
// transparent and comes back as 0, which is clBlack. A system colour comes back as its fixed plain
// colour.
TColor QColorToColor(const QColor& c) { return static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16)); }

QString ColorToString(TColor c) {
  for (const auto& n : kColorNames)
    if (n.value == c) return QString::fromLatin1(n.name);
  // The unsigned cast keeps negative codes at eight digits, and a plain 0x123456 becomes
  // "$00123456".
  return QStringLiteral("$%1").arg(static_cast<quint32>(c), 8, 16, QLatin1Char('0')).toUpper();
}

TColor StringToColor(const QString& s, TColor fallback) {
  const QString t = s.trimmed();
  for (const auto& n : kColorNames)
    if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return n.value;
  bool ok = false;
  // Needs 64 bits: "$FF000008" is 4278190088, too large for an int.
  qlonglong v = 0;
  if (t.startsWith(QLatin1Char('$'))) v = t.mid(1).toLongLong(&ok, 16);
  else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) v = t.mid(2).toLongLong(&ok, 16);
  else v = t.toLongLong(&ok, 10);
  // The range admits both the signed and the unsigned spelling of one code: -16777208 and
  // 4278190088 both end as 0xFF000008.
  if (!ok || v < std::numeric_limits<qint32>::min() || v > 0xFFFFFFFFLL) return fallback;
  return static_cast<TColor>(static_cast<quint32>(v));
}

// ---- fonts -----------------------------------------------------------------

int TFont::Height(int ppi) const {
  // MulDiv rounding, as the platform computes a point size into pixels.
  const long long num = static_cast<long long>(Size) * ppi;
  // Adding half of 72 before the truncating division rounds to the nearest pixel. Size 9 at 96 ppi
  // gives (864 + 36) / 72 = 12, returned as -12.
  const long long h = num >= 0 ? (num + 36) / 72 : (num - 36) / 72;
  return -static_cast<int>(h);
}

// A default TFont gives "宋体,9,-16777208,134,0,0,0,0,". The last comma is needed, since TextToFont
// accepts a field only when a comma ends it.
QString FontToText(const TFont& f) {
  auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
  return f.Name + u',' + QString::number(f.Size) + u',' + QString::number(f.Color) + u',' + QString::number(f.Charset) +
         u',' + b(f.Bold) + u',' + b(f.Italic) + u',' + b(f.Underline) + u',' + b(f.StrikeOut) + u',';
}

// Reads up to eight fields from the left and keeps the TFont defaults for those not reached.
// "SimSun,12" sets only the name, because no comma follows the 12.
TFont TextToFont(const QString& text) {
  TFont f;  // the platform default the codec starts from
  QString rest = text;
  for (int field = 1; field <= 8; ++field) {
    const int comma = rest.indexOf(QLatin1Char(','));
    if (comma < 0) break;
    const QString v = rest.left(comma);
    rest = rest.mid(comma + 1);
    bool ok = false;
    switch (field) {
      case 1:
        if (!v.isEmpty()) f.Name = v;
        break;
      case 2: {
        const int n = v.toInt(&ok);
        // A size that is present but unreadable becomes 8, whereas a missing one stays at the
        // default 9. The colour differs in the same way: 0 against clWindowText.
        f.Size = ok ? n : 8;
        break;
      }
      case 3: {
        const int n = v.toInt(&ok);
        f.Color = ok ? n : 0;
        break;
      }
      case 4: {
        const int n = v.toInt(&ok);
        f.Charset = ok ? n : 134;
        break;
      }
      // Only the exact text "1" sets a flag; "true" or " 1" clears it.
      case 5: f.Bold = v == QLatin1String("1"); break;
      case 6: f.Italic = v == QLatin1String("1"); break;
      case 7: f.Underline = v == QLatin1String("1"); break;
      case 8: f.StrikeOut = v == QLatin1String("1"); break;
    }
  }
  return f;
}

namespace {

// Latin letters and digits come from a Latin face first: Qt's PDF text
// layer loses them when they are drawn with the CJK faces, and a printed
// bill must stay searchable. Ideographs fall through to the CJK face, so
// the page looks as before.
const QStringList& SerifFaces() {
  static const QStringList l{QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif"),
                             QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};
  return l;
}
const QStringList& SansFaces() {
  static const QStringList l{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                             QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")};
  return l;
}
// Compares whole names without trimming, ignoring case.
bool IsOneOf(const QString& name, std::initializer_list<const char16_t*> names) {
  for (const char16_t* n : names)
    if (name.compare(QString::fromUtf16(n), Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

// The order of the list is the order in which Qt looks for a glyph.
QStringList PrintFontFamilies(const QString& name) {
  if (IsOneOf(name, {u"宋体", u"新宋体", u"仿宋", u"楷体", u"SimSun", u"NSimSun", u"FangSong", u"KaiTi"}))
    return SerifFaces();
  if (IsOneOf(name, {u"黑体", u"微软雅黑", u"SimHei", u"Microsoft YaHei", u"Tahoma", u"MS Sans Serif"}))
    return SansFaces();
  // Any other face as named, with the CJK face for what it lacks.
  return {name, QStringLiteral("Noto Sans CJK SC")};
}

void InstallFontSubstitutions() {
  // Qt keeps substitutions for the whole process, so one run serves every later font.
  static bool done = false;
  if (done) return;
  done = true;
  // For code that names the template fonts directly; the print path sets
  // its families explicitly (PrintFontFamilies), so a host's own
  // substitutions for the same names do not change printed pages.
  for (const char16_t* n : {u"宋体", u"新宋体", u"仿宋", u"楷体", u"SimSun", u"NSimSun"})
    QFont::insertSubstitutions(QString::fromUtf16(n), SerifFaces());
  for (const char16_t* n : {u"黑体", u"微软雅黑", u"SimHei", u"Microsoft YaHei", u"Tahoma", u"MS Sans Serif"})
    QFont::insertSubstitutions(QString::fromUtf16(n), SansFaces());
}

// pixelHeight alone sets the size, so f.Size is not used here. Colour and charset are not carried
// over either; the caller must set the colour on its painter.
QFont ToQFont(const TFont& f, int pixelHeight) {
  InstallFontSubstitutions();
  QFont q(f.Name);
  q.setFamilies(PrintFontFamilies(f.Name));
  // TFont::Height returns negative values, hence the abs; Qt accepts only pixel sizes above zero,
  // hence the minimum of 1.
  q.setPixelSize(std::max(1, std::abs(pixelHeight)));
  q.setBold(f.Bold);
  q.setItalic(f.Italic);
  q.setUnderline(f.Underline);
  q.setStrikeOut(f.StrikeOut);
  return q;
}

// ---- device geometry -------------------------------------------------------

double GetPixelPerMm(int logicalDpi) { return logicalDpi / 25.4; }

// Without a device 96 dpi is assumed, about 3.78 pixels per mm. The axes are asked separately
// because a device may differ in x and y.
double GetPixelPerMm(const QPaintDevice* device, bool horizontal) {
  if (!device) return GetPixelPerMm(96);
  return GetPixelPerMm(horizontal ? device->logicalDpiX() : device->logicalDpiY());
}

// ---- settings file ---------------------------------------------------------

QString SetIniPath() { return QDir::current().filePath(QStringLiteral("qel_set.ini")); }

// The path is worked out at each call, so a change of the process's working directory also changes
// which file is read.
QString ReadSetIni(const QString& section, const QString& ident, const QString& def) {
  IniFile ini(SetIniPath());
  return ini.readString(section, ident, def);
}

bool WriteSetIni(const QString& section, const QString& ident, const QString& value) {
  IniFile ini(SetIniPath());
  return ini.writeString(section, ident, value);
}
