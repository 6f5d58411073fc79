#pragma once

// "数据迁移": moving a firm's whole database to the other engine, SQLite to PostgreSQL for a
// firm that grows to several workstations, PostgreSQL to SQLite for a copy on a laptop. Every
// table and row is copied with its keys, inside one transaction on the target, into an empty
// target that the move prepares with the schema; then the row counts and the keys of every
// table are compared on both sides. cfg.ini names the target only when the user agrees.

#include "maintenance/DatabaseBackup.h"
#include "shell/aDlg.h"

#include <QList>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

// Where the data goes.
struct TMigrationTarget
{
    bool postgres = false;
    // PostgreSQL: the server and an empty (or not yet existing) database on it.
    QString server;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    // SQLite: a file that does not exist yet.
    QString file;

    // The connection string the program uses for it (cfg.ini's form).
    QString connStr() const;
    // For messages: the file, or the database and its server.
    QString describe() const;
};

// One table after the move: rows and keys on both sides. The keys are the sum of an integer
// key, or a digest of a text key; empty for a table without a key.
struct TMigrationTable
{
    QString table;
    qint64 sourceRows = 0;
    qint64 targetRows = 0;
    QString sourceKeys;
    QString targetKeys;
    bool matches() const { return sourceRows == targetRows && sourceKeys == targetKeys; }
};

struct TMigrationReport
{
    QList<TMigrationTable> tables;
    double seconds = 0;
    bool matches() const;
    qint64 rows() const;
};

// Copies the connected database into the target. Refuses a target that holds tables (or a
// file that exists); a PostgreSQL database that does not exist is created. Everything is
// written in one transaction on the target: a failure leaves nothing behind. The source is
// read in one snapshot. Raises EBackupError.
TMigrationReport MigrateDatabase(const TMigrationTarget &target,
                                 const TBackupProgress &progress = {});

// Connects the program to the target (checked to be one of its databases), writes it into
// cfg.ini (`iniFile`, or the one beside the program) and reloads what the program keeps for
// its whole run. Without success the program stays on its database and cfg.ini unchanged.
void SwitchToTarget(const TMigrationTarget &target, const QString &iniFile = QString());

// What else must follow when the program has moved to the target (the main window's status
// line names the database); the shell installs it. Returns the previous one.
using TSwitchedHook = std::function<void()>;
TSwitchedHook SetSwitchedHook(TSwitchedHook hook);

// The window.
class TMigrationFrm : public TADlgFrm
{
    Q_OBJECT
public:
    explicit TMigrationFrm(QWidget *parent = nullptr, const QString &iniFile = QString());

    QLabel *lblSource1;
    // PostgreSQL as the target (the program runs on SQLite).
    QLineEdit *edtServer1 = nullptr;
    QSpinBox *edtPort1 = nullptr;
    QLineEdit *edtDatabase1 = nullptr;
    QLineEdit *edtUser1 = nullptr;
    QLineEdit *edtPassword1 = nullptr;
    // SQLite as the target (the program runs on PostgreSQL).
    QLineEdit *edtFile1 = nullptr;
    QPushButton *btnFile1 = nullptr;
    QProgressBar *ProgressBar1;
    QTableWidget *ResultGrid1;
    QLabel *lblSummary1;
    QPushButton *StartBtn1;

    // The target as the controls say; empty text when it is complete, else what is missing.
    QString ReadTarget(TMigrationTarget &target) const;
    void StartBtn1Click();
    void btnFile1Click();

    const TMigrationReport &Report() const { return m_report; }

private:
    void showReport();
    void refreshSource();

    QString m_iniFile;
    TMigrationReport m_report;
};

// The window, for "sa" only.
void ShowMigration(QWidget *owner = nullptr);
