// A configured local database file that is missing must not be made afresh by the driver:
// an empty file without tables (and readable by others) would stand in for the firm's data.
#include "TestSupport.h"
#include "data/Database.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestLocalFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingFileIsNotCreated_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("in an existing folder") << "销售.db";
        QTest::newRow("in a missing folder") << "gone/销售.db";
    }
    void missingFileIsNotCreated()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString file = dir.filePath(name);
        MessageRecorder rec;
        QVERIFY(!gDatabase->Connect(
                QStringLiteral("Provider=QSQLITE;Data Source=%1;Persist Security Info=True")
                        .arg(file)));
        QVERIFY(!gDatabase->Connected());
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.texts().first().startsWith(QStringLiteral("\r\n连接时失败,提示如下:\r\n")));
        QVERIFY2(rec.texts().first().contains(file), qPrintable(rec.texts().first()));
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
};

QTEST_MAIN(TestLocalFile)
#include "test_local_file.moc"
