/*
 * Keeps one borderless busy window with a turning spinner and a message. ShowLoadingForm creates
 * it, or raises the one g_form already points to, and HideLoadingForm stops its timer and frees
 * it. While the window lives, a timer tick moves angle_ on and asks the spinner panel to repaint;
 * the event filter catches that paint event and draws the spokes at the current angle.
 * PanelSpinner works out the geometry for both the painting and SpinnerSpokes.
 */
#include "u_xloading.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "mycolors.h"

namespace {
// A QPointer turns null when the window is destroyed by other means, so the tests of g_form do not
// see a dangling pointer.
QPointer<Tf_xloading> g_form;

// The spinner of a panel: false when the panel is too small for one.
bool PanelSpinner(int width, int height, QPointF& centre, SpinnerLook& look) {
  const int r = std::min(width / 2, height / 2);
  // The outer radius r - 10 must be at least 8, so r has to reach 18. A panel 60 wide and at least
  // as high gives r = 30, inner radius 15 and outer radius 20.
  if (r - 10 < 8) return false;
  centre = QPointF(width / 2, height / 2);
  look = {.inner = r - 15.0, .outer = r - 10.0, .penWidth = 3, .lightest = 100, .wholePixels = true};
  return true;
}

}  // namespace

std::vector<SpinnerSpoke> SpinnerSpokes(int width, int height, int angle) {
  QPointF centre;
  SpinnerLook look;
  if (!PanelSpinner(width, height, centre, look)) return {};
  return SpinnerSpokes(centre, look, angle);
}

Tf_xloading::Tf_xloading(const QString& msg)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("f_xloading"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFixedSize(380, 172);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);

  auto* top = new QLabel(QStringLiteral("Corbelline"), this);
  top->setObjectName(QStringLiteral("lab_title"));
  top->setFixedHeight(40);
  top->setAlignment(Qt::AlignCenter);
  top->setAutoFillBackground(true);
  QPalette tp = top->palette();
  tp.setColor(QPalette::Window, QColorOf(15790320));
  tp.setColor(QPalette::WindowText, QColorOf(8421504));
  top->setPalette(tp);
  QFont tf = top->font();
  tf.setPointSize(12);
  tf.setBold(true);
  top->setFont(tf);

  spinner_ = new QWidget(this);
  spinner_->setObjectName(QStringLiteral("pnl_spinner"));
  spinner_->setFixedWidth(60);
  spinner_->installEventFilter(this);

  msg_ = new QLabel(msg, this);
  msg_->setObjectName(QStringLiteral("lab_msg"));
  msg_->setAlignment(Qt::AlignCenter);
  msg_->setWordWrap(true);
  QPalette mp = msg_->palette();
  mp.setColor(QPalette::WindowText, QColorOf(8421504));
  msg_->setPalette(mp);
  QFont mf = msg_->font();
  mf.setPointSize(12);
  msg_->setFont(mf);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addWidget(top);
  auto* h = new QHBoxLayout;
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  h->addWidget(spinner_);
  h->addWidget(msg_, 1);
  v->addLayout(h, 1);

  timer_ = new QTimer(this);
  timer_->setInterval(80);
  connect(timer_, &QTimer::timeout, this, &Tf_xloading::advance);
  timer_->start();

  if (QScreen* sc = QGuiApplication::primaryScreen()) {
    const QRect g = sc->geometry();
    move(g.center() - QPoint(width() / 2, height() / 2));
  }
}

Tf_xloading::~Tf_xloading() = default;

QString Tf_xloading::message() const { return msg_->text(); }

void Tf_xloading::advance() {
  // The remainder keeps the angle below 360: after 330 comes 0. Twelve ticks of 80 ms make a full
  // turn in about a second.
  angle_ = (angle_ + 30) % 360;
  spinner_->update();
}

bool Tf_xloading::eventFilter(QObject* o, QEvent* e) {
  if (o == spinner_ && e->type() == QEvent::Paint) {
    QPointF centre;
    SpinnerLook look;
    if (PanelSpinner(spinner_->width(), spinner_->height(), centre, look)) {
      QPainter p(spinner_);
      PaintSpinner(p, centre, look, angle_);
    }
    // The event ends here, so the panel's own paintEvent does not run; a panel too small for a
    // spinner gets no spokes.
    return true;
  }
  return QWidget::eventFilter(o, e);
}

void ShowLoadingForm(const QString& msg) {
  if (g_form) {
    g_form->raise();
    g_form->activateWindow();
    return;
  }
  g_form = new Tf_xloading(msg);
  g_form->show();
}

void HideLoadingForm() {
  if (!g_form) return;
  g_form->spinTimer()->stop();
  // Deleted at once rather than through the event loop; the spinner panel, label and timer are its
  // children and go with it.
  delete g_form.data();
  g_form = nullptr;
}

Tf_xloading* LoadingForm() { return g_form.data(); }
