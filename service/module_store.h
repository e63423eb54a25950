#pragma once
// What the module families share: the module records (m_xmoban.cpp) and
// the one-table bills (m_xdanone.cpp).
#include <QString>
#include <optional>

#include "api.h"

struct NewModule {
  QString mtitle, mclass, mbtn, musers, madmin, mtype;
  int mwidth = 980, mheight = 680, gmheight = 150;
  QString mjson;   // layout text; empty: the kind's default layout
  QString mprint;  // template text
};
// Adds a module to the account; returns its new id (unique over accounts).
QString CreateModuleRecord(ServiceDb& db, qint64 accountId, const NewModule& m);

struct ModuleInfo {
  qint64 rowId = 0;
  QString mjzb, mtype, musers;
};
std::optional<ModuleInfo> FindAccountModule(ServiceDb& db, qint64 accountId, const QString& mjzb);

// ApiError unless the caller is a whole name of musers or holds "99".
void RequireModuleMember(ApiCall& call, const QString& musers);
// The module of the caller's account, of kind mtype ("one"/"two"), that the
// caller belongs to; ApiError otherwise (wrongKind is the kind's message).
ModuleInfo RequireModuleOfKind(ApiCall& call, const QString& mjzb, const QString& mtype, const QString& wrongKind);

// The layout a new module of the kind starts with: empty for "one"; for
// "two" the detail columns txt1..txt21 with distinct "gorder" 0..20.
Json DefaultModuleLayout(const QString& mtype);
// A stored layout as sent: an object ({} when the text is no object); a
// "two" layout gets any missing detail column object back.
Json RepairedModuleLayout(const QString& text, const QString& mtype);

// Removes every bill of the module (inside the caller's transaction).
void DeleteModuleBills(ServiceDb& db, qint64 accountId, const QString& mjzb);
// The master/detail bills and their rows (m_xdantwo.cpp).
void DeleteTwoModuleBills(ServiceDb& db, qint64 accountId, const QString& mjzb);

// The record members getmob sends (the module must exist).
Json ModuleRecordData(ServiceDb& db, const QString& mjzb);
