/*
 * Checks the lunar calendar functions against the published Chinese calendar for 1901 to 2050. It
 * covers year names from the sixty-year cycle, the text shown for a day, the conversion from a day
 * count to lunar year, month, day and leap flag, month and year lengths, and the solar terms. The
 * data-driven rows pin single dates. knownRows rebuilds a year's month-length word and term bytes
 * through the public functions. The two walks check every year and every day the tables cover.
 * GregorianToLunar takes its input as days since 1 January 1901, which daysSince1901 supplies.
 */
#include "shell/Lunar.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Counts days from 1 January 1901, so that date gives 0 and 31 December 1900 gives -1, the form
// GregorianToLunar takes.
int daysSince1901(const QDate &date)
{
    return int(QDate(1901, 1, 1).daysTo(date));
}

} // namespace

class TestLunar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void yearName_data();
    void yearName();
    void dayText_data();
    void dayText();
    void gregorianToLunar_data();
    void gregorianToLunar();
    void knownRows_data();
    void knownRows();
    void tablesArePlausible();
    void everyDayFollowsTheMonthLengths();
    void monthDaysOutsideTables();
};

void TestLunar::yearName_data()
{
    // The name is the cycle's two characters followed by the animal year. Rows 2100 and 3 lie
    // outside the lunar tables, which shows the name is still produced for any year, with 1984 as
    // a start of the cycle.
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("name");
    QTest::newRow("2005") << 2005 << u"乙酉 鸡年"_s;
    QTest::newRow("2023") << 2023 << u"癸卯 兔年"_s;
    QTest::newRow("1901") << 1901 << u"辛丑 牛年"_s;
    QTest::newRow("cycle start 1984") << 1984 << u"甲子 鼠年"_s;
    QTest::newRow("after the tables") << 2100 << u"庚申 猴年"_s;
    QTest::newRow("before the cycle origin") << 3 << u"癸亥 猪年"_s;
}

void TestLunar::yearName()
{
    QFETCH(int, year);
    QFETCH(QString, name);
    QCOMPARE(ChineseYearName(year), name);
}

void TestLunar::dayText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    // Examples of the main window's line.
    QTest::newRow("2005-02-21") << QDate(2005, 2, 21) << u"正月十三"_s;
    // A lunar new year's day reads 正月初一, and the day before it closes month 12 on day 30.
    QTest::newRow("new year 2005") << QDate(2005, 2, 9) << u"正月初一"_s;
    QTest::newRow("new year's eve 2005") << QDate(2005, 2, 8) << u"十二月三十"_s;
    // On a solar term day, the term's two characters, split by a space, replace the lunar date
    // entirely.
    QTest::newRow("立春 2005") << QDate(2005, 2, 4) << u"立 春"_s;
    QTest::newRow("冬至 2005") << QDate(2005, 12, 22) << u"冬 至"_s;
    QTest::newRow("夏至 2005") << QDate(2005, 6, 21) << u"夏 至"_s;
    // A leap month prints like its ordinary month. 22 March 2023, the first day of leap month 2,
    // reads 二月初一 with nothing to mark the leap.
    QTest::newRow("leap month 2023 has no marker") << QDate(2023, 3, 22) << u"二月初一"_s;
    QTest::newRow("谷雨 2023") << QDate(2023, 4, 20) << u"谷 雨"_s;
    QTest::newRow("leap month 11 of 2033") << QDate(2033, 12, 22) << u"十一月初一"_s;
    // Day and month names.
    QTest::newRow("day 10") << QDate(2005, 3, 19) << u"二月初十"_s;
    QTest::newRow("day 11") << QDate(2005, 2, 19) << u"正月十一"_s;
    QTest::newRow("day 20") << QDate(2005, 2, 28) << u"正月二十"_s;
    QTest::newRow("day 21") << QDate(2005, 3, 1) << u"正月廿一"_s;
    QTest::newRow("day 30") << QDate(2005, 11, 1) << u"九月三十"_s;
    QTest::newRow("month 10") << QDate(2005, 11, 2) << u"十月初一"_s;
    // Where the tables begin and end.
    QTest::newRow("1901-01-01") << QDate(1901, 1, 1) << u"十一月十一"_s;
    QTest::newRow("first term") << QDate(1901, 1, 6) << u"小 寒"_s;
    QTest::newRow("month 12 of lunar 1900") << QDate(1901, 1, 20) << u"十二月初一"_s;
    QTest::newRow("last day of lunar 1900") << QDate(1901, 2, 18) << u"十二月三十"_s;
    QTest::newRow("second day of lunar 1901") << QDate(1901, 2, 20) << u"正月初二"_s;
    QTest::newRow("last term") << QDate(2050, 12, 22) << u"冬 至"_s;
    QTest::newRow("2050-12-31") << QDate(2050, 12, 31) << u"十一月十八"_s;
    // Days the published calendar gives differently from the sun and moon: the almanacs
    // before 1914 were computed with the old method and in apparent solar time, and 大寒 1979
    // fell within a second of midnight.
    QTest::newRow("三月三十 1906") << QDate(1906, 4, 23) << u"三月三十"_s;
    QTest::newRow("四月初一 1906") << QDate(1906, 4, 24) << u"四月初一"_s;
    QTest::newRow("1909-01-20 no term") << QDate(1909, 1, 20) << u"十二月廿九"_s;
    QTest::newRow("大寒 1909") << QDate(1909, 1, 21) << u"大 寒"_s;
    QTest::newRow("1911-05-06 no term") << QDate(1911, 5, 6) << u"四月初八"_s;
    QTest::newRow("立夏 1911") << QDate(1911, 5, 7) << u"立 夏"_s;
    QTest::newRow("1912-01-06 no term") << QDate(1912, 1, 6) << u"十一月十八"_s;
    QTest::newRow("小寒 1912") << QDate(1912, 1, 7) << u"小 寒"_s;
    QTest::newRow("1912-10-08 no term") << QDate(1912, 10, 8) << u"八月廿八"_s;
    QTest::newRow("寒露 1912") << QDate(1912, 10, 9) << u"寒 露"_s;
    QTest::newRow("1912-11-22 no term") << QDate(1912, 11, 22) << u"十月十四"_s;
    QTest::newRow("小雪 1912") << QDate(1912, 11, 23) << u"小 雪"_s;
    QTest::newRow("1913-09-23 no term") << QDate(1913, 9, 23) << u"八月廿三"_s;
    QTest::newRow("秋分 1913") << QDate(1913, 9, 24) << u"秋 分"_s;
    QTest::newRow("1979-01-20 no term") << QDate(1979, 1, 20) << u"十二月廿二"_s;
    QTest::newRow("大寒 1979") << QDate(1979, 1, 21) << u"大 寒"_s;
    // The main window then shows only the Gregorian line.
    QTest::newRow("before 1901") << QDate(1900, 12, 31) << QString();
    QTest::newRow("after 2050") << QDate(2051, 1, 1) << QString();
    QTest::newRow("invalid date") << QDate() << QString();
}

void TestLunar::dayText()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(LunarDayText(date), text);
}

void TestLunar::gregorianToLunar_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("leap");
    // Year, month and day are the lunar ones: 1 January 1901 is day 11 of month 11 of lunar 1900.
    QTest::newRow("1901-01-01") << QDate(1901, 1, 1) << 1900 << 11 << 11 << false;
    QTest::newRow("end of month 11 of 1900") << QDate(1901, 1, 19) << 1900 << 11 << 29 << false;
    QTest::newRow("month 12 of 1900") << QDate(1901, 1, 20) << 1900 << 12 << 1 << false;
    QTest::newRow("end of lunar 1900") << QDate(1901, 2, 18) << 1900 << 12 << 30 << false;
    QTest::newRow("lunar 1901") << QDate(1901, 2, 19) << 1901 << 1 << 1 << false;
    QTest::newRow("before leap 2 of 2023") << QDate(2023, 3, 21) << 2023 << 2 << 30 << false;
    // Month 2 of 2023 ends on day 30, on 21 March. The leap month starts the next day, numbered
    // again as month 2 but with leap set.
    QTest::newRow("leap 2 of 2023 begins") << QDate(2023, 3, 22) << 2023 << 2 << 1 << true;
    QTest::newRow("leap 2 of 2023 ends") << QDate(2023, 4, 19) << 2023 << 2 << 29 << true;
    QTest::newRow("month 3 of 2023") << QDate(2023, 4, 20) << 2023 << 3 << 1 << false;
    QTest::newRow("leap 11 of 2033") << QDate(2033, 12, 22) << 2033 << 11 << 1 << true;
    QTest::newRow("after leap 11 of 2033") << QDate(2034, 1, 20) << 2033 << 12 << 1 << false;
    // The published 1906: month 3 has 30 days, month 4 only 29, the leap month follows it.
    QTest::newRow("end of month 3 of 1906") << QDate(1906, 4, 23) << 1906 << 3 << 30 << false;
    QTest::newRow("month 4 of 1906") << QDate(1906, 4, 24) << 1906 << 4 << 1 << false;
    QTest::newRow("end of month 4 of 1906") << QDate(1906, 5, 22) << 1906 << 4 << 29 << false;
    QTest::newRow("leap 4 of 1906") << QDate(1906, 5, 23) << 1906 << 4 << 1 << true;
    QTest::newRow("2050-12-31") << QDate(2050, 12, 31) << 2050 << 11 << 18 << false;
    QTest::newRow("last day of lunar 2050") << QDate(2051, 2, 10) << 2050 << 12 << 29 << false;
    // Outside the tables every output is 0 and leap is false. 10 February 2051 is the last day
    // covered.
    QTest::newRow("past the tables") << QDate(2051, 2, 11) << 0 << 0 << 0 << false;
    QTest::newRow("before the tables") << QDate(1900, 12, 31) << 0 << 0 << 0 << false;
}

void TestLunar::gregorianToLunar()
{
    QFETCH(QDate, date);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(bool, leap);
    // Outputs start at -1 and at the opposite of the expected leap flag, so each comparison proves
    // the call wrote that output.
    int y = -1;
    int m = -1;
    int d = -1;
    bool l = !leap;
    GregorianToLunar(daysSince1901(date), y, m, d, l);
    QCOMPARE(y, year);
    QCOMPARE(m, month);
    QCOMPARE(d, day);
    QCOMPARE(l, leap);
}

// Rows of the published calendar, read back through the public functions so that both the
// table values and the way they are decoded are held to them.
void TestLunar::knownRows_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("leapMonth");
    QTest::addColumn<QString>("terms");
    // word packs the month lengths, one bit per month from bit 15 down plus one for the leap
    // month. terms gives one hex byte per Gregorian month for its two solar terms.
    QTest::newRow("1901") << 1901 << 0x4AE0 << 0 << u"96 B4 96 A6 97 97 78 79 79 69 78 77"_s;
    QTest::newRow("2004") << 2004 << 0x5AA8 << 2 << u"96 B4 A5 B5 A6 A6 87 88 88 78 87 86"_s;
    QTest::newRow("2005") << 2005 << 0x56A0 << 0 << u"A5 B3 A5 A5 A6 A6 88 88 88 78 87 87"_s;
    QTest::newRow("2023") << 2023 << 0x4DA8 << 2 << u"A5 B4 96 A5 96 96 88 78 78 79 77 87"_s;
    QTest::newRow("2050") << 2050 << 0x55B0 << 3 << u"A5 C3 A5 B5 A6 A6 87 88 78 78 87 87"_s;
}

void TestLunar::knownRows()
{
    QFETCH(int, year);
    QFETCH(int, word);
    QFETCH(int, leapMonth);
    QFETCH(QString, terms);

    QCOMPARE(LunarLeapMonth(year), leapMonth);
    int rebuilt = 0;
    // Rebuilds the word. Each month takes the next lower bit, set for a 30-day month, and a leap
    // month takes the bit right after its own month. Without a leap month only bits 15 to 4 are
    // used, so the lowest hex digit stays 0.
    int bit = 15;
    for (int month = 1; month <= 12; ++month) {
        int days = 0;
        int leapDays = 0;
        LunarMonthDays(year, month, days, leapDays);
        if (days == 30)
            rebuilt |= 1 << bit;
        --bit;
        // Only the month named by LunarLeapMonth may report leap days.
        QCOMPARE(leapDays != 0, month == leapMonth);
        if (leapDays != 0) {
            if (leapDays == 30)
                rebuilt |= 1 << bit;
            --bit;
        }
    }
    // Compared as uppercase hex text so that a mismatch prints readably.
    QCOMPARE(QString::number(rebuilt, 16).toUpper(), QString::number(word, 16).toUpper());

    QStringList bytes;
    for (int month = 1; month <= 12; ++month) {
        // high is 15 minus the day of the month's odd-numbered term (2m-1 for month m), and low is
        // the day of its even term minus 15. For example, terms on days 6 and 23 give 9 and 8,
        // written 98. Every other day must have no term.
        int high = -1;
        int low = -1;
        const QDate first(year, month, 1);
        for (int day = 1; day <= first.daysInMonth(); ++day) {
            const int term = SolarTerm(year, month, day);
            if (term == 2 * month - 1)
                high = 15 - day;
            else if (term == 2 * month)
                low = day - 15;
            else
                QCOMPARE(term, 0);
        }
        bytes << QString::number(high * 16 + low, 16).toUpper();
    }
    QCOMPARE(bytes.join(u' '), terms);
}

void TestLunar::tablesArePlausible()
{
    // Lunar 1901 begins on 19 February 1901, and adding each year's length moves this date on to
    // the next new year.
    QDate newYear(1901, 2, 19);
    for (int year = 1901; year <= 2050; ++year) {
        const QByteArray where = QByteArray::number(year);
        const int length = LunarYearDays(year);
        const bool leapYear = LunarLeapMonth(year) != 0;
        // A lunar year of twelve months has 353 to 355 days; with a leap month it has 383 to 385.
        QVERIFY2(leapYear ? (length >= 383 && length <= 385) : (length >= 353 && length <= 355),
                 where);
        // Each lunar new year must fall between 21 January and 20 February of its Gregorian year.
        QVERIFY2(newYear >= QDate(year, 1, 21) && newYear <= QDate(year, 2, 20), where);
        newYear = newYear.addDays(length);

        for (int month = 1; month <= 12; ++month) {
            QList<int> found;
            for (int day = 1; day <= QDate(year, month, 1).daysInMonth(); ++day) {
                if (const int term = SolarTerm(year, month, day)) {
                    found << term;
                    QVERIFY2(!SolarTermName(term).isEmpty(), where);
                }
            }
            // Every Gregorian month holds exactly two terms, in order, numbered 2m-1 and 2m.
            // January holds 1 and 2, and December holds 23 and 24. Each term must also have a
            // name.
            QVERIFY2(found == QList<int>({2 * month - 1, 2 * month}),
                     where + '-' + QByteArray::number(month));
        }
    }
    // Lunar 2051 begins on 11 February 2051.
    QCOMPARE(newYear, QDate(2051, 2, 11));
}

// The day-by-day walk must agree with the month lengths everywhere, leap months included,
// from lunar 1901 to the last day the tables reach.
void TestLunar::everyDayFollowsTheMonthLengths()
{
    int year = 0;
    int month = 0;
    int day = 0;
    bool leap = false;
    // Starts from lunar new year 1901 and compares each following day with the state of the day
    // before.
    const int first = daysSince1901(QDate(1901, 2, 19));
    GregorianToLunar(first, year, month, day, leap);
    const int last = daysSince1901(QDate(2051, 2, 10));
    for (int n = first + 1; n <= last; ++n) {
        int y = 0;
        int m = 0;
        int d = 0;
        bool l = false;
        GregorianToLunar(n, y, m, d, l);
        // A day that is not a first day keeps the same year, month and leap flag, with the day one
        // higher.
        if (d != 1) {
            QVERIFY2(y == year && m == month && l == leap && d == day + 1, QByteArray::number(n));
        } else {
            int days = 0;
            int leapDays = 0;
            LunarMonthDays(year, month, days, leapDays);
            // A first day means the previous month is complete, so its last day must equal that
            // month's length, taken from leapDays when it was the leap month.
            QCOMPARE(day, leap ? leapDays : days);
            // A leap month only follows the ordinary month of the same number, and after month 12
            // the next lunar year starts at month 1.
            if (l)
                QVERIFY(y == year && m == month && !leap);
            else if (month == 12)
                QVERIFY(y == year + 1 && m == 1);
            else
                QVERIFY(y == year && m == month + 1);
        }
        year = y;
        month = m;
        day = d;
        leap = l;
    }
}

void TestLunar::monthDaysOutsideTables()
{
    // Starting at -1 shows that each call writes both outputs. Month 11 of lunar 1900 is reachable
    // because the tables start inside it, while lunar 2051 and dates outside the terms give 0.
    int days = -1;
    int leapDays = -1;
    LunarMonthDays(1900, 11, days, leapDays);
    QCOMPARE(days, 30);
    QCOMPARE(leapDays, 0);
    LunarMonthDays(2051, 1, days, leapDays);
    QCOMPARE(days, 0);
    QCOMPARE(leapDays, 0);
    QCOMPARE(LunarYearDays(2051), 0);
    QCOMPARE(SolarTerm(2051, 1, 5), 0);
    QCOMPARE(SolarTerm(1900, 12, 22), 0);
}

QTEST_GUILESS_MAIN(TestLunar)
#include "test_lunar.moc"
