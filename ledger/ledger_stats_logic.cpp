/*
 * Builds the request lines of the ledger and the receipt/payment statistics and reads their
 * replies. On the ledger side, entries offered from the configuration or read back from a stored
 * statistic are split into groups whose keys fill the request; the receipt side takes its key from
 * a fixed table. ReadStatReply returns a service refusal as a message but throws on a malformed
 * reply, so its callers have to catch. Book id and token come in as arguments, not from the
 * session.
 */
#include "ledger_stats_logic.h"

#include <stdexcept>

#include "api_reply.h"
#include "xhttp.h"

namespace {

QString TextMember(const Json& obj, const char* key) {
  const auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? toQ(it->get<std::string>()) : QString();
}

// Leading and trailing blanks and control characters off.
QString Trimmed(const QString& t) {
  // Unlike QString::trimmed, this keeps a full-width space (U+3000), since only codes up to 0x20
  // are cut.
  int a = 0, b = int(t.size());
  while (a < b && t[a].unicode() <= 0x20) ++a;
  while (b > a && t[b - 1].unicode() <= 0x20) --b;
  return t.mid(a, b - a);
}

}  // namespace

QStringList LedgerOfferedFields(const Json& fjzbset) {
  QStringList out;
  try {
    if (fjzbset.is_object() && fjzbset.contains("jzbtitles") && fjzbset.at("jzbtitles").is_array())
      for (const Json& item : fjzbset.at("jzbtitles")) {
        if (!item.is_object()) continue;
        const auto vis = item.find("visible");
        // Only the JSON value false hides an item; a missing member, or another type such as 0 or
        // "false", leaves it offered.
        if (vis != item.end() && vis->is_boolean() && !vis->get<bool>()) continue;
        const QString name = TextMember(item, "name"), title = TextMember(item, "title");
        if (name.isEmpty() || title.isEmpty() || name == QLatin1String("f3")) continue;
        // The name goes last because entries are split at their last "-": 客户-A-f2 gives the title
        // 客户-A and the key f2.
        out << title + QLatin1Char('-') + name;
      }
  } catch (const std::exception&) {
    // a damaged list offers what was read
  }
  // Added outside the try block, so these three are offered even when the configuration yields
  // nothing.
  out << QStringLiteral("年月-yymm") << QStringLiteral("年度-yyyy") << QStringLiteral("类型-f27");
  return out;
}

std::vector<StatGroup> LedgerStatGroups(const QStringList& entries) {
  std::vector<StatGroup> out;
  for (const QString& e : entries) out.push_back(SplitGroupEntry(e, false));
  return out;
}

QStringList StoredGroupEntries(const Json& tab) {
  QStringList out;
  if (!tab.is_object() || !tab.contains("groups") || !tab.at("groups").is_array()) return out;
  // An entry that is not text becomes an empty one, so positions keep matching the stored list.
  for (const Json& e : tab.at("groups")) out << (e.is_string() ? toQ(e.get<std::string>()) : QString());
  return out;
}

QStringList LedgerStatParams(const LedgerStatRequest& r) {
  return {QStringLiteral("s=Xdanf.gettongji"),
          QStringLiteral("xgroup=") + CommaText(r.keys),
          QStringLiteral("sdate=") + r.sdate,
          QStringLiteral("edate=") + r.edate,
          QStringLiteral("xlike=") + Trimmed(r.keyword),
          QStringLiteral("fjzb=") + r.fjzb,
          QStringLiteral("token=") + r.token};
}

QStringList LedgerConfigParams(const Json& fjzbset, const QString& fjzb, const QString& token, const QString& t,
                               int indent) {
  // An indent of 0 must not be passed on: dump(0) still breaks lines, while dump() without an
  // argument is compact.
  return {QStringLiteral("s=Xzhangtao.mobupdate"),
          QStringLiteral("fjzb=") + fjzb,
          QStringLiteral("ftype=fjzbset"),
          QStringLiteral("mdata=") + toQ(indent > 0 ? fjzbset.dump(indent) : fjzbset.dump()),
          QStringLiteral("token=") + token,
          QStringLiteral("t=") + t};
}

const std::vector<ReceiptGroup>& ReceiptGroups() {
  // ReceiptGroupAt's index counts in this order, so inserting or moving a row changes what an
  // index means.
  static const std::vector<ReceiptGroup> g{
      {QStringLiteral("按客户统计"), QStringLiteral("f2"), QStringLiteral("客户")},
      {QStringLiteral("按账户统计"), QStringLiteral("f4"), QStringLiteral("账户")},
      {QStringLiteral("按经手人统计"), QStringLiteral("f5"), QStringLiteral("经手人")},
      {QStringLiteral("按分类统计"), QStringLiteral("f6"), QStringLiteral("分类")},
      {QStringLiteral("按天统计"), QStringLiteral("rq"), QStringLiteral("日期")},
      {QStringLiteral("按月统计"), QStringLiteral("yymm"), QStringLiteral("月份")},
  };
  return g;
}

const ReceiptGroup& ReceiptGroupAt(int index) {
  const auto& g = ReceiptGroups();
  // An index of -1 gives 按客户统计; front() is valid because the table is never empty.
  return index >= 0 && index < int(g.size()) ? g[size_t(index)] : g.front();
}

QStringList ReceiptStatParams(const ReceiptStatRequest& r) {
  QStringList p{QStringLiteral("s=Xdanf.getkujzbtongji"), QStringLiteral("xgroup=") + r.key};
  if (r.payments) p << QStringLiteral("fs2z=cgfk");
  p << QStringLiteral("sdate=") + r.sdate << QStringLiteral("edate=") + r.edate
    << QStringLiteral("xlike=") + Trimmed(r.keyword) << QStringLiteral("fjzb=") + r.fjzb
    << QStringLiteral("token=") + r.token;
  return p;
}

StatReply ReadStatReply(const QString& reply) {
  const ApiReply checked = ApiReply::read(reply);
  if (!checked.isObject()) throw std::runtime_error("reply is not a JSON object");
  StatReply out;
  if (!checked.retOk()) {
    out.msg = checked.msg();
    return out;
  }
  // at() throws when "data" is missing. It comes after the ret check, so a refusal without data
  // still shows its message.
  const Json& data = checked.root().at("data");
  if (!checked.codeOk()) {
    out.msg = checked.dataMsg();
    return out;
  }
  out.ok = true;
  if (data.is_object() && data.contains("list")) out.list = data.at("list");
  return out;
}
