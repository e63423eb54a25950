#pragma once
#include <QString>

// The folder that holds "vantrelset.ini" and "gridset.ini": the program's
// folder, unless VANTREL_CONFIG_DIR names another (install folders are
// often read-only; tests use it). Always ends without a separator.
QString AppConfigDir();
// The program's own folder (where libquorbin.so lives).
QString AppProgramDir();
// AppConfigDir() + "/" + name.
QString AppConfigFile(const QString& name);
