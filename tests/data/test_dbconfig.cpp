#include "TestSupport.h"
#include "data/Conversions.h"
#include "data/DBConfig.h"
#include "data/Paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

class TestDBConfig : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString ini() const { return dir->filePath(QStringLiteral("cfg.ini")); }
    QString fileText() const
    {
        QFile f(ini());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    void writeIni(const QByteArray &text)
    {
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        Paths::setExeDirOverride(dir->path());
    }

    void defaultsWithoutFile()
    {
        TDBConfiger c(ini());
        QCOMPARE(c.providerIdx, 0);
        QCOMPARE(c.defaultCon, true);
        QCOMPARE(c.mssqlPort, 5432);
        QCOMPARE(c.GetConnStr(), QString()); // so the first connection fails
        TDBConfigFrm frm(nullptr, ini());
        QCOMPARE(frm.findChild<QStackedWidget *>("Notebook1")->currentWidget()->objectName(),
                 QStringLiteral("mssql"));
        QCOMPARE(frm.findChild<QLineEdit *>("mssqlPortEdit1")->text(), QStringLiteral("5432"));
    }

    void everyKeyRoundTrips()
    {
        {
            TDBConfiger c(ini());
            c.providerIdx = 0;
            c.defaultCon = false;
            c.mssqlServer = QStringLiteral("服务器一");
            c.mssqlPort = 6543;
            c.mssqlDb = QStringLiteral("销售库");
            c.mssqlUser = QStringLiteral("会计");
            c.mssqlPw = QStringLiteral("密码Secret");
            c.jetfile = QStringLiteral("/数据/澄川.db");
            c.jetUser = QStringLiteral("管理员");
            c.jetPw = QStringLiteral("文件密码");
            c.dipUrl = QStringLiteral("http://example.invalid/dip");
            c.dipUser = QStringLiteral("用户甲");
            c.Save();
        }
        TDBConfiger c(ini());
        QCOMPARE(c.providerIdx, 0);
        QCOMPARE(c.defaultCon, false);
        QCOMPARE(c.mssqlServer, QStringLiteral("服务器一"));
        QCOMPARE(c.mssqlPort, 6543);
        QCOMPARE(c.mssqlDb, QStringLiteral("销售库"));
        QCOMPARE(c.mssqlUser, QStringLiteral("会计"));
        QCOMPARE(c.mssqlPw, QStringLiteral("密码Secret"));
        QCOMPARE(c.jetfile, QStringLiteral("/数据/澄川.db"));
        QCOMPARE(c.jetUser, QStringLiteral("管理员"));
        QCOMPARE(c.jetPw, QStringLiteral("文件密码"));
        QCOMPARE(c.dipUrl, QStringLiteral("http://example.invalid/dip"));
        QCOMPARE(c.dipUser, QStringLiteral("用户甲"));
        QCOMPARE(c.GetConnStr(), c.serverConnStr());

        const QString text = fileText();
        for (const QString &secret : {QStringLiteral("Secret"), QStringLiteral("澄川"),
                                      QStringLiteral("文件密码"), QStringLiteral("Provider")})
            QVERIFY2(!text.contains(secret), qPrintable(secret));
        QVERIFY(text.contains(QStringLiteral("mssqlServer=服务器一")));
        QCOMPARE(QFile::permissions(ini()) & 0x00FF, QFileDevice::Permissions());
        // Saved in the stated order.
        QStringList keys;
        for (const QString &line : text.split('\n'))
            if (line.contains('='))
                keys << line.section('=', 0, 0);
        QCOMPARE(keys,
                 QStringList({"mssqlServer", "mssqlPort", "mssqlDb", "mssqlUser", "mssqlPw",
                              "jetfile", "jetUser", "jetPw", "dipUrl", "dipUser", "providerIdx",
                              "defaultCon", "ConnStr"}));
    }

    void connStrPerProvider()
    {
        TDBConfiger c(ini());
        c.mssqlServer = QStringLiteral("db1");
        c.mssqlPort = 5433;
        c.mssqlDb = QStringLiteral("sales");
        c.mssqlUser = QStringLiteral("u");
        c.mssqlPw = QStringLiteral("p");
        c.jetfile = QStringLiteral("/data/a.db");

        c.providerIdx = 0;
        c.Save();
        QCOMPARE(c.GetConnStr(),
                 QStringLiteral(
                         "Provider=QPSQL;Persist Security Info=False;User ID=u;Password=p;"
                         "Initial Catalog=sales;Data Source=db1;Port=5433;Workstation ID=PELMAR"));

        c.providerIdx = 1;
        c.defaultCon = false;
        c.Save();
        QCOMPARE(c.GetConnStr(),
                 QStringLiteral("Provider=QSQLITE;Mode = ReadWrite;Data Source=/data/a.db;"
                                "Persist Security Info=True"));

        // The default file wins over the configured one, whatever is stored.
        c.defaultCon = true;
        c.Save();
        QCOMPARE(c.GetConnStr(),
                 QStringLiteral("Provider=QSQLITE;Data Source=%1;Persist Security Info=True")
                         .arg(dir->filePath(Paths::exeBaseName() + ".db")));

        // The DIP provider keeps nothing: its data are fetched at every start.
        c.providerIdx = 2;
        c.Save();
        QCOMPARE(TDBConfiger(ini()).providerIdx, 2);
        QVERIFY(fileText().contains(QStringLiteral("ConnStr=\n")));
    }

    void dipAnswer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("connStr");
        QTest::addColumn<int>("messages");
        QTest::newRow("five lines")
                << QByteArray("db.example\r\n5433\r\n销售\r\npw\r\nsales\r\n") << 200
                << QStringLiteral("Provider=QPSQL;Data Source=db.example;Port=5433;"
                                  "User ID=销售;Password=pw;Initial Catalog=sales;"
                                  "Persist Security Info=True")
                << 0;
        QTest::newRow("four lines") << QByteArray("a\nb\nc\nd") << 200 << QString() << 0;
        QTest::newRow("six lines") << QByteArray("a\nb\nc\nd\ne\nf\n") << 200 << QString() << 0;
        QTest::newRow("empty") << QByteArray() << 200 << QString() << 0;
        QTest::newRow("server error") << QByteArray("a\nb\nc\nd\ne") << 500 << QString() << 1;
    }
    void dipAnswer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, connStr);
        QFETCH(int, messages);
        LocalHttpServer server;
        server.setAnswer(QStringLiteral("/dip"), answer, status);
        MessageRecorder rec;
        TDBConfiger c(ini());
        c.providerIdx = 2;
        c.dipUrl = server.baseUrl() + QStringLiteral("/dip");
        c.dipUser = QStringLiteral("甲 & 乙");
        QCOMPARE(c.GetConnStr(), connStr);
        QCOMPARE(rec.count(), messages);
        if (messages)
            QCOMPARE(rec.texts().first(),
                     QStringLiteral("\r\n无法获得DIP连接信息,请检查网络是否畅通.\t"));
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests.first().method, QByteArray("GET"));
        // The user name arrives as one value, however it is spelt.
        QCOMPARE(QUrl::fromPercentEncoding(server.requests.first().target),
                 QStringLiteral("/dip?user=甲 & 乙"));
        QVERIFY(server.requests.first().target.contains("%26"));
    }

    void dipUnreachable()
    {
        MessageRecorder rec;
        TDBConfiger c(ini());
        c.providerIdx = 2;
        c.dipUrl = QStringLiteral("http://127.0.0.1:1/dip");
        QCOMPARE(c.GetConnStr(), QString());
        QCOMPARE(rec.count(), 1);
    }

    void windowSavesOnOkOnly()
    {
        writeIni("[db]\nproviderIdx=1\ndefaultCon=1\n");
        {
            TDBConfigFrm frm(nullptr, ini());
            QCOMPARE(frm.findChild<QComboBox *>("ComboBox1")->currentIndex(), 1);
            QCOMPARE(frm.findChild<QStackedWidget *>("Notebook1")->currentWidget()->objectName(),
                     QStringLiteral("jet4"));
            auto *file = frm.findChild<QLineEdit *>("jetfileEdit1");
            QVERIFY(!file->isEnabled());
            frm.findChild<QCheckBox *>("jetDefaultCheckBox1")->setChecked(false);
            QVERIFY(file->isEnabled());
            file->setText(QStringLiteral("/tmp/x.db"));
            frm.findChild<QComboBox *>("ComboBox1")->setCurrentIndex(2);
            QCOMPARE(frm.findChild<QStackedWidget *>("Notebook1")->currentWidget()->objectName(),
                     QStringLiteral("qxdip"));
            frm.findChild<QPushButton *>("CancelBtn1")->click();
            QCOMPARE(frm.result(), int(QDialog::Rejected));
        }
        QCOMPARE(TDBConfiger(ini()).jetfile, QString());

        TDBConfigFrm frm(nullptr, ini());
        frm.findChild<QCheckBox *>("jetDefaultCheckBox1")->setChecked(false);
        frm.findChild<QLineEdit *>("jetfileEdit1")->setText(QStringLiteral("/tmp/x.db"));
        frm.findChild<QLineEdit *>("mssqlPortEdit1")->setText(QStringLiteral("abc"));
        {
            MessageRecorder rec;
            frm.findChild<QPushButton *>("OkBtn1")->click();
            QCOMPARE(rec.texts(), QStringList({QStringLiteral("\r\n'abc'不是有效的整数值\t")}));
        }
        QCOMPARE(TDBConfiger(ini()).jetfile, QString()); // nothing saved
        frm.findChild<QLineEdit *>("mssqlPortEdit1")->setText(QStringLiteral("5433"));
        frm.findChild<QPushButton *>("OkBtn1")->click();
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        TDBConfiger saved(ini());
        QCOMPARE(saved.jetfile, QStringLiteral("/tmp/x.db"));
        QCOMPARE(saved.mssqlPort, 5433);
        QCOMPARE(saved.defaultCon, false);
    }

    void enterMovesToTheNextField()
    {
        TDBConfigFrm frm(nullptr, ini());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        auto *server = frm.findChild<QLineEdit *>("mssqlServerEdit1");
        server->setFocus();
        QTest::keyClick(server, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), frm.findChild<QLineEdit *>("mssqlDbEdit1"));
        QVERIFY(frm.isVisible());
    }
};

QTEST_MAIN(TestDBConfig)
#include "test_dbconfig.moc"
