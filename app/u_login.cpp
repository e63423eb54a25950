#include "u_login.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "u_main.h"

Tf_login::Tf_login(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("f_login"));
  setWindowTitle(QStringLiteral("登录"));
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(QStringLiteral("Corbelline"), this));
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btn_login"));
  box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("登录"));
  box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  connect(box, &QDialogButtonBox::accepted, this, [this] {
    if (f_main) f_main->show();
    accept();
  });
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  lay->addWidget(box);
}
