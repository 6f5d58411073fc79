/*
 * Registers two menu commands, each of which creates a new receivables window with the passed
 * widget as owner and shows it without blocking.
 */
#include "reportwindows/ReceivableWindows.h"

#include "reportwindows/ShldBook.h"
#include "reportwindows/ShldFundSet.h"

#include <QWidget>

void InstallReceivableWindows(const TCommandRegistrar &registerCommand)
{
    registerCommand(QStringLiteral("应收款对账单"), [](QWidget *owner) {
        auto *frm = new TShldinBookFrm(owner);
        frm->show();
    });
    registerCommand(QStringLiteral("应收款汇总表"), [](QWidget *owner) {
        auto *frm = new TShldinSetFrm(owner);
        frm->show();
    });
}
