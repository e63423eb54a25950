#pragma once
// Driving a form's controls by objectName the way the user does: a mouse
// click on a button, a key on a line edit's button (its action), a click or
// double click on a grid cell, the choice of an item in a pop-up menu.
// Drop-down lists of the own buttons: pop_list.h.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "child.h"

// A plain click (fresh_click.h: one that may repeat the last request).
inline void ClickButton(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

// A button by default; T = QWidget for a click label or another widget.
template <class T = QAbstractButton>
void ClickChild(const QObject* form, const QString& name) {
  QTest::mouseClick(Child<T>(form, name), Qt::LeftButton);
}

// The button inside a line edit (an action of it).
inline void TriggerChild(const QObject* form, const QString& name) { Child<QAction>(form, name)->trigger(); }

// The centre of a model cell of a table view, in its viewport.
inline QPoint CellCentre(QTableView* v, int modelRow, int modelCol) {
  return v->visualRect(v->model()->index(modelRow, modelCol)).center();
}
inline void ClickCell(QTableView* v, int modelRow, int modelCol) {
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, CellCentre(v, modelRow, modelCol));
}
inline void DoubleClickCell(QTableView* v, int modelRow, int modelCol) {
  QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, CellCentre(v, modelRow, modelCol));
}

// Chooses the item with this text of the next pop-up menu, by the keyboard,
// once the menu is open (menus run their own loop, so it is queued first).
inline void ChooseNextMenuItem(const QString& text) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, text] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    timer->stop();
    timer->deleteLater();
    for (QAction* a : menu->actions())
      if (a->text() == text) {
        menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
        return;
      }
    menu->close();
  });
  timer->start(20);
}
