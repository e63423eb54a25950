// site.*: the welcome page's link list.
#include "api.h"

#include <QSqlQuery>

namespace {

// Columns are read by position, so the SELECT list and the value indexes must change together.
// Rows with equal sort fall back to id, which keeps the order stable. An empty table gives an
// empty help array, not an error.
Json getLoginHtml(ApiCall& call) {
  Json help = Json::array();
  QSqlQuery q = call.db().exec(
      QStringLiteral("SELECT atitle, aurl, acolor, fontjia, isbold, ishang FROM site_links ORDER BY sort, id"));
  while (q.next()) {
    Json e = Json::object();
    e["atitle"] = toStd(q.value(0).toString());
    e["aurl"] = toStd(q.value(1).toString());
    e["acolor"] = toStd(q.value(2).toString());
    e["fontjia"] = q.value(3).toInt();
    e["isbold"] = q.value(4).toInt() != 0;
    e["ishang"] = q.value(5).toInt() != 0;
    help.push_back(std::move(e));
  }
  return ApiOk(Json{{"help", help}}, QString());
}

}  // namespace

// Only web addresses or "#" are stored: the client opens what it gets.
bool IsStorableLinkUrl(const QString& url) {
  return url == QLatin1String("#") || url.startsWith(QLatin1String("http://")) ||
         url.startsWith(QLatin1String("https://"));
}

// Table and starting rows belong to the same migration entry, with the table first because the
// INSERT needs it. The sort values 1 to 5 give the order in which getLoginHtml returns them.
void MigrateSite(ServiceDb& db) {
  db.migrate(
      QStringLiteral("site"),
      {{QStringLiteral("CREATE TABLE site_links (id INTEGER PRIMARY KEY, sort INTEGER NOT NULL DEFAULT 0, "
                       "atitle TEXT NOT NULL, aurl TEXT NOT NULL, acolor TEXT NOT NULL, "
                       "fontjia INTEGER NOT NULL DEFAULT 0, isbold INTEGER NOT NULL DEFAULT 0, "
                       "ishang INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral(
            "INSERT INTO site_links (sort, atitle, aurl, acolor, fontjia, isbold, ishang) VALUES "
            "(1, '欢迎使用 Corbelline 开单系统', '#', '4539717', -6, 1, 1),"
            "(2, '新手入门：三分钟开出第一张出库单', 'https://www.corbelline.net/help/start', '16744448', 0, 0, 1),"
            "(3, '打印模板设计说明', 'https://www.corbelline.net/help/print', '16744448', 0, 0, 0),"
            "(4, '常见问题', 'https://www.corbelline.net/help/faq', '16744448', 0, 0, 0),"
            "(5, '本地服务：数据保存在本机数据库中', '#', '8421504', 2, 0, 1)")}});
}

void RegisterSiteMethods(MethodTable& t) { t.add(QStringLiteral("site.getloginhtml"), getLoginHtml, true); }
