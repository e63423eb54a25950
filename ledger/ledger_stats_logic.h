#pragma once
// The rules of the ledger statistics pages without a screen: the grouping
// chooser's offered entries, a statistic's groups, the request lines of the
// ledger and the receipt/payment statistics, the configuration save, and
// the reading of a statistics reply.
#include <QString>
#include <QStringList>
#include <vector>

#include "json.h"
#include "stats_logic.h"

// The chooser's entries: the usable "jzbtitles" items but the amount f3
// (title "-" name), then "年月-yymm", "年度-yyyy", "类型-f27".
QStringList LedgerOfferedFields(const Json& fjzbset);

// The groups of a run: each entry split at its last "-", nothing trimmed;
// an empty key is kept (it is sent, and refused by the service).
std::vector<StatGroup> LedgerStatGroups(const QStringList& entries);
// The "groups" texts of a statistic as stored (none dropped, not trimmed).
QStringList StoredGroupEntries(const Json& tab);

struct LedgerStatRequest {
  QStringList keys;
  QString sdate, edate, keyword, fjzb, token;
};
// "s=Xdanf.gettongji" lines (without "t=").
QStringList LedgerStatParams(const LedgerStatRequest& r);

// "s=Xzhangtao.mobupdate" of the ledger book configuration: fjzb, ftype,
// mdata (compact, or indented by indent), token, t.
QStringList LedgerConfigParams(const Json& fjzbset, const QString& fjzb, const QString& token, const QString& t,
                               int indent = 0);

// The fixed groupings of the receipt and payment statistics.
struct ReceiptGroup {
  QString item, key, title;
};
const std::vector<ReceiptGroup>& ReceiptGroups();
// The choice at index (none or out of range: the first).
const ReceiptGroup& ReceiptGroupAt(int index);

struct ReceiptStatRequest {
  QString key, sdate, edate, keyword, fjzb, token;
  bool payments = false;
};
// "s=Xdanf.getkujzbtongji" lines (without "t="); payments add "fs2z=cgfk".
QStringList ReceiptStatParams(const ReceiptStatRequest& r);

// A statistics reply as the pages check it: ok with data "list" (null when
// missing), or the message to show. Throws for a reply that is no JSON
// object or lacks "data".
struct StatReply {
  bool ok = false;
  QString msg;
  Json list;
};
StatReply ReadStatReply(const QString& reply);
