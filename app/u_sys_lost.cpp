/*
 * Asks for a user name and a mailbox and requests password recovery from the service. A click
 * reads both fields, runs the check and posts the parameters only if it passes; the reply then
 * goes to FinishAccountDialog.
 */
#include "u_sys_lost.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "u_data.h"

// The first failing test decides the message, and the second value is the name given to AddFormRow
// for that field. With user "abcde" the length is 5, so the result points to edt_user whatever the
// mailbox holds.
InputCheck CheckLostPassword(const QString& user, const QString& email) {
  const QString u = user.trimmed();
  if (u.isEmpty()) return {QStringLiteral("请填写登陆用户名"), "edt_user"};
  if (Utf8Length(u) < 6) return {QStringLiteral("用户名太短啦，至少要有6位！"), "edt_user"};
  if (Utf8Length(email.trimmed()) < 6) return {QStringLiteral("邮箱填写不正确，请重新输入！"), "edt_email"};
  if (email.isEmpty()) return {QStringLiteral("请填写密保邮箱！"), "edt_email"};
  return {};
}

// Values go in as typed, since the check trims only its own copies. The timestamp is taken here,
// so build a list for each request.
QStringList LostPasswordParams(const QString& user, const QString& email, const QString& token) {
  return {QStringLiteral("s=Xkuser.lost"), QStringLiteral("u=") + user, QStringLiteral("e=") + email,
          QStringLiteral("t=") + ApiTimestamp(), QStringLiteral("token=") + token};
}

TF_sys_lost::TF_sys_lost(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("F_sys_lost"));
  setWindowTitle(QStringLiteral("找回管理员密码"));
  QVBoxLayout* lay = nullptr;
  QGridLayout* grid = StartAccountForm(this, &lay);
  edt_user = AddFormRow(grid, 0, QStringLiteral("登陆用户名："), "edt_user", 50, false);
  edt_email = AddFormRow(grid, 1, QStringLiteral("密保邮箱："), "edt_email", 60, false);
  btn_ok1 = FinishAccountForm(
      lay,
      QStringLiteral(
          "1、此功能仅供账本管理员找回密码。\n2、记账成员的密码，可以通过账本管理员进行修改。\n"
          "3、找回密码成功后，会自动发送到注册时你填的密保邮箱。\n4、找回密码成功后，请登陆自己的邮箱查看密码。"),
      "btn_ok1");
  connect(btn_ok1, &QPushButton::clicked, this, &TF_sys_lost::btn_ok1Click);
  resize(460, 320);
}

void TF_sys_lost::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CentreOnScreen(this);
}

void TF_sys_lost::btn_ok1Click() {
  if (!ReportInputCheck(this, CheckLostPassword(edt_user->text(), edt_email->text()))) return;
  PostLoginApi(LostPasswordParams(edt_user->text(), edt_email->text(), sysmain->token), this,
               [this](const QString& reply) { FinishAccountDialog(this, reply); });
}
