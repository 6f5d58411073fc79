#pragma once

#include <QString>
#include <functional>

class QWidget;

// How a main menu command is registered: its caption and what it does with the main window as
// owner. The main menu's registry (Commands::Register of shell/Commands.h) stands above this
// layer, so the application hands it in.
using TCommandRegistrar =
        std::function<void(const QString &caption, std::function<void(QWidget *owner)> action)>;

// Puts the goods document windows of this layer where the program reaches them: their main
// menu commands (through registerCommand) and the document opener's kinds. The application
// calls it once at start-up, before the main window is made:
//     InstallGoodsBillWindows(&Commands::Register);
void InstallGoodsBillWindows(const TCommandRegistrar &registerCommand);
