#pragma once
// How the stock base forms read a reply: "ret", "msg", the "data" object
// with its "code" and "msg". Each form decides what to show from these.
#include <QString>

#include "json.h"

struct StockReply {
  Json reply;             // the parsed envelope (null when not an object)
  bool isObject = false;  // the text parsed as a JSON object
  QString ret;            // "ret" as text ("" when missing)
  QString msg;            // the envelope's "msg" ("" when missing)
  bool hasData = false;   // "data" is an object
  QString code;           // data "code" as text
  QString dataMsg;        // data "msg" as text
  bool hasDataMsg = false;
  bool hasMsg = false;

  bool retOk() const { return ret == QLatin1String("200"); }
  bool codeOk() const { return code == QLatin1String("200"); }
  const Json& data() const { return reply.at("data"); }  // only when hasData
  static StockReply read(const QString& text);
};
