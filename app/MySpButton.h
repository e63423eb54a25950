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

// A dialog's action button in the program's look: primary (blue, white
// caption) or secondary (light grey).
TMyspButton* NewDialogButton(QWidget* parent, const QString& name, const QString& text, bool primary,
                             int minWidth = 100);
