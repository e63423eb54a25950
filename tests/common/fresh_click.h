#pragma once
// A click as the user makes it, with the client's memory of the last
// request forgotten first: a test posts the same request again on purpose,
// which the guard against double clicks would otherwise swallow.
#include <QAbstractButton>
#include <QtTest>

#include "xhttp.h"

inline void FreshClick(QAbstractButton* b) {
  QVERIFY(b);
  xhttp::ResetDuplicateMemory();
  QTest::mouseClick(b, Qt::LeftButton);
}
