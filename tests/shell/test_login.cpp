/*
 * Tests the login window, command-line login, password change, operator editor, operators window
 * and desktop picker, each against a fresh test database. init creates the database, points the
 * program's exe directory at its folder so cfg.ini is read and written there, clears the global
 * operator and inserts three operators whose passwords are stored as hashes; cleanup undoes these
 * steps in reverse order. Modal dialogs are driven by ModalScript steps, lambdas that each receive
 * the dialog widget in turn. Messages are caught by MessageRecorder, so their texts, count and
 * kind can be compared and its queued answers stand in for the user's. Helpers find children by
 * object name, press the dialogs' buttons and read the stored Password column directly.
 */
#include "TestSupport.h"
#include "data/Database.h"
#include "data/Operators.h"
#include "data/Paths.h"
#include "platform/core/Exception.h"
#include "platform/ini/IniFile.h"
#include "shell/Login.h"
#include "shell/OperatorEditor.h"
#include "shell/OperatorList.h"
#include "shell/PasswordChanger.h"
#include "shell/PickMenu.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

namespace {

// Looks a child up by object name and, when none exists, prints the missing name together with the
// parent's name before returning null, because the callers dereference the result at once.
template<typename T>
T *find(QWidget *w, const char *name)
{
    T *child = w->findChild<T *>(QLatin1String(name));
    if (!child)
        qWarning("no %s in %s", name, qPrintable(w->objectName()));
    return child;
}

// The dialogs driven here name their accept and cancel buttons OkBtn1 and CancelBtn1, and clicking
// them runs the dialog's own checks exactly as a user's click would.
void pressOk(QWidget *w)
{
    find<QPushButton>(w, "OkBtn1")->click();
}

void pressCancel(QWidget *w)
{
    find<QPushButton>(w, "CancelBtn1")->click();
}

// Builds the form in which informational messages are compared: a CRLF before the text and a tab
// after it, so info("x") gives "\r\nx\t".
QString info(const QString &text)
{
    return QStringLiteral("\r\n") + text + QLatin1Char('\t');
}

// Reads the raw column value rather than going through TOperator. A missing login yields "<no
// row>", so a deleted row can never compare equal to an empty password.
QString storedPassword(const QString &loginId)
{
    QSqlQuery q = gDatabase->OpenQuery(
            QStringLiteral("select Password from operator where LoginId=:LoginId"),
            {{QStringLiteral("LoginId"), loginId}});
    return q.next() ? q.value(0).toString() : QStringLiteral("<no row>");
}

// Stores the hash of the password, never the plain text, so logins must go through PasswordHash
// verification. Rights lists each right number wrapped in commas, e.g. ",12,".
void addRow(const QString &loginId, const QString &password, const QString &rights)
{
    gDatabase->Execute(QStringLiteral("insert into operator(LoginId,Password,Rights) "
                                      "values(:LoginId,:Password,:Rights)"),
                       {{QStringLiteral("LoginId"), loginId},
                        {QStringLiteral("Password"), PasswordHash::hash(password)},
                        {QStringLiteral("Rights"), rights}});
}

} // namespace

// The login window, the login procedure, the password change and the operators window.
class TestLogin : public QObject
{
    Q_OBJECT

private:
    // Owns the per-test database; init creates it and cleanup resets it last, after the global
    // operator has been cleared.
    std::unique_ptr<TestDatabase> db;

    // cfg.ini is resolved beside the exe, which init redirects to the test database's folder, so
    // each test starts with nothing remembered.
    QString lastLoginId() const
    {
        return IniFile(Paths::besideExe(QStringLiteral("cfg.ini")))
                .readString(QStringLiteral("Login"), QStringLiteral("LastLoginId"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A low iteration count keeps hashing fast. It is set in initTestCase, which runs before
        // every init, so all the rows that init inserts use it.
        PasswordHash::setIterations(1000);
        // loginWindowLists expects this name to appear on the login window's Label3.
        gProductName = QStringLiteral("澄川销售管理系统");
    }
    void init()
    {
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        // This must come before anything reads or writes cfg.ini, or the remembered login id would
        // land in the real exe directory.
        Paths::setExeDirOverride(db->dir());
        gOperator->Clear();
        addRow(QStringLiteral("li"), QStringLiteral("pw1"), QStringLiteral(",12,"));
        // A Chinese password checks that non-ASCII text hashes and verifies the same way as ASCII.
        addRow(QStringLiteral("wang"), QStringLiteral("王"), QString());
        // An ordinary operator whose id differs from the administrator's only by case.
        addRow(QStringLiteral("SA"), QStringLiteral("x"), QString());
    }
    void cleanup()
    {
        gOperator->Clear();
        Paths::setExeDirOverride(QString());
        db.reset();
    }

    // Only the three inserted rows are listed, yet the proposed id is the lowercase "sa", which is
    // not among the items.
    void loginWindowLists()
    {
        TLoginFrm frm;
        QStringList items;
        for (int i = 0; i < frm.edtLoginId1->count(); ++i)
            items << frm.edtLoginId1->itemText(i);
        items.sort();
        QCOMPARE(items, (QStringList {"SA", "li", "wang"}));
        // Nothing remembered yet: the administrator is proposed.
        QCOMPARE(frm.edtLoginId1->currentText(), QStringLiteral("sa"));
        QCOMPARE(frm.windowTitle(), QStringLiteral("登陆"));
        QCOMPARE(frm.Label3->text(), QStringLiteral("澄川销售管理系统"));
    }

    void loginWindowRules_data()
    {
        QTest::addColumn<QString>("loginId");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right password") << "li"
                                        << "pw1" << true;
        QTest::newRow("Chinese password") << "wang"
                                          << "王" << true;
        QTest::newRow("wrong password") << "li"
                                        << "pw2" << false;
        QTest::newRow("empty password") << "li"
                                        << "" << false;
        QTest::newRow("unknown id") << "zhao"
                                    << "" << false;
        QTest::newRow("unknown id, a known password") << "zhao"
                                                      << "pw1" << false;
        QTest::newRow("id in other case") << "LI"
                                          << "pw1" << false;
        QTest::newRow("empty id") << ""
                                  << "" << false;
        // The administrator "sa" has no inserted row and logs in with an empty password. Uppercase
        // "SA", in the next row, is an ordinary inserted operator.
        QTest::newRow("sa with its empty password") << "sa"
                                                    << "" << true;
        QTest::newRow("SA is its own operator") << "SA"
                                                << "x" << true;
    }
    // Every case clicks OK once. On acceptance the dialog closes, the global operator takes the id
    // and cfg.ini remembers it. On refusal nothing is set or remembered, and no message is shown.
    void loginWindowRules()
    {
        QFETCH(QString, loginId);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        MessageRecorder rec;
        TLoginFrm frm;
        frm.show();
        frm.edtLoginId1->setEditText(loginId);
        frm.edtPassword1->setText(password);
        frm.OkBtn1->click();
        QCOMPARE(rec.count(), 0); // never a message, right or wrong
        if (accepted) {
            QCOMPARE(frm.result(), int(QDialog::Accepted));
            QVERIFY(!frm.isVisible());
            QCOMPARE(gOperator->LoginId, loginId);
            QCOMPARE(lastLoginId(), loginId);
        } else {
            QVERIFY(frm.isVisible());
            QCOMPARE(frm.focusWidget(), frm.edtPassword1);
            // The whole password is left selected, so retyping replaces it; with an empty password
            // both sides are empty.
            QCOMPARE(frm.edtPassword1->selectedText(), password);
            QVERIFY(gOperator->LoginId.isEmpty());
            QVERIFY(lastLoginId().isEmpty());
        }
    }

    // After a failed try for li, an unknown id is tried with an empty password, the same wrong one
    // and li's real one. None is accepted, so a failure leaves nothing behind that lets a later
    // try through.
    void failedTryDoesNotHelpTheNext()
    {
        TLoginFrm frm;
        frm.show();
        frm.edtLoginId1->setEditText(QStringLiteral("li"));
        frm.edtPassword1->setText(QStringLiteral("nope"));
        frm.OkBtn1->click();
        QVERIFY(frm.isVisible());
        for (const QString &pw : {QString(), QStringLiteral("nope"), QStringLiteral("pw1")}) {
            frm.edtLoginId1->setEditText(QStringLiteral("zhao"));
            frm.edtPassword1->setText(pw);
            frm.OkBtn1->click();
            QVERIFY(frm.isVisible());
        }
        QVERIFY(gOperator->LoginId.isEmpty());
    }

    // SA logs in as its own row with password x but has neither the administrator right 100001 nor
    // right 12, since its Rights are empty.
    void upperCaseSaIsNoAdministrator()
    {
        TLoginFrm frm;
        frm.edtLoginId1->setEditText(QStringLiteral("SA"));
        frm.edtPassword1->setText(QStringLiteral("x"));
        frm.OkBtn1->click();
        QCOMPARE(gOperator->LoginId, QStringLiteral("SA"));
        QVERIFY(!gOperator->HasRight(100001));
        QVERIFY(!gOperator->HasRight(12));
    }

    // The id is written before the window is built, because the window reads it when constructed.
    void rememberedLoginId()
    {
        IniFile(Paths::besideExe(QStringLiteral("cfg.ini")))
                .writeString(QStringLiteral("Login"), QStringLiteral("LastLoginId"),
                             QStringLiteral("wang"));
        TLoginFrm frm;
        QCOMPARE(frm.edtLoginId1->currentText(), QStringLiteral("wang"));
    }

    // Only the row with exactly three parameters, a right password and atStartup set logs in
    // without showing the window. Two or four parameters, a wrong password, an unknown id or a
    // later re-login all show it.
    void commandLine_data()
    {
        QTest::addColumn<bool>("atStartup");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<bool>("windowShown");
        QTest::newRow("three, right") << true << QStringList {"li", "pw1", "x"} << false;
        QTest::newRow("three, wrong password") << true << QStringList {"li", "bad", "x"} << true;
        QTest::newRow("three, unknown id") << true << QStringList {"zhao", "", "x"} << true;
        QTest::newRow("two") << true << QStringList {"li", "pw1"} << true;
        QTest::newRow("four") << true << QStringList {"li", "pw1", "x", "y"} << true;
        QTest::newRow("none") << true << QStringList {} << true;
        QTest::newRow("three, not at start") << false << QStringList {"li", "pw1", "x"} << true;
    }
    void commandLine()
    {
        QFETCH(bool, atStartup);
        QFETCH(QStringList, params);
        QFETCH(bool, windowShown);
        // A prior operator is set so that the cancelled rows can prove the operator is left
        // untouched.
        gOperator->LoginId = QStringLiteral("wang"); // the operator before a re-login
        QString shown;
        // The single step cancels whichever window appears and records its object name; rows
        // without a window leave the name empty.
        ModalScript script {[&](QWidget *w) {
            shown = w->objectName();
            pressCancel(w);
        }};
        // The result is true only when the command line alone logged the operator in, because
        // every window shown here is cancelled.
        const bool ok = LoginOperator(atStartup, nullptr, params);
        QCOMPARE(ok, !windowShown);
        QCOMPARE(shown, windowShown ? QStringLiteral("LoginFrm") : QString());
        // A cancelled window leaves the operator as it was.
        QCOMPARE(gOperator->LoginId, windowShown ? QStringLiteral("wang") : QStringLiteral("li"));
        if (!windowShown)
            QCOMPARE(gOperator->Rights, QStringLiteral(",12,"));
    }

    // Two parameters force the window. The first step sends a wrong password and the second the
    // right one, and the login succeeds only after both steps have run.
    void loginThroughWindow()
    {
        ModalScript script {
                [](QWidget *w) {
                    find<QComboBox>(w, "edtLoginId1")->setEditText(QStringLiteral("li"));
                    find<QLineEdit>(w, "edtPassword1")->setText(QStringLiteral("bad"));
                    pressOk(w);
                },
                [](QWidget *w) {
                    find<QLineEdit>(w, "edtPassword1")->setText(QStringLiteral("pw1"));
                    pressOk(w);
                }};
        QVERIFY(LoginOperator(true, nullptr, {QStringLiteral("li"), QStringLiteral("bad")}));
        QCOMPARE(script.done, 2);
        QCOMPARE(gOperator->LoginId, QStringLiteral("li"));
    }

    // The dialog is answered three times. The first answer's new passwords differ, the second
    // gives a wrong current password, and the third is correct; only the third stores anything.
    void passwordChange()
    {
        TOperator op;
        QVERIFY(op.Load(QStringLiteral("li")));
        MessageRecorder rec;
        auto fill = [](QWidget *w, const char *current, const char *new1, const char *new2) {
            find<QLineEdit>(w, "edtPassword1")->setText(QString::fromUtf8(current));
            find<QLineEdit>(w, "edtNewPassword1")->setText(QString::fromUtf8(new1));
            find<QLineEdit>(w, "edtNewPassword2")->setText(QString::fromUtf8(new2));
            pressOk(w);
        };
        QString shownUser;
        bool clearedAfterMismatch = false;
        bool openAfterWrongPassword = false;
        QString focusAfterWrongPassword;
        int selectedAfterWrongPassword = 0;
        ModalScript script {
                [&](QWidget *w) {
                    shownUser = find<QLineEdit>(w, "edtLoginId1")->text();
                    fill(w, "pw1", "新1", "新2"); // new passwords differ: stays open
                },
                [&](QWidget *w) {
                    // The mismatch must have emptied both new-password boxes before the second
                    // step runs.
                    clearedAfterMismatch = find<QLineEdit>(w, "edtNewPassword1")->text().isEmpty()
                            && find<QLineEdit>(w, "edtNewPassword2")->text().isEmpty();
                    fill(w, "wrong", "新1", "新1"); // wrong current password: stays open
                    openAfterWrongPassword = w->isVisible();
                    focusAfterWrongPassword
                            = w->focusWidget() ? w->focusWidget()->objectName() : QString();
                    selectedAfterWrongPassword
                            = find<QLineEdit>(w, "edtPassword1")->selectedText().size();
                },
                [&](QWidget *w) { fill(w, "pw1", "新1", "新1"); },
        };
        InstallLoginWindows(); // the menu command reaches the dialog through the hook
        QVERIFY(op.ChangePassword());
        QVERIFY(script.finished());
        QCOMPARE(shownUser, QStringLiteral("li"));
        QVERIFY(clearedAfterMismatch);
        // After a wrong current password the dialog stays, with that box focused and selected.
        QVERIFY(openAfterWrongPassword);
        QCOMPARE(focusAfterWrongPassword, QStringLiteral("edtPassword1"));
        // Five is the length of "wrong", so the whole current password is selected.
        QCOMPARE(selectedAfterWrongPassword, 5);
        // Only the mismatch message lacks the info wrapping; the wrong-password and success
        // messages are informational.
        QCOMPARE(rec.texts(),
                 (QStringList {QStringLiteral("两次输入的新密码不一样,请确认并重新输入."),
                               info(QStringLiteral("当前密码验证失败,请确认并重新输入.")),
                               info(QStringLiteral("密码更改成功! 下次登陆时请使用新密码."))}));
        // The stored value is a hash, and the in-memory operator is updated to the same hash.
        const QString stored = storedPassword(QStringLiteral("li"));
        QVERIFY(PasswordHash::isHashed(stored));
        QCOMPARE(op.Password, stored);
        TOperator check;
        QVERIFY(check.Load(QStringLiteral("li")));
        QVERIFY(check.CheckPassword(QStringLiteral("新1")));
        QVERIFY(!check.CheckPassword(QStringLiteral("pw1")));
    }

    // Cancelling returns false and leaves the stored hash exactly as it was.
    void passwordChangeCancelled()
    {
        TOperator op;
        QVERIFY(op.Load(QStringLiteral("li")));
        const QString before = storedPassword(QStringLiteral("li"));
        ModalScript script {[](QWidget *w) { pressCancel(w); }};
        QVERIFY(!RunPasswordChange(op));
        QCOMPARE(storedPassword(QStringLiteral("li")), before);
    }

    // The editor lists the business rights and then the system rights, 38 entries in RightsTable
    // order, each holding its right number in UserRole.
    void operatorEditorRights()
    {
        TOperatorEditorFrm editor;
        editor.AddRights(BusinessRights());
        editor.AddRights(SystemRights());
        QCOMPARE(editor.CheckListBox1->count(), 38);
        for (int i = 0; i < 38; ++i) {
            QCOMPARE(editor.CheckListBox1->item(i)->text(), RightsTable().at(i).Caption);
            QCOMPARE(editor.CheckListBox1->item(i)->data(Qt::UserRole).toInt(),
                     RightsTable().at(i).Number);
        }
        // Rows 4 and 1, ticked in that order, are written in list order.
        editor.CheckListBox1->item(3)->setCheckState(Qt::Checked);
        editor.CheckListBox1->item(0)->setCheckState(Qt::Checked);
        // Row 1 holds right 12 and row 4 holds right 10; Rights() joins the ticked numbers in list
        // order, not in the order they were ticked.
        QCOMPARE(editor.Rights(), QStringLiteral(",12,,10,"));
        // Writing ticks exactly the rights held; 10 is not 100 nor 10000.
        editor.SetRights(QStringLiteral(",100001,,10000,,14,"));
        QStringList ticked;
        for (int i = 0; i < 38; ++i) {
            if (editor.CheckListBox1->item(i)->checkState() == Qt::Checked)
                ticked << editor.CheckListBox1->item(i)->text();
        }
        QCOMPARE(ticked, (QStringList {"货品资料设置", "公司信息设置", "操作员及权限管理"}));
        // Reading back gives the list order 14, 10000, 100001, not the order in which the string
        // was written.
        QCOMPARE(editor.Rights(), QStringLiteral(",14,,10000,,100001,"));
        // A double click toggles.
        emit editor.CheckListBox1->itemDoubleClicked(editor.CheckListBox1->item(0));
        QVERIFY(editor.Rights().startsWith(QStringLiteral(",12,")));
    }

    // The id is checked before the passwords: "id first" has both problems but reports only the
    // id. An id of spaces counts as empty, and equal empty passwords are accepted.
    void operatorEditorMessages_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("pw1");
        QTest::addColumn<QString>("pw2");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no id") << ""
                               << "a"
                               << "a"
                               << "必须填写登陆名."
                               << "edtUserId1";
        QTest::newRow("blank id") << "  "
                                  << ""
                                  << ""
                                  << "必须填写登陆名."
                                  << "edtUserId1";
        QTest::newRow("id first") << ""
                                  << "a"
                                  << "b"
                                  << "必须填写登陆名."
                                  << "edtUserId1";
        QTest::newRow("passwords differ") << "zhao"
                                          << "a"
                                          << "b"
                                          << "两次输入的密码不一样,请重新输入."
                                          << "edtPassword1";
        QTest::newRow("fine") << "zhao"
                              << "a"
                              << "a"
                              << ""
                              << "";
        QTest::newRow("fine, empty password") << "zhao"
                                              << ""
                                              << ""
                                              << ""
                                              << "";
    }
    void operatorEditorMessages()
    {
        QFETCH(QString, userId);
        QFETCH(QString, pw1);
        QFETCH(QString, pw2);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        MessageRecorder rec;
        TOperatorEditorFrm editor;
        editor.show();
        editor.edtUserId1->setText(userId);
        editor.edtPassword1->setText(pw1);
        editor.edtPassword2->setText(pw2);
        editor.OkBtn1->click();
        if (message.isEmpty()) {
            QCOMPARE(rec.count(), 0);
            QCOMPARE(editor.result(), int(QDialog::Accepted));
            return;
        }
        QCOMPARE(rec.texts(), QStringList {info(message)});
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.focusWidget()->objectName(), focus);
        // A password mismatch also clears both password boxes, so both must be typed again.
        if (focus == QLatin1String("edtPassword1")) {
            QVERIFY(editor.edtPassword1->text().isEmpty());
            QVERIFY(editor.edtPassword2->text().isEmpty());
        }
    }

    // Text longer than its column, typed past the box's limit by a program: OK names the box,
    // keeps the editor open with the text and gives the box the focus; nothing is stored.
    void operatorEditorTooLong_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("existing");
        QTest::newRow("new: login name") << "edtUserId1"
                                         << "登陆名" << 20 << false;
        QTest::newRow("new: name") << "edtName1"
                                   << "姓名" << 20 << false;
        QTest::newRow("new: contact") << "edtContact1"
                                      << "联系方式" << 50 << false;
        QTest::newRow("new: note") << "edtNote1"
                                   << "备注" << 50 << false;
        QTest::newRow("properties: name") << "edtName1"
                                          << "姓名" << 20 << true;
        QTest::newRow("properties: note") << "edtNote1"
                                          << "备注" << 50 << true;
    }
    // The box's own limit is raised so the text can exceed the column width, e.g. 21 characters
    // for a width of 20. New operators get a valid id so that the long box is the only problem,
    // and existing ones edit li through the properties command.
    void operatorEditorTooLong()
    {
        QFETCH(QString, box);
        QFETCH(QString, caption);
        QFETCH(int, width);
        QFETCH(bool, existing);
        gOperator->Load(QStringLiteral("sa"));
        TOperatorsFrm frm;
        frm.Editor()->AddRights(BusinessRights());
        MessageRecorder rec;
        const QString text = QString(width + 1, u'长');
        int maxLength = 0;
        bool open = false;
        QString kept;
        QString focus;
        ModalScript script {[&](QWidget *w) {
            auto *e = qobject_cast<TOperatorEditorFrm *>(w);
            if (!existing)
                e->edtUserId1->setText(QStringLiteral("zhao"));
            auto *edit = find<QLineEdit>(w, qPrintable(box));
            maxLength = edit->maxLength();
            edit->setMaxLength(32767);
            edit->setText(text);
            pressOk(w);
            open = w->isVisible();
            kept = edit->text();
            focus = w->focusWidget() ? w->focusWidget()->objectName() : QString();
            // Cancelling after the checks closes the editor, so the script finishes and nothing is
            // saved.
            pressCancel(w);
        }};
        if (existing) {
            frm.ListView1->findItems(QStringLiteral("li"), Qt::MatchExactly)
                    .first()
                    ->setSelected(true);
            frm.PropertyClick();
        } else {
            frm.AddClick();
        }
        QVERIFY(script.finished());
        QCOMPARE(maxLength, width);
        QCOMPARE(rec.texts(),
                 QStringList {info(
                         QStringLiteral("%1 最多只能输入 %2 个字符.").arg(caption).arg(width))});
        QVERIFY(open);
        QCOMPARE(kept, text);
        QCOMPARE(focus, box);
        TOperator check;
        // Neither a new row for zhao nor a changed name or note for li may have been stored.
        QVERIFY(!check.Load(QStringLiteral("zhao")));
        QVERIFY(check.Load(QStringLiteral("li")));
        QVERIFY(check.Name.isEmpty() && check.Note.isEmpty());
        // The login window takes no longer name than an operator can have.
        TLoginFrm login;
        // The login box allows 20 characters, the same width as the login name column.
        QCOMPARE(login.edtLoginId1->lineEdit()->maxLength(), 20);
    }

    // The desktop picker shows the captions as the menu does, and keeps the actions' own texts.
    void desktopPickerCaptions()
    {
        // The stored entry's text keeps the doubled ampersand and its own "10,20" value, which
        // must survive the picker's OK.
        gOperator->Load(QStringLiteral("li"));
        gDatabase->Execute(QStringLiteral("update operator set Menus=:M where LoginId='li'"),
                           {{QStringLiteral("M"), QStringLiteral("R&&D 工具=10,20\r\n")}});
        QMenuBar bar;
        QMenu *file = bar.addMenu(QStringLiteral("文件(&F)"));
        file->addAction(QStringLiteral("公司信息"));
        QMenu *tools = bar.addMenu(QStringLiteral("工具(&T)"));
        tools->addAction(QStringLiteral("计算器(&C)"));
        tools->addAction(QStringLiteral("R&&D 工具"));
        TPickMenuFrm picker(&bar);
        QStringList menus;
        for (int i = 0; i < picker.ListBox1->count(); ++i)
            menus << picker.ListBox1->item(i)->text();
        // Menu captions are shown with the single mnemonic ampersand removed.
        QCOMPARE(menus, (QStringList {"文件(F)", "工具(T)"}));
        picker.ListBox1->setCurrentRow(1);
        QStringList commands;
        for (int i = 0; i < picker.CheckListBox1->count(); ++i)
            commands << picker.CheckListBox1->item(i)->text();
        // In a command's caption "&&" shows as one "&" and a single "&" disappears.
        QCOMPARE(commands, (QStringList {"计算器(C)", "R&D 工具"}));
        // The stored command is ticked; ticking another stores the action's text.
        QCOMPARE(picker.CheckListBox1->item(1)->checkState(), Qt::Checked);
        picker.CheckListBox1->item(0)->setCheckState(Qt::Checked);
        picker.OkBtn1->click();
        // The picker writes action texts, not captions: the stored entry keeps its position and
        // "10,20", and the newly ticked command follows with "=0,0".
        QCOMPARE(ReadDesktopText(QStringLiteral("li")),
                 QStringLiteral("R&&D 工具=10,20\r\n计算器(&C)=0,0\r\n"));
    }

    // The lowercase "sa" does not appear among the listed ids, while uppercase SA does. Properties
    // and Delete stay disabled until a row is selected.
    void operatorsWindowNeverListsSa()
    {
        gOperator->Load(QStringLiteral("sa"));
        TOperatorsFrm frm;
        QStringList ids;
        for (int i = 0; i < frm.ListView1->count(); ++i)
            ids << frm.ListView1->item(i)->text();
        ids.sort();
        QCOMPARE(ids, (QStringList {"SA", "li", "wang"}));
        QVERIFY(!frm.btnProperty1->isEnabled());
        QVERIFY(!frm.btnDelete1->isEnabled());
        frm.ListView1->item(0)->setSelected(true);
        QVERIFY(frm.btnProperty1->isEnabled());
        QVERIFY(frm.btnDelete1->isEnabled());
    }

    // li lacks right 100001, so Execute shows the refusal naming that number and throws EAbort
    // instead of opening the window.
    void operatorsWindowNeedsTheRight()
    {
        gOperator->Load(QStringLiteral("li"));
        MessageRecorder rec;
        QVERIFY_THROWS_EXCEPTION(EAbort, TOperatorsFrm::Execute());
        QCOMPARE(rec.texts(),
                 QStringList {info(
                         QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(100001)."))});
    }

    // The password box shows text that is neither the password nor its hash. Pressing OK without
    // changing it keeps the stored hash, while the name and the ticked right 10 are saved, giving
    // ",12,,10,".
    void propertiesKeepTheHashBehindThePlaceholder()
    {
        gOperator->Load(QStringLiteral("sa"));
        const QString before = storedPassword(QStringLiteral("li"));
        TOperatorsFrm frm;
        frm.Editor()->AddRights(BusinessRights());
        frm.Editor()->AddRights(SystemRights());
        QListWidgetItem *li
                = frm.ListView1->findItems(QStringLiteral("li"), Qt::MatchExactly).value(0);
        QVERIFY(li);
        li->setSelected(true);
        QString shownPassword;
        bool idReadOnly = false;
        ModalScript script {[&](QWidget *w) {
            auto *e = qobject_cast<TOperatorEditorFrm *>(w);
            shownPassword = e->edtPassword1->text();
            idReadOnly = e->edtUserId1->isReadOnly();
            QCOMPARE(e->Rights(), QStringLiteral(",12,"));
            e->edtName1->setText(QStringLiteral("李四"));
            e->CheckListBox1->item(3)->setCheckState(Qt::Checked);
            pressOk(w);
        }};
        frm.PropertyClick();
        QVERIFY(script.finished());
        QVERIFY(idReadOnly);
        // The box shows a stand-in, neither the password nor its hash.
        QVERIFY(!shownPassword.isEmpty());
        QVERIFY(shownPassword != before && shownPassword != QLatin1String("pw1"));
        QCOMPARE(storedPassword(QStringLiteral("li")), before);
        TOperator check;
        QVERIFY(check.Load(QStringLiteral("li")));
        QCOMPARE(check.Name, QStringLiteral("李四"));
        QCOMPARE(check.Rights, QStringLiteral(",12,,10,"));

        // Typing a new password stores its hash.
        ModalScript second {[](QWidget *w) {
            auto *e = qobject_cast<TOperatorEditorFrm *>(w);
            e->edtPassword1->setText(QStringLiteral("neu"));
            e->edtPassword2->setText(QStringLiteral("neu"));
            pressOk(w);
        }};
        frm.PropertyClick();
        const QString after = storedPassword(QStringLiteral("li"));
        QVERIFY(PasswordHash::isHashed(after));
        QVERIFY(PasswordHash::verify(QStringLiteral("neu"), after));
    }

    // Adding an id that exists shows one message naming it and reopens the editor with the values
    // kept. The second step renames the id to zhao and ticks right 12, which is then stored with a
    // hashed password.
    void addAndDeleteThroughTheWindow()
    {
        gOperator->Load(QStringLiteral("sa"));
        TOperatorsFrm frm;
        frm.Editor()->AddRights(BusinessRights());
        MessageRecorder rec;
        QString keptId;
        ModalScript script {[](QWidget *w) {
                                auto *e = qobject_cast<TOperatorEditorFrm *>(w);
                                e->edtUserId1->setText(QStringLiteral("li")); // exists already
                                e->edtPassword1->setText(QStringLiteral("p"));
                                e->edtPassword2->setText(QStringLiteral("p"));
                                pressOk(w);
                            },
                            [&](QWidget *w) {
                                auto *e = qobject_cast<TOperatorEditorFrm *>(w);
                                keptId = e->UserId();
                                e->edtUserId1->setText(QStringLiteral("zhao"));
                                e->CheckListBox1->item(0)->setCheckState(Qt::Checked);
                                pressOk(w);
                            }};
        frm.AddClick();
        QVERIFY(script.finished());
        QCOMPARE(keptId, QStringLiteral("li")); // the editor came back with the values kept
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.texts().first().contains(QStringLiteral("li")));
        QCOMPARE(frm.ListView1->findItems(QStringLiteral("zhao"), Qt::MatchExactly).size(), 1);
        TOperator zhao;
        QVERIFY(zhao.Load(QStringLiteral("zhao")));
        QCOMPARE(zhao.Rights, QStringLiteral(",12,"));
        QVERIFY(PasswordHash::isHashed(zhao.Password));
        QVERIFY(zhao.CheckPassword(QStringLiteral("p")));

        // Deleting asks first; "no" keeps the operator.
        rec.clear();
        // Answers are used in order: the first delete question gets no and the second gets yes.
        rec.answers = {false, true};
        frm.ListView1->findItems(QStringLiteral("zhao"), Qt::MatchExactly)
                .first()
                ->setSelected(true);
        frm.DeleteClick();
        // The refused delete asked exactly once, with the delete-confirmation kind, and zhao still
        // loads.
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.messages.first().kind, MsgKind::ConfirmDelete);
        QVERIFY(zhao.Load(QStringLiteral("zhao")));
        frm.DeleteClick();
        QCOMPARE(frm.ListView1->findItems(QStringLiteral("zhao"), Qt::MatchExactly).size(), 0);
        TOperator gone;
        QVERIFY(!gone.Load(QStringLiteral("zhao")));
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
