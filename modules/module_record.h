#pragma once
// The module record ("Xmoban.getmob" data) and its field layout ("mjson"),
// shared by every module page: the bill editors, their designers, the
// lists, the statistics and the Excel import.
//
//   ModuleRecord rec = ModuleRecord::fromJson(data);   // any value: defaults
//   rec.title(); rec.kind(); rec.templateText();
//   ModuleFieldLayout lay = rec.layout();             // a copy, always an object
//   SlotLayout s = lay.header("f5", SlotLayout::builtIn(...)); // editor defaults
//   lay.caption("f5");        // slot object's "caption", else the name
//   lay.ensureSlot("f5")["caption"] = "客户";           // designers write here
//   QString text = lay.text();                        // "mjson" to post
//
// Members keep the order they were written in (Json is ordered), so a
// layout read and written back keeps its member order.
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "api_reply.h"
#include "json.h"
#include "member_list.h"

class IniFile;
class QWidget;
class QObject;

namespace modrec {

inline constexpr int kOneTableSlots = 28;
inline constexpr int kTwoTableSlots = 21;
inline constexpr int kDetailColumns = 21;

// "f5" -> 5; "f05" -> 5; names shorter than two characters, not beginning
// with "f" or not followed by a number give 0.
int SlotNumber(const QString& name);
QString SlotName(int n);  // 5 -> "f5"

// Reads a Boolean as the layout writes it: true/false, numbers, "1"/"true".
bool LayoutFlag(const Json& obj, const char* key, bool def);
int LayoutInt(const Json& obj, const char* key, int def);
QString LayoutText(const Json& obj, const char* key, const QString& def);

// One header slot as a reader sees it, defaults filled in.
struct SlotLayout {
  QString caption;
  bool visible = true;
  QRect place;
  int taborder = 0;
  bool ishao = false;
  bool ismore = false;
  QString more;
};

class ModuleFieldLayout {
 public:
  ModuleFieldLayout() = default;
  // A value that is not an object gives an empty layout.
  explicit ModuleFieldLayout(const Json& value);
  static ModuleFieldLayout fromText(const QString& text);

  const Json& json() const { return obj_; }
  QString text() const;  // compact JSON text
  bool isEmpty() const { return obj_.empty(); }

  // The member when it is an object, else nullptr.
  const Json* slotObject(const QString& name) const;
  // The member, created (as an empty object) when missing or not an object.
  Json& ensureSlot(const QString& name);
  // The slot object's "caption", or the name itself.
  QString caption(const QString& name) const;
  // The slot as an editor reads it: each key defaulting to def's value.
  SlotLayout header(const QString& name, const SlotLayout& def) const;
  // As the lists and the import read it: caption "无", hidden, taborder 1.
  SlotLayout listHeader(const QString& name) const;

 private:
  Json obj_ = Json::object();
};

class ModuleRecord {
 public:
  ModuleRecord() = default;
  static ModuleRecord fromJson(const Json& data);
  const Json& json() const { return rec_; }
  bool isValid() const { return rec_.is_object() && !id().isEmpty(); }

  QString id() const;                // "mjzb"
  QString title() const;             // "mtitle"
  QString category() const;          // "mclass"
  QString buttonName() const;        // "mbtn"
  QString members() const;           // "musers", "a,b,"
  QString admin() const;             // "madmin"
  QString kind() const;              // "mtype": "one" / "two"
  int width() const;                 // "mwidth", 980
  int height() const;                // "mheight", 680
  int gridHeight() const;            // "gmheight", 150
  QString templateText() const;      // "mprint", may be empty
  ModuleFieldLayout layout() const;  // "mjson"
  QString url() const;               // "murl"
  QString intro() const;             // "mother"

  QString text(const char* key, const QString& def = QString()) const;

 private:
  Json rec_ = Json::object();
};

// The member text the designers post: the checked names each followed by
// ","; a non-empty administrator not among them is appended.
QString MemberListText(const QStringList& checked, const QString& admin);

// Captions made unique in slot order (trimmed; empty ones left and not
// recorded; a clash, compared without regard to case or spaces as the
// print keys are, gets the smallest number from 2 up that is still free).
QStringList UniqueCaptions(const QStringList& captions);

// Tab order by position: indexes of rects in the order a bubble sort of
// neighbours leaves them (tops within 19 pixels count as one row, then
// left to right).
std::vector<int> TabOrderByPosition(const std::vector<QRect>& panels);

// The module's settings section ([<id>] "width", "height", "gmheight").
QString ModuleSection(const QString& moduleId);
// Window size: the section's when its "width" > 0, else the record's.
QSize ModuleWindowSize(const ModuleRecord& rec, const IniFile* ini, int* gridHeight = nullptr);
void StoreModuleWindowSize(IniFile* ini, const QString& moduleId, QSize size);

// "更新mob" keys of a layout save: the record fields in the order posted.
struct ModuleSave {
  QString title, category, admin, buttonName, members, displayName;
  QSize area;
  int gridHeight = 0;
  ModuleFieldLayout layout;
};
QStringList UpdateMobParams(const QString& moduleId, const ModuleSave& s);

// Posts params + "token=" and "t=" with the loading overlay; false when
// the client dropped it as a repeat of the same receiver's identical
// request still out (that one's reply comes, to its own handler).
bool PostModuleRequest(const QStringList& params, QObject* receiver, std::function<void(const QString&)> onDone);
// params + "token=" (the session's) and "t=".
QStringList WithSession(QStringList params);
// What the module pages say about a failed reply: the standard words, and
// badJson for a reply that is no JSON object (empty: nothing).
ReplyTexts ModuleReplyTexts(const QString& badJson = QStringLiteral("网络返回数据异常，请重试"));

}  // namespace modrec
