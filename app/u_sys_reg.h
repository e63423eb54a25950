#pragma once
// Registration of a new account-book administrator.
#include <QDialog>

#include "login_api.h"

class QLineEdit;
class QPushButton;

// Checks in their order: characters, emptiness, confirmation, lengths,
// e-mail.
InputCheck CheckRegistration(const QString& user, const QString& pwd, const QString& pwd2, const QString& email);
// "s=Xkuser.xreg" with the trimmed password in "p=" (the request is HTTPS).
QStringList RegisterParams(const QString& user, const QString& pwdTrimmed, const QString& email, const QString& qd,
                           const QString& token);

class TF_sys_reg : public QDialog {
  Q_OBJECT
 public:
  explicit TF_sys_reg(QWidget* parent = nullptr);

  // The registered user name after success (read by the login dialog).
  QString registeredUser;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void RegisterDone(const QString& reply);
  void btn_saveClick();
  QLineEdit* edt_user = nullptr;
  QLineEdit* edt_pwd = nullptr;
  QLineEdit* edt_pwd2 = nullptr;
  QLineEdit* edt_email = nullptr;
  QPushButton* btn_save = nullptr;
};
