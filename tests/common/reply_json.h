#pragma once
// A service reply read back in tests: the document and its data "code"/"msg".
#include <QString>

#include "xhttp.h"

inline Json ReplyJson(const QString& reply) {
  Json j;
  if (!ParseJsonObject(reply, j)) return Json();
  return j;
}
inline QString CodeOf(const Json& r) {
  return r.is_object() && r.contains("data") ? JsonValueAsText(r["data"], "code") : QString();
}
inline QString MsgOf(const Json& r) {
  return r.is_object() && r.contains("data") ? JsonValueAsText(r["data"], "msg") : QString();
}
