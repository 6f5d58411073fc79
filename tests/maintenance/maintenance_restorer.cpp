// The program for the interrupted restore test: connects to the database given and restores
// the backup file given; at the step named it says "HOLD" and waits for ever, so that the test
// can kill it there.
//   maintenance_restorer <connection string> <backup file> <folder for the safety backup>
//                        <checked|saved|copying|switching>

#include "data/Database.h"
#include "data/Dialogs.h"
#include "maintenance/DatabaseBackup.h"

#include <QApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: maintenance_restorer <connection> <file> <dir> <step>\n");
        return 2;
    }
    SetMessageResponder([](MsgKind, const QString &text) {
        std::printf("MESSAGE %s\n", qPrintable(text));
        std::fflush(stdout);
        return true;
    });
    QString error;
    if (!gDatabase->TryConnect(QString::fromLocal8Bit(argv[1]), &error)) {
        std::printf("MESSAGE %s\n", qPrintable(error));
        return 1;
    }
    const QByteArray holdAt = argv[4];
    SetRestoreProbe([&holdAt](TRestoreStep step) {
        const bool here = (step == TRestoreStep::Checked && holdAt == "checked")
                || (step == TRestoreStep::SafetySaved && holdAt == "saved")
                || (step == TRestoreStep::Copying && holdAt == "copying")
                || (step == TRestoreStep::Switching && holdAt == "switching");
        if (!here)
            return;
        std::printf("HOLD\n");
        std::fflush(stdout);
        QThread::sleep(600);
    });
    try {
        RestoreDatabase(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    } catch (const std::exception &e) {
        std::printf("MESSAGE %s\n", e.what());
        return 1;
    }
    std::printf("RESTORED\n");
    return 0;
}
