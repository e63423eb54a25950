// Xmoban.*: the configurable bill modules of an account (their records,
// layouts "mjson", print templates "mprint", saved statistics "mselect"
// and gallery publishing).
//
// Table modules: one row per module.
//   mjzb      the module id, unique over all accounts (gallery copies name
//             a published module of any account)
//   mtype     "one" (bills in danone_bills, m_xdanone.cpp) or "two"
//             (master/detail bills, kept by their own family)
//   mjson     the layout as the designer posted it (text, always parses to
//             an object); mprint the template text verbatim ("" allowed);
//             mselect the saved statistics selections as JSON text
//   mpublic   1 while published to the gallery; murl, mother its address
//             and introduction
// Module bills of every kind are removed with their module (deletemob);
// a family keeping bills of its own registers a cleanup there.
#include <QDateTime>
#include <QSqlQuery>
#include <QUrl>

#include "accounts.h"
#include "api.h"
#include "input_bounds.h"
#include "module_store.h"
#include "stock_books.h"

namespace {

// Both limits count UTF-8 bytes, not characters. A Chinese character usually takes three bytes, so
// a layout of 1 MiB holds about 349,000 of them.
constexpr int kMaxTemplateBytes = 4 * 1024 * 1024;
constexpr int kMaxLayoutBytes = 1024 * 1024;
constexpr int kMaxTextChars = 200;

// The names must stay separated by exactly a comma and one space: FindModule splits this text on
// that pair to name the values it reads. A column added here also goes out through RecordReply, as
// text unless a case is added there.
const char* const kModuleColumns =
    "mjzb, mtitle, mclass, mbtn, musers, madmin, mtype, mwidth, mheight, gmheight, mjson, mprint, mselect, "
    "murl, mother, mpublic";

// The text is cleaned and trimmed before it is measured, so outer blanks do not count towards the
// limit. A text that is too long is refused, not cut. An empty result is returned as it is;
// callers that need a value test for it.
QString Trimmed(ApiCall& call, const QString& key, int maxChars = kMaxTextChars) {
  const QString t = CleanFieldText(call.value(key)).trimmed();
  if (t.size() > maxChars) throw ApiError(QStringLiteral("内容过长：") + key, QStringLiteral("400"));
  return t;
}

QStringList AccountLogins(ServiceDb& db, qint64 accountId) {
  QStringList out;
  QSqlQuery q = db.exec(QStringLiteral("SELECT suser FROM users WHERE account_id = ? ORDER BY id"), {accountId});
  while (q.next()) out << q.value(0).toString();
  return out;
}

// A login of the account as stored (logins compare without regard to case).
QString AccountLogin(const QStringList& logins, const QString& name) {
  // Returning l and not name gives the stored spelling, so NormalMembers can find duplicates with
  // a plain case-sensitive contains. An empty result means no such login.
  for (const QString& l : logins)
    if (l.compare(name, Qt::CaseInsensitive) == 0) return l;
  return QString();
}

// "a,b," from a posted member text: only users of the account, each once,
// the administrator always among them.
QString NormalMembers(const QStringList& logins, const QString& posted, const QString& admin) {
  // With the logins Amy and bob, the posted text "AMY, zed,bob,amy" and the admin "bob", the
  // result is "Amy,bob,": zed is dropped without an error, and the second amy is a duplicate.
  QStringList names;
  for (const QString& part : posted.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString l = AccountLogin(logins, part.trimmed());
    if (!l.isEmpty() && !names.contains(l)) names << l;
  }
  // admin must already have its stored spelling, because contains regards case; otherwise the same
  // login could be listed twice.
  if (!admin.isEmpty() && !names.contains(admin)) names << admin;
  QString out;
  for (const QString& n : names) out += n + QLatin1Char(',');
  return out;
}

// Text that is no int, empty or too big included, gives def, while a number out of range moves to
// the nearest limit. For mwidth (980, from 200 to 10000), "abc" gives 980 and "50" gives 200.
int SizeParam(ApiCall& call, const QString& key, int def, int min, int max) {
  bool ok = false;
  const int v = call.value(key).trimmed().toInt(&ok);
  if (!ok) return def;
  return std::clamp(v, min, max);
}

// id is the row key used by UPDATE and DELETE; the mjzb known to clients sits in rec. accountId
// comes along so that callers can test ownership.
struct ModuleRow {
  qint64 id = 0;
  qint64 accountId = 0;
  Json rec;  // the columns as the record's members
};

// No account test happens here: RequireOwnModule and FindAccountModule add one, while InsertMob
// also accepts a published module of another account. mjzb is compared exactly, so text from a
// request is trimmed first.
std::optional<ModuleRow> FindModule(ServiceDb& db, const QString& mjzb) {
  QSqlQuery q =
      db.exec(QStringLiteral("SELECT id, account_id, %1 FROM modules WHERE mjzb = ?").arg(kModuleColumns), {mjzb});
  if (!q.next()) return std::nullopt;
  ModuleRow r;
  r.id = q.value(0).toLongLong();
  r.accountId = q.value(1).toLongLong();
  const QStringList cols = QString::fromLatin1(kModuleColumns).split(QStringLiteral(", "));
  // The first two result columns are id and account_id, so entry i of the list is value i + 2:
  // mjzb is value 2, mtitle value 3. Numbers are kept as strings too, which RecText and
  // RecordReply count on.
  for (int i = 0; i < cols.size(); ++i) r.rec[toStd(cols[i])] = toStd(q.value(i + 2).toString());
  return r;
}

QString RecText(const ModuleRow& m, const char* key) { return toQ(m.rec.value(key, std::string())); }

// The module of the caller's account; ApiError otherwise.
ModuleRow RequireOwnModule(ApiCall& call, const QString& mjzb) {
  auto m = FindModule(call.db(), mjzb.trimmed());
  // An unknown id and a module of another account give the same 404.
  if (!m || m->accountId != call.user().accountId) throw ApiError(QStringLiteral("模块不存在"), QStringLiteral("404"));
  return *m;
}

void RequireModuleAdmin(ApiCall& call, const ModuleRow& m) {
  const SessionInfo& s = call.user();
  // The account administrator passes without being the madmin, which holds a single login.
  if (s.isAdmin() || RecText(m, "madmin").compare(s.suser, Qt::CaseInsensitive) == 0) return;
  throw ApiError(QStringLiteral("你不是该模块管理员，不能自定义设计模块，请联系您的账本管理员分配。"),
                 QStringLiteral("403"));
}

bool IsPublisher(ApiCall& call) {
  const SessionInfo& s = call.user();
  return s.hasRight(QStringLiteral("88")) || IsPublisherName(call.ctx.config, s.suser);
}

void RequirePublisher(ApiCall& call) {
  if (!IsPublisher(call)) throw ApiError(QStringLiteral("你没有发布模块的权限"), QStringLiteral("403"));
}

// CreateModuleRecord stores this value and RecordReply falls back to it. The shape depends on the
// kind, so code that reads mselect needs the mtype as well.
Json EmptySelections(const QString& mtype) {
  if (mtype == QLatin1String("two")) return Json{{"farr", Json::array()}, {"sarr", Json::array()}};
  return Json::array();
}

// The whole record as getmob sends it: layout and selections embedded.
Json RecordReply(const ModuleRow& m) {
  Json data = Json::object();
  const QString mtype = RecText(m, "mtype");
  for (auto it = m.rec.begin(); it != m.rec.end(); ++it) {
    const std::string& k = it.key();
    const QString v = toQ(it.value().get<std::string>());
    if (k == "mjson") {
      data[k] = RepairedModuleLayout(v, mtype);
    } else if (k == "mselect") {
      Json j = parseJsonLenient(toStd(v));
      const Json empty = EmptySelections(mtype);
      // An object is mended array by array: one with farr alone keeps it and gains an empty sarr.
      // For "one" there is nothing to mend, so a value that is no array is replaced whole.
      if (mtype == QLatin1String("two")) {
        if (!j.is_object()) j = empty;
        if (!j.contains("farr") || !j["farr"].is_array()) j["farr"] = Json::array();
        if (!j.contains("sarr") || !j["sarr"].is_array()) j["sarr"] = Json::array();
      } else if (!j.is_array()) {
        j = empty;
      }
      data[k] = j;
    } else if (k == "mwidth" || k == "mheight" || k == "gmheight" || k == "mpublic") {
      // FindModule made these strings, so "980" becomes the number 980 again here. A new numeric
      // column needs its name in this condition or it is sent as text.
      data[k] = v.toLongLong();
    } else {
      data[k] = toStd(v);
    }
  }
  return data;
}

Json GetList(ApiCall& call) {
  const SessionInfo& s = call.user();
  Json items = Json::array();
  QSqlQuery q = call.db().exec(
      QStringLiteral("SELECT mjzb, mtitle, mclass, mtype, mbtn, musers FROM modules WHERE account_id = ? ORDER BY id"),
      {s.accountId});
  while (q.next()) {
    // A user sees only the modules he is a member of, and of their member
    // lists only himself; the administrator sees all.
    const QString musers = q.value(5).toString();
    // The row is skipped, not refused, so a user who belongs to no module gets an empty list.
    // IsSetMember decides here as it does in RequireModuleMember.
    if (!s.isAdmin() && !IsSetMember(s.suser, musers)) continue;
    items.push_back(Json{{"mjzb", toStd(q.value(0).toString())},
                         {"mtitle", toStd(q.value(1).toString())},
                         {"mclass", toStd(q.value(2).toString())},
                         {"mtype", toStd(q.value(3).toString())},
                         {"mbtn", toStd(q.value(4).toString())},
                         {"musers", toStd(s.isAdmin() ? musers : s.suser + QLatin1Char(','))}});
  }
  Json users = Json::array();
  for (const QString& l : AccountLogins(call.db(), s.accountId)) users.push_back(Json{{"suser", toStd(l)}});
  return ApiOk(Json{{"items", items}, {"users", users}});
}

Json GetMob(ApiCall& call) {
  // Ownership comes first because the member check needs the musers of the found row. A module of
  // another account thus ends in 404, missing membership in 403.
  const ModuleRow m = RequireOwnModule(call, call.require(QStringLiteral("mjzb")));
  RequireModuleMember(call, RecText(m, "musers"));
  return ApiOk(RecordReply(m));
}

Json UpdateMob(ApiCall& call) {
  const ModuleRow m = RequireOwnModule(call, call.require(QStringLiteral("mjzb")));
  RequireModuleAdmin(call, m);
  const QString title = Trimmed(call, QStringLiteral("mtitle"));
  if (title.isEmpty()) throw ApiError(QStringLiteral("请输入模块名称"), QStringLiteral("400"));
  const QString layoutText = call.require(QStringLiteral("mjson"));
  if (layoutText.toUtf8().size() > kMaxLayoutBytes)
    throw ApiError(QStringLiteral("模块设置过大"), QStringLiteral("400"));
  // The parsed value serves the check alone; the text is stored as posted. It passed the lenient
  // parser, so readers have to use that parser too, as RepairedModuleLayout does.
  const Json layout = parseJsonLenient(toStd(layoutText));
  if (!layout.is_object()) throw ApiError(QStringLiteral("模块设置mjson必须是JSON对象"), QStringLiteral("400"));
  const QStringList logins = AccountLogins(call.db(), m.accountId);
  QString admin = Trimmed(call, QStringLiteral("madmin"));
  // An empty madmin keeps the stored one. Either name then goes through AccountLogin, so a stored
  // administrator whose login is no longer in the account also gives the 400 until another is
  // posted.
  if (admin.isEmpty()) admin = RecText(m, "madmin");
  admin = AccountLogin(logins, admin);
  if (admin.isEmpty()) throw ApiError(QStringLiteral("模块负责人不是本账号的用户"), QStringLiteral("400"));
  const QString members = NormalMembers(logins, call.value(QStringLiteral("musers")), admin);
  // An empty or unreadable size is set to the default here, not kept from the stored row. gmheight
  // may be 0, while the other two start at 200.
  const int w = SizeParam(call, QStringLiteral("mwidth"), 980, 200, 10000);
  const int h = SizeParam(call, QStringLiteral("mheight"), 680, 200, 10000);
  const int gh = SizeParam(call, QStringLiteral("gmheight"), 150, 0, 10000);
  // The Trimmed calls in the argument list run before exec, so a refused text leaves the row as it
  // was. mtype is not written: the kind of a module stays fixed here.
  call.db().exec(QStringLiteral("UPDATE modules SET mtitle = ?, mclass = ?, madmin = ?, mbtn = ?, musers = ?, "
                                "mwidth = ?, mheight = ?, gmheight = ?, mjson = ? WHERE id = ?"),
                 {title, Trimmed(call, QStringLiteral("mclass")), admin, Trimmed(call, QStringLiteral("mbtn")), members,
                  w, h, gh, layoutText, m.id});
  return ApiOk(Json::object(), QStringLiteral("editok"));
}

Json UpdatePrint(ApiCall& call) {
  const ModuleRow m = RequireOwnModule(call, call.require(QStringLiteral("fjzb")));
  RequireModuleAdmin(call, m);
  // Read with value and not require, because an empty template is legal and clears mprint. Blank
  // text skips RequireTemplateText and is saved as it came.
  const QString text = call.value(QStringLiteral("mprint"));
  if (text.toUtf8().size() > kMaxTemplateBytes) throw ApiError(QStringLiteral("打印模板过大"), QStringLiteral("400"));
  if (!text.trimmed().isEmpty()) RequireTemplateText(text, QStringLiteral("打印模板"));
  call.db().exec(QStringLiteral("UPDATE modules SET mprint = ? WHERE id = ?"), {text, m.id});
  return ApiOk(Json::object(), QStringLiteral("editok"));
}

Json InsertMob(ApiCall& call) {
  const SessionInfo& s = call.user();
  call.requireAdmin();
  // FindModule is used directly because the source may belong to another account, in which case it
  // has to be published. An unpublished one gives the same 404 as an unknown id.
  auto old = FindModule(call.db(), call.require(QStringLiteral("rold")).trimmed());
  if (!old || (old->accountId != s.accountId && RecText(*old, "mpublic") != QLatin1String("1")))
    throw ApiError(QStringLiteral("要复制的模块不存在"), QStringLiteral("404"));
  const QString title = Trimmed(call, QStringLiteral("rtitle"));
  if (title.isEmpty()) throw ApiError(QStringLiteral("请填写模块名称！"), QStringLiteral("400"));
  const QStringList logins = AccountLogins(call.db(), s.accountId);
  QString admin = AccountLogin(logins, Trimmed(call, QStringLiteral("radmin")));
  // Unlike in UpdateMob, an unknown or empty administrator name is no error: the calling
  // administrator takes the role.
  if (admin.isEmpty()) admin = s.suser;
  const QString members = NormalMembers(logins, call.value(QStringLiteral("rusers")), admin);
  const QString mtype = RecText(*old, "mtype");
  const QString mclass = Trimmed(call, QStringLiteral("rclass"));
  // The copy takes button, sizes, layout and print template from the source, but not its
  // statistics selections or gallery state; CreateModuleRecord starts those empty and unpublished.
  const QString id =
      CreateModuleRecord(call.db(), s.accountId,
                         {title, mclass, RecText(*old, "mbtn"), members, admin, mtype, RecText(*old, "mwidth").toInt(),
                          RecText(*old, "mheight").toInt(), RecText(*old, "gmheight").toInt(), RecText(*old, "mjson"),
                          RecText(*old, "mprint")});
  Json item{{"xjzb", toStd(id)},
            {"xtype", toStd(mtype)},
            {"xtitle", toStd(title)},
            {"xclass", toStd(mclass)},
            {"xbtn", toStd(RecText(*old, "mbtn"))}};
  return ApiOk(Json{{"item", item}}, QStringLiteral("add"));
}

Json DeleteMob(ApiCall& call) {
  const SessionInfo& s = call.user();
  call.requireAdmin();
  const ModuleRow m = RequireOwnModule(call, call.require(QStringLiteral("id")));
  if (!VerifyUserPassword(call.db(), s.userId, call.value(QStringLiteral("pwd")).trimmed()))
    throw ApiError(QStringLiteral("管理员密码不正确！"), QStringLiteral("403"));
  const QString mjzb = RecText(m, "mjzb");
  // One transaction covers both steps. Without it, a failure between them could leave a module
  // stripped of its bills.
  call.db().transaction([&] {
    DeleteModuleBills(call.db(), m.accountId, mjzb);
    call.db().exec(QStringLiteral("DELETE FROM modules WHERE id = ?"), {m.id});
  });
  return ApiOk(Json{{"id", toStd(mjzb)}}, QStringLiteral("del"));
}

Json GetSetInfo(ApiCall& call) {
  RequirePublisher(call);
  const ModuleRow m = RequireOwnModule(call, call.require(QStringLiteral("id")));
  return ApiOk(Json{{"mother", toStd(RecText(m, "mother"))}, {"murl", toStd(RecText(m, "murl"))}});
}

Json SetPublic(ApiCall& call) {
  RequirePublisher(call);
  if (call.value(QStringLiteral("u")).trimmed().compare(call.user().suser, Qt::CaseInsensitive) != 0)
    throw ApiError(QStringLiteral("发布人与登录用户不符"), QStringLiteral("403"));
  const ModuleRow m = RequireOwnModule(call, call.require(QStringLiteral("id")));
  const QString kind = call.require(QStringLiteral("xtype")).trimmed();
  // Withdrawing clears the flag alone. murl and mother stay, so GetSetInfo can still return them
  // when the module is to be published again. The password and the texts are needed for "set"
  // only.
  if (kind == QLatin1String("del")) {
    call.db().exec(QStringLiteral("UPDATE modules SET mpublic = 0 WHERE id = ?"), {m.id});
    return ApiOk(Json::object(), QStringLiteral("unpub"));
  }
  if (kind != QLatin1String("set")) throw ApiError(QStringLiteral("不支持的操作：") + kind, QStringLiteral("400"));
  if (!VerifyUserPassword(call.db(), call.user().userId, call.value(QStringLiteral("pwd")).trimmed()))
    throw ApiError(QStringLiteral("管理员密码不正确！"), QStringLiteral("403"));
  const QString url = Trimmed(call, QStringLiteral("url"), 500);
  // An empty address is allowed and skips the test. Otherwise both scheme and host are needed: an
  // ftp address fails on the scheme, and a bare host name has none.
  if (!url.isEmpty()) {
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https")) ||
        u.host().isEmpty())
      throw ApiError(QStringLiteral("模块介绍网址只能是http或https地址"), QStringLiteral("400"));
  }
  const QString other = CleanFieldText(call.value(QStringLiteral("mother")));
  if (other.size() > 5000) throw ApiError(QStringLiteral("模块介绍过长"), QStringLiteral("400"));
  call.db().exec(QStringLiteral("UPDATE modules SET mpublic = 1, murl = ?, mother = ? WHERE id = ?"),
                 {url, other, m.id});
  return ApiOk(Json::object(), QStringLiteral("pub"));
}

}  // namespace

// Takes the member list and not a module, so holders of a ModuleRow and of a ModuleInfo can share
// it. The caller must have matched the module to the account before, since an administrator passes
// whatever the list says.
void RequireModuleMember(ApiCall& call, const QString& musers) {
  const SessionInfo& s = call.user();
  if (s.isAdmin() || IsSetMember(s.suser, musers)) return;
  throw ApiError(QStringLiteral("你不是该模块成员，请联系您的账本管理员分配。"), QStringLiteral("403"));
}

// The checks run in the order existence, kind, membership, so a non-member who asks for the wrong
// kind gets the caller's wrongKind text and not the 403.
ModuleInfo RequireModuleOfKind(ApiCall& call, const QString& mjzb, const QString& mtype, const QString& wrongKind) {
  auto m = FindAccountModule(call.db(), call.user().accountId, mjzb);
  if (!m) throw ApiError(QStringLiteral("模块不存在"), QStringLiteral("404"));
  if (m->mtype != mtype) throw ApiError(wrongKind, QStringLiteral("400"));
  RequireModuleMember(call, m->musers);
  return *m;
}

// A "one" module starts with an empty object, a "two" module with the row slots txt1 to txt21, the
// first three visible. gorder counts from 0, so txt21 has 20. Header slots are not filled in.
Json DefaultModuleLayout(const QString& mtype) {
  Json layout = Json::object();
  if (mtype != QLatin1String("two")) return layout;
  for (int i = 1; i <= 21; ++i) {
    const std::string name = "txt" + std::to_string(i);
    layout[name] = Json{{"name", name},
                        {"caption", i == 1 ? "商品名称" : "自定义" + std::to_string(i)},
                        {"visible", i <= 3},
                        {"width", 200},
                        {"gorder", i - 1}};
  }
  return layout;
}

// Repairs the returned value and leaves the stored text alone. A "two" layout that has txt1 alone
// comes back with txt1 unchanged and txt2 to txt21 from the defaults. A slot that is an object is
// kept even if it lacks members.
Json RepairedModuleLayout(const QString& text, const QString& mtype) {
  Json layout = parseJsonLenient(toStd(text));
  if (!layout.is_object()) layout = Json::object();
  if (mtype == QLatin1String("two")) {
    const Json def = DefaultModuleLayout(mtype);
    for (auto it = def.begin(); it != def.end(); ++it)
      if (!layout.contains(it.key()) || !layout[it.key()].is_object()) layout[it.key()] = it.value();
  }
  return layout;
}

QString CreateModuleRecord(ServiceDb& db, qint64 accountId, const NewModule& m) {
  QString id;
  // The id is drawn again while a module of any account has it. The UNIQUE constraint on mjzb
  // still decides if another insert comes between this check and the INSERT.
  do {
    id = QStringLiteral("M") + RandomToken(11);
  } while (db.scalar(QStringLiteral("SELECT COUNT(*) FROM modules WHERE mjzb = ?"), {id}).toInt() > 0);
  // A text that is not empty is stored without being parsed, so callers must pass a layout that is
  // already checked.
  const QString layout = m.mjson.isEmpty() ? dumpJsonQ(DefaultModuleLayout(m.mtype)) : m.mjson;
  // Sizes of 0 or less take the defaults, so a gmheight of 0 is stored as 150. mselect is written
  // explicitly because the column default '[]' has the shape for "one" and not for "two".
  db.exec(QStringLiteral("INSERT INTO modules (account_id, mjzb, mtitle, mclass, mbtn, musers, madmin, mtype, mwidth, "
                         "mheight, gmheight, mjson, mprint, mselect, mpublic, murl, mother, created) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, '', '', ?)"),
          {accountId, id, m.mtitle, m.mclass, m.mbtn, m.musers, m.madmin, m.mtype, m.mwidth > 0 ? m.mwidth : 980,
           m.mheight > 0 ? m.mheight : 680, m.gmheight > 0 ? m.gmheight : 150, layout, m.mprint,
           dumpJsonQ(EmptySelections(m.mtype)), QDateTime::currentSecsSinceEpoch()});
  return id;
}

// An unknown id gives an empty object, not an error. No account or membership is checked, so the
// caller decides who may see the result.
Json ModuleRecordData(ServiceDb& db, const QString& mjzb) {
  auto m = FindModule(db, mjzb);
  return m ? RecordReply(*m) : Json::object();
}

// An unknown id and a module of another account both give nullopt. The first member of the result
// is the row key, which later reads and updates use without testing the account again.
std::optional<ModuleInfo> FindAccountModule(ServiceDb& db, qint64 accountId, const QString& mjzb) {
  auto m = FindModule(db, mjzb.trimmed());
  if (!m || m->accountId != accountId) return std::nullopt;
  return ModuleInfo{m->id, RecText(*m, "mjzb"), RecText(*m, "mtype"), RecText(*m, "musers")};
}

void MigrateXmoban(ServiceDb& db) {
  // kModuleColumns and the INSERT in CreateModuleRecord name these columns and must match them.
  // UNIQUE also gives the lookup by mjzb its index; modules_account serves the lists read by
  // account.
  db.migrate(QStringLiteral("xmoban"),
             {{QStringLiteral("CREATE TABLE modules (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, "
                              "mjzb TEXT NOT NULL UNIQUE, mtitle TEXT NOT NULL, mclass TEXT NOT NULL DEFAULT '', "
                              "mbtn TEXT NOT NULL DEFAULT '', musers TEXT NOT NULL DEFAULT '', "
                              "madmin TEXT NOT NULL DEFAULT '', mtype TEXT NOT NULL, "
                              "mwidth INTEGER NOT NULL DEFAULT 980, mheight INTEGER NOT NULL DEFAULT 680, "
                              "gmheight INTEGER NOT NULL DEFAULT 150, mjson TEXT NOT NULL DEFAULT '{}', "
                              "mprint TEXT NOT NULL DEFAULT '', mselect TEXT NOT NULL DEFAULT '[]', "
                              "mpublic INTEGER NOT NULL DEFAULT 0, murl TEXT NOT NULL DEFAULT '', "
                              "mother TEXT NOT NULL DEFAULT '', created INTEGER NOT NULL)"),
               QStringLiteral("CREATE INDEX modules_account ON modules (account_id)")}});
}

void RegisterXmobanMethods(MethodTable& t) {
  t.add(QStringLiteral("Xmoban.getlist"), GetList);
  t.add(QStringLiteral("Xmoban.getmob"), GetMob);
  t.add(QStringLiteral("Xmoban.updatemob"), UpdateMob);
  t.add(QStringLiteral("Xmoban.updateprint"), UpdatePrint);
  t.add(QStringLiteral("Xmoban.insertmob"), InsertMob);
  t.add(QStringLiteral("Xmoban.deletemob"), DeleteMob);
  t.add(QStringLiteral("Xmoban.getsetinfo"), GetSetInfo);
  t.add(QStringLiteral("Xmoban.setpublic"), SetPublic);
}
