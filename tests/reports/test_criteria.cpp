// Criteria sets and the rows each view returns for them.

#include "ReportFixture.h"

namespace {

// Writes "Field=value;Field=value" into a criteria record, as bound controls would.
void apply(TWhereSet &where, const QString &criteria)
{
    // The criteria text must be "Field=value" pairs joined by ';'. An empty string splits into no
    // pairs with SkipEmptyParts, so the record keeps its fresh state; the "none" rows rely on
    // this.
    TDataSet *ds = where.DataSet();
    for (const QString &pair : criteria.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // The value goes in as text and setAsVariant converts it for the field. For
        // "BeginDate=2024-02-01", eq is 9, so left(9) gives "BeginDate" and mid(10) gives
        // "2024-02-01".
        ds->FieldByName(pair.left(eq))->setAsVariant(pair.mid(eq + 1));
    }
}

} // namespace

// QTest runs the private slots in order. Each data-driven test reads its rows from the slot of the
// same name with the "_data" suffix.
class TestCriteria : public QObject
{
    Q_OBJECT

private:
    // Set up once in initTestCase and torn down in cleanupTestCase, so every case reads the same
    // rows.
    ReportFixture fx;

private Q_SLOTS:
    // Nothing here writes: one firm serves every case.
    void initTestCase() { REPORT_SETUP(fx); }
    // Pairs with initTestCase: it runs once, after the last case.
    void cleanupTestCase() { fx.tearDown(); }

    // A report prints its criteria beside its result as "caption: value" lines: every field
    // that prints has a Chinese caption, none an internal name.
    void criteriaPrintInChinese()
    {
        TSaleWhere sale;
        TOrderWhere order;
        TPlanWhere plan;
        TQuotationWhere quotation;
        TShldinWhere shldin;
        // Five criteria kinds are walked through the shared TWhereSet base, so a kind added here
        // is checked with no further code.
        for (TWhereSet *where : std::initializer_list<TWhereSet *>{&sale, &order, &plan,
                                                                   &quotation, &shldin}) {
            for (TField *f : where->DataSet()->Fields()) {
                // Hidden fields never print, so their labels may stay internal.
                if (!f->Visible())
                    continue;
                const QString label = f->DisplayLabel();
                // Only ASCII letters count as Latin. Digits, punctuation and CJK text pass, so
                // "日期2" passes but "Code" fails.
                const bool latin = std::any_of(label.begin(), label.end(), [](QChar c) {
                    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
                });
                // The failure message names the field and its label, showing which caption to
                // change.
                QVERIFY2(!latin, qPrintable(f->FieldName() + QLatin1String(": ") + label));
            }
        }
    }

    // The delivery views share their criteria: each lists the notes with a matching line.
    // Text criteria match literally and without regard to case; a goods class takes in its
    // descendants; the note without lines is never listed.
    void saleViews_data()
    {
        // The criteria column uses apply's "Field=value;..." format. The notes column is the
        // comma-joined Code list, in result order, that every delivery view must return.
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QString>("notes");
        // S4 is absent even with no criteria at all.
        QTest::newRow("none") << "" << "S1,S2,S3,S5";
        QTest::newRow("begin date") << "BeginDate=2024-02-01" << "S2,S3";
        QTest::newRow("end date is inclusive") << "EndDate=2024-01-25" << "S1,S5";
        QTest::newRow("customer") << "ClientId=1" << "S1,S3,S5";
        // A customer key of 0 gives the same notes as the "none" row, so 0 counts as unset rather
        // than as a customer.
        QTest::newRow("customer 0 adds nothing") << "ClientId=0" << "S1,S2,S3,S5";
        QTest::newRow("department") << "HouseId=2" << "S2";
        QTest::newRow("salesman") << "SalemanId=2" << "S2";
        QTest::newRow("type") << "TypeId=2" << "S2";
        QTest::newRow("goods") << "WareId=2" << "S1";
        // Class 01 matches three notes, yet its descendant 010503 matches only S1.
        QTest::newRow("class with descendants") << "ClassId=01" << "S1,S2,S5";
        QTest::newRow("leaf class") << "ClassId=010503" << "S1";
        QTest::newRow("other class") << "ClassId=02" << "S3";
        // Lower-case "a-0" matches, and it is only part of a goods number.
        QTest::newRow("goods number, case ignored") << "WareCodeX=a-0" << "S1,S2,S5";
        QTest::newRow("search code") << "WareLookIdX=md" << "S1,S2,S5";
        // In SQL LIKE, '%' and '_' are wildcards that would match any name. Here '%' must find
        // only the note whose name holds the sign, and '_' must find nothing.
        QTest::newRow("percent is literal") << "WareNameX=%" << "S1";
        QTest::newRow("underscore is literal") << "WareNameX=_" << "";
        // A single quote inside the value must not break the query. It also matches regardless of
        // case.
        QTest::newRow("quote") << "WareNameX=o'neil" << "S3";
        // Criteria combine: both must hold, so the result stays within the customer row's
        // S1,S3,S5.
        QTest::newRow("customer and goods") << "ClientId=1;WareId=1" << "S1,S5";
        // S1 lies under 0105 (its class 010503 matches alone), so only the begin date drops it.
        QTest::newRow("period and class") << "BeginDate=2024-01-11;ClassId=0105" << "S2,S5";
    }
    void saleViews()
    {
        QFETCH(QString, criteria);
        QFETCH(QString, notes);
        TSaleWhere where;
        apply(where, criteria);
        TSaleBillSums sums;
        sums.Query(&where);
        // Each of the three views must return the same note list. A mismatch fails at that view's
        // own comparison.
        QCOMPARE(ReportFixture::values(sums.GetDataSet(), "Code"), notes);
        TSaleDetails details;
        details.Query(&where);
        QCOMPARE(ReportFixture::values(details.GetDataSet(), "Code"), notes);
        TSaleGathering gathering;
        gathering.Query(&where);
        QCOMPARE(ReportFixture::values(gathering.GetDataSet(), "Code"), notes);
    }

    // The order list and the execution details share their criteria, the paper number too: the
    // order finder offers "单号", and a box that changed nothing would mislead.
    void orderViews_data()
    {
        // Bills are order codes from the order list. Lines are OrderdlId values from the execution
        // details.
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QString>("bills");
        QTest::addColumn<QString>("lines");
        QTest::newRow("none") << "" << "O1,O2,O3" << "1,2,3,4,5";
        QTest::newRow("begin date") << "BeginDate=2024-01-20" << "O2,O3" << "3,4,5";
        QTest::newRow("end date") << "EndDate=2024-01-19" << "O1" << "1,2";
        QTest::newRow("customer") << "ClientId=2" << "O3" << "4,5";
        QTest::newRow("department") << "HouseId=1" << "O1,O2" << "1,2,3";
        QTest::newRow("salesman") << "SalemanId=2" << "O3" << "4,5";
        QTest::newRow("goods") << "WareId=2" << "O1" << "2";
        // The due date matches orders due on that day itself.
        QTest::newRow("due date is inclusive") << "TimeLimit=2024-02-01" << "O1" << "1,2";
        QTest::newRow("type") << "TypeId=2" << "O3" << "4,5";
        QTest::newRow("class") << "ClassId=010503" << "O1" << "2";
        QTest::newRow("goods number") << "WareCodeX=b-0" << "O1" << "2";
        QTest::newRow("search code") << "WareLookIdX=ls" << "O3" << "4";
        QTest::newRow("name") << "WareNameX=马达" << "O1,O2,O3" << "1,3,5";
        QTest::newRow("paper number with a quote") << "UserCode=po'8" << "O2" << "3";
    }
    void orderViews()
    {
        QFETCH(QString, criteria);
        QFETCH(QString, bills);
        QFETCH(QString, lines);
        TOrderWhere where;
        apply(where, criteria);
        TOrderBillSums sums;
        sums.Query(&where);
        QCOMPARE(ReportFixture::values(sums.GetDataSet(), "Code"), bills);
        TOrderProgress progress;
        progress.Query(&where);
        // Execution details have one row per order line, so they are checked by line key rather
        // than by code.
        QCOMPARE(ReportFixture::values(progress.GetDataSet(), "OrderdlId"), lines);
    }

    // The line report filters lines (goods key, department, goods); the list filters headers
    // (document number) and keeps a header when one of its lines has the goods asked for.
    void quotationReports_data()
    {
        // Lines holds the detail report's codes and headers holds the list's codes. The two differ
        // where a criterion applies to only one report.
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("headers");
        QTest::newRow("none") << "" << "Q1,Q2" << "Q1,Q2";
        QTest::newRow("begin date") << "BeginDate=2024-02-01" << "Q2" << "Q2";
        QTest::newRow("end date") << "EndDate=2024-01-03" << "Q1" << "Q1";
        QTest::newRow("customer") << "ClientId=1" << "Q1" << "Q1";
        QTest::newRow("quoting person") << "SalemanId=2" << "Q2" << "Q2";
        QTest::newRow("department: lines only") << "HouseId=1" << "Q1" << "Q1,Q2";
        QTest::newRow("goods: lines only") << "WareId=3" << "Q2" << "Q1,Q2";
        // Lower-case "q1" finds Q1 in the list, while the detail report ignores the document
        // number.
        QTest::newRow("document number: list only") << "Code=q1" << "Q1,Q2" << "Q1";
        QTest::newRow("paper number") << "BillCode=qb-2" << "Q2" << "Q2";
        QTest::newRow("remark, percent literal") << "Note=50%" << "Q1" << "Q1";
        // A lone '%' taken literally still finds Q1, whose remark contains one.
        QTest::newRow("remark, lone percent") << "Note=%" << "Q1" << "Q1";
        QTest::newRow("goods number") << "WareCodeX=b-02" << "Q1" << "Q1";
        QTest::newRow("search code") << "WareLookIdX=LS" << "Q2" << "Q2";
        QTest::newRow("name with a quote") << "WareNameX=O'Neil" << "Q2" << "Q2";
        QTest::newRow("class") << "ClassId=01" << "Q1" << "Q1";
        // When nothing matches, both expected lists are empty strings.
        QTest::newRow("nothing matches") << "WareNameX=无此货" << "" << "";
    }
    void quotationReports()
    {
        QFETCH(QString, criteria);
        QFETCH(QString, lines);
        QFETCH(QString, headers);
        TQuotationWhere where;
        apply(where, criteria);
        // Both reports answer through the interface a window keeps.
        TQuotationDtlsReport details;
        TQuotationListReport list;
        // Each Query goes through the IQuotationReport pointer. Results are read from the concrete
        // objects, DataSet() for the details and GetDataSet() for the list.
        IQuotationReport *chosen = &details;
        chosen->Query(&where);
        QCOMPARE(ReportFixture::values(details.DataSet(), "Code"), lines);
        chosen = &list;
        chosen->Query(&where);
        QCOMPARE(ReportFixture::values(list.GetDataSet(), "Code"), headers);
    }

    void planList_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QString>("plans");
        QTest::newRow("none") << "" << "P1,P2";
        QTest::newRow("begin date") << "BeginDate=2024-01-02" << "P2";
        QTest::newRow("end date") << "EndDate=2024-01-01" << "P1";
        QTest::newRow("department") << "HouseId=2" << "P2";
        // Document numbers match regardless of case.
        QTest::newRow("document number") << "Code=p2" << "P2";
        // The quote inside the batch number must reach the query intact.
        QTest::newRow("batch number with a quote") << "BatchNo=b'2" << "P2";
        // Plan criteria use field names without the X suffix that the sale and order sets use.
        QTest::newRow("goods name") << "WareName=马达" << "P1";
        QTest::newRow("search code") << "WareLookId=ls" << "P2";
        QTest::newRow("goods number") << "WareCode=a-01" << "P1";
        // The header list of plans has no class criterion.
        QTest::newRow("class is not a list criterion") << "ClassId=02" << "P1,P2";
    }
    void planList()
    {
        QFETCH(QString, criteria);
        QFETCH(QString, plans);
        TPlanWhere where;
        apply(where, criteria);
        TPlanListReport list;
        list.Query(&where);
        // Only the list report is tested for plans.
        QCOMPARE(ReportFixture::values(list.GetDataSet(), "Code"), plans);
    }

    // The header lists are the documents' own header sets: captions and looked-up names, not
    // raw columns, reach the finder's grid.
    void headerListsShowCaptionsAndNames()
    {
        TQuotationWhere quotationWhere;
        // The query leaves Q1 as the current record, so the name read below belongs to its
        // customer.
        apply(quotationWhere, "Code=q1");
        TQuotationListReport quotations;
        quotations.Query(&quotationWhere);
        QCOMPARE(quotations.ReportSet->CodeFld->DisplayLabel(), QStringLiteral("编号"));
        // The customer's name, not its key, must come through the key field's name lookup.
        QCOMPARE(quotations.ReportSet->ClientIdFld->NameFld->AsString(), QStringLiteral("华强公司"));
        TPlanWhere planWhere;
        // HouseId=2 selects P2 alone (as in planList), so the department name is P2's.
        apply(planWhere, "HouseId=2");
        TPlanListReport plans;
        plans.Query(&planWhere);
        QCOMPARE(plans.PlanSet->BizDateFld->DisplayLabel(), QStringLiteral("日期"));
        QCOMPARE(plans.PlanSet->HouseIdFld->NameFld->AsString(), QStringLiteral("二部"));
    }

    void listWithoutCriteriaDoesNothing()
    {
        TQuotationListReport quotations;
        // Given no criteria set, the quotation and plan lists stay closed rather than listing
        // everything.
        quotations.Query(nullptr);
        QVERIFY(!quotations.GetDataSet()->Active());
        TPlanListReport plans;
        plans.Query(nullptr);
        QVERIFY(!plans.GetDataSet()->Active());
        // The order list takes every order without one.
        TOrderBillSums orders;
        orders.Query(nullptr);
        QCOMPARE(ReportFixture::values(orders.GetDataSet(), "Code"), QStringLiteral("O1,O2,O3"));
    }

    // Clear empties every criterion, but the plan criteria keep their goods class and the
    // order criteria leave "未完成" unticked rather than empty.
    void clear_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("sale") << "sale" << QStringList{};
        // UnFinished is checked by name for every kind at the UnFinished branch, ahead of the kept
        // list.
        QTest::newRow("order") << "order" << QStringList{"UnFinished"};
        QTest::newRow("plan") << "plan" << QStringList{"ClassId"};
        QTest::newRow("quotation") << "quotation" << QStringList{};
    }
    void clear()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, kept);
        // Held through the base so the filling and checking loops serve every kind. Any kind that
        // is not sale, order or plan builds a quotation set.
        std::unique_ptr<TWhereSet> where;
        if (kind == "sale")
            where = std::make_unique<TSaleWhere>();
        else if (kind == "order")
            where = std::make_unique<TOrderWhere>();
        else if (kind == "plan")
            where = std::make_unique<TPlanWhere>();
        else
            where = std::make_unique<TQuotationWhere>();
        TDataSet *ds = where->DataSet();
        // A fresh criteria record starts in Insert state, and Clear must leave it there.
        QCOMPARE(ds->State(), TDataSetState::Insert);
        for (TField *f : ds->Fields()) {
            // Only data fields are filled and checked. Fields of other kinds are skipped, since
            // their values are not set directly.
            if (f->FieldKind() != TFieldKind::Data)
                continue;
            switch (f->DataType()) {
            // Each data field gets a non-null value of its type. Strings get "01", so a kept
            // string such as the plan's ClassId can be recognised afterwards.
            case TFieldType::DateTime:
                f->setAsVariant(QStringLiteral("2024-01-01"));
                break;
            case TFieldType::Boolean:
                f->setAsBoolean(true);
                break;
            case TFieldType::Integer:
                f->setAsInteger(1);
                break;
            default:
                f->setAsString(QStringLiteral("01"));
            }
        }
        // Clear is called on the concrete type chosen above.
        if (kind == "sale")
            static_cast<TSaleWhere *>(where.get())->Clear();
        else if (kind == "order")
            static_cast<TOrderWhere *>(where.get())->Clear();
        else if (kind == "plan")
            static_cast<TPlanWhere *>(where.get())->Clear();
        else
            static_cast<TQuotationWhere *>(where.get())->Clear();
        QCOMPARE(ds->State(), TDataSetState::Insert);
        for (TField *f : ds->Fields()) {
            if (f->FieldKind() != TFieldKind::Data)
                continue;
            if (f->FieldName() == "UnFinished") {
                // Set true above, UnFinished must come back as false, not null.
                QVERIFY(!f->IsNull());
                QCOMPARE(f->AsBoolean(), false);
            } else if (kept.contains(f->FieldName())) {
                // Kept fields still hold the "01" written before Clear.
                QCOMPARE(f->AsString(), QStringLiteral("01"));
            } else {
                // Every other data field must be null. The message names the one that is not.
                QVERIFY2(f->IsNull(), qPrintable(f->FieldName()));
            }
        }
    }

    // A criteria set with a goods key and a class key shows both class paths.
    void classPathsOfBothKeys()
    {
        TSaleWhere where;
        where.WareIdFld->setAsInteger(3);
        where.WareClassIdFld->setAsString(QStringLiteral("0105"));
        // WareClassPath follows the goods key's class, and WareClassPathX follows the class key.
        // In each expected path, two backslashes start the text and one separates levels.
        QCOMPARE(where.DataSet()->FieldByName("WareClassPath")->AsString(),
                 QStringLiteral("\\\\五金"));
        QCOMPARE(where.DataSet()->FieldByName("WareClassPathX")->AsString(),
                 QStringLiteral("\\\\机电\\电机"));
        TOrderWhere orders;
        // A fresh order set already has UnFinished false and non-null, without calling Clear.
        QCOMPARE(orders.UnFinishedFld->AsBoolean(), false);
        QVERIFY(!orders.UnFinishedFld->IsNull());
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestCriteria)
#include "test_criteria.moc"
