/*
 * Turns doubles into text and back. FormatFloat cuts the format into sections, picks one by the
 * value's sign, has ParseSection turn it into counts and literal text, and lets Apply build the
 * result. Apply works on the decimal digits from DecimalRound rather than on the binary value, so
 * rounding, trimming and grouping are all text steps. The minus sign is added near the end, since
 * DecimalRound works with the absolute value.
 */
#include "format_float.h"

#include <QStringList>

#include <cmath>

QString FloatToText(double value) {
  if (!std::isfinite(value)) return QStringLiteral("0");
  if (value == 0) return QStringLiteral("0");  // no "-0"
  // From 1e15 up this switches to exponent form: 1e15 gives "1e+15".
  return QString::number(value, 'g', 15);
}

double TextToFloat(const QString& text, bool* ok) {
  bool good = false;
  double v = text.trimmed().toDouble(&good);
  if (!good || !std::isfinite(v)) {
    if (ok) *ok = false;
    return 0;
  }
  if (ok) *ok = true;
  return v;
}

namespace {

// |value| rounded half away from zero to maxDec decimals, as decimal digit
// texts of the integer and the fraction part (fraction maxDec long).
void DecimalRound(double value, int maxDec, QString& intPart, QString& fracPart) {
  value = std::fabs(value);
  QString digits;
  int intLen = 1;  // digits before the point
  if (value != 0) {
    // 15 significant digits hide the binary error: 2.675 is stored slightly below that value but
    // prints as 2.67500000000000, so the digit that decides the rounding is a 5.
    const QString e = QString::number(value, 'e', 14);  // d.dddddddddddddde+XX
    const int ePos = e.indexOf(QLatin1Char('e'));
    digits = e.left(1) + e.mid(2, ePos - 2);
    intLen = e.mid(ePos + 1).toInt() + 1;
  } else {
    digits = QStringLiteral("0");
  }
  // One leading "0" before the point for values below 1 (also a place for
  // the carry), zeros between the point and the first digit as needed.
  QString all;
  int pointAt;
  if (intLen <= 0) {
    // 0.05 has exponent -2, so intLen is -1 and the text becomes "005...", which with the point
    // after one digit reads 0.05.
    all = QLatin1Char('0') + QString(-intLen, QLatin1Char('0')) + digits;
    pointAt = 1;
  } else {
    all = digits;
    pointAt = intLen;
  }
  const int keep = pointAt + maxDec;
  // The digit after the last kept one decides the rounding, so it has to exist.
  if (all.size() < keep + 1) all += QString(keep + 1 - all.size(), QLatin1Char('0'));
  const bool up = all.at(keep) >= QLatin1Char('5');
  all.truncate(keep);
  if (up) {
    // 9.99 to one decimal: "99" turns into "00", the carry runs off the left, and "100" with the
    // point after two digits gives 10.0.
    int i = keep - 1;
    while (i >= 0) {
      if (all[i] == QLatin1Char('9')) {
        all[i] = QLatin1Char('0');
        --i;
        continue;
      }
      all[i] = QChar(all[i].unicode() + 1);
      break;
    }
    if (i < 0) {
      all.prepend(QLatin1Char('1'));
      ++pointAt;
    }
  }
  intPart = all.left(pointAt);
  fracPart = all.mid(pointAt);
  while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0'))) intPart.remove(0, 1);
}

struct Section {
  QString prefix, suffix;  // literal text around the number
  int intZeros = 0;        // "0" before the point
  int decZeros = 0;        // "0" after the point
  int decHashes = 0;       // "#" after the point
  bool thousands = false;
  bool hasDigits = false;
};

// Literal text goes to prefix until a number character is met, and to suffix once the number has
// ended; after that "0" and "#" are literal too. A "#" before the point adds to no count.
Section ParseSection(const QString& s) {
  Section sec;
  bool inNumber = false, afterNumber = false, afterPoint = false;
  for (int i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      const int end = s.indexOf(c, i + 1);
      const QString text = s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1);
      if (inNumber) afterNumber = true;
      (afterNumber ? sec.suffix : sec.prefix) += text;
      i = end < 0 ? s.size() : end;
      continue;
    }
    const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#');
    const bool numChar = placeholder || c == QLatin1Char('.') || c == QLatin1Char(',');
    if (numChar && !afterNumber) {
      inNumber = true;
      sec.hasDigits = sec.hasDigits || placeholder;
      if (c == QLatin1Char('.')) afterPoint = true;
      else if (c == QLatin1Char(',')) {
        if (!afterPoint) sec.thousands = true;
      } else if (c == QLatin1Char('0')) (afterPoint ? sec.decZeros : sec.intZeros)++;
      else if (afterPoint) sec.decHashes++;
      continue;
    }
    if (inNumber) afterNumber = true;
    (afterNumber ? sec.suffix : sec.prefix) += c;
  }
  return sec;
}

// Quotes stay in the pieces because ParseSection needs them to recognise literal text. At least
// one piece comes back, even for an empty format.
QStringList SplitSections(const QString& format) {
  QStringList out;
  QString cur;
  QChar quote;
  for (QChar c : format) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      cur += c;
      continue;
    }
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
      cur += c;
      continue;
    }
    if (c == QLatin1Char(';')) {
      out << cur;
      cur.clear();
      continue;
    }
    cur += c;
  }
  out << cur;
  return out;
}

QString Apply(const Section& sec, double value, bool withSign) {
  if (!sec.hasDigits) return sec.prefix + sec.suffix;
  QString ip, fp;
  DecimalRound(value, sec.decZeros + sec.decHashes, ip, fp);
  // Optional decimals are dropped from the right when they are zero.
  int fracLen = fp.size();
  while (fracLen > sec.decZeros && fp.at(fracLen - 1) == QLatin1Char('0')) --fracLen;
  fp.truncate(fracLen);
  auto allZero = [](const QString& t) {
    for (QChar c : t)
      if (c != QLatin1Char('0')) return false;
    return true;
  };
  // Tested after rounding, so -0.001 with "0.00" gives "0.00" without a minus.
  const bool isZero = allZero(ip) && allZero(fp);
  // "#.00" shows 0.5 as ".50", while "#" still shows 0 as "0" through the fallback below.
  if (ip == QLatin1String("0") && sec.intZeros == 0) ip.clear();
  if (ip.size() < sec.intZeros) ip.prepend(QString(sec.intZeros - ip.size(), QLatin1Char('0')));
  if (ip.isEmpty() && fp.isEmpty()) ip = QStringLiteral("0");
  if (sec.thousands && ip.size() > 3) {
    for (int i = ip.size() - 3; i > 0; i -= 3) ip.insert(i, QLatin1Char(','));
  }
  QString num = fp.isEmpty() ? ip : ip + QLatin1Char('.') + fp;
  if (withSign && value < 0 && !isZero) num.prepend(QLatin1Char('-'));
  return sec.prefix + num + sec.suffix;
}

}  // namespace

QString FormatFloat(const QString& format, double value) {
  if (!std::isfinite(value)) value = 0;
  if (format.isEmpty()) return FloatToText(value);
  const QStringList secs = SplitSections(format);
  if (value == 0 && secs.size() >= 3 && !secs[2].isEmpty()) return Apply(ParseSection(secs[2]), 0, false);
  // The negative section supplies its own sign: "0;(0)" shows -5 as "(5)". When it is empty, the
  // first section is used with a minus.
  if (value < 0 && secs.size() >= 2 && !secs[1].isEmpty()) return Apply(ParseSection(secs[1]), value, false);
  return Apply(ParseSection(secs[0]), value, true);
}
