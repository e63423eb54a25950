// The demo's modules: a visit report for the demo administrator, and from
// the publisher account a published one-table and a published
// master/detail module, so a new account finds both in the gallery.
#include <QRect>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <map>

#include "accounts.h"
#include "api.h"
#include "module_store.h"

namespace {

// slot is the number after the f in the layout key, so 21 becomes f21. A slot listed twice would
// overwrite its first entry in HeaderLayout.
struct Field {
  int slot;
  const char* caption;
  int left, top, width, height;
};

constexpr int kRowHeight = 40;
constexpr int kRowStep = 44;

// Header slots f1..fN: the shown ones where given, in tab order as listed;
// the others hidden, laid out two per row below them so that showing one
// in the designer puts it where nothing else is.
Json HeaderLayout(const std::vector<Field>& shown, int slotCount, int memoSlot) {
  // The map shows the second loop which slots are taken. tab runs on from the shown to the hidden
  // ones: in the expense form f21 is listed seventh and has taborder 7, so the hidden f7 gets 8.
  std::map<int, Json> bySlot;
  int tab = 0;
  int bottom = 0;
  for (const Field& f : shown) {
    const std::string name = "f" + std::to_string(f.slot);
    bySlot[f.slot] = Json{{"name", name}, {"caption", f.caption}, {"visible", true},    {"left", f.left},
                          {"top", f.top}, {"width", f.width},     {"height", f.height}, {"taborder", ++tab}};
    bottom = std::max(bottom, f.top + f.height);
  }
  // In the expense form the lowest edge is 140 + 80 = 220, so the hidden slots start at 228: f7 at
  // left 12, f8 at left 400, then f9 on the next row at 272.
  int top = bottom + 8, col = 0;
  for (int i = 1; i <= slotCount; ++i) {
    if (bySlot.count(i)) continue;
    const std::string name = "f" + std::to_string(i);
    QRect place;
    if (i == memoSlot) {  // a memo takes a row of its own
      // A half-filled row is closed first, or the memo would cover the slot in it. In VisitLayout
      // f27 stands alone at 668, so the memo f28 goes to 712. The 88 below is its height of 80 and
      // a gap of 8.
      if (col) top += kRowStep;
      place = QRect(12, top, 768, 80);
      top += 88;
      col = 0;
    } else {
      place = QRect(col ? 400 : 12, top, 380, kRowHeight);
      // col is 0 for the left place and 1 for the right one, so top moves on once the right one is
      // filled.
      if (col) top += kRowStep;
      col = 1 - col;
    }
    bySlot[i] = Json{{"name", name},
                     {"caption", "备用" + std::to_string(i)},
                     {"visible", false},
                     {"left", place.left()},
                     {"top", place.top()},
                     {"width", place.width()},
                     {"height", place.height()},
                     {"taborder", ++tab}};
  }
  Json layout = Json::object();
  for (auto& [slot, obj] : bySlot) layout["f" + std::to_string(slot)] = obj;
  return layout;
}

Json OneTableExpenseLayout() {
  Json l = HeaderLayout({{1, "日期", 12, 8, 380, 40},
                         {2, "单号", 400, 8, 380, 40},
                         {3, "报销人", 12, 52, 380, 40},
                         {4, "部门", 400, 52, 380, 40},
                         {5, "费用类别", 12, 96, 380, 40},
                         {6, "金额", 400, 96, 380, 40},
                         {21, "事由", 12, 140, 768, 80}},
                        28, 28);
  l["f2"]["ishao"] = true;
  l["f3"]["ismore"] = true;
  // The text joins slot keys with ^, here those of 报销人 and 部门. If a field moves to another slot,
  // the keys in this text have to follow.
  l["f3"]["more"] = "f3^f4";
  return l;
}

Json VisitLayout() {
  Json l = HeaderLayout({{1, "回访日期", 12, 8, 380, 40},
                         {2, "回访单号", 400, 8, 380, 40},
                         {3, "客户名称", 12, 52, 380, 40},
                         {4, "联系电话", 400, 52, 380, 40},
                         {5, "联系人", 12, 96, 380, 40},
                         {6, "回访方式", 400, 96, 380, 40},
                         {7, "满意度", 12, 140, 380, 40},
                         {21, "回访内容", 12, 184, 768, 80}},
                        28, 28);
  l["f2"]["ishao"] = true;
  l["f3"]["ismore"] = true;
  l["f3"]["more"] = "f3^f4^f5";
  return l;
}

// 金额 = 数量 × 单价, totalled into the header's 合计金额.
Json SalesOrderLayout() {
  // The memo slot 0 matches nothing, as HeaderLayout counts from 1, so no hidden slot is laid out
  // as a memo.
  Json l = HeaderLayout({{1, "订单日期", 12, 8, 380, 40},
                         {2, "订单号", 400, 8, 380, 40},
                         {3, "客户名称", 12, 52, 380, 40},
                         {4, "联系电话", 400, 52, 380, 40},
                         {5, "送货地址", 12, 96, 380, 40},
                         {6, "合计金额", 400, 96, 380, 40},
                         {21, "备注", 12, 140, 768, 60}},
                        21, 0);
  l["f2"]["ishao"] = true;
  l["f3"]["ismore"] = true;
  l["f3"]["more"] = "f3^f4^f5";
  const std::vector<std::pair<const char*, int>> shown{
      {"商品名称", 220}, {"规格", 120}, {"数量", 100}, {"单价", 100}, {"金额", 120}};
  for (int i = 1; i <= 21; ++i) {
    const std::string name = "txt" + std::to_string(i);
    // Guards the lookups in shown, which has five entries: txt6 to txt21 take the spare caption
    // and a width of 100.
    const bool visible = i <= int(shown.size());
    l[name] = Json{{"name", name},
                   {"caption", visible ? shown[size_t(i - 1)].first : "备用" + std::to_string(i)},
                   {"visible", visible},
                   {"width", visible ? shown[size_t(i - 1)].second : 100},
                   {"gorder", i - 1}};
  }
  l["txt1"]["ismore"] = true;
  l["txt1"]["more"] = "txt1^txt2^txt4";
  // The keys follow from the order of shown: txt3 is 数量, txt4 单价, txt5 金额, and f6 is the header's
  // 合计金额. By this rule a quantity of 3 at a price of 20 makes 60. Reordering the list means
  // changing these keys.
  l["txt3"]["issum"] = true;
  l["txt3"]["sum1"] = "txt4";
  l["txt3"]["sum2"] = "乘";
  l["txt3"]["sum3"] = "txt5";
  l["txt5"]["isheji"] = true;
  l["txt5"]["heji"] = "f6";
  return l;
}

// An empty result means the account has no module of that title, which SeedPublisherModules takes
// as its sign to create one.
QString ModuleOf(ServiceDb& db, qint64 accountId, const QString& title) {
  QSqlQuery q =
      db.exec(QStringLiteral("SELECT mjzb FROM modules WHERE account_id = ? AND mtitle = ?"), {accountId, title});
  return q.next() ? q.value(0).toString() : QString();
}

void SeedPublisherModules(ServiceContext& ctx) {
  const QString pub = PublisherName(ctx.config);  // --demo names kelvo274
  const QString password = ctx.config.get(QStringLiteral("demo-password"));
  if (pub.isEmpty()) return;
  auto user = FindUser(ctx.db, pub);
  if (!user) {
    // Without a valid name or a password of at least 6 UTF-8 bytes after trimming, the function
    // returns with no error and no gallery modules are seeded.
    if (!IsValidLoginName(pub) || password.trimmed().toUtf8().size() < 6) return;
    CreateAccountWithAdmin(ctx.db, pub, password, pub + QStringLiteral("@example.com"));
    user = FindUser(ctx.db, pub);
    if (!user) return;
    std::fprintf(stderr, "vantrel-service: module publisher %s created\n", pub.toUtf8().constData());
  }
  struct Published {
    QString title, mclass, mbtn, mtype, intro;
    Json layout;
    int gmheight;
  };
  const std::vector<Published> list{
      {QStringLiteral("费用报销单"), QStringLiteral("财务"), QStringLiteral("新建报销"), QStringLiteral("one"),
       QStringLiteral("一张表的报销单：日期、报销人、部门、费用类别、金额和事由，可按部门或类别统计金额。"),
       OneTableExpenseLayout(), 0},
      {QStringLiteral("销售订单"), QStringLiteral("销售"), QStringLiteral("新建订单"), QStringLiteral("two"),
       QStringLiteral("主从表的订单：客户与送货信息，明细里数量乘单价得金额，合计金额自动汇总。"), SalesOrderLayout(),
       220},
  };
  const QString members = user->suser + QLatin1Char(',');
  for (const Published& p : list) {
    // The title decides, so a repeated run adds nothing and an edited module is kept. One that was
    // renamed or deleted is created anew.
    if (!ModuleOf(ctx.db, user->accountId, p.title).isEmpty()) continue;
    const QString id = CreateModuleRecord(ctx.db, user->accountId,
                                          {p.title, p.mclass, p.mbtn, members, user->suser, p.mtype, 980, 680,
                                           p.gmheight, dumpJsonQ(p.layout), QString()});
    // CreateModuleRecord stores mpublic as 0, so publishing takes this second statement, which
    // finds the row by the id just returned.
    ctx.db.exec(QStringLiteral("UPDATE modules SET mpublic = 1, mother = ? WHERE mjzb = ?"), {p.intro, id});
  }
}

}  // namespace

void SeedXmobanDemo(ServiceContext& ctx) {
  // Comes before the early returns below, so the gallery is seeded even when no demo-user is set.
  SeedPublisherModules(ctx);
  const QString u = ctx.config.get(QStringLiteral("demo-user"));
  if (u.isEmpty()) return;
  const auto user = FindUser(ctx.db, u);
  if (!user) return;
  // Any module of the account is enough to skip the visit report. If the demo user belongs to the
  // publisher account, the modules seeded above count as well.
  if (ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM modules WHERE account_id = ?"), {user->accountId}).toInt() > 0)
    return;
  CreateModuleRecord(ctx.db, user->accountId,
                     {QStringLiteral("客户回访单"), QStringLiteral("客户服务"), QStringLiteral("新建回访"),
                      user->suser + QLatin1Char(','), user->suser, QStringLiteral("one"), 980, 680, 0,
                      dumpJsonQ(VisitLayout()), QString()});
}
