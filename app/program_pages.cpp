#include "program_pages.h"

// Each subsystem's own registration (its register_pages.cpp).
void RegisterStockPages();
void RegisterLedgerPages();
void RegisterModulePages();

void RegisterSubsystemPages() {
  RegisterStockPages();
  RegisterLedgerPages();
  RegisterModulePages();
}
