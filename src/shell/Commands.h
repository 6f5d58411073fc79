#pragma once

#include "data/Dialogs.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;

// The main window's command table and the registry through which the windows of the higher
// layers (master data, documents, reports, maintenance) reach the menu. The shell never
// includes those windows: src/app/ registers an action under a command's caption, and the
// main window runs whatever is registered after the command's right check.

// The text a command shows while no window is registered for it: CommandNotOpenText of
// data/Dialogs.h.

// A command's action. The owner is the main window; windows it opens take it as their owner.
using TCommandAction = std::function<void(QWidget *owner)>;

// One row of the main menu. A caption "-" is a separator. Right 0 means no right is checked
// before the action (windows that check their own right, or need none).
struct TCommandDef
{
    QString Menu; // caption of the top-level menu, "文件(&F)" ...
    QString Caption;
    int Right = 0;
    int Tag = 0; // desktop image: 1 business, 2 reports, 0 others
    QString Hint; // shown under the operator when the desktop icon is selected
};

// Every command of the main menu in menu order, the two plan commands included (the main
// window removes them once it has built the menu, like every other holder of the table).
const QList<TCommandDef> &MainCommandTable();
// The top-level menus in order.
QStringList MainMenuCaptions();

namespace Commands {

// Registers (or replaces, or with an empty action removes) the action of a caption. A registered
// action also takes the place of the shell's own action of that command.
void Register(const QString &caption, TCommandAction action);
bool IsRegistered(const QString &caption);
// The registered action, or an empty function.
TCommandAction Find(const QString &caption);
// Runs the registered action, or shows CommandNotOpenText through ShowInfo.
void Run(const QString &caption, QWidget *owner);
// Forgets every registration (tests).
void Clear();

} // namespace Commands

// The start-up steps whose work belongs to the higher layers. The splash shows one dot per
// step from Factory to DisplayFormats whether or not a loader is registered, so the splash text
// does not depend on which layers are linked in.
enum class StartupStep {
    SharedSettings, // the goods captions and price options, before the company profile loads
    Factory, // gFactory
    ClientSet, // the master-data sets, each created and opened
    EmployeeSet,
    HouseSet,
    WareSet,
    SaleTypeSet,
    OrderTypeSet,
    UnitSet,
    DisplayFormats, // quantity, price and amount formats
};

namespace StartupLoaders {

using Loader = std::function<void()>;
// Installs the loader of a step (an empty one removes it).
void Set(StartupStep step, Loader loader);
// Runs the step's loader when there is one.
void Run(StartupStep step);
void Clear();

} // namespace StartupLoaders

// The automatic backup that runs when the main window closes. Nothing runs until the
// maintenance layer installs it.
using TAutoBackupHook = std::function<void()>;
TAutoBackupHook SetAutoBackupHook(TAutoBackupHook hook);
void RunAutoBackup();
