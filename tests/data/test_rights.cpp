// Rights guard the writes themselves, not only the windows that lead to them: a window
// opened some other way (or a later caller) must not get round the check.
#include "TestSupport.h"
#include "data/Database.h"
#include "data/Links.h"
#include "data/Operators.h"
#include "platform/core/Exception.h"

#include <QSqlQuery>
#include <QTest>

// Each data row runs against a new database set up by init and dropped by cleanup, so one row's
// writes and login never reach the next row.
class TestRights : public QObject
{
    Q_OBJECT

private:
    // Owned by the test object. It is made anew in init and reset in cleanup, which gives every
    // row the same two operators and the same single link.
    std::unique_ptr<TestDatabase> db;

    static QStringList linkTitles()
    {
        QStringList titles;
        // Sorted by Id, so a newly inserted link comes after the existing one. The expected lists
        // in the test depend on this order.
        QSqlQuery q = gDatabase->OpenQuery(QStringLiteral("select Title from link order by Id"));
        while (q.next())
            titles << q.value(0).toString();
        return titles;
    }

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        // Cleared before the operators are inserted, so a login left over from an earlier row
        // cannot count as the current one.
        gOperator->Clear();
        // Rights are stored as text with a comma on each side of every entry. The clerk holds
        // other rights but not 10007, while the keeper holds only 10007. The "sa" row used by one
        // data row is not inserted here; it comes with the database that TestDatabase builds.
        gDatabase->Execute(QStringLiteral("insert into operator(LoginId,Password,Rights) values "
                                          "('clerk','',:R1),('keeper','',:R2)"),
                           {{QStringLiteral("R1"), QStringLiteral(",10000,,100,")},
                            {QStringLiteral("R2"), QStringLiteral(",10007,")}});
        gDatabase->Execute(QStringLiteral("insert into link(GroupId,Title,lpFile,lpParameters,"
                                          "Note) values (0,'旧','IEXPLORE.EXE','http://a','')"));
    }
    void cleanup()
    {
        gOperator->Clear();
        db.reset();
    }

    void linkWritesNeedToolsSetup_data()
    {
        QTest::addColumn<QString>("loginId");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("right 10007") << "keeper" << true;
        QTest::newRow("sa") << "sa" << true;
        QTest::newRow("other rights only") << "clerk" << false;
        QTest::newRow("nobody logged in") << "" << false;
    }
    void linkWritesNeedToolsSetup()
    {
        QFETCH(QString, loginId);
        QFETCH(bool, allowed);
        // An empty loginId loads nobody, so after the Clear in init no operator is logged in.
        if (!loginId.isEmpty())
            QVERIFY(gOperator->Load(loginId));
        TLink existing;
        QVERIFY(existing.Load(TLinkSet().Links().first().Id));
        MessageRecorder rec;
        const QString refused
                = QStringLiteral("\r\n对不起,您没有该功能的操作权限,请与管理员联系(10007).\t");

        TLink added;
        added.Title = QStringLiteral("新");
        added.lpFile = QStringLiteral("IEXPLORE.EXE");
        existing.Title = QStringLiteral("改");
        // The three writes run in this order against the same rows, so each entry of after holds
        // the titles left by that write and all earlier ones. The insert adds the new title after
        // the old one, the update renames the old one, and the remove leaves only the inserted
        // one.
        const std::function<void()> writes[]
                = {[&] { added.Insert(); }, [&] { existing.Update(); }, [&] { existing.Remove(); }};
        const QStringList after[] = {{"旧", "新"}, {"改", "新"}, {"新"}};
        for (int i = 0; i < 3; ++i) {
            if (allowed) {
                writes[i]();
                QCOMPARE(linkTitles(), after[i]);
            } else {
                // When refused, every write must throw EAbort and leave the table exactly as init
                // made it, the insert included.
                QVERIFY_THROWS_EXCEPTION(EAbort, writes[i]());
                QCOMPARE(linkTitles(), QStringList {QStringLiteral("旧")});
            }
        }
        // One refusal message is recorded for each refused write, three in all. An allowed run
        // records none.
        QCOMPARE(rec.texts(), allowed ? QStringList() : QStringList(3, refused));
    }
};

QTEST_MAIN(TestRights)
#include "test_rights.moc"
