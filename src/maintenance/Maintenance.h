#pragma once

// Puts backup, restore, data clearing and the data move into the main window: the commands
// "初始化数据...", "备份设置与恢复" and "数据迁移", and the automatic backup when the program
// ends. Called once by the program's main() before the start-up.
void InstallMaintenance();
