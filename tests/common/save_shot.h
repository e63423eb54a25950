#pragma once
// Where grabs go when VANTREL_SHOT_DIR is set (to look at them).
#include <QDir>
#include <QString>
#include <QWidget>

inline void SaveShot(QWidget* w, const QString& name) {
  const QByteArray d = qgetenv("VANTREL_SHOT_DIR");
  if (d.isEmpty()) return;
  w->grab().save(QString::fromLocal8Bit(d) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Always: into folder under the system's temporary folder.
inline void GrabInto(const QString& folder, QWidget* w, const QString& name) {
  const QString dir = QDir::temp().filePath(folder);
  QDir().mkpath(dir);
  w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
