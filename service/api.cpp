/*
 * Carries one posted request from raw body to JSON reply. HandleApiBody parses the form, checks
 * its sign, finds the method in the table, resolves the token to a session and calls the handler
 * with an ApiCall; what a handler throws is turned into a reply there. Handlers read parameters
 * and rights through the ApiCall and build results with the envelope functions. Sessions live in a
 * database table that MigrateSessions must have created before a token is looked up.
 */
#include "api.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <cstdio>

#include "api_sign.h"

bool FormParams::has(const QString& key) const {
  for (const auto& p : items)
    if (p.first == key) return true;
  return false;
}

// With a repeated key the first item wins; a key present with empty text returns that empty text,
// not def.
QString FormParams::value(const QString& key, const QString& def) const {
  for (const auto& p : items)
    if (p.first == key) return p.second;
  return def;
}

QStringList FormParams::lines() const {
  QStringList out;
  for (const auto& p : items) out << p.first + QLatin1Char('=') + p.second;
  return out;
}

FormParams FormParams::parse(const QByteArray& body) {
  FormParams f;
  for (const QByteArray& pair : body.split('&')) {
    if (pair.isEmpty()) continue;
    // Split at the first "=" and before decoding, so "a=b=c" gives key "a" and value "b=c", and an
    // encoded "&" or "=" stays inside its part. A pair without "=" becomes a key with an empty
    // value.
    const qsizetype eq = pair.indexOf('=');
    const QString key = apisign::PercentDecode(eq >= 0 ? pair.left(eq) : pair);
    const QString value = eq >= 0 ? apisign::PercentDecode(pair.mid(eq + 1)) : QString();
    if (key.isEmpty()) continue;
    f.items.append({key, value});
  }
  return f;
}

QString ApiCall::require(const QString& key) const {
  if (!params.has(key)) throw ApiError(QStringLiteral("缺少参数：") + key, QStringLiteral("400"));
  return params.value(key);
}

const SessionInfo& ApiCall::user() const {
  if (!session) throw ApiError(QStringLiteral("登录已过期，请重新登录"), QStringLiteral("401"));
  return *session;
}

void ApiCall::requireRight(const QString& code) const {
  // Fetching the session first makes a missing login answer 401, not 403. Right "99" passes
  // whatever right is asked for.
  const SessionInfo& s = user();
  if (!s.hasRight(code) && !s.isAdmin())
    throw ApiError(code == QLatin1String("99") ? QStringLiteral("【该功能仅限管理员操作】，请联系您的账本管理员。")
                                               : QStringLiteral("您没有此操作的权限"),
                   QStringLiteral("403"));
}

QDate ReadDate(const QString& text) {
  QString t = text.trimmed();
  t.replace(QLatin1Char('/'), QLatin1Char('-'));
  const QStringList p = t.split(QLatin1Char('-'));
  if (p.size() != 3) return QDate();
  bool a = false, b = false, c = false;
  const QDate d(p[0].toInt(&a), p[1].toInt(&b), p[2].toInt(&c));
  // Three numbers that form no real day, such as 2024-2-30, already give an invalid QDate, so the
  // flags only have to catch parts that aren't numbers.
  return a && b && c ? d : QDate();
}

// Empty text gives no items, while "," gives two empty ones. For example "a""b",c, yields a"b,
// then c, then an empty item.
QStringList ParseCommaText(const QString& text) {
  QStringList out;
  int i = 0;
  const int n = int(text.size());
  if (n == 0) return out;
  while (i <= n) {
    QString item;
    if (i < n && text[i] == QLatin1Char('"')) {
      ++i;
      while (i < n) {
        if (text[i] == QLatin1Char('"')) {
          if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
            item += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
      while (i < n && text[i] != QLatin1Char(',')) item += text[i++];
    } else {
      while (i < n && text[i] != QLatin1Char(',')) item += text[i++];
    }
    out << item;
    if (i >= n) break;
    ++i;  // the comma
    // A comma at the very end still opens one more, empty item, which the loop would otherwise
    // drop.
    if (i == n) {
      out << QString();
      break;
    }
  }
  return out;
}

void MethodTable::add(const QString& name, MethodFn fn, bool tokenless) {
  // Registering a name again, in whatever case, replaces the earlier method; the spelling given
  // here is kept for names().
  methods_[name.toLower()] = MethodDef{name, tokenless, std::move(fn)};
}

const MethodDef* MethodTable::find(const QString& name) const {
  auto it = methods_.find(name.toLower());
  return it == methods_.end() ? nullptr : &it->second;
}

void MethodTable::addPage(const QString& path, PageFn fn) { pages_[path] = std::move(fn); }

const PageFn* MethodTable::findPage(const QString& path) const {
  auto it = pages_.find(path);
  return it == pages_.end() ? nullptr : &it->second;
}

QStringList MethodTable::names() const {
  QStringList out;
  for (const auto& [k, v] : methods_) out << v.name;
  return out;
}

Json ApiOk(const Json& members, const QString& msg) {
  Json data = Json::object();
  data["code"] = "200";
  data["msg"] = toStd(msg);
  if (members.is_object())
    for (auto it = members.begin(); it != members.end(); ++it) data[it.key()] = it.value();
  Json env = Json::object();
  env["ret"] = 200;
  env["msg"] = "";
  env["data"] = std::move(data);
  return env;
}

// The outer "ret" stays 200 because the protocol itself worked; the failure shows only in data
// "code". ApiRefuse is the reverse: its number is in "ret" and data is empty.
Json ApiFail(const QString& msg, const QString& code) {
  Json env = Json::object();
  env["ret"] = 200;
  env["msg"] = "";
  env["data"] = Json{{"code", toStd(code)}, {"msg", toStd(msg)}};
  return env;
}

Json ApiRefuse(int ret, const QString& msg) {
  Json env = Json::object();
  env["ret"] = ret;
  env["msg"] = toStd(msg);
  env["data"] = Json::object();
  return env;
}

namespace {
QByteArray dumpReply(const Json& env) { return QByteArray::fromStdString(dumpJson(env)); }

void logLine(const QString& method, const Json& env, qint64 ms) {
  // Method and outcome only: values may hold passwords.
  QString code = QString::number(env.value("ret", 0));
  if (env.contains("data") && env["data"].is_object() && env["data"].contains("code") &&
      env["data"]["code"].is_string())
    code += QLatin1Char('/') + toQ(env["data"]["code"].get<std::string>());
  std::fprintf(stderr, "vantrel-service: %s %s %lldms\n", method.toUtf8().constData(), code.toUtf8().constData(),
               static_cast<long long>(ms));
}
}  // namespace

QByteArray HandleApiBody(ServiceContext& ctx, const MethodTable& table, const QByteArray& body) {
  QElapsedTimer timer;
  timer.start();
  if (body.size() > kMaxBodyBytes) return dumpReply(ApiRefuse(413, QStringLiteral("请求数据过大")));
  const FormParams form = FormParams::parse(body);
  const QString method = form.value(QStringLiteral("s"));
  if (form.items.isEmpty() || method.isEmpty()) {
    const Json env = ApiRefuse(400, QStringLiteral("请求格式错误：缺少接口名称"));
    logLine(QStringLiteral("-"), env, timer.elapsed());
    return dumpReply(env);
  }

  // The sign covers every line but itself.
  QStringList signedLines;
  QString sign;
  bool hasSign = false;
  for (const auto& p : form.items) {
    if (p.first == QLatin1String("sign")) {
      sign = p.second;
      hasSign = true;
    } else {
      signedLines << p.first + QLatin1Char('=') + p.second;
    }
  }
  // Checked before the method lookup, so a badly signed request gets 403 whether or not the method
  // exists. The lines are signed in decoded form and sorted, so the order they were posted in
  // doesn't matter.
  if (!hasSign || sign.compare(apisign::SignOfSorted(apisign::SortLines(signedLines)), Qt::CaseInsensitive) != 0) {
    const Json env = ApiRefuse(403, QStringLiteral("签名错误"));
    logLine(method, env, timer.elapsed());
    return dumpReply(env);
  }

  const MethodDef* def = table.find(method);
  if (!def) {
    const Json env = ApiRefuse(404, QStringLiteral("未知的接口：") + method);
    logLine(method, env, timer.elapsed());
    return dumpReply(env);
  }

  Json env;
  try {
    ApiCall call{ctx, form, method, std::nullopt};
    const QString token = form.value(QStringLiteral("token"));
    // Looked up for tokenless methods too, which then see the caller if the token is valid and run
    // without a session if it isn't. Being inside the try, a database exception here also ends as
    // a reply.
    if (!token.isEmpty()) call.session = LookupSession(ctx.db, token);
    if (!def->tokenless && !call.session) {
      env = ApiRefuse(401, QStringLiteral("登录已过期，请重新登录"));
    } else {
      env = def->fn(call);
    }
  } catch (const ApiError& e) {
    env = ApiFail(e.msg(), e.code());
  } catch (const std::exception& e) {
    // The detail goes to the log only; the client gets the general message.
    std::fprintf(stderr, "vantrel-service: %s failed: %s\n", method.toUtf8().constData(), e.what());
    env = ApiFail(QStringLiteral("服务器内部错误，请稍后再试"));
  } catch (...) {
    env = ApiFail(QStringLiteral("服务器内部错误，请稍后再试"));
  }
  if (!env.is_object() || !env.contains("ret")) env = ApiFail(QStringLiteral("服务器内部错误，请稍后再试"));
  logLine(method, env, timer.elapsed());
  return dumpReply(env);
}

QString RandomToken(int length) {
  static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  QString out;
  out.reserve(length);
  auto* rng = QRandomGenerator::system();  // cryptographically secure source
  // 62 is the number of characters without the terminating zero; bounded(62) yields 0 to 61, so
  // the bound must change with the alphabet.
  for (int i = 0; i < length; ++i) out += QLatin1Char(alphabet[rng->bounded(62)]);
  return out;
}

void MigrateSessions(ServiceDb& db) {
  db.migrate(QStringLiteral("sessions"),
             {{QStringLiteral("CREATE TABLE sessions (token TEXT PRIMARY KEY, user_id INTEGER NOT NULL, "
                              "suser TEXT NOT NULL, account_id INTEGER NOT NULL, sauth TEXT NOT NULL, "
                              "created INTEGER NOT NULL, expires INTEGER NOT NULL)")}});
}

QString CreateSession(ServiceDb& db, qint64 userId, const QString& suser, qint64 accountId, const QStringList& sauth,
                      int ttlSeconds) {
  const QString token = RandomToken(40);
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  db.exec(QStringLiteral("INSERT INTO sessions (token, user_id, suser, account_id, sauth, created, expires) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)"),
          {token, userId, suser, accountId, sauth.join(QLatin1Char(',')), now, now + ttlSeconds});
  return token;
}

std::optional<SessionInfo> LookupSession(ServiceDb& db, const QString& token) {
  if (token.isEmpty()) return std::nullopt;
  QSqlQuery q = db.exec(
      QStringLiteral("SELECT user_id, suser, account_id, sauth, expires FROM sessions WHERE token = ?"), {token});
  if (!q.next()) return std::nullopt;
  // The second of expiry still counts: a session made at 1000 with a lifetime of 100 works at 1100
  // and not at 1101. An expired row is ignored here, not deleted.
  if (q.value(4).toLongLong() < QDateTime::currentSecsSinceEpoch()) return std::nullopt;
  SessionInfo s;
  s.token = token;
  s.userId = q.value(0).toLongLong();
  s.suser = q.value(1).toString();
  s.accountId = q.value(2).toLongLong();
  const QString auth = q.value(3).toString();
  // Splitting empty text would give a list holding one empty right, hence the separate case.
  s.sauth = auth.isEmpty() ? QStringList() : auth.split(QLatin1Char(','));
  return s;
}

void DropSession(ServiceDb& db, const QString& token) {
  db.exec(QStringLiteral("DELETE FROM sessions WHERE token = ?"), {token});
}
