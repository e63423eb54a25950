#include "startup.h"

// Each subsystem linked into the program registers its pages here; the
// definitions are set by the build for the subsystems that exist.
#ifdef VANTREL_WITH_STOCK
void RegisterStockPages();
#endif
#ifdef VANTREL_WITH_LEDGER
void RegisterLedgerPages();
#endif
#ifdef VANTREL_WITH_MODULES
void RegisterModulePages();
#endif

static void RegisterSubsystemPages() {
#ifdef VANTREL_WITH_STOCK
  RegisterStockPages();
#endif
#ifdef VANTREL_WITH_LEDGER
  RegisterLedgerPages();
#endif
#ifdef VANTREL_WITH_MODULES
  RegisterModulePages();
#endif
}

int main(int argc, char** argv) { return RunProgram(argc, argv, &RegisterSubsystemPages); }
