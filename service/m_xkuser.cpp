// Xkuser.*: accounts, their users, password login, registration, password
// recovery and change.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

#include "accounts.h"
#include "api.h"

namespace {

// PBKDF2-HMAC-SHA256 over the client digest; the count is stored per row
// so it can grow later.
constexpr int kPbkdf2Iterations = 120000;
constexpr int kSaltBytes = 16;
// The length check in VerifyUserDigest and matchesPendingReset compares stored hashes with this
// value, so changing it makes every hash already stored fail to verify.
constexpr int kHashBytes = 32;

// The input is the hex text of the client digest, not the plain password, so callers must hand
// over the same spelling (trimmed, lower case) when they store and when they check. A failure
// throws, since returning would pass on the zero-filled buffer as if it were a hash.
QByteArray pbkdf2(const QString& clientDigest, const QByteArray& salt, int iterations) {
  const QByteArray pass = clientDigest.toUtf8();
  QByteArray out(kHashBytes, '\0');
  if (PKCS5_PBKDF2_HMAC(pass.constData(), static_cast<int>(pass.size()),
                        reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char*>(out.data())) != 1)
    throw ServiceDbError("password hashing failed");
  return out;
}

// Throws when the generator fails, so a caller never goes on with the zero bytes the array starts
// with.
QByteArray randomBytes(int n) {
  QByteArray b(n, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(b.data()), n) != 1) throw ServiceDbError("no random source");
  return b;
}

// What one password row needs to be checked again later. The iteration count travels with salt and
// hash because verification uses the stored count, not the constant of the day.
struct StoredHash {
  QByteArray salt, hash;
  int iterations;
};

// Draws a new salt on each call, so two users with the same password, or one user setting it
// twice, get different hashes. The digest is taken as given; trimming and lower-casing are up to
// the caller.
StoredHash hashFor(const QString& clientDigest) {
  StoredHash h{randomBytes(kSaltBytes), {}, kPbkdf2Iterations};
  h.hash = pbkdf2(clientDigest, h.salt, h.iterations);
  return h;
}

// Reads by position, so the query must select kUserColumns in exactly that order, and next() must
// already have returned true.
UserRow userFrom(QSqlQuery& q) {
  UserRow u;
  u.id = q.value(0).toLongLong();
  u.accountId = q.value(1).toLongLong();
  u.suser = q.value(2).toString();
  u.sname = q.value(3).toString();
  u.email = q.value(4).toString();
  const QString auth = q.value(5).toString();
  // Splitting an empty string would give a list holding one empty code; a user without rights has
  // to come out as an empty list.
  u.sauth = auth.isEmpty() ? QStringList() : auth.split(QLatin1Char(','));
  u.isAdmin = q.value(6).toInt() != 0;
  return u;
}

// The order is tied to the indexes in userFrom: a column inserted in the middle shifts every value
// after it.
const char* kUserColumns = "id, account_id, suser, sname, email, sauth, is_admin";

// Addresses as the client's own check reads them: one at sign, not at
// either end, and a dotted part after it that neither begins nor ends
// with a full stop.
bool isPlausibleEmail(const QString& e) {
  if (e.size() < 6 || e.size() > 60) return false;
  if (e.count(QLatin1Char('@')) != 1) return false;
  const qsizetype at = e.indexOf(QLatin1Char('@'));
  if (at == 0 || at == e.size() - 1) return false;
  const QString domain = e.mid(at + 1);
  if (!domain.contains(QLatin1Char('.')) || domain.startsWith(QLatin1Char('.')) || domain.endsWith(QLatin1Char('.')))
    return false;
  for (QChar c : e)
    if (c.isSpace() || c.unicode() < 0x20) return false;
  return true;
}

// Expects text that is already trimmed, because ClientPasswordDigest trims before hashing and
// outer spaces would otherwise count towards the length. The lower bound counts UTF-8 bytes, the
// upper one QString characters.
void checkNewPassword(const QString& trimmed) {
  if (trimmed.toUtf8().size() < 6) throw ApiError(QStringLiteral("密码太短啦，至少要有6位！"));
  if (trimmed.size() > 30) throw ApiError(QStringLiteral("密码太长啦，最多30位！"));
}

// One text for a malformed digest, an unknown name and a wrong password, so the reply does not
// tell which it was.
const QString& wrongLogin() {
  static const QString m = QStringLiteral("用户名或密码错误，请重新输入");
  return m;
}

// Failed logins of one name: kMaxLoginFailures within kFailureWindow lock
// the name for kLockSeconds, the right password included.
constexpr int kMaxLoginFailures = 10;
// Counted from the first failure of a run, not from the latest one; recordFailure carries that
// first time along.
constexpr qint64 kFailureWindow = 15 * 60;
constexpr qint64 kLockSeconds = 15 * 60;

// A mailed password waits this long for its first use.
constexpr qint64 kResetLifetime = 24 * 3600;
// Resets of one name: at most kMaxResets a day, kResetGap seconds apart.
constexpr int kMaxResets = 3;
constexpr qint64 kResetWindow = 24 * 3600;
constexpr qint64 kResetGap = 10 * 60;

qint64 nowSecs() { return QDateTime::currentSecsSinceEpoch(); }

// Rounds up to whole minutes and never shows 0: 61 seconds give (61 + 59) / 60 = 2, and 1 second
// gives 1.
QString minutesLeft(qint64 seconds) { return QString::number(std::max<qint64>(1, (seconds + 59) / 60)); }

// Throws while locked_until lies in the future and otherwise does nothing. The key must be the
// trimmed, lower-cased name that recordFailure stores, or the lock is not found.
void requireNotLocked(ServiceDb& db, const QString& key) {
  const qint64 until =
      db.scalar(QStringLiteral("SELECT locked_until FROM login_failures WHERE suser_key = ?"), {key}, 0).toLongLong();
  const qint64 now = nowSecs();
  if (until > now)
    throw ApiError(QStringLiteral("该用户名登录失败次数过多，已暂停登录，请%1分钟后再试").arg(minutesLeft(until - now)),
                   QStringLiteral("429"));
}

// Counts one failure for the name, whether or not such a user exists. Within the window the count
// grows and keeps its first time; a failure after the window starts again at 1 with the present
// time.
void recordFailure(ServiceDb& db, const QString& key) {
  const qint64 now = nowSecs();
  QSqlQuery q = db.exec(QStringLiteral("SELECT fails, first_fail FROM login_failures WHERE suser_key = ?"), {key});
  int fails = 1;
  qint64 first = now;
  const bool known = q.next();
  if (known && now - q.value(1).toLongLong() < kFailureWindow) {
    fails = q.value(0).toInt() + 1;
    first = q.value(1).toLongLong();
  }
  q.finish();
  // With nine failures on record, the tenth inside the window makes fails 10 and sets until to now
  // + 900. An earlier failure writes 0, which requireNotLocked reads as not locked.
  const qint64 until = fails >= kMaxLoginFailures ? now + kLockSeconds : 0;
  if (until) fails = 0;  // the lock starts a new count once it is over
  if (known)
    db.exec(QStringLiteral("UPDATE login_failures SET fails = ?, first_fail = ?, locked_until = ? WHERE suser_key = ?"),
            {fails, first, until, key});
  else
    db.exec(
        QStringLiteral("INSERT INTO login_failures (suser_key, fails, first_fail, locked_until) VALUES (?, ?, ?, ?)"),
        {key, fails, first, until});
}

// The hash a stored password costs, for names that have none: a login of
// an unknown name takes as long as a wrong password.
void spendHashTime(const QString& clientDigest) {
  // A fixed salt will do, as the result is thrown away; it has the length of a real one so that
  // the work is the same.
  static const QByteArray salt(kSaltBytes, '\x5a');
  pbkdf2(clientDigest, salt, kPbkdf2Iterations);
}

// The password mailed by a reset that is still waiting for its first use.
bool matchesPendingReset(ServiceDb& db, qint64 userId, const QString& clientDigest) {
  QSqlQuery q = db.exec(QStringLiteral("SELECT pwd_salt, pwd_hash, pwd_iter, mailed FROM password_resets "
                                       "WHERE user_id = ? AND pwd_hash <> ''"),
                        {userId});
  // The query skips rows with an empty hash, which is how dropPendingReset marks a used or
  // cancelled reset. A mail exactly kResetLifetime seconds old still counts, one second more does
  // not.
  if (!q.next() || nowSecs() - q.value(3).toLongLong() > kResetLifetime) return false;
  const QByteArray salt = QByteArray::fromBase64(q.value(0).toString().toLatin1());
  const QByteArray want = QByteArray::fromBase64(q.value(1).toString().toLatin1());
  const int iter = q.value(2).toInt();
  if (want.size() != kHashBytes || iter <= 0) return false;
  const QByteArray got = pbkdf2(clientDigest, salt, iter);
  // CRYPTO_memcmp takes the same time wherever the bytes differ. It reads kHashBytes from both
  // sides, which is why the size of the stored hash is checked before.
  return CRYPTO_memcmp(got.constData(), want.constData(), kHashBytes) == 0;
}

// Empties the password but keeps the row: mailed, resets and window_start are still needed by lost
// to hold the gap and the daily limit. Deleting the row would give the user a new allowance after
// each use.
void dropPendingReset(ServiceDb& db, qint64 userId) {
  db.exec(QStringLiteral("UPDATE password_resets SET pwd_salt = '', pwd_hash = '' WHERE user_id = ?"), {userId});
}

Json login(ApiCall& call) {
  const QString u = call.value(QStringLiteral("u")).trimmed();
  // IsClientDigest takes lower-case hex only, so the digest is lower-cased first to let clients
  // send either case.
  const QString p = call.value(QStringLiteral("p")).trimmed().toLower();
  if (u.isEmpty() || p.isEmpty()) throw ApiError(QStringLiteral("请输入用户名和密码"));
  // A text that is no digest is turned away here, before AuthenticateUser, so it costs no hash and
  // is not counted as a failure.
  if (!IsClientDigest(p)) throw ApiError(wrongLogin());
  const auto user = AuthenticateUser(call.db(), u, p);
  if (!user) throw ApiError(wrongLogin());
  return ApiOk(LoginReplyMembers(call.ctx, *user), QStringLiteral("登录成功"));
}

// Registers a new account with its administrator. The name is not trimmed, so one with spaces
// around it fails IsValidLoginName, while password and address are trimmed first. Whether the name
// is taken is found out by CreateUser inside the transaction.
Json xreg(ApiCall& call) {
  const QString u = call.value(QStringLiteral("u"));
  const QString p = call.value(QStringLiteral("p")).trimmed();
  const QString e = call.value(QStringLiteral("e")).trimmed();
  if (!IsValidLoginName(u)) throw ApiError(QStringLiteral("用户名只能是6到30位英文字母和数字"));
  checkNewPassword(p);
  if (!isPlausibleEmail(e)) throw ApiError(QStringLiteral("密保邮箱格式不正确"));
  // The publisher's name is refused with the same words as a taken one, whether or not a user of
  // that name exists yet.
  if (IsPublisherName(call.ctx.config, u)) throw ApiError(QStringLiteral("该用户名已被注册，请换一个用户名"));
  CreateAccountWithAdmin(call.db(), u, p, e);
  return ApiOk(Json::object(), QStringLiteral("注册成功"));
}

// Mails a new random password to the stored address of an administrator. Sub-users have no address
// and are refused with the same message as an unknown name or a wrong address. Limits are checked
// before any password is made, and nothing is written when one of them throws.
Json lost(ApiCall& call) {
  const QString u = call.value(QStringLiteral("u")).trimmed();
  const QString e = call.value(QStringLiteral("e")).trimmed();
  if (u.isEmpty() || e.isEmpty()) throw ApiError(QStringLiteral("请填写登陆用户名和密保邮箱"));
  const auto user = FindUser(call.db(), u);
  if (!user || !user->isAdmin || user->email.isEmpty() || user->email.compare(e, Qt::CaseInsensitive) != 0)
    throw ApiError(QStringLiteral("用户名或密保邮箱不正确"));
  // The mailed password waits beside the old one: whoever asks without
  // reading the mail locks nobody out, and the old one keeps working until
  // the mailed one is first used.
  const qint64 now = nowSecs();
  QSqlQuery last = call.db().exec(
      QStringLiteral("SELECT mailed, resets, window_start FROM password_resets WHERE user_id = ?"), {user->id});
  int resets = 1;
  qint64 windowStart = now;
  const bool before = last.next();
  if (before) {
    // Time since the last mail. At 250 seconds the request is refused and the message says (350 +
    // 59) / 60 = 6 minutes.
    const qint64 gap = now - last.value(0).toLongLong();
    if (gap < kResetGap)
      throw ApiError(QStringLiteral("找回密码太频繁，请%1分钟后再试").arg(minutesLeft(kResetGap - gap)),
                     QStringLiteral("429"));
    // Inside the window the count goes on and the window keeps its start: the third reset passes
    // with resets at 3, the fourth makes it 4 and is refused. A refused request stores nothing, so
    // it does not lengthen the wait.
    if (now - last.value(2).toLongLong() < kResetWindow) {
      resets = last.value(1).toInt() + 1;
      windowStart = last.value(2).toLongLong();
      if (resets > kMaxResets)
        throw ApiError(QStringLiteral("今天找回密码的次数已用完，请明天再试"), QStringLiteral("429"));
    }
  }
  // The values are copied out by now; finishing the query releases the read on password_resets
  // before the transaction writes to it.
  last.finish();
  const QString fresh = RandomToken(10);
  // Hashed by way of the client digest, because login receives that digest and never the plain
  // text.
  const StoredHash h = hashFor(ClientPasswordDigest(fresh));
  qint64 mailId = 0;
  // The pending hash and the mail go in together: a hash without its mail could never be used, and
  // a mail without its hash would promise a password that does not work.
  call.db().transaction([&] {
    // The order serves both statements below: user_id is the last placeholder in the UPDATE and in
    // the INSERT, so one list fits either.
    const QVariantList binds{QString::fromLatin1(h.salt.toBase64()),
                             QString::fromLatin1(h.hash.toBase64()),
                             h.iterations,
                             now,
                             resets,
                             windowStart,
                             user->id};
    if (before)
      call.db().exec(QStringLiteral("UPDATE password_resets SET pwd_salt = ?, pwd_hash = ?, pwd_iter = ?, mailed = ?, "
                                    "resets = ?, window_start = ? WHERE user_id = ?"),
                     binds);
    else
      call.db().exec(QStringLiteral("INSERT INTO password_resets (pwd_salt, pwd_hash, pwd_iter, mailed, resets, "
                                    "window_start, user_id) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     binds);
    QSqlQuery q = call.db().exec(
        QStringLiteral("INSERT INTO mail_outbox (account_id, user_id, to_addr, subject, body, created) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {user->accountId, user->id, user->email, QStringLiteral("Corbelline 找回密码"),
         QStringLiteral("您好，%1：\n您的新登录密码为：%2\n用它登录后原密码即失效，请登录后尽快修改密码；"
                        "若不是您本人申请，请忽略本邮件，原密码照常可用。")
             .arg(user->suser, fresh),
         QDateTime::currentSecsSinceEpoch()});
    mailId = call.db().lastInsertId(q);
  });
  // Where the mail went, never what it says.
  std::fprintf(stderr, "vantrel-service: Xkuser.lost: new password of %s put into the outbox as mail %lld\n",
               user->suser.toUtf8().constData(), static_cast<long long>(mailId));
  return ApiOk(Json::object(), QStringLiteral("新密码已发送到您的密保邮箱"));
}

// Changes password and recovery address of the logged-in administrator. All checks come before the
// transaction, so a refused request leaves the user unchanged.
Json repwd(ApiCall& call) {
  const SessionInfo& s = call.user();
  const QString suser = call.value(QStringLiteral("suser")).trimmed();
  if (suser.compare(s.suser, Qt::CaseInsensitive) != 0)
    throw ApiError(QStringLiteral("只能修改当前登录用户的密码"), QStringLiteral("403"));
  const auto user = FindUserById(call.db(), s.userId);
  // Asks the user's row as well as the session, so a session that still says administrator is not
  // enough once the row says otherwise.
  if (!user || !user->isAdmin || !s.isAdmin())
    throw ApiError(QStringLiteral("【该功能仅限管理员操作】，请联系您的账本管理员。"), QStringLiteral("403"));
  if (!VerifyUserPassword(call.db(), user->id, call.value(QStringLiteral("pwdold"))))
    throw ApiError(QStringLiteral("原密码不正确，请重新输入"));
  const QString pwdnew = call.value(QStringLiteral("pwdnew")).trimmed();
  checkNewPassword(pwdnew);
  const QString semail = call.value(QStringLiteral("semail")).trimmed();
  if (!isPlausibleEmail(semail)) throw ApiError(QStringLiteral("密保邮箱格式不正确"));
  call.db().transaction([&] {
    SetUserDigest(call.db(), user->id, ClientPasswordDigest(pwdnew));
    call.db().exec(QStringLiteral("UPDATE users SET email = ? WHERE id = ?"), {semail, user->id});
    // A mailed password still waiting would otherwise remain valid, and its first use would
    // replace the password just chosen.
    dropPendingReset(call.db(), user->id);
  });
  return ApiOk(Json::object(), QStringLiteral("修改成功"));
}

}  // namespace

// The form in which passwords reach login: MD5 of the trimmed UTF-8 text as 32 lower-case hex
// digits, which IsClientDigest accepts. Because of the trimming, " abc123 " and "abc123" are one
// password.
QString ClientPasswordDigest(const QString& plain) {
  return QString::fromLatin1(QCryptographicHash::hash(plain.trimmed().toUtf8(), QCryptographicHash::Md5).toHex());
}

// Upper-case hex does not match, so callers lower-case the text beforehand.
bool IsClientDigest(const QString& text) {
  static const QRegularExpression re(QStringLiteral("^[0-9a-f]{32}$"));
  return re.match(text).hasMatch();
}

bool IsValidLoginName(const QString& suser) {
  static const QRegularExpression re(QStringLiteral("^[0-9A-Za-z]{6,30}$"));
  return re.match(suser).hasMatch();
}

// Finds a user by name without regard to case, through the lower-cased suser_key. It does not
// trim; a name with outer spaces finds nothing. Only the constant column list is put into the SQL
// text, the name is bound.
std::optional<UserRow> FindUser(ServiceDb& db, const QString& suser) {
  QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM users WHERE suser_key = ?").arg(QLatin1String(kUserColumns)),
                        {suser.toLower()});
  if (!q.next()) return std::nullopt;
  return userFrom(q);
}

std::optional<UserRow> FindUserById(ServiceDb& db, qint64 id) {
  QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM users WHERE id = ?").arg(QLatin1String(kUserColumns)), {id});
  if (!q.next()) return std::nullopt;
  return userFrom(q);
}

// Falls back to the login name kept in the session when the user's row is gone. An empty sname is
// returned as it is.
QString CallerDisplayName(ApiCall& call) {
  const auto u = FindUserById(call.db(), call.user().userId);
  return u ? u->sname : call.user().suser;
}

// Checks against the users row only, not against a waiting reset, and neither counts failures nor
// looks at the lock; AuthenticateUser adds those. A missing user or a row with an unusable hash
// counts as a wrong password.
bool VerifyUserDigest(ServiceDb& db, qint64 userId, const QString& clientDigest) {
  QSqlQuery q = db.exec(QStringLiteral("SELECT pwd_salt, pwd_hash, pwd_iter FROM users WHERE id = ?"), {userId});
  if (!q.next()) return false;
  const QByteArray salt = QByteArray::fromBase64(q.value(0).toString().toLatin1());
  const QByteArray want = QByteArray::fromBase64(q.value(1).toString().toLatin1());
  const int iter = q.value(2).toInt();
  if (want.size() != kHashBytes || iter <= 0) return false;
  // Uses the row's own count, so hashes stored under another kPbkdf2Iterations still verify.
  const QByteArray got = pbkdf2(clientDigest.trimmed().toLower(), salt, iter);
  return CRYPTO_memcmp(got.constData(), want.constData(), kHashBytes) == 0;
}

// The full login check. It throws while the name is locked, returns nullopt for an unknown name or
// a wrong password after recording the failure, and returns the user on success, clearing the
// failures. Name and digest are normalised here, so callers may pass them untidied.
std::optional<UserRow> AuthenticateUser(ServiceDb& db, const QString& suser, const QString& clientDigest) {
  const QString key = suser.trimmed().toLower();
  const QString digest = clientDigest.trimmed().toLower();
  // Has to come before any password check: a locked name must be refused even with the right
  // password, and it costs no hashing.
  requireNotLocked(db, key);
  const auto user = FindUser(db, key);
  if (!user) {
    spendHashTime(digest);
    recordFailure(db, key);
    return std::nullopt;
  }
  bool ok = VerifyUserDigest(db, user->id, digest);
  // Tried only after the normal password failed, so logging in with the old password leaves a
  // waiting reset untouched.
  if (!ok && matchesPendingReset(db, user->id, digest)) {
    // The mailed password's first use makes it the password.
    db.transaction([&] {
      SetUserDigest(db, user->id, digest);
      dropPendingReset(db, user->id);
    });
    ok = true;
  }
  if (!ok) {
    recordFailure(db, key);
    return std::nullopt;
  }
  // A successful login wipes the count; without this, nine earlier failures and one later slip
  // inside the window would lock the name.
  db.exec(QStringLiteral("DELETE FROM login_failures WHERE suser_key = ?"), {key});
  return user;
}

// For plain passwords typed into a form. A blank one is refused before it is hashed.
bool VerifyUserPassword(ServiceDb& db, qint64 userId, const QString& plain) {
  if (plain.trimmed().isEmpty()) return false;
  return VerifyUserDigest(db, userId, ClientPasswordDigest(plain));
}

// Stores a new salt, hash and count for the user. It opens no transaction and leaves sessions and
// waiting resets alone; callers that must change those do so beside it.
void SetUserDigest(ServiceDb& db, qint64 userId, const QString& clientDigest) {
  const StoredHash h = hashFor(clientDigest.trimmed().toLower());
  db.exec(QStringLiteral("UPDATE users SET pwd_salt = ?, pwd_hash = ?, pwd_iter = ? WHERE id = ?"),
          {QString::fromLatin1(h.salt.toBase64()), QString::fromLatin1(h.hash.toBase64()), h.iterations, userId});
}

// Adds one user to an existing account and returns the new id. The digest must already be
// lower-case hex. The password's length cannot be seen from a digest, so callers check it on the
// plain text.
qint64 CreateUser(ServiceDb& db, qint64 accountId, const QString& suser, const QString& sname, const QString& email,
                  const QStringList& sauth, bool isAdmin, const QString& clientDigest) {
  if (!IsValidLoginName(suser)) throw ApiError(QStringLiteral("用户名只能是6到30位英文字母和数字"));
  if (!IsClientDigest(clientDigest)) throw ApiError(QStringLiteral("密码格式不正确"));
  // Gives a readable message for a taken name; the UNIQUE suser_key backs it. Since the key is
  // lower case, "Bob123" blocks "bob123" although suser keeps the spelling as typed.
  if (FindUser(db, suser)) throw ApiError(QStringLiteral("该用户名已被注册，请换一个用户名"));
  const StoredHash h = hashFor(clientDigest);
  QSqlQuery q = db.exec(
      QStringLiteral("INSERT INTO users (account_id, suser, suser_key, sname, email, sauth, is_admin, pwd_salt, "
                     "pwd_hash, pwd_iter, created) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      {accountId, suser, suser.toLower(), sname, email, sauth.join(QLatin1Char(',')), isAdmin ? 1 : 0,
       QString::fromLatin1(h.salt.toBase64()), QString::fromLatin1(h.hash.toBase64()), h.iterations,
       QDateTime::currentSecsSinceEpoch()});
  return db.lastInsertId(q);
}

// Creates the account, its administrator and the default books in one transaction, so a name
// refused by CreateUser leaves no account without a user. The password's length is not checked
// here.
qint64 CreateAccountWithAdmin(ServiceDb& db, const QString& suser, const QString& plainPassword, const QString& email) {
  qint64 userId = 0;
  db.transaction([&] {
    QSqlQuery q =
        db.exec(QStringLiteral("INSERT INTO accounts (created) VALUES (?)"), {QDateTime::currentSecsSinceEpoch()});
    const qint64 accountId = db.lastInsertId(q);
    userId = CreateUser(db, accountId, suser, suser, email, kAdminRights, true, ClientPasswordDigest(plainPassword));
    CreateDefaultBooks(db, accountId);
  });
  return userId;
}

Json LoginReplyMembers(ServiceContext& ctx, const UserRow& user) {
  // Expired sessions are of no use to anyone: drop them as logins come.
  ctx.db.exec(QStringLiteral("DELETE FROM sessions WHERE expires < ?"), {QDateTime::currentSecsSinceEpoch()});
  // The session gets its own copy of the rights, which is why userEdit has to update the sessions
  // table too.
  const QString token = CreateSession(ctx.db, user.id, user.suser, user.accountId, user.sauth);
  Json m = Json::object();
  m["sname"] = toStd(user.sname);
  m["suser"] = toStd(user.suser);
  m["token"] = toStd(token);
  m["kid"] = toStd(QString::number(user.accountId));
  m["svermsg"] = toStd(ctx.config.get(QStringLiteral("svermsg"), QStringLiteral("0")));
  m["xdate"] = toStd(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
  m["email"] = toStd(user.email);
  m["sauth"] = toStd(user.sauth.join(QLatin1Char(',')));
  return m;
}

// Kept apart from the account tables: they hold no account data.
void MigrateLoginGuards(ServiceDb& db) {
  // Failures are kept by name rather than user id because unknown names are counted as well.
  // password_resets has one row per user, so lost updates an existing row instead of adding
  // another.
  db.migrate(QStringLiteral("login_guards"),
             {{QStringLiteral("CREATE TABLE login_failures (suser_key TEXT PRIMARY KEY, fails INTEGER NOT NULL, "
                              "first_fail INTEGER NOT NULL, locked_until INTEGER NOT NULL DEFAULT 0)"),
               QStringLiteral("CREATE TABLE password_resets (user_id INTEGER PRIMARY KEY, pwd_salt TEXT NOT NULL, "
                              "pwd_hash TEXT NOT NULL, pwd_iter INTEGER NOT NULL, mailed INTEGER NOT NULL, "
                              "resets INTEGER NOT NULL, window_start INTEGER NOT NULL)")}});
}

// Salt and hash are TEXT because they are stored as base64, and sauth holds the right codes joined
// by commas, empty for none. suser_key must be the lower-cased suser for the lookups to work.
void MigrateXkuser(ServiceDb& db) {
  db.migrate(QStringLiteral("xkuser"),
             {{QStringLiteral("CREATE TABLE accounts (id INTEGER PRIMARY KEY, created INTEGER NOT NULL)"),
               QStringLiteral("CREATE TABLE users (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, "
                              "suser TEXT NOT NULL, suser_key TEXT NOT NULL UNIQUE, sname TEXT NOT NULL, "
                              "email TEXT NOT NULL DEFAULT '', sauth TEXT NOT NULL DEFAULT '', "
                              "is_admin INTEGER NOT NULL DEFAULT 0, pwd_salt TEXT NOT NULL, pwd_hash TEXT NOT NULL, "
                              "pwd_iter INTEGER NOT NULL, created INTEGER NOT NULL)"),
               QStringLiteral("CREATE INDEX users_account ON users (account_id)"),
               QStringLiteral("CREATE TABLE mail_outbox (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, "
                              "user_id INTEGER NOT NULL, to_addr TEXT NOT NULL, subject TEXT NOT NULL, "
                              "body TEXT NOT NULL, created INTEGER NOT NULL)")}});
  MigrateLoginGuards(db);
}

// login, xreg and lost do not touch call.user(), as their callers have yet to log in; repwd reads
// the session and is added without the third argument.
void RegisterXkuserMethods(MethodTable& t) {
  t.add(QStringLiteral("Xkuser.login"), login, true);
  t.add(QStringLiteral("Xkuser.xreg"), xreg, true);
  t.add(QStringLiteral("Xkuser.lost"), lost, true);
  t.add(QStringLiteral("Xkuser.repwd"), repwd);
}

QString PublisherName(const ServiceConfig& config) { return config.get(QStringLiteral("publisher")).trimmed(); }

bool IsPublisherName(const ServiceConfig& config, const QString& suser) {
  const QString pub = PublisherName(config);
  // Without a configured publisher no name matches; the empty check keeps a blank name from being
  // taken for the publisher.
  return !pub.isEmpty() && pub.compare(suser.trimmed(), Qt::CaseInsensitive) == 0;
}

// The demo administrator of ./run, made once (the publisher account of
// --demo comes with its published modules, m_xmoban_demo.cpp).
void SeedXkuserDemo(ServiceContext& ctx) {
  const QString u = ctx.config.get(QStringLiteral("demo-user"));
  const QString p = ctx.config.get(QStringLiteral("demo-password"));
  // Does nothing unless both settings are given, and a name that already exists is left as it is,
  // so later starts do not reset its password.
  if (u.isEmpty() || p.isEmpty() || FindUser(ctx.db, u)) return;
  // Checked beforehand because CreateUser would throw on a bad name; here a wrong setting only
  // prints a line and the service goes on.
  if (!IsValidLoginName(u) || p.trimmed().toUtf8().size() < 6) {
    std::fprintf(stderr,
                 "vantrel-service: demo user not made: the name wants 6-30 letters or digits and the "
                 "password at least 6 characters\n");
    return;
  }
  CreateAccountWithAdmin(ctx.db, u, p, u + QStringLiteral("@example.com"));
  std::fprintf(stderr, "vantrel-service: demo administrator %s created\n", u.toUtf8().constData());
}
