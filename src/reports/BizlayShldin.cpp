// Receivables: the calculator of every customer's sums, the statement, the detailed ledger
// and the balance list.

#include "reports/BizlayShldin.h"
#include "reports/BizlayPrivate.h"

#include "data/Reporter.h"
#include "masterdata/SharedSettings.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <vector>

using namespace bizlay;

namespace {

TFieldOptions label(const char *text, int size = -1, bool visible = true)
{
    return {.size = size, .visible = visible, .label = QString::fromUtf8(text)};
}

// Money columns show thousands and two places, with room for a period's sums.
TFloatField *moneyField(TQxClientDataSet &set, const char *name, const char *caption)
{
    auto *f = set.AddField<TFloatField>(QString::fromLatin1(name), label(caption));
    f->setDisplayFormat(QStringLiteral(",0.00"));
    f->setDisplayWidth(14);
    return f;
}

double money(double value)
{
    return RoundByFormat(value, moneyFormat());
}

// The condition shared by every part of a ledger's statement: the customer and the period.
QString ledgerCondition(const QString &alias, int clientId, const QDate &begin, const QDate &end)
{
    return QStringLiteral(" and %1.ClientId=%2 and %1.BizDate>=%3 and %1.BizDate<=%4")
            .arg(alias, QString::number(clientId), gDatabase->SqlDate(begin),
                 gDatabase->SqlDate(end));
}

// Amounts of a receipt that may have been left empty count as 0.
const QString ReceiptTotal = QStringLiteral(
        "(coalesce(r.PayFund,0)+coalesce(r.OtherFund,0)+coalesce(r.Prefund,0))");

// The columns every ledger statement returns first, in this order.
enum LedgerColumn {
    LBizDate,
    LBrief,
    LFund,
    LKind,
    LBillId,
    LBillTime,
    LOrderId,
    LSub,
    LCode,
    LNote,
    LHouseName,
    LedgerColumns
};

// The movements of a customer's period, in the order the ledgers list them: by business date,
// then by the time the document was made, then goods lines before freight before allowance
// (a receipt before its discount), then by kind, document and line so that the order is the
// same on every engine.
const QString LedgerOrder =
        QStringLiteral(" order by BizDate, BillTime, OrderId, Kind, BillId, Sub");

// The parts of both ledgers that list other receivables and receipts, each followed by the
// columns the detailed ledger adds (`extra`, empty for the statement).
QString moneyDocumentParts(const QString &extra, int clientId, const QDate &begin, const QDate &end)
{
    const QString in = ledgerCondition(QStringLiteral("s"), clientId, begin, end);
    const QString rc = ledgerCondition(QStringLiteral("r"), clientId, begin, end);
    return QStringLiteral(
                   " union all select s.BizDate, '应收 ' || i.Name, s.Sign*s.Fund, 3, s.Id, "
                   "s.BillTime, 0, 0, s.Code, s.Note, null%1 "
                   "from shouldin s left join shouldin_item i on i.Id=s.ItemId where 1=1%2"
                   " union all select r.BizDate, '收款 ', -r.Sign*%3, 2, r.Id, r.BillTime, 1, 0, "
                   "r.Code, r.Note, null%1 from receipt r where 1=1%4"
                   " union all select r.BizDate, '折扣 ', -r.Sign*r.DisFund, 2, r.Id, r.BillTime, "
                   "1, 1, r.Code, r.Note, null%1 from receipt r where r.DisFund<>0%4")
            .arg(extra, in, ReceiptTotal, rc);
}

// Writes the running balance through the rows read: each amount lands under "增加" when it is
// positive and under "减少" otherwise. `row` is called once per movement with the amount and the
// balance after it, both rounded to the cent.
template<class Row>
void runBalance(double opening, const std::vector<QVariant> &values, int columns, Row &&row)
{
    double running = opening;
    for (size_t at = 0; at < values.size(); at += size_t(columns)) {
        const QVariant *v = &values[at];
        const double amount = money(v[LFund].toDouble());
        running = money(running + amount);
        row(v, amount, running);
    }
}

std::vector<QVariant> readAll(const QString &sql, int columns)
{
    QSqlQuery q = readQuery(sql, {});
    std::vector<QVariant> values;
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            values.push_back(q.value(i));
    }
    q.finish();
    return values;
}

} // namespace

// ---------------------------------------------------------------------------------------------

void TShldinFundCalc::Prepare(const QDate &date, int clientId)
{
    const QDate day = date.isValid() ? date : QDate::currentDate();
    const QString sql = ShldinSumsSql(day, clientId);
    QHash<int, int> signs;
    {
        QSqlQuery types = readQuery(QStringLiteral("select Id, Sign from saletype"), {});
        while (types.next())
            signs.insert(types.value(0).toInt(), types.value(1).toInt());
        types.finish();
    }
    m_sums.clear();
    QSqlQuery q = readQuery(sql, {});
    while (q.next()) {
        Sums &s = m_sums[q.value(0).toInt()];
        // -1 marks the sums that carry their sign already (other receivables, receipts). A
        // note counts by the sign of its delivery type; a note without a known type counts
        // nowhere, as the statement, which joins the types, does not list it either.
        const QVariant type = q.value(1);
        s.prepaid += q.value(2).toDouble();
        const int sign = type.isNull() ? 0 : type.toInt() == -1 ? 1 : signs.value(type.toInt());
        s.receivable += sign * q.value(3).toDouble();
    }
    q.finish();
}

QString ShldinSumsSql(const QDate &day, int clientId)
{
    // The date compared through an expression and the customer grouped as one: SQLite would
    // otherwise walk an index and fetch every row of the table at random, which takes twice
    // as long as reading the table through. The notes are summed by delivery type, whose sign
    // is applied to the few sums rather than joined to every note.
    QString where = QStringLiteral(" where coalesce(BizDate,BizDate)<=%1").arg(gDatabase->SqlDate(day));
    if (clientId > 0)
        where += QStringLiteral(" and ClientId=%1").arg(clientId);
    return QStringLiteral("select ClientId+0 as ClientId, TypeId+0 as TypeId, 0 as Prepaid, "
                          "sum(TotalFund) as Fund from sale")
            + where
            + QStringLiteral(" group by ClientId+0, TypeId+0"
                             " union all select ClientId+0, -1, 0, sum(Sign*Fund) from shouldin")
            + where
            + QStringLiteral(" group by ClientId+0"
                             " union all select ClientId+0, -1, sum(Sign*coalesce(Prefund,0)), "
                             "sum(-1*Sign*(coalesce(PayFund,0)+coalesce(OtherFund,0)"
                             "+coalesce(DisFund,0))) from receipt")
            + where + QStringLiteral(" group by ClientId+0");
}

double TShldinFundCalc::Receivable(int clientId) const
{
    return money(m_sums.value(clientId).receivable);
}

double TShldinFundCalc::Prepaid(int clientId) const
{
    return money(m_sums.value(clientId).prepaid);
}

double TShldinFundCalc::Balance(int clientId) const
{
    return money(Receivable(clientId) - Prepaid(clientId));
}

// ---------------------------------------------------------------------------------------------

double TLedgerTable::carriedForward(int clientId, const QDate &day)
{
    if (clientId <= 0)
        return 0;
    TShldinFundCalc calc;
    calc.Prepare(day, clientId);
    return calc.Balance(clientId);
}

void TLedgerTable::load(TRowReader &rows, const QElapsedTimer &started)
{
    TDataSet *ds = DataSet();
    ds->DisableControls();
    const auto enable = qScopeGuard([ds] {
        ds->First();
        ds->EnableControls();
    });
    ds->LoadFrom(rows);
    setLostTime(int(started.elapsed()));
}

TShldinBook::TShldinBook()
{
    BizDateFld = AddField<TDateTimeField>(QStringLiteral("BizDate"), label("日期"));
    BriefFld = AddField<TWideStringField>(QStringLiteral("Brief"), label("摘要", 30));
    InFundFld = moneyField(*this, "InFund", "应收款|增加");
    OutFundFld = moneyField(*this, "OutFund", "应收款|减少");
    BalanceFld = moneyField(*this, "BalanceFund", "应收款|结余");
    BillIdFld = AddField<TIntegerField>(QStringLiteral("BillId"), label("BillId", -1, false));
    TypeIdFld = AddField<TIntegerField>(QStringLiteral("TypeId"), label("TypeId", -1, false));
    BillCodeFld = AddField<TWideStringField>(QStringLiteral("BillCode"), label("编号", 30));
    BillNoteFld = AddField<TWideStringField>(QStringLiteral("BillNote"), label("备注", 50));
    HouseNameFld = AddField<TWideStringField>(QStringLiteral("HouseName"), label("部门", 30));
    Tag = ShldinPrintGroup::Statement;
}

void TShldinBook::Query(int clientId, const QDate &beginDate, const QDate &endDate)
{
    QElapsedTimer timer;
    timer.start();

    const QDate opening = beginDate.addDays(-1);
    const double carried = carriedForward(clientId, opening);

    const QString sql =
            QStringLiteral("select m.BizDate as BizDate, t.Name as Brief, t.Sign*m.TotalFund as "
                           "Fund, 1 as Kind, m.Id as BillId, m.BillTime as BillTime, 0 as "
                           "OrderId, 0 as Sub, m.Code as Code, m.Note as Note, h.Name as "
                           "HouseName from sale m join saletype t on m.TypeId=t.Id "
                           "left join warehouse h on h.Id=m.HouseId where 1=1")
            + ledgerCondition(QStringLiteral("m"), clientId, beginDate, endDate)
            + moneyDocumentParts(QString(), clientId, beginDate, endDate) + LedgerOrder;
    const std::vector<QVariant> values = readAll(sql, LedgerColumns);

    TValuesReader rows({QStringLiteral("BizDate"), QStringLiteral("Brief"), QStringLiteral("InFund"),
                        QStringLiteral("OutFund"), QStringLiteral("BalanceFund"),
                        QStringLiteral("BillId"), QStringLiteral("TypeId"),
                        QStringLiteral("BillCode"), QStringLiteral("BillNote"),
                        QStringLiteral("HouseName")});
    rows.reserve(values.size() / LedgerColumns + 1);
    for (const QVariant &v : {QVariant(opening), QVariant(QStringLiteral("结存")), QVariant(),
                              QVariant(), QVariant(carried), QVariant(),
                              QVariant(LedgerKind::CarriedForward), QVariant(), QVariant(),
                              QVariant()})
        rows.add(v);
    runBalance(carried, values, LedgerColumns,
               [&rows](const QVariant *v, double amount, double balance) {
                   rows.add(dateOf(v[LBizDate]));
                   rows.add(v[LBrief]);
                   rows.add(amount > 0 ? QVariant(amount) : QVariant());
                   rows.add(amount > 0 ? QVariant() : QVariant(money(-amount)));
                   rows.add(balance);
                   rows.add(v[LBillId]);
                   rows.add(v[LKind]);
                   rows.add(v[LCode]);
                   rows.add(v[LNote]);
                   rows.add(v[LHouseName]);
               });

    load(rows, timer);
}

// ---------------------------------------------------------------------------------------------

TWaresEx::TWaresEx()
{
    WareIdFld = new TWareIdFld(DataSet());
}

void TWaresEx::ensureWaresKnown(const QList<int> &wareIds)
{
    if (gWareSet && gWareSet->DataSet()->Active() && lacksKey(gWareSet, wareIds))
        gWareSet->Refresh();
}

TShldinBookdl::TShldinBookdl()
{
    BizDateFld = AddField<TDateTimeField>(QStringLiteral("BizDate"), label("日期"));
    BriefFld = AddField<TWideStringField>(QStringLiteral("Brief"), label("摘要", 30));
    UnitIdFld = new TUnitIdFld(DataSet());
    UnitIdFld->setVisible(false);
    QtyFld = AddField<TFloatField>(QStringLiteral("Qty"), label("数量"));
    PriceFld = AddField<TFloatField>(QStringLiteral("Price"), label("单价"));
    dlNoteFld = AddField<TWideStringField>(QStringLiteral("dlNote"), label("明细备注", 50));
    InFundFld = moneyField(*this, "InFund", "应收款|增加");
    OutFundFld = moneyField(*this, "OutFund", "应收款|减少");
    BalanceFld = moneyField(*this, "BalanceFund", "应收款|结余");
    BillIdFld = AddField<TIntegerField>(QStringLiteral("BillId"), label("编号", -1, false));
    TypeIdFld = AddField<TIntegerField>(QStringLiteral("TypeId"), label("类型", -1, false));
    BillCodeFld = AddField<TWideStringField>(QStringLiteral("BillCode"), label("编号", 30));
    BillNoteFld = AddField<TWideStringField>(QStringLiteral("BillNote"), label("备注", 50));
    HouseNameFld = AddField<TWideStringField>(QStringLiteral("HouseName"), label("部门", 30));
    Tag = ShldinPrintGroup::DetailedLedger;
}

void TShldinBookdl::Query(int clientId, const QDate &beginDate, const QDate &endDate)
{
    QElapsedTimer timer;
    timer.start();

    const QDate opening = beginDate.addDays(-1);
    const double carried = carriedForward(clientId, opening);

    // A goods line counts at its stored amount (rounded to the cent when it was written), which
    // is what the note's total adds up: the detailed ledger ends where the statement ends.
    const QString condition = ledgerCondition(QStringLiteral("m"), clientId, beginDate, endDate);
    const QString noteFrom = QStringLiteral(" from sale m join saletype t on m.TypeId=t.Id "
                                            "left join warehouse h on h.Id=m.HouseId");
    const QString sql =
            QStringLiteral("select m.BizDate as BizDate, t.Name as Brief, t.Sign*d.Fund as Fund, "
                           "1 as Kind, m.Id as BillId, m.BillTime as BillTime, 0 as OrderId, "
                           "d.dlId as Sub, m.Code as Code, m.Note as Note, h.Name as HouseName, "
                           "d.WareId as WareId, d.Qty as Qty, d.Price as Price, d.dlNote as "
                           "dlNote, d.UnitId as UnitId")
            + noteFrom + QStringLiteral(" join saledl d on d.MastId=m.Id where 1=1") + condition
            // Freight and allowance show whenever there is one, also a negative one, which the
            // note's total holds as well.
            + QStringLiteral(" union all select m.BizDate, t.Name || ' 运费', t.Sign*m.Transcosts, "
                             "1, m.Id, m.BillTime, 1, 0, m.Code, m.Note, h.Name, null, null, "
                             "null, null, null")
            + noteFrom + QStringLiteral(" where m.Transcosts<>0") + condition
            + QStringLiteral(" union all select m.BizDate, t.Name || ' 折让', "
                             "-1*t.Sign*m.DiscountFund, 1, m.Id, m.BillTime, 2, 0, m.Code, "
                             "m.Note, h.Name, null, null, null, null, null")
            + noteFrom + QStringLiteral(" where m.DiscountFund<>0") + condition
            + moneyDocumentParts(QStringLiteral(", null, null, null, null, null"), clientId,
                                 beginDate, endDate)
            + LedgerOrder;
    constexpr int Columns = LedgerColumns + 5;
    enum { DWareId = LedgerColumns, DQty, DPrice, DdlNote, DUnitId };
    const std::vector<QVariant> values = readAll(sql, Columns);

    TValuesReader rows({QStringLiteral("WareId"), QStringLiteral("BizDate"),
                        QStringLiteral("Brief"), QStringLiteral("UnitId"), QStringLiteral("Qty"),
                        QStringLiteral("Price"), QStringLiteral("dlNote"),
                        QStringLiteral("InFund"), QStringLiteral("OutFund"),
                        QStringLiteral("BalanceFund"), QStringLiteral("BillId"),
                        QStringLiteral("TypeId"), QStringLiteral("BillCode"),
                        QStringLiteral("BillNote"), QStringLiteral("HouseName")});
    rows.reserve(values.size() / Columns + 1);
    for (const QVariant &v :
         {QVariant(0), QVariant(opening), QVariant(QStringLiteral("结存")), QVariant(), QVariant(),
          QVariant(), QVariant(), QVariant(), QVariant(), QVariant(carried), QVariant(),
          QVariant(LedgerKind::CarriedForward), QVariant(), QVariant(), QVariant()})
        rows.add(v);
    QList<int> wareIds;
    runBalance(carried, values, Columns,
               [&rows, &wareIds](const QVariant *v, double amount, double balance) {
                   const int ware = v[DWareId].toInt();
                   if (ware > 0)
                       wareIds << ware;
                   rows.add(ware);
                   rows.add(dateOf(v[LBizDate]));
                   rows.add(v[LBrief]);
                   rows.add(v[DUnitId]);
                   rows.add(v[DQty]);
                   rows.add(v[DPrice]);
                   rows.add(v[DdlNote]);
                   rows.add(amount > 0 ? QVariant(amount) : QVariant());
                   rows.add(amount > 0 ? QVariant() : QVariant(money(-amount)));
                   rows.add(balance);
                   rows.add(v[LBillId]);
                   rows.add(v[LKind]);
                   rows.add(v[LCode]);
                   rows.add(v[LNote]);
                   rows.add(v[LHouseName]);
               });
    ensureWaresKnown(wareIds);

    load(rows, timer);
}

// ---------------------------------------------------------------------------------------------

TShldinFundSet::TShldinFundSet()
{
    ClientIdFld = new TClientIdFld(DataSet());
    PreoutFundFld = AddField<TCurrencyField>(QStringLiteral("PreoutFund"), label("预收款"));
    ShldinFundFld = AddField<TCurrencyField>(QStringLiteral("ShldinFund"), label("应收款"));
    BalanceFundFld = AddField<TCurrencyField>(QStringLiteral("BalanceFund"), label("结余"));
    // Room for the sums of every customer below the columns.
    for (TField *f : {static_cast<TField *>(PreoutFundFld), static_cast<TField *>(ShldinFundFld),
                      static_cast<TField *>(BalanceFundFld)})
        f->setDisplayWidth(16);
}

int TShldinFundSet::Query(const QString &lookId, const QString &name, const QString &tel)
{
    QElapsedTimer timer;
    timer.start();
    TDataSet *ds = DataSet();
    // Emptied first: a query that stops half-way (an error, a cancel) leaves an empty list
    // rather than rows of an earlier search beside a new search text.
    ds->Close();
    CreateDataSet();

    // The customers whose columns hold each text given, matched as typed (a quote mark or a
    // percent sign is an ordinary character), case ignored.
    std::vector<int> clients;
    {
        QSqlQuery q = readQuery(QStringLiteral("select Id, LookId, Name, Tel from Client order by Id"),
                                {});
        const QString texts[] = {lookId.trimmed(), name.trimmed(), tel.trimmed()};
        while (q.next()) {
            bool match = true;
            for (int i = 0; i < 3 && match; ++i) {
                if (!texts[i].isEmpty())
                    match = q.value(i + 1).toString().contains(texts[i], Qt::CaseInsensitive);
            }
            if (match)
                clients.push_back(q.value(0).toInt());
        }
        q.finish();
    }

    TShldinFundCalc calc;
    calc.Prepare();

    const int total = int(clients.size());
    progress(total, 0);
    TValuesReader rows({QStringLiteral("ClientId"), QStringLiteral("PreoutFund"),
                        QStringLiteral("ShldinFund"), QStringLiteral("BalanceFund")});
    rows.reserve(clients.size());
    int done = 0;
    for (int id : clients) {
        const double prepaid = calc.Prepaid(id);
        const double receivable = calc.Receivable(id);
        rows.add(id);
        rows.add(prepaid);
        rows.add(receivable);
        rows.add(money(receivable - prepaid));
        ++done;
        if (done < total)
            progress(total, done);
    }

    // The names are looked up in the global customers: a customer made at another workstation
    // since they were read brings them up to date.
    if (gClientSet && gClientSet->DataSet()->Active() && lacksKey(gClientSet, clients))
        gClientSet->Refresh();

    ds->DisableControls();
    const auto enable = qScopeGuard([ds] {
        ds->First();
        ds->EnableControls();
    });
    ds->LoadFrom(rows);
    progress(total, total);
    setLostTime(int(timer.elapsed()));
    return LostTime();
}

void TShldinFundSet::Print()
{
    PrintDataSets({DataSet()}, ShldinPrintGroup::Balances, QStringLiteral("应收款汇总"));
}
