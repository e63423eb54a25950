#pragma once
// Accounts, their users and their books, shared by the families that need
// them (login, sub-users, account sets, modules).
#include <QString>
#include <QStringList>
#include <optional>

#include "api.h"
#include "member_list.h"

// The rights of an account's administrator.
inline const QStringList kAdminRights{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                      QStringLiteral("4"), QStringLiteral("99")};

struct UserRow {
  qint64 id = 0;
  qint64 accountId = 0;
  QString suser;
  QString sname;
  QString email;
  QStringList sauth;
  bool isAdmin = false;
};

// What the client sends for a password: MD5 (32 lower-case hex digits) of
// the trimmed text. Registration and the password change send the plain
// text; the login sends this digest.
QString ClientPasswordDigest(const QString& plain);
// True for 32 lower-case hexadecimal digits.
bool IsClientDigest(const QString& text);

// Login names: 6-30 ASCII letters and digits.
bool IsValidLoginName(const QString& suser);

// The user with this login name (whole name, letters compared without
// regard to case, as logins are unique that way).
std::optional<UserRow> FindUser(ServiceDb& db, const QString& suser);
std::optional<UserRow> FindUserById(ServiceDb& db, qint64 id);
// The caller's display name ("sname"), else the login: what a saved bill or
// entry records as its operator.
QString CallerDisplayName(ApiCall& call);

// The login: the user when the client digest is the password (or a reset's
// mailed password, used for the first time: it then becomes the password).
// Every failure of a name counts, known or not, and an unknown name costs
// the same hashing time; ApiError "429" while the name is locked after too
// many failures.
std::optional<UserRow> AuthenticateUser(ServiceDb& db, const QString& suser, const QString& clientDigest);

// The publisher account of this service run (setting "publisher", given by
// --publisher or seeded by --demo; empty for none). Besides right "88" it
// alone publishes modules, and nobody may register its name.
QString PublisherName(const ServiceConfig& config);
bool IsPublisherName(const ServiceConfig& config, const QString& suser);

// Checks a client digest against the user's stored salted hash.
bool VerifyUserDigest(ServiceDb& db, qint64 userId, const QString& clientDigest);
// Same with the plain password (trimmed, then digested as the client does).
bool VerifyUserPassword(ServiceDb& db, qint64 userId, const QString& plain);
// Stores a new password, given as the client digest.
void SetUserDigest(ServiceDb& db, qint64 userId, const QString& clientDigest);

// Adds a user to an account; ApiError when the login name is taken.
// The password is the client digest (see ClientPasswordDigest).
qint64 CreateUser(ServiceDb& db, qint64 accountId, const QString& suser, const QString& sname, const QString& email,
                  const QStringList& sauth, bool isAdmin, const QString& clientDigest);

// A new account with its administrator and its first books. ApiError when
// the login name is taken. Returns the administrator's user id.
qint64 CreateAccountWithAdmin(ServiceDb& db, const QString& suser, const QString& plainPassword, const QString& email);

// The members of a successful login reply, all strings; opens a session.
Json LoginReplyMembers(ServiceContext& ctx, const UserRow& user);

// Books of an account (m_xzhangtao.cpp).
inline constexpr const char* kLedgerMainBook = "sys";
inline constexpr const char* kLedgerMainBookName = "系统主账套";

// Creates a book with the default configuration of its kind ("ku" or
// "jzb"). An empty fjzb gets a new id unique in the account. Returns the id.
QString CreateBook(ServiceDb& db, qint64 accountId, const QString& fjzb, const QString& fname, const QString& ftype,
                   const QString& fpeople);
// The books a new account starts with: the ledger book "sys" and one stock book.
void CreateDefaultBooks(ServiceDb& db, qint64 accountId);

// The six configuration slots of a book.
inline const QStringList kBookConfigSlots{QStringLiteral("fkuset"), QStringLiteral("fckmob"),
                                          QStringLiteral("frkmob"), QStringLiteral("fjzbset"),
                                          QStringLiteral("fsrmob"), QStringLiteral("fzcmob")};
// Config slots of a kind, in record order.
QStringList BookConfigSlotsOf(const QString& ftype);
