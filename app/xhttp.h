#pragma once
// The service API client: signed form posts to one base address, replies
// handed to a handler on the main thread.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "json.h"

using ApiProgress = std::function<void(const QString& action)>;  // "star" / "end"
using ApiHandler = std::function<void(const QString& reply)>;

// Posts Params (lines "key=value", first "s=Module.method") to Url.
// Headers are "name=value" lines added after the fixed ones. When receiver
// is given and has been destroyed before the reply arrives, onDone is
// skipped. Exceptions thrown by onDone are swallowed.
// Every accepted request reports "star", then "end" and its reply once. An
// identical request (same address and form) while one is out shares its reply; from
// the same live receiver it is dropped instead (false: no progress, no
// reply, the earlier request's reply reaches that receiver).
bool PostApiRequest(const QString& url, const QStringList& headers, const QStringList& params, ApiProgress onProgress,
                    QObject* receiver, ApiHandler onDone);

// The "t=" value: Unix seconds.
QString ApiTimestamp();

// Reply helpers.
bool ParseJsonObject(const QString& text, Json& obj);
// Text of member name: string as is; integral number as integer text;
// other number in shortest form; boolean "True"/"False"; else def.
QString JsonValueAsText(const Json* obj, const std::string& name, const QString& def = QString());
inline QString JsonValueAsText(const Json& obj, const std::string& name, const QString& def = QString()) {
  return JsonValueAsText(&obj, name, def);
}
// The envelope itself is read by ApiReply (api_reply.h).

namespace xhttp {
// Pure steps of a request, exposed for tests.
QStringList SortParams(const QStringList& params);
QString SignOf(const QStringList& sortedParams);
QByteArray PercentEncode(const QString& text);
QByteArray EncodeBody(const QStringList& signedParams);
// Received bytes to the text the handler sees (BOM strip, validation,
// escape decoding); the "1001" envelope when unusable.
QString ReplyTextFromBytes(const QByteArray& bytes);
// Decodes JSON escapes through the parser (member order kept); text that
// is not JSON is returned unchanged.
QString DecodeEscapes(const QString& text);
QString Envelope1001();
QString Envelope1009();
// The envelope of an HTTP error status whose body is no envelope.
QString EnvelopeHttpStatus(int status);

// The fixed request headers, in order.
QList<QPair<QByteArray, QByteArray>> FixedHeaders();

// Test seams.
void SetWallClock(std::function<qint64()> msSinceEpoch);  // nullptr: system clock
void SetTimeouts(int connectMs, int ioMs);                // defaults 8000 / 20000
// Identical requests are only merged while one is out, so there is no
// clock and no memory to forget; both kept for the tests that call them.
void SetTickSource(std::function<qint64()> tickMs);
void ResetDuplicateMemory();
// Number of requests currently in flight (tests wait on it).
int PendingRequests();
}  // namespace xhttp
