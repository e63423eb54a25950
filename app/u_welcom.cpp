/*
 * Shows the welcome page: a painted banner above a scrolling flow of links supplied by the server.
 * The constructor builds the widgets and ends by sending the request; the reply is parsed into
 * plain records, and each record becomes a label in the flow. Line breaks are made by very wide,
 * one pixel high labels. An address from the reply is opened only if it is http or https with a
 * host, through the opener set by SetWelcomeUrlOpener or else the desktop's own handler.
 */
#include "u_welcom.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "mycolors.h"
#include "u_data.h"
#include "xflowlayout.h"
#include "xhttp.h"
#include "xlinklabel.h"

namespace {

// A function-local static is built at first use, so the opener can be set at any time during
// start-up. Empty means that the desktop opens the address.
std::function<void(const QString&)>& urlOpener() {
  static std::function<void(const QString&)> f;
  return f;
}

// The banner: the program's colours and name, stretched over the width.
class TWelcomeBanner : public QWidget {
 public:
  explicit TWelcomeBanner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Image3"));
    setFixedHeight(320);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Gradient and circles follow the width, while the texts below sit at fixed heights that rely
    // on the banner being 320 pixels high.
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(24, 72, 132));
    g.setColorAt(1, QColor(38, 120, 196));
    p.fillRect(rect(), g);
    // Soft circles for depth.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 18));
    p.drawEllipse(QPointF(width() * 0.82, height() * 0.2), height() * 0.7, height() * 0.7);
    p.setBrush(QColor(255, 255, 255, 12));
    p.drawEllipse(QPointF(width() * 0.95, height() * 0.95), height() * 0.5, height() * 0.5);
    const int cx = width() / 2;
    p.setPen(Qt::white);
    p.setFont(UiFont(54, true));
    p.drawText(QRect(0, 70, width(), 80), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Corbelline"));
    p.setFont(UiFont(22));
    p.setPen(QColor(222, 234, 248));
    p.drawText(QRect(0, 158, width(), 36), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("出入库开单 · 记账 · 自定义单据模块 · 打印模板"));
    p.setPen(QPen(QColor(255, 255, 255, 90), 2));
    p.drawLine(cx - 60, 214, cx + 60, 214);
    p.setFont(UiFont(16));
    p.setPen(QColor(200, 218, 240));
    p.drawText(QRect(0, 228, width(), 30), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("简单好用的小微企业开单软件"));
  }
};

}  // namespace

// A reply of the wrong shape gives an empty list, not an error, so the page then simply shows no
// links.
std::vector<WelcomeLink> ParseWelcomeLinks(const QString& reply) {
  std::vector<WelcomeLink> out;
  Json obj;
  if (!ParseJsonObject(reply, obj)) return out;
  auto ret = obj.find("ret");
  // Must be a JSON number: 200 and 200.0 pass, the string "200" does not.
  if (ret == obj.end() || !ret->is_number() || ret->get<double>() != 200.0) return out;
  auto data = obj.find("data");
  if (data == obj.end() || !data->is_object()) return out;
  auto help = data->find("help");
  if (help == data->end() || !help->is_array()) return out;
  for (const Json& e : *help) {
    // Ends the list instead of skipping the entry: of good, bad, good only the first is kept.
    if (!e.is_object()) break;
    static const char* members[] = {"atitle", "aurl", "acolor", "fontjia", "isbold", "ishang"};
    bool complete = true;
    // All keys are checked before the entry is read, because e["isbold"] below needs the key to
    // exist in a const object.
    for (const char* m : members) complete = complete && e.contains(m);
    if (!complete) break;
    WelcomeLink l;
    l.title = JsonValueAsText(e, "atitle");
    l.url = JsonValueAsText(e, "aurl");
    bool ok = false;
    l.color = JsonValueAsText(e, "acolor").toInt(&ok);
    // A colour that is no whole number becomes 0, black; a size delta that cannot be read likewise
    // becomes 0 and keeps the base size.
    if (!ok) l.color = 0;
    l.fontDelta = JsonValueAsText(e, "fontjia").toInt();
    // Takes a JSON boolean or text, and of texts only the exact "True"; "true" or "1" counts as
    // false.
    l.bold = e["isbold"].is_boolean() ? e["isbold"].get<bool>() : JsonValueAsText(e, "isbold") == "True";
    l.newLine = e["ishang"].is_boolean() ? e["ishang"].get<bool>() : JsonValueAsText(e, "ishang") == "True";
    out.push_back(l);
  }
  return out;
}

// Strict parsing refuses malformed text instead of repairing it. "mailto:a" fails for want of a
// host, and a file address fails by its scheme.
bool IsOpenableWelcomeUrl(const QString& url) {
  const QUrl u(url, QUrl::StrictMode);
  if (!u.isValid() || u.host().isEmpty()) return false;
  const QString s = u.scheme().toLower();
  return s == QLatin1String("http") || s == QLatin1String("https");
}

void SetWelcomeUrlOpener(std::function<void(const QString&)> opener) { urlOpener() = std::move(opener); }

TF_welcom::TF_welcom(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TF_welcom"));
  setWindowTitle(QStringLiteral("欢迎页"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  Image3 = new TWelcomeBanner(this);
  lay->addWidget(Image3);
  auto* rule = new QWidget(this);
  rule->setObjectName(QStringLiteral("ShapeLineBGRA1"));
  rule->setFixedHeight(1);
  rule->setStyleSheet(QStringLiteral("background: #dfe4ea;"));
  lay->addWidget(rule);
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setWidgetResizable(true);
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pnl_html = new QWidget(ScrollBox1);
  pnl_html->setObjectName(QStringLiteral("pnl_html"));
  pnl_html->setAutoFillBackground(true);
  pnl_html->setPalette(pal);
  ScrollBox1->viewport()->setPalette(pal);
  flow_ = new TFlowLayout(pnl_html);
  flow_->setContentsMargins(10, 6, 10, 10);
  ScrollBox1->setWidget(pnl_html);
  lay->addWidget(ScrollBox1, 1);
  // Never shown: it holds the base font, 20 pixels, and the height of 32 that AddWelcomeLink uses
  // as spacing.
  lab_font = new QLabel(this);
  lab_font->setObjectName(QStringLiteral("lab_font"));
  QFont tf(QStringLiteral("Segoe UI"));
  tf.setPixelSize(20);
  lab_font->setFont(tf);
  lab_font->setFixedHeight(32);
  lab_font->hide();
  // Must come last, since the handler of the reply uses the flow, its panel and lab_font.
  FormCreate();
}

void TF_welcom::FormCreate() {
  // Without the global settings object there is no qd value to send, so no request is made and the
  // page stays at its banner.
  if (!sysmain) return;
  const QStringList params = {QStringLiteral("s=site.getloginhtml"), QStringLiteral("qd=") + sysmain->qd,
                              QStringLiteral("t=") + ApiTimestamp()};
  PostApi(params, this, [this](const QString& r) { WelcomeLinksLoaded(r); });
}

void TF_welcom::WelcomeLinksLoaded(const QString& reply) {
  // Links are added to those already shown; nothing is cleared. The signal follows even when the
  // reply held no usable link.
  for (const WelcomeLink& l : ParseWelcomeLinks(reply)) AddWelcomeLink(l);
  Q_EMIT linksLoaded();
}

void TF_welcom::addLineBreaker() {
  auto* br = new QLabel(pnl_html);
  br->setObjectName(QStringLiteral("lineBreaker"));
  // Wider than any panel: the flow gives it a line of its own.
  const QScreen* s = QGuiApplication::primaryScreen();
  // At least 16000 pixels wide, also when no screen is known.
  br->setFixedSize(std::max(s ? s->virtualGeometry().width() : 0, 16000), 1);
  br->setAttribute(Qt::WA_TranslucentBackground);
  flow_->addWidgetSpaced(br, QMargins());
  br->show();
}

void TF_welcom::AddWelcomeLink(const WelcomeLink& link) {
  links_.push_back(link);
  // With the second breaker at the end, such a link stands alone on its line.
  if (link.newLine) addLineBreaker();
  auto* lab = new TLinkLabel(link.title, pnl_html);
  lab->setObjectName(QStringLiteral("welcomeLink"));
  // From the base of 20 pixels a delta of 4 gives 16 and -6 gives 26; a delta of 30 is held at 1,
  // as Qt needs a positive pixel size.
  QFont f = lab_font->font();
  f.setBold(link.bold);
  // The delta is added to a negative height: positive means smaller.
  f.setPixelSize(std::max(1, f.pixelSize() - link.fontDelta));
  lab->setFont(f);
  lab->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  lab->setProperty("aurl", link.url);
  QPalette pal = lab->palette();
  // Keeps the low 24 bits, so a value with extra high bits such as 0x1FF0000 becomes 0xFF0000.
  pal.setColor(QPalette::WindowText, QColorOf(link.color & 0xFFFFFF));
  lab->setPalette(pal);
  const bool clickable = link.url != QLatin1String("#") && IsOpenableWelcomeUrl(link.url);
  lab->setClickable(clickable);
  if (clickable) {
    lab->setToolTip(link.url);
    // Copied because the click comes long after the link parameter has gone out of scope.
    const QString url = link.url;
    connect(lab, &TLinkLabel::clicked, this, [url] {
      if (!IsOpenableWelcomeUrl(url)) return;
      if (urlOpener()) urlOpener()(url);
      else QDesktopServices::openUrl(QUrl(url));
    });
  }
  lab->adjustSize();
  // The right margin of 32 pixels, the height of lab_font, sets links on the same line apart.
  flow_->addWidgetSpaced(lab, QMargins(5, 5, lab_font->height(), 10));
  lab->show();
  if (link.newLine) addLineBreaker();
}
