#pragma once
// Where the shell's dialogs open.
class QDialog;

// Centres a dialog over the main form (or leaves it where it is without one).
void CentreOverMainForm(QDialog* dlg);
