#pragma once
// A drop-down list of items attached to a button ("更多", "统计分析"):
// clicking the button opens a rounded popup; choosing an item runs that
// item's handler with the TMybtnPoP as sender, then the button's own.
#include <QAbstractButton>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "mycolors.h"

class TMybtnPoP;

enum TMyPopDirection { ppdDown, ppdUp, ppdLeft, ppdRight };

struct TMyPopItem {
  QString Caption;
  int Tag = 0;
  bool Checked = false;
  std::function<void(TMybtnPoP* sender)> OnClick;
};

// The list window of one Popup call.
class TMyPopForm : public QWidget {
  Q_OBJECT
 public:
  explicit TMyPopForm(TMybtnPoP* pop);
  // Shows the list and returns the chosen index or -1.
  int Popup();

  int hoverIndex() const { return hover_; }
  int resultIndex() const { return result_; }
  int ppi() const { return ppi_; }
  int scale(int v) const;
  const std::vector<QRect>& itemRects() const { return rects_; }
  // Lays out for a ppi; returns the list size.
  QSize layoutFor(int ppi);
  // The list's owner; nullptr once it is gone.
  TMybtnPoP* owner() const { return pop_.data(); }
  // Closes the list with no choice (its owner is going away).
  void abandon();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void hideEvent(QHideEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  int itemAt(const QPoint& p) const;
  void finish();
  // Guarded: the nested loop may let the owner be destroyed meanwhile.
  QPointer<TMybtnPoP> pop_;
  int hover_ = -1;
  int result_ = -1;
  bool done_ = false;
  int ppi_ = 96;
  QFont font_;
  std::vector<QRect> rects_;
};

class TMybtnPoP : public QObject {
  Q_OBJECT
 public:
  explicit TMybtnPoP(QObject* owner = nullptr);
  ~TMybtnPoP() override;

  QAbstractButton* Button() const { return button_; }
  void setButton(QAbstractButton* b);
  // The button's own click handler; runs after the chosen item's.
  std::function<void()> OnButtonClick;

  std::vector<TMyPopItem> Items;
  TMyPopItem& addItem(const QString& caption, std::function<void(TMybtnPoP*)> onClick = {}, int tag = 0);

  TMyPopDirection Direction = ppdDown;
  int ItemHeight = 36;
  int MenuWidth = 0;
  int BasePpi = 120;
  TColor BgColor = 0xFFFFFF;
  TColor TextColor = clWindowText;
  TColor HoverColor = 0xFFF2E9;
  TColor HoverTextColor = 0xE8731A;
  TColor BorderColor = 0xD7CDC8;
  int BorderWidth = 1;
  int RoundRadius = 4;
  QFont Font() const { return font_; }
  void setFont(const QFont& f) {
    font_ = f;
    ParentFont = false;
  }
  bool ParentFont = false;
  // The font the list uses (Font, or the button's form's with ParentFont).
  QFont listFont() const;

  // The click: opens the list (when there are items), then the handlers.
  void ButtonClick();
  // The list open now (tests drive it), or nullptr.
  static TMyPopForm* activePopup();

  // Pure placement: list of size `list` beside `button` (screen
  // coordinates) in `dir`, clamped into `workArea` right/bottom first,
  // then left/top.
  static QPoint PlaceList(const QRect& button, const QSize& list, TMyPopDirection dir, const QRect& workArea);

 private:
  QPointer<QAbstractButton> button_;
  QMetaObject::Connection conn_;
  QFont font_;
};
