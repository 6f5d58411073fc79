#include "maintenance/Maintenance.h"

#include "data/Database.h"
#include "maintenance/Backup.h"
#include "maintenance/ClearData.h"
#include "maintenance/Migration.h"
#include "shell/a.h"

#include <QLabel>
#include <QStatusBar>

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
    // After a move the main window's status line names the new database.
    SetSwitchedHook([] {
        QWidget *main = MainForm();
        auto *bar = main ? main->findChild<QStatusBar *>(QStringLiteral("StatusBar1")) : nullptr;
        if (auto *source = bar ? bar->findChild<QLabel *>() : nullptr)
            source->setText(gDatabase->GetDataSource());
    });
}
