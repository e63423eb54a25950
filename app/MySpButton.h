#pragma once
// The speed button of tool bars, pagers and dialogs: a rounded face drawn
// with 4x4 supersampling whose colour follows the button's state.
#include <QImage>
#include <QToolButton>

#include "mycolors.h"

// Renders a face of the given size: face colour inside the rounded
// rectangle shrunk by borderWidth, outline colour in the ring around it,
// transparent outside; premultiplied ARGB.
QImage RenderButtonFace(const QSize& size, TColor face, TColor outline, int radius, int borderWidth);
// A point's distance test for a rounded rectangle.
bool InRoundRect(double x, double y, double left, double top, double right, double bottom, double r);

class TMyspButton : public QToolButton {
  Q_OBJECT
 public:
  explicit TMyspButton(QWidget* parent = nullptr);

  enum class State { Up, Hot, Down, Disabled };

  TColor Color() const { return color_; }
  void setColor(TColor c);
  TColor ColorHot() const { return colorHot_; }
  void setColorHot(TColor c);
  TColor ColorDown() const { return colorDown_; }
  void setColorDown(TColor c);
  TColor ColorDisabled() const { return colorDisabled_; }
  void setColorDisabled(TColor c);
  TColor BorderColor() const { return borderColor_; }
  void setBorderColor(TColor c);
  int BorderWidth() const { return borderWidth_; }
  void setBorderWidth(int w);
  int RoundRadius() const { return roundRadius_; }
  void setRoundRadius(int r);
  bool Flat() const { return flat_; }
  void setFlat(bool f);
  // Caption colour.
  void setFontColor(TColor c);

  State currentState() const;
  // Face and outline colours of a state, clDefault resolved.
  TColor faceColor(State s) const;
  TColor outlineColor(State s) const;
  // Radius used for the current size.
  int effectiveRadius() const;
  // The face as it is painted now (tests read its pixels).
  const QImage& faceImage() const { return face_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void changed();
  TColor color_ = clBtnFace;
  TColor colorHot_ = clDefault;
  TColor colorDown_ = clDefault;
  TColor colorDisabled_ = clDefault;
  TColor borderColor_ = clDefault;
  int borderWidth_ = 1;
  int roundRadius_ = 6;
  bool flat_ = false;
  TColor fontColor_ = clWindowText;
  QImage face_;
  TColor faceKeyFace_ = clNone, faceKeyOutline_ = clNone;
};

// The kinds of button the program draws; each has one look in ButtonStyleOf.
enum class ButtonKind {
  Plain,      // the grey face; sized by the caller
  Page,       // a module page's button: plain, at least 64 x 30
  Primary,    // a dialog's main action: blue, white caption
  Secondary,  // a dialog's other actions: light grey
  Accent,     // an editor's "save and print": light blue, white caption
  ListBar,    // a list page's bar and pager: white, warm grey outline, 32 high
  ListJump,   // a list page's jump to another page: a flat ListBar button
  StatsBar,   // a statistics page's bar: as ListBar, 34 high
  StatsJump,  // a statistics page's jump: a flat StatsBar button
  Tab,        // a statistics tab: stays pressed while it is the current one
  TabClose,   // the cross closing a tab
};

struct ButtonStyle {
  TColor face = clBtnFace;
  TColor down = clDefault;
  TColor border = clDefault;
  TColor caption = clWindowText;
  int radius = 6;
  bool flat = false;
  bool checkable = false;
  bool bold = false;
  int pointSize = 0;          // 0: the parent's font
  bool atLeast = false;       // the size is a minimum, not a fixed size
  int width = 0, height = 0;  // the size when the caller gives none; 0: unsized
};
const ButtonStyle& ButtonStyleOf(ButtonKind kind);

// A button of the kind's look; width and height of 0 take the kind's. A
// button with no size at all is placed by the caller (setGeometry).
TMyspButton* NewButton(QWidget* parent, ButtonKind kind, const QString& name, const QString& text, int width = 0,
                       int height = 0);
