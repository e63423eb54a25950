/*
 * Signs a user in with a password or with a QR code scanned by phone, and brings both routes
 * together in one reply handler. The free functions hold the parts that need no window: input
 * checks, request parameters, the QR key and the remembered login in the ini file. The dialog
 * builds its widgets in the constructor, fills in the remembered login at its first show, and then
 * posts requests whose replies arrive later in loginReply. A reply that passes the checks there
 * fills the shared sysmain and leads to EnterSystem. With a main window, a hook set on it accepts
 * the dialog; without one, the end of the book loading does.
 */
#include "u_login.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "account_books.h"
#include "api_reply.h"
#include "dialogs.h"
#include "myxtitle.h"
#include "ini_file.h"
#include "qr_code.h"
#include "secret_store.h"
#include "u_data.h"
#include "u_main.h"
#include "u_sys_lost.h"
#include "u_sys_reg.h"
#include "xlinklabel.h"

namespace {

// Encodes through UTF-8, so Chinese text survives. The Base64 result is plain ASCII, which makes
// fromLatin1 lossless here.
QString base64Text(const QString& s) { return QString::fromLatin1(s.toUtf8().toBase64()); }

// Base64 of UTF-8 text; false for anything else.
bool fromBase64Text(const QString& b64, QString* out) {
  // Without this flag Qt skips illegal characters and decodes the rest, and damaged text would
  // come back as a wrong name or password instead of a failure.
  const auto raw = QByteArray::fromBase64Encoding(b64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!raw) return false;
  QStringDecoder dec(QStringDecoder::Utf8);
  // Converting to QString is what runs the decoder, so hasError can be asked only after this line.
  // On failure *out keeps its old value; an empty input succeeds with an empty text.
  const QString text = dec(*raw);
  if (dec.hasError()) return false;
  *out = text;
  return true;
}

// A support-contact picture: the QR code of its address over a caption.
QImage SupportPicture(const QString& url, const QString& caption) {
  // The canvas leaves 20 pixels on either side of the code, 8 above it, and a caption band 24 high
  // directly below. A code of 100 x 100 gives a picture of 140 x 134 with the caption from y = 108
  // to 132.
  const QImage qr = RenderQrCode(url, 3, 2);
  QImage img(qr.width() + 40, qr.height() + 34, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.drawImage(20, 8, qr);
  p.setPen(QColor(0x33, 0x33, 0x33));
  p.drawText(QRect(0, qr.height() + 8, img.width(), 24), Qt::AlignCenter, caption);
  return img;
}

// The 10 digits and 2 x 26 letters make 62 characters, the bound used in NewQrToken. A change here
// needs the same change there, or the draw misses characters or reaches the closing zero.
const char kQrAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace

// The first failed check wins, and the result pairs its message with the object name of the field
// at fault. A default InputCheck means the input passed. Counting bytes lets a name of two Chinese
// characters through, since each takes three bytes in UTF-8 and 2 x 3 = 6.
InputCheck CheckPasswordLogin(const QString& userText, const QString& pwdText) {
  const QString user = userText.trimmed();
  const QString pwd = pwdText.trimmed();
  if (user.isEmpty()) return {QStringLiteral("请输入用户名！"), "s_user"};
  if (pwd.isEmpty()) return {QStringLiteral("请输入密码！"), "s_pwd"};
  if (Utf8Length(user) < 6) return {QStringLiteral("用户名太短啦，至少要有6位！"), "s_user"};
  if (Utf8Length(pwd) < 6) return {QStringLiteral("密码太短啦，至少要有6位！"), "s_pwd"};
  return {};
}

// Hashes the password exactly as given, so the caller has to trim it first, as btn_saveClick does.
// A stray blank would change the whole hash.
QStringList PasswordLoginParams(const QString& userText, const QString& pwdTrimmed) {
  return {QStringLiteral("s=Xkuser.login"), QStringLiteral("ver=36"), QStringLiteral("u=") + userText,
          QStringLiteral("p=") + Md5Hex(pwdTrimmed), QStringLiteral("t=") + ApiTimestamp()};
}

// For 1700000000 seconds the key is "1700000000_" plus 24 random characters, 35 in all.
QString NewQrToken(qint64 seconds) {
  QString t = QString::number(seconds) + QLatin1Char('_');
  // The key is the login: it must not be guessable.
  QRandomGenerator* rng = QRandomGenerator::system();
  // bounded(62) yields 0 to 61, so the closing zero of the array is out of reach.
  for (int i = 0; i < 24; ++i) t += QLatin1Char(kQrAlphabet[rng->bounded(62)]);
  return t;
}

// Relabels the local date and time as UTC instead of converting them. At 08:00 on 1 January 1970
// in a UTC+8 zone this gives 28800, where a real conversion would give 0.
qint64 LocalClockAsUtcSeconds(const QDateTime& local) {
  return QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch();
}

// The token consists of digits, letters and an underscore, so it needs no URL escaping.
QString QrLoginText(const QString& pageUrl, const QString& token) { return pageUrl + QStringLiteral("?xid=") + token; }

// The dialog passes in the complete text of the QR code, page address included, so "xid" carries
// the same string the phone scanned.
QStringList QrPollParams(const QString& qrText) {
  return {QStringLiteral("s=Wxlogin.loginok"), QStringLiteral("ver=36"), QStringLiteral("xid=") + qrText,
          QStringLiteral("t=") + ApiTimestamp()};
}

QString LoginPageUrl() {
  // Without an open settings file the built-in address is used, the same one that stands in for a
  // missing key.
  return setini ? setini->readString(QStringLiteral("api"), QStringLiteral("loginurl"),
                                     QString::fromLatin1(kDefaultLoginPageUrl))
                : QString::fromLatin1(kDefaultLoginPageUrl);
}

// Reads nothing further when "ispwd" is off, so the caller gets empty texts. If the name cannot be
// decoded, user stays empty, because fromBase64Text leaves its output alone on failure.
RememberedLogin ReadRememberedLogin(const IniFile& ini) {
  RememberedLogin r;
  r.ispwd = ini.readBool(QStringLiteral("login"), QStringLiteral("ispwd"), false);
  if (!r.ispwd) return r;
  fromBase64Text(ini.readString(QStringLiteral("login"), QStringLiteral("u")), &r.user);
  const QString p = ini.readString(QStringLiteral("login"), QStringLiteral("p"));
  QString pwd;
  // A secret that cannot be unprotected leaves the password empty but keeps the name and ispwd, so
  // the user has just the password to type again.
  switch (UnprotectSecret(p, &pwd)) {
    case UnprotectResult::Ok: r.password = pwd; break;
    case UnprotectResult::NotProtected:
      // Written by an older version in plain Base64; protected at the next login.
      if (fromBase64Text(p, &pwd)) {
        r.password = pwd;
        // An empty decoded text is not counted as a legacy password, as there is nothing in it to
        // protect.
        r.legacy = !pwd.isEmpty();
      }
      break;
    case UnprotectResult::Failed: break;
  }
  return r;
}

void WriteRememberedLogin(IniFile& ini, bool remember, const QString& userText, const QString& pwdText) {
  if (remember) {
    ini.writeBool(QStringLiteral("login"), QStringLiteral("ispwd"), true);
    ini.writeString(QStringLiteral("login"), QStringLiteral("u"), base64Text(userText));
    // Never in the clear: without a key nothing is remembered.
    ini.writeString(QStringLiteral("login"), QStringLiteral("p"), ProtectSecret(pwdText));
  } else {
    // Switching the option off also blanks the stored password. The name under "u" stays in the
    // file, but ReadRememberedLogin does not look at it while "ispwd" is false.
    ini.writeBool(QStringLiteral("login"), QStringLiteral("ispwd"), false);
    ini.writeString(QStringLiteral("login"), QStringLiteral("p"), QString());
  }
}

Tf_login::Tf_login(QWidget* parent) : QDialog(parent) { FormCreate(); }

// Takes the hook off the main window, so that no callback set for this dialog stays behind after
// it is gone.
Tf_login::~Tf_login() {
  if (f_main) f_main->EnterSystemHook = nullptr;
}

void Tf_login::FormCreate() {
  setObjectName(QStringLiteral("f_login"));
  setWindowTitle(QStringLiteral("Corbelline - 登录"));
  setFixedSize(720, 430);
  AttachMyxTitle(this, false);
  AddDropShadow(this);

  // Left: the brand panel; right: the login form. The QR panel covers the form.
  auto* root = new QHBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* brand = new QFrame(this);
  brand->setObjectName(QStringLiteral("pnl_brand"));
  brand->setFixedWidth(300);
  brand->setStyleSheet(
      QStringLiteral("#pnl_brand{background:qlineargradient(x1:0,y1:0,x2:1,y2:1,"
                     "stop:0 #184884, stop:1 #2f6fb8);} QLabel{color:white;}"));
  auto* bl = new QVBoxLayout(brand);
  bl->setContentsMargins(30, 40, 30, 30);
  auto* logo = new QLabel(QStringLiteral("Corbelline"), brand);
  logo->setStyleSheet(QStringLiteral("font-size:30px; font-weight:bold;"));
  auto* slogan = new QLabel(QStringLiteral("出库 · 入库 · 记账\n开单、统计、打印，一个软件搞定"), brand);
  slogan->setStyleSheet(QStringLiteral("font-size:14px; line-height:160%;"));
  bl->addWidget(logo);
  bl->addSpacing(16);
  bl->addWidget(slogan);
  bl->addStretch(1);
  // Support contacts: each label shows its picture, a click on a picture hides both.
  img_kefu = new QLabel(brand);
  img_kefu->setObjectName(QStringLiteral("img_kefu"));
  img_qun = new QLabel(brand);
  img_qun->setObjectName(QStringLiteral("img_qun"));
  // One loop sets up both pictures, with kefu choosing address and caption. A QLabel has no click
  // signal, so the dialog watches the mouse through eventFilter.
  for (QLabel* img : {img_kefu, img_qun}) {
    const bool kefu = img == img_kefu;
    img->setPixmap(QPixmap::fromImage(SupportPicture(
        kefu ? QStringLiteral("https://www.corbelline.net/kefu") : QStringLiteral("https://www.corbelline.net/qun"),
        kefu ? QStringLiteral("微信扫码联系客服") : QStringLiteral("扫码加入用户交流群"))));
    img->hide();
    img->installEventFilter(this);
    bl->addWidget(img, 0, Qt::AlignHCenter);
  }
  auto* links = new QHBoxLayout();
  // Each link hides the other picture before toggling its own, so the two are not shown together
  // in the narrow brand panel.
  auto* lbl_kefu = NewClickLabel(QStringLiteral("联系客服"), "lbl_kefu", nullptr, [this] {
    img_qun->hide();
    img_kefu->setVisible(!img_kefu->isVisible());
  });
  auto* lbl_qun = NewClickLabel(QStringLiteral("用户交流群"), "lbl_qun", nullptr, [this] {
    img_kefu->hide();
    img_qun->setVisible(!img_qun->isVisible());
  });
  links->addWidget(lbl_kefu);
  links->addStretch(1);
  links->addWidget(lbl_qun);
  bl->addLayout(links);
  root->addWidget(brand);

  auto* form = new QFrame(this);
  form->setObjectName(QStringLiteral("pnl_form"));
  form->setStyleSheet(QStringLiteral("#pnl_form{background:white;}"));
  auto* fl = new QVBoxLayout(form);
  fl->setContentsMargins(44, 46, 44, 30);
  fl->setSpacing(14);
  auto* title = new QLabel(QStringLiteral("用户登录"), form);
  title->setStyleSheet(QStringLiteral("font-size:22px; color:#184884;"));
  fl->addWidget(title);
  const QString editStyle = QStringLiteral(
      "QLineEdit{border:1px solid #c8d3e0; border-radius:3px; padding:0 8px;"
      "font-size:15px;} QLineEdit:focus{border-color:#2f6fb8;}");
  s_user = new QLineEdit(form);
  s_user->setObjectName(QStringLiteral("s_user"));
  s_user->setPlaceholderText(QStringLiteral("用户名"));
  s_pwd = new QLineEdit(form);
  s_pwd->setObjectName(QStringLiteral("s_pwd"));
  s_pwd->setPlaceholderText(QStringLiteral("密码"));
  s_pwd->setEchoMode(QLineEdit::Password);
  for (QLineEdit* e : {s_user, s_pwd}) {
    e->setMinimumHeight(40);
    e->setStyleSheet(editStyle);
    fl->addWidget(e);
  }
  auto* row = new QHBoxLayout();
  ck_ispwd = new QCheckBox(QStringLiteral("记住密码"), form);
  ck_ispwd->setObjectName(QStringLiteral("ck_ispwd"));
  Label4 = NewClickLabel(QStringLiteral("找回密码>"), "Label4", nullptr, [this] { Label4Click(); });
  Label4->setStyleSheet(QStringLiteral("color:#2f6fb8;"));
  row->addWidget(ck_ispwd);
  row->addStretch(1);
  row->addWidget(Label4);
  fl->addLayout(row);
  btn_save = new QPushButton(QStringLiteral("登 录"), form);
  btn_save->setObjectName(QStringLiteral("btn_save"));
  // Inside a QDialog a push button is auto-default, and Enter in the name field would press it.
  // Enter there is meant to move on to the password field, as connected below.
  btn_save->setAutoDefault(false);
  btn_save->setMinimumHeight(42);
  btn_save->setStyleSheet(
      QStringLiteral("QPushButton{background:#184884; color:white; border:none; border-radius:3px;"
                     "font-size:16px;} QPushButton:disabled{background:#8aa3c2;}"));
  fl->addWidget(btn_save);
  auto* row2 = new QHBoxLayout();
  fclose = NewClickLabel(QStringLiteral("新用户注册"), "fclose", nullptr, [this] { fcloseClick(); });
  Label5 = NewClickLabel(QStringLiteral("微信扫码登录>"), "Label5", nullptr, [this] { Label5Click(); });
  fclose->setStyleSheet(QStringLiteral("color:#2f6fb8;"));
  Label5->setStyleSheet(QStringLiteral("color:#1aad19;"));
  row2->addWidget(fclose);
  row2->addStretch(1);
  row2->addWidget(Label5);
  fl->addLayout(row2);
  fl->addStretch(1);
  root->addWidget(form, 1);

  // A child of the form that is left out of its layout, so it can lie over the login fields
  // instead of taking a place among them.
  pnl_wx = new QFrame(form);
  pnl_wx->setObjectName(QStringLiteral("pnl_wx"));
  pnl_wx->setStyleSheet(QStringLiteral("#pnl_wx{background:white;}"));
  auto* wl = new QVBoxLayout(pnl_wx);
  wl->setContentsMargins(20, 12, 12, 16);
  auto* top = new QHBoxLayout();
  auto* wxTitle = new QLabel(QStringLiteral("使用手机[微信]扫码登录"), pnl_wx);
  wxTitle->setStyleSheet(QStringLiteral("font-size:18px; color:#1aad19;"));
  SpeedButton1 = new QToolButton(pnl_wx);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(QStringLiteral("X"));
  SpeedButton1->setAutoRaise(true);
  top->addWidget(wxTitle);
  top->addStretch(1);
  top->addWidget(SpeedButton1);
  wl->addLayout(top);
  qr_pay = new TQrCodeView(pnl_wx);
  qr_pay->setObjectName(QStringLiteral("qr_pay"));
  qr_pay->setFixedSize(240, 240);
  wl->addWidget(qr_pay, 0, Qt::AlignHCenter);
  auto* wxHint = new QLabel(QStringLiteral("请在2分钟内完成微信扫码授权登陆"), pnl_wx);
  wxHint->setStyleSheet(QStringLiteral("color:#888;"));
  wl->addWidget(wxHint, 0, Qt::AlignHCenter);
  lab_wxstate = new QLabel(pnl_wx);
  lab_wxstate->setObjectName(QStringLiteral("lab_wxstate"));
  lab_wxstate->setStyleSheet(QStringLiteral("color:#1aad19;"));
  wl->addWidget(lab_wxstate, 0, Qt::AlignHCenter);
  // The dialog is 720 wide and the brand panel 300, which leaves 420. Label5Click sets the
  // geometry again from the real size of the form.
  pnl_wx->setGeometry(0, 0, 420, 430);
  pnl_wx->hide();

  timer_wx = new QTimer(this);
  timer_wx->setObjectName(QStringLiteral("timer_wx"));
  // The timer is only prepared here. Label5Click starts it, so no polls are sent before a code is
  // shown.
  timer_wx->setInterval(5000);

  connect(btn_save, &QPushButton::clicked, this, &Tf_login::btn_saveClick);
  connect(s_pwd, &QLineEdit::returnPressed, this, &Tf_login::btn_saveClick);
  connect(s_user, &QLineEdit::returnPressed, s_pwd, [this] { s_pwd->setFocus(Qt::OtherFocusReason); });
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_login::SpeedButton1Click);
  connect(timer_wx, &QTimer::timeout, this, &Tf_login::timer_wxTimer);
}

bool Tf_login::eventFilter(QObject* watched, QEvent* e) {
  if ((watched == img_kefu || watched == img_qun) && e->type() == QEvent::MouseButtonRelease) {
    img_kefu->hide();
    img_qun->hide();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

// Loads the remembered login at the first show alone; doing it again at a later show would
// overwrite what the user has typed.
void Tf_login::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!shownOnce_) {
    shownOnce_ = true;
    FormShow();
  }
}

void Tf_login::FormShow() {
  if (setini) {
    // A failure while reading the settings must not keep the user from logging in, so it is
    // swallowed and the dialog still gets centred.
    try {
      const RememberedLogin r = ReadRememberedLogin(*setini);
      if (r.ispwd) {
        s_user->setText(r.user);
        s_pwd->setText(r.password);
        ck_ispwd->setChecked(true);
      }
    } catch (...) {
    }
  }
  CentreOnScreen(this);
}

void Tf_login::btn_saveClick() {
  // Enter in the password field calls this slot directly, past the disabled button. Without this
  // test a second Enter would post a second login while the first is under way.
  if (!btn_save->isEnabled()) return;
  if (!ReportInputCheck(this, CheckPasswordLogin(s_user->text(), s_pwd->text()))) return;
  const QString pwd = s_pwd->text().trimmed();
  if (sysmain) sysmain->password = pwd;
  // Stays disabled until loginReply switches it on again.
  btn_save->setEnabled(false);
  PostLoginApi(PasswordLoginParams(s_user->text(), pwd), this,
               [this](const QString& reply) { PasswordLoginDone(reply); });
}

// Each opening of the panel draws a new key and starts the count at zero. The text is kept in
// qrText_, because every poll has to name the code that is on screen.
void Tf_login::Label5Click() {
  pollCount_ = 0;
  qrText_ = QrLoginText(LoginPageUrl(), NewQrToken(LocalClockAsUtcSeconds(now())));
  qr_pay->setText(qrText_);
  pnl_wx->setGeometry(pnl_wx->parentWidget()->rect());
  lab_wxstate->clear();
  pnl_wx->show();
  pnl_wx->raise();
  timer_wx->start();
}

// Sends one poll per tick until kQrMaxPolls is reached. With 26 polls at 5 seconds the last goes
// out after 130 seconds, and the 27th tick, at 135 seconds, closes the panel and reports the
// timeout. The timer is stopped before the message, so no further tick arrives while it is open.
void Tf_login::timer_wxTimer() {
  if (pollCount_ < kQrMaxPolls) {
    ++pollCount_;
    PostLoginApi(QrPollParams(qrText_), this, [this](const QString& reply) { QrPollDone(reply); });
    return;
  }
  pnl_wx->hide();
  timer_wx->stop();
  ShowMessage(this, QStringLiteral("微信扫码登录超时!\n\r请重新打开微信登录"));
}

void Tf_login::SpeedButton1Click() {
  pnl_wx->hide();
  timer_wx->stop();
}

void Tf_login::fcloseClick() {
  QString name;
  if (runRegister) {
    name = runRegister(this);
  } else {
    TF_sys_reg dlg(this);
    if (dlg.exec() == QDialog::Accepted) name = dlg.registeredUser;
  }
  // An empty name means the registration was cancelled, and both fields keep their text.
  if (!name.isEmpty()) {
    // The remembered password belongs to the old name.
    if (s_user->text() != name) s_pwd->clear();
    s_user->setText(name);
    s_pwd->setFocus();
  }
}

void Tf_login::Label4Click() {
  if (runLost) {
    runLost(this);
    return;
  }
  TF_sys_lost dlg(this);
  dlg.exec();
}

void Tf_login::PasswordLoginDone(const QString& reply) { loginReply(false, reply); }
void Tf_login::QrPollDone(const QString& reply) { loginReply(true, reply); }

// Works through the reply in stages: JSON object, "ret", "code", then the data. Each failed stage
// ends the handler before the session is touched. The flag qr decides how a refused code is shown
// and what is tidied up after success.
void Tf_login::loginReply(bool qr, const QString& reply) {
  raise();
  activateWindow();
  // Done before any check, so that each early return leaves a usable button. On success
  // EnterSystem disables it again.
  btn_save->setEnabled(true);
  try {
    const ApiReply checked = ApiReply::read(reply);
    // Thrown inside the try block, so it is reported by the same catch as the errors of
    // ApplyLoginReply.
    if (!checked.isObject()) throw LoginReplyError("EJSONParser", QStringLiteral("返回的数据不是JSON对象"));
    if (!checked.retOk()) {
      ShowMessage(this, checked.msg());
      return;
    }
    if (!checked.codeOk()) {
      // A scanned key answers "201" on every poll: a status line, not a
      // new message box every five seconds.
      if (!qr) ShowMessage(this, checked.dataMsg());
      else if (checked.code() == QLatin1String("201")) lab_wxstate->setText(checked.dataMsg());
      return;
    }
    // Comes before the login is remembered and the system entered, so a reply rejected here by an
    // exception causes neither.
    ApplyLoginReply(*checked.data(), *sysmain);
    // Compares the local date with the server's as text in the same form, such as "2024-03-05". A
    // difference brings up a warning, but the login goes on.
    if (now().date().toString(QStringLiteral("yyyy-MM-dd")) != sysmain->xdate)
      ShowMessage(this, QStringLiteral("您的电脑日期不准确，请尽快调整电脑日期！"));
    if (!qr) {
      // Reached after an accepted password login, so a mistyped password does not replace the
      // stored one. A QR login leaves the stored login as it is.
      if (setini) WriteRememberedLogin(*setini, ck_ispwd->isChecked(), s_user->text(), s_pwd->text());
    } else {
      // Must stop before EnterSystem, or polls would go on while the books are loading.
      timer_wx->stop();
      pnl_wx->hide();
    }
    EnterSystem();
  } catch (const LoginReplyError& e) {
    ShowMessage(this, QStringLiteral("用户登录异常，有问题请联系客服") + QLatin1String(e.className()) +
                          QStringLiteral(": ") + QString::fromUtf8(e.what()));
  } catch (const std::exception& e) {
    ShowMessage(this, QStringLiteral("用户登录异常，有问题请联系客服Exception: ") + QString::fromUtf8(e.what()));
  }
}

void Tf_login::EnterSystem() {
  btn_save->setEnabled(false);
  btn_save->setText(QStringLiteral("正在进入系统，请稍候..."));
  // The callbacks below can run after the dialog is gone. The QPointer turns null then, and they
  // skip accept.
  QPointer<Tf_login> self(this);
  if (f_main) {
    f_main->EnterSystemHook = [self] {
      if (f_main) f_main->EnterSystemHook = nullptr;
      if (self) self->accept();
    };
  }
  // Without a main window (tests) the dialog closes once the books are in.
  const bool hasMain = f_main != nullptr;
  // hasMain is fixed before loading starts, so the callback does not depend on a window appearing
  // or vanishing meanwhile. With a main window this callback does nothing, and closing the dialog
  // is left to the hook.
  LoadAccountBooks([self, hasMain](const QString&) {
    if (!hasMain && self) self->accept();
  });
}
