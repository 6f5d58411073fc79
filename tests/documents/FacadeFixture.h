#pragma once

// What the document class tests share: the documents fixture with "sa" logged in, a fixed
// workstation clock, and the seven document classes made and filled alike.

#include "DocumentsFixture.h"
#include "data/Operators.h"
#include "documents/Facade.h"

#include <QScopeGuard>

// The workstation's clock in these tests: far from the server's, so that each stamp shows
// which clock it came from.
inline const QDateTime kWorkstationNow(QDate(2001, 2, 3), QTime(10, 20, 30));

inline std::unique_ptr<TBillOps> makeDocument(const QString &kind)
{
    if (kind == "sale")
        return std::make_unique<TSaleMgr>();
    if (kind == "order")
        return std::make_unique<TOrderMgr>();
    if (kind == "quotation")
        return std::make_unique<TQuotationMgr>();
    if (kind == "plan")
        return std::make_unique<TPlanMgr>();
    if (kind == "receipt")
        return std::make_unique<TReceiptBill>();
    if (kind == "shldin")
        return std::make_unique<TShldinBill>();
    return std::make_unique<TOutlayBill>();
}

inline const QStringList kAllKinds = {"sale", "order", "quotation", "plan",
                                      "receipt", "shldin", "outlay"};
inline const QStringList kGoodsKinds = {"sale", "order", "quotation", "plan"};

inline TField *headerField(TBillOps &doc, const char *name)
{
    return doc.Header().DataSet()->FieldByName(QString::fromLatin1(name));
}

// The header fields a save of the kind needs, filled with the first master records.
inline void fillHeader(TBillOps &doc)
{
    for (const char *name : {"HouseId", "ClientId", "SalemanId", "BankId", "HandmanId", "ItemId"}) {
        if (TField *f = doc.Header().DataSet()->FindField(QString::fromLatin1(name)))
            f->setAsInteger(1);
    }
    if (TField *fund = doc.Header().DataSet()->FindField(QStringLiteral("Fund")))
        fund->setAsFloat(100);
}

// A line of the goods with a quantity (and for priced lines a price), posted.
inline void addLine(TBillOps &doc, int wareId, double qty, double price = 0)
{
    if (auto *goods = dynamic_cast<TWareDetail *>(doc.Lines())) {
        goods->AddWare(wareId, QStringLiteral("红"), QStringLiteral("钢"), QStringLiteral("A-1"));
        TDataSet *ds = goods->DataSet();
        ds->Edit();
        goods->QtyFld->setAsFloat(qty);
        if (TField *p = ds->FindField(QStringLiteral("Price")); p && price != 0)
            p->setAsFloat(price);
        ds->Post();
    } else if (auto *receipt = dynamic_cast<TReceiptDetail *>(doc.Lines())) {
        receipt->AddSale(wareId, QStringLiteral("CG-%1").arg(wareId), qty);
    }
}

// A saved document of the kind with the lines given (quantities), made by "sa"; returns its Id.
inline int saveNew(TBillOps &doc, const QList<double> &quantities = {2, 3})
{
    doc.New();
    fillHeader(doc);
    if (dynamic_cast<TWareDetail *>(doc.Lines())) {
        int ware = 1;
        for (double q : quantities)
            addLine(doc, ware++ % 2 + 1, q, 4);
    }
    doc.Save();
    return doc.IsOpen() ? doc.Header().IdFld->AsInteger() : 0;
}

// Receipt lines refer to delivery notes: one note with Id 1 for them.
inline void insertSaleNote(int id, const QString &code)
{
    gDatabase->Execute("insert into sale(Id, Code, ClientId, TypeId) values (:Id, :Code, 1, 1)",
                       {{"Id", id}, {"Code", code}});
}

// The texts the user read, without the margins the message box puts around them.
inline QStringList shown(const MessageRecorder &messages)
{
    QStringList out;
    for (const QString &text : messages.texts())
        out << text.trimmed();
    return out;
}

class FacadeFixture : public DocumentsFixture
{
public:
    bool setUp()
    {
        if (!DocumentsFixture::setUp())
            return false;
        gOperator->Clear();
        gOperator->LoginId = QStringLiteral("sa");
        gSalePriceOption = 0;
        gOrderPriceOption = 0;
        m_clock = TBillOps::SetWorkstationClock([] { return kWorkstationNow; });
        return true;
    }
    void tearDown()
    {
        TBillOps::SetWorkstationClock(m_clock);
        TBillOps::SetSaveProbe(nullptr);
        gOperator->Clear();
        DocumentsFixture::tearDown();
    }
    // Another operator with only the rights given.
    static void logInAs(const QString &login, const QList<int> &rights = {})
    {
        gOperator->Clear();
        gOperator->LoginId = login;
        gOperator->Rights = EncodeRights(rights);
    }

private:
    TBillOps::TClock m_clock;
};

#define FACADE_SETUP(fixture)                                                                      \
    do {                                                                                           \
        if (!(fixture).setUp())                                                                    \
            PELMAR_REQUIRE_DB(*(fixture).db);                                                      \
    } while (false)
