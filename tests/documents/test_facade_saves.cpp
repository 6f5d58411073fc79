// Saves that meet another workstation or end half-way: a second process saves delivery notes
// into the same database while this one saves, or is killed inside its save's transaction.

#include "FacadeFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

namespace {

QString saverPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/facade_saver");
}

// Starts the saver and waits until it says it holds its transaction open.
bool startHolding(QProcess &saver, const QStringList &args)
{
    saver.setProcessChannelMode(QProcess::SeparateChannels);
    saver.start(saverPath(), args);
    if (!saver.waitForStarted(10000))
        return false;
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (!out.contains("HOLD") && clock.elapsed() < 60000) {
        if (!saver.waitForReadyRead(1000) && saver.state() != QProcess::Running)
            break;
        out += saver.readAllStandardOutput();
    }
    if (!out.contains("HOLD"))
        qWarning("saver said: %s %s", out.constData(), saver.readAllStandardError().constData());
    return out.contains("HOLD");
}

// Waits until no other connection to this PostgreSQL database is left (a killed client's
// server process ends a moment after the client).
void waitForOtherConnections()
{
    if (!TestUsesPostgres())
        return;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000
           && DocumentsFixture::scalar("select count(*) from pg_stat_activity where "
                                       "datname=current_database() and pid<>pg_backend_pid()")
                              .toInt()
                   > 0)
        QThread::msleep(50);
}

} // namespace

class TestFacadeSaves : public QObject
{
    Q_OBJECT

private:
    FacadeFixture f;

private Q_SLOTS:
    void init() { FACADE_SETUP(f); }
    void cleanup() { f.tearDown(); }

    // The process is killed inside its transaction, after the header or after every line:
    // nothing of the note is left, and the next save goes through.
    void killedSaveLeavesNothing_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("after the header") << "header";
        QTest::newRow("after the lines") << "lines";
    }
    void killedSaveLeavesNothing()
    {
        QFETCH(QString, step);
        QProcess saver;
        QVERIFY(startHolding(saver, {f.db->connStr(), "300", step, "0"}));
        saver.kill();
        QVERIFY(saver.waitForFinished(10000));
        waitForOtherConnections();
        QCOMPARE(DocumentsFixture::scalar("select count(*) from sale").toInt(), 0);
        QCOMPARE(DocumentsFixture::scalar("select count(*) from saledl").toInt(), 0);

        TSaleMgr note;
        const int id = saveNew(note);
        QCOMPARE(id, 1);
        QVERIFY(note.CodeFld->AsString().endsWith("0001"));
        QCOMPARE(DocumentsFixture::scalar("select count(*) from saledl").toInt(), 2);
    }

    // Two workstations save a delivery note at the same moment: both draw the same Id and
    // number, the database refuses the later insert, and that save is tried once more with
    // fresh ones. Two notes are committed, with different numbers, and nobody is told of it.
    void simultaneousSaves()
    {
        if (!TestUsesPostgres())
            QSKIP("one SQLite file takes one writer at a time");
        int attempts = 0;
        TBillOps::SetSaveProbe([&](TSaveStep step, int attempt) {
            if (step == TSaveStep::HeaderWritten)
                attempts = attempt + 1;
        });
        TSaleMgr note;
        note.New();
        fillHeader(note);
        addLine(note, 1, 2, 3);
        addLine(note, 2, 5, 1);

        // The other workstation holds its written note uncommitted for two seconds.
        QProcess saver;
        QVERIFY(startHolding(saver, {f.db->connStr(), "3", "header", "2000"}));
        MessageRecorder messages;
        note.Save();
        QVERIFY(saver.waitForFinished(30000));
        const QByteArray out = saver.readAllStandardOutput();
        QVERIFY2(out.contains("SAVED"), out.constData());

        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(attempts, 2);
        QVERIFY(!note.IsEditing());
        QCOMPARE(note.IdFld->AsInteger(), 2);
        QCOMPARE(DocumentsFixture::column("select Code from sale order by Id").size(), 2);
        const QStringList codes = DocumentsFixture::column("select Code from sale order by Id");
        QVERIFY(codes[0] != codes[1]);
        QVERIFY(codes[1].endsWith("0002"));
        QCOMPARE(DocumentsFixture::scalar("select count(*) from saledl where MastId=1").toInt(), 3);
        QCOMPARE(DocumentsFixture::scalar("select count(*) from saledl where MastId=2").toInt(), 2);
    }
};

QTEST_MAIN(TestFacadeSaves)
#include "test_facade_saves.moc"
