#pragma once
// The program's own caption bar on a frameless window: a flat bar in the
// program's colour with icon, title and minimise/maximise/close buttons, a
// 2-pixel frame in the bar colour and rounded corners (a window mask, so it
// works without a compositor). Moving and resizing go through the window
// system (startSystemMove/Resize), with a manual fallback.
#include <QFont>
#include <QPointer>
#include <QWidget>

#include "mycolors.h"

class TMyxFrame;

// Button numbers: 0 none, 1 minimise, 2 maximise, 3 close.
enum MyxButton { mbNone = 0, mbMin = 1, mbMax = 2, mbClose = 3 };

// Width of the band at a sizeable window's edges that resizes it: the
// content starts inside it, so grabbing it never takes a content click.
inline constexpr int kMyxResizeBand = 6;

// Height the platform's own caption would have; the bar's default.
inline constexpr int kSystemCaptionHeight = 23;

struct MyxFrameMetrics {
  int width = 0, height = 0;
  int frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
  int captionLeft = 0, captionTop = 0, captionRight = 0;
  int barHeight = 0;
  int captionBottom = 0;
};

class TMyxTitle : public QWidget {
  Q_OBJECT
 public:
  explicit TMyxTitle(QWidget* form, bool sizeable = true);
  ~TMyxTitle() override;

  QWidget* Form() const { return form_; }
  bool sizeable() const { return sizeable_; }

  int TitleHeight() const { return titleHeight_; }
  void setTitleHeight(int h);
  TColor TitleColor() const { return titleColor_; }
  void setTitleColor(TColor c);
  TColor TitleColorActive() const { return titleColorActive_; }
  void setTitleColorActive(TColor c);
  TColor TitleBorderColor() const { return titleBorderColor_; }
  void setTitleBorderColor(TColor c);
  QFont TitleFont() const { return titleFont_; }
  void setTitleFont(const QFont& f, TColor color);
  QFont TitleFontActive() const { return titleFontActive_; }
  void setTitleFontActive(const QFont& f, TColor color);
  TColor titleFontColor() const { return titleFontColor_; }
  TColor titleFontActiveColor() const { return titleFontActiveColor_; }
  QString TitleText() const { return titleText_; }
  void setTitleText(const QString& t);
  int CornerRadius() const { return cornerRadius_; }
  void setCornerRadius(int r);

  // Geometry, computed afresh from the form's size and state.
  MyxFrameMetrics frameMetrics() const;
  bool hasButton(int n) const;
  QRect buttonRect(int n) const;  // form coordinates; empty when absent
  int buttonAt(const QPoint& formPos) const;
  QRect titleRect() const;
  // Width of the rounded border ring (0: plain 2-pixel strips).
  int borderRingWidth() const;

  // Colours in use now.
  TColor barColor() const;
  TColor lineColor() const;
  TColor buttonFillColor(int n) const;  // clNone: not filled
  bool isActive() const { return active_; }
  void setActive(bool a);

  // Button press state machine (also what the mouse drives).
  int hotButton() const { return hot_; }
  int pressedButton() const { return pressed_; }
  bool isTracking() const { return tracking_; }
  void SetHotButton(int n);
  bool pressAt(const QPoint& formPos);  // false when not on a button
  void moveTo(const QPoint& formPos);
  void releaseAt(const QPoint& formPos);  // TrackUp
  void cancelTracking();                  // the capture was lost

  // Paints the whole frame (bar, strips or ring, line, icon, title, buttons)
  // in form coordinates.
  void paintFrame(QPainter& p) const;

  // Placement when shown without a position of its own: centred on the
  // owner's window (the default), or on the screen.
  bool centresOnScreen() const { return centreOnScreen_; }
  void setCentreOnScreen(bool on) { centreOnScreen_ = on; }
  // Places the form now as a first showing does.
  void placeForm();

 Q_SIGNALS:
  // The command a release posted (1 minimise, 2 maximise/restore, 3 close).
  void commandPosted(int button);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void relayout();
  void applyCorners();
  void repaintFrame();
  void postCommand(int button);
  Qt::Edges edgesAt(const QPoint& formPos) const;

  QPointer<QWidget> form_;
  TMyxFrame* frame_ = nullptr;
  bool sizeable_ = true;
  int titleHeight_ = 0;
  TColor titleColor_ = 15263976;
  TColor titleColorActive_ = 13691384;
  TColor titleBorderColor_ = clNone;
  QFont titleFont_;
  QFont titleFontActive_;
  TColor titleFontColor_ = clWindowText;
  TColor titleFontActiveColor_ = clWindowText;
  bool activeFontApart_ = false;
  QString titleText_;
  int cornerRadius_ = 0;
  bool active_ = true;
  int hot_ = 0;
  int pressed_ = 0;
  bool tracking_ = false;
  // Manual move when the window system cannot move the window itself.
  bool moving_ = false;
  QPoint moveOffset_;
  bool centreOnScreen_ = false;
  bool placed_ = false;  // the position came from placeForm
};

// Top-left of a window of the given frame size centred on target and kept
// inside the work area (its top-left edge wins when it is too big).
QPoint MyxCentredPos(const QSize& frame, const QRect& target, const QRect& workArea);

// Gives a form its caption bar. Returns nullptr for no form, a form that is
// not a window, or one already frameless by its own choice; a second call
// returns the first bar. Sizeable: minimise, maximise and close buttons and
// resizing at the frame; otherwise only the close button. The form's content
// size is kept.
TMyxTitle* AttachMyxTitle(QWidget* form, bool sizeable);
