#pragma once

// "pelmar --backup FOLDER": a verified backup of the database that cfg.ini names, written into
// FOLDER as the backup plan writes it, without any window (an administrator's cron job).
// Exit status 0 when the backup is written and checked; otherwise the message goes to
// standard error and the status says what failed.

#include <QStringList>
#include <QTextStream>

enum BackupCommandStatus {
    BackupCommandOk = 0,
    BackupCommandFailed = 1, // the backup or its check failed; nothing of the folder changed
    BackupCommandUsage = 2, // no folder given
    BackupCommandNoDatabase = 3, // cfg.ini unreadable, or its database cannot be opened
};

// Whether the arguments ask for the command-line backup.
bool IsBackupCommand(int argc, char *argv[]);

// Runs it with an application object that exists (no window system needed). `arguments` as
// QCoreApplication::arguments() gives them; `iniFile` empty for cfg.ini beside the program.
int RunBackupCommand(const QStringList &arguments, QTextStream &out, QTextStream &err,
                     const QString &iniFile = QString());

// The whole command for main(): makes the application object and runs it.
int RunBackupCommand(int argc, char *argv[]);
