#pragma once
// A service reply read back in tests: the document, its "data" and the
// data's "code"/"msg"; and a post through the real client read as one.
#include <QString>
#include <QStringList>

#include "login_helper.h"
#include "xhttp.h"

inline Json ReplyJson(const QString& reply) {
  Json j;
  if (!ParseJsonObject(reply, j)) return Json();
  return j;
}
inline Json DataOf(const Json& r) { return r.is_object() ? r.value("data", Json::object()) : Json::object(); }
inline QString CodeOf(const Json& r) {
  return r.is_object() && r.contains("data") ? JsonValueAsText(r["data"], "code") : QString();
}
inline QString MsgOf(const Json& r) {
  return r.is_object() && r.contains("data") ? JsonValueAsText(r["data"], "msg") : QString();
}

// The reply of params posted with the given token (the session's when empty).
inline Json PostJson(const QStringList& params, const QString& token = QString()) {
  QStringList p = params;
  if (!token.isEmpty()) p << QStringLiteral("token=") + token;
  return ReplyJson(PostAndWait(p));
}
