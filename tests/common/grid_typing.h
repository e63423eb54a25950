#pragma once
// Typing into fields and string-grid cells the way a keyboard (or input
// method) delivers the text, and clicking a grid row.
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>

#include "click.h"
#include "string_grid.h"

// Each character as a key press; with release, each key is let go too.
inline void TypeKeys(QWidget* w, const QString& text, bool release = false) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    if (!release) continue;
    QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &up);
  }
}

// Types into a grid cell through the cell editor, then leaves it with Tab.
inline void TypeGridCell(TStringGrid* g, int col, int row, const QString& text) {
  g->setCurrentCell(col, row);
  const QModelIndex idx = g->model()->index(row - g->fixedRows(), col);
  g->edit(idx);
  auto* ed = g->viewport()->findChild<QLineEdit*>();
  QVERIFY(ed);
  ed->selectAll();
  if (text.isEmpty()) QTest::keyClick(ed, Qt::Key_Delete);
  TypeKeys(ed, text);
  QTest::keyClick(ed, Qt::Key_Tab);
  g->closePersistentEditor(g->currentIndex());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A click on a row of a string grid (grid rows: the fixed rows count), in
// its first shown column.
inline void ClickGridRow(TStringGrid* g, int gridRow) {
  ClickCell(g, gridRow - g->fixedRows(), g->horizontalHeader()->logicalIndexAt(2));
}
