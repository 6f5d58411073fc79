#include "docwindows/MoneyWindows.h"

#include "data/BillOpener.h"
#include "docwindows/OutlayEditor.h"
#include "docwindows/ReceiptBill.h"
#include "docwindows/ShldEditor.h"

#include <QAction>

namespace {

// How the opener makes a window of the kind and starts it on a document or a new one.
template<class Window>
BillWindowMaker maker()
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

template<class Window>
void showNew(QWidget *owner)
{
    auto *window = new Window(owner);
    window->show();
}

} // namespace

void InstallMoneyWindows(const TCommandRegistrar &registerCommand)
{
    // A menu command opens a fresh window every time, on the latest document of its kind.
    if (registerCommand) {
        registerCommand(QStringLiteral("销售收款单"), &showNew<TReceiptBillFrm>);
        registerCommand(QStringLiteral("其他应收单"), &showNew<TShldinEditorFrm>);
        registerCommand(QStringLiteral("费用开支"), &showNew<TOutlayEditorFrm>);
    }
    RegisterBillWindow(BillKind::Receipt, maker<TReceiptBillFrm>());
    RegisterBillWindow(BillKind::Shldin, maker<TShldinEditorFrm>());
}
