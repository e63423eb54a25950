#pragma once
// The service's reply envelope, read the same way by every page:
//
//   {"ret": 200, "msg": "...", "data": {"code": 200, "msg": "...", ...}}
//
// A reply succeeds when it is a JSON object, "ret" says "200", "data" is an
// object and its "code" says "200". The client's own failures ("1001",
// "1009", an HTTP error status without an envelope) arrive as envelopes
// with "ret" 404 and their reason in "msg", so they fail at the "ret" step.
//
//   const ApiReply r = ApiReply::read(reply);
//   const Json* data = r.dataOrShow(this, texts);  // nullptr: the user was told
//
// Each page keeps its own words for each failed step (ReplyTexts); pages
// that need more than one text per step read the members themselves.
#include <QString>
#include <optional>

#include "json.h"

class QWidget;

// Where a reply stopped.
enum class ReplyStep { Ok, NotObject, Refused, NoData, DataRefused };

// What a page says per failed step. For Refused and DataRefused the
// envelope's (or data's) own "msg" comes first and the text is what is said
// without one. nullopt: the step says nothing.
struct ReplyTexts {
  std::optional<QString> notObject;
  std::optional<QString> refused;
  std::optional<QString> noData;
  std::optional<QString> dataRefused;

  // The words the client has always used.
  static ReplyTexts standard();
  // standard() with its own text for a reply that is no JSON object.
  static ReplyTexts standard(std::optional<QString> notObject);
  // Only the service's own "msg" at a refusal, notObject for no JSON object.
  static ReplyTexts serviceWords(std::optional<QString> notObject);
};

class ApiReply {
 public:
  ApiReply() = default;
  static ApiReply read(const QString& text);
  static ApiReply of(Json root);  // a reply parsed already

  ReplyStep step() const;
  bool ok() const { return step() == ReplyStep::Ok; }
  bool isObject() const { return object_; }
  bool retOk() const { return ret() == QLatin1String("200"); }
  bool hasData() const { return data() != nullptr; }
  bool codeOk() const { return code() == QLatin1String("200"); }

  QString ret() const;   // "ret" as text, "" when missing
  QString code() const;  // data "code" as text, "" without data
  // "msg" of the envelope / of data as text; def when missing or no scalar.
  QString msg(const QString& def = QString()) const;
  QString dataMsg(const QString& def = QString()) const;
  bool hasMsg() const;      // "msg" present and not null
  bool hasDataMsg() const;  // data "msg" present and not null

  const Json& root() const { return root_; }  // null when no object
  const Json* data() const;                   // "data" when an object

  // What texts say for the step the reply stopped at; empty when it
  // succeeded or that step is silent.
  QString failure(const ReplyTexts& texts) const;
  // The one way a failed reply is shown: data on success; else the
  // failure text (nothing when empty) on parent and nullptr.
  const Json* dataOrShow(QWidget* parent, const ReplyTexts& texts) const;
  // The older pages' way, for a reply already known to be an object: the
  // envelope's or data's own "msg" (even an empty one) at a refusal, and
  // nullptr; a reply without "data" throws, so the page's catch names what
  // failed.
  const Json* dataOrShowServiceMsg(QWidget* parent) const;

 private:
  Json root_;
  bool object_ = false;
};
