#include "TestSupport.h"
#include "data/DBConfig.h"
#include "data/Database.h"
#include "data/Paths.h"
#include "shell/Commands.h"
#include "shell/Splash.h"
#include "shell/Startup.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

class TestStartup : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString ini() const { return dir->filePath(QStringLiteral("cfg.ini")); }
    void writeIni(const QByteArray &text)
    {
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Closes the next modal window with Cancel and counts how often one was shown.
    int modalShown = 0;
    void cancelNextModal()
    {
        QTimer::singleShot(0, this, [this] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                ++modalShown;
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
            } else {
                cancelNextModal();
            }
        });
    }

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        Paths::setExeDirOverride(dir->path());
        modalShown = 0;
    }
    void cleanup() { gDatabase->Shutdown(); }

    void versionText_data()
    {
        QTest::addColumn<QByteArray>("cfg");
        QTest::addColumn<QString>("version");
        QTest::newRow("no cfg.ini") << QByteArray() << "单机版 1.65 Build070105";
        QTest::newRow("no publish section")
                << QByteArray("[db]\nproviderIdx=1\n") << "单机版 1.65 (Build070105)";
        QTest::newRow("build suffix")
                << QByteArray("[publish]\nb=X\n") << "单机版 1.65 (Build070105X)";
    }
    void versionText()
    {
        QFETCH(QByteArray, cfg);
        QFETCH(QString, version);
        if (!cfg.isEmpty())
            writeIni(cfg);
        InitProductStrings(ini());
        QCOMPARE(VersionText(), version);
        QCOMPARE(gProductName, QStringLiteral("澄川销售管理系统"));
        QCOMPARE(gProductCode, QStringLiteral("PELMAR165"));
    }

    void splashDots()
    {
        TSplashFrm splash;
        QCOMPARE(splash.hintText(), QStringLiteral("正在创建数据连接..."));
        splash.ShowHint(QStringLiteral("正在创建公共对象,请稍候..."));
        for (int i = 0; i < 9; ++i)
            splash.ShowHint(QString());
        QCOMPARE(splash.hintText(), QStringLiteral("正在创建公共对象,请稍候...") + QString(9, '.'));
    }

    void sharedDataOneDotPerStep_data()
    {
        QTest::addColumn<bool>("withLoaders");
        QTest::newRow("no higher layer linked in") << false;
        QTest::newRow("every step has its loader") << true;
    }
    void sharedDataOneDotPerStep()
    {
        QFETCH(bool, withLoaders);
        TestDatabase db;
        PELMAR_REQUIRE_DB(db);
        TSplashFrm splash;
        const QString hint = QStringLiteral("正在创建公共对象,请稍候...");
        // Each loader sees the splash as it stands when its step runs.
        QStringList seen;
        const QList<StartupStep> steps = {
                StartupStep::SharedSettings, StartupStep::Factory,     StartupStep::ClientSet,
                StartupStep::EmployeeSet,    StartupStep::HouseSet,    StartupStep::WareSet,
                StartupStep::SaleTypeSet,    StartupStep::OrderTypeSet, StartupStep::UnitSet,
                StartupStep::DisplayFormats};
        if (withLoaders) {
            for (StartupStep step : steps)
                StartupLoaders::Set(step, [&] { seen << splash.hintText(); });
        }
        LoadSharedData(splash);
        StartupLoaders::Clear();
        QCOMPARE(splash.hintText(), hint + QString(9, '.'));
        if (withLoaders) {
            QStringList expected{hint};
            for (int dots = 1; dots <= 9; ++dots)
                expected << hint + QString(dots, '.');
            QCOMPARE(seen, expected);
        }
    }

    void wrongServerShowsOneMessageThenTheWindow()
    {
        writeIni("[db]\nproviderIdx=2\ndipUrl=http://127.0.0.1:1/none\n");
        MessageRecorder rec;
        TDBConfigFrm frm(nullptr, ini());
        cancelNextModal();
        QVERIFY(!ConnectLoop(frm));
        QCOMPARE(modalShown, 1);
        // The DIP page cannot be reached (one message), then the empty connection fails (one).
        QCOMPARE(rec.count(), 2);
        QVERIFY(rec.texts().at(1).contains(QStringLiteral("连接时失败,提示如下:")));
        QVERIFY(!gDatabase->Connected());
    }

    void unknownServerName()
    {
        TDBConfiger c(ini());
        c.providerIdx = 0;
        c.mssqlServer = QStringLiteral("no-such-host.invalid");
        c.Save();
        MessageRecorder rec;
        TDBConfigFrm frm(nullptr, ini());
        cancelNextModal();
        QVERIFY(!ConnectLoop(frm));
        QCOMPARE(rec.count(), 1);
        QCOMPARE(modalShown, 1);
    }

    void createsTheMissingDefaultDatabase()
    {
        writeIni("[db]\nproviderIdx=1\ndefaultCon=1\n");
        MessageRecorder rec;
        TDBConfigFrm frm(nullptr, ini());
        QVERIFY(ConnectLoop(frm));
        QCOMPARE(rec.count(), 0);
        const QString file = Paths::defaultDatabaseFile();
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(dir->path()).absoluteFilePath());
        QCOMPARE(QFile::permissions(file) & 0x00FF, QFileDevice::Permissions());
        QSqlQuery q = gDatabase->OpenQuery(
                QStringLiteral("select count(*) from operator where LoginId='sa'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // A second start opens the same file without creating anything.
        gDatabase->Shutdown();
        QVERIFY(ConnectLoop(frm));
        QCOMPARE(rec.count(), 0);
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
