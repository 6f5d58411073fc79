#include "maintenance/Maintenance.h"

#include "data/Database.h"
#include "maintenance/Backup.h"
#include "maintenance/ClearData.h"
#include "maintenance/Migration.h"
#include "shell/Commands.h"
#include "shell/main.h"

#include <QLabel>
#include <QStatusBar>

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
    // After a move the status line names the new database.
    SetSwitchedHook([] {
        auto *bar = mainFrm ? mainFrm->findChild<QStatusBar *>(QStringLiteral("StatusBar1"))
                            : nullptr;
        if (auto *source = bar ? bar->findChild<QLabel *>() : nullptr)
            source->setText(gDatabase->GetDataSource());
    });
}
