#pragma once
// Where the shell's dialogs open.
#include <functional>

class QDialog;

// Centres a dialog over the main form (or leaves it where it is without one).
void CentreOverMainForm(QDialog* dlg);

// Every modal dialog the program opens runs here, so a test can see and
// answer it instead of exec(); returns the result (rejected for no dialog).
int RunModal(QDialog* dlg);
// nullptr restores exec().
void SetModalRunner(std::function<int(QDialog*)> runner);
