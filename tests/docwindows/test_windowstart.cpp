// A document window that has nothing to show and may not start a new document is not made:
// the operator hears why once, and nothing of the half-made window outlives its document.

#include "DocWindowsFixture.h"
#include "docwindows/OrderBill.h"
#include "docwindows/OutlayEditor.h"
#include "docwindows/PlanBill.h"
#include "docwindows/QuotationBill.h"
#include "docwindows/ReceiptBill.h"
#include "docwindows/ShldEditor.h"

#include <functional>

using WindowMaker = std::function<QWidget *()>;
Q_DECLARE_METATYPE(WindowMaker)

class TestWindowStart : public QObject
{
    Q_OBJECT

private:
    DocWindowsFixture f;

private Q_SLOTS:
    void init() { DOCWINDOWS_SETUP(f); }
    void cleanup() { f.tearDown(); }

    void noDocumentAndNoRight_data()
    {
        QTest::addColumn<WindowMaker>("make");
        QTest::newRow("delivery note") << WindowMaker([] { return new TSaleBillFrm; });
        QTest::newRow("order") << WindowMaker([] { return new TOrderBillFrm; });
        QTest::newRow("quotation") << WindowMaker([] { return new TQuotationBillFrm; });
        QTest::newRow("plan") << WindowMaker([] { return new TPlanBillFrm; });
        QTest::newRow("receipt") << WindowMaker([] { return new TReceiptBillFrm; });
        QTest::newRow("other receivable") << WindowMaker([] { return new TShldinEditorFrm; });
        QTest::newRow("expense") << WindowMaker([] { return new TOutlayEditorFrm; });
    }
    void noDocumentAndNoRight()
    {
        QFETCH(WindowMaker, make);
        FacadeFixture::logInAs(QStringLiteral("lisi"), {});
        MessageRecorder messages;
        QVERIFY_THROWS_EXCEPTION(EAbort, make());
        QCOMPARE(messages.count(), 1);
        QVERIFY2(shown(messages).first().startsWith("对不起,您没有该功能的操作权限"),
                 qPrintable(shown(messages).first()));
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // The program goes on: a window that may start does so afterwards.
        FacadeFixture::logInAs(QStringLiteral("sa"), {});
        QWidget *w = make();
        f.keep(w);
        QVERIFY(w->isWindow());
    }
};

QTEST_MAIN(TestWindowStart)
#include "test_windowstart.moc"
