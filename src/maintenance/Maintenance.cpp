#include "maintenance/Maintenance.h"

#include "maintenance/Backup.h"
#include "maintenance/ClearData.h"
#include "maintenance/Migration.h"

void InstallMaintenance(const TMenuRegistrar &registerCommand,
                        const TAutoBackupInstaller &setAutoBackupHook)
{
    // The main window checks each command's right (9, 10005, the move's) before it runs; the
    // windows check it again themselves.
    registerCommand(QStringLiteral("初始化数据..."), [](QWidget *owner) { ExecClearData(owner); });
    registerCommand(QStringLiteral("备份设置与恢复"),
                    [](QWidget *owner) { ShowBackupSettings(owner); });
    registerCommand(QStringLiteral("数据迁移"), [](QWidget *owner) { ShowMigration(owner); });
    setAutoBackupHook([] { BackupOnExit(); });
}
