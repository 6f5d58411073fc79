#include "FinderFixture.h"
#include "docwindows/WareInfosDlg.h"
#include "platform/dataset/DBCtrls.h"
#include "reports/Bizlay.h"

#include <QAction>
#include <QComboBox>
#include <QtTest>

namespace {

// A saved goods document of the customer and department with a line of each goods.
int saveFor(TBillOps &doc, int client, int house, const QList<int> &wares)
{
    doc.New();
    fillHeader(doc);
    doc.Header().DataSet()->FieldByName(QStringLiteral("ClientId"))->setAsInteger(client);
    doc.Header().DataSet()->FieldByName(QStringLiteral("HouseId"))->setAsInteger(house);
    for (int ware : wares)
        addLine(doc, ware, 2, 4);
    doc.Save();
    return doc.Header().IdFld->AsInteger();
}

// The values of a column over the rows a result shows.
QList<int> columnOf(TDataSet *ds, const char *name)
{
    QList<int> values;
    if (!ds || !ds->Active())
        return values;
    for (ds->First(); !ds->Eof(); ds->Next())
        values << ds->FieldByName(QString::fromLatin1(name))->AsInteger();
    std::sort(values.begin(), values.end());
    return values;
}

// Chooses an entry of a combo box as the user does.
void choose(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

} // namespace

class TestWareInfos : public QObject
{
    Q_OBJECT

private:
    FinderFixture f;

private Q_SLOTS:
    void init()
    {
        FINDER_SETUP(f);
        // Goods 1 in a document of each customer, goods 2 in another of customer 1: for each
        // kind of information.
        TQuotationMgr quotation;
        TOrderMgr order;
        TSaleMgr sale;
        for (TBillOps *doc : std::initializer_list<TBillOps *>{&quotation, &order, &sale}) {
            saveFor(*doc, 1, 1, {1});
            saveFor(*doc, 2, 1, {1});
            saveFor(*doc, 1, 2, {2});
        }
    }
    void cleanup() { f.tearDown(); }

    // Each kind lists the goods' lines of every customer and department at first, under
    // its caption and layout, with the goods' name shown.
    void viewsListTheGoodsLines_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("layoutKey");
        QTest::newRow("quotations") << int(TWareInfosDlgFrm::Quotations) << "报价信息" << 267;
        QTest::newRow("orders") << int(TWareInfosDlgFrm::Orders) << "订单信息" << 268;
        QTest::newRow("deliveries") << int(TWareInfosDlgFrm::Deliveries) << "发货信息" << 269;
    }
    void viewsListTheGoodsLines()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(int, layoutKey);
        TWareInfosDlgFrm window;
        window.ShowWareInfos(1, kind);
        QVERIFY(window.isVisible());
        QVERIFY(!window.isModal());
        QCOMPARE(window.windowTitle(), caption);
        QCOMPARE(window.ComboBox1->currentIndex(), kind);
        QCOMPARE(window.DBGrid1->Tag(), layoutKey);
        QCOMPARE(window.DBEdit1->text(), QStringLiteral("螺丝"));
        QCOMPARE(columnOf(window.ResultSet(), "WareId"), (QList<int>{1, 1}));
        QCOMPARE(columnOf(window.ResultSet(), "ClientId"), (QList<int>{1, 2}));
    }

    // A customer and a department chosen in one view stay conditions in the next; taking the
    // customer away lists every customer's lines again.
    void keepsCustomerAndDepartmentAcrossViews()
    {
        TClientIdFld::setPicker([](int) { return std::optional<int>(2); });
        TWareInfosDlgFrm window;
        window.ShowWareInfos(1, TWareInfosDlgFrm::Orders);
        window.btnClient1->click();
        QCOMPARE(window.ClientId(), 2);
        QCOMPARE(columnOf(window.ResultSet(), "ClientId"), QList<int>{2});
        choose(window.DBLookupComboboxEh1, QStringLiteral("部门1"));
        QCOMPARE(window.HouseId(), 1);
        QCOMPARE(columnOf(window.ResultSet(), "ClientId"), QList<int>{2});

        for (int kind : {int(TWareInfosDlgFrm::Deliveries), int(TWareInfosDlgFrm::Quotations)}) {
            choose(window.ComboBox1, window.ComboBox1->itemText(kind));
            QCOMPARE(window.windowTitle(), window.ComboBox1->itemText(kind));
            QCOMPARE(window.ClientId(), 2);
            QCOMPARE(window.HouseId(), 1);
            QCOMPARE(window.DBEdit5->currentText(), QStringLiteral("客户2"));
            QCOMPARE(window.DBLookupComboboxEh1->currentText(), QStringLiteral("部门1"));
            QCOMPARE(columnOf(window.ResultSet(), "ClientId"), QList<int>{2});
        }

        window.DBEdit5->setFocus();
        QTest::keyClick(window.DBEdit5, Qt::Key_Delete);
        QCOMPARE(window.ClientId(), 0);
        QCOMPARE(columnOf(window.ResultSet(), "ClientId"), (QList<int>{1, 2}));

        // A department without lines of the goods leaves the list empty.
        choose(window.DBLookupComboboxEh1, QStringLiteral("部门2"));
        QVERIFY(window.ResultSet()->IsEmpty());
    }

    // "信息参考" of the goods picker opens the window once, for the picker's current goods,
    // and shows the next goods in the kind of information the user chose last.
    void pickerOpensAndReusesTheWindow()
    {
        TWarePickerFrm picker;
        QVERIFY(picker.Label3->isEnabled());
        picker.WareSet()->DataSet()->Locate(QStringLiteral("Id"), 1);
        picker.Label3->trigger();
        auto *window = picker.findChild<TWareInfosDlgFrm *>();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->WareId(), 1);
        QCOMPARE(window->ComboBox1->currentIndex(), int(TWareInfosDlgFrm::Quotations));
        choose(window->ComboBox1, QStringLiteral("发货信息"));

        picker.WareSet()->DataSet()->Locate(QStringLiteral("Id"), 2);
        picker.Label3->trigger();
        QCOMPARE(picker.findChildren<TWareInfosDlgFrm *>().size(), 1);
        QCOMPARE(window->WareId(), 2);
        QCOMPARE(window->windowTitle(), QStringLiteral("发货信息"));
        QCOMPARE(window->DBEdit1->text(), QStringLiteral("螺母"));
        QCOMPARE(columnOf(window->ResultSet(), "WareId"), QList<int>{2});
    }
};

QTEST_MAIN(TestWareInfos)
#include "test_wareinfos.moc"
