// pelmar-printdemo: the print window of one delivery note, as the delivery-note window will
// open it, for looking at print templates by hand and for the pictures of the manual.
//
// It starts like the program: cfg.ini beside it names the database, and where it names the
// default local file, that is the program's own (pelmar.db beside it, not a file named after
// this tool); --db names another file or connection string. It logs in the operator given by
// --user (the login window when the password is wrong) or the administrator "sa" without
// asking, reads the delivery note --id N (the last one without it) with its lines and hands
// both to the print window of group 1 as "d0" and "d1".

#include "data/ConnStr.h"
#include "data/DBConfig.h"
#include "data/DbSetup.h"
#include "data/Database.h"
#include "data/Dialogs.h"
#include "data/Operators.h"
#include "data/Paths.h"
#include "data/RepDesigner.h"
#include "data/Reporter.h"
#include "documents/Dblay.h"
#include "masterdata/Objs.h"
#include "masterdata/Picker.h"
#include "masterdata/SharedSettings.h"
#include "masterdata/Uis.h"
#include "shell/Commands.h"
#include "shell/Login.h"
#include "shell/Pub.h"
#include "shell/Splash.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <memory>

namespace {

constexpr int DeliveryNoteGroup = 1;

const char Usage[] =
        "用法: pelmar-printdemo [--id 发货单Id] [--user 登录名 [--password 密码]]\n"
        "                       [--db 数据库文件或连接字符串]\n"
        "\n"
        "打开一张销售发货单 (不给 --id 时为最后一张) 的打印窗口, 与将来发货单窗口的\"打印\"\n"
        "相同: 在其中预览、设计打印样式. 本工具只用于手工检查打印样式和制作说明书的插图.\n"
        "数据库: 程序旁 cfg.ini 所设的数据库, 默认为程序旁的 pelmar.db; 或用 --db 指定.\n"
        "登录: 给出 --user 时以该操作员登录 (密码不对时显示登录窗口), 否则以 sa 登录.\n";

struct Options
{
    int id = 0; // 0: the last note
    QString user;
    QString password;
    QString database; // a file or a connection string; empty: as cfg.ini says
    bool valid = true;
};

Options readOptions(const QStringList &args)
{
    Options o;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--id") && hasValue) {
            bool ok = false;
            o.id = args.at(++i).toInt(&ok);
            o.valid = o.valid && ok && o.id > 0;
        } else if (a == QLatin1String("--user") && hasValue) {
            o.user = args.at(++i);
        } else if (a == QLatin1String("--db") && hasValue) {
            o.database = args.at(++i);
        } else if (a == QLatin1String("--password") && hasValue) {
            o.password = args.at(++i);
        } else {
            o.valid = false;
        }
    }
    return o;
}

// The start-up work of the layers the print window needs, as the program registers it.
void registerStartupLoaders()
{
    StartupLoaders::Set(StartupStep::SharedSettings, [] { LoadSharedSettings(); });
    StartupLoaders::Set(StartupStep::Factory, [] {
        CreateFactory();
        InstallPickers();
    });
    StartupLoaders::Set(StartupStep::ClientSet, [] { OpenGlobalSet(gClientSet); });
    StartupLoaders::Set(StartupStep::EmployeeSet, [] { OpenGlobalSet(gEmployeeSet); });
    StartupLoaders::Set(StartupStep::HouseSet, [] { OpenGlobalSet(gHouseSet); });
    StartupLoaders::Set(StartupStep::WareSet, [] { OpenGlobalSet(gWareSet); });
    StartupLoaders::Set(StartupStep::SaleTypeSet, [] { OpenGlobalSet(gSaleTypeSet); });
    StartupLoaders::Set(StartupStep::OrderTypeSet, [] { OpenGlobalSet(gOrderTypeSet); });
    StartupLoaders::Set(StartupStep::UnitSet, [] { OpenGlobalSet(gUnitSet); });
    StartupLoaders::Set(StartupStep::DisplayFormats, [] { BuildDisplayFormats(); });
}

void setUpLook(QApplication &app)
{
    QFont f = QApplication::font();
    f.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("Source Han Sans SC"), f.family()});
    QApplication::setFont(f);
    auto *qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_zh_CN"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qt);
}

// The connection string of the database to print from; empty when cfg.ini names a server,
// which the connection window then reaches as in the program.
QString localConnStr(const Options &o)
{
    QString target = o.database;
    if (target.isEmpty()) {
        TDBConfiger cfg;
        if (cfg.providerIdx != 1)
            return {};
        if (!cfg.defaultCon)
            return cfg.GetConnStr();
        target = Paths::besideExe(QStringLiteral("pelmar.db"));
    }
    if (target.contains(QLatin1Char('=')))
        return target;
    return QStringLiteral("Provider=QSQLITE;Data Source=%1").arg(ConnStrQuote(target));
}

bool connectDatabase(const Options &o, TSplashFrm &splash)
{
    const QString connStr = localConnStr(o);
    if (connStr.isEmpty()) {
        TDBConfigFrm frm;
        return ConnectLoop(frm, [&] { LoadSharedData(splash); });
    }
    // A file that is not there would be made anew, empty: say so instead.
    const QString file = ConnStrValue(connStr, QStringLiteral("Data Source"));
    if (ConnStrValue(connStr, QStringLiteral("Provider")).compare(QLatin1String("QSQLITE"),
                                                                   Qt::CaseInsensitive)
                == 0
        && !QFileInfo::exists(file)) {
        ShowInfo(QStringLiteral("没有找到数据库文件 %1.").arg(file));
        return false;
    }
    if (!gDatabase->Connect(connStr))
        return false;
    DbSetup::CheckDatabase();
    LoadSharedData(splash);
    return true;
}

bool logIn(const Options &o)
{
    if (o.user.isEmpty())
        return gOperator->Load(QStringLiteral("sa"));
    // Three parameters are the program's own command-line login.
    return LoginOperator(true, nullptr, {o.user, o.password, QStringLiteral("-")});
}

int printNote(int id)
{
    TSaleMaster header;
    TSaleDetail lines;
    if (id == 0)
        id = header.LastId();
    if (id == 0 || !header.OpenById(id)) {
        ShowInfo(id == 0 ? QStringLiteral("数据库中还没有销售发货单.")
                         : QStringLiteral("没有找到 Id 为 %1 的销售发货单.").arg(id));
        return 1;
    }
    lines.OpenLines(id);
    PrintDataSets({header.DataSet(), lines.DataSet()}, DeliveryNoteGroup, QStringLiteral("销售发货单"));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The usage answers without a display.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::fputs(Usage, stdout);
        return 0;
    }
    const Options options = readOptions(args);
    if (!options.valid) {
        std::fputs(Usage, stderr);
        return 2;
    }

    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelmar"));
    QApplication::setApplicationDisplayName(QStringLiteral("澄川销售管理系统"));
    setUpLook(app);

    InitProductStrings(Paths::besideExe(QStringLiteral("cfg.ini")));
    registerStartupLoaders();
    InstallReportDesigner();

    int result = 1;
    try {
        {
            auto splash = std::make_unique<TSplashFrm>();
            splash->show();
            splash->ShowHint(QStringLiteral("正在连接数据库,请稍候..."));
            if (!connectDatabase(options, *splash))
                return 1;
        }
        if (!PubFrm)
            new TPubFrm(qApp);
        InstallLoginWindows();
        if (logIn(options))
            result = printNote(options.id);
    } catch (const EAbort &) {
    } catch (const std::exception &error) {
        ShowError(ExceptionMessage(error));
    }
    gDatabase->Shutdown();
    return result;
}
