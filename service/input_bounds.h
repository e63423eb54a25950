#pragma once
// Bounds of what a write may store, the same in every family: every later
// list reads what was stored, so no field or document may be unbounded,
// and every number of a bill must stay a finite, summable amount.
#include <QString>
#include <cmath>
#include <cstdlib>

#include "api.h"

namespace bounds {
inline constexpr int kFieldChars = 2000;                      // one text field of a record
inline constexpr int kKeywordChars = 200;                     // a search keyword
inline constexpr qsizetype kDocumentBytes = 1024 * 1024;      // layouts, configurations, selections
inline constexpr qsizetype kTemplateBytes = 8 * 1024 * 1024;  // print templates (pictures inside)
inline constexpr double kBillNumberLimit = 1e15;              // 15 digits before the point
}  // namespace bounds

// ApiError("字段内容过长：field") when value is longer than a field holds;
// where ("第3行明细") goes in front when given.
inline void RequireFieldLength(const QString& value, const QString& field, const QString& where = QString()) {
  if (value.size() > bounds::kFieldChars)
    throw ApiError(
        where + QStringLiteral("字段内容过长：") + field + QStringLiteral("（最多%1个字）").arg(bounds::kFieldChars),
        QStringLiteral("400"));
}

// ApiError naming the document when its UTF-8 text is larger than maxBytes.
inline void RequireDocumentSize(const QString& text, const QString& what, qsizetype maxBytes = bounds::kDocumentBytes) {
  if (text.toUtf8().size() > maxBytes)
    throw ApiError(what + QStringLiteral("内容过大（最多%1 KB）").arg(maxBytes / 1024), QStringLiteral("400"));
}

// A number a bill can hold: finite and below 15 digits before the point.
// Empty text counts 0. *value gets the number, or 0 when it is none.
inline bool IsBillNumber(const QString& text, double* value = nullptr) {
  if (value) *value = 0;
  const QString t = text.trimmed();
  if (t.isEmpty()) return true;
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v) || std::fabs(v) >= bounds::kBillNumberLimit) return false;
  if (value) *value = v;
  return true;
}

// ApiError naming the template unless text is a print template object
// within the template bound (m_xzhangtao_config.cpp).
void RequireTemplateText(const QString& text, const QString& what);

// True for text that spells a number no bill can hold: not finite ("nan",
// "inf", "1e400") or 15 digits or more before the point. Other text is no
// number at all; the readers count it 0.
inline bool IsOutOfBillRange(const QString& text) {
  const QByteArray t = text.trimmed().toLatin1();
  if (t.isEmpty()) return false;
  char* end = nullptr;
  const double v = std::strtod(t.constData(), &end);
  if (end == t.constData() || *end != '\0') return false;
  return !std::isfinite(v) || std::fabs(v) >= bounds::kBillNumberLimit;
}
