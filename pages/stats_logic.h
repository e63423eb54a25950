#pragma once
// The rules of the statistics pages and the grouping chooser without a
// screen: statistics tabs in the book configuration ("tongjick"/
// "tongjirk"), group entries and the request lines.
#include <QString>
#include <QStringList>
#include <vector>

#include "json.h"

// txt4, txt5, txt6: the quantity, price and amount slots of a field list.
bool IsNumberSlot(const QString& name);
// A member that is a JSON string, else empty.
QString StringMember(const Json& obj, const char* key);

// ---- statistics tabs ---------------------------------------------------------

// One grouping field of a tab: "年月-yymm" is caption "年月", data name "yymm".
struct StatGroup {
  QString caption, name;
};
// Splits an entry at its last "-" (both parts trimmed when trim); an entry
// without "-" is its own caption and data name.
StatGroup SplitGroupEntry(const QString& entry, bool trim = true);
// The groups of entries (trimmed), without those whose data name is empty.
std::vector<StatGroup> StatGroupsOf(const QStringList& entries);
// The "groups" of a tab element as trimmed texts, empty ones skipped.
QStringList StatTabEntries(const Json& tab);

// The tab list of the configuration, or nullptr when there is none.
const Json* StatTabList(const Json& fkuset, const QString& listKey);
Json* StatTabList(Json& fkuset, const QString& listKey);

// Comma text: a name holding a blank, a control character, a comma or a
// double quote is put in double quotes with inner quotes doubled.
QString CommaText(const QStringList& names);

// The entries the chooser offers: the four fixed ones, then the usable
// items of listKey ("stitles" or "rktitles") of the configuration.
QStringList OfferedGroupFields(const Json& fkuset, const QString& listKey);

enum class AddTabResult { Added, Duplicate };
// Saves a new tab (steps of the chooser's save after the checks of the
// form): creates the configuration and the list when missing, refuses an
// exact duplicate title, appends {"title", "groups"}. Throws
// std::runtime_error for a list that is not an array or an element
// without a text "title".
AddTabResult AddStatTab(Json& fkuset, const QString& listKey, const QString& title, const QStringList& groups);
// Removes the last element whose "title" equals title exactly; false when
// there is no list or no such element.
bool DeleteStatTab(Json& fkuset, const QString& listKey, const QString& title);

// "s=Xkuf.gettongji" lines (without "t=").
struct StatRequest {
  QStringList names;
  QString sdate, edate, keyword, fjzb, kind, token;
};
QStringList StatisticsParams(const StatRequest& r);

// "s=Xzhangtao.mobupdate" of the whole configuration with "ftype=fkuset":
// compact JSON, the lines of the chooser and the tab delete (order fjzb,
// ftype, mdata, token); indent > 0: the stock column save's order (fjzb,
// ftype, token, t, mdata) and formatting. t is appended where it belongs.
QStringList ConfigSaveParams(const Json& fkuset, const QString& fjzb, const QString& token, const QString& t,
                             int indent = 0);
