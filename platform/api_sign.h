#pragma once
// The request signature, shared by the API client and the local service so
// both compute it the same way.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace apisign {
// Sorts "key=value" lines as whole lines, ASCII letters folded, byte order
// of the UTF-8 text otherwise (stable).
QStringList SortLines(const QStringList& lines);
// MD5 (32 lower-case hex digits) of the concatenated values (the text after
// the first "=") of lines already sorted.
QString SignOfSorted(const QStringList& sortedLines);
// Percent-encoding of the UTF-8 bytes: A-Z a-z 0-9 - . _ ~ kept, blank "%20".
QByteArray PercentEncode(const QString& text);
// The form body of "key=value" lines: each key and value percent-encoded,
// joined with "&"; lines with an empty key are left out.
QByteArray FormBody(const QStringList& lines);
// The lines with their sign appended, as a form body.
QByteArray SignedFormBody(QStringList lines);
// Reverse of the form encoding ("+" reads as a blank, as in any form post).
QString PercentDecode(const QByteArray& text);
}  // namespace apisign
