#pragma once

// The backup plan and folder, the backup settings window with its restore command, and the
// automatic backup when the program ends.

#include "maintenance/DatabaseBackup.h"
#include "shell/aDlg.h"

#include <QDate>
#include <functional>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QSpinBox;

// The plans, as the radio group orders them (table backup, column TypeId).
enum class TBackupPlan { Never = 0, EveryExit = 1, EveryMonday = 2, FirstOfMonth = 3 };

// Whether the plan asks for a backup at an exit on `day`. Plans outside the four never do.
bool BackupDue(int plan, const QDate &day);

// The settings key that holds how many backups a folder keeps (integer; none or 0: the
// default).
constexpr int BackupKeepKey = 30;
constexpr int DefaultBackupKeep = 30;
int BackupKeepCount();
void SetBackupKeepCount(int count);

// The one row of table backup.
struct TBackupSettings
{
    int TypeId = 0;
    QString BackDir;
};
TBackupSettings ReadBackupSettings();
// "update backup set TypeId=:TypeId, BackDir=:BackDir", and the number of backups to keep,
// together.
void WriteBackupSettings(const TBackupSettings &settings, int keep);

// "Today" for the plan; tests set another day (an invalid date restores the clock).
void SetBackupTodayOverride(const QDate &day);
QDate BackupToday();

// A progress dialog for a backup or restore that keeps the windows painting (none without a
// window system). Its callback is what the engine functions take.
class TBackupProgressDialog
{
public:
    explicit TBackupProgressDialog(QWidget *parent, const QString &title);
    ~TBackupProgressDialog();
    TBackupProgress callback();

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    qint64 m_lastPaint = 0;
};

// "备份设置与恢复".
class TFrmBackup : public TADlgFrm
{
    Q_OBJECT
public:
    explicit TFrmBackup(QWidget *parent = nullptr);

    QLabel *Image1;
    QGroupBox *RadioGroup1;
    QButtonGroup *m_planButtons;
    QGroupBox *GroupBox1;
    QLabel *Label1; // the note which computer the folder is on
    QLineEdit *edtBackDir1;
    QPushButton *Button2; // "..."
    QSpinBox *edtKeep1; // how many backups the folder keeps
    QLabel *lblTools1; // PostgreSQL without its tools on this computer
    QPushButton *Button1; // "恢复"
    QPushButton *Button3; // "立即备份"

    int GetPlan() const;
    void SetPlan(int plan);
    // The folder as typed, with a trailing separator; empty when nothing is typed.
    QString GetBackDir() const;
    void SetBackDir(const QString &dir);
    int GetKeep() const;
    void SetKeep(int keep);

    // Reads the settings of the connected database into the window.
    void LoadSettings();

    void Button2Click();
    void RestoreClick();
    // A backup into the folder now, as the plan makes it.
    void BackupNowClick();

    bool CloseQuery() override;

    // The file dialog of the restore (tests answer it): returns the chosen file or nothing.
    using FileAsker
            = std::function<QString(QWidget *parent, const QString &dir, const QString &filter)>;
    static FileAsker SetFileAsker(FileAsker asker);
    // The folder picker of "..." (tests answer it): the folder chosen, or the initial one.
    using DirAsker = std::function<QString(QWidget *parent, const QString &initial)>;
    static DirAsker SetDirAsker(DirAsker asker);
};

// The backup settings window: reads the settings, shows the window, and on OK writes them;
// a failed write shows its error and the window again. Needs right 10005.
void ShowBackupSettings(QWidget *owner = nullptr);

// Carries out the plan once, when the program ends: a backup into the folder when the plan
// asks for one today. An error is shown; the program goes on closing.
void BackupOnExit();
