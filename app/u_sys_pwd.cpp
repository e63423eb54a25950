/*
 * Lets the administrator change the password and the recovery mailbox in one request. The click
 * handler validates the four fields, posts them with the session's user and token, and passes
 * FinishAccountDialog a callback that copies the new values into sysmain. That keeps the session
 * in step with what the service has stored.
 */
#include "u_sys_pwd.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "u_data.h"

// Returns an empty string when the address passes, otherwise the message to show.
QString CheckEmailText(const QString& email) {
  const QString msg = QStringLiteral("邮箱格式不正确(例") + QString::fromUtf8(kEmailExamples) + QLatin1Char(')');
  const qsizetype at = email.indexOf(QLatin1Char('@'));
  // Text is needed on both sides of the first @: "@b.c" fails with at 0, and "a@" fails with at 1,
  // its last index.
  if (at < 0 || at == 0 || at == email.size() - 1) return msg;
  const QString domain = email.mid(at + 1);
  if (!domain.contains(QLatin1Char('.')) || domain.startsWith(QLatin1Char('.')) || domain.endsWith(QLatin1Char('.')))
    return msg;
  if (email.count(QLatin1Char('@')) > 1) return msg;
  return QString();
}

// Tests run in order and the first failure wins, so a malformed mailbox is reported before any
// password problem, and without a field name.
InputCheck CheckPasswordChange(const QString& oldPwd, const QString& pwd1, const QString& pwd2, const QString& email) {
  const QString emailMsg = CheckEmailText(email);
  if (!emailMsg.isEmpty()) return {QStringLiteral("EMail地址输入错误\r提示: ") + emailMsg, QString()};
  if (Utf8Length(oldPwd.trimmed()) < 6) return {QStringLiteral("密码太短啦，至少要有6位！"), "edt_sys_pwdold"};
  if (pwd1.trimmed().isEmpty()) return {QStringLiteral("密码不能为空！"), "edt_sys_pwd1"};
  if (Utf8Length(pwd1.trimmed()) < 6) return {QStringLiteral("密码，太短啦，至少要有6位！"), "edt_sys_pwd1"};
  // Compared untrimmed, so a trailing space in just one of the two fields counts as a mismatch.
  if (pwd2 != pwd1) return {QStringLiteral("两次密码输入不一致，请重新输入！"), "edt_sys_pwd2"};
  if (Utf8Length(email.trimmed()) < 6)
    return {QStringLiteral("请输入正确的密保邮箱 如") + QString::fromUtf8(kEmailExamples) + QStringLiteral("！"),
            "edt_email"};
  return {};
}

QStringList PasswordChangeParams(const QString& suser, const QString& oldPwd, const QString& newPwd,
                                 const QString& email, const QString& token) {
  return {QStringLiteral("s=Xkuser.repwd"),   QStringLiteral("suser=") + suser,  QStringLiteral("pwdold=") + oldPwd,
          QStringLiteral("pwdnew=") + newPwd, QStringLiteral("semail=") + email, QStringLiteral("t=") + ApiTimestamp(),
          QStringLiteral("token=") + token};
}

TF_sys_pwd::TF_sys_pwd(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("F_sys_pwd"));
  setWindowTitle(QStringLiteral("管理员密码和密保邮箱修改"));
  QVBoxLayout* lay = nullptr;
  QGridLayout* grid = StartAccountForm(this, &lay);
  edt_sys_pwdold = AddFormRow(grid, 0, QStringLiteral("原密码确认："), "edt_sys_pwdold", 30, true);
  edt_sys_pwd1 = AddFormRow(grid, 1, QStringLiteral("设置新密码："), "edt_sys_pwd1", 30, true);
  edt_sys_pwd2 = AddFormRow(grid, 2, QStringLiteral("新密码确认："), "edt_sys_pwd2", 30, true);
  edt_email = AddFormRow(grid, 3, QStringLiteral("密保邮箱："), "edt_email", 60, false);
  // The dialog can be built without a session; the mailbox field then starts blank.
  if (sysmain) edt_email->setText(sysmain->email);
  btn_ok1 = FinishAccountForm(lay, QString(), "btn_ok1");
  connect(btn_ok1, &QPushButton::clicked, this, &TF_sys_pwd::btn_ok1Click);
  resize(440, 280);
}

void TF_sys_pwd::btn_ok1Click() {
  if (!ReportInputCheck(this, CheckPasswordChange(edt_sys_pwdold->text(), edt_sys_pwd1->text(), edt_sys_pwd2->text(),
                                                  edt_email->text())))
    return;
  // What the service stores (it trims both), for the session once accepted.
  const QString pwd = edt_sys_pwd1->text().trimmed();
  const QString email = edt_email->text().trimmed();
  PostLoginApi(PasswordChangeParams(sysmain->suser, edt_sys_pwdold->text(), edt_sys_pwd1->text(), edt_email->text(),
                                    sysmain->token),
               this, [this, pwd, email](const QString& reply) {
                 // The copies are captured by value, so the session receives what was submitted at
                 // the click, not what the fields hold when the reply arrives.
                 FinishAccountDialog(this, reply, [pwd, email] {
                   if (!sysmain) return;
                   sysmain->password = pwd;
                   sysmain->email = email;
                 });
               });
}
