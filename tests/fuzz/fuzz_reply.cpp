// The client's reply reader on arbitrary bytes: the reply text, the
// envelope parse, the reply check and what a handler does with the result
// (copy it, read members, write it back).
#include <cstddef>
#include <cstdint>

#include "api_reply.h"
#include "xhttp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString text = xhttp::ReplyTextFromBytes(bytes);
  const ApiReply reply = ApiReply::read(text);
  if (!reply.isObject()) return 0;
  const ApiReply copy = reply;
  copy.failure(ReplyTexts::standard());
  copy.hasMsg();
  copy.hasDataMsg();
  if (const Json* dataObj = copy.data()) JsonValueAsText(*dataObj, "code");
  dumpJson(copy.root());
  return 0;
}
