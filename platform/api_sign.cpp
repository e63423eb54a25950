/*
 * Builds a signed, percent-encoded form body from "key=value" lines, and decodes such text again.
 * SignedFormBody is the full path: a sorted copy of the lines is hashed, the digest joins the list
 * as its last line, and FormBody encodes the list in the caller's own order. Sorting thus affects
 * the digest but not the order of the body. The functions share no state.
 */
#include "api_sign.h"

#include <QCryptographicHash>
#include <algorithm>

namespace {
bool lessFolded(const QByteArray& a, const QByteArray& b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    // Unsigned bytes put UTF-8 bytes above 127 after ASCII. Folding goes to lower case, so "_"
    // (95) sorts before "a" (97).
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

namespace apisign {

QStringList SortLines(const QStringList& lines) {
  QList<QByteArray> bytes;
  bytes.reserve(lines.size());
  for (const QString& l : lines) bytes << l.toUtf8();
  // Stability matters: lines that differ only in letter case keep their given order, and that
  // order changes the digest.
  std::stable_sort(bytes.begin(), bytes.end(), lessFolded);
  QStringList out;
  out.reserve(bytes.size());
  for (const QByteArray& b : bytes) out << QString::fromUtf8(b);
  return out;
}

QString SignOfSorted(const QStringList& sorted) {
  QByteArray all;
  for (const QString& line : sorted) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Values are joined without a separator: "a=1" and "b=23" hash the text "123".
    if (eq >= 0) all += line.mid(eq + 1).toUtf8();
  }
  return QString::fromLatin1(QCryptographicHash::hash(all, QCryptographicHash::Md5).toHex());
}

QByteArray PercentEncode(const QString& text) {
  static const char hex[] = "0123456789ABCDEF";
  const QByteArray in = text.toUtf8();
  QByteArray out;
  out.reserve(in.size() * 3);
  for (char ch : in) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += char(c);
    } else if (c == ' ') {
      out += "%20";
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

QByteArray FormBody(const QStringList& lines) {
  QByteArray body;
  for (const QString& line : lines) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const QString key = eq >= 0 ? line.left(eq) : line;
    if (key.isEmpty()) continue;
    const QString value = eq >= 0 ? line.mid(eq + 1) : QString();
    if (!body.isEmpty()) body += '&';
    body += PercentEncode(key) + '=' + PercentEncode(value);
  }
  return body;
}

QByteArray SignedFormBody(QStringList lines) {
  // The digest is computed before "sign=" is appended, and over the raw values, not their encoded
  // form.
  lines << QStringLiteral("sign=") + SignOfSorted(SortLines(lines));
  return FormBody(lines);
}

QString PercentDecode(const QByteArray& text) {
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, "A". A "%" without two hex digits after it is kept as it
      // stands.
      out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return QString::fromUtf8(out);
}

}  // namespace apisign
