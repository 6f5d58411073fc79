// Speed of the delivery note finder's "查询" over one year of delivery notes on a synthetic
// firm (by default 200,000 notes with about 1,000,000 lines over 2022-2024), written by the
// firm generator into a scratch SQLite file. Run by hand:
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_finders [notes]
// With PELMAR_BENCH_PG set to a connection string of an empty PostgreSQL database, the firm
// is written there instead and the figures are those of the server.
//
// Two figures stand beside the bare QtSql loop over the same statement, measured in turns
// with it in the same process (see BenchSupport.h): the view's query alone, and the click on
// "查询" in the shown finder up to the painted grid, which is what the user waits for.
//
//   bench_finders --show [sale|order|quotation|plan|receipt|shldin|outlay|picker] [notes]
// writes a smaller firm (20,000 notes and 2,000 orders by default) and runs that document's
// Find (the delivery notes of June 2024 with goods of one class listed already), or shows the goods picker whose
// "信息参考" opens the goods information window; to look at by hand.

#include "BenchSupport.h"
#include "common/BenchFirm.h"
#include "controls/qxDBGrids.h"
#include "data/Operators.h"
#include "docwindows/Finders.h"
#include "docwindows/SaleFinder.h"
#include "documents/DblayBills.h"
#include "documents/Facade.h"
#include "masterdata/Objs.h"
#include "masterdata/Picker.h"
#include "masterdata/SharedSettings.h"
#include "masterdata/WarePicker.h"
#include "platform/core/Guard.h"
#include "reports/Bizlay.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTranslator>
#include <memory>

using namespace bench;

namespace {

const int kRuns = 7;

// The statement of the delivery note list for one period, as the view sends it.
QString yearSql(const QDate &from, const QDate &to)
{
    return QStringLiteral("select m.Id, m.Code, m.BizDate, m.HouseId, m.ClientId, m.SalemanId, "
                          "m.TypeId, t.Sign*m.TotalFund as TotalFund, m.Note, "
                          "sum(t.Sign*d.Qty) as Qty, sum(t.Sign*d.Fund) as Fund, "
                          "count(*) as DetailCount from sale m, saledl d, saletype t "
                          "where m.Id=d.MastId and m.TypeId=t.Id and BizDate>=%1 and BizDate<=%2 "
                          "group by m.Id, m.Code, m.BizDate, m.HouseId, m.ClientId, m.SalemanId, "
                          "m.TypeId, t.Sign*m.TotalFund, m.Note")
            .arg(gDatabase->SqlDate(from), gDatabase->SqlDate(to));
}

void setPeriod(TSaleWhere &where, const QDate &from, const QDate &to)
{
    where.BeginDateFld->setAsDateTime(QDateTime(from, QTime(0, 0)));
    where.EndDateFld->setAsDateTime(QDateTime(to, QTime(0, 0)));
}

void prepareProgram()
{
    LoadSharedSettings();
    CreateGlobalMasterDataSets();
    GetWareClassSet()->Load();
    BuildDisplayFormats();
    gOperator->LoginId = QStringLiteral("sa");
}

// The program's look: Chinese glyphs whatever the locale, Qt's own dialogs in Chinese, and an
// error told in a message box.
void setUpLook(QApplication &app)
{
    QFont f = QApplication::font();
    f.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("Source Han Sans SC"), f.family()});
    QApplication::setFont(f);
    auto *qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qt);
    SetErrorReporter([](QObject *, const std::exception &error) {
        ShowInfo(QString::fromUtf8(error.what()));
    });
}

// A document's Find on the generated firm ("sale" with the notes of June 2024 with goods of
// one class listed already), or the goods picker whose "信息参考" opens the goods information window.
int show(QApplication &app, const QString &what, int notes)
{
    benchgen::FirmSize size;
    size.deliveryNotes = notes;
    size.orders = notes / 10;
    QTemporaryDir dir;
    openFirm(dir, size);
    prepareProgram();
    setUpLook(app);
    InstallPickers();
    InstallFinders();
    if (what == QLatin1String("picker")) {
        TWarePickerFrm picker;
        picker.show();
        return app.exec();
    }
    std::unique_ptr<TBillOps> doc;
    if (what == QLatin1String("sale")) {
        auto sale = std::make_unique<TSaleMgr>();
        setPeriod(*sale->SaleWhere, QDate(2024, 6, 1), QDate(2024, 6, 30));
        // A goods class of the second level, so that the criteria show a class path too.
        sale->SaleWhere->WareClassIdFld->setAsString(
                gDatabase->Scalar(QStringLiteral("select min(Code) from wareclass where "
                                                 "length(Code)=4"))
                        .toString());
        sale->SaleBillSums->Query(sale->SaleWhere.get());
        doc = std::move(sale);
    } else if (what == QLatin1String("order")) {
        doc = std::make_unique<TOrderMgr>();
    } else if (what == QLatin1String("quotation")) {
        doc = std::make_unique<TQuotationMgr>();
    } else if (what == QLatin1String("plan")) {
        doc = std::make_unique<TPlanMgr>();
    } else if (what == QLatin1String("receipt")) {
        doc = std::make_unique<TReceiptBill>();
    } else if (what == QLatin1String("shldin")) {
        doc = std::make_unique<TShldinBill>();
    } else if (what == QLatin1String("outlay")) {
        doc = std::make_unique<TOutlayBill>();
    } else {
        fail(QStringLiteral("--show sale|order|quotation|plan|receipt|shldin|outlay|picker [notes]"));
    }
    doc->Find();
    std::printf("document %d loaded\n", doc->IsOpen() ? doc->Header().IdFld->AsInteger() : 0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args.first() == QLatin1String("--show"))
        return show(app, args.value(1, QStringLiteral("sale")),
                    args.size() > 2 ? args.at(2).toInt() : 20000);

    failOnMessages();
    benchgen::FirmSize size;
    size.deliveryNotes = args.isEmpty() ? 200000 : args.first().toInt();
    QTemporaryDir dir;
    const OpenedFirm firm = openFirm(dir, size);
    const int saleLines = gDatabase->Scalar(QStringLiteral("select count(*) from saledl")).toInt();
    const QDate from(2024, 1, 1);
    const QDate to(2024, 12, 31);
    const int yearLines = gDatabase
                                  ->Scalar(QStringLiteral("select count(*) from sale m, saledl d "
                                                          "where m.Id=d.MastId and BizDate>=%1 "
                                                          "and BizDate<=%2")
                                                   .arg(gDatabase->SqlDate(from),
                                                        gDatabase->SqlDate(to)))
                                  .toInt();
    std::printf("finder benchmark on %s: %d delivery lines, %d of them in 2024, %d runs per "
                "figure; firm written in %.1f s\n",
                firm.engine(), saleLines, yearLines, kRuns, firm.writtenSeconds);
    prepareProgram();

    const QString sql = yearSql(from, to);
    printHeader();
    Figure bare, query, click;
    qint64 sum = 0;
    int notes = 0;
    TSaleWhere viewWhere;
    TSaleBillSums view;
    setPeriod(viewWhere, from, to);
    TSaleWhere finderWhere;
    TSaleBillSums finderView;
    TSaleFinderFrm finder;
    finder.setWhere(&finderWhere);
    finder.setFindSet(&finderView);
    finder.show();
    QApplication::processEvents();
    setPeriod(finderWhere, from, to);
    // The three in turns, so that a change of the machine's load meets all of them alike.
    for (int i = 0; i < kRuns; ++i) {
        Stopwatch b;
        sum += bareLoop(sql);
        bare.add(b);
        Stopwatch q;
        view.Query(&viewWhere);
        query.add(q);
        notes = view.GetDataSet()->RecordCount();
        Stopwatch c;
        finder.Button2->click();
        finder.DBGrid1->viewport()->repaint();
        QApplication::processEvents();
        click.add(c);
        if (finder.ResultSet()->RecordCount() != notes)
            fail(QStringLiteral("the finder listed another number of notes"));
    }
    // Opening the finder fills its lookup boxes from the global sets (the goods twice: by
    // name and by part number); no statement is sent.
    Figure open;
    for (int i = 0; i < kRuns; ++i) {
        TSaleWhere where;
        TSaleBillSums sums;
        Stopwatch o;
        {
            TSaleFinderFrm window;
            window.setWhere(&where);
            window.setFindSet(&sums);
            window.show();
            QApplication::processEvents();
            open.add(o);
        }
    }
    printBare("bare loop, the year's delivery note list", bare);
    print("TSaleBillSums::Query, one year", query, bare);
    print("TSaleFinderFrm \"查询\", to the painted grid", click, bare);
    std::printf("  %d delivery notes listed (checksum %lld)\n", notes, sum);
    std::printf("%-44s %9.2f ms [%9.2f - %9.2f]  cpu %9.2f   (%d goods, %d customers)\n",
                "opening the finder, shown", open.median(), open.min(), open.max(),
                open.cpuMedian(), gWareSet->DataSet()->RecordCount(),
                gClientSet->DataSet()->RecordCount());
    return 0;
}
