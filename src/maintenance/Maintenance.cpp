#include "maintenance/Maintenance.h"

#include "maintenance/Backup.h"
#include "maintenance/ClearData.h"
#include "maintenance/Migration.h"
#include "shell/Commands.h"

void InstallMaintenance()
{
    // The main window checks each command's right (9, 10005, the migration's) before it
    // runs; the windows check it again themselves.
    Commands::Register(QStringLiteral("初始化数据..."),
                       [](QWidget *owner) { ExecClearData(owner); });
    Commands::Register(QStringLiteral("备份设置与恢复"),
                       [](QWidget *owner) { ShowBackupSettings(owner); });
    Commands::Register(QStringLiteral("数据迁移"), [](QWidget *owner) { ShowMigration(owner); });
    SetAutoBackupHook([] { BackupOnExit(); });
}
