#pragma once
// The ledger's pages and dialogs, registered with the shell by name
// (register_pages.cpp); the program calls it before its main window exists.
void RegisterLedgerPages();
