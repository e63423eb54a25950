#pragma once
// What the statistics methods share: the group keys of "xgroup" as comma
// text, checked against a whitelist of fixed columns, and the date bounds
// (the note list reads use the same date bounds).
#include <QStringList>
#include <vector>

#include "api.h"

struct Group {
  QString name;  // the key as sent (the reply's member name)
  QString column;
};
// The posted "xgroup" as whitelisted groups, each once, in order; columnOf
// maps a key to its fixed column expression (empty: refused).
std::vector<Group> GroupsOf(ApiCall& call, QString (*columnOf)(const QString&));

// "yyyy-m-d" or "yyyy/m/d" as "yyyy-mm-dd"; empty stays empty (no bound).
QString DateParam(ApiCall& call, const QString& key);
