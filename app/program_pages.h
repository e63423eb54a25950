#pragma once
// Every subsystem the program links registers its pages and dialogs with
// the shell here. Not part of vantrel_shell: it links stock, ledger and
// modules, which build on the shell.
void RegisterSubsystemPages();
