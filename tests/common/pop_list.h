#pragma once
// Chooses an entry of a drop-down list (TMybtnPoP) the way a user does:
// clicks the button that opens it, then arrows down to the entry and
// presses Enter. The entry's handler runs before this returns.
#include <QAbstractButton>
#include <QTimer>
#include <QtTest>

#include "MybtnPoP.h"

inline void ChooseFromList(QAbstractButton* button, int index) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, index] {
    TMyPopForm* pop = TMybtnPoP::activePopup();
    if (!pop) return;
    timer->stop();
    timer->deleteLater();
    for (int i = 0; i <= index; ++i) QTest::keyClick(pop, Qt::Key_Down);
    QTest::keyClick(pop, Qt::Key_Return);
  });
  timer->start();
  QTest::mouseClick(button, Qt::LeftButton);
  // A list that never opened leaves no timer behind.
  if (timer->isActive()) {
    timer->stop();
    timer->deleteLater();
  }
}
