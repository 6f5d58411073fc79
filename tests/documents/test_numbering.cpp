/*
 * Tests how document numbers are drawn: prefix, then the month as yyMM, then a count that is one
 * past the highest numeric count already saved in the same table and month. The count is padded to
 * four digits and grows to five past 9999. Each test gets a freshly set up fixture, and the last
 * test checks that a header draws its number only on its first save.
 */
#include "DocumentsFixture.h"

// Document numbers: per table and month, counted as numbers.
class TestNumbering : public QObject
{
    Q_OBJECT

private:
    DocumentsFixture f;

private Q_SLOTS:
    void init() { DOCUMENTS_SETUP(f); }
    void cleanup() { f.tearDown(); }

    void nextCode_data()
    {
        QTest::addColumn<QStringList>("existing"); // "table:code" rows already saved
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("expected");
        // With no saved rows the date 2006-12-05 gives "CG" + "0612" + "0001".
        QTest::newRow("first of the month") << QStringList() << "CG" << "sale" << "CG06120001";
        // The highest count wins, not the last inserted: 41 is the maximum, so the result is 42.
        QTest::newRow("after the highest")
                << QStringList{"sale:CG06120007", "sale:CG06120041", "sale:CG06120040"} << "CG"
                << "sale" << "CG06120042";
        QTest::newRow("other months do not count")
                << QStringList{"sale:CG06110099", "sale:CG07120005"} << "CG" << "sale"
                << "CG06120001";
        QTest::newRow("other tables do not count")
                << QStringList{"sale:CG06120041"} << "FK" << "receipt" << "FK06120001";
        QTest::newRow("orders and quotations share the prefix, not the count")
                << QStringList{"orderfrm:CD06120005"} << "CD" << "quotationfrm" << "CD06120001";
        QTest::newRow("orders count on their own")
                << QStringList{"orderfrm:CD06120005", "quotationfrm:CD06120011"} << "CD"
                << "orderfrm" << "CD06120006";
        // The count does not wrap: 9999 + 1 gives the five-digit 10000.
        QTest::newRow("past 9999") << QStringList{"sale:CG06129998", "sale:CG06129999"} << "CG"
                                   << "sale" << "CG061210000";
        // Counts compare as numbers, so 10000 outranks 9999 and the next is 10001.
        QTest::newRow("five digits are larger than four")
                << QStringList{"sale:CG06129999", "sale:CG061210000"} << "CG" << "sale"
                << "CG061210001";
        // Tails that are not all digits are ignored, so only 0003 counts.
        QTest::newRow("a code changed by hand takes no part")
                << QStringList{"sale:CG06120003", "sale:CG0612XYZ", "sale:CG0612-17A"} << "CG"
                << "sale" << "CG06120004";
    }
    void nextCode()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, prefix);
        QFETCH(QString, table);
        QFETCH(QString, expected);
        // Ids are unique across all rows of a case, whatever table each row goes to.
        int id = 0;
        for (const QString &row : existing) {
            const QStringList parts = row.split(':');
            // Each row is "table:code", so the table name is the text before the colon.
            f.exec(QStringLiteral("insert into %1(Id, Code) values (:Id, :Code)").arg(parts[0]),
                   {{"Id", ++id}, {"Code", parts[1]}});
        }
        // A fixed date keeps the month part at "0612" whatever today is.
        QCOMPARE(NewBillCodeOn(prefix, table, QDate(2006, 12, 5)), expected);
    }

    // Without a date the month is the database server's.
    void monthOfTheServer()
    {
        const QString month = gDatabase->ServerNow().date().toString("yyMM");
        QCOMPARE(NewBillCode("PL", "planfrm"), "PL" + month + "0001");
    }

    // A header written for the first time draws its number; a later write keeps it.
    void headerDrawsItsNumberOnce()
    {
        TPlanMaster plan;
        QVERIFY(!plan.OpenById(-1));
        plan.DataSet()->Append();
        // The hand-typed code is overwritten on the first save, which the prefix and suffix check
        // shows.
        plan.CodeFld->setAsString("随便写的");
        plan.BizDateFld->setAsDateTime(QDateTime(QDate(2024, 3, 5), QTime()));
        plan.SaveMaster();
        const QString code = plan.CodeFld->AsString();
        QVERIFY2(code.startsWith("PL") && code.endsWith("0001"), qPrintable(code));
        plan.DataSet()->Post();
        plan.NoteFld->DataSet()->Edit();
        plan.NoteFld->setAsString("改");
        plan.SaveMaster();
        // The second save keeps the drawn code and adds no row.
        QCOMPARE(f.scalar("select Code from planfrm where Id=1").toString(), code);
        QCOMPARE(f.scalar("select count(*) from planfrm").toInt(), 1);
    }
};

QTEST_MAIN(TestNumbering)
#include "test_numbering.moc"
