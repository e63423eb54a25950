#pragma once
// The designer's control of one template item: a child widget of the page
// panel that keeps the item's bounds, paints the item's design view and
// hands mouse events to the item (coordinates relative to the control).
#include <QWidget>

class TCustomTool;

class TToolControl : public QWidget {
  Q_OBJECT
 public:
  TToolControl(QWidget* parent, TCustomTool* item);
  TCustomTool* Item() const { return item_; }
  // The item is being freed: forget it.
  void Detach() { item_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }

 private:
  TCustomTool* item_;
};

// Shift state of a Qt mouse event (buttons and modifiers) as the items see it.
unsigned ShiftStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, bool dbl = false);
