/*
 * Makes a backup from the command line without windows. IsBackupCommand scans the raw argv for the
 * option. RunBackupCommand(argc, argv) builds a QCoreApplication and calls the stream overload,
 * which takes the folder after the option, connects to the database named in the ini file, checks
 * it, and writes a verified backup with BackupIntoFolder. Scope guards undo the swapped message
 * responder on every return, and once connected they also shut the database down.
 */
#include "maintenance/BackupCommand.h"

#include "data/DBConfig.h"
#include "data/Database.h"
#include "data/DbSetup.h"
#include "data/Dialogs.h"
#include "maintenance/Backup.h"
#include "maintenance/DatabaseBackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <cstring>

namespace {

const char *const Option = "--backup";

} // namespace

bool IsBackupCommand(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], Option) == 0)
            return true;
    }
    return false;
}

int RunBackupCommand(const QStringList &arguments, QTextStream &out, QTextStream &err,
                     const QString &iniFile)
{
    const qsizetype at = arguments.indexOf(QLatin1String(Option));
    // The folder is the argument right after the option, so "--backup" at the end, or followed by
    // another "--" option, counts as no folder.
    const QString folder = at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
    if (folder.isEmpty() || folder.startsWith(QLatin1String("--"))) {
        err << "用法: pelmar --backup 备份目录\n"
               "把 cfg.ini 所指的数据库备份到该目录(文件名 bakYYYYMMDD.bak), 并检查备份文件.\n";
        err.flush();
        return BackupCommandUsage;
    }
    // Nobody is there to answer a message box: each one is written out and answered "no".
    const MessageResponder previous = SetMessageResponder([&err](MsgKind, const QString &text) {
        err << text.trimmed() << "\n";
        err.flush();
        return false;
    });
    const auto restore = qScopeGuard([&previous] { SetMessageResponder(previous); });

    TDBConfiger cfg(iniFile);
    if (cfg.readFailed()) {
        err << cfg.errorText() << "\n";
        err.flush();
        return BackupCommandNoDatabase;
    }
    QString error;
    if (!gDatabase->TryConnect(cfg.GetConnStr(), &error)) {
        err << "无法连接数据库, 没有备份: " << error << "\n";
        err.flush();
        return BackupCommandNoDatabase;
    }
    const auto disconnect = qScopeGuard([] { gDatabase->Shutdown(); });
    try {
        DbSetup::CheckDatabase();
    } catch (const std::exception &e) {
        err << QString::fromUtf8(e.what()) << "\n";
        err.flush();
        return BackupCommandNoDatabase;
    }
    // A relative folder is made absolute against the current directory, so it passes
    // BackupIntoFolder's absolute-path check.
    const QString dir = QFileInfo(QDir::fromNativeSeparators(folder)).absoluteFilePath();
    try {
        // Uses the stored keep count but the real current date, not BackupToday.
        const TBackupResult result = BackupIntoFolder(dir, BackupKeepCount(), QDate::currentDate());
        out << "备份完成: " << QDir::toNativeSeparators(result.file) << " (" << result.bytes
            << " 字节, 已校验)\n";
        out.flush();
        return BackupCommandOk;
    } catch (const std::exception &e) {
        err << QString::fromUtf8(e.what()) << "\n";
        err.flush();
        return BackupCommandFailed;
    }
}

int RunBackupCommand(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelmar"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunBackupCommand(QCoreApplication::arguments(), out, err);
}
