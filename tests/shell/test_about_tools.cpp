/*
 * Exercises the shell's dialogs and windows, the running of links and the lookup of system tools,
 * each test against a database of its own. init points the program's directory at that database's
 * folder and replaces the shell hooks with recorders. Addresses handed to the desktop collect in
 * opened and programs started collect in started, and both report success unless a test installs
 * refusing hooks. initTestCase leaves only a folder of two empty executable scripts on PATH.
 * MessageRecorder captures what the user would be told, ModalScript scripts the modal dialogs, and
 * linkRows reads the link table directly to see what a save stored.
 */
#include "TestSupport.h"
#include "data/Database.h"
#include "data/InputLimits.h"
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
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

namespace {

// One row of the link table as the tests compare it; the ids stay at -1 unless a row was read into
// them.
struct LinkRow
{
    int id = -1;
    int groupId = -1;
    QString title, file, parameters, note;
};

// Ordered by Id, so last() is the row with the highest id and positions in the list match the
// tools window's order.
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

// Returns the id of the row with the highest Id, which is the new row only as long as Insert
// assigns ids that increase.
int addLink(const QString &title, const QString &file, const QString &parameters)
{
    TLink link;
    link.Title = title;
    link.lpFile = file;
    link.lpParameters = parameters;
    link.Insert();
    return linkRows().last().id;
}

// Every refusal message from the tool editor starts with this text, then one "\r"-led part per
// faulty field, then a closing ".".
const QString intro = QStringLiteral("请按以下提示完成各项内容:\t\r");

} // namespace

// The about box, the tips, the company dialog, the tools window and the tool editor.
class TestAboutTools : public QObject
{
    Q_OBJECT

private:
    // Created again in init and dropped in cleanup, so no test sees another test's links, company
    // rows or settings.
    std::unique_ptr<TestDatabase> db;
    // A PATH with one editor and one calculator, so the stand-ins are the same on every machine.
    QTemporaryDir bin;
    // Holds PATH as it was before initTestCase, and cleanupTestCase puts it back.
    QByteArray savedPath;
    // Filled by the shell hooks that init installs; started holds the program followed by its
    // arguments, one list per start.
    QList<QUrl> opened;
    QList<QStringList> started;

private Q_SLOTS:
    // Sets the product globals that the about box shows. It then writes two empty shell scripts
    // into bin and makes bin the whole PATH, so lookups of the editor and calculator find these
    // scripts and nothing installed on the machine.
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
            // The execute bit lets the PATH lookups below treat each script as a program that can
            // run.
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        savedPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit());
    }
    void cleanupTestCase() { qputenv("PATH", savedPath); }
    // The program's directory is pointed at the database folder, so cfg.ini and the other files
    // "beside the program" are per-test files. Both hooks record their input and return true,
    // which makes opening or starting anything count as done.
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
        // Undoes init in reverse order: hooks, operator and directory override first, then the
        // database those refer to.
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
        // Stands in for a file that exists: an empty file is created in the database folder and
        // closed when f goes out of scope.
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
        // Web rows leave the file box with whatever content the editor started with.
        if (!web)
            editor.edtFile->setText(file);
        editor.OkBtn1->click();
        // An accepted link means no message, a dialog result of Accepted and one stored row. A
        // refused link means exactly the expected message, the dialog still open and nothing
        // stored.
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
        // The browser's name is stored but never shown.
        QVERIFY(editor.edtFile->text().isEmpty());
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
        // A web link opens its address through the desktop hook and starts no program.
        QVERIFY(link.Run());
        QCOMPARE(opened, QList<QUrl> {QUrl(QStringLiteral("http://www.sina.com.cn"))});
    }

    // Only the exact upper-case browser name marks a row as a web link, so the lower-case spelling
    // opens as a file link showing that name.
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
        const QString shownFile = web ? QString() : file;
        QCOMPARE(editor.edtFile->text(), shownFile);
        // Switching back and forth leaves the file box as it was: the browser's name never
        // shows, neither in the box nor as the file dialog's starting point.
        editor.RadioButton1->setChecked(true);
        editor.RadioButton2->setChecked(true);
        QCOMPARE(editor.edtFile->text(), shownFile);
    }

    // Changing a stored web link into a file link must update the same row rather than add one, so
    // the id stays the same.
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
        // The address belonged to the web link: the document link takes none of it.
        QCOMPARE(rows[0].parameters, QString());
    }

    // A program link starts with the arguments of its row, never with the address box.
    void programLinkArguments_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("storedParameters");
        QTest::addColumn<QString>("savedParameters");
        QTest::addColumn<QStringList>("arguments");
        // A new file link leaves the greyed address box out entirely, so nothing is stored and the
        // program starts with no arguments.
        QTest::newRow("new link, greyed address box") << false << ""
                                                      << "" << QStringList();
        // Quotes group words, so "-a \"two words\"" starts the program with two arguments, "-a"
        // and "two words".
        QTest::newRow("stored arguments kept")
                << true << "-a \"two words\""
                << "-a \"two words\"" << QStringList {"-a", "two words"};
        // Rows that older editors stored with the greyed box's text.
        QTest::newRow("stored bare address dropped") << true << "http://"
                                                     << "" << QStringList();
    }
    // For the stored rows, the untouched row is run first, then the row is saved again through the
    // editor as a file link. The test checks what the parameters column holds and which arguments
    // the saved row starts with.
    void programLinkArguments()
    {
        QFETCH(bool, stored);
        QFETCH(QString, storedParameters);
        QFETCH(QString, savedParameters);
        QFETCH(QStringList, arguments);
        const QString script = db->dir() + QStringLiteral("/run.sh");
        QFile s(script);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write("#!/bin/sh\n");
        s.close();
        s.setPermissions(s.permissions() | QFileDevice::ExeOwner);

        int id = -1;
        if (stored) {
            id = addLink(QStringLiteral("脚本"), script, storedParameters);
            // Even unedited, the row starts the program with the right arguments.
            TLink link;
            QVERIFY(link.Load(id));
            QVERIFY(link.Run());
            // value(0) gives an empty list when nothing was started, so a start that never
            // happened fails the comparison instead of reading past the end.
            QCOMPARE(started.value(0), QStringList {script} + arguments);
            started.clear();
        }
        MessageRecorder rec;
        TToolEditorFrm editor(id);
        editor.show();
        editor.edtTitle->setText(QStringLiteral("脚本"));
        editor.RadioButton2->setChecked(true);
        editor.edtFile->setText(script);
        editor.OkBtn1->click();
        QCOMPARE(rec.count(), 0);
        const QList<LinkRow> rows = linkRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].file, script);
        QCOMPARE(rows[0].parameters, savedParameters);
        TLink link;
        QVERIFY(link.Load(rows[0].id));
        QVERIFY(link.Run());
        QCOMPARE(started.value(0), QStringList {script} + arguments);
    }

    // Whatever a link or a command cannot open or start, it says so, once, naming it.
    void failuresAreSaid_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("editor not installed")
                << "notepad"
                << "无法启动记事本: 系统中没有找到文本编辑器, 请安装 gedit 或 kate 等程序.";
        QTest::newRow("calculator not installed")
                << "calc"
                << "无法启动计算器: 系统中没有找到计算器, 请安装 kcalc 或 galculator 等程序.";
        QTest::newRow("web site")
                << "web"
                << "无法打开 https://pelmar.example.com/: 请确认系统中安装了网页浏览器.";
        QTest::newRow("mail") << "mail"
                              << "无法打开电子邮件程序, 请直接给 sales@firm.cn 写信.";
        QTest::newRow("file beside the program missing")
                << "readme"
                << "无法打开 <dir>/readme.txt: 文件不存在.";
        QTest::newRow("program that does not start")
                << "program"
                << "无法启动 <dir>/run.sh, 请确认该程序可以运行.";
        QTest::newRow("program link to nothing") << "missing program"
                                                 << "无法打开 <dir>/gone: 文件或程序不存在.";
        QTest::newRow("web link without address") << "empty web link"
                                                  << "无法打开 \"新浪\": 这个链接没有网址.";
    }
    void failuresAreSaid()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        // Paths in the expected messages depend on the per-test folder, so the "<dir>" marker is
        // replaced with it.
        message.replace(QStringLiteral("<dir>"), db->dir());
        const QString script = db->dir() + QStringLiteral("/run.sh");
        QFile s(script);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write("#!/bin/sh\n");
        s.close();
        s.setPermissions(s.permissions() | QFileDevice::ExeOwner);
        // Nothing installed, and a desktop that refuses whatever it is given.
        QTemporaryDir emptyBin;
        qputenv("PATH", emptyBin.path().toLocal8Bit());
        // The guard restores the test case's folder of scripts, not the original PATH, because
        // later tests in this case expect the scripts to be found.
        const auto restorePath = qScopeGuard([this] { qputenv("PATH", bin.path().toLocal8Bit()); });
        // Hooks that return false make every open and every start fail, so each case reaches its
        // own failure message.
        SetShellHooks({[](const QUrl &) { return false; },
                       [](const QString &, const QStringList &) { return false; }});

        MessageRecorder rec;
        TLink link;
        link.Title = QStringLiteral("新浪");
        // done starts true, so a "what" value that matches no branch fails the check below.
        bool done = true;
        if (what == QLatin1String("notepad"))
            done = RunSystemTool(QStringLiteral("NotePad.exe"));
        else if (what == QLatin1String("calc"))
            done = RunSystemTool(QStringLiteral("calc.exe"));
        else if (what == QLatin1String("web"))
            done = OpenAddress(QUrl(QStringLiteral("https://pelmar.example.com/")));
        else if (what == QLatin1String("mail"))
            done = OpenAddress(
                    MailUrl(QStringLiteral("sales@firm.cn"), QStringLiteral("购买咨询")));
        else if (what == QLatin1String("readme"))
            done = OpenFileBesideExe(QStringLiteral("readme.txt"));
        else if (what == QLatin1String("program")) {
            link.lpFile = script;
            done = link.Run();
        } else if (what == QLatin1String("missing program")) {
            link.lpFile = db->dir() + QStringLiteral("/gone");
            done = link.Run();
        } else if (what == QLatin1String("empty web link")) {
            // The web-link file name with empty parameters gives a web link that has no address.
            link.lpFile = WebLinkFile;
            done = link.Run();
        }
        QVERIFY(!done);
        // Exactly one message, wrapped the way the recorder sees all messages: "\r\n" before the
        // text and a tab after it, shown as an error.
        QCOMPARE(rec.texts(), QStringList {QStringLiteral("\r\n") + message + QLatin1Char('\t')});
        QCOMPARE(rec.messages.first().kind, MsgKind::Error);
    }

    // The help menu's "自述文件" and "最新功能" open the files the build puts beside the program.
    void shippedReadmeAndWhatsNew()
    {
        const QString binDir = QDir(QCoreApplication::applicationDirPath())
                                       .absoluteFilePath(QStringLiteral("../../bin"));
        if (!QFileInfo::exists(binDir + QStringLiteral("/help")))
            QSKIP("the shipped files have not been copied beside the program (build target all)");
        Paths::setExeDirOverride(binDir);
        const QHash<QString, QStringList> mentions = {
                {QStringLiteral("readme.txt"),
                 {QStringLiteral("澄川销售管理系统"), QStringLiteral("SQLite"),
                  QStringLiteral("PostgreSQL"), QStringLiteral("pelmar --init-db"),
                  QStringLiteral("cfg.ini")}},
                {QStringLiteral("whatsnew.txt"),
                 {QStringLiteral("1.65"), QStringLiteral("农历"), QStringLiteral("导出"),
                  QStringLiteral("cfg.ini")}},
        };
        MessageRecorder rec;
        // QHash gives no order, but each file is checked on its own, so the order does not matter.
        for (auto it = mentions.cbegin(); it != mentions.cend(); ++it) {
            const QString path = Paths::besideExe(it.key());
            QFile f(path);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString text = utf8.decode(f.readAll());
            QVERIFY2(!utf8.hasError(), qPrintable(it.key()));
            for (const QString &word : it.value())
                QVERIFY2(text.contains(word), qPrintable(it.key() + ": " + word));
            // Cleared for each file, so the comparison sees only the URL opened for this one.
            opened.clear();
            QVERIFY(OpenFileBesideExe(it.key()));
            QCOMPARE(opened, QList<QUrl> {QUrl::fromLocalFile(path)});
        }
        QCOMPARE(rec.count(), 0);
    }

    // A document whose name has a space and non-ASCII letters opens as a file URL. A script is
    // started with its parameters split at spaces, except inside quotes. A missing file is refused
    // with one message that names it.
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
        // The expected program is the full path of the script in bin, as the PATH lookup returns
        // it.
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

    // The list holds the link titles in Id order, and each item carries its row id under
    // Qt::UserRole.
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
        // The script works on the modal editor that PropertyClick opens, changes the title and
        // confirms. The list item is then expected to show the new title in place.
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
        // The recorded answer true confirms the delete question, whose text must carry the title
        // of the selected row.
        rec.answers = {true};
        frm.ListBox1->setCurrentRow(0);
        frm.DeleteClick();
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.messages.first().kind, MsgKind::ConfirmDelete);
        QVERIFY(rec.texts().first().contains(QStringLiteral("一")));
        // Removing row 0 ("一") leaves the renamed second link first by Id, both in the list and in
        // the table.
        QCOMPARE(frm.ListBox1->count(), 2);
        QCOMPARE(linkRows().size(), 2);
        QCOMPARE(linkRows().first().title, QStringLiteral("贰"));
    }

    // An operator with only a login id set must be refused: Execute shows one message with the
    // code checked below and throws EAbort instead of opening the window.
    void toolsWindowNeedsTheRight()
    {
        gOperator->Clear();
        gOperator->LoginId = QStringLiteral("li");
        MessageRecorder rec;
        QVERIFY_THROWS_EXCEPTION(EAbort, TToolsFrm::Execute());
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.texts().first().contains(QStringLiteral("(10007).")));
    }

    // A tip is shown as two newlines followed by one of the eight default tips. Clearing the memo
    // before each click shows that both buttons write a tip again.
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
        // Reads the flag stored under KeyId 1, with false when no row exists yet.
        auto stored = [] {
            QSqlQuery q = gDatabase->OpenQuery(
                    QStringLiteral("select Vbool from keyvalue where KeyId=1"));
            return q.next() ? q.value(0).toBool() : false;
        };
        {
            // The second dialog must read the value the first one stored: it opens checked, and
            // unchecking stores false again.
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

    // The support address is written to the cfg.ini in the per-test folder, so the about box's
    // mailto link must take its path from there. Its query carries the subject text.
    void aboutBox()
    {
        IniFile(Paths::besideExe(QStringLiteral("cfg.ini")))
                .writeString(QStringLiteral("maker"), QStringLiteral("support"),
                             QStringLiteral("help@firm.cn"));
        TaboutFrm frm;
        QCOMPARE(frm.windowTitle(), QStringLiteral("关于..."));
        QCOMPARE(frm.lblProductName1->text(), QStringLiteral("澄川销售管理系统"));
        // The version label is the edition and the build joined by one space.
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
        // The path label's link is fired directly, and it must open the program's folder as a
        // local file URL.
        emit frm.lblPath1->linkActivated(QStringLiteral("#"));
        QCOMPARE(opened, QList<QUrl> {QUrl::fromLocalFile(Paths::exeDir())});
    }

    // Text longer than its column, typed past the box's limit by a program: OK names the box,
    // keeps the dialog open with the text and gives the box the focus; nothing is stored.
    void toolEditorTooLong_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("width");
        QTest::newRow("title") << "edtTitle"
                               << "标题" << 50;
        QTest::newRow("address") << "edtUrl"
                                 << "网址" << 255;
        QTest::newRow("file") << "edtFile"
                              << "文件地址" << 255;
        QTest::newRow("description") << "edtNote"
                                     << "描述" << 100;
    }
    void toolEditorTooLong()
    {
        QFETCH(QString, box);
        QFETCH(QString, caption);
        QFETCH(int, width);
        MessageRecorder rec;
        TToolEditorFrm editor;
        editor.show();
        auto *edit = editor.findChild<QLineEdit *>(box);
        QVERIFY(edit);
        // The limit is checked before it is lifted at the 32767 line, so a box that allowed too
        // much would fail here.
        QCOMPARE(edit->maxLength(), width);
        editor.edtTitle->setText(QStringLiteral("链接"));
        QString text;
        if (box == QLatin1String("edtFile")) {
            // An existing file whose path is too long for the column.
            const QString dir = db->dir() + QLatin1Char('/') + QString(200, u'd');
            QVERIFY(QDir().mkpath(dir));
            // The whole path comes to width + 2 characters, whatever the length of the database
            // folder: for 255 it is 257. The file is then created so the editor cannot refuse it
            // as missing.
            text = dir + QLatin1Char('/') + QString(width - dir.size() + 1, u'f');
            QFile f(text);
            QVERIFY(f.open(QIODevice::WriteOnly));
            editor.RadioButton2->setChecked(true);
        } else if (box == QLatin1String("edtUrl")) {
            text = QStringLiteral("http://") + QString(width - 6, u'a');
        } else {
            // One character over the limit, for example 51 for the 50-wide title.
            text = QString(width + 1, u'长');
        }
        // Lifting the limit lets setText store the over-long text, as a program could; with the
        // limit in place the box would cut it short.
        edit->setMaxLength(32767);
        edit->setText(text);
        editor.OkBtn1->click();
        QCOMPARE(rec.texts(),
                 QStringList {QStringLiteral("\r\n%1 最多只能输入 %2 个字符.\t")
                                      .arg(caption)
                                      .arg(width)});
        QVERIFY(editor.isVisible());
        QCOMPARE(edit->text(), text);
        QCOMPARE(editor.focusWidget(), edit);
        QCOMPARE(linkRows().size(), 0);
    }

    void companyDialogTooLong_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("width");
        QTest::newRow("name") << "EdtCompany1"
                              << "企业名称" << 100;
        QTest::newRow("manager") << "EdtLawMan1"
                                 << "负责人" << 30;
        QTest::newRow("telephone") << "EdtTel1"
                                   << "联系电话" << 50;
        QTest::newRow("fax") << "EdtFax1"
                             << "传真号码" << 50;
        QTest::newRow("address") << "EdtAddress1"
                                 << "地址" << 100;
        QTest::newRow("post code") << "edtZip1"
                                   << "邮编" << 10;
    }
    // Everything is recorded inside the modal company dialog before Cancel closes it, then checked
    // once Edit has returned. The dialog must refuse, keep the text and focus the named box, and
    // no company row may exist.
    void companyDialogTooLong()
    {
        QFETCH(QString, box);
        QFETCH(QString, caption);
        QFETCH(int, width);
        InstallLoginWindows();
        MessageRecorder rec;
        // Digits, so a numbers-only box such as the post code still takes the text.
        const QString text = QString(width + 1, u'8');
        int maxLength = 0;
        bool open = false;
        QString kept;
        QString focus;
        ModalScript script {[&](QWidget *w) {
            auto *frm = qobject_cast<TCompanyInfoFrm *>(w);
            frm->EdtCompany1->setText(QStringLiteral("澄川贸易公司"));
            auto *edit = frm->findChild<QLineEdit *>(box);
            maxLength = edit->maxLength();
            edit->setMaxLength(32767);
            edit->setText(text);
            frm->OkBtn1->click();
            open = frm->isVisible();
            kept = edit->text();
            // The focus is compared by object name because the dialog no longer exists when the
            // checks run.
            focus = frm->focusWidget() ? frm->focusWidget()->objectName() : QString();
            frm->CancelBtn1->click();
        }};
        gCompany->Edit(false);
        QVERIFY(script.finished());
        QCOMPARE(maxLength, width);
        QCOMPARE(rec.texts(),
                 QStringList {QStringLiteral("\r\n%1 最多只能输入 %2 个字符.\t")
                                      .arg(caption)
                                      .arg(width)});
        QVERIFY(open);
        QCOMPARE(kept, text);
        QCOMPARE(focus, box);
        QSqlQuery q = gDatabase->OpenQuery(QStringLiteral("select count(*) from Company"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    // What the user reads when a save is refused after all: the box is named by its caption,
    // found by the engine's column or, where the engine names none (PostgreSQL's "value too
    // long"), by its text being longer than its column; never the statement.
    void refusedSaveNamesTheBox_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("explained");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("focused");
        QTest::newRow("database refuses the telephone")
                << "database" << true << "联系电话 最多只能输入 50 个字符." << true;
        QTest::newRow("refused statement, no box at fault")
                << "statement" << true << "数据库拒绝保存输入的内容,请检查各项内容后再试." << false;
        QTest::newRow("database lost") << "lost" << true << "与数据库服务器的连接已断开." << false;
        QTest::newRow("the program's own refusal")
                << "own" << true << "登陆名 li 已经存在,请换一个登陆名." << false;
        QTest::newRow("silent abort") << "abort" << false << "" << false;
        QTest::newRow("fault of the program") << "fault" << false << "" << false;
    }
    void refusedSaveNamesTheBox()
    {
        QFETCH(QString, error);
        QFETCH(bool, explained);
        QFETCH(QString, message);
        QFETCH(bool, focused);
        // Two boxes are registered against Company columns. Fax starts with the focus and a short
        // text, while the telephone box holds 51 digits against its 50-wide column, so only it can
        // be at fault.
        QWidget window;
        auto *fax = new QLineEdit(&window);
        auto *tel = new QLineEdit(&window);
        TInputLimits limits;
        limits.add(fax, QStringLiteral("Company"), QStringLiteral("Fax"),
                   QStringLiteral("传真号码"));
        limits.add(tel, QStringLiteral("Company"), QStringLiteral("Tel"),
                   QStringLiteral("联系电话"));
        window.show();
        fax->setFocus();
        fax->setText(QStringLiteral("010-1"));
        tel->setMaxLength(32767);
        tel->setText(QString(51, u'8'));

        MessageRecorder rec;
        // Runs the raising code and hands any caught std::exception to limits.explain, returning
        // its answer. If nothing is raised, it warns and returns false.
        auto explain = [&](auto &&raise) {
            try {
                raise();
            } catch (const std::exception &e) {
                return limits.explain(e);
            }
            qWarning("nothing was raised");
            return false;
        };
        bool result = false;
        // A real save of the 51-digit telephone, so the database refuses it.
        if (error == QLatin1String("database")) {
            result = explain([&] {
                TCompany company;
                company.CompanyName = QStringLiteral("澄川贸易公司");
                company.Tel = tel->text();
                company.Save();
            });
        } else if (error == QLatin1String("statement")) {
            // The telephone is shortened first, so no box is too long; the message names no box
            // and the focus stays on the fax box.
            tel->setText(QStringLiteral("010-2"));
            result = explain([] {
                throw EStatementError(QStringLiteral("syntax error\r\ninsert into Company"),
                                      QStringLiteral("syntax error"),
                                      QStringLiteral("insert into Company"));
            });
        } else if (error == QLatin1String("lost")) {
            result = explain(
                    [] { throw EConnectionLost(QStringLiteral("与数据库服务器的连接已断开.")); });
        } else if (error == QLatin1String("own")) {
            result = explain(
                    [] { throw Exception(QStringLiteral("登陆名 li 已经存在,请换一个登陆名.")); });
        } else if (error == QLatin1String("abort")) {
            result = explain([] { throw EAbort(); });
        } else {
            // Neither a plain EAbort nor an exception from outside the program's types is
            // explained, so the user sees nothing.
            result = explain([] { throw std::runtime_error("bad"); });
        }
        QCOMPARE(result, explained);
        // A lost connection is shown as an error and every other explained failure as information.
        if (!message.isEmpty())
            QCOMPARE(rec.messages.first().kind,
                     error == QLatin1String("lost") ? MsgKind::Error : MsgKind::Info);
        QCOMPARE(rec.texts(),
                 message.isEmpty()
                         ? QStringList()
                         : QStringList {QStringLiteral("\r\n") + message + QLatin1Char('\t')});
        // Only a message that names the telephone box moves the focus to it.
        QCOMPARE(window.focusWidget(), focused ? tel : fax);
        // Whatever the failure, no company row may have been saved.
        QSqlQuery q = gDatabase->OpenQuery(QStringLiteral("select count(*) from Company"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    // Edit(true) opens the dialog for viewing only, so OK must be disabled.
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

    // The dialog saves the company as the row with Id 0, and the multi-line profile keeps its line
    // break.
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
