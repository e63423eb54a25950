/*
 * Chains the stock, ledger and module registrations, in that order.
 */
#include "program_pages.h"

#include "ledger_pages.h"
#include "module_pages.h"
#include "stock_pages.h"

void RegisterSubsystemPages() {
  RegisterStockPages();
  RegisterLedgerPages();
  RegisterModulePages();
}
