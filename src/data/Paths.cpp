#include "data/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &overrideDir()
{
    static QString dir = qEnvironmentVariable("PELMAR_HOME");
    return dir;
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
    const QString base = QFileInfo(path).completeBaseName();
    return base.isEmpty() ? QStringLiteral("pelmar") : base;
}

QString defaultDatabaseFile()
{
    const QString name = exeBaseName() + QStringLiteral(".db");
    const QString beside = besideExe(name);
    if (QFileInfo::exists(beside) || QFileInfo(exeDir()).isWritable())
        return beside;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return QDir(data).filePath(name);
}

void setExeDirOverride(const QString &dir)
{
    overrideDir() = dir;
}

} // namespace Paths
