#pragma once
// The bill-module pages and dialogs, registered with the shell by name
// (register_pages.cpp); the program calls it before its main window exists.
void RegisterModulePages();
