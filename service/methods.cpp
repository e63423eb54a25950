// The dispatch table: every method family registers here, and its schema
// is migrated at start. One line per family.
#include "api.h"

void MigrateSite(ServiceDb& db);
void RegisterSiteMethods(MethodTable& t);

void RegisterAllMethods(MethodTable& t) {
  RegisterSiteMethods(t);
}

void MigrateAllFamilies(ServiceDb& db) {
  MigrateSessions(db);
  MigrateSite(db);
}

void SeedDemoData(ServiceContext&) {}
