#pragma once
// What the login and account dialogs share: their request seam, the
// input-check result and the login reply.
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

#include "json.h"
#include "xhttp.h"

class QDialog;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QObject;
class QWidget;
class Tsysmain;

// Posts through PostApi unless a test replaced it.
using LoginPoster = std::function<void(const QStringList& params, QObject* receiver, ApiHandler onDone)>;
void PostLoginApi(const QStringList& params, QObject* receiver, ApiHandler onDone);
void SetLoginPoster(LoginPoster poster);  // nullptr: PostApi again

// One failed input check: the message and the objectName of the control
// that gets the focus. Empty message: every check passed.
struct InputCheck {
  QString message;
  QString focus;
  bool ok() const { return message.isEmpty(); }
};
// Shows the message and focuses the named child of form; false when a
// check failed.
bool ReportInputCheck(QWidget* form, const InputCheck& check);

// Length of a text in bytes of its UTF-8 form.
inline qsizetype Utf8Length(const QString& s) { return s.toUtf8().size(); }

// MD5 of the text's UTF-8 bytes, 32 lower-case hexadecimal digits.
QString Md5Hex(const QString& text);

// A login reply that cannot fill the session; className is shown before
// the message, as the login's error text does.
class LoginReplyError : public std::runtime_error {
 public:
  LoginReplyError(const char* className, const QString& msg)
      : std::runtime_error(msg.toStdString()), className_(className) {}
  const char* className() const { return className_; }

 private:
  const char* className_;
};

// Copies a successful login's "data" into the session: sname, suser, token,
// kid, svermsg, xdate, email and sauth (split strictly at ","). Every one of
// them (and "msg") must be present, else LoginReplyError and the session is
// left as it was.
void ApplyLoginReply(const Json& data, Tsysmain& s);
// "sauth" split at commas; blanks stay part of the items.
QStringList SplitRights(const QString& sauth);

// Reply of the lost-password and password-change dialogs: a text that is
// not a JSON object is ignored; a refusal shows its message; success shows
// "操作成功" and closes dlg with OK; a reading error shows "操作异常：".
// onAccepted runs first on success (the session takes what was stored).
void FinishAccountDialog(QDialog* dlg, const QString& reply, const std::function<void()>& onAccepted = {});

// Form building of these dialogs: the input grid at the top of dlg's
// layout, then the notes (when given) and the OK button under it.
QGridLayout* StartAccountForm(QDialog* dlg, QVBoxLayout** lay);
QPushButton* FinishAccountForm(QVBoxLayout* lay, const QString& notes, const char* okName);
// A caption label and an input in one row.
QLineEdit* AddFormRow(QGridLayout* grid, int row, const QString& caption, const char* name, int maxLength, bool masked);
// The example addresses of the e-mail messages.
inline constexpr const char* kEmailExamples = "12345678@qq.com、abcdef@163.com";
// Centres w on the screen it is on.
void CentreOnScreen(QWidget* w);
