// A second workstation for the save tests: connects to the database given, saves a delivery
// note of the given number of lines as "sa", and prints what it saved. With a step to hold
// at, it says "HOLD" there inside the save's transaction and then waits (for ever, or for the
// milliseconds given before it goes on), so that a test can kill it or save at the same time.
//   facade_saver <connection string> <lines> [header|lines <milliseconds, 0 for ever>]

#include "data/Database.h"
#include "data/Dialogs.h"
#include "data/Operators.h"
#include "documents/Facade.h"
#include "masterdata/Objs.h"
#include "masterdata/SharedSettings.h"

#include <QApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: facade_saver <connection> <lines> [header|lines ms]\n");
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
    const int lines = QByteArray(argv[2]).toInt();
    const QByteArray holdAt = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    const int holdMs = argc > 4 ? QByteArray(argv[4]).toInt() : 0;
    CreateGlobalMasterDataSets();
    gQtyFormat = gPriceFormat = gMoneyFormat = QStringLiteral("0.00");
    gOperator->LoginId = QStringLiteral("sa");

    TBillOps::SetSaveProbe([&](TSaveStep step, int attempt) {
        const bool here = (step == TSaveStep::HeaderWritten && holdAt == "header")
                || (step == TSaveStep::LinesWritten && holdAt == "lines");
        if (!here || attempt > 0)
            return;
        std::printf("HOLD\n");
        std::fflush(stdout);
        QThread::msleep(holdMs > 0 ? holdMs : 600000);
    });

    TSaleMgr note;
    note.New();
    note.HouseIdFld->setAsInteger(1);
    note.ClientIdFld->setAsInteger(1);
    note.SalemanIdFld->setAsInteger(1);
    for (int i = 0; i < lines; ++i) {
        note.Detail->AddWare(i % 2 + 1, QString(), QString(), QString());
        note.Detail->DataSet()->Edit();
        note.Detail->QtyFld->setAsFloat(i + 1);
        note.Detail->DataSet()->Post();
    }
    note.Save();
    if (!note.IsOpen() || note.IsEditing())
        return 1;
    std::printf("SAVED %d %s\n", note.IdFld->AsInteger(), qPrintable(note.CodeFld->AsString()));
    std::fflush(stdout);
    gDatabase->Shutdown();
    return 0;
}
