#pragma once
// Who belongs to a book or a module: its member text lists login names, each
// followed by "," ("tom,ann,"). The client and the service decide by this one
// rule, so a member the client shows is one the service lets in.
#include <QString>
#include <QStringList>

// The names of a member text: parts trimmed of blanks and control
// characters, empty parts dropped; letter case counts.
QStringList MemberNames(const QString& members);
// True when user (not empty) is one of the whole names of members.
bool IsSetMember(const QString& user, const QString& members);
