// Xkuser.getusers/userdelete/getauths/useradd/useredit: the sub-users of an
// account and their rights, managed by the account's administrator.
#include <QSqlQuery>

#include "accounts.h"
#include "api.h"

namespace {

// The rights a sub-user can be given; position n is right code n.
const QStringList& rightNames() {
  // The position is the code stored in users.sauth, so new rights go at the end: reordering or
  // removing one would change what the stored codes mean.
  static const QStringList names{QStringLiteral("增加"), QStringLiteral("修改"), QStringLiteral("删除"),
                                 QStringLiteral("查看"), QStringLiteral("导入导出")};
  return names;
}

// The client's "keep the old password" value; never a password itself.
const char* kKeepPassword = "4.7-2.6";
constexpr int kMaxDisplayName = 80;

// "0,1,4" or "x" (none) to the codes in ascending order; only positions of
// the rights list, so "88" and "99" can never be given this way.
QStringList parseCodes(const QString& a) {
  // Turns " 4,0,4" into 0,4: spaces are trimmed, duplicates dropped, the rest sorted as numbers.
  // An empty part, as in "0,,1", is no number and fails the whole request.
  const QString text = a.trimmed();
  if (text == QLatin1String("x") || text.isEmpty()) return {};
  QList<int> codes;
  for (const QString& part : text.split(QLatin1Char(','))) {
    bool ok = false;
    const int n = part.trimmed().toInt(&ok);
    // With five rights the valid codes are 0 to 4; 5 or -1 is refused, not skipped.
    if (!ok || n < 0 || n >= rightNames().size())
      throw ApiError(QStringLiteral("权限设置不正确"), QStringLiteral("400"));
    if (!codes.contains(n)) codes << n;
  }
  std::sort(codes.begin(), codes.end());
  QStringList out;
  for (int n : codes) out << QString::number(n);
  return out;
}

// The codes as text for display: 0 and 3 give "[增加][查看]". Numbers outside the list are left out
// without an error.
QString namesOf(const QStringList& codes) {
  QString out;
  for (const QString& c : codes) {
    const int n = c.toInt();
    if (n >= 0 && n < rightNames().size()) out += QLatin1Char('[') + rightNames().at(n) + QLatin1Char(']');
  }
  return out;
}

QString displayName(const ApiCall& call) {
  QString n = call.value(QStringLiteral("n"));
  // Control characters go before the length is measured, so they do not count towards the 80. An
  // empty name is allowed.
  n.removeIf([](QChar c) { return c.unicode() < 0x20; });
  if (n.size() > kMaxDisplayName) throw ApiError(QStringLiteral("姓名最多80个字"), QStringLiteral("400"));
  return n;
}

// The new password as the login will compare it (trimmed), checked.
QString newPassword(const QString& p) {
  const QString t = p.trimmed();
  if (t.isEmpty()) throw ApiError(QStringLiteral("用户密码不能为空，请重新输入"), QStringLiteral("400"));
  // Compared after trimming, so the marker with spaces around it is refused too.
  if (t == QLatin1String(kKeepPassword))
    throw ApiError(QStringLiteral("该密码不能使用，请换一个密码"), QStringLiteral("400"));
  if (t.size() < 6) throw ApiError(QStringLiteral("密码，太短啦，至少要有6位！"), QStringLiteral("400"));
  if (t.size() > 30) throw ApiError(QStringLiteral("密码太长啦，最多30位！"), QStringLiteral("400"));
  return t;
}

// A sub-user (never the administrator) of the caller's account.
UserRow requireSubUser(ApiCall& call, const std::optional<UserRow>& u) {
  // An unknown user, one of another account and the administrator all get the same 404, so the
  // caller cannot learn whether an id or name exists elsewhere. The account comes from the
  // session, never from the request.
  if (!u || u->accountId != call.user().accountId || u->isAdmin)
    throw ApiError(QStringLiteral("该用户不存在或不属于当前账户"), QStringLiteral("404"));
  return *u;
}

Json getUsers(ApiCall& call) {
  call.requireAdmin();
  QSqlQuery q = call.db().exec(
      QStringLiteral("SELECT id, suser, sname, sauth FROM users WHERE account_id = ? AND is_admin = 0 ORDER BY id"),
      {call.user().accountId});
  Json items = Json::array();
  while (q.next()) {
    const QString sauth = q.value(3).toString();
    const QStringList codes = sauth.isEmpty() ? QStringList() : sauth.split(QLatin1Char(','));
    Json r = Json::object();
    r["id"] = q.value(0).toLongLong();
    r["suser"] = toStd(q.value(1).toString());
    r["sname"] = toStd(q.value(2).toString());
    // An empty set of rights goes out as "x", which parseCodes reads back as none, so a client can
    // return the value unchanged.
    r["sauth"] = toStd(codes.isEmpty() ? QStringLiteral("x") : sauth);
    r["xauths"] = toStd(namesOf(codes));
    items.push_back(std::move(r));
  }
  return ApiOk(Json{{"items", items}}, QString());
}

// The client gets the names in list order, and the index of each is the code it sends back in "a".
Json getAuths(ApiCall& call) {
  call.requireAdmin();
  Json items = Json::array();
  for (const QString& n : rightNames()) items.push_back(toStd(n));
  return ApiOk(Json{{"items", items}}, QString());
}

// Everything is checked before CreateUser writes, which itself refuses a taken name. The new user
// joins the caller's own account and gets an empty address, so Xkuser.lost does not serve
// sub-users.
Json userAdd(ApiCall& call) {
  call.requireAdmin();
  const QString sid = call.value(QStringLiteral("sid"), QStringLiteral("0")).trimmed();
  if (sid != QLatin1String("0")) throw ApiError(QStringLiteral("参数错误：sid"), QStringLiteral("400"));
  const QString u = call.require(QStringLiteral("u"));
  if (!IsValidLoginName(u)) throw ApiError(QStringLiteral("用户名仅限6到30位英文字母和数字"), QStringLiteral("400"));
  const QString name = displayName(call);
  const QStringList codes = parseCodes(call.require(QStringLiteral("a")));
  const QString pwd = newPassword(call.require(QStringLiteral("p")));
  const qint64 id =
      CreateUser(call.db(), call.user().accountId, u, name, QString(), codes, false, ClientPasswordDigest(pwd));
  return ApiOk(Json{{"id", id}}, QStringLiteral("添加成功"));
}

// Changes display name, rights and, if wanted, the password of one sub-user. All input is checked
// before the transaction starts.
Json userEdit(ApiCall& call) {
  call.requireAdmin();
  const QString sid = call.require(QStringLiteral("sid")).trimmed();
  bool ok = false;
  const qint64 id = sid.toLongLong(&ok);
  if (sid.isEmpty() || !ok || id <= 0)
    throw ApiError(QStringLiteral("该用户尚未保存，请重新打开子用户列表后再修改"), QStringLiteral("400"));
  const UserRow user = requireSubUser(call, FindUserById(call.db(), id));
  // The login name cannot change here.
  const QString u = call.value(QStringLiteral("u")).trimmed();
  // A missing name is accepted, and so is one differing only in case; the stored spelling stays
  // either way.
  if (!u.isEmpty() && u.compare(user.suser, Qt::CaseInsensitive) != 0)
    throw ApiError(QStringLiteral("用户名不能修改"), QStringLiteral("400"));
  const QString name = displayName(call);
  const QStringList codes = parseCodes(call.require(QStringLiteral("a")));
  const QString p = call.require(QStringLiteral("p"));
  // Only the exact marker keeps the password; any other value, a blank one included, goes through
  // newPassword and its checks.
  const bool keep = p == QLatin1String(kKeepPassword);
  const QString pwd = keep ? QString() : newPassword(p);
  const QString sauth = codes.join(QLatin1Char(','));
  call.db().transaction([&] {
    call.db().exec(QStringLiteral("UPDATE users SET sname = ?, sauth = ? WHERE id = ?"), {name, sauth, user.id});
    if (!keep) SetUserDigest(call.db(), user.id, ClientPasswordDigest(pwd));
    // Rights taken away hold from now on, not from the next login.
    call.db().exec(QStringLiteral("UPDATE sessions SET sauth = ? WHERE user_id = ?"), {sauth, user.id});
  });
  return ApiOk(Json::object(), QStringLiteral("修改成功"));
}

// Removes a sub-user with its sessions and takes its name out of the account's books, all in one
// transaction.
Json userDelete(ApiCall& call) {
  call.requireAdmin();
  const QString u = call.require(QStringLiteral("u")).trimmed();
  if (u.isEmpty()) throw ApiError(QStringLiteral("未指定用户"), QStringLiteral("400"));
  const UserRow user = requireSubUser(call, FindUser(call.db(), u));
  ServiceDb& db = call.db();
  db.transaction([&] {
    db.exec(QStringLiteral("DELETE FROM sessions WHERE user_id = ?"), {user.id});
    db.exec(QStringLiteral("DELETE FROM users WHERE id = ?"), {user.id});
    // A later user of the same name must not inherit the sets.
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, fpeople FROM books WHERE account_id = ?"), {user.accountId});
    // Changes are gathered first and written after the loop, so the books table is not updated
    // while the query is still reading it.
    QList<QPair<qint64, QString>> changed;
    while (q.next()) {
      const QString people = q.value(1).toString();
      if (!IsSetMember(user.suser, people)) continue;
      // Rebuilds the set with a comma after each name: keeping amy001 and bob002 gives
      // "amy001,bob002,", and if nobody is left the set becomes empty.
      QString kept;
      for (const QString& n : MemberNames(people))
        if (n != user.suser) kept += n + QLatin1Char(',');
      changed.append({q.value(0).toLongLong(), kept});
    }
    for (const auto& c : changed)
      db.exec(QStringLiteral("UPDATE books SET fpeople = ? WHERE id = ?"), {c.second, c.first});
  });
  return ApiOk(Json::object(), QStringLiteral("del"));
}

}  // namespace

// Registration does not limit these methods to administrators; each handler calls requireAdmin
// first, and a new one has to do the same.
void RegisterXkuserUsersMethods(MethodTable& t) {
  // Names compare without regard to case: "xkuser.getusers" is this one too.
  t.add(QStringLiteral("Xkuser.getusers"), getUsers);
  t.add(QStringLiteral("Xkuser.userdelete"), userDelete);
  t.add(QStringLiteral("Xkuser.getauths"), getAuths);
  t.add(QStringLiteral("Xkuser.useradd"), userAdd);
  t.add(QStringLiteral("Xkuser.useredit"), userEdit);
}
