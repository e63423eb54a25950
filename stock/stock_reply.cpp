/*
 * Turns a reply text into a StockReply; a text that is no JSON object returns the defaults, so
 * retOk and codeOk are both false. The hasMsg and hasDataMsg flags tell a missing or null message
 * from an empty one.
 */
#include "stock_reply.h"

#include "xhttp.h"

StockReply StockReply::read(const QString& text) {
  StockReply r;
  Json j;
  if (!ParseJsonObject(text, j)) return r;
  r.isObject = true;
  r.reply = std::move(j);
  r.ret = JsonValueAsText(r.reply, "ret");
  r.hasMsg = r.reply.contains("msg") && !r.reply["msg"].is_null();
  r.msg = JsonValueAsText(r.reply, "msg");
  auto it = r.reply.find("data");
  if (it != r.reply.end() && it->is_object()) {
    r.hasData = true;
    r.code = JsonValueAsText(*it, "code");
    r.hasDataMsg = it->contains("msg") && !(*it)["msg"].is_null();
    r.dataMsg = JsonValueAsText(*it, "msg");
  }
  return r;
}
