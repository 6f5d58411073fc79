#pragma once

#include <QDate>
#include <QString>

// The Chinese lunar calendar and the 24 solar terms for the main window's date panel.
// Everything is read from tables for the Gregorian years 1901 to 2050; the lunar years they
// describe run from lunar 1900's eleventh month (1 January 1901) to the end of lunar 2050
// (10 February 2051).

// Stem-branch name and zodiac animal of a Gregorian year, e.g. "乙酉 鸡年" for 2005. Works
// for every year: the cycle simply runs on, backwards too.
QString ChineseYearName(int year);

// The solar term's name ("立 春") when the date is a solar-term day, otherwise the lunar month
// and day ("正月十三"; a leap month is named like its ordinary month). Empty outside 1901 to
// 2050, where the tables end and the main window shows only the Gregorian line.
QString LunarDayText(const QDate &date);

// The lunar date of the day that lies `days` whole days after 1 January 1901. `leap` is true
// when the day lies in the leap month, which keeps its ordinary month's number. Days the
// tables do not reach (before 1901, after lunar 2050) give year, month and day 0.
void GregorianToLunar(int days, int &year, int &month, int &day, bool &leap);

// Length of lunar month 1 to 12 of a lunar year (29 or 30) and of the leap month that follows
// it (0 when it has none). Years the tables do not hold give 30 and 0 before 1901 (the
// conversion knows the two months of lunar 1900 it needs by itself), 0 and 0 after 2050.
void LunarMonthDays(int year, int month, int &days, int &leapDays);

// Days of a lunar year, leap month included (0 after 2050).
int LunarYearDays(int year);

// The month a lunar year's leap month follows, 0 when it has none or is not in the tables.
int LunarLeapMonth(int year);

// Number of the solar term (1 "小 寒" to 24 "冬 至") that falls on a Gregorian date, 0 when
// none does or the year lies outside 1901 to 2050.
int SolarTerm(int year, int month, int day);

// Name of solar term 1 to 24, two characters with a blank between them; empty otherwise.
QString SolarTermName(int term);
