#pragma once

#include <QString>

// Where the program's own files are.
namespace Paths {

// The executable's folder (files that ship beside the program: cfg.ini, splash.jpg ...).
QString exeDir();
// "<exeDir>/<name>": a file beside the executable.
QString besideExe(const QString &fileName);
// The executable's base name ("pelmar").
QString exeBaseName();

// The local default database: the executable's name with ".db", beside the executable,
// or in the per-user data folder when the executable's folder is not writable.
QString defaultDatabaseFile();

// Tests and scripted runs may point the program at another folder (PELMAR_HOME).
void setExeDirOverride(const QString &dir);

} // namespace Paths
