// Backups and restores on both engines: the plan at exit, the settings window, consistency
// while another connection writes, the restore with its checks and its safety backup, damaged
// files, a restore killed half-way, the folder's retention and the folder picker.

#include "MaintenanceFixtures.h"
#include "TestSupport.h"
#include "data/DbSetup.h"
#include "data/Operators.h"
#include "data/qxProj.h"
#include "maintenance/Backup.h"
#include "maintenance/DatabaseBackup.h"
#include "maintenance/DirPicker.h"
#include "masterdata/Objs.h"

#include <QButtonGroup>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>
#include <memory>

// Registers TRestoreStep with Qt's meta-type system, so values of that type can be stored in a
// QVariant, for example as a QTest data column or a queued signal argument.
Q_DECLARE_METATYPE(TRestoreStep)

namespace {

// The helper program is looked up in the folder of the running test binary, so both must be built
// into the same directory. killedRestoreLeavesTheOldDatabase starts it from here.
QString restorerPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/maintenance_restorer");
}

// Truncate makes the file hold exactly the given bytes, even when it existed and was longer. A
// failed open fails the test, but QVERIFY returns only from this helper, so the caller carries on.
void writeFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened yields an empty array, so a caller cannot tell a missing file from
// an empty one.
QByteArray readFile(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lists only regular files, sorted by name, so results can be compared with name-sorted lists.
// Subfolders such as "safety" never appear, and a folder that does not exist gives an empty list.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

} // namespace

// Each test function runs against a fresh database and a fresh temporary folder made in init().
// cleanup() removes every hook a test may have installed, so no test sees another test's
// overrides.
class TestBackup : public QObject
{
    Q_OBJECT

private:
    // The database of the current test function, replaced in init() and released in cleanup().
    std::unique_ptr<TestDatabase> db;
    // The scratch folder for backups and damaged files, created again for each test function.
    // Releasing it deletes its contents.
    std::unique_ptr<QTemporaryDir> folder;

    // Builds a name inside the scratch folder. It may only be used between init() and cleanup(),
    // while folder is set.
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }

private Q_SLOTS:
    // The database comes first, because PELMAR_REQUIRE_DB may end the test before anything else is
    // set up. The operator is reloaded as "sa" so the backup functions run with that login rather
    // than whatever the previous test left.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        folder = std::make_unique<QTemporaryDir>();
        // The global key-value set is closed so that nothing opened by the previous test stays
        // open against the new database.
        gKeyValues->DataSet()->Close();
        gOperator->Clear();
        QVERIFY(gOperator->Load(QStringLiteral("sa")));
    }

    // Null or empty values switch each hook off: a null QDate for the backup day, empty callables
    // for the restore probe and both askers.
    void cleanup()
    {
        SetBackupTodayOverride(QDate());
        SetRestoreProbe({});
        TFrmBackup::SetFileAsker({});
        TFrmBackup::SetDirAsker({});
        gOperator->Clear();
        db.reset();
        folder.reset();
    }

    // Plans are numbered 0 to 3. 2024-01-08 is a Monday and not the first; 2024-02-01 is the first
    // and a Thursday; 2024-01-09 is a Tuesday; 2024-01-01 is both a Monday and the first.
    void planDue_data()
    {
        QTest::addColumn<int>("plan");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("due");
        const QDate monday(2024, 1, 8), first(2024, 2, 1), other(2024, 1, 9), both(2024, 1, 1);
        QTest::newRow("never, on a Monday") << 0 << monday << false;
        QTest::newRow("never, on the first") << 0 << first << false;
        QTest::newRow("every exit, on another day") << 1 << other << true;
        QTest::newRow("Mondays, on a Monday") << 2 << monday << true;
        QTest::newRow("Mondays, on a Tuesday") << 2 << other << false;
        QTest::newRow("Mondays, on the first, a Thursday") << 2 << first << false;
        QTest::newRow("first of month, on the first") << 3 << first << true;
        QTest::newRow("first of month, on a Monday the 8th") << 3 << monday << false;
        QTest::newRow("first of month, on a Monday the 1st") << 3 << both << true;
        QTest::newRow("Mondays, on a Monday the 1st") << 2 << both << true;
        // Plan 7 lies outside 0 to 3, and BackupDue is expected to answer false for it even on a
        // day that suits both real plans.
        QTest::newRow("a plan that does not exist") << 7 << both << false;
    }
    void planDue()
    {
        QFETCH(int, plan);
        QFETCH(QDate, day);
        QFETCH(bool, due);
        QCOMPARE(BackupDue(plan, day), due);
    }

    // The plan carried out at exit: the four plans on a Monday, the first of a month and
    // another day; a backup is a checked file with the day's name in the folder.
    void backupOnExit_data()
    {
        // Twelve rows: four plans times three days. "written" is true for plan 1 on every day, for
        // plan 2 only on the Monday, and for plan 3 only on the first. For example, "Mondays,
        // first" is plan 2 on Thursday 2024-02-01, so it is false.
        QTest::addColumn<int>("plan");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("written");
        const QDate monday(2024, 1, 8), first(2024, 2, 1), other(2024, 1, 9);
        // The array is indexed by plan number, so its order must follow plan ids 0 to 3.
        const char *names[] = {"never", "every exit", "Mondays", "first of month"};
        for (int plan = 0; plan < 4; ++plan) {
            QTest::addRow("%s, Monday", names[plan]) << plan << monday << (plan == 1 || plan == 2);
            QTest::addRow("%s, first", names[plan]) << plan << first << (plan == 1 || plan == 3);
            QTest::addRow("%s, other day", names[plan]) << plan << other << (plan == 1);
        }
    }
    void backupOnExit()
    {
        QFETCH(int, plan);
        QFETCH(QDate, day);
        QFETCH(bool, written);
        PELMAR_FILL_FIRM(10);
        // The folder as the settings window stores it, and one that does not exist yet.
        const QString dir = NormalizedBackupDir(path(QStringLiteral("备份")));
        // The second argument is the number of backups kept (see BackupKeepCount in
        // settingsWindow). With 30 kept, pruning cannot remove the new file.
        WriteBackupSettings({plan, dir}, 30);
        // BackupOnExit judges the plan by this day instead of the clock. cleanup() clears it
        // again.
        SetBackupTodayOverride(day);
        MessageRecorder messages;
        BackupOnExit();
        // No message at all, whether the backup was written or skipped.
        QCOMPARE(messages.texts(), QStringList());
        // The normalised folder already ends in '/', so plain concatenation gives, for 2024-01-08,
        // ".../备份/bak20240108.bak".
        const QString file
                = dir + QStringLiteral("bak%1.bak").arg(day.toString(QStringLiteral("yyyyMMdd")));
        QCOMPARE(QFileInfo::exists(file), written);
        // Exactly one file when written, so no temporary file is left beside it. When nothing is
        // due, the folder is either empty or was never created.
        QCOMPARE(filesIn(dir).size(), written ? 1 : 0);
        if (written)
            QCOMPARE(CheckBackupFile(file).value(QStringLiteral("sale")),
                     fixtures::count(QStringLiteral("sale")));
    }

    // A backup that cannot be made is told once; closing goes on.
    void backupOnExitErrors_data()
    {
        // Two causes of failure: no folder stored at all, and a path that runs through a regular
        // file, so the folder cannot be created. "FILE" is replaced at run time by the real path.
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("message");
        QTest::newRow("no folder") << QString() << QStringLiteral("没有设置备份目录");
        QTest::newRow("a file where the folder should be")
                << QStringLiteral("FILE/sub/") << BackupCopyFailedText();
    }
    void backupOnExitErrors()
    {
        QFETCH(QString, dir);
        QFETCH(QString, message);
        // The blocking file is written in both rows. In the "no folder" row it only serves the
        // final check of the folder's contents.
        writeFile(path(QStringLiteral("FILE")), "x");
        // Only the second row contains "FILE". The empty string of the first row is left as it is.
        dir.replace(QLatin1String("FILE"), path(QStringLiteral("FILE")));
        WriteBackupSettings({1, dir}, 30);
        MessageRecorder messages;
        BackupOnExit();
        // The error is reported exactly once; BackupOnExit itself returns normally.
        QCOMPARE(messages.count(), 1);
        QVERIFY2(messages.texts().first().contains(message), qPrintable(messages.texts().first()));
        // Nothing was created in the scratch folder besides the blocking file, so no partial
        // backup is left.
        QCOMPARE(filesIn(folder->path()), QStringList {QStringLiteral("FILE")});
    }

    void normalizedDir_data()
    {
        // Expected rules: surrounding blanks are trimmed, exactly one trailing '/' is present, a
        // leading "~" becomes the home folder, and empty input stays empty, so "no folder" can
        // still be recognised.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("without a trailing separator") << "/srv/备份"
                                                      << "/srv/备份/";
        QTest::newRow("with one") << "/srv/备份/"
                                  << "/srv/备份/";
        QTest::newRow("blanks around") << "  /srv/a b  "
                                       << "/srv/a b/";
        QTest::newRow("home folder") << "~/bak" << QDir::homePath() + "/bak/";
        QTest::newRow("nothing") << ""
                                 << "";
    }
    void normalizedDir()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(NormalizedBackupDir(typed), stored);
    }

    // The window shows the stored settings, refuses a plan without a folder, and stores the
    // folder with its trailing separator and the number of backups to keep.
    void settingsWindow()
    {
        // The stored starting point the window must show: plan 1, folder "/old/", 5 backups kept.
        WriteBackupSettings({1, QStringLiteral("/old/")}, 5);
        const QString typed = path(QStringLiteral("新的备份"));
        int shownPlan = -1;
        QString shownDir;
        int shownKeep = -1;
        MessageRecorder messages;
        // The first handler records what the window shows, then picks plan 2 with an empty folder
        // and presses OK, which must be refused with the recorded message. The second handler
        // types a folder and a keep count and confirms. Each handler ignores widgets that are not
        // TFrmBackup.
        ModalScript script {[&](QWidget *w) {
                                auto *frm = qobject_cast<TFrmBackup *>(w);
                                if (!frm)
                                    return;
                                shownPlan = frm->GetPlan();
                                shownDir = frm->edtBackDir1->text();
                                shownKeep = frm->edtKeep1->value();
                                // The button id in m_planButtons is the plan number; the stored
                                // TypeId of 2 below depends on that.
                                frm->m_planButtons->button(2)->click();
                                frm->edtBackDir1->clear();
                                frm->OkBtn1->click();
                            },
                            [&](QWidget *w) {
                                auto *frm = qobject_cast<TFrmBackup *>(w);
                                if (!frm)
                                    return;
                                frm->edtBackDir1->setText(typed);
                                frm->edtKeep1->setValue(7);
                                frm->OkBtn1->click();
                            }};
        ShowBackupSettings();
        // Every step of the script ran, so the window was shown as many times as the script
        // expects.
        QVERIFY(script.finished());
        QCOMPARE(shownPlan, 1);
        QCOMPARE(shownDir, QStringLiteral("/old/"));
        QCOMPARE(shownKeep, 5);
        // Exactly one message, compared in full including its "\r\n" prefix and "\t" suffix.
        QCOMPARE(messages.texts(), QStringList {QStringLiteral("\r\n请选择备份目录.\t")});
        const TBackupSettings stored = ReadBackupSettings();
        QCOMPARE(stored.TypeId, 2);
        // The folder was typed without a trailing separator and is stored with one, as
        // NormalizedBackupDir does.
        QCOMPARE(stored.BackDir, typed + QLatin1Char('/'));
        QCOMPARE(BackupKeepCount(), 7);
    }

    void settingsWindowNeedsItsRight()
    {
        // A second operator whose rights list lacks the right the settings window checks. It is
        // inserted straight into the table, with an empty password.
        gDatabase->Execute(QStringLiteral("insert into operator (LoginId, Password, Name, Rights) "
                                          "values ('clerk', '', 'clerk', ',9,')"));
        QVERIFY(gOperator->Load(QStringLiteral("clerk")));
        MessageRecorder messages;
        // Without the right, ShowBackupSettings shows one message and aborts with EAbort instead
        // of opening the window.
        QVERIFY_THROWS_EXCEPTION(EAbort, ShowBackupSettings());
        QCOMPARE(messages.texts(),
                 QStringList {QStringLiteral(
                         "\r\n对不起,您没有该功能的操作权限,请与管理员联系(10005).\t")});
    }

    // "立即备份": into the folder typed in the window, checked, or a word on what is missing.
    void backupNow_data()
    {
        // "FOLDER" is replaced by the scratch folder. A name without a full path is refused, as is
        // an empty one.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("files");
        QTest::newRow("into the folder") << "FOLDER/现在"
                                         << "备份完成" << 1;
        QTest::newRow("no folder") << ""
                                   << "请选择备份目录." << 0;
        QTest::newRow("not a full path") << "备份"
                                         << "完整的路径" << 0;
    }
    void backupNow()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(int, files);
        typed.replace(QLatin1String("FOLDER"), folder->path());
        TFrmBackup frm;
        frm.edtBackDir1->setText(typed);
        MessageRecorder messages;
        // Button3 runs the backup straight from the text in the folder field, without OK and
        // without saving the settings.
        frm.Button3->click();
        QCOMPARE(messages.count(), 1);
        QVERIFY2(messages.texts().first().contains(message), qPrintable(messages.texts().first()));
        // Only the first row writes: exactly one file inside the new subfolder.
        if (files)
            QCOMPARE(filesIn(typed).size(), files);
        // The scratch folder itself holds no files: the subfolder is not counted by filesIn, and a
        // refused path writes nothing there.
        QCOMPARE(filesIn(folder->path()).size(), 0);
    }

    // Without PostgreSQL's tools on this computer nothing is written and the user learns
    // what to install; the settings window says so too.
    void missingToolsAreNamed()
    {
        if (!db->isPostgres())
            QSKIP("SQLite needs no tools");
        const QByteArray searchPath = qgetenv("PATH");
        // A PATH holding only a folder that does not exist, so pg_dump cannot be found.
        qputenv("PATH", QByteArray("/nonexistent"));
        // The guard puts PATH back when the function returns, including an early return from a
        // failing QVERIFY or QFAIL.
        const auto restorePath = qScopeGuard([&searchPath] { qputenv("PATH", searchPath); });
        try {
            BackupDatabase(path(QStringLiteral("none.bak")));
            // Reached only if BackupDatabase returned instead of throwing.
            QFAIL("a backup without pg_dump");
        } catch (const EBackupError &e) {
            // The message must name both the missing program and the package that provides it.
            QVERIFY2(e.message().contains(QStringLiteral("pg_dump"))
                             && e.message().contains(QStringLiteral("postgresql-client")),
                     qPrintable(e.message()));
        }
        QCOMPARE(filesIn(folder->path()), QStringList());
        TFrmBackup frm;
        // The window is built while PATH is still replaced, so its hint about the missing tools
        // must be visible.
        QVERIFY(!frm.lblTools1->isHidden());
    }

    // A backup shows the database as it was committed, whatever another connection has
    // written and not committed yet; that connection commits afterwards.
    void backupWhileAnotherConnectionWrites()
    {
        PELMAR_FILL_FIRM(20);
        const qint64 committed = fixtures::count(QStringLiteral("sale"));
        const QString note = gDatabase->Scalar(QStringLiteral("select Code from sale where Id = 1"))
                                     .toString();
        {
            // cloneDatabase copies the connection parameters under a new name, giving a second
            // session on the same database. Its transaction stays open across the backup.
            QSqlDatabase other = QSqlDatabase::cloneDatabase(gDatabase->connection(),
                                                             QStringLiteral("other-writer"));
            QVERIFY(other.open());
            QVERIFY(other.transaction());
            QSqlQuery q(other);
            QVERIFY2(q.exec(QStringLiteral(
                             "insert into sale (Id, Code, BizDate, Billman, BillTime, ClientId, "
                             "HouseId, TypeId, SalemanId, TotalFund) values (9999, 'CG99990001', "
                             "'2024-05-05', 'sa', '2024-05-05 10:00:00', 1, 1, 1, 1, 10)")),
                     qPrintable(q.lastError().text()));
            QVERIFY(q.exec(QStringLiteral("update sale set Code = 'CHANGED' where Id = 1")));

            // The backup runs while the other session holds an uncommitted insert and update. Its
            // counts, and those read back from the file, must equal the committed count.
            const TBackupResult result = BackupDatabase(path(QStringLiteral("busy.bak")));
            QCOMPARE(result.counts.value(QStringLiteral("sale")), committed);
            QCOMPARE(CheckBackupFile(result.file).value(QStringLiteral("sale")), committed);
            // Releases the query's result before the commit.
            q.finish();
            QVERIFY2(other.commit(), qPrintable(other.lastError().text()));
            other.close();
        }
        // Removed only after the brace has destroyed the QSqlDatabase copy, so Qt does not find
        // the connection still in use.
        QSqlDatabase::removeDatabase(QStringLiteral("other-writer"));
        // The other session's commit went through after the backup, so the live table now has one
        // row more than the file.
        QCOMPARE(fixtures::count(QStringLiteral("sale")), committed + 1);

        // Restored, the backup brings the committed state back: neither the row nor the change
        // of the other connection.
        MessageRecorder messages;
        // Called without a safety folder argument. The restore must show no message of its own.
        RestoreDatabase(path(QStringLiteral("busy.bak")));
        QCOMPARE(fixtures::count(QStringLiteral("sale")), committed);
        QCOMPARE(gDatabase->Scalar(QStringLiteral("select Code from sale where Id = 1")).toString(),
                 note);
        QCOMPARE(messages.count(), 0);
    }

    // A restore brings back exactly the saved rows; what it replaced is kept as a backup of its
    // own, and the sets that live for the whole run show the restored data.
    void restoreBringsBackTheSavedRows()
    {
        PELMAR_FILL_FIRM(40);
        // The long-lived client set is opened before anything changes, so the test can show that a
        // restore refreshes it.
        OpenGlobalSet(gClientSet);
        const QStringList saved = fixtures::dumpDatabase();
        const TBackupResult backup = BackupDatabase(path(QStringLiteral("saved.bak")));
        QCOMPARE(backup.counts.value(QStringLiteral("saledl")),
                 fixtures::count(QStringLiteral("saledl")));

        // Four kinds of change after the backup: all receiptdl rows deleted, some saledl rows
        // deleted, one client renamed, and client 999 added.
        gDatabase->Execute(QStringLiteral("delete from receiptdl"));
        gDatabase->Execute(QStringLiteral("delete from saledl where MastId <= 3"));
        gDatabase->Execute(QStringLiteral("update Client set Name = '改过的名字' where Id = 1"));
        gDatabase->Execute(QStringLiteral("insert into Client (Id, Name) values (999, '新客户')"));
        // Reopened so that the count includes client 999.
        gClientSet->Open();
        const int changedClients = gClientSet->DataSet()->RecordCount();
        const QStringList changed = fixtures::dumpDatabase();
        QVERIFY(changed != saved);

        const QString safetyDir = path(QStringLiteral("safety"));
        const TRestoreResult result = RestoreDatabase(backup.file, safetyDir);
        QCOMPARE(fixtures::dumpDatabase(), saved);
        // The client inserted after the backup is gone and the set was reloaded by the restore.
        // For example, 41 clients before the restore become 40.
        QCOMPARE(gClientSet->DataSet()->RecordCount(), changedClients - 1);
        // The replaced data is saved under a "restore-before-" name in the given folder;
        // pruneBackups shows such files count as backups.
        QVERIFY(QFileInfo(result.safetyFile)
                        .fileName()
                        .startsWith(QLatin1String("restore-before-")));
        QCOMPARE(QFileInfo(result.safetyFile).absolutePath(), safetyDir);
        // The restored database must pass the program's own database check.
        DbSetup::CheckDatabase();

        // The safety backup undoes the restore.
        RestoreDatabase(result.safetyFile, safetyDir);
        QCOMPARE(fixtures::dumpDatabase(), changed);
        QCOMPARE(gClientSet->DataSet()->RecordCount(), changedClients);
    }

    // "恢复" in the window: the file, the question, the restore and its message; the window
    // then shows the restored database's own settings.
    void restoreFromTheWindow_data()
    {
        // The three branches of the restore button: a file chosen and confirmed, a file chosen and
        // then cancelled, and no file chosen.
        QTest::addColumn<bool>("fileChosen");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("restored") << true << true;
        QTest::newRow("question answered with cancel") << true << false;
        QTest::newRow("no file chosen") << false << false;
    }
    void restoreFromTheWindow()
    {
        QFETCH(bool, fileChosen);
        QFETCH(bool, confirmed);
        PELMAR_FILL_FIRM(10);
        // The backup carries plan 3 with folder "a". The live settings then change to plan 1 with
        // folder "b", so the window's settings after the restore show which database they were
        // read from.
        WriteBackupSettings({3, path(QStringLiteral("a")) + QLatin1Char('/')}, 30);
        const TBackupResult backup = BackupDatabase(path(QStringLiteral("window.bak")));
        WriteBackupSettings({1, path(QStringLiteral("b")) + QLatin1Char('/')}, 30);
        // Every saledl row is deleted, so a restore is visible in the count.
        gDatabase->Execute(QStringLiteral("delete from saledl"));
        const qint64 lines = fixtures::count(QStringLiteral("saledl"));

        QString askedIn;
        // Replaces the file dialog: it records the folder the dialog would open in and returns
        // either the backup or an empty string, meaning nothing was chosen.
        TFrmBackup::SetFileAsker([&](QWidget *, const QString &dir, const QString &filter) {
            askedIn = dir;
            Q_UNUSED(filter);
            return fileChosen ? backup.file : QString();
        });
        TFrmBackup frm;
        frm.LoadSettings();
        QCOMPARE(frm.GetPlan(), 1);
        MessageRecorder messages;
        // The answer given to the confirmation question, which the recorder hands out in order.
        messages.answers = {confirmed};
        frm.Button1->click();
        // Folder "b" does not exist, so the dialog starts in the home folder.
        QCOMPARE(askedIn, QDir::homePath()); // the folder does not exist yet
        if (!fileChosen) {
            // Without a file, neither the question nor any message appears.
            QCOMPARE(messages.count(), 0);
            return;
        }
        QCOMPARE(messages.texts().value(0), QStringLiteral("\r\n您确定要进行数据恢复操作吗?\t"));
        if (!confirmed) {
            QCOMPARE(messages.count(), 1);
            QCOMPARE(fixtures::count(QStringLiteral("saledl")), lines);
            return;
        }
        QCOMPARE(messages.count(), 2);
        QVERIFY2(messages.texts().at(1).startsWith(QStringLiteral("\r\n恢复操作执行成功!")),
                 qPrintable(messages.texts().at(1)));
        QCOMPARE(fixtures::count(QStringLiteral("saledl")),
                 backup.counts.value(QStringLiteral("saledl")));
        // The window reloads its settings from the restored database, so it shows the backup's
        // plan 3 and folder "a".
        QCOMPARE(frm.GetPlan(), 3);
        QCOMPARE(frm.GetBackDir(), path(QStringLiteral("a")) + QLatin1Char('/'));
        // The replaced data went into the folder the window names.
        QCOMPARE(filesIn(path(QStringLiteral("b"))).size(), 1);
    }

    // A file that is not a sound backup of this engine is refused before anything happens:
    // the data stays as it was and no safety backup is made.
    void damagedBackupIsRefused_data()
    {
        // Each damage kind builds "bad.bak" differently. The expected fragment of the refusal
        // message depends on the engine in use when the rows are made.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("cut off") << "cut"
                                 << "已损坏";
        QTest::newRow("garbage in the middle") << "garbage"
                                               << "已损坏";
        QTest::newRow("a text file")
                << "text" << (TestUsesPostgres() ? "不是 PostgreSQL" : "不是本地数据库");
        QTest::newRow("an empty file")
                << "empty" << (TestUsesPostgres() ? "不是 PostgreSQL" : "不是本地数据库");
        QTest::newRow("the other engine's backup")
                << "other"
                << (TestUsesPostgres() ? "是本地数据库文件的备份"
                                       : "是 PostgreSQL 数据库服务器的备份");
        QTest::newRow("no such file") << "missing"
                                      << "不存在";
        QTest::newRow("another program's database") << "foreign"
                                                    << "不是本系统的备份";
    }
    void damagedBackupIsRefused()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        PELMAR_FILL_FIRM(10);
        // A sound backup of the same database supplies the bytes for the "cut" and "garbage"
        // cases.
        const QString good = BackupDatabase(path(QStringLiteral("good.bak"))).file;
        const QByteArray bytes = readFile(good);
        const QString bad = path(QStringLiteral("bad.bak"));
        if (damage == QLatin1String("cut")) {
            // Only the first half of the file is kept.
            writeFile(bad, bytes.left(bytes.size() / 2));
        } else if (damage == QLatin1String("garbage")) {
            QByteArray b = bytes;
            // SQLite: the header of the second page; a dump: the middle of its data.
            const qsizetype at = db->isPostgres()
                    ? b.size() / 2
                    : qsizetype((uchar(b.at(16)) << 8) | uchar(b.at(17)));
            // 64 bytes at that offset are overwritten with one fixed filler byte.
            b.replace(at, 64, QByteArray(64, '\x5a'));
            writeFile(bad, b);
        } else if (damage == QLatin1String("text")) {
            writeFile(bad, "这不是备份文件\n");
        } else if (damage == QLatin1String("empty")) {
            writeFile(bad, QByteArray());
        } else if (damage == QLatin1String("other")) {
            // On PostgreSQL a local database file is offered. On SQLite the file starts with
            // "PGDMP", the signature at the head of a pg_dump custom-format archive, followed by
            // filler.
            if (db->isPostgres()) {
                QString error;
                QVERIFY2(DbSetup::CreateLocalDatabase(bad, &error), qPrintable(error));
            } else {
                writeFile(bad, QByteArray("PGDMP") + QByteArray(200, '\1'));
            }
        } else if (damage == QLatin1String("foreign")) {
            // A database of the same engine without the program's tables.
            fixtures::ScratchDatabase foreign(db->isPostgres());
            if (db->isPostgres())
                QVERIFY(foreign.admin(QStringLiteral("create database ") + foreign.name())
                                .isEmpty());
            else
                writeFile(foreign.file(), QByteArray());
            // Remembered so the test database can be reconnected once the foreign copy is made.
            const QString mine = gDatabase->ConnectionString();
            QString error;
            QVERIFY2(gDatabase->TryConnect(foreign.connStr(), &error), qPrintable(error));
            gDatabase->Execute(QStringLiteral(
                    "create table other (Id integer primary key, Name varchar(20))"));
            gDatabase->Execute(QStringLiteral("insert into other (Id, Name) values (1, 'x')"));
            // Not backed up as one of the program's...
            QVERIFY_THROWS_EXCEPTION(EBackupError, BackupDatabase(bad));
            QVERIFY(!QFileInfo::exists(bad));
            // The connection to the foreign database is closed before its copy is taken.
            gDatabase->Shutdown();
            // ...and refused when its copy is offered.
            if (db->isPostgres()) {
                // pg_dump is run directly in custom format, with the scratch server's password
                // passed through PGPASSWORD.
                QProcess dump;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("PGPASSWORD"), foreign.password());
                dump.setProcessEnvironment(env);
                dump.start(QStringLiteral("pg_dump"),
                           {QStringLiteral("--format=custom"), QStringLiteral("--file=") + bad,
                            QStringLiteral("--host=") + foreign.host(),
                            QStringLiteral("--port=%1").arg(foreign.port()),
                            QStringLiteral("--username=") + foreign.user(), foreign.name()});
                QVERIFY(dump.waitForFinished());
                QCOMPARE(dump.exitCode(), 0);
            } else {
                QVERIFY(QFile::copy(foreign.file(), bad));
            }
            // The test database is connected again before the restore is attempted.
            QVERIFY2(gDatabase->TryConnect(mine, &error), qPrintable(error));
        }
        const QString file
                = damage == QLatin1String("missing") ? path(QStringLiteral("none.bak")) : bad;
        const QStringList before = fixtures::dumpDatabase();
        const QString safetyDir = path(QStringLiteral("safety"));
        MessageRecorder messages;
        try {
            RestoreDatabase(file, safetyDir);
            QFAIL("the damaged file was restored");
        } catch (const EBackupError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(fixtures::dumpDatabase(), before);
        // The refusal comes before the safety backup, so its folder is never even created.
        QVERIFY(!QFileInfo::exists(safetyDir));
        // The refusal is reported only through the exception, with no message.
        QCOMPARE(messages.count(), 0);
    }

    // Killed half-way, a restore leaves the old database as it was and working; the next
    // restore cleans up what the killed one left.
    void killedRestoreLeavesTheOldDatabase_data()
    {
        // The restore is killed either while the new database is written or just before it
        // replaces the old one.
        QTest::addColumn<QString>("step");
        QTest::newRow("while the new database is written") << "copying";
        QTest::newRow("just before the switch") << "switching";
    }
    void killedRestoreLeavesTheOldDatabase()
    {
        QFETCH(QString, step);
        PELMAR_FILL_FIRM(30);
        const QStringList saved = fixtures::dumpDatabase();
        const QString file = BackupDatabase(path(QStringLiteral("kill.bak"))).file;
        gDatabase->Execute(QStringLiteral("delete from saledl where MastId <= 5"));
        gDatabase->Execute(
                QStringLiteral("insert into Client (Id, Name) values (777, '之后的客户')"));
        const QStringList current = fixtures::dumpDatabase();
        // The restorer is the program now: its own connection is the only one.
        gDatabase->Shutdown();

        // Channels are merged so "HOLD" is read from one stream together with anything written to
        // stderr.
        QProcess restorer;
        restorer.setProcessChannelMode(QProcess::MergedChannels);
        // The arguments follow the restorer's usage: connection, backup file, safety folder, step
        // to hold at.
        restorer.start(restorerPath(), {db->connStr(), file, path(QStringLiteral("safety")), step});
        QVERIFY2(restorer.waitForStarted(), qPrintable(restorer.errorString()));
        QByteArray said;
        // Polls in 200 ms steps until "HOLD" arrives or the process ends. If it ends early, the
        // next check fails and prints everything it wrote.
        while (!said.contains("HOLD") && restorer.state() == QProcess::Running) {
            restorer.waitForReadyRead(200);
            said += restorer.readAll();
        }
        QVERIFY2(said.contains("HOLD"), said.constData());
        // kill() gives the restorer no chance to tidy up.
        restorer.kill();
        QVERIFY(restorer.waitForFinished());

        QString error;
        // After the kill, the old database must connect, pass the check and hold the state from
        // just before the kill.
        QVERIFY2(gDatabase->TryConnect(db->connStr(), &error), qPrintable(error));
        DbSetup::CheckDatabase();
        QCOMPARE(fixtures::dumpDatabase(), current);
        // The old database must also still accept writes.
        gDatabase->Execute(QStringLiteral("update Client set Name = '还能写' where Id = 777"));

        MessageRecorder messages;
        // A second restore must succeed and clear what the killed one left behind.
        RestoreDatabase(file, path(QStringLiteral("safety")));
        QCOMPARE(fixtures::dumpDatabase(), saved);
        if (db->isPostgres()) {
            fixtures::ScratchDatabase server(true);
            // The database name is read from the "Initial Catalog" key of the connection string.
            // Neither working database derived from it may remain on the server.
            const QString name = ConnStrValue(db->connStr(), QStringLiteral("Initial Catalog"));
            QVERIFY(!server.exists(name + QStringLiteral("__restore")));
            QVERIFY(!server.exists(name + QStringLiteral("__before_restore")));
        } else {
            // On SQLite no "*.restoring" file may remain beside the database.
            QCOMPARE(QDir(db->dir()).entryList({QStringLiteral("*.restoring")}, QDir::Files),
                     QStringList());
        }
    }

    // The folder keeps the newest backups and nothing else is touched.
    void pruneBackups_data()
    {
        // Files are listed oldest first. Modification times are set one day apart, so age follows
        // list order rather than name order.
        QTest::addColumn<QStringList>("files"); // oldest first
        QTest::addColumn<int>("keep");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QStringList>("left");
        const QStringList five = {"bak20240101.bak", "bak20240102.bak", "bak20240103.bak",
                                  "bak20240104.bak", "bak20240105.bak"};
        QTest::newRow("the newest three")
                << five << 3 << "bak20240105.bak"
                << QStringList {"bak20240103.bak", "bak20240104.bak", "bak20240105.bak"};
        QTest::newRow("fewer than kept") << five << 30 << "bak20240105.bak" << five;
        // Only names of the form "bak" plus eight digits plus ".bak" (and "restore-before-" names)
        // are pruned. With keep 1, only bak20240101.bak is removed.
        QTest::newRow("other files stay")
                << QStringList {"notes.txt", "bak2024.bak", "bak20240101.bak.part",
                                "bak20240101.bak", "bak20240102.bak"}
                << 1 << "bak20240102.bak"
                << QStringList {"bak2024.bak", "bak20240101.bak.part", "bak20240102.bak",
                                "notes.txt"};
        QTest::newRow("restore-before files count")
                << QStringList {"bak20240101.bak", "restore-before-20240102-101010.bak",
                                "bak20240103.bak"}
                << 2 << "bak20240103.bak"
                << QStringList {"bak20240103.bak", "restore-before-20240102-101010.bak"};
        // The file just written is the oldest by its time stamp, yet it stays, and the others go.
        QTest::newRow("the file just written stays whatever its clock says")
                << five << 1 << "bak20240101.bak" << QStringList {"bak20240101.bak"};
        // A keep count of 0 still keeps the file just written.
        QTest::newRow("keeping none keeps the one just written")
                << five << 0 << "bak20240105.bak" << QStringList {"bak20240105.bak"};
    }
    void pruneBackups()
    {
        QFETCH(QStringList, files);
        QFETCH(int, keep);
        QFETCH(QString, written);
        QFETCH(QStringList, left);
        const QDateTime start(QDate(2024, 1, 1), QTime(12, 0));
        for (int i = 0; i < files.size(); ++i) {
            QFile f(path(files.at(i)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            // Day i after 2024-01-01 12:00, so the last file in the list is the newest.
            QVERIFY(f.setFileTime(start.addDays(i), QFileDevice::FileModificationTime));
        }
        // The folder is passed with a trailing separator, as stored settings have one.
        PruneBackups(folder->path() + QLatin1Char('/'), keep, path(written));
        QCOMPARE(filesIn(folder->path()), left);
    }

    void pickDirectory()
    {
        // A nested folder with a non-ASCII name, created so the picker has something to select.
        QVERIFY(QDir().mkpath(path(QStringLiteral("a/子目录"))));
        QString shown;
        QString dir;
        {
            ModalScript script {[&](QWidget *w) {
                auto *picker = qobject_cast<TDirPickerFrm *>(w);
                if (!picker)
                    return;
                shown = picker->Label2->text();
                // The cast relies on the picker's list using a QFileSystemModel.
                auto *model = static_cast<QFileSystemModel *>(picker->DirectoryListBox1->model());
                picker->DirectoryListBox1->setCurrentIndex(
                        model->index(path(QStringLiteral("a/子目录"))));
                picker->OkBtn1->click();
            }};
            // On OK, PickDirectory returns true and writes the selected folder into dir.
            QVERIFY(PickDirectory(path(QStringLiteral("a")), dir));
        }
        QCOMPARE(shown, path(QStringLiteral("a")));
        QCOMPARE(dir, path(QStringLiteral("a/子目录")));
        {
            // Cancelled: the folder stays; a folder that does not exist shows its parent.
            ModalScript script {[&](QWidget *w) {
                auto *picker = qobject_cast<TDirPickerFrm *>(w);
                if (!picker)
                    return;
                // For a start folder that does not exist, the picker shows its nearest existing
                // ancestor, here "a".
                shown = picker->Directory();
                picker->CancelBtn1->click();
            }};
            // On cancel it returns false, and dir holds the folder as it was passed in, not the
            // shown parent.
            QVERIFY(!PickDirectory(path(QStringLiteral("a/none/deeper")), dir));
        }
        QCOMPARE(shown, path(QStringLiteral("a")));
        QCOMPARE(dir, path(QStringLiteral("a/none/deeper")));
    }
};

QTEST_MAIN(TestBackup)
#include "test_backup.moc"
