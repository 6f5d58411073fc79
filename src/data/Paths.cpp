/*
 * Works out the folders the program reads from and writes to, and prepares the data folder for
 * use. A single override, read from PELMAR_HOME on first use or set by setExeDirOverride, stands
 * for both the program folder and the data folder. Without it, the data folder is the executable's
 * folder when that folder is writable and carries no installed marker; otherwise it is the
 * per-user folder. prepareDataDir creates that folder with owner-only access and seeds it with the
 * shipped cfg.ini. defaultDatabaseFile also creates the folder, for runs that connect before
 * start-up has prepared it.
 */
#include "data/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The static is filled from the environment on the first call only, so later changes to
// PELMAR_HOME are not seen. setExeDirOverride writes through the returned reference, and an empty
// value means no override.
QString &overrideDir()
{
    static QString dir = qEnvironmentVariable("PELMAR_HOME");
    return dir;
}

const QString ConfigName = QStringLiteral("cfg.ini");

// Read and write for the owner alone on files. Folders also get execute, without which the owner
// could not enter the folder.
constexpr QFileDevice::Permissions OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions OwnerOnlyDir
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

bool sameFolder(const QString &a, const QString &b)
{
    // Both sides are made absolute and cleaned, so "/opt/p/" and "/opt/p/./" compare equal;
    // symbolic links are not resolved.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath())
            == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace

namespace Paths {

QString exeDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    return QCoreApplication::applicationDirPath();
}

QString besideExe(const QString &fileName)
{
    return QDir(exeDir()).filePath(fileName);
}

QString exeBaseName()
{
    const QString path = QCoreApplication::applicationFilePath();
    // completeBaseName drops only the last suffix: "pelmar.bin" gives "pelmar", and "pelmar.x.bin"
    // gives "pelmar.x".
    const QString base = QFileInfo(path).completeBaseName();
    return base.isEmpty() ? QStringLiteral("pelmar") : base;
}

bool isInstalledTree(const QString &programDir)
{
    return QFileInfo::exists(QDir(programDir).filePath(QString::fromLatin1(InstalledMarker)));
}

QString userDataDir()
{
    // GenericDataLocation follows XDG_DATA_HOME (~/.local/share without it).
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // writableLocation may return an empty text; the XDG default is then built by hand from the
    // home folder.
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".local/share"));
    return QDir(base).filePath(QStringLiteral("pelmar"));
}

QString dataDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    return dataDirFor(exeDir());
}

QString dataDirFor(const QString &programDir)
{
    // Root can write into an installed tree too: the marker, not the permission, decides.
    if (!isInstalledTree(programDir) && QFileInfo(programDir).isWritable())
        return programDir;
    return userDataDir();
}

QString dataFile(const QString &fileName)
{
    return QDir(dataDir()).filePath(fileName);
}

QString configFile()
{
    return dataFile(ConfigName);
}

QString prepareDataDir()
{
    return prepareDataDir(exeDir(), dataDir());
}

QString prepareDataDir(const QString &programDir, const QString &dir)
{
    // When the data folder is the program folder, the shipped cfg.ini already is the user's, so
    // there is nothing to create or copy.
    if (sameFolder(dir, programDir))
        return {};
    if (!QFileInfo(dir).isDir()) {
        if (!QDir().mkpath(dir))
            return QStringLiteral("无法创建数据目录 %1, 设置和数据库无法保存.")
                    .arg(QDir::toNativeSeparators(dir));
        // Only a folder created here is restricted; mkpath may also create parents, and those keep
        // the default permissions.
        QFile::setPermissions(dir, OwnerOnlyDir);
    }
    const QString config = QDir(dir).filePath(ConfigName);
    const QString shipped = QDir(programDir).filePath(ConfigName);
    // An existing cfg.ini is never overwritten, and a missing shipped copy is not an error: the
    // program then starts without one.
    if (QFileInfo::exists(config) || !QFileInfo::exists(shipped))
        return {};
    QFile in(shipped);
    // QSaveFile writes to a temporary file that replaces cfg.ini only on commit, so a failed copy
    // leaves no half-written settings.
    QSaveFile out(config);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return QStringLiteral("无法把默认设置复制到 %1.").arg(QDir::toNativeSeparators(config));
    out.setPermissions(OwnerOnlyFile);
    if (out.write(in.readAll()) < 0 || !out.commit())
        return QStringLiteral("无法把默认设置复制到 %1.").arg(QDir::toNativeSeparators(config));
    // The settings will hold scrambled passwords: nobody else reads them.
    QFile::setPermissions(config, OwnerOnlyFile);
    return {};
}

QString defaultDatabaseFile()
{
    const QString dir = dataDir();
    // The database is created on the first connection, which may come before the start-up
    // has prepared the folder (a backup run from the command line).
    if (!QFileInfo(dir).isDir() && QDir().mkpath(dir))
        QFile::setPermissions(dir, OwnerOnlyDir);
    return QDir(dir).filePath(exeBaseName() + QStringLiteral(".db"));
}

void setExeDirOverride(const QString &dir)
{
    overrideDir() = dir;
}

} // namespace Paths
