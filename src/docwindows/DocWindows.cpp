/*
 * Makes the sale delivery note window reachable in two ways. A main menu command is added when a
 * registrar is given. The document opener gets a way to create a TSaleBillFrm and then start it,
 * either on a new note or on an existing note by id.
 */
#include "docwindows/DocWindows.h"

#include "data/BillOpener.h"
#include "docwindows/SaleBill.h"

#include <QAction>

void InstallGoodsBillWindows(const TCommandRegistrar &registerCommand)
{
    // A menu command opens a fresh window every time, on the latest note.
    if (registerCommand) {
        registerCommand(QStringLiteral("销售发货单"), [](QWidget *owner) {
            auto *window = new TSaleBillFrm(owner);
            window->show();
        });
    }
    RegisterBillWindow(BillKind::Sale,
                       {.create = [](QWidget *owner) -> QWidget * { return new TSaleBillFrm(owner); },
                        .start =
                                [](QWidget *window, int id) {
                                    auto *bill = static_cast<TSaleBillFrm *>(window);
                                    // A negative id starts a new note through the window's own new
                                    // action. An id of zero or more opens that note.
                                    if (id < 0)
                                        bill->NewAction1->trigger();
                                    else
                                        bill->OpenBill(id);
                                }});
}
