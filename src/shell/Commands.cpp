/*
 * Holds the main menu's command table and three process-wide registries: actions keyed by caption,
 * loaders keyed by startup step, and a single auto-backup hook. Each registry is a function-local
 * static created on first use, so registration does not depend on the order in which globals are
 * initialised. Callers register actions by menu caption, and Commands::Run looks a caption up,
 * showing a notice when nothing is registered. Registering an empty function removes an entry, and
 * the Clear functions empty a whole registry.
 */
#include "shell/Commands.h"

#include "data/Dialogs.h"
#include "data/Operators.h"

#include <QHash>
#include <QStringList>

namespace {

const QString FileMenu = QStringLiteral("文件(&F)");
const QString InfoMenu = QStringLiteral("资料(&I)");
const QString BizMenu = QStringLiteral("业务(&B)");
const QString ReportMenu = QStringLiteral("报表(&R)");
const QString AnalysisMenu = QStringLiteral("分析(&A)");
const QString ToolsMenu = QStringLiteral("工具(&T)");
const QString HelpMenu = QStringLiteral("帮助(&H)");

QList<TCommandDef> buildTable()
{
    // c fills one entry; by default an entry has right 0, tag 0 and no hint. Captions and hints
    // are UTF-8 literals converted here.
    auto c = [](const QString &menu, const char *caption, int right = 0, int tag = 0,
                const char *hint = "") {
        return TCommandDef {menu, QString::fromUtf8(caption), right, tag, QString::fromUtf8(hint)};
    };
    // Entries keep the order given here, grouped under their menu string; right numbers and tags
    // are stored as given.
    return {
            c(FileMenu, "公司信息", 10000),
            c(FileMenu, "操作员及权限", 100001),
            c(FileMenu, "-"),
            c(FileMenu, "选项", 8),
            c(FileMenu, "初始化数据...", 9),
            c(FileMenu, "备份设置与恢复", 10005),
            c(FileMenu, "数据迁移", Right::Migration),
            c(FileMenu, "-"),
            c(FileMenu, "重新登陆"),
            c(FileMenu, "更改我的密码"),
            c(FileMenu, "设置我的个人桌面"),
            c(FileMenu, "-"),
            c(FileMenu, "退出系统"),

            c(InfoMenu, "货品资料", 0, 0, "货品资料添加、修改、删除、打印等"),
            c(InfoMenu, "部门资料", 0, 0, "仓库及店铺设置"),
            c(InfoMenu, "职员资料", 0, 0, "职员资料添加、修改、删除、打印等"),
            c(InfoMenu, "客户资料", 0, 0, "客户资料添加、修改、删除、打印等"),
            c(InfoMenu, "-"),
            c(InfoMenu, "包装单位设置"),
            c(InfoMenu, "-"),
            c(InfoMenu, "现金银行设置", 0, 0, "现金银行帐户设置"),
            c(InfoMenu, "其他应收项目设置"),
            c(InfoMenu, "费用项目设置"),

            c(BizMenu, "销售报价", 0, 1),
            c(BizMenu, "销售订单", 0, 1),
            c(BizMenu, "销售计划", 0, 1),
            c(BizMenu, "销售发货单", 0, 1, "销售发货录入、查找、修改、打印等"),
            c(BizMenu, "销售收款单", 0, 1, "收款单录入、查找、修改、打印等"),
            c(BizMenu, "-"),
            c(BizMenu, "其他应收单", 0, 1),
            c(BizMenu, "费用开支", 0, 1),

            c(ReportMenu, "报价明细表", 66, 2),
            c(ReportMenu, "订单明细表", 53, 2, "采购订单报表"),
            c(ReportMenu, "订单汇总表", 53, 2),
            c(ReportMenu, "计划进度表", 60, 2),
            c(ReportMenu, "销售发货报表", 36, 2, "采购到货报表"),
            c(ReportMenu, "-"),
            c(ReportMenu, "应收款汇总表", 29, 2),
            c(ReportMenu, "应收款对账单", 29, 2),

            c(AnalysisMenu, "销售利润汇总表", 66, 2),
            c(AnalysisMenu, "-"),
            c(AnalysisMenu, "更多的分析可以定制..."),

            c(ToolsMenu, "计事本"),
            c(ToolsMenu, "计算器"),
            c(ToolsMenu, "-"),
            c(ToolsMenu, "设置工具...", 10007),
            c(ToolsMenu, "-"),

            c(HelpMenu, "帮助文件"),
            c(HelpMenu, "每日一贴"),
            c(HelpMenu, "常见问题"),
            c(HelpMenu, "-"),
            c(HelpMenu, "自述文件"),
            c(HelpMenu, "最新功能"),
            c(HelpMenu, "-"),
            c(HelpMenu, "澄川官方网站"),
            c(HelpMenu, "给澄川发电子邮件"),
            c(HelpMenu, "用户反馈表"),
            c(HelpMenu, "-"),
            c(HelpMenu, "关于..."),
    };
}

QHash<QString, TCommandAction> &registry()
{
    // Actions are keyed by caption, so a later Register for the same caption replaces the earlier
    // action.
    static QHash<QString, TCommandAction> r;
    return r;
}

QHash<int, StartupLoaders::Loader> &loaders()
{
    static QHash<int, StartupLoaders::Loader> l;
    return l;
}

TAutoBackupHook &backupHook()
{
    static TAutoBackupHook h;
    return h;
}

} // namespace

const QList<TCommandDef> &MainCommandTable()
{
    // The table is built on the first call, and the returned reference stays valid for the rest of
    // the program.
    static const QList<TCommandDef> table = buildTable();
    return table;
}

QStringList MainMenuCaptions()
{
    // The menu strings are returned in the order the table groups its entries.
    return {FileMenu, InfoMenu, BizMenu, ReportMenu, AnalysisMenu, ToolsMenu, HelpMenu};
}

namespace Commands {

void Register(const QString &caption, TCommandAction action)
{
    // An empty action removes the caption, so IsRegistered turns false and Run shows the not-open
    // notice.
    if (action)
        registry().insert(caption, std::move(action));
    else
        registry().remove(caption);
}

bool IsRegistered(const QString &caption)
{
    return registry().contains(caption);
}

TCommandAction Find(const QString &caption)
{
    // An unknown caption yields an empty function.
    return registry().value(caption);
}

void Run(const QString &caption, QWidget *owner)
{
    // Copy first: an action may register or remove others while it runs.
    const TCommandAction action = Find(caption);
    if (action)
        action(owner);
    else
        ShowInfo(CommandNotOpenText);
}

void Clear()
{
    registry().clear();
}

} // namespace Commands

namespace StartupLoaders {

void Set(StartupStep step, Loader loader)
{
    // As with commands, an empty loader removes the step's entry.
    if (loader)
        loaders().insert(int(step), std::move(loader));
    else
        loaders().remove(int(step));
}

void Run(StartupStep step)
{
    // A step with no loader does nothing; the loader is copied before it is called, so it may
    // change the loader table while it runs.
    const Loader loader = loaders().value(int(step));
    if (loader)
        loader();
}

void Clear()
{
    loaders().clear();
}

} // namespace StartupLoaders

TAutoBackupHook SetAutoBackupHook(TAutoBackupHook hook)
{
    // The old hook is moved out before the new one is stored, and it is returned so a caller can
    // restore it later; an empty hook turns automatic backup off.
    TAutoBackupHook previous = std::move(backupHook());
    backupHook() = std::move(hook);
    return previous;
}

void RunAutoBackup()
{
    // The hook is copied before it is called, so it may replace itself through SetAutoBackupHook
    // while it runs.
    if (const TAutoBackupHook hook = backupHook())
        hook();
}
