/*
 * Judges a service reply by a fixed ladder of checks and turns the first failed one into the text
 * a page shows. read and of store the parsed object; step then climbs the ladder, and failure
 * picks the caller's wording for the rung it stopped at. No verdict is cached: each question looks
 * into the stored root again. The pointer data returns leads into this reply, so the reply must
 * outlive its use.
 */
#include "api_reply.h"

#include "dialogs.h"
#include "xhttp.h"

ReplyTexts ReplyTexts::standard() {
  return {QStringLiteral("网络返回数据异常"), QStringLiteral("服务器返回异常"), QStringLiteral("服务器返回数据不完整"),
          QStringLiteral("操作失败")};
}

ReplyTexts ReplyTexts::standard(std::optional<QString> notObject) {
  ReplyTexts t = standard();
  t.notObject = std::move(notObject);
  return t;
}

// refused and dataRefused are set but empty, so failure still looks up the msg of the reply;
// noData is nullopt and stays silent.
ReplyTexts ReplyTexts::serviceWords(std::optional<QString> notObject) {
  return {std::move(notObject), QString(), std::nullopt, QString()};
}

ApiReply ApiReply::read(const QString& text) {
  Json j;
  if (!ParseJsonObject(text, j)) return ApiReply();
  return of(std::move(j));
}

ApiReply ApiReply::of(Json root) {
  ApiReply r;
  // A root that is no object is dropped, so root_ stays null.
  r.object_ = root.is_object();
  if (r.object_) r.root_ = std::move(root);
  return r;
}

// The order decides which text wins: a reply with ret 404 and no data stops at Refused, so its msg
// is shown and not the noData text.
ReplyStep ApiReply::step() const {
  if (!object_) return ReplyStep::NotObject;
  if (!retOk()) return ReplyStep::Refused;
  if (!hasData()) return ReplyStep::NoData;
  if (!codeOk()) return ReplyStep::DataRefused;
  return ReplyStep::Ok;
}

QString ApiReply::ret() const { return JsonValueAsText(root_, "ret"); }
QString ApiReply::code() const { return JsonValueAsText(data(), "code"); }
QString ApiReply::msg(const QString& def) const { return JsonValueAsText(root_, "msg", def); }
QString ApiReply::dataMsg(const QString& def) const { return JsonValueAsText(data(), "msg", def); }

namespace {
bool HasNonNull(const Json* obj, const char* key) {
  if (!obj || !obj->is_object()) return false;
  auto it = obj->find(key);
  return it != obj->end() && !it->is_null();
}
}  // namespace

bool ApiReply::hasMsg() const { return HasNonNull(&root_, "msg"); }
bool ApiReply::hasDataMsg() const { return HasNonNull(data(), "msg"); }

const Json* ApiReply::data() const {
  if (!object_) return nullptr;
  auto it = root_.find("data");
  return it != root_.end() && it->is_object() ? &*it : nullptr;
}

QString ApiReply::failure(const ReplyTexts& texts) const {
  switch (step()) {
    case ReplyStep::Ok: return QString();
    case ReplyStep::NotObject: return texts.notObject.value_or(QString());
    case ReplyStep::Refused: return texts.refused ? msg(*texts.refused) : QString();
    case ReplyStep::NoData: return texts.noData.value_or(QString());
    case ReplyStep::DataRefused: return texts.dataRefused ? dataMsg(*texts.dataRefused) : QString();
  }
  return QString();
}

const Json* ApiReply::dataOrShow(QWidget* parent, const ReplyTexts& texts) const {
  if (ok()) return data();
  const QString text = failure(texts);
  if (!text.isEmpty()) ShowMessage(parent, text);
  return nullptr;
}

const Json* ApiReply::dataOrShowServiceMsg(QWidget* parent) const {
  if (!retOk()) {
    ShowMessage(parent, msg());
    return nullptr;
  }
  // at throws when the key is missing. A data that is there but is no object has no code and ends
  // in the refusal below.
  const Json& d = root_.at("data");
  if (!codeOk()) {
    ShowMessage(parent, JsonValueAsText(d, "msg"));
    return nullptr;
  }
  return &d;
}
