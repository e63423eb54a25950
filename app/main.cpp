#include "startup.h"

// Each subsystem linked into the program registers its pages here.
void RegisterStockPages();
void RegisterLedgerPages();
void RegisterModulePages();

static void RegisterSubsystemPages() {
  RegisterStockPages();
  RegisterLedgerPages();
  RegisterModulePages();
}

int main(int argc, char** argv) { return RunProgram(argc, argv, &RegisterSubsystemPages); }
