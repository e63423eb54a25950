// The dispatch table: every method family registers here, and its schema
// is migrated at start. One line per family.
#include "api.h"
#include "numeric_slots.h"

// Repeated by hand instead of coming from family headers: a parameter list that no longer matches
// the definition still compiles here and fails only at link time. A new family needs its
// declarations here, a line in RegisterAllMethods and, if it has a schema, one in
// MigrateAllFamilies.
void MigrateSite(ServiceDb& db);
void RegisterSiteMethods(MethodTable& t);
void MigrateXkuser(ServiceDb& db);
void RegisterXkuserMethods(MethodTable& t);
void SeedXkuserDemo(ServiceContext& ctx);
void SeedStockBaseDemo(ServiceContext& ctx);
void MigrateWxlogin(ServiceDb& db);
void RegisterWxloginMethods(MethodTable& t);
void MigrateXzhangtao(ServiceDb& db);
void SeedXzhangtaoDemo(ServiceContext& ctx);
void RegisterXzhangtaoMethods(MethodTable& t);
void MigrateXkuf(ServiceDb& db);
void RegisterXkufMethods(MethodTable& t);
void MigrateXkufLists(ServiceDb& db);
void RegisterXkufListsMethods(MethodTable& t);
void RegisterXkufTongjiMethods(MethodTable& t);
void RegisterXdanfTongjiMethods(MethodTable& t);
void RegisterXdanfImportMethods(MethodTable& t);
void RegisterXzhangtaoConfigMethods(MethodTable& t);
void RegisterXzhangtaoSetsMethods(MethodTable& t);
void RegisterXkuserUsersMethods(MethodTable& t);
void MigrateXspbase(ServiceDb& db);
void RegisterXspbaseMethods(MethodTable& t);
void MigrateXcompany(ServiceDb& db);
void RegisterXcompanyMethods(MethodTable& t);

void MigrateXmoban(ServiceDb& db);
void RegisterXmobanMethods(MethodTable& t);
void SeedXmobanDemo(ServiceContext& ctx);
void MigrateXdanone(ServiceDb& db);
void RegisterXdanoneMethods(MethodTable& t);
void MigrateXdantwo(ServiceDb& db);
void RegisterXdantwoMethods(MethodTable& t);
void RegisterXmobanPublicMethods(MethodTable& t);
void RegisterXmoduleStatsMethods(MethodTable& t);
void MigrateXdanf(ServiceDb& db);
void RegisterXdanfMethods(MethodTable& t);

// Runs once at start, before any worker exists. Afterwards the workers look methods up in the same
// table without a lock, so nothing may be added while requests are served.
void RegisterAllMethods(MethodTable& t) {
  RegisterXdanfMethods(t);
  RegisterXmobanMethods(t);
  RegisterXdanoneMethods(t);
  RegisterXdantwoMethods(t);
  RegisterXmobanPublicMethods(t);
  RegisterXmoduleStatsMethods(t);
  RegisterSiteMethods(t);
  RegisterXkuserMethods(t);
  RegisterWxloginMethods(t);
  RegisterXzhangtaoMethods(t);
  RegisterXkufMethods(t);
  RegisterXkufListsMethods(t);
  RegisterXkufTongjiMethods(t);
  RegisterXdanfTongjiMethods(t);
  RegisterXdanfImportMethods(t);
  RegisterXzhangtaoConfigMethods(t);
  RegisterXzhangtaoSetsMethods(t);
  RegisterXkuserUsersMethods(t);
  RegisterXspbaseMethods(t);
  RegisterXcompanyMethods(t);
}

// Runs at every start on the main connection, so each step has to cope with a database that is
// already up to date.
void MigrateAllFamilies(ServiceDb& db) {
  MigrateSessions(db);
  MigrateXdanf(db);
  MigrateXmoban(db);
  MigrateXdanone(db);
  MigrateXdantwo(db);
  MigrateSite(db);
  MigrateXkuser(db);
  MigrateWxlogin(db);
  MigrateXzhangtao(db);
  MigrateXkuf(db);
  MigrateXkufLists(db);
  MigrateXspbase(db);
  MigrateXcompany(db);
  // Alters and indexes kunote, kunote_row and ledger_entries, so it must stay below the steps that
  // create them; on a new database it would otherwise find no table to alter.
  MigrateSlotNumbers(db);
  db.finishMigrations();
}

// Called only with --demo, after the migrations and before the workers start, so no request sees
// half the records. A later start with --demo calls it again on the same database.
void SeedDemoData(ServiceContext& ctx) {
  SeedXkuserDemo(ctx);
  SeedXzhangtaoDemo(ctx);
  SeedStockBaseDemo(ctx);
  SeedXmobanDemo(ctx);
}
