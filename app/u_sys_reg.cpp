/*
 * Registers a new account-book administrator: the four fields are checked locally, input that
 * passes is posted to the login service, and the reply decides whether the dialog closes. The
 * constructor builds the form and ties the button to btn_saveClick, which runs CheckRegistration
 * before RegisterParams; the reply comes back later through RegisterDone. The session object
 * sysmain supplies the qd and token values, so it must exist before the button is pressed.
 */
#include "u_sys_reg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "api_reply.h"
#include "dialogs.h"
#include "u_data.h"

namespace {
// True for an empty string too, since the loop finds nothing to refuse; CheckRegistration
// therefore tests emptiness on its own.
bool onlyLettersAndDigits(const QString& s) {
  for (QChar c : s)
    if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
          (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
      return false;
  return true;
}
}  // namespace

InputCheck CheckRegistration(const QString& user, const QString& pwd, const QString& pwd2, const QString& email) {
  // A space is neither letter nor digit, so a name of blanks gets this message and only a truly
  // empty one reaches the next.
  if (!onlyLettersAndDigits(user)) return {QStringLiteral("用户名仅限英文和字母,不能用汉字和特殊符号！！"), "edt_user"};
  if (user.trimmed().isEmpty()) return {QStringLiteral("请输入要注册的管理员用户名！！"), "edt_user"};
  if (pwd.trimmed().isEmpty()) return {QStringLiteral("请输入管理员密码！！"), "edt_pwd"};
  // Compared as typed, before trimming: "abc123 " against "abc123" fails, although only the
  // trimmed password is posted.
  if (pwd2 != pwd) return {QStringLiteral("两次密码输入不一致，请重新输入！"), "edt_pwd2"};
  if (Utf8Length(user.trimmed()) < 6) return {QStringLiteral("用户名太短啦，至少要有6位！"), "edt_user"};
  if (Utf8Length(pwd.trimmed()) < 6) return {QStringLiteral("密码，太短啦，至少要有6位！"), "edt_pwd"};
  if (Utf8Length(email.trimmed()) < 6)
    return {QStringLiteral("密保邮箱格式不正确！！\r格式参考！") + QString::fromUtf8(kEmailExamples), "edt_email"};
  return {};
}

QStringList RegisterParams(const QString& user, const QString& pwdTrimmed, const QString& email, const QString& qd,
                           const QString& token) {
  return {QStringLiteral("u=") + user,     QStringLiteral("p=") + pwdTrimmed, QStringLiteral("e=") + email,
          QStringLiteral("qd=") + qd,      QStringLiteral("s=Xkuser.xreg"),   QStringLiteral("t=") + ApiTimestamp(),
          QStringLiteral("token=") + token};
}

TF_sys_reg::TF_sys_reg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("F_sys_reg"));
  setWindowTitle(QStringLiteral("账本管理员用户注册"));
  QVBoxLayout* lay = nullptr;
  QGridLayout* grid = StartAccountForm(this, &lay);
  edt_user = AddFormRow(grid, 0, QStringLiteral("管理员用户名："), "edt_user", 30, false);
  edt_pwd = AddFormRow(grid, 1, QStringLiteral("管理员密码："), "edt_pwd", 30, true);
  edt_pwd2 = AddFormRow(grid, 2, QStringLiteral("密码确认："), "edt_pwd2", 30, true);
  edt_email = AddFormRow(grid, 3, QStringLiteral("密保邮箱："), "edt_email", 60, false);
  btn_save = FinishAccountForm(
      lay,
      QStringLiteral(
          "注册说明\n1、从这里注册的用户为账本的管理员超级账户。\n2、管理员登陆后可创建其它记账成员，为每个成员设置权限"
          "。\n"
          "3、账号在电脑端和手机端都可以登陆，数据自动同步。\n4、本软件是绿色软件，可以装在电脑、U盘，不限电脑登陆。\n"
          "5、填写管理员用户名不能是汉字。"),
      "btn_save");
  connect(btn_save, &QPushButton::clicked, this, &TF_sys_reg::btn_saveClick);
  resize(460, 430);
}

void TF_sys_reg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CentreOnScreen(this);
}

void TF_sys_reg::btn_saveClick() {
  if (!ReportInputCheck(this,
                        CheckRegistration(edt_user->text(), edt_pwd->text(), edt_pwd2->text(), edt_email->text())))
    return;
  // Stays disabled until the reply arrives, so one registration cannot be posted twice by a second
  // click.
  btn_save->setEnabled(false);
  PostLoginApi(
      RegisterParams(edt_user->text(), edt_pwd->text().trimmed(), edt_email->text(), sysmain->qd, sysmain->token), this,
      [this](const QString& reply) { RegisterDone(reply); });
}

void TF_sys_reg::RegisterDone(const QString& reply) {
  btn_save->setEnabled(true);
  // A refusal is told in the service's words only.
  const ApiReply checked = ApiReply::read(reply);
  if (!checked.ok()) {
    ShowMessage(this, checked.failure(ReplyTexts::serviceWords(QString())));
    return;
  }
  // Set before accept() ends the dialog, so the name is there when the opener reads it.
  registeredUser = edt_user->text();
  ShowMessage(this, QStringLiteral("新用户注册成功，请登录后体验软件"));
  accept();
}
