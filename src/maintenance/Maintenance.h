#pragma once

#include <QString>
#include <functional>

class QWidget;

// How a main menu command is registered: its caption and what it does with the main window as
// owner; and how the automatic backup at the end of a run is installed. The main menu's
// registry and the close handling (shell/Commands.h) stand above this layer, so the
// application hands them in.
using TMenuRegistrar
        = std::function<void(const QString &caption, std::function<void(QWidget *owner)> action)>;
using TAutoBackupInstaller = std::function<void(std::function<void()> hook)>;

// Puts backup, restore, data clearing and the data move into the program: the commands
// "初始化数据...", "备份设置与恢复" and "数据迁移", and the backup plan carried out when the
// program ends. The application calls it once at start-up, before the main window is made:
//     InstallMaintenance(&Commands::Register, &SetAutoBackupHook);
void InstallMaintenance(const TMenuRegistrar &registerCommand,
                        const TAutoBackupInstaller &setAutoBackupHook);
