#include "platform/ini/IniFile.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

class TestIni : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    static void write(const QString &file, const QByteArray &data)
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(data);
    }

private Q_SLOTS:
    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "server1";
        QTest::newRow("chinese") << "澄川贸易 数据库";
        QTest::newRow("leading and trailing blanks") << "  pw  ";
        QTest::newRow("quoted") << "\"abc\"";
        QTest::newRow("half quoted") << "\"abc";
        QTest::newRow("equals and semicolons") << "a=b;c=d";
        QTest::newRow("empty") << "";
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, value);
        const QString file = path(QStringLiteral("rt.ini"));
        {
            IniFile ini(file);
            QVERIFY(ini.writeString("db", "key", value));
        }
        IniFile again(file);
        QCOMPARE(again.readString("db", "key", "default"), value);
    }

    void keepsUnknownLinesAndOrder()
    {
        const QString file = path(QStringLiteral("keep.ini"));
        write(file, "; comment\n[db]\nfoo=1\nbar=2\n\n[Other]\nx=y\n");
        IniFile ini(file);
        QVERIFY(ini.writeString("DB", "BAR", "3"));
        QVERIFY(ini.writeString("db", "baz", "4"));
        QVERIFY(ini.writeString("new", "k", "v"));
        QCOMPARE(QString::fromUtf8(read(file)),
                 QStringLiteral(
                         "; comment\n[db]\nfoo=1\nbar=3\nbaz=4\n\n[Other]\nx=y\n\n[new]\nk=v\n"));
    }

    void caseInsensitiveAndDefaults()
    {
        const QString file = path(QStringLiteral("case.ini"));
        write(file, "[Login]\nLastLoginId=sa\n[db]\nport=abc\nflag=1\n");
        IniFile ini(file);
        QCOMPARE(ini.readString("login", "lastloginid"), QStringLiteral("sa"));
        QVERIFY(ini.sectionExists("LOGIN"));
        QVERIFY(!ini.sectionExists("publish"));
        QCOMPARE(ini.readInteger("db", "port", 1433), 1433);
        QCOMPARE(ini.readInteger("db", "missing", 7), 7);
        QCOMPARE(ini.readBool("db", "flag", false), true);
        QCOMPARE(ini.readBool("db", "missing", true), true);
    }

    void readsGbkFiles()
    {
        const QString file = path(QStringLiteral("gbk.ini"));
        QStringEncoder enc("GBK");
        write(file, enc.encode(QStringLiteral("[db]\nmssqlDb=销售数据\n")));
        IniFile ini(file);
        QCOMPARE(ini.readString("db", "mssqlDb"), QStringLiteral("销售数据"));
    }

    void writtenFileIsPrivate()
    {
        const QString file = path(QStringLiteral("perm.ini"));
        IniFile ini(file);
        QVERIFY(ini.writeString("db", "mssqlPw", "x"));
        const QFileDevice::Permissions p = QFile::permissions(file);
        QVERIFY(p.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(p & 0x00FF, QFileDevice::Permissions()); // nothing for group and others
    }

    void missingFileReadsDefaults()
    {
        IniFile ini(path(QStringLiteral("none.ini")));
        QCOMPARE(ini.readString("db", "ConnStr", "d"), QStringLiteral("d"));
        QVERIFY(!QFile::exists(path(QStringLiteral("none.ini"))));
    }
};

QTEST_GUILESS_MAIN(TestIni)
#include "test_ini.moc"
