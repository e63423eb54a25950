#pragma once
// Pieces the statistics and stock pages build their bars from: a white bar
// with a row layout, the title labels and the jump buttons that open
// another page by kind.
#include <QString>

class QHBoxLayout;
class QLabel;
class QWidget;
class TMyspButton;

QWidget* StatsBar(QWidget* parent, const QString& name, QHBoxLayout** layout, int height);

struct TitleLabels {
  QLabel* zt = nullptr;  // the stock book's name
  QLabel* fg = nullptr;  // "-"
  QLabel* title = nullptr;
};
// lab_zt, lab_fg and lab_title in bold, then the stretch before the jumps.
TitleLabels AddTitleLabels(QWidget* bar, QHBoxLayout* layout, const QString& title);

// A flat button that opens the page of kind (its caption is the title).
TMyspButton* AddJumpButton(QWidget* bar, QHBoxLayout* layout, const QString& name, const QString& caption, int kind);
// True when the page of kind is built (not the shell's placeholder).
bool PageOfKindBuilt(int kind);
