/*
 * Splits a comma-separated text into trimmed names and tests a user against whole names, not
 * substrings.
 */
#include "member_list.h"

namespace {
bool IsBlankOrControl(QChar c) { return c.isSpace() || c.unicode() < 0x20; }

QString TrimmedName(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && IsBlankOrControl(s.at(b))) ++b;
  while (e > b && IsBlankOrControl(s.at(e - 1))) --e;
  return s.mid(b, e - b);
}
}  // namespace

// " tom ,,ann," gives "tom" and "ann"; a text of only commas and blanks gives an empty list.
QStringList MemberNames(const QString& members) {
  QStringList out;
  for (const QString& part : members.split(QLatin1Char(','))) {
    const QString name = TrimmedName(part);
    if (!name.isEmpty()) out << name;
  }
  return out;
}

bool IsSetMember(const QString& user, const QString& members) {
  return !user.isEmpty() && MemberNames(members).contains(user);
}
