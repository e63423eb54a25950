/*
 * Builds the window in which a print template is laid out and turns buttons, mouse and keys into
 * changes of one scene, CurView. Items report through the hooks set on them, the page panel
 * handles presses on empty paper, and an application-wide filter catches keys; all of them work on
 * the scene's selection list, whose order is the order of selecting. LayoutPage follows changes of
 * scale or page, sizing paper and rulers before it places the zones. The scene must exist before a
 * template is read, and closing compares the template's text with that of the last load or save.
 */
#include "design_main.h"

#include "PageSet.h"
#include "ToolProperty.h"
#include "engine.h"
#include "tool_control.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Buttons other than right and middle, the extra ones of some mice included, count as the left
// button.
TMouseButton ButtonOf(Qt::MouseButton b) {
  return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}

// The white page; presses on it outside every item go to the designer.
class TPagePanel : public QWidget {
 public:
  TPagePanel(QWidget* parent, TFrmDesignMain* owner) : QWidget(parent), owner_(owner) {
    setObjectName(QStringLiteral("PanPrint"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // ClientSelected holds from a left press on the empty page until its release or Esc; both ask
    // for a repaint, which then leaves the dotted band out.
    if (owner_->ClientSelected) {
      p.setPen(QPen(Qt::black, 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(owner_->BandRect());
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    const QPoint pt = e->position().toPoint();
    QuorbinGuarded(owner_, [&] {
      owner_->PanPrintMouseDown(ButtonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons()), pt.x(), pt.y());
    });
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint pt = e->position().toPoint();
    QuorbinGuarded(owner_,
                   [&] { owner_->PanPrintMouseMove(ShiftStateOf(e->modifiers(), e->buttons()), pt.x(), pt.y()); });
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    const QPoint pt = e->position().toPoint();
    // The released button still counts, as the items see a release.
    QuorbinGuarded(owner_, [&] {
      owner_->PanPrintMouseUp(ButtonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons() | e->button()), pt.x(),
                              pt.y());
    });
  }

 private:
  TFrmDesignMain* owner_;
};

// A ruler along the page: yellow, red millimetre ticks, centimetre numbers.
class TRuler : public QWidget {
 public:
  // The step is a function and not a number because the zoom changes after the ruler is built.
  // Each paint asks for the pixels per millimetre of that moment, so after a zoom the ruler needs
  // no more than an update().
  TRuler(QWidget* parent, const char* name, bool horizontal, std::function<double()> step)
      : QWidget(parent), horizontal_(horizontal), step_(std::move(step)) {
    setObjectName(QString::fromLatin1(name));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 255, 0));
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    p.setFont(f);
    p.setPen(Qt::red);
    const double s = step_();
    // With a step of zero pos would stay at 0, with a negative one it would fall; either way it
    // would never pass len, which is the only end of the loop below.
    if (s <= 0) return;
    const int len = horizontal_ ? width() : height();
    const int across = horizontal_ ? height() : width();
    for (int i = 0;; ++i) {
      const int pos = RulerTickPos(i, s);
      if (pos > len) break;
      // Ticks run from this offset to the edge that faces the page, so a smaller offset means a
      // longer tick.
      const int from = RulerTickStart(i);
      if (horizontal_) p.drawLine(pos, from, pos, across);
      else p.drawLine(from, pos, across, pos);
      // Only centimetre ticks are numbered, and the one at zero is left bare: tick 20 shows "2",
      // tick 0 nothing.
      if (i % 10 == 0 && i / 10 > 0) {
        const QString n = QString::number(i / 10);
        const int ascent = p.fontMetrics().ascent();
        if (horizontal_) p.drawText(pos + 2, ascent, n);
        else p.drawText(1, pos + 2 + ascent, n);
      }
    }
  }

 private:
  bool horizontal_;
  std::function<double()> step_;
};

// The dashed line that ends the header zone or begins the footer zone.
class TZoneSplitter : public QWidget {
 public:
  TZoneSplitter(QWidget* parent, const char* name, TFrmDesignMain* owner) : QWidget(parent), owner_(owner) {
    setObjectName(QString::fromLatin1(name));
    setCursor(Qt::SplitVCursor);
    setFixedHeight(8);
  }

 protected:
  void paintEvent(QPaintEvent*) override {  // ZoneSplitterPaint
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(Qt::red, 1, Qt::DashLine));
    p.drawLine(0, 2, width(), 2);
    p.drawLine(0, height() - 3, width(), height() - 3);
  }
  void mousePressEvent(QMouseEvent* e) override {
    QuorbinGuarded(owner_, [&] { owner_->ZoneSplitterMouseDown(this, e->button(), e->position().toPoint().y()); });
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    QuorbinGuarded(owner_, [&] { owner_->ZoneSplitterMouseMove(this, e->buttons(), e->position().toPoint().y()); });
  }
  void mouseReleaseEvent(QMouseEvent*) override { owner_->ZoneSplitterMouseUp(); }

 private:
  TFrmDesignMain* owner_;
};

// A zone caption: opaque, light cyan, navy text.
class TZoneLabel : public QLabel {
 public:
  TZoneLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setContentsMargins(3, 1, 3, 1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ColorToQColor(0xF4F4D0));
    p.setPen(ColorToQColor(clNavy));
    p.drawText(contentsRect(), Qt::AlignCenter, text());
  }
};

// Button pictures, drawn so the library needs no image files.
QIcon CommandIcon(const QString& name, int size = 24) {
  // The name is the object name of the button, so one string ties a button to its picture. A name
  // that no branch below knows gives a fully transparent icon and no error, which is what to look
  // for after renaming a button.
  QPixmap px(size, size);
  px.fill(Qt::transparent);
  QPainter p(&px);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(40, 70, 140), accent(210, 90, 30);
  p.setPen(QPen(ink, 1.6));
  // All coordinates below lie on a grid of 24 by 24 units. Scaling the painter lets one drawing
  // serve any size, pen widths included: size 48 gives u = 2, so the pen of 1.6 units becomes 3.2
  // pixels wide.
  const double u = size / 24.0;
  p.scale(u, u);
  auto bars = [&](std::initializer_list<QRectF> rs, const QColor& c) {
    for (const QRectF& r : rs) p.fillRect(r, c);
  };
  if (name == "BtnSave") {
    p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
    bars({QRectF(7, 3, 10, 6)}, ink);
    bars({QRectF(6, 13, 12, 7)}, accent);
  } else if (name == "BtnPageSetup") {
    p.drawRect(QRectF(5, 2, 14, 20));
    p.setPen(QPen(accent, 1.2, Qt::DashLine));
    p.drawRect(QRectF(8, 5, 8, 14));
  } else if (name == "BtnPrint") {
    p.drawRect(QRectF(3, 9, 18, 9));
    p.drawRect(QRectF(7, 3, 10, 6));
    bars({QRectF(7, 15, 10, 7)}, accent);
  } else if (name == "BtnPreview") {
    p.drawRect(QRectF(3, 2, 13, 18));
    p.setPen(QPen(accent, 2));
    p.drawEllipse(QRectF(10, 10, 8, 8));
    p.drawLine(QPointF(17, 17), QPointF(22, 22));
  } else if (name == "BtnZoomIn" || name == "BtnZoomOut") {
    p.drawEllipse(QRectF(3, 3, 14, 14));
    p.drawLine(QPointF(15, 15), QPointF(22, 22));
    p.setPen(QPen(accent, 2));
    p.drawLine(QPointF(6, 10), QPointF(14, 10));
    if (name == "BtnZoomIn") p.drawLine(QPointF(10, 6), QPointF(10, 14));
  } else if (name == "BtnToFront" || name == "BtnToBack") {
    const bool front = name == "BtnToFront";
    p.setBrush(front ? QColor(220, 220, 220) : accent);
    p.drawRect(QRectF(3, 3, 12, 12));
    p.setBrush(front ? accent : QColor(220, 220, 220));
    p.drawRect(QRectF(9, 9, 12, 12));
  } else if (name == "btn7") {
    p.drawEllipse(QRectF(2, 2, 20, 20));
    QFont f = p.font();
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.setPen(accent);
    p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
  } else if (name == "BtnNone") {
    QPainterPath arrow;
    arrow.moveTo(6, 2);
    arrow.lineTo(6, 20);
    arrow.lineTo(10, 16);
    arrow.lineTo(13, 22);
    arrow.lineTo(16, 21);
    arrow.lineTo(13, 15);
    arrow.lineTo(18, 15);
    arrow.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(arrow);
  } else if (name == "BtnAddText") {
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(18);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("A"));
    p.setPen(QPen(accent, 1.6));
    p.drawLine(QPointF(4, 22), QPointF(20, 22));
  } else if (name == "BtnAddGrid") {
    p.drawRect(QRectF(2, 4, 20, 16));
    p.drawLine(QPointF(2, 9), QPointF(22, 9));
    p.drawLine(QPointF(2, 14), QPointF(22, 14));
    p.drawLine(QPointF(9, 4), QPointF(9, 20));
    p.drawLine(QPointF(15, 4), QPointF(15, 20));
    bars({QRectF(3, 5, 18, 3)}, accent);
  } else if (name == "BtnAddPic") {
    p.drawRect(QRectF(2, 4, 20, 16));
    p.setBrush(accent);
    p.drawEllipse(QRectF(14, 6, 5, 5));
    QPainterPath hill;
    hill.moveTo(3, 19);
    hill.lineTo(9, 10);
    hill.lineTo(14, 16);
    hill.lineTo(17, 13);
    hill.lineTo(21, 19);
    hill.closeSubpath();
    p.setBrush(QColor(70, 150, 70));
    p.drawPath(hill);
  } else if (name == "BtnAddShape") {
    // Offsets divisible by three, here 3 and 18, get the wide bar; the rest are narrow.
    for (int x : {3, 5, 8, 10, 13, 16, 18, 20}) bars({QRectF(x, 4, x % 3 ? 1.4 : 2.2, 14)}, ink);
    bars({QRectF(3, 19, 18, 2)}, accent);
  } else {
    // Arranging: boxes against a guide line.
    const QColor box(accent);
    if (name == "BtnLeft" || name == "BtnRight") {
      const bool left = name == "BtnLeft";
      const double gx = left ? 3 : 21;
      p.drawLine(QPointF(gx, 2), QPointF(gx, 22));
      bars({left ? QRectF(5, 5, 14, 5) : QRectF(5, 5, 14, 5), left ? QRectF(5, 14, 9, 5) : QRectF(10, 14, 9, 5)}, box);
    } else if (name == "BtnTop" || name == "BtnBotton") {
      const bool top = name == "BtnTop";
      const double gy = top ? 3 : 21;
      p.drawLine(QPointF(2, gy), QPointF(22, gy));
      bars({top ? QRectF(5, 5, 5, 14) : QRectF(5, 5, 5, 14), top ? QRectF(14, 5, 5, 9) : QRectF(14, 10, 5, 9)}, box);
    } else if (name == "Btn1" || name == "Btn2") {
      bars({QRectF(name == "Btn1" ? 2 : 6, 8, name == "Btn1" ? 20 : 12, 8)}, box);
      p.drawLine(QPointF(2, 20), QPointF(22, 20));
    } else if (name == "Btn3" || name == "Btn4") {
      bars({QRectF(8, name == "Btn3" ? 2 : 6, 8, name == "Btn3" ? 20 : 12)}, box);
      p.drawLine(QPointF(20, 2), QPointF(20, 22));
    } else if (name == "Btn5") {
      bars({QRectF(2, 7, 4, 10), QRectF(10, 7, 4, 10), QRectF(18, 7, 4, 10)}, box);
    } else if (name == "Btn6") {
      bars({QRectF(7, 2, 10, 4), QRectF(7, 10, 10, 4), QRectF(7, 18, 10, 4)}, box);
    }
  }
  return QIcon(px);
}

// The name does double duty: it selects the picture and becomes the object name by which the
// page's popup menu finds the button again. An empty hint falls back to the caption.
QPushButton* AddTopButton(QWidget* bar, QHBoxLayout* lay, const char* name, const QString& caption,
                          const QString& hint = QString()) {
  auto* b = new QPushButton(CommandIcon(QString::fromLatin1(name)), caption, bar);
  b->setObjectName(QString::fromLatin1(name));
  b->setIconSize(QSize(22, 22));
  b->setToolTip(hint.isEmpty() ? caption : hint);
  // Push buttons in a QDialog are auto-default otherwise, and Enter pressed anywhere in the window
  // could then trigger one of them.
  b->setAutoDefault(false);
  b->setFlat(true);
  b->setMinimumHeight(40);
  lay->addWidget(b);
  return b;
}

// Sets up the button but leaves placing it to the caller, since the insert tools go into a column
// and the arranging tools into a grid.
QToolButton* AddSideButton(QWidget* bar, const char* name, const QString& caption, bool withText) {
  auto* b = new QToolButton(bar);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(caption);
  b->setToolTip(caption);
  b->setIcon(CommandIcon(QString::fromLatin1(name)));
  b->setIconSize(QSize(22, 22));
  b->setAutoRaise(true);
  if (withText) {
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFixedSize(67, 50);
  } else {
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setFixedSize(32, 30);
  }
  return b;
}

int TruncPx(double v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

// The position is computed from the tick number, not by adding up steps, so the cut fractions do
// not accumulate. With a step of 3.78 tick 10 lies at 37; adding a truncated 3 ten times would put
// it at 30.
int RulerTickPos(int i, double step) { return static_cast<int>(std::trunc(i * step)); }
// Gives 0 for whole centimetres, 8 for half ones and 14 for the other millimetres.
int RulerTickStart(int i) { return i % 10 == 0 ? 0 : i % 5 == 0 ? 8 : 14; }

// Builds the widgets first, because LayoutPage sizes the page panel and both rulers, and runs
// LayoutPage before LoadTemplate, because that call creates the scene the template is read into.
TFrmDesignMain::TFrmDesignMain(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmDesignMain"));
  setWindowTitle(QStringLiteral("自定义打印模板设计"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  resize(1126, 757);
  InstallFontSubstitutions();
  QFont f(QStringLiteral("宋体"));
  f.setPixelSize(15);
  setFont(f);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  // Top bar.
  auto* top = new QWidget(this);
  top->setObjectName(QStringLiteral("TopBar"));
  top->setFixedHeight(55);
  top->setAutoFillBackground(true);
  auto* tl = new QHBoxLayout(top);
  tl->setContentsMargins(6, 4, 6, 4);
  // Connects a click to a member function given by pointer. It fits functions without arguments
  // only, which is why the print button, whose DoPrint takes two, is connected separately.
  auto cmd = [this](QAbstractButton* b, auto fn) {
    connect(b, &QAbstractButton::clicked, this, [this, fn] { QuorbinGuarded(this, [this, fn] { (this->*fn)(); }); });
  };
  cmd(AddTopButton(top, tl, "BtnSave", QStringLiteral("保存")), &TFrmDesignMain::Save);
  cmd(AddTopButton(top, tl, "BtnPageSetup", QStringLiteral("页大小"), QStringLiteral("页面设置")),
      &TFrmDesignMain::BtnPageSetupClick);
  connect(AddTopButton(top, tl, "BtnPrint", QStringLiteral("打印设置"), QStringLiteral("打印")), &QPushButton::clicked,
          this, [this] { QuorbinGuarded(this, [this] { DoPrint(false, true); }); });
  cmd(AddTopButton(top, tl, "BtnPreview", QStringLiteral("预览")), &TFrmDesignMain::DoPreview);
  cmd(AddTopButton(top, tl, "BtnZoomIn", QStringLiteral("放大")), &TFrmDesignMain::ZoomIn);
  cmd(AddTopButton(top, tl, "BtnZoomOut", QStringLiteral("缩小")), &TFrmDesignMain::ZoomOut);
  cmd(AddTopButton(top, tl, "BtnToFront", QStringLiteral("移到上一层")), &TFrmDesignMain::BringToFront);
  cmd(AddTopButton(top, tl, "BtnToBack", QStringLiteral("移到下一层")), &TFrmDesignMain::SendToBack);
  cmd(AddTopButton(top, tl, "btn7", QStringLiteral("模板设计帮助")), &TFrmDesignMain::OpenHelp);
  pageHint_ = new QLabel(top);
  pageHint_->setObjectName(QStringLiteral("LabPageHint"));
  pageHint_->setStyleSheet(QStringLiteral("color: #a04000;"));
  pageHint_->setWordWrap(true);
  // Takes what room the bar has left; it never widens the window.
  pageHint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  pageHint_->hide();
  tl->addSpacing(12);
  tl->addWidget(pageHint_, 1);
  root->addWidget(top);

  auto* body = new QHBoxLayout;
  body->setSpacing(0);
  root->addLayout(body, 1);

  // Left bar: insert tools, then arranging in two columns.
  auto* left = new QWidget(this);
  left->setObjectName(QStringLiteral("LeftBar"));
  left->setFixedWidth(71);
  auto* ll = new QVBoxLayout(left);
  ll->setContentsMargins(2, 4, 2, 4);
  ll->setSpacing(2);
  auto* insertLabel = new QLabel(QStringLiteral("插入工具"), left);
  insertLabel->setAlignment(Qt::AlignCenter);
  ll->addWidget(insertLabel);
  auto* none = AddSideButton(left, "BtnNone", QStringLiteral("选中"), true);
  // Disarms a pending insert, so the next drag on the page selects items again.
  connect(none, &QToolButton::clicked, this, [this] {
    ToolType = ttNone;
    panPrint_->unsetCursor();
  });
  ll->addWidget(none);
  struct Ins {
    const char* name;
    const char* caption;
    TToolType kind;
  };
  for (const Ins& i : {Ins{"BtnAddText", "插入文字", ttText}, Ins{"BtnAddGrid", "插入表格", ttGrid},
                       Ins{"BtnAddPic", "插入图片", ttImage}, Ins{"BtnAddShape", "插入条码", ttBarCode}}) {
    auto* b = AddSideButton(left, i.name, QString::fromUtf8(i.caption), true);
    // The slot runs long after the loop's temporary list is gone, so it captures its own copy of
    // the kind and not the loop variable.
    const TToolType kind = i.kind;
    connect(b, &QToolButton::clicked, this,
            [this, kind] { QuorbinGuarded(this, [this, kind] { InsertFromToolbar(kind); }); });
    ll->addWidget(b);
  }
  auto* line = new QFrame(left);
  line->setFrameShape(QFrame::HLine);
  ll->addWidget(line);
  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  struct Arr {
    const char* name;
    const char* caption;
    void (TFrmDesignMain::*fn)();
  };
  const Arr arrange[] = {{"BtnLeft", "左对齐", &TFrmDesignMain::AlignLefts},
                         {"BtnRight", "右对齐", &TFrmDesignMain::AlignRights},
                         {"BtnTop", "上对齐", &TFrmDesignMain::AlignTops},
                         {"BtnBotton", "下对齐", &TFrmDesignMain::AlignBottoms},
                         {"Btn1", "增加宽度", &TFrmDesignMain::GrowWidth},
                         {"Btn2", "减小宽度", &TFrmDesignMain::SameWidth},
                         {"Btn3", "增加高度", &TFrmDesignMain::SameHeight},
                         {"Btn4", "减小高度", &TFrmDesignMain::ShrinkHeight},
                         {"Btn5", "水平等间距", &TFrmDesignMain::SpaceHorizontally},
                         {"Btn6", "垂直等间距", &TFrmDesignMain::SpaceVertically}};
  // Fills the grid row by row with two buttons each: the fifth entry has k = 4 and lands in row 2,
  // column 0.
  int k = 0;
  for (const Arr& a : arrange) {
    auto* b = AddSideButton(left, a.name, QString::fromUtf8(a.caption), false);
    cmd(b, a.fn);
    grid->addWidget(b, k / 2, k % 2);
    ++k;
  }
  // The captions alone do not say what the two "same size" buttons do.
  struct Tip {
    const char* name;
    const char* tip;
  };
  for (const Tip& t : {Tip{"Btn1", "所选项目各加宽 1 毫米"}, Tip{"Btn2", "所选项目都与第一个选中的项目同宽"},
                       Tip{"Btn3", "所选项目都与第一个选中的项目同高"}, Tip{"Btn4", "所选项目各减低 1 毫米"}})
    if (auto* b = left->findChild<QAbstractButton*>(QString::fromLatin1(t.name)))
      b->setToolTip(QString::fromUtf8(t.tip));
  ll->addLayout(grid);
  ll->addStretch(1);
  body->addWidget(left);

  // Work area: grey scroll box, rulers, the white page.
  scrollBox_ = new QScrollArea(this);
  scrollBox_->setObjectName(QStringLiteral("ScrollBox"));
  scrollBox_->setBackgroundRole(QPalette::Dark);
  pageArea_ = new QWidget;
  pageArea_->setObjectName(QStringLiteral("PageArea"));
  pageArea_->setAutoFillBackground(true);
  QPalette pal = pageArea_->palette();
  pal.setColor(QPalette::Window, QColor(128, 128, 128));
  pageArea_->setPalette(pal);
  panPrint_ = new TPagePanel(pageArea_, this);
  panPrint_->move(32, 34);
  // The rulers exist before the scene does, hence the test for CurView; until then the scale
  // counts as 1.
  PbxHorizontal = new TRuler(pageArea_, "PbxHorizontal", true,
                             [this] { return PixelPerMmX * (CurView ? CurView->ViewScale() : 1); });
  PbxHorizontal->setGeometry(32, 6, 100, 25);
  PbxVertical = new TRuler(pageArea_, "PbxVertical", false,
                           [this] { return PixelPerMmY * (CurView ? CurView->ViewScale() : 1); });
  PbxVertical->setGeometry(6, 34, 23, 100);
  scrollBox_->setWidget(pageArea_);
  body->addWidget(scrollBox_, 1);

  // Page popup menu.
  pmView_ = new QMenu(this);
  pmView_->setObjectName(QStringLiteral("PmView"));
  // A menu entry presses the button of the given name and does not call the action itself, so menu
  // and button can't drift apart. The button is looked up when the entry is chosen; an unknown
  // name then does nothing.
  auto menuClicks = [this](const QString& text, const char* button) {
    QAction* a = pmView_->addAction(text);
    const QString name = QString::fromLatin1(button);
    connect(a, &QAction::triggered, this, [this, name] {
      if (auto* b = findChild<QAbstractButton*>(name)) b->click();
    });
  };
  menuClicks(QStringLiteral("打印预览"), "BtnPreview");
  menuClicks(QStringLiteral("保存当前模板"), "BtnSave");
  pmView_->addSeparator();
  menuClicks(QStringLiteral("页面设置..."), "BtnPageSetup");
  pmView_->addSeparator();
  menuClicks(QStringLiteral("插入文字"), "BtnAddText");
  menuClicks(QStringLiteral("插入表格"), "BtnAddGrid");
  menuClicks(QStringLiteral("插入图片"), "BtnAddPic");
  menuClicks(QStringLiteral("插入条码"), "BtnAddShape");
  pmView_->addSeparator();

  // Keys are seen before the focused control (and before the scroll box
  // takes the arrows).
  qApp->installEventFilter(this);

  // FormCreate
  LayoutPage();
  IsDefaultWay = true;
  // A reading error leaves LoadTemplate before its own MarkSaved, so the starting point is
  // recorded once more after the handlers, whichever way the load went.
  try {
    LoadTemplate();
  } catch (const QuorbinError& e) {
    // The window goes on with what was read; saving it is refused.
    loadFailed_ = true;
    QuorbinMessage(this, e.message(), QString(), QuorbinMsgIcon::Error);
  } catch (const std::exception& e) {
    loadFailed_ = true;
    QuorbinMessage(this, QString::fromLocal8Bit(e.what()), QString(), QuorbinMsgIcon::Error);
  }
  // What was read is the starting point (a refused save has nothing to ask).
  MarkSaved();
}

TFrmDesignMain::~TFrmDesignMain() {
  // Comes first so that no key press can reach FormKeyDown while the scene is being taken apart.
  qApp->removeEventFilter(this);
  // FormDestroy: the items, the data grids and the parsed template go.
  if (CurView) {
    // The selection is dropped while its items are still alive, since unselecting calls into each
    // of them. Clipboard items are not in the scene's item list, so DeleteItem does not reach them
    // and they are deleted by hand. The scene goes last because it holds all these lists.
    UnselectItem(nullptr);
    DeleteItem(nullptr);
    for (TCustomTool* t : CurView->ClipboardList) delete t;
    CurView->ClipboardList.Clear();
  }
  ClearGridRegistry();
  Engine().TemplateObject.reset();
  delete CurView;
  CurView = nullptr;
}

// ---- page and zones --------------------------------------------------------

void TFrmDesignMain::LayoutPage() {
  // Runs at start, after loading, after the page dialog and whenever the scene reports a new
  // scale. The resolution is read anew each time, and every pixel size below is derived from
  // millimetres, so repeated calls do not add up rounding errors.
  PixelPerMmX = GetPixelPerMm(logicalDpiX());
  PixelPerMmY = GetPixelPerMm(logicalDpiY());
  if (!CurView) {
    // CurView is assigned before the hook is set, so a scale change reported from inside NewScene
    // would re-enter here with the scene in place and not create a second one.
    CurView = new TprintScene(Engine().EngineModuleName, 210, 297);
    CurView->OnChangeScale = [this](TprintScene*) { LayoutPage(); };
    CurView->NewScene();
  }
  const double vs = CurView->ViewScale();
  int w = panPrint_->width(), h = panPrint_->height();
  // The sheet sizes are stored for portrait. Landscape swaps them: a sheet of 210 by 297 is laid
  // out 297 wide and 210 high. With another orientation value the panel keeps its present size.
  if (CurView->Orientation == poPortrait) {
    h = TruncPx(CurView->LbHeight * PixelPerMmY * vs);
    w = TruncPx(CurView->LbWidth * PixelPerMmX * vs);
  } else if (CurView->Orientation == poLandscape) {
    h = TruncPx(CurView->LbWidth * PixelPerMmY * vs);
    w = TruncPx(CurView->LbHeight * PixelPerMmX * vs);
  }
  panPrint_->resize(std::max(1, w), std::max(1, h));
  PbxHorizontal->resize(panPrint_->width(), PbxHorizontal->height());
  PbxVertical->resize(PbxVertical->width(), panPrint_->height());
  PbxHorizontal->update();
  PbxVertical->update();
  // The grey area ends 32 pixels right of the page and 28 below it. The scroll box takes its range
  // from this size, so it must follow the page.
  pageArea_->resize(panPrint_->x() + panPrint_->width() + 32, panPrint_->y() + panPrint_->height() + 28);
  LayoutTemplateZones();
}

void TFrmDesignMain::RefreshTemplateZones() {
  LayoutTemplateZones();
  panPrint_->update();
}

// Brings the zone heights of the scene into a usable state before they are drawn. It writes to the
// scene itself, so a mere layout can switch zones on or change their heights.
void TFrmDesignMain::NormalizeTemplateZones() {
  TprintScene& s = *CurView;
  const double P = s.PageHeightMm() > 0 ? s.PageHeightMm() : 297;
  const double k = s.ViewScale() * PixelPerMmY;
  if (s.TemplateZonesEnabled) {
    if (s.TemplateHeaderHeight <= 0) s.TemplateHeaderHeight = 40;
    if (s.TemplateFooterHeight <= 0) s.TemplateFooterHeight = 30;
  } else {
    // A template without zones gets them only if it holds a grid with automatic rows; the first
    // such grid in the list marks the detail zone. Without one the zones stay off and just the
    // limits at the end apply.
    TptGrid* table = nullptr;
    for (TCustomTool* t : s.ToolList)
      if (auto* g = dynamic_cast<TptGrid*>(t); g && g->AutoCalcRows()) {
        table = g;
        break;
      }
    if (table) {
      s.TemplateZonesEnabled = true;
      // Measured from the content tops, as the items' millimetre positions are.
      const double h = (table->Top() + 7) / k;
      s.TemplateHeaderHeight = h >= 20 ? h : 20;
      // m is the top of the footer in millimetres and starts 30 above the page end, so the footer
      // found here is at least 30 mm high. An item below the table at 260 mm on a page of 297
      // pulls it up to 37 mm, while one at 280 mm changes nothing.
      double m = P - 30;
      for (TCustomTool* t : s.ToolList)
        if (t != table && t->Top() > table->Top() + table->Height()) m = std::min(m, (t->Top() + 7) / k);
      s.TemplateFooterHeight = P - m < 20 ? 30 : P - m;
    }
  }
  if (s.TemplateHeaderHeight < 10) s.TemplateHeaderHeight = 10;
  if (s.TemplateFooterHeight < 10) s.TemplateFooterHeight = 10;
  // The header keeps its height and the footer gives way, to leave 20 mm for the details. On a
  // page of 297 mm, 200 and 100 exceed 277, so the footer becomes 77. When the header leaves too
  // little room, the footer's floor of 10 mm wins over the gap.
  if (s.TemplateHeaderHeight + s.TemplateFooterHeight > P - 20) {
    s.TemplateFooterHeight = P - s.TemplateHeaderHeight - 20;
    if (s.TemplateFooterHeight < 10) s.TemplateFooterHeight = 10;
  }
}

void TFrmDesignMain::EnsureZoneControls() {
  // The header splitter stands for all five controls: they are created together, once, so its
  // pointer alone tells whether they exist.
  if (FHeaderZoneSplitter) return;
  // The zone controls lie over the page (siblings above it), so the page's
  // own children stay the items' controls.
  FHeaderZoneSplitter = new TZoneSplitter(pageArea_, "FHeaderZoneSplitter", this);
  FFooterZoneSplitter = new TZoneSplitter(pageArea_, "FFooterZoneSplitter", this);
  auto label = [this](const char* name, const QString& text) {
    auto* l = new TZoneLabel(text, pageArea_);
    l->setObjectName(QString::fromLatin1(name));
    l->adjustSize();
    return l;
  };
  FHeaderZoneLabel = label("FHeaderZoneLabel", QStringLiteral("表头区"));
  FDetailZoneLabel = label("FDetailZoneLabel", QStringLiteral("明细区"));
  FFooterZoneLabel = label("FFooterZoneLabel", QStringLiteral("表尾区"));
}

// Takes page coordinates; the zone controls are children of the grey area, so the page's own
// offset is added.
void TFrmDesignMain::PlaceOnPage(QWidget* w, int x, int y) { w->move(panPrint_->x() + x, panPrint_->y() + y); }

// Places splitters and captions from the scene's millimetre heights, after those have been
// normalized. It is cheap enough to run on each step of a splitter drag, since existing controls
// are only moved, never rebuilt.
void TFrmDesignMain::LayoutTemplateZones() {
  EnsureZoneControls();
  if (CurView) NormalizeTemplateZones();
  const bool on = CurView && CurView->TemplateZonesEnabled;
  for (QWidget* w : {FHeaderZoneSplitter, FFooterZoneSplitter, static_cast<QWidget*>(FHeaderZoneLabel),
                     static_cast<QWidget*>(FDetailZoneLabel), static_cast<QWidget*>(FFooterZoneLabel)})
    w->setVisible(on);
  if (!on) return;
  const double k = PixelPerMmY * CurView->ViewScale();
  const int H = TruncPx(CurView->PageHeightMm() * k);
  auto within = [](int v, int a, int b) { return std::min(std::max(v, a), b); };
  // hp and ft are the lower edge of the header and the upper edge of the footer in page pixels.
  // With k = 4 and 297 mm, H is 1188; a header of 40 mm gives hp = 160, a footer of 30 mm gives ft
  // = 1188 - 120 = 1068. The limits keep 20 pixels between the lines and at the page ends, so the
  // captions have room.
  const int hp = within(RoundEven(CurView->TemplateHeaderHeight * k), 20, H - 40);
  const int ft = within(H - RoundEven(CurView->TemplateFooterHeight * k), hp + 20, H - 20);
  FHeaderZoneSplitter->resize(panPrint_->width(), 8);
  FFooterZoneSplitter->resize(panPrint_->width(), 8);
  // The splitter is 8 pixels high, so moving it up by 4 centres it on the zone's edge.
  PlaceOnPage(FHeaderZoneSplitter, 0, hp - 4);
  PlaceOnPage(FFooterZoneSplitter, 0, ft - 4);
  const int lh = FHeaderZoneLabel->height();
  PlaceOnPage(FHeaderZoneLabel, 8, std::max(4, hp / 2 - lh / 2));
  PlaceOnPage(FDetailZoneLabel, 8, std::max(hp + 6, hp + (ft - hp) / 2 - lh / 2));
  PlaceOnPage(FFooterZoneLabel, 8, std::max(ft + 6, ft + (H - ft) / 2 - lh / 2));
  // Raised in this order, the captions end up above the splitters, and all of them above the page
  // panel.
  for (QWidget* w : {FHeaderZoneSplitter, FFooterZoneSplitter, static_cast<QWidget*>(FHeaderZoneLabel),
                     static_cast<QWidget*>(FDetailZoneLabel), static_cast<QWidget*>(FFooterZoneLabel)})
    w->raise();
}

void TFrmDesignMain::ZoneSplitterMouseDown(QWidget* splitter, Qt::MouseButton button, int y) {
  if (button != Qt::LeftButton) return;
  FZoneDragMode = splitter == FHeaderZoneSplitter ? zdmHeader : zdmFooter;
  FZoneDragOffsetY = y;
}

void TFrmDesignMain::ZoneSplitterMouseMove(QWidget* splitter, Qt::MouseButtons buttons, int y) {
  if (!(buttons & Qt::LeftButton) || FZoneDragMode == zdmNone || !CurView) return;
  const int top = splitter->y() - panPrint_->y();  // splitter Top in page pixels
  const double py = y + top - FZoneDragOffsetY;
  const double k = PixelPerMmY * CurView->ViewScale();
  // Measured against the page as printed, as the layout and the renderer do.
  const double P = CurView->PageHeightMm();
  auto within = [](double v, double a, double b) { return std::min(std::max(v, a), b); };
  // Each zone is at least 10 mm high and may grow until 20 mm remain for the details. On a page of
  // 297 mm with a footer of 30 the header can reach 247 mm. The other zone is never pushed.
  if (FZoneDragMode == zdmHeader)
    CurView->TemplateHeaderHeight = within(py / k, 10, P - CurView->TemplateFooterHeight - 20);
  else CurView->TemplateFooterHeight = within(P - py / k, 10, P - CurView->TemplateHeaderHeight - 20);
  isNew = true;
  LayoutTemplateZones();
}

void TFrmDesignMain::ZoneSplitterMouseUp() { FZoneDragMode = zdmNone; }

// ---- loading, saving, windows ----------------------------------------------

void TFrmDesignMain::HookItem(TCustomTool* item) {
  // Both loaded and newly inserted items pass through here; an item without these hooks could be
  // neither selected nor dragged along with a group. The handlers hold a pointer to the window, so
  // the items must not outlive it.
  item->OnMouseDown = [this](TCustomTool* t, TMouseButton b, TShiftState s, int x, int y) {
    ItemMouseDown(t, b, s, x, y);
  };
  item->OnMouseMove = [this](TCustomTool* t, TShiftState s, int x, int y) { ItemMouseMove(t, s, x, y); };
  item->OnMouseUp = [this](TCustomTool* t, TMouseButton b, TShiftState s, int x, int y) { ItemMouseUp(t, b, s, x, y); };
  item->OnDblClick = [this](TCustomTool*) { QuorbinGuarded(this, [this] { BtnSxClick(); }); };
  item->OnResize = [this](TCustomTool* t) { ItemResize(t); };
}

void TFrmDesignMain::LoadTemplate() {
  // DeleteItem empties the selection list as well, so the call after it finds no pointer to a
  // deleted item.
  DeleteItem(nullptr);
  UnselectItem(nullptr);
  const EngineGlobals& g = Engine();
  TemplateReadOptions opt;
  opt.reader = TemplateReader::Designer;
  opt.geometry = Geometry();
  // The reader calls this for each item it creates, so items already have their handlers when
  // their properties and size are read.
  opt.onItemCreated = [this](TCustomTool* t) { HookItem(t); };
  // True also when there is no template at all, so the hint about a missing page setup appears
  // only if a template was read and had none.
  const bool hadPage =
      !g.TemplateObject || ReadTemplate(*CurView, *g.TemplateObject, g.EngineModuleName, QString(), opt);
  IsDefaultWay = true;
  for (TCustomTool* t : CurView->ToolList) t->SetParent(panPrint_);
  pageHint_->setText(QStringLiteral("模板还没有页面设置，已按 A4 纵向打开；设计好后请保存。"));
  pageHint_->setVisible(!hadPage);
  // Must precede MarkSaved: the layout may fill in zone heights, and these then belong to the
  // starting point and not to the user's changes.
  LayoutPage();
  MarkSaved();
}

void TFrmDesignMain::MarkSaved() {
  // Takes the same module name, title and geometry as the write in SaveTemplate. If the two calls
  // came to differ, the comparison would no longer be with what is really stored.
  savedText_ = TemplateText(*CurView, CurView->ModuleName, QStringLiteral("模板"), Geometry());
}

bool TFrmDesignMain::HasUnsavedChanges() const {
  // Compared as the template that would be saved, so a click or a zoom is
  // no change, and an edit undone by hand is none either.
  return CurView && TemplateText(*CurView, CurView->ModuleName, QStringLiteral("模板"), Geometry()) != savedText_;
}

// True means the window may close. Save passes on the result of SaveTemplate, so a refused save
// keeps the window open, and after an incomplete load only discarding lets changed work go. Any
// other answer counts as cancel.
bool TFrmDesignMain::ConfirmClose() {
  if (!HasUnsavedChanges()) return true;
  switch (QuorbinAskSave(this, QStringLiteral("保存修改吗？"))) {
    case QuorbinAnswer::Save: return SaveTemplate();
    case QuorbinAnswer::Discard: return true;
    default: return false;
  }
}

void TFrmDesignMain::reject() {
  // QDialog's close handling calls reject() itself. closing_ tells that the question was already
  // answered in closeEvent; without it the user would be asked twice.
  if (closing_ || ConfirmClose()) QDialog::reject();
}

void TFrmDesignMain::closeEvent(QCloseEvent* e) {
  // Starts as false, so the window stays open if ConfirmClose does not run to its end.
  bool ok = false;
  QuorbinGuarded(this, [&] { ok = ConfirmClose(); });
  if (!ok) {
    e->ignore();
    return;
  }
  closing_ = true;
  QDialog::closeEvent(e);
  closing_ = false;
}

void TFrmDesignMain::DoPreview() { QuorbinRunPreviewWindow(*CurView, this); }

void TFrmDesignMain::DoPrint(bool selectWay, bool showDialog) {
  QuorbinRunPrintWindow(*CurView, this, selectWay, showDialog);
}

void TFrmDesignMain::Save() { SaveTemplate(); }

bool TFrmDesignMain::SaveTemplate() {
  // A template that could not be read completely would overwrite the
  // stored one with what little was read.
  if (loadFailed_) {
    QuorbinMessage(this, QStringLiteral("模板读取不完整，不能保存"), QStringLiteral("提示"), QuorbinMsgIcon::Warning);
    return false;
  }
  // The baseline moves only after the write returned. If the write throws, the changes still count
  // as unsaved and closing asks again.
  WriteTemplate(*CurView, CurView->ModuleName, QStringLiteral("模板"), Geometry());
  MarkSaved();
  pageHint_->hide();
  QuorbinMessage(this, QStringLiteral("模板保存成功"));
  return true;
}

void TFrmDesignMain::OpenHelp() {
  // Only web addresses are opened: the help setting must not start programs.
  const QUrl url(Engine().HelpAddress.trimmed());
  if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
    QDesktopServices::openUrl(url);
}

// Opens the property dialog, which handles exactly one item; none or several get a message
// instead. It is reached by a double click on an item and by placing an item with a mere click on
// the page.
void TFrmDesignMain::BtnSxClick() {
  isNew = true;
  if (CurView->SelectList.Count() != 1) {
    QuorbinMessage(this, QStringLiteral("请先选择 1 个项目!"), QStringLiteral("提示"), QuorbinMsgIcon::Information);
    return;
  }
  CurView->SelectList[0]->EnableMouse = false;
  TFrmToolProperty dlg(this);
  dlg.SetInit(CurView, PixelPerMmX, PixelPerMmY);
  QuorbinExec(&dlg);
  // The edited item may be the table or may stand below it, and the zones can be derived from
  // both, so they are laid out afresh.
  RefreshTemplateZones();
}

void TFrmDesignMain::BtnPageSetupClick() {
  TFrmPageSetup dlg(this);
  dlg.SetInit(CurView, true, IsDefaultWay);
  QuorbinExec(&dlg);
  // The way is taken over only when the dialog reports 1, but the page is laid out again after
  // every outcome.
  if (dlg.ReturnState() == 1) IsDefaultWay = dlg.DefaultWay();
  LayoutPage();
}

// ---- item lists ------------------------------------------------------------

void TFrmDesignMain::AddItem(TCustomTool* item) { CurView->ToolList.Add(item); }

// Brings each item's mark in line with the number selected: a single one is ssSelected, several
// are ssMultiSelected. It has to run after every change of the list, because dragging tells a lone
// item from a group by this mark. An empty list simply runs through the loop.
void TFrmDesignMain::ReMark() {
  TptToolList& sel = CurView->SelectList;
  if (sel.Count() == 1) sel.Items(0)->SetSelected(ssSelected);
  else
    for (TCustomTool* t : sel) t->SetSelected(ssMultiSelected);
}

void TFrmDesignMain::SelectItem(TCustomTool* item) {
  // An item must not be listed twice, or a key step would move it by two pixels and the spacing
  // would count its width twice. Selecting a listed item again also leaves its place unchanged,
  // and the first place is the reference for several arranging commands.
  if (CurView->SelectList.IndexOf(item) < 0) CurView->SelectList.Add(item);
  ReMark();
}

// Null stands for the whole selection. With a single item the rest is marked anew, so the last one
// left of a pair turns from ssMultiSelected back to ssSelected.
void TFrmDesignMain::UnselectItem(TCustomTool* item) {
  if (!CurView) return;
  if (item) {
    item->SetSelected(ssNone);
    CurView->SelectList.Remove(item);
    ReMark();
    return;
  }
  for (TCustomTool* t : CurView->SelectList) t->SetSelected(ssNone);
  CurView->SelectList.Clear();
}

void TFrmDesignMain::DeleteItem(TCustomTool* item) {
  if (!CurView) return;
  if (item) {
    CurView->FreeItem(item);
    ReMark();
    return;
  }
  // The pointers are copied and both lists emptied before the first delete, so nothing that runs
  // during the deletion can find a freed item through the scene.
  std::vector<TCustomTool*> items(CurView->ToolList.begin(), CurView->ToolList.end());
  CurView->ToolList.Clear();
  CurView->SelectList.Clear();
  for (TCustomTool* t : items) delete t;
}

// Creates the item of the armed tool and leaves it as the only selection. A tool without a kind
// ends the call at once, so the page can call this on every release. One arming places one item,
// as the tool is reset at the end.
void TFrmDesignMain::InsertItem(TShiftState, int x, int y, int width, int height) {
  const TItemKind* kind = ItemKindOf(ToolType);
  if (!kind) return;
  TCustomTool* item = kind->create();
  HookItem(item);
  item->SetScale(CurView->ViewScale());
  if (item->ToolType() == ttBarCode) item->SetCaption(QStringLiteral("01234567"));
  item->SetBounds(x, y, item->Width(), item->Height());
  if (item->ToolType() == ttText || item->ToolType() == ttGrid) item->SetAutoSpace(false);
  item->SetParent(panPrint_);
  if (item->ToolType() == ttText) item->SetCaption(QStringLiteral("文本abc"));
  if (auto* g = dynamic_cast<TptGrid*>(item)) {
    g->SetShowBorder(true);
    g->GridHeadRow = 1;
    g->GridHeadHeight = 8;
    g->pixel = PixelPerMmY;
  }
  AddItem(item);
  // Clearing first leaves the new item alone in the list, which BtnSxClick below requires.
  UnselectItem(nullptr);
  SelectItem(item);
  if (item->ToolType() == ttText) item->SetHeight(38);
  // A rectangle drawn with the mouse sets the size, replacing the text height of 38 just given. A
  // click, or a drag along a straight line, has no width or no height; the item then keeps its own
  // size and the property dialog opens.
  if (width > 0 && height > 0) item->SetBounds(item->Left(), item->Top(), width, height);
  else BtnSxClick();
  ToolType = ttNone;
  panPrint_->unsetCursor();
}

void TFrmDesignMain::InsertFromToolbar(TToolType kind) {
  ToolType = kind;
  panPrint_->setCursor(Qt::PointingHandCursor);
  // The item is placed at once at a fixed spot and size, without waiting for a click on the page.
  // As both sizes are positive, InsertItem doesn't open the property dialog here.
  if (kind == ttText) InsertItem(0, 100, 100, 100, 38);
  else InsertItem(0, 100, 100, 300, 238);
  ToolType = ttNone;
  panPrint_->unsetCursor();
  QuorbinMessage(this, QStringLiteral("新增成功，模板中可继续拖动调整到合适位置\n\r双击控件可打开属性设置。"));
}

// ---- arranging and stacking ------------------------------------------------

void TFrmDesignMain::AlignLefts() {
  TptToolList& s = CurView->SelectList;
  if (s.Count() == 0) return;
  // The item selected first stays where it is and the others move to it.
  const int l = s[0]->Left();
  for (TCustomTool* t : s) t->SetLeft(l);
}

void TFrmDesignMain::AlignRights() {
  TptToolList& s = CurView->SelectList;
  if (s.Count() == 0) return;
  int r = s[0]->Left() + s[0]->Width();
  for (TCustomTool* t : s) r = std::max(r, t->Left() + t->Width());
  TCustomTool* ref = nullptr;
  for (TCustomTool* t : s)
    if (t->Left() + t->Width() == r) ref = t;
  const int l = ref->Left();
  for (TCustomTool* t : s) t->SetLeft(l);
}

void TFrmDesignMain::AlignTops() {
  TptToolList& s = CurView->SelectList;
  if (s.Count() == 0) return;
  const int top = s[0]->Top();
  for (TCustomTool* t : s) t->SetTop(top);
}

void TFrmDesignMain::AlignBottoms() {
  // "下对齐" lines up the bottom edges on the first item's bottom.
  TptToolList& s = CurView->SelectList;
  if (s.Count() == 0) return;
  // With the first item at top 100 and 40 high the common line is 140, so an item 25 high gets the
  // top 115.
  const int bottom = s[0]->Top() + s[0]->Height();
  for (TCustomTool* t : s) t->SetTop(bottom - t->Height());
}

// One millimetre in pixels at the present zoom, so a press changes the printed size by about the
// same amount at each scale. With 3.78 pixels per millimetre it is 4 at scale 1 and 8 at scale 2.
// The lower limit of 1 keeps the buttons working when the view is very small.
int TFrmDesignMain::SizeStep(bool horizontal) const {
  const double vs = CurView ? CurView->ViewScale() : 1;
  return std::max(1, RoundEven((horizontal ? PixelPerMmX : PixelPerMmY) * vs));
}

void TFrmDesignMain::GrowWidth() {
  const int step = SizeStep(true);
  for (TCustomTool* t : CurView->SelectList) t->SetWidth(t->Width() + step);
  isNew = true;
}

void TFrmDesignMain::ShrinkHeight() {
  const int step = SizeStep(false);
  // Never below the item's own minimum (the writer keeps it there).
  for (TCustomTool* t : CurView->SelectList) t->SetHeight(std::max(t->Height() - step, 1));
  isNew = true;
}

void TFrmDesignMain::SameWidth() {
  TptToolList& s = CurView->SelectList;
  // Starting at 1 leaves the reference item alone and makes an empty or single selection a no-op
  // without a separate test.
  for (int i = 1; i < s.Count(); ++i) s[i]->SetWidth(s[0]->Width());
}

void TFrmDesignMain::SameHeight() {
  TptToolList& s = CurView->SelectList;
  for (int i = 1; i < s.Count(); ++i) s[i]->SetHeight(s[0]->Height());
}

// Keeps the outer edges of the selection and shares the free space equally. Lefts 0, 30 and 100
// with widths of 20 span 120; the gap is (120 - 60) / 2 = 30 and the lefts become 0, 50 and 100.
// Items are laid out in the order of selecting, not by position, so one selected out of turn
// changes places. Fewer than two have no gap, and the test also prevents a division by zero.
void TFrmDesignMain::SpaceHorizontally() {
  TptToolList& s = CurView->SelectList;
  const int n = s.Count();
  if (n < 2) return;
  int L = s[0]->Left(), R = s[0]->Left() + s[0]->Width(), S = 0;
  for (TCustomTool* t : s) {
    L = std::min(L, t->Left());
    R = std::max(R, t->Left() + t->Width());
    S += t->Width();
  }
  const int gap = (R - L - S) / (n - 1);
  int x = L;
  for (TCustomTool* t : s) {
    t->SetLeft(x);
    x += t->Width() + gap;
  }
}

void TFrmDesignMain::SpaceVertically() {
  TptToolList& s = CurView->SelectList;
  const int n = s.Count();
  if (n < 2) return;
  int T = s[0]->Top(), B = s[0]->Top() + s[0]->Height(), S = 0;
  for (TCustomTool* t : s) {
    T = std::min(T, t->Top());
    B = std::max(B, t->Top() + t->Height());
    S += t->Height();
  }
  // Negative when the heights exceed the span, and the items then overlap evenly: tops 0, 10 and
  // 20 with heights of 20 give (40 - 60) / 2 = -10. The division drops the remainder, so the last
  // item can end a few pixels off the old edge.
  const int gap = (B - T - S) / (n - 1);
  int y = T;
  for (TCustomTool* t : s) {
    t->SetTop(y);
    y += t->Height() + gap;
  }
}

// Gives the selected items the numbers above the highest order in use: with a maximum of 7 two
// items get 8 and 9. The widget is raised in the same pass, so what is seen agrees with the stored
// order; the item selected last ends on top.
void TFrmDesignMain::BringToFront() {
  if (CurView->SelectList.Count() == 0) return;
  int m = 0;
  for (TCustomTool* t : CurView->ToolList) m = std::max(m, t->Order());
  for (TCustomTool* t : CurView->SelectList) {
    if (QWidget* c = t->Control()) c->raise();
    t->SetOrder(++m);
  }
}

// The mirror of BringToFront, counting down from the lowest order or from 0 if none is negative.
// The item selected last ends at the very bottom.
void TFrmDesignMain::SendToBack() {
  if (CurView->SelectList.Count() == 0) return;
  int m = 0;
  for (TCustomTool* t : CurView->ToolList) m = std::min(m, t->Order());
  for (TCustomTool* t : CurView->SelectList) {
    if (QWidget* c = t->Control()) c->lower();
    t->SetOrder(--m);
  }
}

void TFrmDesignMain::ZoomIn() {
  // Tested before doubling, so scale 4 still goes to 8 and only from there does the button do
  // nothing. Page, rulers and zones follow through the scene's OnChangeScale hook.
  if (CurView->ViewScale() > 5) return;
  CurView->SetViewScale(CurView->ViewScale() * 2);
}

void TFrmDesignMain::ZoomOut() {
  // Halving stops near the natural size: 2 goes to 1, and 1 stays.
  if (CurView->ViewScale() < 1.1) return;
  CurView->SetViewScale(CurView->ViewScale() / 2);
}

// ---- mouse -----------------------------------------------------------------

void TFrmDesignMain::ItemMouseDown(TCustomTool* item, TMouseButton, TShiftState shift, int, int) {
  // The modifiers must match exactly: Shift with the left button adds or removes an item, any
  // other press on an unselected item makes it the only selection. A press on a lone selected item
  // changes nothing, so it can be dragged as it is.
  const bool shiftLeft = shift == (ssShift | ssLeft);
  switch (item->Selected()) {
    case ssNone:
      if (shiftLeft) {
        SelectItem(item);
      } else {
        UnselectItem(nullptr);
        SelectItem(item);
      }
      break;
    case ssSelected: break;
    case ssMultiSelected:
      if (shiftLeft) {
        UnselectItem(item);
      } else if (shift == ssLeft) {
        // Starts a group drag. The pressed item alone is marked ssSelected and becomes the lead,
        // while the others keep ssMultiSelected; ItemResize tells lead and followers apart by
        // that. MultiSelectP remembers where the lead was last seen.
        MultiSelected = true;
        item->SetSelected(ssSelected);
        MultiSelectP = QPoint(item->Left(), item->Top());
      }
      break;
  }
  isNew = true;
}

void TFrmDesignMain::ItemMouseMove(TCustomTool* item, TShiftState, int, int) {
  isNew = true;
  ItemResize(item);
}

void TFrmDesignMain::ItemResize(TCustomTool* item) {
  // The others follow the lead as soon as it has moved, so a group keeps its
  // layout up to the last step of the drag.
  if (!MultiSelected || item->Selected() != ssSelected) return;
  const int dx = item->Left() - MultiSelectP.x(), dy = item->Top() - MultiSelectP.y();
  // The new position is stored before the others move, so each step passes on only its own
  // difference. From (100, 100) to (104, 98) the followers shift by 4 and -2, and a second call
  // for the same step finds no difference and returns.
  MultiSelectP = QPoint(item->Left(), item->Top());
  if (dx == 0 && dy == 0) return;
  // Followers report their own resize while being moved, but their mark is not ssSelected, so the
  // test at the top ends those calls.
  for (TCustomTool* t : CurView->SelectList)
    if (t != item && t->Selected() == ssMultiSelected)
      t->SetBounds(t->Left() + dx, t->Top() + dy, t->Width(), t->Height());
}

void TFrmDesignMain::ItemMouseUp(TCustomTool* item, TMouseButton button, TShiftState, int, int) {
  isNew = true;
  // A right release during a group drag must not end it; the left button is still holding the
  // lead.
  if (button == mbRight) return;
  if (MultiSelected) {
    MultiSelected = false;
    // Puts the lead back among the group, so the next press on any of its items can start a new
    // drag.
    item->SetSelected(ssMultiSelected);
  }
}

void TFrmDesignMain::PanPrintMouseDown(TMouseButton, TShiftState shift, int x, int y) {
  isNew = true;
  // Only Shift with the left button keeps the present selection, so that a band can add to it.
  if (shift != (ssShift | ssLeft)) UnselectItem(nullptr);
  if (shift == ssLeft || shift == (ssShift | ssLeft)) {
    ClientSelected = true;
    // Both corners start at the press, so a click without movement leaves a band of width and
    // height zero.
    iRX0 = iRX1 = x;
    iRY0 = iRY1 = y;
  }
}

void TFrmDesignMain::PanPrintMouseMove(TShiftState shift, int x, int y) {
  if (shift != ssLeft && shift != (ssShift | ssLeft)) return;
  iRX1 = x;
  iRY1 = y;
  panPrint_->update();
}

void TFrmDesignMain::PanPrintMouseUp(TMouseButton button, TShiftState shift, int, int) {
  isNew = true;
  if (ClientSelected) {
    ClientSelected = false;
    // The drag may run in any direction. From (200, 150) to (120, 90) the corners become (120, 90)
    // and (200, 150), which the band test and the size handed to InsertItem rely on.
    if (iRX0 > iRX1) std::swap(iRX0, iRX1);
    if (iRY0 > iRY1) std::swap(iRY0, iRY1);
    panPrint_->update();
    if (ToolType == ttNone) {
      const QRect band(QPoint(iRX0, iRY0), QPoint(iRX1, iRY1));
      // Touching the band is enough; an item need not lie inside it. SelectItem ignores items
      // already in the list, so a band drawn with Shift only adds.
      for (TCustomTool* t : CurView->ToolList)
        if (t->BoundsRect().intersects(band)) SelectItem(t);
    }
  }
  InsertItem(shift, iRX0, iRY0, iRX1 - iRX0, iRY1 - iRY0);
  if (button == mbRight) pmView_->popup(QCursor::pos());
}

// ---- keys ------------------------------------------------------------------

bool TFrmDesignMain::FormKeyDown(int key, TShiftState shift) {
  // Returns true when the key is used up, and eventFilter then withholds it from the focused
  // control.
  if (key == Qt::Key_Escape) {
    // Esc drops an armed insert or the selection; it never closes the
    // window (work would be lost without asking).
    if (ToolType != ttNone) {
      ToolType = ttNone;
      panPrint_->unsetCursor();
      if (auto* none = findChild<QAbstractButton*>(QStringLiteral("BtnNone"))) none->setChecked(true);
    } else {
      UnselectItem(nullptr);
    }
    ClientSelected = false;
    panPrint_->update();
    return true;
  }
  const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
  // The modifiers are compared exactly, so Ctrl and Shift together match neither case. Plain
  // arrows fall through to the end and return false, which leaves them to the focused control and
  // the scroll box.
  if (shift == ssShift || shift == ssCtrl) {
    if (!arrow) return false;
    for (TCustomTool* t : CurView->SelectList) {
      // Shift changes the size and Ctrl the position, one pixel per press at the present zoom.
      // Left and Up stop at a size of 1, so an item can't vanish.
      if (shift == ssShift) {
        if (key == Qt::Key_Left && t->Width() > 1) t->SetWidth(t->Width() - 1);
        else if (key == Qt::Key_Up && t->Height() > 1) t->SetHeight(t->Height() - 1);
        else if (key == Qt::Key_Right) t->SetWidth(t->Width() + 1);
        else if (key == Qt::Key_Down) t->SetHeight(t->Height() + 1);
      } else {
        if (key == Qt::Key_Left) t->SetLeft(t->Left() - 1);
        else if (key == Qt::Key_Up) t->SetTop(t->Top() - 1);
        else if (key == Qt::Key_Right) t->SetLeft(t->Left() + 1);
        else if (key == Qt::Key_Down) t->SetTop(t->Top() + 1);
      }
    }
    isNew = true;
    return true;
  }
  if (key != Qt::Key_Delete) return false;
  // Runs backwards because each round takes its entry out of the list; going forwards would skip
  // every second item. The item is unselected first, while it is still alive.
  for (int i = CurView->SelectList.Count() - 1; i >= 0; --i) {
    TCustomTool* t = CurView->SelectList[i];
    UnselectItem(t);
    DeleteItem(t);
  }
  isNew = true;
  return true;
}

bool TFrmDesignMain::eventFilter(QObject* o, QEvent* e) {
  // The filter sits on the application and sees the events of all its objects. Only key presses on
  // widgets of this very window count: a dialog opened above it has a window of its own, so Delete
  // or Esc typed there does not touch the template.
  if (e->type() != QEvent::KeyPress || !o->isWidgetType()) return QDialog::eventFilter(o, e);
  auto* w = static_cast<QWidget*>(o);
  if (w->window() != this) return QDialog::eventFilter(o, e);
  auto* k = static_cast<QKeyEvent*>(e);
  // Keys of the number block carry the keypad modifier, and on some platforms the arrows do too.
  // It is removed because FormKeyDown compares the modifiers exactly.
  TShiftState s = ShiftStateOf(k->modifiers() & ~Qt::KeypadModifier, Qt::NoButton);
  bool consumed = false;
  QuorbinGuarded(this, [&] { consumed = FormKeyDown(k->key(), s); });
  return consumed || QDialog::eventFilter(o, e);
}
