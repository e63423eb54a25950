/*
 * Turns a barcode type and text into bars, as an image or straight onto a painter.
 * PrepareBarcodeText filters the text and adds check digits for the fixed-length types; an encoder
 * then spells it in a width alphabet: '0' to '3' are spaces, '5' to '8' full bars, 'A' onward
 * short bars. EncodeBarcode supplies the four widths these characters select, and MakeLayout turns
 * them into rectangles and text boxes. RenderBarcode and DrawBarcode paint that same layout, so
 * both outputs agree. The encoders index tables by digit without checking, so preparation must run
 * first. TFlatBarcode keeps a spec between calls and throws BarcodeError on failure.
 */
#include "FlatbarCode.h"

#include "barcode_tables.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace barcode_tables;

// The row number is the barcode type number: BarcodeTypeName indexes by type and
// BarcodeTypeFromName returns the row it matched. A new symbology has to take the same place here,
// in kEnumNames and in the type constants.
const TBCData BCdata[kBarcodeTypeCount] = {{"Code InterLeaved 2.5", true},
                                           {"Code Industrial 2.5", true},
                                           {"Code Matrix 2.5", true},
                                           {"Code 39", false},
                                           {"Code 39 Extended", false},
                                           {"Code 128A", false},
                                           {"Code 128B", false},
                                           {"Code 128C", true},
                                           {"Code 93", false},
                                           {"Code 93 Extended", false},
                                           {"Code MSI", true},
                                           {"Code PostNet", true},
                                           {"Codabar", false},
                                           {"EAN-8", true},
                                           {"EAN-13", true},
                                           {"EAN-128A", false},
                                           {"EAN-128B", false},
                                           {"EAN-128C", true},
                                           {"UPC-A", true},
                                           {"UPC-EODD", true},
                                           {"UPC-EVEN", true},
                                           {"UPC-Supp2", true},
                                           {"UPC-Supp5", true}};

namespace {

// Second accepted spelling of each type for BarcodeTypeFromName, in the same order as BCdata.
const char* const kEnumNames[kBarcodeTypeCount] = {
    "Code25IL", "Code25IT",  "Code25Mx", "Code39",   "Code39Ext", "Code128A", "Code128B", "Code128C",
    "Code93",   "Code93Ext", "CodeMSI",  "PostNet",  "Codabar",   "EAN8",     "EAN13",    "EAN128A",
    "EAN128B",  "EAN128C",   "UPC_A",    "UPC_EODD", "UPC_EVEN",  "UPC_S2",   "UPC_S5"};

// Code 93 shift characters inside a prepared Extended text.
constexpr char16_t kShift93[4] = {0xE000, 0xE001, 0xE002, 0xE003};

// These types get wide side margins and digits set into the foot of the bars. The two add-on
// symbols are left out, so their text goes below the bars like that of other types.
bool IsEanUpc(int t) { return t == EAN8 || t == EAN13 || t == UPC_A || t == UPC_EODD || t == UPC_EVEN; }
// For these types EncodeBarcode ignores the ratio and uses widths of exactly 1, 2, 3 and 4
// modules.
bool IsModuleCounted(int t) {
  return t == Code128A || t == Code128B || t == Code128C || t == Code93 || t == Code93Ext || t == EAN128A ||
         t == EAN128B || t == EAN128C;
}
// Matrix 2 of 5 clamps the ratio, a few symbologies keep it, the others
// use 2.
double AdjustedRatio(int type, double ratio) {
  if (type == Code25Mx) return std::clamp(ratio, 2.25, 3.0);
  if (IsModuleCounted(type) || type == CodeMSI || type == PostNet) return ratio;
  // EAN, UPC and the add-ons are also built from module counts but are not in IsModuleCounted.
  // They come out right because a ratio of 2 gives the widths m, 2m, 3m and 4m; another value here
  // would distort them.
  return 2.0;
}
// Number of data digits before the check digit; 0 means the type takes any length.
int FixedLength(int t) {
  switch (t) {
    case EAN8: return 7;
    case EAN13: return 12;
    case UPC_A: return 11;
    case UPC_EODD:
    case UPC_EVEN: return 6;
    case UPC_S2: return 2;
    case UPC_S5: return 5;
    default: return 0;
  }
}

// Accepts ASCII digits only. QChar::isDigit would also let through digits of other scripts, and
// Digit() would turn those into indexes far outside the ten-entry tables.
QString DigitsOnly(const QString& s) {
  QString r;
  for (QChar c : s)
    if (c >= u'0' && c <= u'9') r += c;
  return r;
}

// Gives 0 to 9 only for an ASCII digit; callers filter first.
int Digit(QChar c) { return c.unicode() - u'0'; }

// Module-count pattern (standard notation) into the width alphabet.
QString FromModules(const char* p, bool startsWithBar) {
  QString r;
  bool bar = startsWithBar;
  for (const char* c = p; *c; ++c, bar = !bar) {
    int m = *c - '0';
    // A bar of m modules becomes '4' + m and a space '0' + m - 1, so "3211" starting with a bar
    // gives "7150". Counts must stay within 1 to 4, as only four widths exist.
    r += QChar(bar ? '4' + m : '0' + m - 1);
  }
  return r;
}
// Narrow/wide pattern into the width alphabet.
QString FromNarrowWide(const char* p, bool startsWithBar) {
  QString r;
  bool bar = startsWithBar;
  // Only the two lowest widths are used: "wnn" starting with a bar gives "605", a wide bar, a
  // narrow space and a narrow bar.
  for (const char* c = p; *c; ++c, bar = !bar) r += QChar(bar ? (*c == 'w' ? '6' : '5') : (*c == 'w' ? '1' : '0'));
  return r;
}
QString Reversed(const char* p) {
  QString r = QString::fromLatin1(p);
  std::reverse(r.begin(), r.end());
  return r;
}

// --- encoders ------------------------------------------------------------

QString EncodeInterleaved(const QString& digits) {
  QString r = QStringLiteral("5050");
  for (int i = 0; i + 1 < digits.size(); i += 2) {
    const char* b = kTwoOfFive[Digit(digits[i])];
    const char* s = kTwoOfFive[Digit(digits[i + 1])];
    for (int k = 0; k < 5; ++k) {
      r += QChar(b[k] == 'w' ? '6' : '5');
      r += QChar(s[k] == 'w' ? '1' : '0');
    }
  }
  return r + QStringLiteral("605");
}

QString EncodeIndustrial(const QString& digits) {
  QString r = QStringLiteral("606050");
  for (QChar c : digits)
    for (const char* p = kTwoOfFive[Digit(c)]; *p; ++p) r += (*p == 'w') ? u"60" : u"50";
  return r + QStringLiteral("605060");
}

QString EncodeMatrix(const QString& digits) {
  QString r = QStringLiteral("705050");
  // Both bars and spaces carry the pattern. A digit's five elements start and end with a bar, so a
  // narrow space must part it from the next one: wnnnw gives "60506" and then "0".
  for (QChar c : digits) r += FromNarrowWide(kTwoOfFive[Digit(c)], true) + u'0';
  return r + QStringLiteral("70505");
}

// Value of a character in a 43-character table, -1 when it has none.
int Value43(const char* table, QChar c) {
  // strchr finds the terminator when asked for 0, which would pass as a value one past the table.
  // From 128 up, the cast to char could alias a real entry: U+0141 would shrink to 'A'.
  if (c.unicode() == 0 || c.unicode() >= 128) return -1;
  const char* at = std::strchr(table, char(c.unicode()));
  return at ? int(at - table) : -1;
}

// Characters outside the 43-character set are skipped in both the bars and the sum, so the two
// stay in step. With the checksum on, "AB" has values 10 and 11, and the symbol for 21, 'L',
// follows. The narrow space after each character is the gap between symbols; the closing star
// needs none.
QString EncodeCode39(const QString& text, bool checksum) {
  QString r = FromNarrowWide(kCode39Star, true) + u'0';
  int sum = 0;
  for (QChar c : text) {
    int v = Value43(kCode39Chars, c);
    if (v < 0) continue;
    sum += v;
    r += FromNarrowWide(kCode39[v], true) + u'0';
  }
  if (checksum) r += FromNarrowWide(kCode39[sum % 43], true) + u'0';
  return r + FromNarrowWide(kCode39Star, true);
}

QString Code128Symbols(const std::vector<int>& values) {
  QString r;
  // The start code enters the sum with weight 1, and each later symbol counts by its position. For
  // set C and "1234" that is 105 + 1*12 + 2*34 = 185, and 185 % 103 gives the check symbol 82.
  long sum = values.empty() ? 0 : values[0];
  for (size_t i = 0; i < values.size(); ++i) {
    r += FromModules(kCode128[values[i]], true);
    if (i > 0) sum += long(i) * values[i];
  }
  r += FromModules(kCode128[sum % 103], true);
  return r + FromModules(kCode128[kCode128Stop], true);
}

// Set A: space to underscore; set B: space to DEL. Others become a space.
int Code128Value(QChar c, bool setA) {
  // Both sets number their characters from the space, so the value is the code minus 32. Control
  // characters, which set A holds above 95, are not mapped and turn into a space as well.
  ushort u = c.unicode();
  ushort hi = setA ? 95 : 127;
  return (u >= 32 && u <= hi) ? u - 32 : 0;
}

std::vector<int> DigitPairs(const QString& digits) {
  std::vector<int> v;
  for (int i = 0; i + 1 < digits.size(); i += 2) v.push_back(Digit(digits[i]) * 10 + Digit(digits[i + 1]));
  return v;
}

QString EncodeCode128(int type, const QString& text) {
  std::vector<int> v;
  if (type == Code128C) {
    // Set C packs two digits into one symbol, so an odd count gets a leading zero: "123" is
    // encoded as 01 and 23. The zero is added here only, so the readable text stays "123".
    QString d = text.size() % 2 ? u'0' + text : text;
    v.push_back(kCode128StartC);
    for (int p : DigitPairs(d)) v.push_back(p);
  } else {
    bool setA = type == Code128A;
    v.push_back(setA ? kCode128StartA : kCode128StartB);
    for (QChar c : text) v.push_back(Code128Value(c, setA));
  }
  return Code128Symbols(v);
}

// The FNC1 right after the start code is what marks the symbol as EAN-128, and it counts in the
// check sum with weight 1. The optional modulo 10 digit is added before pairing because it changes
// whether the count is odd.
QString EncodeEan128(int type, QString digits, bool checksum) {
  if (checksum) digits += QChar('0' + Mod10Check(digits));
  std::vector<int> v;
  v.push_back(type == EAN128A ? kCode128StartA : type == EAN128B ? kCode128StartB : kCode128StartC);
  v.push_back(kCode128Fnc1);
  if (type == EAN128C) {
    for (int p : DigitPairs(digits)) v.push_back(p);
    // A leading zero would change the application identifiers: the odd last
    // digit goes through code set B instead.
    if (digits.size() % 2) {
      // For "123" the values after FNC1 are 12, the switch to set B, and 19 for '3' (51 - 32).
      v.push_back(kCode128CodeB);
      v.push_back(Code128Value(digits.back(), false));
    }
  } else {
    for (QChar c : digits) v.push_back(Code128Value(c, type == EAN128A));
  }
  return Code128Symbols(v);
}

int Code93Value(QChar c, bool extended) {
  // The four shifts take the values 43 to 46, directly after the 43 ordinary characters. They
  // count only in extended mode; elsewhere a private-use character has no value and makes the
  // encoding fail.
  for (int i = 0; i < 4; ++i)
    if (extended && c.unicode() == kShift93[i]) return 43 + i;
  return Value43(kCode93Chars, c);
}

bool EncodeCode93(const QString& text, bool extended, QString* widths, QString* error) {
  std::vector<int> v;
  for (QChar c : text) {
    int x = Code93Value(c, extended);
    // Unlike Code 39, a character without a value fails the whole symbol and leaves *widths as it
    // was.
    if (x < 0) {
      if (error) *error = QStringLiteral("TFlatBarcode:Code93 bad Data <%1>").arg(text);
      return false;
    }
    v.push_back(x);
  }
  // Weights run from the right, starting at 1 and wrapping after maxWeight. The result is appended
  // to v, so the second call must come after the first and covers its check character. Values 10
  // and 11 give 11*1 + 10*2 = 31, then 31*1 + 11*2 + 10*3 = 83, and 83 % 47 = 36.
  auto check = [&v](int maxWeight) {
    long sum = 0;
    int n = int(v.size());
    for (int i = 0; i < n; ++i) sum += long(v[n - 1 - i]) * (i % maxWeight + 1);
    v.push_back(int(sum % 47));
  };
  check(20);
  check(15);
  QString r = FromModules(kCode93Start, true);
  for (int x : v) r += FromModules(kCode93[x], true);
  *widths = r + FromModules(kCode93Stop, true);
  return true;
}

QString EncodeMsi(const QString& digits) {
  QString d = digits + QChar('0' + MsiCheck(digits));
  QString r = QStringLiteral("60");
  for (QChar c : d)
    for (int bit = 3; bit >= 0; --bit) r += (Digit(c) >> bit) & 1 ? u"60" : u"51";
  return r + QStringLiteral("515");
}

QString EncodePostnet(const QString& digits) {
  // The correction digit makes the sum of all digits a multiple of 10;
  // readers reject a symbol without it.
  int sum = 0;
  for (QChar c : digits) sum += Digit(c);
  // For 12345 the sum is 15, so 5 is added. The outer % 10 turns the 10 of an already round sum
  // into 0.
  QString d = digits + QChar('0' + (10 - sum % 10) % 10);
  QString r = QStringLiteral("51");
  for (QChar c : d)
    for (const char* p = kPostnet[Digit(c)]; *p; ++p) r += (*p == '1') ? u"51" : u"A1";
  return r + u'5';
}

QString EncodeCodabar(const QString& text) {
  // The lookup result is used without a null check, so each character must occur in kCodabarChars.
  // PrepareBarcodeText ensures this by dropping the others.
  auto pattern = [](char c) { return FromNarrowWide(kCodabar[std::strchr(kCodabarChars, c) - kCodabarChars], true); };
  QString r = pattern('A') + u'0';
  for (QChar c : text) r += pattern(char(c.unicode())) + u'0';
  return r + pattern('B');
}

// EAN/UPC digit in set A (odd), B (even) or C (right half).
QString EanDigit(QChar d, char set) {
  // One table serves three sets. Digit 0, "3211", gives "2605" in set A, which starts with a
  // space. Set C has the same counts starting with a bar, "7150"; set B has them reversed and
  // starting with a space, "0517".
  const char* a = kEanSetA[Digit(d)];
  if (set == 'A') return FromModules(a, false);
  if (set == 'C') return FromModules(a, true);
  QString rev = Reversed(a);
  return FromModules(rev.toLatin1().constData(), false);
}

QString EncodeEanUpc(int type, const QString& d) {
  QString r = QStringLiteral("505");
  switch (type) {
    case EAN13: {
      // The first digit has no bars of its own: it shows only in the choice of A or B for the six
      // left digits. The check digit d[12] is drawn as the last right-hand digit.
      const char* parity = kEan13Parity[Digit(d[0])];
      for (int i = 1; i <= 6; ++i) r += EanDigit(d[i], parity[i - 1]);
      r += QStringLiteral("05050");
      for (int i = 7; i <= 12; ++i) r += EanDigit(d[i], 'C');
      return r + QStringLiteral("505");
    }
    case EAN8:
    case UPC_A: {
      int half = type == EAN8 ? 4 : 6;
      for (int i = 0; i < half; ++i) r += EanDigit(d[i], 'A');
      r += QStringLiteral("05050");
      for (int i = half; i < 2 * half; ++i) r += EanDigit(d[i], 'C');
      return r + QStringLiteral("505");
    }
    default: {  // UPC-E: number system 0 (EODD) or 1 (EVEN)
      // d[6] is the check digit, and it too is carried only by the parity pattern. Number system 1
      // uses the same patterns with A and B exchanged.
      const char* parity = kUpcEParity[Digit(d[6])];
      for (int i = 0; i < 6; ++i) {
        char set = parity[i];
        if (type == UPC_EVEN) set = set == 'A' ? 'B' : 'A';
        r += EanDigit(d[i], set);
      }
      return r + QStringLiteral("050505");
    }
  }
}

QString EncodeAddOn(int type, const QString& d) {
  QString r = QStringLiteral("506");
  int n = type == UPC_S2 ? 2 : 5;
  QString parity;
  if (type == UPC_S2) {
    static const char* const rows[4] = {"AA", "AB", "BA", "BB"};
    // Two-digit add-ons take parity from their value modulo 4: "53" gives 1, hence AB. The digit
    // that preparation appended is not needed here.
    parity = QString::fromLatin1(rows[(Digit(d[0]) * 10 + Digit(d[1])) % 4]);
  } else {
    // Parity comes from the check digit at index 5, which is not drawn as bars itself.
    parity = QString::fromLatin1(kAddOn5Parity[Digit(d[5])]);
  }
  for (int i = 0; i < n; ++i) {
    // A narrow space and narrow bar part the digits, so none goes before the first.
    if (i) r += QStringLiteral("05");
    r += EanDigit(d[i], char(parity[i].unicode()));
  }
  return r;
}

// Digits encoded by the bars and shown by the human-readable line.
QString HumanText(int type, const QString& text, const QString& prepared) {
  if (type == Code39Ext || type == Code93Ext) {
    // The data itself, not its full-ASCII spelling.
    QString r;
    for (QChar c : text)
      if (c.unicode() >= 32 && c.unicode() < 127) r += c;
    return r;
  }
  // Leaves out the appended digit, which only helps choose parity.
  if (type == UPC_S2 || type == UPC_S5) return prepared.left(FixedLength(type));
  return prepared;
}

int RoundHalfEven(double v) { return int(std::nearbyint(v)); }

}  // namespace

QString BarcodeTypeName(int barType) {
  if (barType < 0 || barType >= kBarcodeTypeCount) return {};
  return QString::fromLatin1(BCdata[barType].Name);
}

// Accepts a type number or either spelling of the name, ignoring case and outer spaces. Text that
// reads as a number is judged by range alone, and -1 means no match.
int BarcodeTypeFromName(const QString& name) {
  QString n = name.trimmed();
  bool ok = false;
  int v = n.toInt(&ok);
  if (ok) return (v >= 0 && v < kBarcodeTypeCount) ? v : -1;
  for (int i = 0; i < kBarcodeTypeCount; ++i)
    if (n.compare(QLatin1String(kEnumNames[i]), Qt::CaseInsensitive) == 0 ||
        n.compare(QLatin1String(BCdata[i].Name), Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

int Mod10Check(const QString& digits, bool rightmostThree) {
  int sum = 0;
  int n = digits.size();
  for (int i = 0; i < n; ++i) {
    // Weights alternate from the right end, so the length of the text does not shift them. With
    // three on the rightmost digit, "1234567" sums to 60 and gives 0; with one there it sums to 52
    // and gives 8.
    bool three = (i % 2 == 0) == rightmostThree;
    sum += Digit(digits[n - 1 - i]) * (three ? 3 : 1);
  }
  return (10 - sum % 10) % 10;
}

QString UpcEToUpcA(const QString& d, int numberSystem) {
  // The zeros UPC-E suppressed, by the kind its last digit names.
  QString r = QString::number(numberSystem);
  int last = Digit(d[5]);
  // Each branch yields eleven digits, the number system included, ready for Mod10Check. With
  // number system 0, "123450" ends in 0 and expands to "01200000345", whose check digit is 5 when
  // the rightmost weight is three.
  if (last <= 2) r += d.mid(0, 2) + d[5] + QStringLiteral("0000") + d.mid(2, 3);
  else if (last == 3) r += d.mid(0, 3) + QStringLiteral("00000") + d.mid(3, 2);
  else if (last == 4) r += d.mid(0, 4) + QStringLiteral("00000") + d[4];
  else r += d.mid(0, 5) + QStringLiteral("0000") + d[5];
  return r;
}

int UpcECheck(const QString& sixDigits, int numberSystem) { return Mod10Check(UpcEToUpcA(sixDigits, numberSystem)); }

int MsiCheck(const QString& digits) {
  // Doubling the number formed by the odd places and adding its digits is
  // the same as doubling each odd place on its own (Luhn), which needs no
  // big numbers.
  int sum = 0;
  int n = digits.size();
  for (int i = 0; i < n; ++i) {
    // A doubled digit is at most 18, so x / 10 + x % 10 adds both of its digits. For "1234" the
    // terms from the right are 8, 3, 4 and 1; their sum of 16 gives check digit 4.
    int x = Digit(digits[n - 1 - i]) * (i % 2 == 0 ? 2 : 1);
    sum += x / 10 + x % 10;
  }
  return (10 - sum % 10) % 10;
}

// Skips the same characters as EncodeCode39, so both reach the same sum for the same text. The
// text is not raised to upper case here, and -1 tells a text without usable characters from a true
// check value of 0.
int Code39CheckValue(const QString& text) {
  int sum = 0;
  bool any = false;
  for (QChar c : text) {
    int v = Value43(kCode39Chars, c);
    if (v < 0) continue;
    sum += v;
    any = true;
  }
  return any ? sum % 43 : -1;
}

QString PrepareBarcodeText(int type, const QString& text, bool checkOdd) {
  switch (type) {
    case Code39:
    case Code93: return text.toUpper();
    case Code39Ext:
    case Code93Ext: {
      QString r;
      for (QChar c : text) {
        // kFullAscii is indexed by the character code, so anything beyond ASCII is dropped first.
        if (c.unicode() >= 128) continue;
        const char* f = kFullAscii[c.unicode()];
        // A two-character spelling starts with a shift. Code 93 has shift symbols of its own,
        // distinct from the plain $ % / +, so the prefix becomes a private-use character: 'a',
        // spelled "+A", turns into U+E003 and 'A'. Code 39 has no such symbols and keeps the
        // spelling as it is.
        if (type == Code93Ext && f[1]) {
          int shift = int(std::strchr("$%/+", f[0]) - "$%/+");
          r += QChar(kShift93[shift]);
          r += QChar(f[1]);
        } else {
          r += QString::fromLatin1(f);
        }
      }
      return r;
    }
    case Code128A:
    case Code128B: return text;
    case Codabar: {
      // Start and stop are always A and B; inside the data a decoder would
      // take them for the end of the symbol, so only the data set remains.
      QString r;
      for (QChar c : text.toUpper())
        if ((c >= u'0' && c <= u'9') || QStringLiteral("$+-./:").contains(c)) r += c;
      return r;
    }
    default: break;
  }
  QString d = DigitsOnly(text.toUpper());
  int len = FixedLength(type);
  if (len == 0) return d;
  // The digits (not the raw text) are cut or padded to the data length.
  d = d.left(len).leftJustified(len, u'0');
  int check;
  if (type == UPC_EODD || type == UPC_EVEN) {
    // The check digit belongs to the expanded UPC-A number, so the six short digits cannot be
    // summed directly.
    QString a = UpcEToUpcA(d, type == UPC_EVEN ? 1 : 0);
    check = Mod10Check(a, checkOdd);
  } else if (type == UPC_S2 || type == UPC_S5) {
    int sum = 0;
    // Add-ons use weights 3 and 9 from the right and keep the plain remainder: "12345" gives 15 +
    // 36 + 9 + 18 + 3 = 81, so 1.
    for (int i = 0; i < len; ++i) sum += Digit(d[len - 1 - i]) * (i % 2 == 0 ? 3 : 9);
    check = sum % 10;
  } else {
    check = Mod10Check(d, checkOdd);
  }
  return d + QChar('0' + check);
}

bool EncodeBarcode(const BarcodeSpec& spec, BarcodeSymbol* out, QString* error) {
  int t = spec.barType;
  if (t < 0 || t >= kBarcodeTypeCount) {
    if (error) *error = QStringLiteral("TFlatBarcode:bad BarType %1").arg(t);
    return false;
  }
  // Built in a local and copied at the end, so *out is untouched on failure. Both out and error
  // may be null.
  BarcodeSymbol s;
  s.prepared = PrepareBarcodeText(t, spec.text, spec.checkOdd);
  const QString& p = s.prepared;
  switch (t) {
    case Code25IL: s.widths = EncodeInterleaved(p); break;
    case Code25IT: s.widths = EncodeIndustrial(p); break;
    case Code25Mx: s.widths = EncodeMatrix(p); break;
    case Code39:
    case Code39Ext: s.widths = EncodeCode39(p, spec.checksum); break;
    case Code128A:
    case Code128B:
    case Code128C: s.widths = EncodeCode128(t, p); break;
    case Code93:
    case Code93Ext:
      if (!EncodeCode93(p, t == Code93Ext, &s.widths, error)) return false;
      break;
    case CodeMSI: s.widths = EncodeMsi(p); break;
    case PostNet: s.widths = EncodePostnet(p); break;
    case Codabar: s.widths = EncodeCodabar(p); break;
    case EAN128A:
    case EAN128B:
    case EAN128C: s.widths = EncodeEan128(t, p, spec.checksum); break;
    case UPC_S2:
    case UPC_S5: s.widths = EncodeAddOn(t, p); break;
    // Takes the five EAN and UPC types that are not add-ons.
    default: s.widths = EncodeEanUpc(t, p); break;
  }
  s.humanText = HumanText(t, spec.text, p);

  int m = (spec.modul >= 1 && spec.modul <= 49) ? spec.modul : 1;
  if (IsModuleCounted(t)) {
    // These patterns are module counts 1..4: any ratio but 2 would break them.
    s.w[0] = m;
    s.w[1] = 2 * m;
    s.w[2] = 3 * m;
    s.w[3] = 4 * m;
  } else {
    double ratio = AdjustedRatio(t, spec.ratio);
    s.w[0] = m;
    // The two larger widths derive from this rounded one, not from the ratio, so all stay whole
    // pixels. Modul 4 at ratio 2.25 gives 4, 9, 13 and 18; at ratio 2 the widths are exact
    // multiples of the module.
    s.w[1] = RoundHalfEven(m * ratio);
    s.w[2] = s.w[1] * 3 / 2;
    s.w[3] = 2 * s.w[1];
  }
  if (out) *out = s;
  return true;
}

// --- rendering -------------------------------------------------------------

namespace {

QFont PixelFont(const QFont& f) {
  QFont r = f;
  // Converts points at a fixed 96 dpi, so 9 points become 12 pixels. Text then measures the same
  // whatever the resolution of the target device, and the layout fits the text drawn later.
  if (r.pixelSize() <= 0) r.setPixelSize(std::max(1, RoundHalfEven(r.pointSizeF() * 96.0 / 72.0)));
  return r;
}

struct TextBox {
  QRect box;
  QString text;
  // True for EAN and UPC digits, whose boxes overlap the bars and are cut out of them.
  bool opaque;
};

// The unturned bitmap as geometry, shared by the pixel and vector paths.
struct Layout {
  QSize size;
  std::vector<QRect> bars;
  std::vector<TextBox> texts;
  BarcodeSpec spec;
  QFont font;
  int module = 1;  // w0 in bitmap pixels
};

bool MakeLayout(const BarcodeSpec& spec, Layout* lay, QString* error) {
  BarcodeSymbol sym;
  if (!EncodeBarcode(spec, &sym, error)) return false;
  lay->spec = spec;
  lay->module = sym.w[0];
  lay->font = PixelFont(spec.font);
  QFontMetrics fm(lay->font);
  const int t = spec.barType;
  const bool ean = IsEanUpc(t);
  const int lineTop = std::clamp(spec.lineTop, 0, 255);
  const int border = std::clamp(spec.borderWidth, 0, 255);
  const int lineHeight = std::max(1, spec.lineHeight);
  // EAN and UPC leave room for digits standing beside the bars, two digit widths plus half the
  // border.
  const int x0 = ean ? 2 * fm.horizontalAdvance(u'1') + border / 2 : border;
  int h = lineTop + lineHeight;
  // Short bars fill the lower two fifths, measured with the top margin included: at h = 50 they
  // run from 30 to 50. This is taken before text adds to h, so all bars share one foot.
  int shortTop = h - h * 2 / 5;
  int x = x0;
  for (QChar c : sym.widths) {
    char k = char(c.unicode());
    int w;
    if (k >= '0' && k <= '3') {
      w = sym.w[k - '0'];
    } else if (k >= '5' && k <= '8') {
      w = sym.w[k - '5'];
      lay->bars.push_back(QRect(x, lineTop, w, h - lineTop));
    } else {
      w = sym.w[k - 'A'];
      lay->bars.push_back(QRect(x, shortTop, w, h - shortTop));
    }
    x += w;
  }
  int width = x;
  const QString& txt = sym.humanText;
  if (spec.showText && ean) {
    int th = fm.height();
    // The digits straddle the foot of the bars. With lineTop 0, bars 50 high and text 16 high, the
    // boxes run from 42 to 58 and the image grows by 8.
    int top = lineTop + lineHeight - th / 2;
    h += th / 2;
    // The right margin equals the left, which puts the middle of the symbol at W / 2; the digit
    // positions below count on that.
    width = x + x0;
    const int W = width;
    // Width of the outer guard, three narrow elements; keeps the digit groups clear of the guard
    // bars.
    const int G = 3 * sym.w[0];
    auto put = [&](const QString& s, int left) {
      lay->texts.push_back({QRect(left, top, fm.horizontalAdvance(s), th), s, true});
    };
    auto centre = [&](const QString& s, int from, int to) { put(s, from + (to - from - fm.horizontalAdvance(s)) / 2); };
    int leftDigit = x0 - fm.horizontalAdvance(u'1') - 2;
    switch (t) {
      case EAN13:
        put(txt.left(1), leftDigit);
        centre(txt.mid(1, 6), x0 + G, (W - G) / 2);
        centre(txt.mid(7, 6), (G + W) / 2, W - x0 - G);
        break;
      case EAN8:
        centre(txt.mid(0, 4), x0 + G, (W - G) / 2);
        centre(txt.mid(4, 4), (G + W) / 2, W - x0 - G);
        break;
      case UPC_A:
        put(txt.left(1), leftDigit);
        centre(txt.mid(1, 5), x0 + G, (W - G) / 2);
        centre(txt.mid(6, 5), (G + W) / 2, W - x0 - G);
        centre(txt.mid(11, 1), W - x0, W);
        break;
      default: centre(txt.left(6), x0 + G, W - x0 - G); break;
    }
  } else if (spec.showText) {
    int th = fm.height();
    int top = h;
    h += th;
    width = x + border;
    int tw = fm.horizontalAdvance(txt);
    // The image width follows the bars, not the caption; a caption that is wider starts at the
    // left edge.
    int left = tw < width ? (width - tw) / 2 : 0;
    lay->texts.push_back({QRect(left, top, tw, th), txt, false});
  } else {
    width = x + border;
  }
  lay->size = QSize(width, h);
  return true;
}

void PaintLayout(QPainter& p, const Layout& lay) {
  const BarcodeSpec& s = lay.spec;
  const QRect all(QPoint(0, 0), lay.size);
  // Smoothing would leave grey edges on the bars and blur their widths.
  p.setRenderHint(QPainter::Antialiasing, false);
  if (!s.transparent) p.fillRect(all, s.color);
  // The digit boxes of EAN/UPC cut into the bars: leave them out of the bars
  // so a transparent symbol shows the same cut.
  QRegion cut;
  for (const TextBox& tb : lay.texts)
    if (tb.opaque) cut += tb.box;
  for (const QRect& bar : lay.bars) {
    if (cut.isEmpty() || !cut.intersects(bar)) {
      p.fillRect(bar, s.lineColor);
      continue;
    }
    for (const QRect& piece : QRegion(bar) - cut) p.fillRect(piece, s.lineColor);
  }
  if (lay.texts.empty()) return;
  p.setFont(lay.font);
  p.setPen(s.textColor);
  for (const TextBox& tb : lay.texts) {
    if (tb.opaque && !s.transparent) p.fillRect(tb.box, s.color);
    // drawText takes the baseline, so the ascent is added to the top of the box.
    p.drawText(QPoint(tb.box.left(), tb.box.top() + QFontMetrics(lay.font).ascent()), tb.text);
  }
}

// At four bytes per pixel this allows about 200 MB for one bitmap.
constexpr qint64 kMaxBitmapPixels = 50'000'000;

// Maps the unturned bitmap (w × h) onto the turned one.
QTransform TurnTransform(int rotate, int w, int h) {
  switch (rotate) {
    // Works on edges, where the pixel loop in RenderBarcode works on indexes and so subtracts one
    // more. Here x' = y and y' = w - x, a counter-clockwise quarter turn: with w = 100 the left
    // edge lands at the bottom. Both versions must keep the same directions.
    case ra090: return QTransform(0, -1, 1, 0, 0, w);
    case ra180: return QTransform(-1, 0, 0, -1, w, h);
    case ra270: return QTransform(0, 1, -1, 0, h, 0);
    default: return QTransform();
  }
}

QSize TurnedSize(int rotate, QSize s) { return (rotate == ra090 || rotate == ra270) ? s.transposed() : s; }

// A module that covers 2.4 device pixels prints as bars of 2 and 3 pixels,
// which readers mistake for other widths. Below 8 device pixels per module
// the symbol gets a whole number of device pixels per module across the
// bars, starting on a pixel edge, centred in the box (the rest of the box
// stays background). From 8 pixels on, the rounding of edges is small
// against a module and the symbol fills the box as the bitmap would.
QRectF SnapToDevicePixels(const QPainter& painter, const QRectF& box, QSize turned, bool barsAcrossY, int modul) {
  const QTransform d = painter.deviceTransform();
  // Under a rotated or sheared painter the bars do not line up with device pixels, so there is
  // nothing to snap to.
  if (d.type() > QTransform::TxScale) return box;
  QRectF dev = d.mapRect(box);
  double length = barsAcrossY ? dev.height() : dev.width();
  int pixels = barsAcrossY ? turned.height() : turned.width();
  double perModule = length / pixels * modul;
  // Below one device pixel per module, rounding down would leave zero width, so the box is kept
  // unchanged.
  if (perModule < 1.0 || perModule >= 8.0) return box;
  // A symbol 100 pixels wide with modul 1 in 240 device pixels has 2.4 per module; it shrinks to
  // 200 and starts 20 further in. The small addend keeps a value such as 2.9999999999, meant as 3,
  // from dropping to 2.
  double snapped = std::floor(perModule + 1e-9) / modul * pixels;
  double start = std::round((barsAcrossY ? dev.top() : dev.left()) + (length - snapped) / 2);
  if (barsAcrossY) dev = QRectF(dev.left(), start, dev.width(), snapped);
  else dev = QRectF(start, dev.top(), snapped, dev.height());
  return d.inverted().mapRect(dev);
}

}  // namespace

// Uses the same layout as the drawing functions but allocates no bitmap, so the size can be asked
// for cheaply. An empty size means the data could not be encoded.
QSize BarcodeImageSize(const BarcodeSpec& spec, QString* error) {
  Layout lay;
  if (!MakeLayout(spec, &lay, error)) return {};
  return TurnedSize(spec.rotate, lay.size);
}

QImage RenderBarcode(const BarcodeSpec& spec, QString* error) {
  Layout lay;
  if (!MakeLayout(spec, &lay, error)) return {};
  // A text of thousands of characters at a wide Modul would ask for
  // gigabytes: refuse rather than fail inside the allocator.
  QImage flat;
  // Widened to 64 bits before multiplying, since the product of two int sides could overflow and
  // slip under the limit.
  if (qint64(lay.size.width()) * lay.size.height() <= kMaxBitmapPixels)
    flat = QImage(lay.size, QImage::Format_ARGB32_Premultiplied);
  if (flat.isNull()) {
    if (error)
      *error = QStringLiteral("TFlatBarcode:symbol too large (%1 x %2)").arg(lay.size.width()).arg(lay.size.height());
    return {};
  }
  // A new QImage holds undefined pixels, and a transparent symbol paints no background over them.
  flat.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image is returned or its pixels are read.
    QPainter p(&flat);
    PaintLayout(p, lay);
  }
  if (spec.rotate != ra090 && spec.rotate != ra180 && spec.rotate != ra270) return flat;
  // Pixel by pixel, so a turn never resamples a bar edge.
  const int W = flat.width(), H = flat.height();
  // Starts out undefined too, but the loop maps each source pixel to a different target, so the
  // whole image gets written.
  QImage turned(TurnedSize(spec.rotate, flat.size()), flat.format());
  for (int y = 0; y < H; ++y) {
    const QRgb* src = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
    for (int x = 0; x < W; ++x) {
      int tx, ty;
      switch (spec.rotate) {
        case ra090:
          tx = y;
          ty = W - 1 - x;
          break;
        case ra180:
          tx = W - 1 - x;
          ty = H - 1 - y;
          break;
        default:
          tx = H - 1 - y;
          ty = x;
          break;
      }
      reinterpret_cast<QRgb*>(turned.scanLine(ty))[tx] = src[x];
    }
  }
  return turned;
}

bool DrawBarcode(QPainter& painter, const QRectF& box, const BarcodeSpec& spec, QString* error) {
  Layout lay;
  if (!MakeLayout(spec, &lay, error)) return false;
  // Tested after the layout, so bad data is reported even for an empty box; an empty box with good
  // data counts as success.
  if (box.width() <= 0 || box.height() <= 0) return true;
  QSize turned = TurnedSize(spec.rotate, lay.size);
  QRectF target = SnapToDevicePixels(painter, box, turned, spec.rotate == ra090 || spec.rotate == ra270, lay.module);
  painter.save();
  // Fills the whole box in the caller's coordinates, before the transform changes. The snapped
  // symbol may be smaller than the box, and PaintLayout covers only the symbol.
  if (!spec.transparent) painter.fillRect(box, spec.color);
  QTransform t = TurnTransform(spec.rotate, lay.size.width(), lay.size.height());
  // The order matters: turn first, then stretch the turned size onto the target, then move it
  // there. Width and height scale separately, so the symbol fills the target without keeping its
  // proportions.
  t *= QTransform::fromScale(target.width() / turned.width(), target.height() / turned.height());
  t *= QTransform::fromTranslate(target.left(), target.top());
  painter.setTransform(t, true);
  PaintLayout(painter, lay);
  painter.restore();
  return true;
}

// --- TFlatBarcode ----------------------------------------------------------

TFlatBarcode::TFlatBarcode() = default;

// A value out of range is ignored and the previous type stays.
void TFlatBarcode::SetCodeType(int v) {
  if (v >= 0 && v < kBarcodeTypeCount) spec_.barType = v;
}

void TFlatBarcode::SetModul(int v) {
  if (v >= 1 && v <= 49) spec_.modul = v;
}

void TFlatBarcode::DrawMap(QImage& bmp) {
  QString error;
  QImage img = RenderBarcode(spec_, &error);
  if (img.isNull()) throw BarcodeError(error);
  // Runs only after success, so a failed call leaves the ratio, the stored bitmap and bmp
  // unchanged. The adjusted ratio replaces the one that was set: 2.5 becomes 2 with Code 39.
  spec_.ratio = AdjustedRatio(spec_.barType, spec_.ratio);
  bitmap_ = img;
  if (autoSize_) SetBounds(img.width(), img.height());
  bmp = bitmap_;
}

void TFlatBarcode::Paint(QPainter& painter, const QRectF& rect) {
  // Drawn straight onto the painter (no bitmap in between), with the same
  // size and error rules as DrawMap.
  QString error;
  QSize size = BarcodeImageSize(spec_, &error);
  if (size.isEmpty()) throw BarcodeError(error);
  spec_.ratio = AdjustedRatio(spec_.barType, spec_.ratio);
  if (autoSize_) SetBounds(size.width(), size.height());
  // The result can be ignored, because the same spec has just been laid out without error.
  DrawBarcode(painter, rect, spec_);
}
