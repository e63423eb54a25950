#pragma once
// The stock subsystem's pages and dialogs, registered with the shell by name
// (register_pages.cpp); the program calls it before its main window exists.
void RegisterStockPages();
