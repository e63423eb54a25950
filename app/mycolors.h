#pragma once
// Colour values as the forms store them: $00BBGGRR (low byte red), with the
// symbolic colours of the old class library resolved to RGB here.
#include <QColor>
#include <QFont>
#include <QRect>

using TColor = int;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clWindowText = int(0x80000008);
inline constexpr TColor clBtnFace = int(0x8000000F);
inline constexpr TColor clWindow = int(0x80000005);
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBlack = 0x000000;

// Symbolic colours to their RGB value ($00BBGGRR); clNone/clDefault stay.
TColor ColorToRGB(TColor c);
// $00BBGGRR to a QColor (symbolic colours resolved).
QColor QColorOf(TColor c);
// QColor back to $00BBGGRR.
TColor TColorOf(const QColor& c);
// Each channel times f, rounded to nearest with ties to even.
TColor DarkenColor(TColor c, double f);
// Tint by p per cent: below 0 darker (c + p*c/100), else lighter
// (c + (255-c)*p/100), integer division truncating toward zero.
TColor TintColor(TColor c, int p);

// Maps the Windows font names the forms use ("微软雅黑", "Segoe UI",
// "宋体"...) onto the installed Noto CJK fonts, so Chinese text never falls
// back to Japanese glyph shapes, and makes Noto Sans CJK SC the program's
// default font. Safe to call more than once.
void InstallFontSubstitutions();
// The program's UI font family.
QString UiFontFamily();
// A UI font of the given pixel height.
QFont UiFont(int pixelSize, bool bold = false);

// Window helpers of the own controls.
// True when top-level windows can be cut by a mask (not offscreen).
bool WindowMasksSupported();
// The work area of the monitor at a point; tests can fix it.
QRect WorkAreaAt(const QPoint& p);
void SetWorkAreaOverride(const QRect& r);  // invalid rect: the screen's again
