/*
 * Tests the operator object, its rights and its stored passwords against a real test database.
 * Each case gets a fresh TestDatabase in init() and a cleared gOperator, and cleanup() undoes both
 * in reverse order. The storedPassword and insertRow helpers read and write the operator table
 * directly, bypassing TOperator, so a case can set up plain or hashed passwords and then check
 * what was really written. The cases cover the rights table and its comma encoding,
 * HasRight/CheckRight, Load, the hash format, the move from plain to hashed passwords, and
 * TOperatorSet changes guarded by right 100001.
 */
#include "TestSupport.h"
#include "data/Database.h"
#include "data/Operators.h"
#include "platform/core/Exception.h"
#include "platform/dataset/DataSet.h"

#include <QSqlQuery>
#include <QTest>

// The operator object, rights and stored passwords on a real database.
class TestOperators : public QObject
{
    Q_OBJECT

private:
    // Made anew for every case, including every data row, and dropped in cleanup(), so no rows
    // inserted by one case reach the next.
    std::unique_ptr<TestDatabase> db;

    // The text of ShowInfo's box as the responder sees it.
    static QString info(const QString &text) { return QStringLiteral("\r\n") + text + '\t'; }

    // Reads the column straight from the table rather than through TOperator, so the cases see
    // what was written. "<no row>" marks a missing id so it cannot be mistaken for the empty
    // password the sa row holds.
    static QString storedPassword(const QString &loginId)
    {
        // LoginId is bound as a named parameter, not pasted into the SQL.
        QSqlQuery q = gDatabase->OpenQuery(
                QStringLiteral("select Password from operator where LoginId=:LoginId"),
                {{QStringLiteral("LoginId"), loginId}});
        // next() moves to the first row and is false when the id has no row.
        return q.next() ? q.value(0).toString() : QStringLiteral("<no row>");
    }
    // Writes the password exactly as given, with no hashing, so callers choose a plain or a hashed
    // starting state. Name is always 张三; Contact and Note are not set here.
    static void insertRow(const QString &loginId, const QString &password, const QString &rights)
    {
        // Uses named bind values for all four columns.
        gDatabase->Execute(QStringLiteral("insert into operator(LoginId,Password,Name,Rights) "
                                          "values(:LoginId,:Password,:Name,:Rights)"),
                           {{QStringLiteral("LoginId"), loginId},
                            {QStringLiteral("Password"), password},
                            {QStringLiteral("Name"), QStringLiteral("张三")},
                            {QStringLiteral("Rights"), rights}});
    }

private Q_SLOTS:
    // Runs once before all cases, so every hash made afterwards uses 1000 iterations, the count
    // hashFormat expects in the prefix.
    void initTestCase()
    {
        // Hashing at full strength would make every case slow; the format and the checks are
        // the same at any count.
        PasswordHash::setIterations(1000);
    }
    // Runs before each case and before each data row.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        // A login left by an earlier case (li in changesNeedTheRight, sa in addUpdateDelete) would
        // otherwise carry its rights into this one.
        gOperator->Clear();
    }
    void cleanup()
    {
        // The global operator is cleared before the database it was loaded from is dropped.
        gOperator->Clear();
        db.reset();
    }

    // The table has 38 entries with Row numbered 1 to 38 in list order. Index 30 is 100001, the
    // right the operator set demands for changes.
    void rightsTable()
    {
        const QList<TRightItem> &t = RightsTable();
        QCOMPARE(t.size(), 38);
        for (int i = 0; i < t.size(); ++i)
            QCOMPARE(t.at(i).Row, i + 1);
        QCOMPARE(t.first().Caption, QStringLiteral("部门设置"));
        QCOMPARE(t.at(3).Number, 10);
        QCOMPARE(t.at(28).Caption, QStringLiteral("数据清理"));
        QCOMPARE(t.at(30).Caption, QStringLiteral("操作员及权限管理"));
        QCOMPARE(t.at(30).Number, 100001);
        QCOMPARE(t.last().Number, 10007);
        QCOMPARE(BusinessRights().size(), 29);
        QCOMPARE(SystemRights().first().Number, 10000);
        // Collecting the numbers into a set and finding 38 proves that no right number is
        // repeated.
        QSet<int> numbers;
        for (const TRightItem &r : t)
            numbers.insert(r.Number);
        QCOMPARE(numbers.size(), 38);
    }

    // Each number is wrapped in commas and the pieces are joined. at(0) is 12 and at(3) is 10,
    // giving ",12," + ",10,".
    void encoding()
    {
        // Rows 4 and 1 in list order, not numeric order.
        QCOMPARE(EncodeRights({RightsTable().at(0).Number, RightsTable().at(3).Number}),
                 QStringLiteral(",12,,10,"));
        // An empty list gives a null string, not ",,".
        QCOMPARE(EncodeRights({}), QString());
    }

    // The rows show that rights match whole comma-delimited numbers, never substrings: ",10," does
    // not grant 100. The sa case is exact: it is case-sensitive and not trimmed.
    void hasRight_data()
    {
        QTest::addColumn<QString>("loginId");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("expected");
        QTest::newRow("held") << "li"
                              << ",10,,12," << 12 << true;
        QTest::newRow("10 does not grant 100") << "li"
                                               << ",10," << 100 << false;
        QTest::newRow("100 does not grant 10") << "li"
                                               << ",100," << 10 << false;
        QTest::newRow("10000 does not grant 100001") << "li"
                                                     << ",10000," << 100001 << false;
        QTest::newRow("no rights") << "li"
                                   << "" << 12 << false;
        QTest::newRow("sa holds all") << "sa"
                                      << "" << 100001 << true;
        QTest::newRow("SA is not sa") << "SA"
                                      << "" << 100001 << false;
        QTest::newRow("sa with blank is not sa") << "sa "
                                                 << "" << 12 << false;
    }
    // The operator is built without Load, so only LoginId and Rights take part.
    void hasRight()
    {
        QFETCH(QString, loginId);
        QFETCH(QString, rights);
        QFETCH(int, number);
        QFETCH(bool, expected);
        TOperator op;
        op.LoginId = loginId;
        op.Rights = rights;
        QCOMPARE(op.HasRight(number), expected);
    }

    // A held right returns true and shows nothing.
    void checkRight()
    {
        TOperator op;
        op.LoginId = QStringLiteral("li");
        op.Rights = QStringLiteral(",10,");
        MessageRecorder rec;
        QVERIFY(op.CheckRight(10));
        QCOMPARE(rec.count(), 0);

        // By default a missing right shows an Info box and then throws EAbort.
        QVERIFY_THROWS_EXCEPTION(EAbort, op.CheckRight(100));
        const QString msg = QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(%1).");
        QCOMPARE(rec.texts(), QStringList {info(msg.arg(100))});
        QCOMPARE(rec.messages.first().kind, MsgKind::Info);

        rec.clear();
        // ReturnFalse swaps the throw for false, but the box is still shown.
        QVERIFY(!op.CheckRight(100001, TOperator::OnRefusal::ReturnFalse));
        QCOMPARE(rec.texts(), QStringList {info(msg.arg(100001))});
    }

    // Loading fills Name and Rights from the row inserted above.
    void load()
    {
        insertRow(QStringLiteral("li"), PasswordHash::hash(QStringLiteral("x")),
                  QStringLiteral(",12,"));
        TOperator op;
        QVERIFY(op.Load(QStringLiteral("li")));
        QCOMPARE(op.Name, QStringLiteral("张三"));
        QCOMPARE(op.Rights, QStringLiteral(",12,"));
        // A missing id leaves the object as it was.
        QVERIFY(!op.Load(QStringLiteral("nobody")));
        // The failed Load of "nobody" kept the earlier id.
        QCOMPARE(op.LoginId, QStringLiteral("li"));
        // Login ids are compared exactly.
        TOperator upper;
        // "LI" is not found although "li" exists.
        QVERIFY(!upper.Load(QStringLiteral("LI")));
        QVERIFY(upper.LoginId.isEmpty());
    }

    // The hash text has the form algorithm$iterations$..., and the whole text must fit in 100
    // characters.
    void hashFormat()
    {
        const QString h = PasswordHash::hash(QStringLiteral("密码1"));
        QVERIFY(h.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
        QVERIFY(PasswordHash::isHashed(h));
        QVERIFY(h.size() <= 100); // the width of operator.Password
        QVERIFY(PasswordHash::verify(QStringLiteral("密码1"), h));
        QVERIFY(!PasswordHash::verify(QStringLiteral("密码2"), h));
        QVERIFY(!PasswordHash::verify(QString(), h));
        // Two hashes of one password differ by their salt.
        QVERIFY(PasswordHash::hash(QStringLiteral("密码1")) != h);
        // Damaged or foreign text is no hash, and then only matches itself in the clear.
        const QString broken = QStringLiteral("pbkdf2-sha256$x$abc$def");
        QVERIFY(!PasswordHash::isHashed(broken));
        // Text that is not a valid hash is compared as plain text, so it verifies against itself
        // only.
        QVERIFY(PasswordHash::verify(broken, broken));
        QVERIFY(!PasswordHash::verify(QStringLiteral("abc"), broken));
    }

    // A leading '#' means the row stores the hash of the rest. "#" alone is the hash of the empty
    // password. "Secret" against "secret" shows that the check is case-sensitive.
    void checkPassword_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("hash, right") << "#secret"
                                     << "secret" << true;
        QTest::newRow("hash, wrong") << "#secret"
                                     << "Secret" << false;
        QTest::newRow("hash, empty typed") << "#secret"
                                           << "" << false;
        QTest::newRow("hash of empty") << "#"
                                       << "" << true;
        QTest::newRow("plain, right") << "secret"
                                      << "secret" << true;
        QTest::newRow("plain, wrong") << "secret"
                                      << "secre" << false;
        QTest::newRow("plain empty, empty typed") << ""
                                                  << "" << true;
        QTest::newRow("plain empty, typed") << ""
                                            << "x" << false;
    }
    void checkPassword()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // "#..." stands for the hash of the rest.
        const bool wasHashed = stored.startsWith(QLatin1Char('#'));
        // mid(1) drops the marker, so "#secret" is stored as hash("secret").
        const QString value = wasHashed ? PasswordHash::hash(stored.mid(1)) : stored;
        insertRow(QStringLiteral("li"), value, QString());

        TOperator op;
        QVERIFY(op.Load(QStringLiteral("li")));
        QCOMPARE(op.CheckPassword(typed), accepted);

        const QString after = storedPassword(QStringLiteral("li"));
        // A successful check leaves a hash in the table and in op.Password alike. A plain password
        // is re-hashed at that moment.
        if (accepted) {
            // Whatever it was, only a hash of the password is kept from now on.
            QVERIFY(PasswordHash::isHashed(after));
            QVERIFY(PasswordHash::verify(typed, after));
            QCOMPARE(op.Password, after);
            if (wasHashed)
                QCOMPARE(after, value); // a good hash is left alone
        } else {
            // A refused password changes nothing in the table.
            QCOMPARE(after, value);
        }
    }

    // The sa row comes from the test database with an empty plain password.
    void plainPasswordAcceptedOnce()
    {
        // The fixed "sa" row holds an empty password in the clear.
        QCOMPARE(storedPassword(QStringLiteral("sa")), QString());
        TOperator sa;
        QVERIFY(sa.Load(QStringLiteral("sa")));
        // This first successful check replaces the plain text with a hash.
        QVERIFY(sa.CheckPassword(QString()));
        const QString stored = storedPassword(QStringLiteral("sa"));
        QVERIFY(PasswordHash::isHashed(stored));
        // The hash text itself is no password.
        TOperator again;
        QVERIFY(again.Load(QStringLiteral("sa")));
        // Once stored as a hash, the row verifies by hashing what is typed, so typing the stored
        // text itself fails while the empty password still passes.
        QVERIFY(!again.CheckPassword(stored));
        QVERIFY(again.CheckPassword(QString()));
    }

    // An operator that was never loaded has an empty LoginId and is refused even with the empty
    // password that sa accepts.
    void emptyLoginIdNeverPasses()
    {
        TOperator op;
        QVERIFY(!op.CheckPassword(QString()));
    }

    void setPassword()
    {
        insertRow(QStringLiteral("li"), QStringLiteral("old"), QString());
        TOperator op;
        QVERIFY(op.Load(QStringLiteral("li")));
        // The table gets a hash, not the clear text, and op.Password mirrors it.
        op.SetPassword(QStringLiteral("新密码"));
        const QString stored = storedPassword(QStringLiteral("li"));
        QCOMPARE(op.Password, stored);
        QVERIFY(!stored.contains(QStringLiteral("新密码")));
        TOperator check;
        QVERIFY(check.Load(QStringLiteral("li")));
        // The old plain password no longer passes.
        QVERIFY(!check.CheckPassword(QStringLiteral("old")));
        QVERIFY(check.CheckPassword(QStringLiteral("新密码")));
    }

    void operatorSetFields()
    {
        insertRow(QStringLiteral("li"), QStringLiteral("x"), QString());
        TOperatorSet set;
        QStringList names, labels;
        // Every field is visible, Password included, in the order and with the labels compared
        // below.
        for (TField *f : set.DataSet()->Fields()) {
            names << f->FieldName();
            labels << f->DisplayLabel();
            QVERIFY(f->Visible());
        }
        QCOMPARE(names, (QStringList {"LoginId", "Password", "Name", "Contact", "Note", "Rights"}));
        QCOMPARE(labels, (QStringList {"登陆名", "密码", "姓名", "联系方式", "备注", "权限"}));
        // "sa" is never in the set.
        QCOMPARE(set.LoginIds(), QStringList {QStringLiteral("li")});
        QCOMPARE(set.JoinValues(set.NameField, QStringLiteral("\r\n")), QStringLiteral("张三"));
    }

    void changesNeedTheRight_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("add") << "add";
        QTest::newRow("update") << "update";
        QTest::newRow("delete") << "delete";
    }
    void changesNeedTheRight()
    {
        QFETCH(QString, operation);
        insertRow(QStringLiteral("li"), QStringLiteral("x"), QStringLiteral(",10000,"));
        // li holds 10000, the first system right, but not 100001, which the refusal below names.
        gOperator->Load(QStringLiteral("li")); // holds 10000, not 100001
        TOperatorSet set;
        MessageRecorder rec;
        // One lambda lets a single throw check cover add, update and delete.
        auto run = [&] {
            if (operation == QLatin1String("add"))
                set.AddOperator(QStringLiteral("zhao"), QStringLiteral("p"),
                                QStringLiteral(",100001,"), QString(), QString(), QString());
            else if (operation == QLatin1String("update"))
                set.UpdateOperator(QStringLiteral("li"), QStringLiteral("p"),
                                   QStringLiteral(",100001,"), QString(), QString(), QString());
            else
                set.DeleteOperator(QStringLiteral("li"));
        };
        QVERIFY_THROWS_EXCEPTION(EAbort, run());
        QCOMPARE(rec.texts(),
                 QStringList {info(
                         QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(100001)."))});
        // Nothing changed, neither in the table nor in the set.
        TOperator li;
        // The failed update left li's rights as inserted.
        QVERIFY(li.Load(QStringLiteral("li")));
        QCOMPARE(li.Rights, QStringLiteral(",10000,"));
        QVERIFY(!TOperator().Load(QStringLiteral("zhao")));
        QCOMPARE(set.LoginIds(), QStringList {QStringLiteral("li")});
    }

    void addUpdateDelete()
    {
        // sa holds every right, so the changes below go through.
        gOperator->Load(QStringLiteral("sa"));
        TOperatorSet set;
        // The argument order is loginId, password, rights, note, contact, name: 备注 becomes Note,
        // 138 becomes Contact, 赵六 becomes Name.
        set.AddOperator(QStringLiteral("zhao"), QStringLiteral("口令"), QStringLiteral(",12,"),
                        QStringLiteral("备注"), QStringLiteral("138"), QStringLiteral("赵六"));
        TOperator zhao;
        QVERIFY(zhao.Load(QStringLiteral("zhao")));
        QCOMPARE(zhao.Name, QStringLiteral("赵六"));
        QCOMPARE(zhao.Contact, QStringLiteral("138"));
        QCOMPARE(zhao.Note, QStringLiteral("备注"));
        QVERIFY(PasswordHash::isHashed(zhao.Password));
        QVERIFY(zhao.CheckPassword(QStringLiteral("口令")));
        // The local row mirrors the insert.
        QVERIFY(set.LocateOperator(QStringLiteral("zhao")));
        QCOMPARE(set.Current().Password, zhao.Password);

        // An id in use is refused with a message that names it.
        try {
            // A duplicate id throws an Exception whose message contains the id.
            set.AddOperator(QStringLiteral("zhao"), QString(), QString(), QString(), QString(),
                            QString());
            QFAIL("a second zhao was added");
        } catch (const Exception &e) {
            QVERIFY(e.message().contains(QStringLiteral("zhao")));
        }

        // Without a new password the stored hash stays.
        set.UpdateOperator(QStringLiteral("zhao"), std::nullopt, QStringLiteral(",10,"), QString(),
                           QString(), QStringLiteral("赵七"));
        // Passing std::nullopt as the password keeps the stored hash, while name and rights still
        // change.
        TOperator kept;
        QVERIFY(kept.Load(QStringLiteral("zhao")));
        QCOMPARE(kept.Password, zhao.Password);
        QCOMPARE(kept.Name, QStringLiteral("赵七"));
        QCOMPARE(kept.Rights, QStringLiteral(",10,"));
        QVERIFY(set.LocateOperator(QStringLiteral("zhao")));
        QCOMPARE(set.Current().Name, QStringLiteral("赵七"));

        // An empty QString, unlike nullopt, is a new password: the row gets a hash of the empty
        // string.
        set.UpdateOperator(QStringLiteral("zhao"), QString(), QString(), QString(), QString(),
                           QString());
        TOperator emptied;
        QVERIFY(emptied.Load(QStringLiteral("zhao")));
        QVERIFY(PasswordHash::isHashed(emptied.Password));
        QVERIFY(emptied.CheckPassword(QString()));

        // Deleting removes both the table row and the set's local row.
        set.DeleteOperator(QStringLiteral("zhao"));
        QVERIFY(!TOperator().Load(QStringLiteral("zhao")));
        QVERIFY(!set.LocateOperator(QStringLiteral("zhao")));
    }

    // Even with sa acting, the sa row can be neither deleted nor updated through the set.
    void administratorIsNotChangedHere()
    {
        gOperator->Load(QStringLiteral("sa"));
        TOperatorSet set;
        QVERIFY_THROWS_EXCEPTION(Exception, set.DeleteOperator(QStringLiteral("sa")));
        QVERIFY_THROWS_EXCEPTION(Exception,
                                 set.UpdateOperator(QStringLiteral("sa"), QString(), QString(),
                                                    QString(), QString(), QString()));
        QVERIFY(TOperator().Load(QStringLiteral("sa")));
        // The refused update did not even hash sa's empty plain password.
        QCOMPARE(storedPassword(QStringLiteral("sa")), QString());
    }

    void changePasswordHook()
    {
        TOperator op;
        // With no hook installed, ChangePassword returns false.
        QVERIFY(!op.ChangePassword()); // nothing installed: nothing happens
        TOperator *seen = nullptr;
        // The setter returns the hook it replaces, and the hook receives the operator it was
        // called on.
        auto previous = TOperator::SetChangePasswordHook([&](TOperator &o) {
            seen = &o;
            return true;
        });
        QVERIFY(op.ChangePassword());
        QCOMPARE(seen, &op);
        // Putting the previous hook back keeps later cases from seeing this lambda, which captures
        // locals that go out of scope.
        TOperator::SetChangePasswordHook(previous);
    }
};

// Generates main() to run every private slot. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_MAIN(TestOperators)
#include "test_operators.moc"
