#pragma once
// The login dialog: password login, QR-code login, the remembered login.
#include <QDateTime>
#include <QDialog>
#include <functional>

#include "login_api.h"

class IniFile;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class TQrCodeView;

// Checks of the password login in their order (lengths in UTF-8 bytes of
// the trimmed texts).
InputCheck CheckPasswordLogin(const QString& userText, const QString& pwdText);
// "s=Xkuser.login": "u" as typed, "p" the MD5 of the trimmed password.
QStringList PasswordLoginParams(const QString& userText, const QString& pwdTrimmed);

// QR login key: seconds + "_" + 24 characters of [0-9A-Za-z] from the
// system's cryptographic random source.
QString NewQrToken(qint64 seconds);
// The local clock read as UTC, in Unix seconds.
qint64 LocalClockAsUtcSeconds(const QDateTime& local);
// The login page address (a setting) + "?xid=" + token.
QString QrLoginText(const QString& pageUrl, const QString& token);
QStringList QrPollParams(const QString& qrText);
// [api] "loginurl": the page the phone opens.
QString LoginPageUrl();
inline constexpr const char* kDefaultLoginPageUrl = "https://www.corbelline.net/";
inline constexpr int kQrMaxPolls = 26;

// The remembered login of [login]: "u" Base64 of the name as typed, "p"
// the password as typed, protected for this user (see secret_store.h).
struct RememberedLogin {
  bool ispwd = false;
  QString user;
  QString password;
  bool legacy = false;  // "p" was plain Base64 of an older version
};
RememberedLogin ReadRememberedLogin(const IniFile& ini);
void WriteRememberedLogin(IniFile& ini, bool remember, const QString& userText, const QString& pwdText);

class Tf_login : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_login(QWidget* parent = nullptr);
  ~Tf_login() override;

  void timer_wxTimer();

  int pollCount() const { return pollCount_; }
  QString qrText() const { return qrText_; }

  // Test seams: the clock (local date and time) and the dialogs opened by
  // the two links (return the registered name, empty when cancelled).
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
  std::function<QString(QWidget* parent)> runRegister;
  std::function<void(QWidget* parent)> runLost;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Reply handlers of the two logins.
  void PasswordLoginDone(const QString& reply);
  void QrPollDone(const QString& reply);
  void btn_saveClick();
  void Label5Click();
  void SpeedButton1Click();
  void fcloseClick();
  void Label4Click();
  void EnterSystem();
  void FormCreate();
  void FormShow();
  void loginReply(bool qr, const QString& reply);

  QLineEdit* s_user = nullptr;
  QLineEdit* s_pwd = nullptr;
  QCheckBox* ck_ispwd = nullptr;
  QPushButton* btn_save = nullptr;
  QLabel* fclose = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* lab_wxstate = nullptr;  // QR status ("已扫码…")
  QFrame* pnl_wx = nullptr;
  TQrCodeView* qr_pay = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QTimer* timer_wx = nullptr;
  QLabel* img_kefu = nullptr;
  QLabel* img_qun = nullptr;
  int pollCount_ = 0;
  QString qrText_;
  bool shownOnce_ = false;
};
