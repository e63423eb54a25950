#pragma once
// Logging in from a test the way the program does, so page tests can start
// with a filled session against the real local service.
//
//   ServiceFixture svc;  QVERIFY(svc.start());
//   QString err;
//   QVERIFY2(RegisterAndLogin(svc, "tester01", "secret01", &err), qPrintable(err));
//   // sysmain->token, suser, sauth ("99","0","1","2","4"), kufjzb, jzbfjzb,
//   // fkuset, fjzbset ... are now those of a fresh administrator account.
//
// Needs a QApplication (or QCoreApplication) and runs the event loop while
// it waits. It creates f_data (and so sysmain and setini) when missing,
// points sysmain->apiurl at the fixture and sets VANTREL_CONFIG_DIR to a
// temporary folder unless one is set already. f_main is not needed.
#include <QString>

class ServiceFixture;

// Registers an administrator account (Xkuser.xreg, its books come with it)
// and logs in with it (Xkuser.login), then loads its books. False with err
// set (when given) on any failure. user: 6-30 letters or digits.
bool RegisterAndLogin(ServiceFixture& svc, const QString& user, const QString& pass, QString* err = nullptr);

// The same login for an account that already exists (e.g. the demo user of
// "--demo --demo-user u --demo-password p").
bool LoginAs(ServiceFixture& svc, const QString& user, const QString& pass, QString* err = nullptr);

// Posts params to sysmain->apiurl through the real client, adding
// "token=" (the session's) and "t=" when they are missing, and waits for
// the reply text (empty after timeoutMs).
QString PostAndWait(const QStringList& params, int timeoutMs = 15000);
