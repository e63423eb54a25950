/*
 * Carries the login and account dialogs from checked input to stored session. Requests leave
 * through PostLoginApi, which hands them to a replaceable poster or to PostApi. ApplyLoginReply
 * validates a login's data before filling the session, while FinishAccountDialog turns the other
 * dialogs' replies into a message and, on success, closes them. StartAccountForm, AddFormRow and
 * FinishAccountForm build the dialogs in that order.
 */
#include "login_api.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QScreen>
#include <QWidget>

#include "api_reply.h"
#include "dialogs.h"
#include "myxtitle.h"
#include "u_data.h"

namespace {
LoginPoster g_poster;
}

void PostLoginApi(const QStringList& params, QObject* receiver, ApiHandler onDone) {
  if (g_poster) {
    g_poster(params, receiver, std::move(onDone));
    return;
  }
  PostApi(params, receiver, std::move(onDone));
}

void SetLoginPoster(LoginPoster poster) { g_poster = std::move(poster); }

bool ReportInputCheck(QWidget* form, const InputCheck& check) {
  if (check.ok()) return true;
  ShowMessage(form, check.message);
  if (form && !check.focus.isEmpty())
    if (auto* w = form->findChild<QWidget*>(check.focus)) w->setFocus(Qt::OtherFocusReason);
  return false;
}

QString Md5Hex(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QStringList SplitRights(const QString& sauth) {
  // split would turn an empty text into one empty item; no rights must give an empty list. With
  // KeepEmptyParts "a,,b" still gives three items.
  if (sauth.isEmpty()) return {};
  return sauth.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

void ApplyLoginReply(const Json& data, Tsysmain& s) {
  static const char* const required[] = {"msg", "sname", "suser", "token", "kid", "svermsg", "xdate", "email", "sauth"};
  if (!data.is_object()) throw LoginReplyError("EJSON", QStringLiteral("返回数据缺少 data 节点"));
  // All names are checked before the first assignment, so a missing member throws while the
  // session is still untouched.
  for (const char* name : required)
    if (!data.contains(name))
      throw LoginReplyError("EJSON", QStringLiteral("返回数据缺少成员 \"%1\"").arg(QLatin1String(name)));
  s.sname = JsonValueAsText(data, "sname");
  s.suser = JsonValueAsText(data, "suser");
  s.token = JsonValueAsText(data, "token");
  s.kid = JsonValueAsText(data, "kid");
  s.svermsg = JsonValueAsText(data, "svermsg");
  s.xdate = JsonValueAsText(data, "xdate");
  s.email = JsonValueAsText(data, "email");
  s.sauth = SplitRights(JsonValueAsText(data, "sauth"));
}

void FinishAccountDialog(QDialog* dlg, const QString& reply, const std::function<void()>& onAccepted) {
  const ApiReply checked = ApiReply::read(reply);
  // A reply that is not an object leaves the dialog open without a message.
  if (!checked.isObject()) return;
  try {
    if (!checked.ok()) {
      ShowMessage(dlg, checked.failure(ReplyTexts::serviceWords(QString())));
      return;
    }
    // Runs before the success message and accept, so an exception here ends in the catch below and
    // the dialog stays open.
    if (onAccepted) onAccepted();
    ShowMessage(dlg, QStringLiteral("操作成功"));
    dlg->accept();
  } catch (const std::exception& e) {
    ShowMessage(dlg, QStringLiteral("操作异常：") + QString::fromUtf8(e.what()));
  }
}

QGridLayout* StartAccountForm(QDialog* dlg, QVBoxLayout** lay) {
  AttachMyxTitle(dlg, false);
  AddDropShadow(dlg);
  *lay = new QVBoxLayout(dlg);
  (*lay)->setContentsMargins(30, 24, 30, 20);
  auto* grid = new QGridLayout();
  grid->setVerticalSpacing(12);
  (*lay)->addLayout(grid);
  return grid;
}

QPushButton* FinishAccountForm(QVBoxLayout* lay, const QString& notes, const char* okName) {
  if (!notes.isEmpty()) {
    auto* label = new QLabel(notes);
    label->setObjectName(QStringLiteral("lbl_notes"));
    label->setStyleSheet(QStringLiteral("color:#555;"));
    lay->addSpacing(8);
    lay->addWidget(label);
  }
  auto* ok = new QPushButton(QStringLiteral("确定"));
  ok->setObjectName(QString::fromLatin1(okName));
  // Buttons in a QDialog are auto-default unless told otherwise, and Enter in an input would then
  // press this one.
  ok->setAutoDefault(false);
  ok->setMinimumHeight(34);
  lay->addSpacing(10);
  lay->addWidget(ok);
  return ok;
}

QLineEdit* AddFormRow(QGridLayout* grid, int row, const QString& caption, const char* name, int maxLength,
                      bool masked) {
  auto* label = new QLabel(caption);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* edit = new QLineEdit();
  edit->setObjectName(QString::fromLatin1(name));
  // Counts UTF-16 units, not the bytes Utf8Length gives: a common Chinese character is 1 here and
  // 3 there.
  edit->setMaxLength(maxLength);
  edit->setMinimumHeight(30);
  if (masked) edit->setEchoMode(QLineEdit::Password);
  label->setBuddy(edit);
  grid->addWidget(label, row, 0);
  grid->addWidget(edit, row, 1);
  return edit;
}

void CentreOnScreen(QWidget* w) {
  QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect g = s->availableGeometry();
  // On a work area of 1920x1040 at 0,0 the centre is (959,519), so a 400x300 window goes to
  // (759,369).
  w->move(g.center() - QPoint(w->width() / 2, w->height() / 2));
}
