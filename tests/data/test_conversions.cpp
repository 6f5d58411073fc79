/*
 * Checks the conversion and dialog helpers against fixed expectations: amounts spelled out in
 * Chinese capital numerals, the self-inverse Scramble, GBK byte lengths, date text, and the exact
 * texts and kinds of the message boxes. Each check is a Qt Test slot, most of them data-driven
 * with a _data table. messageBoxTexts installs a MessageRecorder, so the boxes are captured and
 * answered instead of being shown.
 */
#include "TestSupport.h"
#include "data/Conversions.h"
#include "data/Dialogs.h"

#include <QTest>

class TestConversions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void amountInWords_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("123.45") << 123.45 << QStringLiteral("壹佰贰拾叁元肆角伍分");
        // Leading zero places are dropped, but zeros inside the amount are written out down to the
        // fen. So 100 spells every zero place, while 0.05 starts at its first nonzero unit and 0
        // gives the fen alone.
        QTest::newRow("100") << 100.0 << QStringLiteral("壹佰零拾零元零角零分");
        QTest::newRow("0.05") << 0.05 << QStringLiteral("伍分");
        QTest::newRow("0") << 0.0 << QStringLiteral("零分");
        QTest::newRow("1.15 rounds to the nearest fen") << 1.15 << QStringLiteral("壹元壹角伍分");
        // Amounts are rounded to whole fen. 0.125 becomes 0.13, which gives one jiao and three
        // fen.
        QTest::newRow("0.125 rounds half up") << 0.125 << QStringLiteral("壹角叁分");
        // Binary values just below the half still round as their decimal text reads.
        QTest::newRow("1.005 reads as written") << 1.005 << QStringLiteral("壹元零角壹分");
        QTest::newRow("2.675 reads as written") << 2.675 << QStringLiteral("贰元陆角捌分");
        QTest::newRow("largest of the table")
                << 999999999.99 << QStringLiteral("玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分");
        // Amounts of a thousand million and more put a ten place in front of the 亿 unit.
        QTest::newRow("a thousand million")
                << 1000000000.0
                << QStringLiteral("壹拾零亿零仟零佰零拾零万零仟零佰零拾零元零角零分");
        QTest::newRow("twelve hundred million and cents")
                << 1234567890.12
                << QStringLiteral("壹拾贰亿叁仟肆佰伍拾陆万柒仟捌佰玖拾零元壹角贰分");
        // A negative amount gets the 负 prefix. An amount that rounds to zero, such as -0.001,
        // loses its sign and reads like 0.
        QTest::newRow("negative") << -12.3 << QStringLiteral("负壹拾贰元叁角零分");
        QTest::newRow("negative rounding to zero") << -0.001 << QStringLiteral("零分");
        // An amount too large for the units, or NaN, gives an empty string rather than a partial
        // text.
        QTest::newRow("beyond the units") << 1e12 << QString();
        QTest::newRow("not a number") << std::nan("") << QString();
    }
    void amountInWords()
    {
        QFETCH(double, amount);
        QFETCH(QString, words);
        QCOMPARE(AmountInWords(amount), words);
    }

    void scrambleIsItsOwnInverse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << QStringLiteral("Secret pw 123!");
        QTest::newRow("chinese") << QStringLiteral("澄川销售管理系统");
        QTest::newRow("mixed") << QStringLiteral("a中b文c;=[]");
        QTest::newRow("outside gbk") << QStringLiteral("€😀é");
        QTest::newRow("connection string")
                << QStringLiteral("Provider=QPSQL;User ID=销售;Password=p@ss;Data Source=db1");
    }
    void scrambleIsItsOwnInverse()
    {
        QFETCH(QString, text);
        const QString once = Scramble(text);
        QCOMPARE(Scramble(once), text);
        // Only texts longer than three characters are required to come out changed after one pass.
        if (text.size() > 3)
            QVERIFY(once != text);
    }

    void scrambleUsesTheKeyBytes()
    {
        // The key "brodilumpa" taken mod 10 from its second character on: 4 1 0 5 8 7 9 2 7 8.
        QCOMPARE(Scramble(QStringLiteral("0000000000")), QStringLiteral("4105879278"));
        // A Chinese character takes two byte positions, so the ASCII bytes after it take the
        // third and fourth keys (0 and 5).
        QCOMPARE(Scramble(QStringLiteral("中0")).right(1), QStringLiteral("0"));
        QCOMPARE(Scramble(QStringLiteral("中00")).right(1), QStringLiteral("5"));
    }

    void gbkByteLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        // Each ASCII character counts one byte and each Chinese character two, so "A澄" is 1 + 2 =
        // 3.
        QTest::newRow("latin") << QStringLiteral("ABCDEFG") << 7;
        QTest::newRow("four chinese") << QStringLiteral("澄川贸易") << 8;
        QTest::newRow("mixed") << QStringLiteral("A澄") << 3;
    }
    void gbkByteLength()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QCOMPARE(GbkByteLength(text), bytes);
    }

    void dateToText() { QCOMPARE(DateToText(QDate(2005, 3, 5)), QStringLiteral("2005-03-05")); }

    void messageBoxTexts()
    {
        MessageRecorder rec(false);
        ShowInfo(QStringLiteral("保存成功"));
        // Answers are taken from rec.answers in order. With none set, a question returns false. An
        // empty name is replaced by 当前记录 in the text.
        QCOMPARE(ConfirmDelete(QString()), false);
        rec.answers = {true};
        QCOMPARE(ConfirmDelete(QStringLiteral("客户")), true);
        // The single queued answer was used by the previous call, so these questions fall back to
        // false.
        QCOMPARE(AskYesNo(QStringLiteral("继续吗?")), false);
        QCOMPARE(AskOkCancel(QStringLiteral("确定吗?")), false);
        // The texts must match byte for byte, including the leading carriage returns and trailing
        // tabs each helper adds.
        QCOMPARE(rec.texts(),
                 QStringList({QStringLiteral("\r\n保存成功\t"),
                              QStringLiteral("\r您确定要删除 当前记录 吗?\t\t"),
                              QStringLiteral("\r您确定要删除 客户 吗?\t\t"),
                              QStringLiteral("\r继续吗?"), QStringLiteral("\r确定吗?")}));
        QCOMPARE(rec.messages[0].kind, MsgKind::Info);
        QCOMPARE(rec.messages[1].kind, MsgKind::ConfirmDelete);
        QCOMPARE(rec.messages[3].kind, MsgKind::YesNo);
        QCOMPARE(rec.messages[4].kind, MsgKind::OkCancel);
    }
};

QTEST_MAIN(TestConversions)
#include "test_conversions.moc"
