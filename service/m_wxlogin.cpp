// Wxlogin.*: QR-code login. The program shows a QR code of the login page
// address with its key ("?xid=..."); the phone (here: the service's own
// page at that address) confirms it with a user's name and password, and
// the program's poll then receives the login reply, once.
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>

#include "accounts.h"
#include "api.h"

namespace {

// Moves a login key through the states pending, scanned, confirmed and used, held in the table
// qr_logins, which is what the polling program and the phone's page share. A poll or a GET of the
// page creates the row; the GET marks it scanned, a POST with a good name and password marks it
// confirmed and stores the user, and the next poll spends it and builds the login reply. Each step
// reads and changes the row inside one transaction. The table must exist first, so MigrateWxlogin
// has to run before either entry point is used.
inline constexpr const char* kPagePath = "/wxlogin";

// An unreadable or negative "qr-ttl" falls back to 120 seconds, while 0 is accepted as a real
// setting.
int keyLifetime(const ServiceConfig& config) {
  bool ok = false;
  const int s = config.get(QStringLiteral("qr-ttl"), QStringLiteral("120")).toInt(&ok);
  return ok && s >= 0 ? s : 120;  // 0: every key is expired (tests)
}

// The key is what follows "xid=" in the QR text: seconds, "_", 24 letters
// or digits. Anything else is refused, so no stray text is stored.
QString keyOf(const QString& text) {
  static const QRegularExpression re(QStringLiteral("^[0-9]{1,12}_[0-9A-Za-z]{24}$"));
  // The text may be the whole address or the bare key: with "xid=" present the key starts four
  // characters after it, otherwise the text is tested as it stands. The tail is taken whole, so a
  // further "&a=1" behind the key makes the match fail. An empty result means refused.
  const qsizetype at = text.lastIndexOf(QLatin1String("xid="));
  const QString key = at >= 0 ? text.mid(at + 4) : text;
  return re.match(key).hasMatch() ? key : QString();
}

// A copy of the row as read, not a live view: loginok still takes userId from it after its UPDATE
// has changed the row. userId is 0 until a confirmation stores one.
struct KeyRow {
  bool found = false;
  QString state;  // pending, scanned, confirmed, used
  qint64 userId = 0;
  qint64 created = 0;
};

KeyRow readKey(ServiceDb& db, const QString& key) {
  KeyRow r;
  QSqlQuery q = db.exec(QStringLiteral("SELECT state, user_id, created FROM qr_logins WHERE xid = ?"), {key});
  if (q.next()) {
    r.found = true;
    r.state = q.value(0).toString();
    r.userId = q.value(1).toLongLong();
    r.created = q.value(2).toLongLong();
  }
  return r;
}

// The first sight of a key (poll or page) starts its two minutes.
KeyRow ensureKey(ServiceDb& db, const QString& key) {
  KeyRow r = readKey(db, key);
  // A known key keeps its first created time, so polling again does not prolong it.
  if (r.found) return r;
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // Old rows are cleared when a new key arrives. Spent and expired rows stay for a day so that
  // their keys are still recognised and refused.
  db.exec(QStringLiteral("DELETE FROM qr_logins WHERE created < ?"), {now - 24 * 3600});
  db.exec(QStringLiteral("INSERT INTO qr_logins (xid, state, user_id, created) VALUES (?, 'pending', 0, ?)"),
          {key, now});
  return readKey(db, key);
}

// With created = 1000 and a lifetime of 120 a key is good at 1119 (119 < 120) and expired at 1120.
// A lifetime of 0 expires it in the second it was created.
bool expired(const ServiceConfig& config, const KeyRow& r) {
  return QDateTime::currentSecsSinceEpoch() - r.created >= keyLifetime(config);
}

Json loginok(ApiCall& call) {
  const QString key = keyOf(call.value(QStringLiteral("xid")));
  if (key.isEmpty()) throw ApiError(QStringLiteral("二维码无效，请重新打开微信登录"), QStringLiteral("400"));
  // Refusals are decided inside the transaction but raised after it, so
  // the first sight of a key is kept.
  Json reply;
  QString failMsg, failCode;
  // Only records the refusal, so the lambda ends normally and the transaction is not left by an
  // exception. A non-empty failCode is the sign to throw afterwards.
  auto fail = [&](const QString& msg, const char* code) {
    failMsg = msg;
    failCode = QString::fromLatin1(code);
  };
  call.db().transaction([&] {
    const KeyRow r = ensureKey(call.db(), key);
    // The order matters: a spent key gets its own message however old it is, and expiry comes
    // before the remaining states, so a confirmed key is refused too once its time is up.
    if (r.state == QLatin1String("used")) return fail(QStringLiteral("二维码已使用，请重新打开微信登录"), "410");
    if (expired(call.ctx.config, r)) return fail(QStringLiteral("二维码已过期，请重新打开微信登录"), "410");
    if (r.state == QLatin1String("pending")) return fail(QStringLiteral("等待扫码"), "202");
    if (r.state == QLatin1String("scanned")) return fail(QStringLiteral("已扫码，请在手机上确认登录"), "201");
    // Confirmed: spend the key, then log in as the confirming user.
    QSqlQuery q = call.db().exec(
        QStringLiteral("UPDATE qr_logins SET state = 'used' WHERE xid = ? AND state = 'confirmed'"), {key});
    const auto user = FindUserById(call.db(), r.userId);
    // The UPDATE matches only a confirmed row, so one changed row proves that this poll spent the
    // key. When the user is gone the poll is refused as well, and the key remains used.
    if (q.numRowsAffected() != 1 || !user) return fail(QStringLiteral("二维码已使用，请重新打开微信登录"), "410");
    reply = ApiOk(LoginReplyMembers(call.ctx, *user), QStringLiteral("登录成功"));
  });
  if (!failCode.isEmpty()) throw ApiError(failMsg, failCode);
  return reply;
}

QByteArray pageHtml(const QString& key, const QString& note, bool showForm) {
  QString h = QStringLiteral(
      "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>Corbelline 扫码登录</title></head><body style=\"font-family:sans-serif;max-width:28em;margin:2em auto\">"
      "<h2>Corbelline 扫码登录</h2>");
  // Key and note are escaped before they enter the markup. Each arg() works on its own piece, so a
  // "%1" inside a note is not filled in by a later call.
  if (!key.isEmpty()) h += QStringLiteral("<p>登录码：<code id=\"xid\">%1</code></p>").arg(key.toHtmlEscaped());
  if (!note.isEmpty()) h += QStringLiteral("<p id=\"note\"><b>%1</b></p>").arg(note.toHtmlEscaped());
  if (showForm) {
    h += QStringLiteral(
             "<form method=\"post\" action=\"%1\">"
             "<input type=\"hidden\" name=\"xid\" value=\"%2\">"
             "<p><label>用户名：<input name=\"u\" autocomplete=\"username\"></label></p>"
             "<p><label>密码：<input name=\"p\" type=\"password\" autocomplete=\"current-password\"></label></p>"
             "<p><button type=\"submit\">确认登录电脑端</button></p></form>")
             .arg(QLatin1String(kPagePath), key.toHtmlEscaped());
  }
  h += QStringLiteral("</body></html>");
  return h.toUtf8();
}

PageReply page(ServiceContext& ctx, const PageRequest& req) {
  PageReply out;
  if (req.method == QLatin1String("GET")) {
    const QString key = keyOf(req.query.queryItemValue(QStringLiteral("xid")));
    if (key.isEmpty()) return PageReply{400, out.contentType, pageHtml(QString(), QStringLiteral("二维码无效"), false)};
    QString note;
    bool form = false;
    ctx.db.transaction([&] {
      const KeyRow r = ensureKey(ctx.db, key);
      // Tested before expiry, so reloading the page after a confirmation still says confirmed when
      // the time has run out.
      if (r.state == QLatin1String("used") || r.state == QLatin1String("confirmed")) {
        note = QStringLiteral("该二维码已确认登录");
      } else if (expired(ctx.config, r)) {
        note = QStringLiteral("二维码已过期，请在电脑端重新打开微信登录");
      } else {
        // Only pending moves to scanned; reloading a scanned page changes nothing and shows the
        // form again.
        if (r.state == QLatin1String("pending"))
          ctx.db.exec(QStringLiteral("UPDATE qr_logins SET state = 'scanned' WHERE xid = ?"), {key});
        note = QStringLiteral("请输入账号和密码，确认登录电脑端");
        form = true;
      }
    });
    out.body = pageHtml(key, note, form);
    return out;
  }

  const FormParams f = FormParams::parse(req.body);
  const QString key = keyOf(f.value(QStringLiteral("xid")));
  if (key.isEmpty()) return PageReply{400, out.contentType, pageHtml(QString(), QStringLiteral("二维码无效"), false)};
  QString note;
  int status = 200;
  bool form = false;
  ctx.db.transaction([&] {
    // Unlike the GET this does not create the row: a key that neither a poll nor the page has
    // shown before is answered like an expired one.
    const KeyRow r = readKey(ctx.db, key);
    if (!r.found || expired(ctx.config, r)) {
      status = 410;
      note = QStringLiteral("二维码已过期，请在电脑端重新打开微信登录");
      return;
    }
    if (r.state != QLatin1String("pending") && r.state != QLatin1String("scanned")) {
      status = 409;
      note = QStringLiteral("该二维码已确认登录");
      return;
    }
    // The same guard as the password login: failures count, locks hold.
    std::optional<UserRow> user;
    try {
      const QString plain = f.value(QStringLiteral("p"));
      // A blank password skips AuthenticateUser and ends in the 403 below. The digest is taken
      // from the untrimmed text, so blanks around a password count.
      if (!plain.trimmed().isEmpty())
        user = AuthenticateUser(ctx.db, f.value(QStringLiteral("u")), ClientPasswordDigest(plain));
    } catch (const ApiError& e) {
      // Caught inside the lambda so that the transaction ends normally; the form stays on the page
      // for another try.
      status = 429;
      note = e.msg();
      form = true;
      return;
    }
    if (!user) {
      status = 403;
      note = QStringLiteral("用户名或密码错误，请重新输入");
      form = true;
      return;
    }
    // State and user are set in one statement, so a poll cannot find a confirmed key without its
    // user.
    ctx.db.exec(QStringLiteral("UPDATE qr_logins SET state = 'confirmed', user_id = ? WHERE xid = ?"), {user->id, key});
    note = QStringLiteral("已确认，电脑端即将登录");
  });
  return PageReply{status, out.contentType, pageHtml(key, note, form)};
}

}  // namespace

void MigrateWxlogin(ServiceDb& db) {
  db.migrate(QStringLiteral("wxlogin"),
             {{QStringLiteral("CREATE TABLE qr_logins (xid TEXT PRIMARY KEY, state TEXT NOT NULL, "
                              "user_id INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL)")}});
}

void RegisterWxloginMethods(MethodTable& t) {
  t.add(QStringLiteral("Wxlogin.loginok"), loginok, true);
  t.addPage(QString::fromLatin1(kPagePath), page);
}
