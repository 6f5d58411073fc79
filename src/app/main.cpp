#include "data/RepDesigner.h"
#include "data/Reporter.h"
#include "docwindows/DocWindows.h"
#include "docwindows/Finders.h"
#include "docwindows/MoneyWindows.h"
#include "docwindows/OrderWindows.h"
#include "maintenance/BackupCommand.h"
#include "maintenance/Maintenance.h"
#include "maintenance/Migration.h"
#include "masterdata/Importers.h"
#include "masterdata/InfoList.h"
#include "masterdata/Objs.h"
#include "masterdata/OptionSetting.h"
#include "masterdata/Picker.h"
#include "masterdata/SharedSettings.h"
#include "masterdata/Uis.h"
#include "reportwindows/ProfitReports.h"
#include "reportwindows/ReceivableWindows.h"
#include "reportwindows/ReportWindows.h"
#include "shell/Commands.h"
#include "shell/Startup.h"
#include "shell/main.h"

namespace {

// The windows of the layers above the shell reach the main menu only through the command
// registry: each layer registers its windows under the captions of the main menu, and its
// start-up work (gFactory, the master-data sets, the display formats) as start-up loaders.
// A command nobody has registered tells the user that it is not open yet.
//
//     Commands::Register(QStringLiteral("客户资料"), [](QWidget *owner) { ... });
//     StartupLoaders::Set(StartupStep::Factory, [] { ... });
//     SetAutoBackupHook([] { ... });
void RegisterWindows()
{
    const std::pair<const char *, void (*)()> lists[] = {
            {"货品资料", [] { ShowWareList(); }},
            {"部门资料", [] { ShowHouseList(); }},
            {"职员资料", [] { ShowEmployeeList(); }},
            {"客户资料", [] { ShowClientList(); }},
            {"包装单位设置", [] { ShowUnitList(); }},
            {"现金银行设置", [] { ShowBankList(); }},
            {"其他应收项目设置", [] { ShowShldinItemList(); }},
            {"费用项目设置", [] { ShowOutlayItemList(); }},
    };
    for (const auto &[caption, show] : lists)
        Commands::Register(QString::fromUtf8(caption), [show](QWidget *) { show(); });
    // A list prints its rows through its print group's templates, titled like its window.
    SetListPrinter([](QWidget *owner, TDataSet *dataSet, int reportId) {
        PrintDataSets({dataSet}, reportId, owner ? owner->windowTitle() : QString());
    });
    // The goods, customer and employee lists' "导入" opens the workbook importer of their kind.
    SetListImporter(&ExecImporter);
    InstallReportDesigner();
    Commands::Register(QStringLiteral("选项"),
                       [](QWidget *owner) { TOptionSettingFrm::Execute(owner); });
    // The document windows: their menu commands and the kinds the document opener serves.
    InstallGoodsBillWindows(&Commands::Register);
    InstallOrderWindows(&Commands::Register);
    InstallMoneyWindows(&Commands::Register);
    // The report windows and the receivables windows.
    InstallReportWindows(&Commands::Register);
    InstallProfitReports(&Commands::Register);
    InstallReceivableWindows(&Commands::Register);
    // Backup, restore, clearing and moving a firm; the backup the plan asks for at exit.
    InstallMaintenance(&Commands::Register, &SetAutoBackupHook);
    // After a move the main window's status line names the new database.
    SetSwitchedHook([] { ShowConnectedDatabase(); });
}

// The shared data every window reads, one splash step each: the goods captions and price
// options, the editor factory with the pickers behind the key fields, the master-data sets in
// the order the lookups need them, then the display formats.
void RegisterStartupLoaders()
{
    StartupLoaders::Set(StartupStep::SharedSettings, [] { LoadSharedSettings(); });
    StartupLoaders::Set(StartupStep::Factory, [] {
        CreateFactory();
        InstallPickers();
        InstallFinders();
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

} // namespace

int main(int argc, char *argv[])
{
    // "pelmar --backup FOLDER": a verified backup for an administrator's cron job, no window.
    if (IsBackupCommand(argc, argv))
        return RunBackupCommand(argc, argv);
    RegisterWindows();
    RegisterStartupLoaders();
    return RunApplication(argc, argv);
}
