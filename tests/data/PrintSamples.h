/*
 * Builds in-memory header and line data sets for a delivery note and a receipt, with the field
 * names the print window reads. Each struct declares its fields through addField, calls
 * CreateDataSet, and appends lines from a fixed table while summing money with two-place rounding
 * at every step. It then writes a single header row whose totals come from those sums and rewinds
 * both sets with First. setUpCompany separately fills the shared company and operator globals and
 * does not touch either struct.
 */
#pragma once

// Documents as the delivery-note and receipt windows hand them to the print window: a header
// data set ("d0") and a lines data set ("d1") with the field names of their record sets, filled
// with the papers of a small hardware wholesaler. Shared by the printing tests, the page images
// of the manual and the printing benchmark.

#include "data/Operators.h"
#include "data/qxProj.h"
#include "platform/dataset/DataSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cmath>

namespace PrintSamples {

enum class Kind { Text, Integer, Float, Money, Date };

// Text fields are wide-string fields sized to 200 characters, and Money fields are
// TCurrencyFieldBase. nullptr is returned only for a value outside the enum. Every field must be
// added before CreateDataSet.
inline TField *addField(TDataSet &ds, const char *name, Kind kind)
{
    const QString n = QString::fromLatin1(name);
    switch (kind) {
    case Kind::Text: {
        auto *f = new TWideStringField(&ds, n);
        f->setSize(200);
        return f;
    }
    case Kind::Integer:
        return new TIntegerField(&ds, n);
    case Kind::Float:
        return new TFloatField(&ds, n);
    case Kind::Money:
        return new TCurrencyFieldBase(&ds, n);
    case Kind::Date:
        return new TDateTimeField(&ds, n);
    }
    return nullptr;
}

inline double cents(double v)
{
    // Rounds to two decimal places. For example, 12.3456 becomes 1234.56, which rounds to 1235 and
    // gives 12.35.
    return std::round(v * 100) / 100;
}

// The firm whose papers these are, and the clerk who prints them.
inline void setUpCompany()
{
    // These are plain assignments to the globals, so the values stay until something overwrites
    // them.
    gCompany->CompanyName = QStringLiteral("澄川五金交电有限公司");
    gCompany->Address = QStringLiteral("浙江省杭州市拱墅区湖州街168号");
    gCompany->Tel = QStringLiteral("0571-88152736");
    gCompany->Fax = QStringLiteral("0571-88152737");
    gCompany->Zip = QStringLiteral("310011");
    // Someone else prints the form: the maker on it is the one who made the document.
    gOperator->LoginId = QStringLiteral("孙丽");
}

struct Goods
{
    const char *code, *name, *partNo, *unit;
    // discount is a multiplier on the price: 1 means full price and 0.95 takes 5% off.
    double qty, price, discount;
    const char *note;
};

// Ten lines of a hardware order; longer documents repeat them.
inline const Goods &goodsAt(int i)
{
    // The function-local table is built once and shared by every call.
    static const Goods list[] = {
            {"HJ-0401", "不锈钢合页", "4寸 201材质", "只", 120, 3.5, 1, ""},
            {"DX-2510", "铜芯电线", "BV2.5平方 100米", "卷", 8, 186, 1, "红色"},
            {"KG-1105", "墙壁开关 一开单控", "86型 白色", "个", 50, 6.8, 1, ""},
            {"CZ-2210", "五孔插座", "86型 10A", "个", 60, 7.2, 1, ""},
            {"LS-0880", "膨胀螺丝", "M8×80", "盒", 15, 25, 1, ""},
            {"DJ-0550", "冲击钻", "550W 13mm", "台", 2, 368, 0.95, "保修一年"},
            {"QZ-0014", "管子钳", "14寸 重型", "把", 6, 42.5, 1, ""},
            {"DP-0927", "LED球泡灯", "9W 暖白 E27", "个", 100, 5.6, 1, ""},
            {"JD-1820", "绝缘胶带", "18mm×20m 黑色", "卷", 40, 2.3, 1, ""},
            {"SX-0303", "防盗门锁芯", "C级 全铜", "套", 10, 85, 0.95, "加急"},
    };
    return list[i % 10];
}

inline double lineFund(const Goods &g)
{
    // Example: 2 × 368 × 0.95 = 699.2. The same rounded figure is stored in Fund and added to
    // linesTotal, so the lines always sum to linesTotal.
    return cents(g.qty * g.price * g.discount);
}

// A delivery note of `lineCount` lines; the total is what the customer owes: the lines, the
// freight and the allowance taken off.
struct DeliveryNote
{
    TDataSet head;
    TDataSet lines;
    QString code = QStringLiteral("XS20240315-0007");
    QString client = QStringLiteral("杭州明远建材贸易有限公司");
    // linesTotal and total are filled in by the constructor. For ten lines, linesTotal is 5468.7
    // and total is 5468.7 + 35.5 − 0 = 5504.2.
    double linesTotal = 0;
    double freight = 35.5;
    double allowance = 0;
    double total = 0;

    // lineCount gives the number of lines. With 0 there are no lines and total equals the freight.
    explicit DeliveryNote(int lineCount = 10)
    {
        for (const char *name : {"Code", "OldCode", "TypeName", "ClientName", "ClientLinkman",
                                 "ClientTel", "ClientAddress", "SalemanName", "HouseName",
                                 "Conveyancer", "Transcode", "Note", "Checkman", "Billman"})
            addField(head, name, Kind::Text);
        addField(head, "Id", Kind::Integer);
        addField(head, "BizDate", Kind::Date);
        for (const char *name : {"Transcosts", "DiscountFund", "TotalFund"})
            addField(head, name, Kind::Money);
        // Must come after every addField call on head.
        head.CreateDataSet();

        for (const char *name : {"WareCode", "WareName", "WarePartNo", "UnitName", "dlNote"})
            addField(lines, name, Kind::Text);
        addField(lines, "dlId", Kind::Integer);
        for (const char *name : {"Qty", "Discount"})
            addField(lines, name, Kind::Float);
        for (const char *name : {"Price", "Fund"})
            addField(lines, name, Kind::Money);
        lines.CreateDataSet();
        for (int i = 0; i < lineCount; ++i) {
            const Goods &g = goodsAt(i);
            lines.Append();
            lines.FieldByName(QStringLiteral("dlId"))->setAsInteger(i + 1);
            lines.FieldByName(QStringLiteral("WareCode"))->setAsString(QString::fromUtf8(g.code));
            lines.FieldByName(QStringLiteral("WareName"))->setAsString(QString::fromUtf8(g.name));
            lines.FieldByName(QStringLiteral("WarePartNo"))->setAsString(QString::fromUtf8(g.partNo));
            lines.FieldByName(QStringLiteral("UnitName"))->setAsString(QString::fromUtf8(g.unit));
            lines.FieldByName(QStringLiteral("Qty"))->setAsFloat(g.qty);
            lines.FieldByName(QStringLiteral("Price"))->setAsFloat(g.price);
            lines.FieldByName(QStringLiteral("Discount"))->setAsFloat(g.discount);
            lines.FieldByName(QStringLiteral("Fund"))->setAsFloat(lineFund(g));
            lines.FieldByName(QStringLiteral("dlNote"))->setAsString(QString::fromUtf8(g.note));
            lines.Post();
            // Rounding after each addition keeps floating-point drift out of the running total.
            linesTotal = cents(linesTotal + lineFund(g));
        }
        // Rewinds to the first line so a reader starts at the top. head.First() does the same for
        // the header.
        lines.First();
        total = cents(linesTotal + freight - allowance);

        head.Append();
        // A shortcut for setting the header's text fields by name.
        auto set = [this](const char *name, const QString &value) {
            head.FieldByName(QString::fromLatin1(name))->setAsString(value);
        };
        head.FieldByName(QStringLiteral("Id"))->setAsInteger(7);
        set("Code", code);
        set("OldCode", QStringLiteral("DD20240312-0003"));
        set("TypeName", QStringLiteral("批发"));
        set("ClientName", client);
        set("ClientLinkman", QStringLiteral("陈国强"));
        set("ClientTel", QStringLiteral("13857126409"));
        set("ClientAddress", QStringLiteral("杭州市余杭区良渚街道好运路56号"));
        set("SalemanName", QStringLiteral("李建华"));
        set("HouseName", QStringLiteral("批发部"));
        set("Conveyancer", QStringLiteral("顺丰速运"));
        set("Transcode", QStringLiteral("SF1402385567121"));
        set("Note", QStringLiteral("货到付款, 请当面点清."));
        set("Checkman", QStringLiteral("赵敏"));
        set("Billman", QStringLiteral("王晓梅"));
        head.FieldByName(QStringLiteral("BizDate"))->setAsDateTime(QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
        head.FieldByName(QStringLiteral("Transcosts"))->setAsFloat(freight);
        head.FieldByName(QStringLiteral("DiscountFund"))->setAsFloat(allowance);
        // The header total is the figure computed above, so it matches the lines plus freight
        // minus allowance.
        head.FieldByName(QStringLiteral("TotalFund"))->setAsFloat(total);
        head.Post();
        head.First();
    }
};

// A receipt settling three delivery notes, with money paid in advance.
struct Receipt
{
    TDataSet head;
    TDataSet lines;
    QString code = QStringLiteral("SK20240320-0002");
    QString client = QStringLiteral("杭州明远建材贸易有限公司");
    double payFund = 0;
    double disFund = 0;
    double prefund = 200;
    double otherFund = 0;
    // Written to the Sign header field. The struct does not apply it to any amount.
    int sign = 1;
    // For the three settled notes, payFund is 1500 + 2380.5 + 960 = 4840.5, so total is 4840.5 +
    // 200 + 0 = 5040.5. disFund (9.5) is not part of it.
    double total = 0; // TotalFundCalc: settled, paid in advance and other money

    Receipt()
    {
        for (const char *name : {"Code", "ClientName", "ClientLinkman", "ClientTel", "ClientFax",
                                 "BankName", "HandmanName", "Note", "Checkman", "Billman"})
            addField(head, name, Kind::Text);
        addField(head, "Id", Kind::Integer);
        addField(head, "Sign", Kind::Integer);
        addField(head, "BizDate", Kind::Date);
        for (const char *name : {"Prefund", "OtherFund", "PayFund", "DisFund", "TotalFundCalc"})
            addField(head, name, Kind::Money);
        head.CreateDataSet();

        for (const char *name : {"SaleCode", "dlNote"})
            addField(lines, name, Kind::Text);
        addField(lines, "dlId", Kind::Integer);
        for (const char *name : {"dlPayFund", "dlDisFund"})
            addField(lines, name, Kind::Money);
        lines.CreateDataSet();
        struct Settled
        {
            const char *code;
            double pay, discount;
            const char *note;
        };
        // Each entry gives the code of the note it settles, the amount paid, the discount given
        // and a note.
        const Settled settled[] = {{"XS20240301-0012", 1500, 0, ""},
                                   {"XS20240308-0004", 2380.5, 9.5, "抹零"},
                                   {"XS20240315-0007", 960, 0, "部分结算"}};
        int n = 0;
        for (const Settled &s : settled) {
            lines.Append();
            // ++n numbers the lines from 1.
            lines.FieldByName(QStringLiteral("dlId"))->setAsInteger(++n);
            lines.FieldByName(QStringLiteral("SaleCode"))->setAsString(QString::fromUtf8(s.code));
            lines.FieldByName(QStringLiteral("dlPayFund"))->setAsFloat(s.pay);
            lines.FieldByName(QStringLiteral("dlDisFund"))->setAsFloat(s.discount);
            lines.FieldByName(QStringLiteral("dlNote"))->setAsString(QString::fromUtf8(s.note));
            lines.Post();
            // Both sums are rounded after each line, in the same way as the delivery note's
            // linesTotal.
            payFund = cents(payFund + s.pay);
            disFund = cents(disFund + s.discount);
        }
        lines.First();
        total = cents(payFund + prefund + otherFund);

        head.Append();
        auto set = [this](const char *name, const QString &value) {
            head.FieldByName(QString::fromLatin1(name))->setAsString(value);
        };
        head.FieldByName(QStringLiteral("Id"))->setAsInteger(2);
        head.FieldByName(QStringLiteral("Sign"))->setAsInteger(sign);
        set("Code", code);
        set("ClientName", client);
        set("ClientLinkman", QStringLiteral("陈国强"));
        set("ClientTel", QStringLiteral("13857126409"));
        set("ClientFax", QStringLiteral("0571-86230918"));
        set("BankName", QStringLiteral("工行拱墅支行"));
        set("HandmanName", QStringLiteral("李建华"));
        set("Note", QStringLiteral("转账收讫."));
        set("Checkman", QStringLiteral("赵敏"));
        set("Billman", QStringLiteral("王晓梅"));
        head.FieldByName(QStringLiteral("BizDate"))->setAsDateTime(QDateTime(QDate(2024, 3, 20), QTime(14, 5)));
        head.FieldByName(QStringLiteral("Prefund"))->setAsFloat(prefund);
        head.FieldByName(QStringLiteral("OtherFund"))->setAsFloat(otherFund);
        head.FieldByName(QStringLiteral("PayFund"))->setAsFloat(payFund);
        head.FieldByName(QStringLiteral("DisFund"))->setAsFloat(disFund);
        // TotalFundCalc holds the total computed above, so the header agrees with the lines plus
        // prefund and other money.
        head.FieldByName(QStringLiteral("TotalFundCalc"))->setAsFloat(total);
        head.Post();
        head.First();
    }
};

} // namespace PrintSamples
