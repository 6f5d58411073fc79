// Texts the user types reach the database as they are, through every writer of the
// data layer: a quote, a statement tail, a parameter name or a wildcard inside a value
// must be stored and read back unchanged, and must never change what a statement does.
#include "TestSupport.h"
#include "data/Database.h"
#include "data/Links.h"
#include "data/Operators.h"
#include "data/qxProj.h"
#include "platform/dataset/DataSet.h"

#include <QSqlQuery>
#include <QTest>

class TestBoundValues : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> db;

    static int count(const QString &sql)
    {
        QSqlQuery q = gDatabase->OpenQuery(sql);
        return q.next() ? q.value(0).toInt() : -1;
    }

private Q_SLOTS:
    void initTestCase() { PasswordHash::setIterations(1000); }
    void init()
    {
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        gOperator->Clear();
        gKeyValues->DataSet()->Close();
        gPickListSet->DataSet()->Close();
        *gCompany = TCompany();
    }
    void cleanup()
    {
        gOperator->Clear();
        gKeyValues->DataSet()->Close();
        gPickListSet->DataSet()->Close();
        *gCompany = TCompany();
        db.reset();
    }

    void storedAsTyped_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << QStringLiteral("O'Neil 五金");
        QTest::newRow("two quotes") << QStringLiteral("''");
        QTest::newRow("statement tail") << QStringLiteral("x');delete from t;--");
        QTest::newRow("comment") << QStringLiteral("a' --");
        QTest::newRow("parameter name") << QStringLiteral(":LoginId");
        QTest::newRow("positional marks") << QStringLiteral("? $1");
        QTest::newRow("wildcards") << QStringLiteral("100%_[x]");
        QTest::newRow("backslash") << QStringLiteral("C:\\temp\\'");
        QTest::newRow("semicolon and Chinese") << QStringLiteral("澄川;销售");
    }
    void storedAsTyped()
    {
        QFETCH(QString, value);
        QVERIFY(value.size() <= 20); // the narrowest column used, operator.LoginId
        const int operatorsBefore = count(QStringLiteral("select count(*) from operator"));

        // Operators: the login id is a key, the other texts are plain columns.
        gOperator->Load(QStringLiteral("sa"));
        TOperatorSet set;
        set.AddOperator(value, value, QStringLiteral(",12,"), value, value, value);
        TOperator added;
        QVERIFY(added.Load(value));
        QCOMPARE(added.LoginId, value);
        QCOMPARE(added.Name, value);
        QCOMPARE(added.Contact, value);
        QCOMPARE(added.Note, value);
        QVERIFY(added.CheckPassword(value));
        QVERIFY(!added.CheckPassword(QStringLiteral("x")));
        set.UpdateOperator(value, std::nullopt, QStringLiteral(",10,"), value + value, value,
                           value);
        QVERIFY(added.Load(value));
        QCOMPARE(added.Note, value + value);
        QCOMPARE(count(QStringLiteral("select count(*) from operator")), operatorsBefore + 1);

        // Settings and option lists.
        gKeyValues->SetStr(SettingKey::WareLabelFirst, value);
        gKeyValues->DataSet()->Close();
        QCOMPARE(gKeyValues->GetStr(SettingKey::WareLabelFirst), value);
        gPickListSet->SetCount(1);
        gPickListSet->SetList(0, value);
        gPickListSet->SaveAll();
        gPickListSet->EnsureOpen(true);
        QCOMPARE(gPickListSet->GetList(0), value);

        // The company profile, inserted then updated.
        gCompany->CompanyName = value;
        gCompany->Profile = value;
        gCompany->Save();
        gCompany->Manager = value;
        gCompany->Save();
        TCompany company;
        company.Load();
        QCOMPARE(company.CompanyName, value);
        QCOMPARE(company.Manager, value);
        QCOMPARE(company.Profile, value);

        // A link of the tools menu.
        TLink link;
        link.Title = value;
        link.lpFile = value;
        link.lpParameters = value;
        link.Note = value;
        link.Insert();
        const QList<TLink> links = TLinkSet().Links();
        QCOMPARE(links.size(), 1);
        TLink stored;
        QVERIFY(stored.Load(links.first().Id));
        QCOMPARE(stored.Title, value);
        QCOMPARE(stored.lpParameters, value);
        stored.Note = value + value;
        stored.Update();
        QVERIFY(link.Load(stored.Id));
        QCOMPARE(link.Note, value + value);

        // Deleting by a value deletes that row only.
        set.DeleteOperator(value);
        QVERIFY(!TOperator().Load(value));
        QCOMPARE(count(QStringLiteral("select count(*) from operator")), operatorsBefore);
        QVERIFY(TOperator().Load(QStringLiteral("sa")));
    }
};

QTEST_MAIN(TestBoundValues)
#include "test_bound_values.moc"
