#pragma once

#include <QString>

// Where the program's own files are.
//
// Two folders: the program's folder holds what ships with it (help pages, splash.jpg, the
// example workbooks, the default cfg.ini); the data folder holds what a user's work changes
// (cfg.ini and the local default database). Run from a folder of its own, as from the build,
// both are the executable's folder. Installed by the package, the program's folder is shared
// and read-only: each user's data folder is then "$XDG_DATA_HOME/pelmar"
// (normally ~/.local/share/pelmar), seeded with the shipped cfg.ini on the first start.
namespace Paths {

// The executable's folder (files that ship beside the program: splash.jpg, help ...).
QString exeDir();
// "<exeDir>/<name>": a file beside the executable.
QString besideExe(const QString &fileName);
// The executable's base name ("pelmar").
QString exeBaseName();

// The file beside the executable that an installed tree carries: its presence sends every
// user's files to the user's own data folder.
inline constexpr const char *InstalledMarker = "installed.ini";

// True when a program folder is an installed, shared tree (the marker in it).
bool isInstalledTree(const QString &programDir);

// The user's folder for cfg.ini and the database: PELMAR_HOME when set, else
// dataDirFor(exeDir()).
QString dataDir();
// The data folder of a program in programDir: that folder when it is writable and not an
// installed tree; otherwise the per-user data folder.
QString dataDirFor(const QString &programDir);
// "<dataDir>/<name>".
QString dataFile(const QString &fileName);
// The connection and login settings, "<dataDir>/cfg.ini".
QString configFile();

// The per-user data folder, "$XDG_DATA_HOME/pelmar" (~/.local/share/pelmar without it).
QString userDataDir();

// Makes the data folder (readable by its owner only) when it is not the program's folder
// and, when it holds no cfg.ini yet, copies the one that ships beside the executable there.
// Existing files are never replaced. Returns an empty text, or what went wrong in Chinese.
QString prepareDataDir();
// The same for a program in programDir whose data folder is dataDir.
QString prepareDataDir(const QString &programDir, const QString &dataDir);

// The local default database: the executable's name with ".db", in the data folder.
QString defaultDatabaseFile();

// Tests and scripted runs may point the program at another folder (PELMAR_HOME): it stands
// for both the program's folder and the data folder.
void setExeDirOverride(const QString &dir);

} // namespace Paths
