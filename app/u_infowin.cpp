/*
 * Builds plain white dialogs out of stacked labels. The base constructor installs the vertical
 * layout that the add functions append to, so content appears in the order of the calls. finish
 * has to come last, because its stretch takes up the remaining height and keeps the content at the
 * top. The derived windows do all of this in their constructors and have no state or logic of
 * their own.
 */
#include "u_infowin.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "mycolors.h"
#include "myxtitle.h"
#include "qr_code.h"
#include "u_data.h"

TInfoWindow::TInfoWindow(const QString& name, const QString& caption, QWidget* parent) : QDialog(parent) {
  setObjectName(name);
  setWindowTitle(caption);
  setStyleSheet(QStringLiteral("QDialog { background: white; }"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(28, 20, 28, 24);
  lay->setSpacing(8);
}

void TInfoWindow::addHeading(const QString& text) {
  auto* l = new QLabel(text, this);
  l->setFont(UiFont(18, true));
  l->setStyleSheet(QStringLiteral("color: #184884; padding-top: 6px;"));
  layout()->addWidget(l);
}

void TInfoWindow::addLine(const QString& text) {
  auto* l = new QLabel(text, this);
  l->setFont(UiFont(15));
  l->setWordWrap(true);
  l->setStyleSheet(QStringLiteral("color: #444444;"));
  layout()->addWidget(l);
}

void TInfoWindow::addQrCode(const QString& text, const QString& note) {
  auto* box = new QLabel(this);
  box->setObjectName(QStringLiteral("img_qr"));
  box->setAlignment(Qt::AlignCenter);
  const QImage img = RenderQrCode(text, 5, 2);
  // When no code image could be made the label stays empty, and the note below it is still added.
  if (!img.isNull()) box->setPixmap(QPixmap::fromImage(img));
  layout()->addWidget(box);
  auto* l = new QLabel(note, this);
  l->setAlignment(Qt::AlignCenter);
  l->setFont(UiFont(14));
  l->setStyleSheet(QStringLiteral("color: #808080;"));
  layout()->addWidget(l);
}

void TInfoWindow::finish() {
  // QLayout itself has no addStretch. The cast holds because the constructor installed a
  // QVBoxLayout; another layout type there would break it.
  static_cast<QVBoxLayout*>(layout())->addStretch(1);
  AttachMyxTitle(this, false);
  AddDropShadow(this);
}

TF_okefu::TF_okefu(QWidget* parent) : TInfoWindow(QStringLiteral("TF_okefu"), QStringLiteral("在线客服"), parent) {
  addHeading(QStringLiteral("客服中心"));
  addLine(QStringLiteral("服务时间：周一至周六 9:00 - 18:00（法定节假日除外）"));
  addLine(QStringLiteral("客服电话：400-860-2718"));
  addLine(QStringLiteral("客服邮箱：service@corbelline.net"));
  addHeading(QStringLiteral("微信客服"));
  addQrCode(QStringLiteral("https://www.corbelline.net/kefu"), QStringLiteral("微信扫一扫，添加在线客服"));
  resize(460, 540);
  finish();
}

TF_oshouji::TF_oshouji(QWidget* parent)
    : TInfoWindow(QStringLiteral("TF_oshouji"), QStringLiteral("手机版下载说明"), parent) {
  addHeading(QStringLiteral("手机版"));
  addLine(QStringLiteral("手机版与电脑版使用同一个账号，数据实时同步：在外面也能随时开单、查库存、看记账。"));
  addLine(QStringLiteral("用手机浏览器或微信扫描下面的二维码，按提示下载安装。"));
  addQrCode(QStringLiteral("https://www.corbelline.net/m"), QStringLiteral("扫码下载手机版"));
  resize(460, 540);
  finish();
}
