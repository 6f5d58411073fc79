#include "TestSupport.h"
#include "data/Database.h"
#include "data/Links.h"
#include "data/Operators.h"
#include "data/Paths.h"
#include "data/qxProj.h"
#include "platform/core/Exception.h"
#include "platform/ini/IniFile.h"
#include "shell/About.h"
#include "shell/CompanyInfo.h"
#include "shell/Login.h"
#include "shell/Startup.h"
#include "shell/Tips.h"
#include "shell/ToolEditor.h"
#include "shell/Tools.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

namespace {

struct LinkRow
{
    int id = -1;
    int groupId = -1;
    QString title, file, parameters, note;
};

QList<LinkRow> linkRows()
{
    QList<LinkRow> rows;
    QSqlQuery q = gDatabase->OpenQuery(QStringLiteral(
            "select Id,GroupId,Title,lpFile,lpParameters,Note from link order by Id"));
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
                     q.value(3).toString(), q.value(4).toString(), q.value(5).toString()});
    return rows;
}

int addLink(const QString &title, const QString &file, const QString &parameters)
{
    TLink link;
    link.Title = title;
    link.lpFile = file;
    link.lpParameters = parameters;
    link.Insert();
    return linkRows().last().id;
}

const QString intro = QStringLiteral("请按以下提示完成各项内容:\t\r");

} // namespace

// The about box, the tips, the company dialog, the tools window and the tool editor.
class TestAboutTools : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> db;
    // A PATH with one editor and one calculator, so the stand-ins are the same on every machine.
    QTemporaryDir bin;
    QByteArray savedPath;
    QList<QUrl> opened;
    QList<QStringList> started;

private Q_SLOTS:
    void initTestCase()
    {
        gProductName = QStringLiteral("澄川销售管理系统");
        gEdition = QStringLiteral("单机版 1.65");
        gProductCode = QStringLiteral("PELMAR165");
        gBuild = QStringLiteral("(Build070105)");
        for (const char *tool : {"leafpad", "galculator"}) {
            QFile f(bin.filePath(QLatin1String(tool)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.close();
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        savedPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit());
    }
    void cleanupTestCase() { qputenv("PATH", savedPath); }
    void init()
    {
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        Paths::setExeDirOverride(db->dir());
        opened.clear();
        started.clear();
        SetShellHooks({[this](const QUrl &url) {
                           opened.append(url);
                           return true;
                       },
                       [this](const QString &program, const QStringList &args) {
                           started.append(QStringList {program} + args);
                           return true;
                       }});
        gOperator->Load(QStringLiteral("sa"));
        // The settings store keeps its rows once read; each test has a database of its own.
        gKeyValues->DataSet()->Close();
    }
    void cleanup()
    {
        SetShellHooks({});
        gOperator->Clear();
        Paths::setExeDirOverride(QString());
        db.reset();
    }

    void toolEditorMessages_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("web");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        const QString titleMsg = QStringLiteral("\r\"标题\" 不能为空");
        const QString urlMsg = QStringLiteral("\r\"网址\" 不能为空且应以 \"http://\" 开头");
        const QString fileMsg = QStringLiteral("\r\"文件地址\" 不能为空");
        QTest::newRow("empty title and file: both, title first")
                << "" << false << "http://"
                << "" << intro + titleMsg + fileMsg + ".";
        QTest::newRow("address without http://") << "新浪" << true << "www.sina.com.cn"
                                                 << "" << intro + urlMsg + ".";
        QTest::newRow("empty address") << "新浪" << true << ""
                                       << "" << intro + urlMsg + ".";
        QTest::newRow("empty title and address") << "" << true << ""
                                                 << "" << intro + titleMsg + urlMsg + ".";
        QTest::newRow("missing file")
                << "记录" << false << ""
                << "/nonexistent/a.txt" << intro + "\r文件 /nonexistent/a.txt 不存在.";
        QTest::newRow("http address") << "新浪" << true << "http://www.sina.com.cn"
                                      << ""
                                      << "";
        // Secure addresses are accepted too.
        QTest::newRow("https address") << "银行" << true << "https://www.icbc.com.cn"
                                       << ""
                                       << "";
        QTest::newRow("existing file") << "记录" << false << ""
                                       << "<file>"
                                       << "";
        QTest::newRow("editor stand-in") << "记事本" << false << ""
                                         << "NotePad.exe"
                                         << "";
    }
    void toolEditorMessages()
    {
        QFETCH(QString, title);
        QFETCH(bool, web);
        QFETCH(QString, url);
        QFETCH(QString, file);
        QFETCH(QString, message);
        if (file == QLatin1String("<file>")) {
            file = db->dir() + QStringLiteral("/备忘.txt");
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        MessageRecorder rec;
        TToolEditorFrm editor;
        editor.show();
        editor.edtTitle->setText(title);
        (web ? editor.RadioButton1 : editor.RadioButton2)->setChecked(true);
        editor.edtUrl->setText(url);
        if (!web)
            editor.edtFile->setText(file);
        editor.OkBtn1->click();
        if (message.isEmpty()) {
            QCOMPARE(rec.count(), 0);
            QCOMPARE(editor.result(), int(QDialog::Accepted));
            QCOMPARE(linkRows().size(), 1);
        } else {
            QCOMPARE(rec.texts(), QStringList {message});
            QVERIFY(editor.isVisible());
            QCOMPARE(linkRows().size(), 0);
        }
    }

    void newWebLinkStoredAsDesigned()
    {
        TToolEditorFrm editor;
        QVERIFY(editor.RadioButton1->isChecked());
        QCOMPARE(editor.edtUrl->text(), QStringLiteral("http://"));
        QCOMPARE(editor.edtFile->text(), QStringLiteral("IEXPLORE.EXE"));
        QVERIFY(!editor.edtFile->isEnabled());
        QVERIFY(!editor.btnBrowse1->isEnabled());
        editor.edtTitle->setText(QStringLiteral("新浪"));
        editor.edtUrl->setText(QStringLiteral("http://www.sina.com.cn"));
        editor.edtNote->setText(QStringLiteral("新闻"));
        editor.OkBtn1->click();
        const QList<LinkRow> rows = linkRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].groupId, 0);
        QCOMPARE(rows[0].title, QStringLiteral("新浪"));
        QCOMPARE(rows[0].file, QStringLiteral("IEXPLORE.EXE"));
        QCOMPARE(rows[0].parameters, QStringLiteral("http://www.sina.com.cn"));
        QCOMPARE(rows[0].note, QStringLiteral("新闻"));

        // Running it opens the address in the browser.
        TLink link;
        QVERIFY(link.Load(rows[0].id));
        QVERIFY(link.Run());
        QCOMPARE(opened, QList<QUrl> {QUrl(QStringLiteral("http://www.sina.com.cn"))});
    }

    void existingLinkKind_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("web");
        QTest::newRow("browser name") << "IEXPLORE.EXE" << true;
        QTest::newRow("other case") << "iexplore.exe" << false;
        QTest::newRow("document") << "/home/a.txt" << false;
    }
    void existingLinkKind()
    {
        QFETCH(QString, file);
        QFETCH(bool, web);
        const int id = addLink(QStringLiteral("链接"), file, QStringLiteral("http://a.cn"));
        TToolEditorFrm editor(id);
        QCOMPARE(editor.edtTitle->text(), QStringLiteral("链接"));
        QCOMPARE(editor.edtUrl->text(), QStringLiteral("http://a.cn"));
        QCOMPARE(editor.RadioButton1->isChecked(), web);
        QCOMPARE(editor.edtUrl->isEnabled(), web);
        QCOMPARE(editor.edtFile->isEnabled(), !web);
        QCOMPARE(editor.edtFile->text(), web ? QStringLiteral("IEXPLORE.EXE") : file);
        // Switching to a web link puts the browser name in the file box.
        editor.RadioButton1->setChecked(true);
        QCOMPARE(editor.edtFile->text(), QStringLiteral("IEXPLORE.EXE"));
    }

    void editingALinkUpdatesIt()
    {
        const QString file = db->dir() + QStringLiteral("/a.txt");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const int id = addLink(QStringLiteral("旧"), QStringLiteral("IEXPLORE.EXE"),
                               QStringLiteral("http://a.cn"));
        TToolEditorFrm editor(id);
        editor.edtTitle->setText(QStringLiteral("新"));
        editor.RadioButton2->setChecked(true);
        editor.edtFile->setText(file);
        editor.OkBtn1->click();
        const QList<LinkRow> rows = linkRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].id, id);
        QCOMPARE(rows[0].title, QStringLiteral("新"));
        QCOMPARE(rows[0].file, file);
        // A document link keeps whatever the address box held.
        QCOMPARE(rows[0].parameters, QStringLiteral("http://a.cn"));
    }

    void runningLinks()
    {
        const QString doc = db->dir() + QStringLiteral("/报价 单.txt");
        QFile d(doc);
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write("x");
        d.close();
        const QString script = db->dir() + QStringLiteral("/run.sh");
        QFile s(script);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write("#!/bin/sh\necho hi\n");
        s.close();
        s.setPermissions(s.permissions() | QFileDevice::ExeOwner);

        TLink link;
        link.lpFile = doc;
        QVERIFY(link.Run());
        QCOMPARE(opened.value(0), QUrl::fromLocalFile(doc));

        link.lpFile = script;
        link.lpParameters = QStringLiteral("-a \"two words\" b");
        QVERIFY(link.Run());
        QCOMPARE(started.value(0),
                 (QStringList {script, QStringLiteral("-a"), QStringLiteral("two words"),
                               QStringLiteral("b")}));

        MessageRecorder rec;
        link.lpFile = db->dir() + QStringLiteral("/gone.txt");
        QVERIFY(!link.Run());
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.texts().first().contains(QStringLiteral("gone.txt")));
    }

    void systemTools_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("program");
        QTest::newRow("editor") << "NotePad.exe"
                                << "leafpad";
        QTest::newRow("editor with path") << "C:\\WINDOWS\\notepad.EXE"
                                          << "leafpad";
        QTest::newRow("calculator") << "calc.exe"
                                    << "galculator";
        QTest::newRow("calculator, bare") << "calc"
                                          << "galculator";
        QTest::newRow("no stand-in") << "winword.exe"
                                     << "";
    }
    void systemTools()
    {
        QFETCH(QString, name);
        QFETCH(QString, program);
        const QString expected = program.isEmpty() ? QString() : bin.filePath(program);
        QCOMPARE(SystemToolProgram(name), expected);
        QCOMPARE(StartSystemTool(name, {QStringLiteral("a.txt")}), !program.isEmpty());
        if (!program.isEmpty())
            QCOMPARE(started.value(0), (QStringList {expected, QStringLiteral("a.txt")}));

        // A link to the tool starts the stand-in with the link's parameters.
        started.clear();
        MessageRecorder rec;
        TLink link;
        link.lpFile = name;
        link.lpParameters = QStringLiteral("b.txt");
        QCOMPARE(link.Run(), !program.isEmpty());
        if (!program.isEmpty())
            QCOMPARE(started.value(0), (QStringList {expected, QStringLiteral("b.txt")}));
    }

    void toolsWindow()
    {
        addLink(QStringLiteral("一"), QStringLiteral("IEXPLORE.EXE"), QStringLiteral("http://1"));
        const int second = addLink(QStringLiteral("二"), QStringLiteral("IEXPLORE.EXE"),
                                   QStringLiteral("http://2"));
        MessageRecorder rec;
        TToolsFrm frm;
        QCOMPARE(frm.windowTitle(), QStringLiteral("工具菜单设置"));
        QCOMPARE(frm.ListBox1->count(), 2);
        QCOMPARE(frm.ListBox1->item(1)->text(), QStringLiteral("二"));
        QCOMPARE(frm.ListBox1->item(1)->data(Qt::UserRole).toInt(), second);

        // Properties and delete need a selection.
        frm.PropertyClick();
        frm.DeleteClick();
        QCOMPARE(rec.texts(), QStringList(2, QStringLiteral("请先从列表中选中一个项目再操作.")));
        QCOMPARE(linkRows().size(), 2);

        // Properties: the list shows the new title.
        frm.ListBox1->setCurrentRow(1);
        ModalScript props {[](QWidget *w) {
            auto *e = qobject_cast<TToolEditorFrm *>(w);
            e->edtTitle->setText(QStringLiteral("贰"));
            e->OkBtn1->click();
        }};
        frm.PropertyClick();
        QVERIFY(props.finished());
        QCOMPARE(frm.ListBox1->item(1)->text(), QStringLiteral("贰"));

        // New: the list is read again.
        ModalScript add {[](QWidget *w) {
            auto *e = qobject_cast<TToolEditorFrm *>(w);
            e->edtTitle->setText(QStringLiteral("三"));
            e->edtUrl->setText(QStringLiteral("http://3"));
            e->OkBtn1->click();
        }};
        frm.NewClick();
        QCOMPARE(frm.ListBox1->count(), 3);
        QCOMPARE(frm.ListBox1->item(2)->text(), QStringLiteral("三"));

        // Delete asks with the title.
        rec.clear();
        rec.answers = {true};
        frm.ListBox1->setCurrentRow(0);
        frm.DeleteClick();
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.messages.first().kind, MsgKind::ConfirmDelete);
        QVERIFY(rec.texts().first().contains(QStringLiteral("一")));
        QCOMPARE(frm.ListBox1->count(), 2);
        QCOMPARE(linkRows().size(), 2);
        QCOMPARE(linkRows().first().title, QStringLiteral("贰"));
    }

    void toolsWindowNeedsTheRight()
    {
        gOperator->Clear();
        gOperator->LoginId = QStringLiteral("li");
        MessageRecorder rec;
        QVERIFY_THROWS_EXCEPTION(EAbort, TToolsFrm::Execute());
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.texts().first().contains(QStringLiteral("(10007).")));
    }

    void tipsNeverEmpty()
    {
        TTipsFrm frm;
        QCOMPARE(frm.windowTitle(), QStringLiteral("每日一贴"));
        frm.show();
        const QString text = frm.Memo1->toPlainText();
        QVERIFY(text.startsWith(QStringLiteral("\n\n")));
        QVERIFY(TTipsFrm::DefaultTips().contains(text.mid(2)));
        QCOMPARE(TTipsFrm::DefaultTips().size(), 8);
        // Either button shows a tip again.
        for (QPushButton *b : {frm.btnPrior1, frm.btnNext1}) {
            frm.Memo1->clear();
            b->click();
            QVERIFY(TTipsFrm::DefaultTips().contains(frm.Memo1->toPlainText().mid(2)));
        }
    }

    void tipsCheckBoxWritesKey1()
    {
        auto stored = [] {
            QSqlQuery q = gDatabase->OpenQuery(
                    QStringLiteral("select Vbool from keyvalue where KeyId=1"));
            return q.next() ? q.value(0).toBool() : false;
        };
        {
            TTipsFrm frm;
            QVERIFY(!frm.CheckBox1->isChecked());
            frm.CheckBox1->click();
            QVERIFY(stored());
        }
        {
            TTipsFrm frm;
            QVERIFY(frm.CheckBox1->isChecked());
            frm.CheckBox1->click();
            QVERIFY(!stored());
        }
    }

    void aboutBox()
    {
        IniFile(Paths::besideExe(QStringLiteral("cfg.ini")))
                .writeString(QStringLiteral("maker"), QStringLiteral("support"),
                             QStringLiteral("help@firm.cn"));
        TaboutFrm frm;
        QCOMPARE(frm.windowTitle(), QStringLiteral("关于..."));
        QCOMPARE(frm.lblProductName1->text(), QStringLiteral("澄川销售管理系统"));
        QCOMPARE(frm.lblVersion1->text(), QStringLiteral("单机版 1.65 (Build070105)"));
        QCOMPARE(frm.lblProductCode1->text(), QStringLiteral("PELMAR165"));
        QCOMPARE(frm.lblDataSource1->text(), gDatabase->GetDataSource());
        QVERIFY(frm.WebUrl().isValid());
        QCOMPARE(frm.SupportUrl().scheme(), QStringLiteral("mailto"));
        QCOMPARE(frm.SupportUrl().path(), QStringLiteral("help@firm.cn"));
        QVERIFY(frm.SupportUrl()
                        .query(QUrl::FullyDecoded)
                        .contains(QStringLiteral("关于技术问题")));
        QVERIFY(frm.SalesUrl().query(QUrl::FullyDecoded).contains(QStringLiteral("关于销售")));
        emit frm.lblPath1->linkActivated(QStringLiteral("#"));
        QCOMPARE(opened, QList<QUrl> {QUrl::fromLocalFile(Paths::exeDir())});
    }

    void companyDialogViewOnly()
    {
        InstallLoginWindows();
        bool okEnabled = true;
        QString title;
        ModalScript script {[&](QWidget *w) {
            auto *frm = qobject_cast<TCompanyInfoFrm *>(w);
            QVERIFY(frm);
            title = frm->windowTitle();
            okEnabled = frm->OkBtn1->isEnabled();
            frm->CancelBtn1->click();
        }};
        gCompany->Edit(true);
        QVERIFY(script.finished());
        QCOMPARE(title, QStringLiteral("公司信息"));
        QVERIFY(!okEnabled);
    }

    void companyDialogSaves()
    {
        InstallLoginWindows();
        ModalScript script {[](QWidget *w) {
            auto *frm = qobject_cast<TCompanyInfoFrm *>(w);
            QVERIFY(frm->OkBtn1->isEnabled());
            frm->EdtCompany1->setText(QStringLiteral("澄川贸易公司"));
            frm->edtZip1->setText(QStringLiteral("100000"));
            frm->MemIntrol1->setPlainText(QStringLiteral("第一行\n第二行"));
            frm->OkBtn1->click();
        }};
        gCompany->Edit(false);
        QVERIFY(script.finished());
        QSqlQuery q = gDatabase->OpenQuery(
                QStringLiteral("select CompanyName,Zip,Profile from Company where Id=0"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("澄川贸易公司"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("100000"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("第一行\n第二行"));
    }
};

QTEST_MAIN(TestAboutTools)
#include "test_about_tools.moc"
