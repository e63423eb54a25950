#pragma once
// The protocol every method passes through: the parsed form, the session
// behind the token, the method table and the reply envelope.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

#include "json.h"
#include "storage.h"

// The posted form, lines in the order they came.
struct FormParams {
  QList<QPair<QString, QString>> items;
  bool has(const QString& key) const;
  QString value(const QString& key, const QString& def = QString()) const;
  QStringList lines() const;  // "key=value"
  static FormParams parse(const QByteArray& body);
};

struct SessionInfo {
  QString token;
  qint64 userId = 0;
  QString suser;
  qint64 accountId = 0;
  QStringList sauth;
  bool hasRight(const QString& code) const { return sauth.contains(code); }
  bool isAdmin() const { return hasRight(QStringLiteral("99")); }
};

// Settings of one service run (demo account, addresses, publisher...).
struct ServiceConfig {
  QString baseUrl;                    // e.g. http://127.0.0.1:PORT/
  std::map<QString, QString> values;  // free-form settings of the families
  QString get(const QString& key, const QString& def = QString()) const {
    auto it = values.find(key);
    return it == values.end() ? def : it->second;
  }
};

struct ServiceContext {
  ServiceDb& db;
  ServiceConfig& config;
};

// A refusal the handler raises; becomes data "code" + Chinese "msg".
class ApiError : public std::runtime_error {
 public:
  explicit ApiError(const QString& msg, const QString& code = QStringLiteral("500"))
      : std::runtime_error(msg.toStdString()), msg_(msg), code_(code) {}
  const QString& msg() const { return msg_; }
  const QString& code() const { return code_; }

 private:
  QString msg_, code_;
};

// "yyyy-m-d" or "yyyy/m/d" (blanks around it ignored) as a date; an
// invalid date for anything else.
QDate ReadDate(const QString& text);

// Splits comma text: items separated by ","; an item starting with a double
// quote runs to the closing quote, with "" standing for one quote.
QStringList ParseCommaText(const QString& text);

struct ApiCall {
  ServiceContext& ctx;
  const FormParams& params;
  QString method;                      // as posted
  std::optional<SessionInfo> session;  // set whenever a valid token came

  ServiceDb& db() { return ctx.db; }
  bool has(const QString& key) const { return params.has(key); }
  QString value(const QString& key, const QString& def = QString()) const { return params.value(key, def); }
  // The value, or ApiError("缺少参数：key") when the key is missing.
  QString require(const QString& key) const;
  // The caller's session; ApiError when the method ran without a token.
  const SessionInfo& user() const;
  // ApiError("【该功能仅限管理员操作】...") unless the caller holds the right.
  void requireRight(const QString& code) const;
  void requireAdmin() const { requireRight(QStringLiteral("99")); }
};

using MethodFn = std::function<Json(ApiCall&)>;

struct MethodDef {
  QString name;
  bool tokenless = false;
  MethodFn fn;
};

struct PageRequest {
  QString method;  // "GET" / "POST"
  QString path;
  QUrlQuery query;
  QByteArray body;
};
struct PageReply {
  int status = 200;
  QByteArray contentType = "text/html; charset=utf-8";
  QByteArray body;
};
using PageFn = std::function<PageReply(ServiceContext&, const PageRequest&)>;

class MethodTable {
 public:
  // Names compare without regard to case.
  void add(const QString& name, MethodFn fn, bool tokenless = false);
  const MethodDef* find(const QString& name) const;
  void addPage(const QString& path, PageFn fn);
  const PageFn* findPage(const QString& path) const;
  QStringList names() const;

 private:
  std::map<QString, MethodDef> methods_;
  std::map<QString, PageFn> pages_;
};

// Every family registers here (methods.cpp).
void RegisterAllMethods(MethodTable& table);
// Every family's schema (methods.cpp), run at start.
void MigrateAllFamilies(ServiceDb& db);
// Demo records for ./run (methods.cpp).
void SeedDemoData(ServiceContext& ctx);

// Reply envelopes: compact JSON, raw UTF-8, beginning with {"ret".
// Success: "ret" 200, data "code" "200", then the method's members.
Json ApiOk(const Json& members = Json::object(), const QString& msg = QStringLiteral("操作成功"));
Json ApiFail(const QString& msg, const QString& code = QStringLiteral("500"));
Json ApiRefuse(int ret, const QString& msg);

// The whole protocol on one request body; returns the reply text.
QByteArray HandleApiBody(ServiceContext& ctx, const MethodTable& table, const QByteArray& body);

// Sessions: random, unguessable tokens with an expiry.
QString CreateSession(ServiceDb& db, qint64 userId, const QString& suser, qint64 accountId, const QStringList& sauth,
                      int ttlSeconds = 12 * 3600);
std::optional<SessionInfo> LookupSession(ServiceDb& db, const QString& token);
void DropSession(ServiceDb& db, const QString& token);
void MigrateSessions(ServiceDb& db);

// Random text from a cryptographic source ([0-9A-Za-z]).
QString RandomToken(int length);

inline constexpr int kMaxBodyBytes = 64 * 1024 * 1024;
