#pragma once
// The program's start-up sequence.
#include <QStringList>

// "--apply-update" as the first argument, in any case.
bool IsApplyUpdateCall(const QStringList& args);
// Hands over to the self-updater's apply step; ends the process.
[[noreturn]] void RunApplyUpdate(const QStringList& args);
// Loads Qt's own Chinese texts. False when no catalogue was found.
bool LoadClassLibraryTexts();
// Shows the login dialog modally; true exactly when it ended with OK.
bool RunLogin();
// The forms the shell opens by name from other units: the account dialogs
// and, through registerPages, every linked subsystem's pages and dialogs.
// RunProgram calls it before the main window exists.
void RegisterProgramForms(void (*registerPages)());
// The whole main block; returns the process exit code.
// registerPages lets the linked subsystems register their page classes.
int RunProgram(int argc, char** argv, void (*registerPages)() = nullptr);
