/*
 * Declares the recovery dialog with its input check and request builder, which are free functions
 * on plain strings and so can be called without creating a window.
 */
#pragma once
// Recovery of an administrator's password (the service mails a new one).
#include <QDialog>

#include "login_api.h"

class QLineEdit;
class QPushButton;

InputCheck CheckLostPassword(const QString& user, const QString& email);
QStringList LostPasswordParams(const QString& user, const QString& email, const QString& token);

class TF_sys_lost : public QDialog {
  Q_OBJECT
 public:
  explicit TF_sys_lost(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void btn_ok1Click();
  QLineEdit* edt_user = nullptr;
  QLineEdit* edt_email = nullptr;
  QPushButton* btn_ok1 = nullptr;
};
