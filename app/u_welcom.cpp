#include "u_welcom.h"

#include <QDesktopServices>
#include <QLabel>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "u_data.h"
#include "xhttp.h"

std::vector<WelcomeLink> ParseWelcomeLinks(const QString& reply) {
  std::vector<WelcomeLink> out;
  Json obj;
  if (!ParseJsonObject(reply, obj)) return out;
  auto ret = obj.find("ret");
  if (ret == obj.end() || !ret->is_number() || ret->get<double>() != 200.0) return out;
  auto data = obj.find("data");
  if (data == obj.end() || !data->is_object()) return out;
  auto help = data->find("help");
  if (help == data->end() || !help->is_array()) return out;
  for (const Json& e : *help) {
    if (!e.is_object()) break;
    static const char* members[] = {"atitle", "aurl", "acolor", "fontjia", "isbold", "ishang"};
    bool complete = true;
    for (const char* m : members) complete = complete && e.contains(m);
    if (!complete) break;
    WelcomeLink l;
    l.title = JsonValueAsText(e, "atitle");
    l.url = JsonValueAsText(e, "aurl");
    bool ok = false;
    l.color = JsonValueAsText(e, "acolor").toInt(&ok);
    if (!ok) l.color = 0;
    l.fontDelta = JsonValueAsText(e, "fontjia").toInt();
    l.bold = e["isbold"].is_boolean() ? e["isbold"].get<bool>() : JsonValueAsText(e, "isbold") == "True";
    l.newLine = e["ishang"].is_boolean() ? e["ishang"].get<bool>() : JsonValueAsText(e, "ishang") == "True";
    out.push_back(l);
  }
  return out;
}

TF_welcom::TF_welcom(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("f_welcom"));
  setWindowTitle(QStringLiteral("欢迎页"));
  auto* lay = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("ScrollBox1"));
  scroll->setWidgetResizable(true);
  pnl_html = new QWidget(scroll);
  pnl_html->setObjectName(QStringLiteral("pnl_html"));
  new QVBoxLayout(pnl_html);
  scroll->setWidget(pnl_html);
  lay->addWidget(scroll);
  FormCreate();
}

void TF_welcom::FormCreate() {
  const QStringList params = {QStringLiteral("s=site.getloginhtml"), QStringLiteral("qd=") + sysmain->qd,
                              QStringLiteral("t=") + ApiTimestamp()};
  PostApi(params, this, [this](const QString& r) { WelcomeLinksLoaded(r); });
}

void TF_welcom::WelcomeLinksLoaded(const QString& reply) {
  for (const WelcomeLink& l : ParseWelcomeLinks(reply)) AddWelcomeLink(l);
  Q_EMIT linksLoaded();
}

void TF_welcom::AddWelcomeLink(const WelcomeLink& link) {
  links_.push_back(link);
  auto* lab = new QLabel(link.title, pnl_html);
  QFont f(QStringLiteral("Noto Sans CJK SC"));
  f.setPixelSize(std::max(6, 20 - link.fontDelta));
  f.setBold(link.bold);
  lab->setFont(f);
  const int c = link.color;
  lab->setStyleSheet(QStringLiteral("color: rgb(%1,%2,%3)").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF));
  const QUrl url(link.url);
  if (link.url != QLatin1String("#")) {
    lab->setCursor(Qt::PointingHandCursor);
    lab->setToolTip(link.url);
    // Only web addresses are opened: the text comes from the service.
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
      lab->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                                             link.title.toHtmlEscaped()));
      connect(lab, &QLabel::linkActivated, this, [](const QString& u) { QDesktopServices::openUrl(QUrl(u)); });
    }
  }
  pnl_html->layout()->addWidget(lab);
}
