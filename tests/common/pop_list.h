#pragma once
// Drop-down lists (TMybtnPoP) driven the way a user does. A list runs its
// own loop inside the click that opens it, so the work on it is queued
// first and waits until the list is open.
#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "MybtnPoP.h"

// Runs act on the next list once it is open. The timer ends itself once act
// ran; a caller whose list may stay shut stops it (see ChooseFromList).
inline QPointer<QTimer> WhenListOpen(std::function<void(TMyPopForm*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    TMyPopForm* pop = TMybtnPoP::activePopup();
    if (!pop) return;
    timer->stop();
    timer->deleteLater();
    act(pop);
  });
  timer->start();
  return timer;
}

// Clicks button, then runs act on the list it opens; a list that never
// opened leaves no timer behind.
inline void OpenListAnd(QAbstractButton* button, std::function<void(TMyPopForm*)> act) {
  QPointer<QTimer> timer = WhenListOpen(std::move(act));
  QTest::mouseClick(button, Qt::LeftButton);
  if (timer && timer->isActive()) {
    timer->stop();
    timer->deleteLater();
  }
}

// Chooses entry index by the keyboard: arrows down to it, then Enter. The
// entry's handler runs before this returns.
inline void ChooseFromList(QAbstractButton* button, int index) {
  OpenListAnd(button, [index](TMyPopForm* pop) {
    for (int i = 0; i <= index; ++i) QTest::keyClick(pop, Qt::Key_Down);
    QTest::keyClick(pop, Qt::Key_Return);
  });
}

// Chooses the entry with this caption by a mouse click on it; a caption the
// list does not have ends the test run.
inline void ClickListItem(QAbstractButton* button, const QString& caption) {
  OpenListAnd(button, [caption](TMyPopForm* list) {
    const auto& items = list->owner()->Items;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].Caption == caption) {
        QTest::mouseClick(list, Qt::LeftButton, {}, list->itemRects()[i].center());
        return;
      }
    qFatal("no item \"%s\" in the list", qPrintable(caption));
  });
}
