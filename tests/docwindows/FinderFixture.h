#pragma once

// What the finder and goods information tests share: the document class fixture with the
// finders installed, documents of a chosen customer and date, and steps played against the
// modal finder that a document's Find opens.

#include "../documents/FacadeFixture.h"
#include "controls/qxDBGrids.h"
#include "docwindows/FinderBase.h"
#include "docwindows/Finders.h"
#include "masterdata/Lkps.h"
#include "masterdata/WarePicker.h"

#include <QPushButton>
#include <functional>

// A saved document of the kind for the customer (where the kind has one) on the date, with a
// line of each goods given; returns its Id.
inline int saveDocument(TBillOps &doc, int client, const QDate &date, const QList<int> &wares = {1})
{
    doc.New();
    fillHeader(doc);
    if (TField *f = doc.Header().DataSet()->FindField(QStringLiteral("ClientId")))
        f->setAsInteger(client);
    doc.Header().BizDateFld->setAsDateTime(QDateTime(date, QTime(0, 0)));
    if (dynamic_cast<TWareDetail *>(doc.Lines())) {
        for (int ware : wares)
            addLine(doc, ware, 2, 4);
    }
    doc.Save();
    return doc.IsOpen() ? doc.Header().IdFld->AsInteger() : 0;
}

// The Ids of the documents a result lists, in Id order.
inline QList<int> listedIds(TDataSet *ds)
{
    QList<int> ids;
    if (!ds || !ds->Active())
        return ids;
    const TBookmark where = ds->GetBookmark();
    for (ds->First(); !ds->Eof(); ds->Next())
        ids << ds->FieldByName(QStringLiteral("Id"))->AsInteger();
    if (ds->BookmarkValid(where))
        ds->GotoBookmark(where);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Runs a document's Find and plays one step against the finder it opens. The step may
// close the finder; when it does not (or a check in it failed) the finder is cancelled, so
// that a failure never leaves a modal window waiting.
inline void findWith(TBillOps &doc, const std::function<void(TFinderBaseFrm *)> &step)
{
    bool reached = false;
    ModalScript script({[&](QWidget *w) {
        reached = true;
        auto *finder = qobject_cast<TFinderBaseFrm *>(w);
        if (finder)
            step(finder);
        if (w->isVisible())
            static_cast<QDialog *>(w)->reject();
    }});
    doc.Find();
    QVERIFY2(reached, "Find opened no window");
}

// The widget of a window by its objectName; fails the test when there is none.
template<class W>
W *part(QWidget *window, const char *name)
{
    W *w = window->findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qWarning("no %s in %s", name, qPrintable(window->objectName()));
    return w;
}

class FinderFixture : public FacadeFixture
{
public:
    bool setUp()
    {
        if (!FacadeFixture::setUp())
            return false;
        InstallFinders();
        return true;
    }
    void tearDown()
    {
        TClientIdFld::setPicker(nullptr);
        TWareIdFld::setPicker(nullptr);
        TWareClassIdFld::setPicker(nullptr);
        for (auto kind : {TDocumentKind::Sale, TDocumentKind::Order, TDocumentKind::Quotation,
                          TDocumentKind::Plan, TDocumentKind::Receipt, TDocumentKind::Shldin,
                          TDocumentKind::Outlay})
            SetFinderWindow(kind, nullptr);
        TWarePickerFrm::SetWareInfoHook(nullptr);
        FacadeFixture::tearDown();
    }
};

#define FINDER_SETUP(fixture)                                                                      \
    do {                                                                                           \
        if (!(fixture).setUp())                                                                    \
            PELMAR_REQUIRE_DB(*(fixture).db);                                                      \
    } while (false)
