#pragma once
// The sub-user editor: login name, display name, password and the rights
// the service lists, as check boxes.
#include <QDialog>
#include <QList>

class QGroupBox;
class QGridLayout;
class QCheckBox;
class QLineEdit;
class TMyspButton;

// Hand-over with the list: the codes the editor ticks when it opens, and
// the codes and names it composed when it saved.
extern QString EditUserRights;
extern QString SavedRightCodes;
extern QString SavedRightNames;

// The fixed text both password boxes start with when a sub-user is
// edited; saved unchanged, the service keeps the old password.
inline constexpr const char* kKeepPasswordText = "4.7-2.6";

// Codes: positions of the ticked boxes ascending, joined by "," ("x" for
// none). Names: "[" + caption + "]" of each, concatenated.
QString RightCodesOf(const QList<bool>& ticked);
QString RightNamesOf(const QList<bool>& ticked, const QStringList& captions);
// Boxes to tick for a code text of count rights: parts that read as whole
// numbers 0 <= n < count.
QList<bool> TicksOfCodes(const QString& codes, int count);

class TF_system_add : public QDialog {
  Q_OBJECT
 public:
  explicit TF_system_add(QWidget* parent = nullptr);

  void RightsLoaded(const QString& reply);
  void UserSaved(const QString& reply);

  // Opens on an existing sub-user: the login name locked, the password
  // boxes holding kKeepPasswordText.
  void EditUser(const QString& suser, const QString& sname);
  QString userName() const;
  QString displayName() const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FormShow();
  void ColorSpeedButton1Click();
  QLineEdit* edt_suser = nullptr;
  QLineEdit* edt_sname = nullptr;
  QLineEdit* edt_spwd = nullptr;
  QLineEdit* edt_pwd2 = nullptr;
  QGroupBox* ck_auth = nullptr;
  TMyspButton* ColorSpeedButton1 = nullptr;
  QGridLayout* authGrid_ = nullptr;
  QList<QCheckBox*> boxes_;
};
