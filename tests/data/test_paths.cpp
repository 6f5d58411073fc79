// Where a user's cfg.ini and database live: beside the program when it runs from a folder of
// its own (the build), in the user's data folder when the program is an installed, shared tree.
#include "data/Paths.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(text);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestPaths : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> tmp;
    QByteArray savedXdg;
    bool hadXdg = false;
    // A program folder as the package installs it: the shipped cfg.ini and the marker.
    QString installedTree()
    {
        const QString dir = tmp->filePath(QStringLiteral("opt/pelmar"));
        writeFile(QDir(dir).filePath(QStringLiteral("cfg.ini")),
                  "[db]\nproviderIdx=1\ndefaultCon=1\n");
        writeFile(QDir(dir).filePath(QString::fromLatin1(Paths::InstalledMarker)), "[layout]\n");
        return dir;
    }
    QString userDir() const { return tmp->filePath(QStringLiteral("xdg/pelmar")); }

private Q_SLOTS:
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        savedXdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", tmp->filePath(QStringLiteral("xdg")).toUtf8());
    }
    void cleanup()
    {
        if (hadXdg)
            qputenv("XDG_DATA_HOME", savedXdg);
        else
            qunsetenv("XDG_DATA_HOME");
        Paths::setExeDirOverride(QString());
    }

    void userDataDirFollowsXdgDataHome()
    {
        QCOMPARE(Paths::userDataDir(), userDir());
        // Without the variable, the usual place under the home folder.
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(Paths::userDataDir(),
                 QDir::home().filePath(QStringLiteral(".local/share/pelmar")));
    }

    void dataFolderOfAProgramFolder_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("besideProgram");
        QTest::newRow("a folder of its own, as the build") << false << true;
        // Root may write into /opt as well: the marker still sends the files to the user.
        QTest::newRow("an installed tree") << true << false;
    }
    void dataFolderOfAProgramFolder()
    {
        QFETCH(bool, installed);
        QFETCH(bool, besideProgram);
        const QString program = installed ? installedTree() : tmp->filePath(QStringLiteral("bin"));
        QDir().mkpath(program);
        QCOMPARE(Paths::isInstalledTree(program), installed);
        QCOMPARE(Paths::dataDirFor(program), besideProgram ? program : userDir());
    }

    // PELMAR_HOME (tests, scripted runs) stands for both folders, installed tree or not.
    void overrideHoldsEverything()
    {
        const QString home = installedTree();
        Paths::setExeDirOverride(home);
        QCOMPARE(Paths::exeDir(), home);
        QCOMPARE(Paths::dataDir(), home);
        QCOMPARE(Paths::configFile(), QDir(home).filePath(QStringLiteral("cfg.ini")));
        QCOMPARE(QFileInfo(Paths::defaultDatabaseFile()).absolutePath(), home);
        QCOMPARE(Paths::prepareDataDir(), QString());
        QVERIFY(!QFileInfo::exists(userDir()));
    }

    // The first start makes the user's folder and copies the shipped settings there; a later
    // start, or a newer program with other shipped settings, leaves the user's own alone.
    void firstStartCopiesTheShippedSettings()
    {
        const QString program = installedTree();
        const QString data = Paths::dataDirFor(program);
        QCOMPARE(Paths::prepareDataDir(program, data), QString());
        QVERIFY(QFileInfo(data).isDir());
        QCOMPARE(QFile::permissions(data) & 0x0077, QFileDevice::Permissions());
        const QString cfg = QDir(data).filePath(QStringLiteral("cfg.ini"));
        QCOMPARE(readFile(cfg), readFile(QDir(program).filePath(QStringLiteral("cfg.ini"))));
        QCOMPARE(QFile::permissions(cfg) & 0x0077, QFileDevice::Permissions());

        writeFile(cfg, "[db]\nproviderIdx=0\nmssqlServer=db1\n");
        writeFile(QDir(program).filePath(QStringLiteral("cfg.ini")), "[db]\nproviderIdx=2\n");
        QCOMPARE(Paths::prepareDataDir(program, data), QString());
        QCOMPARE(readFile(cfg), QByteArray("[db]\nproviderIdx=0\nmssqlServer=db1\n"));
    }

    void programWithoutShippedSettings()
    {
        const QString program = tmp->filePath(QStringLiteral("bare"));
        QDir().mkpath(program);
        QCOMPARE(Paths::prepareDataDir(program, userDir()), QString());
        QVERIFY(QFileInfo(userDir()).isDir());
        QVERIFY(!QFileInfo::exists(QDir(userDir()).filePath(QStringLiteral("cfg.ini"))));
    }

    // Beside the program nothing is made or copied: cfg.ini there is the user's own.
    void nothingToDoBesideTheProgram()
    {
        const QString program = tmp->filePath(QStringLiteral("bin"));
        writeFile(QDir(program).filePath(QStringLiteral("cfg.ini")), "[db]\n");
        const QByteArray before = readFile(QDir(program).filePath(QStringLiteral("cfg.ini")));
        QCOMPARE(Paths::prepareDataDir(program, program + QStringLiteral("/")), QString());
        QCOMPARE(QDir(program).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("cfg.ini")});
        QCOMPARE(readFile(QDir(program).filePath(QStringLiteral("cfg.ini"))), before);
    }

    // A folder that cannot be made is named in Chinese, not passed over.
    void folderThatCannotBeMade()
    {
        const QString program = installedTree();
        const QString blocker = tmp->filePath(QStringLiteral("file"));
        writeFile(blocker, "not a folder");
        const QString data = blocker + QStringLiteral("/pelmar");
        const QString problem = Paths::prepareDataDir(program, data);
        QVERIFY2(problem.startsWith(QStringLiteral("无法创建数据目录")), qPrintable(problem));
        QVERIFY2(problem.contains(data), qPrintable(problem));
    }
};

QTEST_MAIN(TestPaths)
#include "test_paths.moc"
