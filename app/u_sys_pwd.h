#pragma once
// Change of the administrator's password and security e-mail address.
#include <QDialog>

#include "login_api.h"

class QLineEdit;
class QPushButton;

// Empty when the address passes, else the message naming the examples.
QString CheckEmailText(const QString& email);
InputCheck CheckPasswordChange(const QString& oldPwd, const QString& pwd1, const QString& pwd2, const QString& email);
QStringList PasswordChangeParams(const QString& suser, const QString& oldPwd, const QString& newPwd,
                                 const QString& email, const QString& token);

class TF_sys_pwd : public QDialog {
  Q_OBJECT
 public:
  explicit TF_sys_pwd(QWidget* parent = nullptr);

 private:
  void btn_ok1Click();
  QLineEdit* edt_sys_pwdold = nullptr;
  QLineEdit* edt_sys_pwd1 = nullptr;
  QLineEdit* edt_sys_pwd2 = nullptr;
  QLineEdit* edt_email = nullptr;
  QPushButton* btn_ok1 = nullptr;
};
