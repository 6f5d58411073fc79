#include "TestSupport.h"
#include "data/RecordSet.h"
#include "data/qxProj.h"
#include "gen/FirmGenerator.h"
#include "masterdata/Objs.h"

#include <QCryptographicHash>
#include <QSqlRecord>
#include <QtTest>

namespace {

int rows(const QString &table)
{
    return gDatabase->Scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

// Every value of the statement's rows, as one digest.
QByteArray digest(const QString &sql)
{
    QSqlQuery q(gDatabase->connection());
    if (!q.exec(sql))
        return q.lastError().text().toUtf8();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    while (q.next()) {
        for (int c = 0; c < q.record().count(); ++c)
            hash.addData(q.value(c).toString().toUtf8() + '|');
    }
    return hash.result();
}

QByteArray firmDigest()
{
    return digest(QStringLiteral("select * from wareclass order by Code"))
            + digest(QStringLiteral("select * from Ware order by Id"))
            + digest(QStringLiteral("select * from Client order by Id"))
            + digest(QStringLiteral("select Id, Code, BizDate, ClientId, TotalFund from sale "
                                    "order by Id"));
}

template<class Set>
void dropGlobal(Set *&set)
{
    delete set;
    set = nullptr;
}

benchgen::FirmSize tinyFirm()
{
    benchgen::FirmSize size;
    size.goods = 300;
    size.wareClasses = 40;
    size.customers = 50;
    size.employees = 5;
    size.departments = 3;
    size.deliveryNotes = 60;
    size.years = 2;
    return size;
}

} // namespace

class TestGenFirm : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> db;

    bool generate(const benchgen::FirmSize &size, quint32 seed = 1, QString *error = nullptr)
    {
        benchgen::FirmGenerator generator(gDatabase->connection(), seed);
        return generator.generate(size, error);
    }

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
    }
    void cleanup()
    {
        // The goods set's class fields load the classes of the database of their time.
        dropGlobal(gWareClassSet);
        dropGlobal(gBankSet);
        gQuerySet->DataSet()->Close();
        db.reset();
    }

    // Firms of several shapes are written in full, and the tree keeps the coding rule: a
    // child's code is its parent's and two digits, siblings numbered from 00 without a gap,
    // three levels at most; every goods item sits in an existing class without children.
    void writesTheTreeAndTheRows_data()
    {
        QTest::addColumn<int>("classes");
        QTest::addColumn<int>("goods");
        QTest::addColumn<int>("customers");
        QTest::addColumn<int>("notes");
        QTest::newRow("one class") << 1 << 20 << 3 << 0;
        QTest::newRow("two levels") << 5 << 50 << 10 << 5;
        QTest::newRow("three levels") << 130 << 2000 << 300 << 200;
        QTest::newRow("no classes, no goods") << 0 << 0 << 10 << 10;
    }
    void writesTheTreeAndTheRows()
    {
        QFETCH(int, classes);
        QFETCH(int, goods);
        QFETCH(int, customers);
        QFETCH(int, notes);
        benchgen::FirmSize size = tinyFirm();
        size.wareClasses = classes;
        size.goods = goods;
        size.customers = customers;
        size.deliveryNotes = notes;
        QString error;
        QVERIFY2(generate(size, 7, &error), qPrintable(error));

        QCOMPARE(rows("wareclass"), classes);
        QCOMPARE(rows("Ware"), goods);
        QCOMPARE(rows("Client"), customers);
        QCOMPARE(rows("employee"), size.employees);
        QCOMPARE(rows("warehouse"), size.departments);
        QCOMPARE(rows("sale"), goods > 0 ? notes : 0);

        QStringList codes;
        QSqlQuery q(gDatabase->connection());
        QVERIFY(q.exec("select Code from wareclass order by Code"));
        while (q.next())
            codes << q.value(0).toString();
        QHash<QString, int> children;
        for (const QString &code : codes) {
            QVERIFY2(code.size() == 2 || code.size() == 4 || code.size() == 6, qPrintable(code));
            const QString parent = code.left(code.size() - 2);
            QVERIFY2(parent.isEmpty() || codes.contains(parent), qPrintable(code));
            QCOMPARE(code.right(2).toInt(), children[parent]++);
        }
        if (classes > 0) {
            QCOMPARE(rows("Ware where ClassId not in (select Code from wareclass)"), 0);
            QCOMPARE(rows("Ware w where exists (select 1 from wareclass c where c.Code like "
                          "w.ClassId || '__')"),
                     0);
        }
    }

    // The same seed writes the same firm on a fresh database; another seed another one.
    void sameSeedSameFirm()
    {
        QVERIFY(generate(tinyFirm(), 11));
        const QByteArray first = firmDigest();
        db.reset(); // the old database lets go of the connection before the new one takes it
        db = std::make_unique<TestDatabase>();
        QVERIFY(db->ok());
        QVERIFY(generate(tinyFirm(), 11));
        QCOMPARE(firmDigest(), first);
        db.reset(); // the old database lets go of the connection before the new one takes it
        db = std::make_unique<TestDatabase>();
        QVERIFY(db->ok());
        QVERIFY(generate(tinyFirm(), 12));
        QVERIFY(firmDigest() != first);
    }

    // A firm written over one that is there fails on its keys and writes nothing.
    void failureWritesNothing()
    {
        QVERIFY(generate(tinyFirm(), 1));
        const QByteArray before = firmDigest();
        benchgen::FirmSize more = tinyFirm();
        more.goods = 1000;
        QString error;
        QVERIFY(!generate(more, 2, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(rows("Ware"), tinyFirm().goods);
        QCOMPARE(firmDigest(), before);
    }

    // Delivery notes: one number per note in the "CG" + yymm + four digits form, numbered
    // from 0001 in each month, inside the years asked for, each total the sum of its lines.
    void deliveryNotesHoldTogether()
    {
        QVERIFY(generate(tinyFirm(), 3));
        QCOMPARE(rows("sale"), 60);
        QVERIFY(rows("saledl") >= 60);
        QSqlQuery q(gDatabase->connection());
        QVERIFY(q.exec("select Code, BizDate from sale order by Id"));
        QSet<QString> seen;
        QHash<QString, int> lastOfMonth;
        while (q.next()) {
            const QString code = q.value(0).toString();
            const QDate date = q.value(1).toDate();
            QCOMPARE(code.size(), 10);
            QCOMPARE(code.left(6), QStringLiteral("CG") + date.toString("yyMM"));
            QCOMPARE(code.mid(6).toInt(), ++lastOfMonth[code.left(6)]);
            QVERIFY(!seen.contains(code));
            seen.insert(code);
            QVERIFY2(date.year() == 2023 || date.year() == 2024, qPrintable(code));
        }
        QCOMPARE(rows("sale s where abs(s.TotalFund - (select sum(Fund) from saledl d "
                      "where d.MastId = s.Id)) > 0.005"),
                 0);
    }

    // Money documents come after everything else, so a seed's firm stays the same with them.
    // A receipt line settles a note of the receipt's customer by its number, never more than
    // the note, and the receipt's totals are its lines'; every number is "FK", "YF" or "FY" +
    // yymm + four digits, once.
    void moneyDocumentsHoldTogether()
    {
        QVERIFY(generate(tinyFirm(), 5));
        const QByteArray without = firmDigest();
        db.reset(); // the old database lets go of the connection before the new one takes it
        db = std::make_unique<TestDatabase>();
        QVERIFY(db->ok());
        benchgen::FirmSize size = tinyFirm();
        size.receipts = 80;
        size.otherReceivables = 20;
        size.expenses = 20;
        QVERIFY(generate(size, 5));
        QCOMPARE(firmDigest(), without);
        QCOMPARE(rows("receipt"), 80);
        QCOMPARE(rows("shouldin"), 20);
        QCOMPARE(rows("outlay"), 20);
        QVERIFY(rows("receiptdl") > 0);
        QVERIFY(rows("receipt where Prefund > 0") > 0);
        QVERIFY(rows("receipt where DisFund > 0") > 0);
        QCOMPARE(rows("receiptdl d, receipt r, sale s where d.MastId=r.Id and d.SaleId=s.Id "
                      "and (d.SaleCode<>s.Code or r.ClientId<>s.ClientId "
                      "or d.dlPayFund+d.dlDisFund > s.TotalFund+0.005)"),
                 0);
        QCOMPARE(rows("receipt r where exists (select 1 from receiptdl d where d.MastId=r.Id) "
                      "and abs(r.PayFund+r.DisFund-(select sum(dlPayFund+dlDisFund) "
                      "from receiptdl d where d.MastId=r.Id)) > 0.005"),
                 0);
        for (const char *table : {"receipt", "shouldin", "outlay"}) {
            QSqlQuery q(gDatabase->connection());
            QVERIFY(q.exec(QStringLiteral("select Code, BizDate from %1").arg(QLatin1String(table))));
            QSet<QString> seen;
            while (q.next()) {
                const QString code = q.value(0).toString();
                QCOMPARE(code.size(), 10);
                QCOMPARE(code.mid(2, 4), q.value(1).toDate().toString("yyMM"));
                QVERIFY(!seen.contains(code));
                seen.insert(code);
            }
        }
    }

    // The master-data sets open on the firm: every row, the goods with their class paths,
    // and a class filter keeps the class's branch.
    void setsOpenOnTheFirm()
    {
        const benchgen::FirmSize size = tinyFirm();
        benchgen::FirmGenerator generator(gDatabase->connection(), 5);
        QVERIFY(generator.generate(size));
        gWareLabels.Load();

        TWareSet wares;
        wares.Open();
        QCOMPARE(wares.DataSet()->RecordCount(), size.goods);
        QVERIFY(wares.ClassIdFld->PathFld->AsString().startsWith(QStringLiteral("\\\\")));
        QVERIFY(!wares.NameFld->AsString().isEmpty());
        QVERIFY(!wares.LookIdFld->AsString().isEmpty());

        const QString second = generator.secondLevelCodes().constLast();
        wares.setClassId(second);
        QCOMPARE(wares.DataSet()->RecordCount(),
                 rows(QStringLiteral("Ware where ClassId like '%1%'").arg(second)));
        wares.setClassId(QString());
        wares.setWareName(QStringLiteral("钢"));
        QCOMPARE(wares.DataSet()->RecordCount(), rows("Ware where Name like '%钢%'"));

        TClientSet clients;
        clients.Open();
        QCOMPARE(clients.DataSet()->RecordCount(), size.customers);
        TEmployeeSet employees;
        employees.Open();
        QCOMPARE(employees.DataSet()->RecordCount(), size.employees);
        THouseSet houses;
        houses.Open();
        QCOMPARE(houses.DataSet()->RecordCount(), size.departments);
        TUnitSet units;
        units.Open();
        QCOMPARE(units.DataSet()->RecordCount(), size.units);
        QCOMPARE(GetBankSet()->DataSet()->RecordCount(), size.accounts);
        GetWareClassSet()->Load();
        QCOMPARE(GetWareClassSet()->DataSet()->RecordCount(), size.wareClasses);
    }
};

QTEST_MAIN(TestGenFirm)
#include "test_genfirm.moc"
