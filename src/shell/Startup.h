#pragma once

#include <QString>
#include <functional>

class TDBConfigFrm;
class TSplashFrm;
class TmainFrm;

// The product strings.
extern QString gProductName;
extern QString gEdition;
extern QString gProductCode;
extern QString gBuild;

// Sets the product strings; with cfg.ini present, gBuild becomes "(Build070105<b>)" with the
// value of key "b" of section "publish".
void InitProductStrings(const QString &iniFile);

// "单机版 1.65 Build070105": the version as the About box shows it.
QString VersionText();

// Asks the connection window for a connection string and connects until it works or the user
// cancels the window. A missing local default database is created on the way. Each opened
// database is checked to be one of this program's and `load` reads the shared data; a
// failure in either shows one message and the connection window again.
bool ConnectLoop(TDBConfigFrm &frm, const std::function<void()> &load = {});

// Steps 8 to 11 of the start: the shared settings and the company profile, then the work of
// the higher layers (gFactory, the master-data sets, the display formats), one splash dot each.
void LoadSharedData(TSplashFrm &splash);

// After the main window is shown: the company profile when it is not filled in and the
// operator may edit it, then the tip of the day when the settings ask for it.
void StartupPrompts(TmainFrm &main);

// Steps 4 to 18 of the start, on the application object that exists: splash, connection,
// shared data, main window, login, the message loop until the main window closes.
int RunMainBlock();

// The main block: from the application object to the end of the message loop.
int RunApplication(int argc, char *argv[]);
