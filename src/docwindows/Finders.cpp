/*
 * Connects each document kind's Find command to a modal finder window, and the goods picker's
 * information request to a goods information window. Each finder lambda recovers the concrete
 * document from the TBillOps it receives, opens its window over finderOwner(), and reports true
 * only when that window is accepted. Receipts, other receivables and expenses share one date-range
 * window, fed by the document's own finder and a grid layout key.
 */
#include "docwindows/Finders.h"

#include "docwindows/FnBillFinder.h"
#include "docwindows/OrderFinder.h"
#include "docwindows/PlanFinder.h"
#include "docwindows/QuotationFinder.h"
#include "docwindows/SaleFinder.h"
#include "docwindows/WareInfosDlg.h"
#include "documents/DblayBills.h"
#include "documents/Facade.h"
#include "masterdata/WarePicker.h"

#include <QApplication>
#include <QComboBox>

namespace {

// The window the finder is centred on: the document window that asked.
QWidget *finderOwner()
{
    // When a modal dialog is up, it is preferred over the active window so the finder sits above
    // that dialog.
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

template<class Document>
Document &documentOf(TBillOps &ops)
{
    // A reference dynamic_cast throws std::bad_cast when the document behind ops is not of the
    // expected class, rather than handing back a misread object.
    return dynamic_cast<Document &>(ops);
}

bool findMoneyDocument(IBillFinder &finder, int gridId)
{
    TFnBillFinderFrm window(finderOwner());
    window.setFinder(&finder);
    // The key goes in before the data set. With no data set yet, setGridId only stores it, and
    // setDataSet then loads the layout once, for example 229 for receipts.
    window.setGridId(gridId);
    window.setDataSet(finder.FoundSet());
    return window.exec() == QDialog::Accepted;
}

} // namespace

void InstallFinders()
{
    SetFinderWindow(TDocumentKind::Sale, [](TBillOps &ops) {
        TSaleMgr &doc = documentOf<TSaleMgr>(ops);
        TSaleFinderFrm window(finderOwner());
        window.setWhere(doc.SaleWhere.get());
        window.setFindSet(doc.SaleBillSums.get());
        return window.exec() == QDialog::Accepted;
    });
    SetFinderWindow(TDocumentKind::Order, [](TBillOps &ops) {
        TOrderMgr &doc = documentOf<TOrderMgr>(ops);
        TOrderFinderFrm window(finderOwner());
        window.setWhere(doc.OrderWhere.get());
        window.setFindSet(doc.OrderBillSums.get());
        return window.exec() == QDialog::Accepted;
    });
    SetFinderWindow(TDocumentKind::Quotation, [](TBillOps &ops) {
        TQuotationMgr &doc = documentOf<TQuotationMgr>(ops);
        return ShowQuotationFinder(*doc.QuotationListReport, *doc.QuotationWhere, finderOwner());
    });
    SetFinderWindow(TDocumentKind::Plan, [](TBillOps &ops) {
        TPlanMgr &doc = documentOf<TPlanMgr>(ops);
        return ShowPlanFinder(*doc.PlanListReport, *doc.PlanWhere, finderOwner());
    });
    SetFinderWindow(TDocumentKind::Receipt, [](TBillOps &ops) {
        return findMoneyDocument(*documentOf<TReceiptBill>(ops).Finder, 229);
    });
    SetFinderWindow(TDocumentKind::Shldin, [](TBillOps &ops) {
        return findMoneyDocument(*documentOf<TShldinBill>(ops).Finder, 230);
    });
    SetFinderWindow(TDocumentKind::Outlay, [](TBillOps &ops) {
        return findMoneyDocument(*documentOf<TOutlayBill>(ops).Finder, 281);
    });

    TWarePickerFrm::SetWareInfoHook([](TWarePickerFrm *picker, int wareId) {
        if (wareId <= 0)
            return; // an empty list: no goods to tell about
        // Reuses an info window already open on this picker and keeps the page its combo box
        // shows. Otherwise a new window owned by the picker starts on quotations.
        auto *window = picker->findChild<TWareInfosDlgFrm *>(QString(), Qt::FindDirectChildrenOnly);
        int kind = TWareInfosDlgFrm::Quotations;
        if (window)
            kind = window->ComboBox1->currentIndex();
        else
            window = new TWareInfosDlgFrm(picker);
        window->ShowWareInfos(wareId, kind);
    });
}
