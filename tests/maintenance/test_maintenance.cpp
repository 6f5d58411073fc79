// The maintenance commands in the main menu and the automatic backup at the end of a run.

#include "TestSupport.h"
#include "data/Operators.h"
#include "data/qxProj.h"
#include "maintenance/Backup.h"
#include "maintenance/Maintenance.h"
#include "maintenance/Migration.h"
#include "shell/Commands.h"

#include <QPushButton>
#include <QTest>
#include <memory>

class TestMaintenance : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> db;

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        gKeyValues->DataSet()->Close();
        Commands::Clear();
        SetAutoBackupHook({});
        InstallMaintenance(&Commands::Register, &SetAutoBackupHook);
    }
    void cleanup()
    {
        Commands::Clear();
        SetAutoBackupHook({});
        gOperator->Clear();
        db.reset();
    }

    // Each command sits in the file menu with its right, and runs the maintenance window.
    void commands_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("right");
        QTest::newRow("clearing") << "初始化数据..." << 9;
        QTest::newRow("backup") << "备份设置与恢复" << 10005;
        QTest::newRow("moving") << "数据迁移" << Right::Migration;
    }
    void commands()
    {
        QFETCH(QString, caption);
        QFETCH(int, right);
        QVERIFY(Commands::IsRegistered(caption));
        const auto &table = MainCommandTable();
        const auto def = std::find_if(table.begin(), table.end(),
                                      [&](const TCommandDef &d) { return d.Caption == caption; });
        QVERIFY(def != table.end());
        QCOMPARE(def->Menu, QStringLiteral("文件(&F)"));
        QCOMPARE(def->Right, right);
        // "sa" gets the window; Esc-like cancel closes it.
        QVERIFY(gOperator->Load(QStringLiteral("sa")));
        QString opened;
        ModalScript script {[&](QWidget *w) {
            opened = w->objectName();
            if (auto *dlg = w->findChild<QPushButton *>(QStringLiteral("CancelBtn1")))
                dlg->click();
        }};
        Commands::Run(caption, nullptr);
        QVERIFY(script.finished());
        QVERIFY(!opened.isEmpty());
    }

    // Only "sa" moves the firm's data: no operator can be given the right, whatever else he
    // holds.
    void movingIsForSaOnly()
    {
        QList<int> every;
        for (const TRightItem &r : RightsTable())
            every << r.Number;
        QVERIFY(!every.contains(Right::Migration));
        gDatabase->Execute(QStringLiteral("insert into operator (LoginId, Password, Name, Rights) "
                                          "values ('boss', '', 'boss', :Rights)"),
                           {{QStringLiteral("Rights"), EncodeRights(every)}});
        QVERIFY(gOperator->Load(QStringLiteral("boss")));
        MessageRecorder messages;
        QVERIFY_THROWS_EXCEPTION(EAbort, ShowMigration());
        QCOMPARE(messages.texts(),
                 QStringList {
                         QStringLiteral("\r\n对不起,您没有该功能的操作权限,请与管理员联系(%1).\t")
                                 .arg(Right::Migration)});
    }

    // The main window's close runs the plan through the shell's hook.
    void automaticBackupAtTheEnd()
    {
        QTemporaryDir dir;
        WriteBackupSettings({int(TBackupPlan::EveryExit), dir.path() + QLatin1Char('/')}, 30);
        SetBackupTodayOverride(QDate(2024, 3, 5));
        MessageRecorder messages;
        RunAutoBackup();
        SetBackupTodayOverride(QDate());
        QCOMPARE(messages.count(), 0);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("bak20240305.bak"))));
    }
};

QTEST_MAIN(TestMaintenance)
#include "test_maintenance.moc"
