/*
 * Builds the bars of the statistics and stock pages and links their jump buttons to the main
 * window's pages by kind.
 */
#include "stats_page_bars.h"

#include <QHBoxLayout>
#include <QLabel>

#include "MySpButton.h"
#include "u_main.h"
#include "u_pages.h"

QWidget* StatsBar(QWidget* parent, const QString& name, QHBoxLayout** layout, int height) {
  auto* w = new QWidget(parent);
  w->setObjectName(name);
  w->setAutoFillBackground(true);
  w->setFixedHeight(height);
  *layout = new QHBoxLayout(w);
  (*layout)->setContentsMargins(10, 4, 10, 4);
  (*layout)->setSpacing(6);
  return w;
}

TitleLabels AddTitleLabels(QWidget* bar, QHBoxLayout* layout, const QString& title) {
  TitleLabels t;
  // Starts without text; the caller fills it through the returned struct.
  t.zt = new QLabel(bar);
  t.zt->setObjectName(QStringLiteral("lab_zt"));
  t.fg = new QLabel(QStringLiteral("-"), bar);
  t.fg->setObjectName(QStringLiteral("lab_fg"));
  t.title = new QLabel(title, bar);
  t.title->setObjectName(QStringLiteral("lab_title"));
  QFont f = t.title->font();
  f.setPointSize(f.pointSize() + 3);
  f.setBold(true);
  for (QLabel* l : {t.zt, t.fg, t.title}) {
    l->setFont(f);
    layout->addWidget(l);
  }
  layout->addStretch(1);
  return t;
}

TMyspButton* AddJumpButton(QWidget* bar, QHBoxLayout* layout, const QString& name, const QString& caption, int kind) {
  TMyspButton* b = NewButton(bar, ButtonKind::StatsJump, name, caption);
  layout->addWidget(b);
  // f_main is read at the click, not when the button is made, so a bar can be built before the
  // main window exists. With b as context the connection ends with the button.
  QObject::connect(b, &QToolButton::clicked, b, [caption, kind] {
    if (f_main) f_main->OpenPageByKind(kind, caption);
  });
  return b;
}

bool PageOfKindBuilt(int kind) {
  const QString cls = PageClassOfKind(kind);
  // Both tests are needed, as a registered class may still be a placeholder.
  return IsPageClassRegistered(cls) && !IsPlaceholderPage(cls);
}
