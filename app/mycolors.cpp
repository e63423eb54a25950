/*
 * Converts and shades $00BBGGRR colours, sets up the program's fonts and answers screen questions
 * for the self-drawn controls. The colour functions resolve symbolic values through ColorToRGB
 * first and then work on single channels. The font setup runs once per process, and the work area
 * can be fixed by an override.
 */
#include "mycolors.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

TColor ColorToRGB(TColor c) {
  switch (c) {
    case clWindowText: return 0x000000;
    case clBtnFace: return 0xF0F0F0;
    case clWindow: return 0xFFFFFF;
    default: break;
  }
  // Must come before the mask, which would turn clNone into white and clDefault into black.
  if (c == clNone || c == clDefault) return c;
  return c & 0xFFFFFF;
}

QColor QColorOf(TColor c) {
  const TColor v = ColorToRGB(c);
  if (v == clNone || v == clDefault) return QColor();
  return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

TColor TColorOf(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

TColor DarkenColor(TColor c, double f) {
  const TColor v = ColorToRGB(c);
  auto ch = [&](int shift) {
    // 0x844818 times 0.9 gives 119, 65 and 22 for blue, green and red, that is 0x774116.
    const int x = int(std::nearbyint(((v >> shift) & 0xFF) * f));
    return std::clamp(x, 0, 255) << shift;
  };
  return ch(0) | ch(8) | ch(16);
}

TColor TintColor(TColor c, int p) {
  const TColor v = ColorToRGB(c);
  auto ch = [&](int shift) {
    const int x = (v >> shift) & 0xFF;
    // For p = -50 a channel of 255 becomes 255 - 127 = 128; for p = 50 a channel of 0 becomes 127.
    const int y = p < 0 ? x + p * x / 100 : x + (255 - x) * p / 100;
    return std::clamp(y, 0, 255) << shift;
  };
  return ch(0) | ch(8) | ch(16);
}

QString UiFontFamily() { return QStringLiteral("Noto Sans CJK SC"); }

QFont UiFont(int pixelSize, bool bold) {
  QFont f(UiFontFamily());
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

void InstallFontSubstitutions() {
  static bool done = false;
  // Without an application object done stays false, so a later call still does the work.
  if (done || !qApp) return;
  done = true;
  const QString sc = UiFontFamily();
  const char* names[] = {
      "微软雅黑", "Microsoft YaHei", "Microsoft YaHei UI", "Segoe UI",       "宋体",         "SimSun", "新宋体", "黑体",
      "SimHei",   "Tahoma",          "MS Shell Dlg",       "MS Shell Dlg 2", "MS Sans Serif"};
  for (const char* n : names) QFont::insertSubstitution(QString::fromUtf8(n), sc);
  QFont f(sc);
  f.setPointSize(10);
  f.setStyleStrategy(QFont::PreferAntialias);
  // Chinese text should take the Simplified Chinese shapes first.
  f.setFamilies({sc, QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans")});
  QApplication::setFont(f);
}

bool WindowMasksSupported() {
  const QString p = QGuiApplication::platformName();
  return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

static QRect g_workAreaOverride;

void SetWorkAreaOverride(const QRect& r) { g_workAreaOverride = r; }

QRect WorkAreaAt(const QPoint& p) {
  if (g_workAreaOverride.isValid()) return g_workAreaOverride;
  QScreen* s = QGuiApplication::screenAt(p);
  // screenAt gives null for a point outside every monitor.
  if (!s) s = QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 1920, 1080);
}
