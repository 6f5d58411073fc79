/*
 * Exercises IniFile against real files in one temporary directory. Each test lays down raw bytes
 * with the write helper or saves through IniFile, then opens a fresh IniFile or reads the raw
 * bytes and compares the result. Where a saved file must be read back, the first IniFile lives in
 * its own block, so it is destroyed before the second instance or the raw read looks at the file.
 * The data-driven slots pair a _data function that declares columns and rows with a body that
 * fetches one row per run. Together the tests expect case-insensitive sections and keys, untouched
 * lines kept in place, per-line decoding, and old files left whole when a read or a save fails.
 */
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

class TestIni : public QObject
{
    Q_OBJECT

private:
    // Shared by every slot of the object, so file names must not clash between tests; none.ini is
    // expected to stay absent in two different tests.
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    // Returns the exact bytes on disk so tests can compare saved text byte for byte; a file that
    // cannot be opened yields an empty array.
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Writes bytes as given, bypassing IniFile, so fixtures can use any encoding or line ending;
    // WriteOnly truncates an existing file.
    static void write(const QString &file, const QByteArray &data)
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(data);
    }

private Q_SLOTS:
    // Each row is a value a simple INI parser could mangle: blanks a trimmer would strip, quotes
    // that could be taken as delimiters, '=' and ';' that look like separators or comments,
    // non-ASCII text, and the empty string.
    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "server1";
        QTest::newRow("chinese") << "澄川贸易 数据库";
        QTest::newRow("leading and trailing blanks") << "  pw  ";
        QTest::newRow("quoted") << "\"abc\"";
        QTest::newRow("half quoted") << "\"abc";
        QTest::newRow("equals and semicolons") << "a=b;c=d";
        // An empty value must come back as empty, not as the default passed to readString.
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
        // The default differs from every row's value, so a lost or unread key cannot pass by
        // accident.
        QCOMPARE(again.readString("db", "key", "default"), value);
    }

    void keepsUnknownLinesAndOrder()
    {
        const QString file = path(QStringLiteral("keep.ini"));
        // A comment before any section, mixed-case section names and a blank line between sections
        // check that rewriting keeps everything it does not touch.
        write(file, "; comment\n[db]\nfoo=1\nbar=2\n\n[Other]\nx=y\n");
        IniFile ini(file);
        // Upper-case names must match the existing [db] section and bar key, changing bar in place
        // instead of adding new entries.
        QVERIFY(ini.writeString("DB", "BAR", "3"));
        // A new key lands after the last key of its section, before the blank line that separates
        // it from [Other].
        QVERIFY(ini.writeString("db", "baz", "4"));
        // A missing section is appended at the end of the file, after one blank line.
        QVERIFY(ini.writeString("new", "k", "v"));
        QCOMPARE(QString::fromUtf8(read(file)),
                 QStringLiteral(
                         "; comment\n[db]\nfoo=1\nbar=3\nbaz=4\n\n[Other]\nx=y\n\n[new]\nk=v\n"));
    }

    void caseInsensitiveAndDefaults()
    {
        const QString file = path(QStringLiteral("case.ini"));
        // port=abc is not a number, so readInteger is expected to return the given default, not 0.
        write(file, "[Login]\nLastLoginId=sa\n[db]\nport=abc\nflag=1\n");
        IniFile ini(file);
        QCOMPARE(ini.readString("login", "lastloginid"), QStringLiteral("sa"));
        QVERIFY(ini.sectionExists("LOGIN"));
        QVERIFY(!ini.sectionExists("publish"));
        QCOMPARE(ini.readInteger("db", "port", 1433), 1433);
        QCOMPARE(ini.readInteger("db", "missing", 7), 7);
        // The value 1 reads as true; the missing key returns its default of true.
        QCOMPARE(ini.readBool("db", "flag", false), true);
        QCOMPARE(ini.readBool("db", "missing", true), true);
    }

    void readsGbkFiles()
    {
        const QString file = path(QStringLiteral("gbk.ini"));
        // The bytes on disk are GBK, not UTF-8, so the value reads back correctly only if IniFile
        // decodes that encoding.
        QStringEncoder enc("GBK");
        write(file, enc.encode(QStringLiteral("[db]\nmssqlDb=销售数据\n")));
        IniFile ini(file);
        QCOMPARE(ini.readString("db", "mssqlDb"), QStringLiteral("销售数据"));
    }

    // One line an older tool wrote in GBK must not turn the UTF-8 lines into mojibake, and
    // the next save writes every line as UTF-8.
    void mixedEncodingsLineByLine()
    {
        const QString file = path(QStringLiteral("mixed.ini"));
        QStringEncoder gbk("GBK");
        // CRLF and LF endings, a UTF-8 value, a GBK value and a UTF-8 comment share one file, so
        // decoding has to be decided per line.
        write(file,
              QByteArray("[db]\r\nmssqlUser=") + QStringLiteral("张三").toUtf8()
                      + "\r\njetUser=" + gbk.encode(QStringLiteral("李四")) + "\n; "
                      + QStringLiteral("备注").toUtf8() + "\n");
        {
            IniFile ini(file);
            QCOMPARE(ini.readString("db", "mssqlUser"), QStringLiteral("张三"));
            QCOMPARE(ini.readString("db", "jetUser"), QStringLiteral("李四"));
            QVERIFY(ini.writeString("db", "dipUser", QStringLiteral("王五")));
        }
        const QByteArray saved = read(file);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(saved);
        // A clean UTF-8 decode shows that no GBK byte was copied into the saved file unchanged.
        QVERIFY(!utf8.hasError());
        // CRLF becomes LF, and the new key goes after jetUser, the last key of [db], but before
        // the comment line that ends the section.
        QCOMPARE(text,
                 QStringLiteral("[db]\nmssqlUser=张三\njetUser=李四\ndipUser=王五\n; 备注\n"));
    }

    // A write that fails half-way (here: the process may not grow a file past a few bytes,
    // so write() itself fails, as on a full disk) leaves the old file whole.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::newRow("one write") << false;
        QTest::newRow("several writes saved at once") << true;
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(bool, batch);
        const QString file = path(QStringLiteral("full.ini"));
        const QByteArray old
                = "[db]\nproviderIdx=0\nmssqlServer=old-server\n[Login]\nLastLoginId=sa\n";
        write(file, old);
        IniFile ini(file);
        // old is 65 bytes, so the limit set below is 73 bytes, and a 200-character value cannot
        // fit.
        const QString longValue(200, QLatin1Char('x'));
        bool ok = true;
        {
            // Growing a file past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the
            // process; ignored, the write call fails with an error instead.
            const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
            rlimit saved {};
            QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
            rlimit small = saved;
            // Only the soft limit shrinks, so it can be restored later without privilege.
            small.rlim_cur = old.size() + 8;
            QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
            // The guard restores the limit and the signal disposition when the block ends, also
            // when a QVERIFY inside returns early, so later tests can write files again.
            const auto restore = qScopeGuard([&] {
                ::setrlimit(RLIMIT_FSIZE, &saved);
                std::signal(SIGXFSZ, oldSignal);
            });
            // In batch mode the test expects each writeString to report success; only the combined
            // save at endUpdate fails.
            if (batch) {
                ini.beginUpdate();
                QVERIFY(ini.writeString("db", "mssqlServer", "new-server"));
                QVERIFY(ini.writeString("db", "mssqlDb", longValue));
                ok = ini.endUpdate();
            } else {
                ok = ini.writeString("db", "mssqlDb", longValue);
            }
        }
        // The file must still hold exactly the old 65 bytes, neither truncated nor partly
        // overwritten.
        QVERIFY(!ok);
        QCOMPARE(read(file), old);
        // No temporary file is left behind.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("full.ini*")}, QDir::Files),
                 QStringList {QStringLiteral("full.ini")});
        // Once writing works again, the pending change is saved with the next write.
        QVERIFY(ini.writeString("db", "mssqlPort", "5432"));
        // The long value that failed to save earlier is now on disk, and the untouched [Login]
        // section survives, so the failed change was kept in memory and saved later.
        IniFile again(file);
        QCOMPARE(again.readString("db", "mssqlDb"), longValue);
        QCOMPARE(again.readString("Login", "LastLoginId"), QStringLiteral("sa"));
    }

    // A file that exists but cannot be read reads as defaults and is never replaced: saving
    // would drop every line that could not be read.
    void unreadableFileIsLeftAlone_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("a folder in its place") << true;
        QTest::newRow("no read permission") << false;
    }
    void unreadableFileIsLeftAlone()
    {
        QFETCH(bool, folder);
        const QString file
                = path(folder ? QStringLiteral("folder.ini") : QStringLiteral("locked.ini"));
        const QByteArray old = "[db]\nproviderIdx=0\n";
        if (folder) {
            // mkpath puts a directory at the file's path, so the path exists but cannot be opened
            // as a file.
            QVERIFY(QDir().mkpath(file));
        } else {
            // File mode bits do not stop root from reading, so the read would succeed and the row
            // would prove nothing.
            if (::geteuid() == 0)
                QSKIP("permissions do not keep root from reading");
            write(file, old);
            // Owner write only: opening for reading fails while opening for writing would still
            // work, so a save could replace content that was never read.
            QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
        }
        {
            IniFile ini(file);
            // readError is set because the file exists but could not be read, and the default
            // comes back even for a key the file holds.
            QVERIFY(ini.readError());
            QCOMPARE(ini.readString("db", "providerIdx", "d"), QStringLiteral("d"));
            // Both a single write and a batched endUpdate must refuse, whatever was queued.
            QVERIFY(!ini.writeString("db", "providerIdx", "1"));
            ini.beginUpdate();
            ini.writeString("db", "mssqlDb", "x");
            QVERIFY(!ini.endUpdate());
        }
        if (folder) {
            QVERIFY(QFileInfo(file).isDir());
        } else {
            // Read permission is restored only so the bytes can be compared.
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            QCOMPARE(read(file), old);
        }
        // A path that does not exist does not set readError.
        QVERIFY(!IniFile(path(QStringLiteral("none.ini"))).readError());
    }

    void writtenFileIsPrivate()
    {
        const QString file = path(QStringLiteral("perm.ini"));
        IniFile ini(file);
        QVERIFY(ini.writeString("db", "mssqlPw", "x"));
        const QFileDevice::Permissions p = QFile::permissions(file);
        // The file is written without an existing copy, so these bits are what IniFile itself sets
        // on a new file.
        QVERIFY(p.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(p & 0x00FF, QFileDevice::Permissions()); // nothing for group and others
    }

    void missingFileReadsDefaults()
    {
        IniFile ini(path(QStringLiteral("none.ini")));
        QCOMPARE(ini.readString("db", "ConnStr", "d"), QStringLiteral("d"));
        // Reading alone must not create the file.
        QVERIFY(!QFile::exists(path(QStringLiteral("none.ini"))));
    }
};

QTEST_GUILESS_MAIN(TestIni)
#include "test_ini.moc"
