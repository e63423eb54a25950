#pragma once
// Checks and helpers the stock-book families share (products, companies,
// the book configuration). Implemented in m_xzhangtao_config.cpp.
#include <QString>

#include "api.h"

// The stock book "fjzb" of the caller's account that the caller may use
// (a member, or "99"); ApiError otherwise.
void RequireStockBook(ApiCall& call, const QString& fjzb);
// "fjzb" of the request, checked as RequireStockBook does; returns it.
QString StockBookOf(ApiCall& call);
// Any book ("ku" or "jzb") of the caller's account the caller may use.
// Returns its kind.
QString RequireUsableBook(ApiCall& call, const QString& fjzb);

// Rights of the stock pages: "0" add, "1" modify, "2" delete, "4" import.
// The refusal names the right the way the pages do.
void RequireStockRight(ApiCall& call, const QString& code);

// A field value as stored: control characters other than tab and line
// breaks are dropped (they could not travel in a reply).
QString CleanFieldText(const QString& text);
// A member of a JSON object sent by the client, as text: strings as they
// are, numbers in their shortest form; ApiError for other types.
QString JsonMemberText(const Json& value, const QString& key);

// "LIKE ? ESCAPE '\'" operand that matches text as a literal substring.
QString LikeContains(const QString& text);

// A JSON parameter of the request; ApiError when it does not parse.
Json ParseJsonParam(ApiCall& call, const QString& key);

// Members of a record object sent by the client: names only from allowed
// (ApiError otherwise), values cleaned texts, a repeated name counted once.
using FieldMembers = QList<QPair<QString, QString>>;
FieldMembers WhitelistedMembers(const Json& obj, const QStringList& allowed, const QString& what);
QString MemberValue(const FieldMembers& members, const QString& key);

// The positive integer "id" of the request.
qint64 RequireRecordId(ApiCall& call, const QString& what);

// Inserts fixed columns then the members (whitelisted names); returns the
// new row id. table and every column name are the caller's constants.
using FixedColumns = QList<QPair<QString, QVariant>>;
qint64 InsertSlotRecord(ServiceDb& db, const QString& table, const FixedColumns& fixed, const FieldMembers& members);
// Sets only the members given on row id, so unsent slots keep their values.
void MergeSlotRecord(ServiceDb& db, const QString& table, qint64 id, const FieldMembers& members);

// The product and company bases: one implementation, these differences.
struct StockBaseDef {
  QString table;           // "spbase" / "company"
  QStringList slots_;      // whitelisted record slots
  QString noun;            // "商品" / "往来单位" (messages)
  QString requiredField;   // an import row needs it ("txt1" / "f2")
  QString requiredNoun;    // "商品名称" / "公司名称"
  bool kinds = false;      // companies: "ftype" "ck"/"rk" is sent and stored
  bool idText = false;     // companies send "id" as text, products as a number
  bool withFuser = false;  // list and item carry "fuser"
};
Json StockBaseList(ApiCall& call, const StockBaseDef& d);
Json StockBaseItem(ApiCall& call, const StockBaseDef& d);
Json StockBaseInsert(ApiCall& call, const StockBaseDef& d);
// Merges "jdata" into the record: unsent slots, the kind and "fuser" stay.
Json StockBaseUpdate(ApiCall& call, const StockBaseDef& d);
Json StockBaseDelete(ApiCall& call, const StockBaseDef& d);
// All rows in one transaction, or none.
Json StockBaseImport(ApiCall& call, const StockBaseDef& d);
void MigrateStockBase(ServiceDb& db, const QString& family, const StockBaseDef& d);
