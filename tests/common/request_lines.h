#pragma once
// A request as the client posts it, "key=value" lines, read back in tests.
#include <QString>
#include <QStringList>

// The value of key's line, or missing when the request has none.
inline QString RequestValue(const QStringList& lines, const QString& key,
                            const QString& missing = QStringLiteral("<none>")) {
  for (const QString& l : lines)
    if (l.startsWith(key + QLatin1Char('='))) return l.mid(key.size() + 1);
  return missing;
}

// The keys of the lines, in their order.
inline QStringList RequestKeys(const QStringList& lines) {
  QStringList k;
  for (const QString& l : lines) k << l.section(QLatin1Char('='), 0, 0);
  return k;
}
