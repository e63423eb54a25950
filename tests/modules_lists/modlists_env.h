#pragma once
// The module list tests' session: the notes fixture (real service, an
// administrator logged in through the real client, direct SQL for set-up)
// plus modules written straight into the service's table (the program
// itself only copies modules) and bills saved through the real client.
#include "notes_env.h"

struct ModulesEnv : NotesEnv {
  // A module of the account (or of another account) with the given layout.
  QString addModule(const QString& mtype, const Json& layout, const QString& title, const QString& mclass,
                    const QString& musers, bool published = false, qint64 account = 0) {
    static int n = 0;
    const QString id = QStringLiteral("T%1x%2").arg(QCoreApplication::applicationPid()).arg(++n);
    const QString sel =
        mtype == QLatin1String("two") ? QStringLiteral("{\"farr\":[],\"sarr\":[]}") : QStringLiteral("[]");
    sql(QStringLiteral("INSERT INTO modules (account_id, mjzb, mtitle, mclass, mbtn, musers, madmin, mtype, mwidth, "
                       "mheight, gmheight, mjson, mprint, mselect, mpublic, murl, mother, created) "
                       "VALUES (?, ?, ?, ?, '', ?, ?, ?, 980, 680, 150, ?, '', ?, ?, ?, '', 0)"),
        {account ? account : accountId(), id, title, mclass.isNull() ? QStringLiteral("") : mclass, musers,
         sysmain->suser, mtype, dumpJsonQ(layout), sel, published ? 1 : 0,
         published ? QStringLiteral("https://example.com/") + id : QStringLiteral("")});
    return id;
  }
  // A bill saved through the client's Xdanone.daninsert; returns its fno.
  QString addBill(const QString& fjzb, const std::map<QString, QString>& values, const QString& token = QString()) {
    Json f = Json::object();
    for (int i = 1; i <= 28; ++i) {
      auto it = values.find(QStringLiteral("f%1").arg(i));
      f["f" + std::to_string(i)] = it == values.end() ? std::string() : toStd(it->second);
    }
    xhttp::ResetDuplicateMemory();
    const Json r = PostJson({QStringLiteral("s=Xdanone.daninsert"), QStringLiteral("id=0"),
                             QStringLiteral("isprint=no"), QStringLiteral("fjzb=") + fjzb,
                             QStringLiteral("fname=") + sysmain->sname, QStringLiteral("jdataf=") + dumpJsonQ(f)},
                            token);
    if (CodeOf(r) != QLatin1String("200")) qWarning() << "bill not saved:" << MsgOf(r);
    return JsonValueAsText(r.value("data", Json::object()), "fno");
  }
  // A session of another login of the account with the given rights.
  QString clerk(const QString& suser, const QString& sauth) {
    // The login's own user id where it has one, so password checks apply.
    const qint64 uid =
        sql(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM users WHERE suser = ?"), {suser}).toLongLong();
    return AddServiceSession(svc, kConnection, suser, uid, accountId(), sauth);
  }
};

// A layout with the given visible slotCount and captions, every other slot
// of the kind hidden.
inline Json LayoutOf(const std::vector<std::pair<const char*, const char*>>& shown, int slotCount = 28) {
  Json l = Json::object();
  for (int i = 1; i <= slotCount; ++i) {
    const std::string s = "f" + std::to_string(i);
    l[s] = Json{{"name", s}, {"caption", "备用" + std::to_string(i)}, {"visible", false}, {"taborder", i}};
  }
  int order = 0;
  for (const auto& [slot, caption] : shown) {
    l[slot]["caption"] = caption;
    l[slot]["visible"] = true;
    l[slot]["taborder"] = ++order;
  }
  return l;
}

// A master/detail bill saved through the client's Xdantwo.daninsert.
inline QString AddTwoBill(const QString& fjzb, const std::map<QString, QString>& header,
                          const std::vector<std::map<QString, QString>>& rows) {
  Json f = Json::object();
  for (int i = 1; i <= 21; ++i) {
    auto it = header.find(QStringLiteral("f%1").arg(i));
    f["f" + std::to_string(i)] = it == header.end() ? std::string() : toStd(it->second);
  }
  Json s = Json::array();
  for (const auto& r : rows) {
    Json o = Json::object();
    for (const auto& [k, v] : r) o[toStd(k)] = toStd(v);
    s.push_back(o);
  }
  xhttp::ResetDuplicateMemory();
  const Json r = PostJson({QStringLiteral("s=Xdantwo.daninsert"), QStringLiteral("id=0"), QStringLiteral("isprint=no"),
                           QStringLiteral("fjzb=") + fjzb, QStringLiteral("fname=") + sysmain->sname,
                           QStringLiteral("jdataf=") + dumpJsonQ(f), QStringLiteral("jdatas=") + dumpJsonQ(s)});
  if (CodeOf(r) != QLatin1String("200")) qWarning() << "bill not saved:" << MsgOf(r);
  return JsonValueAsText(r.value("data", Json::object()), "fno");
}
