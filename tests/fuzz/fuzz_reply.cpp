// The client's reply reader on arbitrary bytes: the reply text, the
// envelope parse, the reply check and what a handler does with the result
// (copy it, read members, write it back).
#include <cstddef>
#include <cstdint>

#include "xhttp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString text = xhttp::ReplyTextFromBytes(bytes);
  Json obj;
  if (!ParseJsonObject(text, obj)) return 0;
  const Json copy = obj;
  const Json* dataObj = nullptr;
  QString msg;
  CheckApiReply(&copy, dataObj, msg);
  JsonValueAsText(copy, "ret");
  if (dataObj) JsonValueAsText(*dataObj, "code");
  dumpJson(copy);
  return 0;
}
