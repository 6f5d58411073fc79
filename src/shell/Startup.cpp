#include "shell/Startup.h"

#include "data/DBConfig.h"
#include "data/Database.h"
#include "data/DbSetup.h"
#include "data/Dialogs.h"
#include "data/Operators.h"
#include "data/Paths.h"
#include "data/qxProj.h"
#include "platform/ini/IniFile.h"
#include "shell/Commands.h"
#include "shell/Help.h"
#include "shell/Login.h"
#include "shell/Pub.h"
#include "shell/Splash.h"
#include "shell/main.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTranslator>
#include <cstdio>

QString gProductName;
QString gEdition;
QString gProductCode;
QString gBuild;

void InitProductStrings(const QString &iniFile)
{
    gProductName = QStringLiteral("澄川销售管理系统");
    gEdition = QStringLiteral("单机版 1.65");
    gProductCode = QStringLiteral("PELMAR165");
    gBuild = QStringLiteral("Build070105");
    if (QFileInfo::exists(iniFile)) {
        const IniFile ini(iniFile);
        gBuild = QStringLiteral("(%1%2)").arg(
                gBuild, ini.readString(QStringLiteral("publish"), QStringLiteral("b")));
    }
}

QString VersionText()
{
    return QStringLiteral("%1 %2").arg(gEdition, gBuild);
}

namespace {

// Opens the connection that the window's settings name, creating the local default file on
// a first start. Shows the one failure message itself.
bool connectOnce(TDBConfigFrm &frm)
{
    const QString connStr = frm.GetConnStr();
    if (DbSetup::IsMissingDefaultFile(connStr)) {
        QString error;
        const QString file = ConnStrValue(connStr, QStringLiteral("Data Source"));
        if (!DbSetup::CreateLocalDatabase(file, &error)) {
            ShowInfo(QStringLiteral("连接时失败,提示如下:\r\n%1").arg(error));
            return false;
        }
    }
    return gDatabase->Connect(connStr);
}

// Checks that the database is one of ours and reads what every window needs. A database
// that cannot serve (damaged, foreign, locked, gone) is told once and closed again, so the
// user gets the connection window as after a failed connection.
bool openDatabase(const std::function<void()> &load)
{
    try {
        DbSetup::CheckDatabase();
        if (load)
            load();
        return true;
    } catch (const EDatabaseBusy &) {
        // The user chose not to wait for a locked database: the connection window follows.
    } catch (const EAbort &) {
    } catch (const std::exception &error) {
        ShowError(ExceptionMessage(error));
    }
    gDatabase->Shutdown();
    return false;
}

} // namespace

bool ConnectLoop(TDBConfigFrm &frm, const std::function<void()> &load)
{
    for (;;) {
        if (connectOnce(frm) && openDatabase(load))
            return true;
        if (frm.exec() != QDialog::Accepted)
            return false;
        QApplication::processEvents();
    }
}

namespace {

void setUpLookAndLanguage(QApplication &app)
{
    // Prefer Chinese glyph variants whatever the locale says.
    QFont f = QApplication::font();
    f.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("Source Han Sans SC"), f.family()});
    QApplication::setFont(f);
    auto *qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_zh_CN"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qt);
}

// "pelmar --init-db": prepares the PostgreSQL database that cfg.ini names.
int initServerDatabase()
{
    QTextStream err(stderr);
    // No window may open here: whatever would be a message box is written out instead.
    SetMessageResponder([](MsgKind, const QString &text) {
        QTextStream(stderr) << text.trimmed() << "\n";
        return false;
    });
    TDBConfiger cfg;
    if (cfg.readFailed()) {
        err << cfg.errorText() << "\n";
        return 1;
    }
    if (cfg.providerIdx == 1) {
        err << "cfg.ini 选择的是本地数据库文件, 它会在程序启动时自动创建.\n";
        return 1;
    }
    const QString connStr = cfg.GetConnStr();
    QString error;
    if (!DbSetup::InitServerDatabase(connStr, &error)) {
        err << "创建数据库结构失败: " << error << "\n";
        return 1;
    }
    QTextStream(stdout) << "数据库结构已创建: " << gDatabase->GetDataSource() << "\n";
    gDatabase->Shutdown();
    return 0;
}

} // namespace

void LoadSharedData(TSplashFrm &splash)
{
    // 8.
    splash.ShowHint(QStringLiteral("正在创建公共对象,请稍候..."));
    StartupLoaders::Run(StartupStep::SharedSettings);
    gCompany->Load();
    // 9. to 11.: one dot per step, whichever layers have registered their work.
    for (StartupStep step :
         {StartupStep::Factory, StartupStep::ClientSet, StartupStep::EmployeeSet,
          StartupStep::HouseSet, StartupStep::WareSet, StartupStep::SaleTypeSet,
          StartupStep::OrderTypeSet, StartupStep::UnitSet, StartupStep::DisplayFormats}) {
        splash.ShowHint(QString());
        StartupLoaders::Run(step);
    }
}

void StartupPrompts(TmainFrm &main)
{
    if (gOperator->HasRight(Right::CompanyInfo) && !gCompany->IsFilled())
        main.RunCommand(QStringLiteral("公司信息"));
    if (gKeyValues->DailyTipPrompt())
        main.RunCommand(QStringLiteral("每日一贴"));
}

int RunMainBlock()
{
    int result = 0;
    // 4.
    auto splash = std::make_unique<TSplashFrm>();
    splash->show();
    splash->ShowHint(QStringLiteral("正在连接数据库,请稍候..."));
    // 5. and 6.
    // 8. to 11. belong to the loop: a database that cannot serve them sends the user back
    // to the connection window.
    {
        TDBConfigFrm frm;
        ConnectLoop(frm, [&] { LoadSharedData(*splash); });
    }
    // 7.
    if (gDatabase->Connected()) {
        // 12.
        if (!PubFrm)
            new TPubFrm(qApp);
        InstallLoginWindows();
        // 13.
        splash->ShowHint(QStringLiteral("正在创建主程序,请稍候..."));
        auto main = std::make_unique<TmainFrm>();
        // 14.
        splash.reset();
        // 15.
        if (main->DoLogin(true)) {
            // 16.
            main->showMaximized();
            StartupPrompts(*main);
            // 17.
            result = RunMainWindowLoop(*main);
        } else {
            main->close();
        }
    }
    // 18.
    gDatabase->Shutdown();
    return result;
}

int RunApplication(int argc, char *argv[])
{
    // 1. The application object catches what escapes an event handler.
    TApplication app(argc, argv);
    // 2.
    QApplication::setApplicationName(QStringLiteral("pelmar"));
    QApplication::setApplicationDisplayName(QStringLiteral("澄川销售管理系统"));
    app.setProperty("helpFile", QStringLiteral("pelmar.chm"));
    setUpLookAndLanguage(app);
    SetConnectionHelpHandler([](QWidget *) { THelpFrm::ShowTopic(QStringLiteral("DBConfig")); });
    QApplication::processEvents();
    // An installed program keeps each user's cfg.ini and database in the user's data folder;
    // the first start copies the shipped cfg.ini there. A folder that cannot be made is named
    // here once: the connection that fails for it afterwards would not say why.
    if (const QString problem = Paths::prepareDataDir(); !problem.isEmpty())
        ShowInfo(problem);
    // 3.
    InitProductStrings(Paths::configFile());

    if (QApplication::arguments().contains(QStringLiteral("--init-db")))
        return initServerDatabase();
    return RunMainBlock();
}
