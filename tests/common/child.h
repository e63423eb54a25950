#pragma once
// A form's control by its objectName; the test stops with the name when the
// form has no such control (a renamed control must not pass as a null one).
#include <QWidget>
#include <QString>
#include <QtGlobal>
#include <typeinfo>

template <class T = QWidget>
T* Child(const QObject* parent, const QString& name) {
  T* c = parent ? parent->findChild<T*>(name) : nullptr;
  if (!c) qFatal("no control \"%s\" of type %s", qPrintable(name), typeid(T).name());
  return c;
}
