/*
 * Creates or changes one sub-user and hands the chosen rights back to the list dialog. On opening
 * it asks the service for the list of rights, builds a check box per entry and ticks those named
 * in EditUserRights; saving checks the input, composes codes and names from the boxes and posts
 * them. The caller must set editid and EditUserRights before running the dialog, and reads
 * SavedRightCodes and SavedRightNames after it was accepted. A right is known only by its position
 * in the service's list, so boxes_ must keep that order.
 */
#include "u_system_add.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include "MySpButton.h"
#include "api_reply.h"
#include "dialogs.h"
#include "myxtitle.h"
#include "u_data.h"
#include "u_system_son.h"

QString EditUserRights;
QString SavedRightCodes;
QString SavedRightNames;

namespace {

const QString kNetworkDown = QStringLiteral("网络开小差啦，请检测网络！");

// Declared after the three strings, so it is destroyed before them at program end and clears them
// while they still exist.
struct ClearGlobals {
  ~ClearGlobals() {
    EditUserRights.clear();
    SavedRightCodes.clear();
    SavedRightNames.clear();
  }
} clearGlobals;

bool isAsciiLetterOrDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

}  // namespace

// Ticks {true, false, true} give "0,2". TicksOfCodes reads that back, and it turns "x" into no
// ticks because "x" is no number.
QString RightCodesOf(const QList<bool>& ticked) {
  QStringList codes;
  for (int i = 0; i < ticked.size(); ++i)
    if (ticked.at(i)) codes << QString::number(i);
  return codes.isEmpty() ? QStringLiteral("x") : codes.join(QLatin1Char(','));
}

QString RightNamesOf(const QList<bool>& ticked, const QStringList& captions) {
  QString names;
  // Stops at the shorter list, so a tick without a caption is left out; ticks 0 and 2 of A, B, C
  // give "[A][C]".
  for (int i = 0; i < ticked.size() && i < captions.size(); ++i)
    if (ticked.at(i)) names += QLatin1Char('[') + captions.at(i) + QLatin1Char(']');
  return names;
}

// With count 3, "0,2,7" gives {true, false, true}: the 7 is dropped, which keeps the index inside
// the list.
QList<bool> TicksOfCodes(const QString& codes, int count) {
  QList<bool> ticks(count, false);
  for (const QString& part : codes.split(QLatin1Char(','))) {
    bool ok = false;
    const int n = part.toInt(&ok);
    if (ok && n >= 0 && n < count) ticks[n] = true;
  }
  return ticks;
}

TF_system_add::TF_system_add(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TF_system_add"));
  setWindowTitle(QStringLiteral("子用户管理"));
  setStyleSheet(
      QStringLiteral("QDialog#TF_system_add { background: white; }"
                     "QLabel { color: #333333; font-size: 14px; }"
                     "QLineEdit { min-height: 28px; font-size: 14px; }"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(24, 18, 24, 16);
  lay->setSpacing(12);
  auto* form = new QFormLayout();
  form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto edit = [this](const char* name, int maxLen) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLen);
    return e;
  };
  edt_suser = edit("edt_suser", 30);
  edt_suser->setPlaceholderText(QStringLiteral("仅限英文和数字"));
  edt_suser->setToolTip(QStringLiteral("仅限英文和数字"));
  edt_sname = edit("edt_sname", 80);
  edt_spwd = edit("edt_spwd", 30);
  edt_spwd->setEchoMode(QLineEdit::Password);
  edt_pwd2 = edit("edt_pwd2", 30);
  edt_pwd2->setEchoMode(QLineEdit::Password);
  form->addRow(QStringLiteral("登录用户名："), edt_suser);
  form->addRow(QStringLiteral("姓名："), edt_sname);
  form->addRow(QStringLiteral("登录密码："), edt_spwd);
  form->addRow(QStringLiteral("确认密码："), edt_pwd2);
  lay->addLayout(form);
  ck_auth = new QGroupBox(QStringLiteral("权限分配"), this);
  ck_auth->setObjectName(QStringLiteral("ck_auth"));
  authGrid_ = new QGridLayout(ck_auth);
  lay->addWidget(ck_auth, 1);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  ColorSpeedButton1 =
      NewButton(this, ButtonKind::Primary, QStringLiteral("ColorSpeedButton1"), QStringLiteral("保存"), 120);
  row->addWidget(ColorSpeedButton1);
  lay->addLayout(row);
  connect(ColorSpeedButton1, &QToolButton::clicked, this, &TF_system_add::ColorSpeedButton1Click);
  resize(460, 440);
  AttachMyxTitle(this, false);
  AddDropShadow(this);
}

void TF_system_add::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A window merely restored by the system must not fetch again, since RightsLoaded rebuilds the
  // boxes and would lose ticks set meanwhile.
  if (!e->spontaneous()) FormShow();
}

void TF_system_add::FormShow() {
  PostApi({QStringLiteral("s=Xkuser.getauths"), QStringLiteral("qd=") + sysmain->qd,
           QStringLiteral("t=") + ApiTimestamp(), QStringLiteral("token=") + sysmain->token},
          this, [this](const QString& r) { RightsLoaded(r); });
}

// Fills the fields only; editid and the rights come from the globals the caller sets. The fixed
// password text is seven characters long and equal in both boxes, so it passes the checks on
// saving.
void TF_system_add::EditUser(const QString& suser, const QString& sname) {
  edt_suser->setText(suser);
  edt_suser->setEnabled(false);
  edt_sname->setText(sname);
  edt_spwd->setText(QString::fromLatin1(kKeepPasswordText));
  edt_pwd2->setText(QString::fromLatin1(kKeepPasswordText));
}

QString TF_system_add::userName() const { return edt_suser->text(); }
QString TF_system_add::displayName() const { return edt_sname->text(); }

void TF_system_add::RightsLoaded(const QString& reply) {
  const ApiReply checked = ApiReply::read(reply);
  const Json* data = checked.dataOrShow(this, ReplyTexts::serviceWords(kNetworkDown));
  if (!data) return;
  // Boxes of an earlier reply go first; otherwise a second showing would append to them and shift
  // the positions used as codes.
  qDeleteAll(boxes_);
  boxes_.clear();
  if (data->contains("items") && (*data)["items"].is_array())
    for (const Json& e : (*data)["items"]) {
      // An entry that is not a string still gets a box, without caption, so that later entries
      // keep their positions.
      auto* box = new QCheckBox(e.is_string() ? toQ(e.get<std::string>()) : QString(), ck_auth);
      box->setObjectName(QStringLiteral("ck_auth_%1").arg(boxes_.size()));
      // The size before appending is the new box's position: box 5 lands in row 2, column 1.
      authGrid_->addWidget(box, int(boxes_.size()) / 2, int(boxes_.size()) % 2);
      boxes_ << box;
    }
  // Done here and not in EditUser, because the boxes exist only once the reply has arrived.
  const QList<bool> ticks = TicksOfCodes(EditUserRights, int(boxes_.size()));
  for (int i = 0; i < boxes_.size(); ++i) boxes_[i]->setChecked(ticks.at(i));
}

void TF_system_add::ColorSpeedButton1Click() {
  auto fail = [this](const QString& msg, QLineEdit* focus) {
    ShowMessage(this, msg);
    focus->setFocus();
  };
  const QString suser = edt_suser->text();
  const QString pwd = edt_spwd->text();
  if (suser.trimmed().isEmpty()) return fail(QStringLiteral("用户登陆名不能为空，请重新输入"), edt_suser);
  if (!std::all_of(suser.begin(), suser.end(), isAsciiLetterOrDigit))
    return fail(QStringLiteral("用户名仅限英文和字母,不能用汉字和特殊符号！！"), edt_suser);
  if (pwd.trimmed().isEmpty()) return fail(QStringLiteral("用户密码不能为空，请重新输入"), edt_spwd);
  if (edt_pwd2->text() != pwd) return fail(QStringLiteral("两次密码输入不一致，请重新输入"), edt_spwd);
  if (suser.trimmed().size() < 6) return fail(QStringLiteral("用户名太短啦，至少要有6位！"), edt_suser);
  if (pwd.trimmed().size() < 6) return fail(QStringLiteral("密码，太短啦，至少要有6位！"), edt_spwd);
  QList<bool> ticked;
  QStringList captions;
  for (QCheckBox* b : boxes_) {
    ticked << b->isChecked();
    captions << b->text();
  }
  // Stored before posting; the list dialog reads them only after acceptance, so a refused save
  // does not reach its rows.
  SavedRightCodes = RightCodesOf(ticked);
  SavedRightNames = RightNamesOf(ticked, captions);
  // "0" is what the list dialog sets for a new sub-user; otherwise editid is the row's id, sent as
  // "sid".
  const bool adding = editid == QLatin1String("0");
  PostApi({adding ? QStringLiteral("s=Xkuser.useradd") : QStringLiteral("s=Xkuser.useredit"),
           QStringLiteral("sid=") + editid, QStringLiteral("u=") + suser, QStringLiteral("a=") + SavedRightCodes,
           QStringLiteral("n=") + edt_sname->text(), QStringLiteral("p=") + pwd, QStringLiteral("t=") + ApiTimestamp(),
           QStringLiteral("token=") + sysmain->token},
          this, [this](const QString& r) { UserSaved(r); });
}

void TF_system_add::UserSaved(const QString& reply) {
  const ApiReply checked = ApiReply::read(reply);
  // Without data the dialog stays open with its input, ready for another try.
  if (checked.dataOrShow(this, ReplyTexts::serviceWords(kNetworkDown))) accept();
}
