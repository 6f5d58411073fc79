#include "docwindows/OrderWindows.h"

#include "data/BillOpener.h"
#include "docwindows/OrderBill.h"
#include "docwindows/PlanBill.h"
#include "docwindows/QuotationBill.h"

#include <QAction>

namespace {

// A window of the kind started on a new document (id < 0) or on the document with the Id.
template <class Window>
BillWindowMaker makerOf()
{
    return {.create = [](QWidget *owner) -> QWidget * { return new Window(owner); },
            .start =
                    [](QWidget *window, int id) {
                        auto *bill = static_cast<Window *>(window);
                        if (id < 0)
                            bill->NewAction1->trigger();
                        else
                            bill->OpenBill(id);
                    }};
}

template <class Window>
void registerMenuCommand(const TCommandRegistrar &registerCommand, const QString &caption)
{
    // A menu command opens a fresh window every time, on the latest document.
    registerCommand(caption, [](QWidget *owner) {
        auto *window = new Window(owner);
        window->show();
    });
}

} // namespace

void InstallOrderWindows(const TCommandRegistrar &registerCommand)
{
    if (registerCommand) {
        registerMenuCommand<TOrderBillFrm>(registerCommand, QStringLiteral("销售订单"));
        registerMenuCommand<TQuotationBillFrm>(registerCommand, QStringLiteral("销售报价"));
        registerMenuCommand<TPlanBillFrm>(registerCommand, QStringLiteral("销售计划"));
    }
    RegisterBillWindow(BillKind::Order, makerOf<TOrderBillFrm>());
    RegisterBillWindow(BillKind::Quotation, makerOf<TQuotationBillFrm>());
}
