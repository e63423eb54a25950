#pragma once
// Paging of the list reads: "page" from 1 (clamped into the page count once
// the rows are counted), "perpage" 1..200, 20 when not a number.
#include <QString>
#include <algorithm>

#include "api.h"

struct Paging {
  static constexpr int kMaxPerPage = 200;
  static constexpr int kDefaultPerPage = 20;
  int page = 1;
  int perpage = kDefaultPerPage;
};

inline Paging PagingOf(ApiCall& call) {
  Paging p;
  bool ok = false;
  const int page = call.value(QStringLiteral("page")).trimmed().toInt(&ok);
  if (ok && page > 1) p.page = page;
  const int per = call.value(QStringLiteral("perpage")).trimmed().toInt(&ok);
  if (ok) p.perpage = std::clamp(per, 1, Paging::kMaxPerPage);
  return p;
}

// Page count, and the page clamped into it.
inline int ClampPage(Paging& p, qint64 rows) {
  const int pages = int((rows + p.perpage - 1) / p.perpage);
  p.page = std::clamp(p.page, 1, std::max(pages, 1));
  return pages;
}

// " LIMIT n OFFSET m" of the page.
inline QString PageLimitSql(const Paging& p) {
  return QStringLiteral(" LIMIT %1 OFFSET %2").arg(p.perpage).arg(qint64(p.page - 1) * p.perpage);
}
