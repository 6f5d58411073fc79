#include "shell/Commands.h"
#include "shell/Startup.h"

namespace {

// The windows of the layers above the shell reach the main menu only through the command
// registry: each layer registers its windows under the captions of the main menu, and its
// start-up work (gFactory, the master-data sets, the display formats) as start-up loaders.
// A command nobody has registered tells the user that it is not open yet.
//
//     Commands::Register(QStringLiteral("客户资料"), [](QWidget *owner) { ... });
//     StartupLoaders::Set(StartupStep::Factory, [] { ... });
//     SetAutoBackupHook([] { ... });
void RegisterWindows() { }

} // namespace

int main(int argc, char *argv[])
{
    RegisterWindows();
    return RunApplication(argc, argv);
}
