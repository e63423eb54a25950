/*
 * Builds the small widget groups that the pages share. Each builder creates its widgets as
 * children of the parent it is given, so Qt frees them with that parent, and returns inner pieces
 * through a struct or pointer arguments. The category strip is the one part with behaviour of its
 * own: ScrolledStrip puts the strip into a box, the arrows shift it through MoveStrip, and
 * StripFitter corrects its size whenever the box or the strip changes. MappedField stands apart as
 * a plain text lookup.
 */
#include "module_page_parts.h"

#include <QAction>
#include <QEvent>
#include <QToolButton>
#include <algorithm>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "MySpButton.h"
#include "u_data.h"

QPushButton* PageLink(QWidget* parent, const QString& name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setFlat(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(QStringLiteral("QPushButton{color:#1E6FD9;border:none;padding:2px 6px;text-align:left;}"));
  return b;
}

// body is written unconditionally, so it must not be null. The layout it receives belongs to the
// frame.
QFrame* PagePopup(QWidget* parent, const QString& name, QVBoxLayout** body) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setAutoFillBackground(true);
  // The #name selector keeps the border on this frame alone. QLabel derives from QFrame, so a bare
  // QFrame rule would draw a border round the labels inside as well.
  f->setStyleSheet(QStringLiteral("QFrame#%1{background:#FFFFFF;border:1px solid #C8C8C8;}").arg(name));
  *body = new QVBoxLayout(f);
  f->hide();
  return f;
}

QueryPanel BuildQueryPanel(QWidget* parent) {
  QueryPanel q;
  QVBoxLayout* l = nullptr;
  q.panel = PagePopup(parent, QStringLiteral("Group_search"), &l);
  l->addWidget(new QLabel(QStringLiteral("高级组合查询"), q.panel));
  // The pointers are taken by reference, so each call fills the fields of q directly and the two
  // rows cannot drift apart in look or operators.
  auto row = [&](QComboBox*& key, QComboBox*& op, QLineEdit*& value, const char* k, const char* o, const char* v) {
    auto* h = new QHBoxLayout;
    key = new QComboBox(q.panel);
    key->setObjectName(QLatin1String(k));
    key->setMinimumWidth(160);
    op = new QComboBox(q.panel);
    op->setObjectName(QLatin1String(o));
    op->addItems({QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"), QStringLiteral("<")});
    value = new QLineEdit(q.panel);
    value->setObjectName(QLatin1String(v));
    h->addWidget(key);
    h->addWidget(op);
    h->addWidget(value, 1);
    l->addLayout(h);
  };
  row(q.akey, q.atype, q.avalue, "Com_akey", "Com_atype", "Edt_avalue");
  row(q.bkey, q.btype, q.bvalue, "Com_bkey", "Com_btype", "edt_bvalue");
  auto* b = new QHBoxLayout;
  q.run = NewButton(q.panel, ButtonKind::Page, QStringLiteral("btn_hight"), QStringLiteral("高级查询"));
  q.close = NewButton(q.panel, ButtonKind::Page, QStringLiteral("SpeedButton1"), QStringLiteral("关闭"));
  b->addWidget(q.run);
  b->addWidget(q.close);
  l->addLayout(b);
  q.panel->resize(520, 170);
  return q;
}

// parent must not be null: its style supplies the icon, and it is the context of the connection,
// so onButton is no longer called once the parent is gone.
QLineEdit* KeywordBox(QWidget* parent, std::function<void()> onButton) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QStringLiteral("Edt_key"));
  e->setMaxLength(80);
  e->setPlaceholderText(QStringLiteral("关键字模糊查询"));
  QAction* a =
      e->addAction(parent->style()->standardIcon(QStyle::SP_FileDialogDetailedView), QLineEdit::TrailingPosition);
  a->setObjectName(QStringLiteral("Edt_keyButton"));
  a->setToolTip(QStringLiteral("高级组合查询"));
  QObject::connect(a, &QAction::triggered, parent, std::move(onButton));
  return e;
}

void SetKeywordReadOnly(QLineEdit* box, bool readOnly) {
  box->setReadOnly(readOnly);
  // Read-only stops typing but leaves the actions inside the box clickable, so they have to be
  // disabled separately.
  for (QAction* a : box->actions()) a->setEnabled(!readOnly);
}

QDateEdit* DateBox(QWidget* parent, const QString& name) {
  auto* d = new QDateEdit(parent);
  d->setObjectName(name);
  d->setDisplayFormat(QString::fromLatin1(kDateFormat));
  d->setCalendarPopup(true);
  return d;
}

QWidget* TitleBar(QWidget* parent, QLabel** title, TMyspButton** jump, const QString& jumpCaption) {
  auto* bar = new QWidget(parent);
  bar->setObjectName(QStringLiteral("pnl_title"));
  auto* l = new QHBoxLayout(bar);
  *title = new QLabel(bar);
  (*title)->setObjectName(QStringLiteral("lab_zt"));
  (*title)->setStyleSheet(QStringLiteral("font-weight:bold;font-size:16px;"));
  l->addWidget(*title);
  l->addStretch(1);
  *jump = NewButton(bar, ButtonKind::Page, QStringLiteral("btn_tongji"), jumpCaption);
  l->addWidget(*jump);
  return bar;
}

// Splits at the last "=", so a caption may contain that sign itself: "a=b=f3" maps "a=b" to "f3".
// A line without "=" serves as both caption and field, because left(-1) and mid(0) each return the
// whole line. The comparison is exact, case included.
QString MappedField(const QStringList& map, const QString& caption) {
  for (const QString& line : map) {
    const qsizetype eq = line.lastIndexOf(QLatin1Char('='));
    if (line.left(eq) == caption) return line.mid(eq + 1);
  }
  return QString();
}

namespace {
// Keeps the strip as high as its box and at least as wide as its links.
class StripFitter : public QObject {
 public:
  StripFitter(QWidget* box, QWidget* strip) : QObject(box), box_(box), strip_(strip) { box->installEventFilter(this); }
  // Receives events of both the box and the strip, and returns false so that both widgets still
  // handle them.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest) Fit(box_, strip_);
    return false;
  }
  static void Fit(QWidget* box, QWidget* strip) {
    // With a box 500 wide and the strip at -49, the first term is 549, which keeps the strip's
    // right edge on the box's edge. Including the current width means Fit never narrows the strip,
    // so the resize event it triggers finds nothing left to change.
    const int w = std::max({box->width() - strip->x(), strip->sizeHint().width(), strip->width()});
    strip->resize(w, box->height());
  }

 private:
  QWidget* box_;
  QWidget* strip_;
};

QToolButton* Arrow(QWidget* parent, const QString& name, Qt::ArrowType type, const QString& tip) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setArrowType(type);
  b->setAutoRaise(true);
  b->setToolTip(tip);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}
}  // namespace

// Keeps the right edge where it is by changing the width against the shift. From x 0 a step of -49
// gives x -49 and 49 more width; from x -20 a step of 49 is cut to 20, and the width shrinks by
// 20.
void MoveStrip(QWidget* strip, int dx) {
  const int x = std::min(0, strip->x() + dx);  // never beyond its start
  const int moved = x - strip->x();
  if (!moved) return;
  strip->setGeometry(x, strip->y(), strip->width() - moved, strip->height());
}

QWidget* ScrolledStrip(QWidget* parent, QWidget* strip, QToolButton** left, QToolButton** right) {
  auto* outer = new QWidget(parent);
  auto* lay = new QHBoxLayout(outer);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(2);
  auto* l = Arrow(outer, QStringLiteral("Image2"), Qt::LeftArrow, QStringLiteral("向左移动分类"));
  auto* r = Arrow(outer, QStringLiteral("Image3"), Qt::RightArrow, QStringLiteral("向右移动分类"));
  auto* box = new QWidget(outer);
  box->setObjectName(QStringLiteral("pnl_strip"));
  // The strip is placed by hand, not by a layout, so the box would otherwise claim no height for
  // it. The hint is read once, here, so the strip should already hold its links.
  box->setMinimumHeight(strip->sizeHint().height());
  strip->setParent(box);
  strip->move(0, 0);
  // The constructor makes the filter watch the box; this adds the strip, so links added later
  // widen it too.
  strip->installEventFilter(new StripFitter(box, strip));
  lay->addWidget(l);
  lay->addWidget(box, 1);
  lay->addWidget(r);
  QObject::connect(l, &QToolButton::clicked, strip, [strip] { MoveStrip(strip, -kStripStep); });
  QObject::connect(r, &QToolButton::clicked, strip, [strip] { MoveStrip(strip, kStripStep); });
  if (left) *left = l;
  if (right) *right = r;
  return outer;
}
