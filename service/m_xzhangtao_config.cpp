// Xzhangtao.mobupdate: a book's configuration and print templates.
#include <QSqlQuery>

#include "accounts.h"
#include "api.h"
#include "stock_books.h"

namespace {

constexpr int kMaxConfigBytes = 4 * 1024 * 1024;

Json mobUpdate(ApiCall& call) {
  const QString fjzb = call.require(QStringLiteral("fjzb"));
  const QString ftype = call.require(QStringLiteral("ftype"));
  if (!kBookConfigSlots.contains(ftype)) throw ApiError(QStringLiteral("不支持的配置类型：") + ftype, QStringLiteral("400"));
  RequireUsableBook(call, fjzb);
  const QString mdata = call.require(QStringLiteral("mdata"));
  if (mdata.toUtf8().size() > kMaxConfigBytes) throw ApiError(QStringLiteral("配置内容过大"), QStringLiteral("400"));
  const Json parsed = parseJsonLenient(mdata.toStdString());
  if (!parsed.is_object()) throw ApiError(QStringLiteral("配置内容不是有效的JSON对象"), QStringLiteral("400"));
  // The column name comes from the whitelist above, never from the request.
  call.db().exec(QStringLiteral("UPDATE books SET %1 = ? WHERE account_id = ? AND fjzb = ?").arg(ftype),
                 {mdata, call.user().accountId, fjzb});
  return ApiOk(Json::object(), QStringLiteral("保存成功"));
}

}  // namespace

void RegisterXzhangtaoConfigMethods(MethodTable& t) { t.add(QStringLiteral("Xzhangtao.mobupdate"), mobUpdate); }
