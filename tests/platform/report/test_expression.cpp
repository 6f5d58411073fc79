/*
 * Tests the report expression engine. Text with bracketed expressions is compiled against bindings
 * (data sets, variables, functions) into a TCompiledText, then evaluated against a context that
 * supplies page numbers, line, copy label, clock and aggregate values. Names offers one data set
 * d0 with one loaded row, two variables and two functions, one of which throws. Context answers
 * each aggregate with 100 plus its index, so the tests can see which index an aggregate was given.
 * Errors appear in the output in place of the failing piece and set the error flag.
 * FormatReportValue is tested on its own for numbers, text and date-times.
 */
#include "../dataset/ListReader.h"
#include "platform/dataset/DataSet.h"
#include "platform/report/Expression.h"

#include <QTest>

namespace {

// Rows handed over as a query gives them.
using Rows = ListReader;

// d0: one delivery note; the expressions read its current row.
struct Names : TExprBindings
{
    // The expressions read d0's current row at evaluation time.
    TDataSet d0;
    // args.value(0) yields an empty QVariant when there is no argument, so the call never indexes
    // out of range.
    Function words = [](const QVariantList &args) -> QVariant {
        return QStringLiteral("大写(%1)").arg(args.value(0).toString());
    };
    // The exception's message ends up in the output after the function's name, as the "function
    // that fails" row shows.
    Function failing = [](const QVariantList &) -> QVariant {
        throw std::runtime_error("不能换算");
    };

    Names()
    {
        // There are eight columns of mixed types and one row. Note is null, so it prints as
        // nothing. Closed is 1 in a Boolean field. Text is the string "12", which arithmetic must
        // read as a number.
        Rows r({"Code", "Name", "Amount", "Qty", "BizDate", "Note", "Closed", "Text"},
               {TFieldType::String, TFieldType::WideString, TFieldType::Currency, TFieldType::Integer,
                TFieldType::DateTime, TFieldType::WideString, TFieldType::Boolean, TFieldType::String},
               {{"CG05020001", "东方五金", 1234.5, 3, "2005-02-21", QVariant(), 1, "12"}});
        d0.LoadFrom(r);
    }
    TDataSet *dataSet(const QString &name) const override
    {
        // The const interface returns a mutable pointer, hence the cast. Any name other than d0
        // gives null, which compilation reports as an unknown data set.
        return name == u"d0" ? const_cast<TDataSet *>(&d0) : nullptr;
    }
    std::optional<QString> variable(const QString &name) const override
    {
        if (name == u"u_Company")
            return QStringLiteral("澄川贸易");
        if (name == u"u_Blank")
            return QStringLiteral(" ");
        return std::nullopt;
    }
    const Function *function(const QString &upperName) const override
    {
        if (upperName == u"AMOUNTINWORDS")
            return &words;
        if (upperName == u"FAILING")
            return &failing;
        return nullptr;
    }
};

struct Context : TExprContext
{
    // Aggregate values come from here, not from the rows, so SUM yields 100 at index 0 and COUNT
    // yields 101 at index 1.
    QVariant aggregate(int index) const override { return 100.0 + index; }
};

} // namespace

class TestExpression : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void evaluate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain text") << "合计:" << "" << "合计:";
        // "[[" stands for a literal bracket. A "]" outside an expression is kept as it is.
        QTest::newRow("literal bracket") << "[[注] 价格]" << "" << "[注] 价格]";
        QTest::newRow("quoted field") << "单号: [d0.\"Code\"]" << "" << "单号: CG05020001";
        QTest::newRow("bare field") << "[d0.Name]" << "" << "东方五金";
        QTest::newRow("field name case") << "[d0.\"code\"]" << "" << "CG05020001";
        QTest::newRow("two in one text") << "[d0.Code]/[d0.Qty]" << "" << "CG05020001/3";
        QTest::newRow("empty field") << "<[d0.Note]>" << "" << "<>";
        QTest::newRow("date without format") << "[d0.BizDate]" << "" << "2005-02-21";
        QTest::newRow("date format") << "[d0.BizDate]" << "yyyy年MM月dd日" << "2005年02月21日";
        QTest::newRow("money format") << "[d0.Amount]" << "#,##0.00" << "1,234.50";
        // The format applies to each bracketed piece separately, not to the text as a whole.
        QTest::newRow("format on each piece") << "[d0.Qty] x [d0.Amount]" << "0.00" << "3.00 x 1234.50";
        QTest::newRow("variable") << "[u_Company]" << "" << "澄川贸易";
        // "[[" gives "[", "[u_Blank]" gives the space, and the final "]" is literal, which makes
        // "[ ]".
        QTest::newRow("blank variable") << "[[[u_Blank]]" << "" << "[ ]";
        QTest::newRow("page of pages") << "第[PAGE]页 共[PAGES]页" << "" << "第2页 共5页";
        QTest::newRow("builtin case") << "[page]/[Pages]" << "" << "2/5";
        QTest::newRow("copy label") << "[COPYLABEL]" << "" << "客户联";
        QTest::newRow("date") << "[DATE]" << "" << "2024-03-09";
        QTest::newRow("time") << "[TIME]" << "hh:mm" << "14:05";
        QTest::newRow("line") << "[LINE]" << "" << "7";
        QTest::newRow("precedence") << "[1 + 2 * 3]" << "" << "7";
        QTest::newRow("parentheses") << "[(1 + 2) * 3]" << "" << "9";
        QTest::newRow("unary minus") << "[-d0.Qty + 1]" << "" << "-2";
        QTest::newRow("division") << "[7 / 2]" << "" << "3.5";
        // The binary sum 0.30000000000000004 must print as 0.3.
        QTest::newRow("decimal noise") << "[0.1 + 0.2]" << "" << "0.3";
        QTest::newRow("field arithmetic") << "[d0.Amount * d0.Qty]" << "0.00" << "3703.50";
        QTest::newRow("text read as number") << "[d0.Text * 2]" << "" << "24";
        QTest::newRow("concatenation") << "[d0.Code + '-' + d0.Name]" << "" << "CG05020001-东方五金";
        QTest::newRow("quote in text") << "['O''Neil']" << "" << "O'Neil";
        QTest::newRow("bracket in quotes") << "['[x]']" << "" << "[x]";
        QTest::newRow("comparison") << "[IIF(d0.Amount > 1000, '大额', '小额')]" << "" << "大额";
        QTest::newRow("equal texts") << "[IIF(d0.Name = '东方五金', 1, 0)]" << "" << "1";
        QTest::newRow("not equal") << "[IIF(d0.Qty <> 3, 'a', 'b')]" << "" << "b";
        QTest::newRow("and or not") << "[IIF(d0.Closed and not (d0.Qty < 1 or d0.Qty > 9), 'y', 'n')]" << "" << "y";
        // IIF evaluates only the branch it picks, so 1 / 0 never runs and no error is raised.
        QTest::newRow("iif skips the other side") << "[IIF(1 = 1, 'ok', 1 / 0)]" << "" << "ok";
        QTest::newRow("boolean") << "[d0.Closed]" << "" << "是";
        QTest::newRow("function") << "[AmountInWords(d0.Amount)]" << "" << "大写(1234.5)";
        QTest::newRow("aggregates get their own index") << "[SUM(d0.Amount)] [COUNT(d0)]" << "" << "100 101";
        // The aggregate of an expression is still one aggregate at index 0: 100 + 1 = 101.
        QTest::newRow("aggregate of an expression") << "[SUM(d0.Amount * d0.Qty) + 1]" << "" << "101";
    }
    void evaluate()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        Names names;
        std::vector<TAggregate> aggregates;
        // The last argument is false here. With true, every recorded aggregate is page-scoped, as
        // aggregatesAreRecorded checks.
        const TCompiledText compiled = TCompiledText::compile(text, names, &aggregates, false);
        Context c;
        c.page = 2;
        c.pages = 5;
        c.line = 7;
        c.copyLabel = QStringLiteral("客户联");
        // The seconds exist only in the context: [DATE] shows the date part, and the "hh:mm"
        // format drops the seconds from [TIME].
        c.now = QDateTime(QDate(2024, 3, 9), QTime(14, 5, 30));
        bool error = false;
        QCOMPARE(compiled.evaluate(c, format, &error), expected);
        QVERIFY(!error);
    }

    // Whatever goes wrong shows in place of the piece, marked, and the rest of the text stays.
    void errorsShowInPlace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unknown field") << "单号 [d0.\"Nope\"]!" << "单号 [错误: 字段 d0.\"Nope\" 不存在]!";
        QTest::newRow("unknown data set") << "[d7.Code]" << "[错误: 数据集 d7 不存在]";
        QTest::newRow("unknown name") << "[u_Nobody]" << "[错误: 未知的名称 u_Nobody]";
        QTest::newRow("unknown function") << "[Nothing(1)]" << "[错误: 未知的函数 Nothing]";
        // Qty is 3, so the divisor is 3 − 3 = 0.
        QTest::newRow("division by zero") << "[d0.Qty / (d0.Qty - 3)]" << "[错误: 除数为零]";
        QTest::newRow("not a number") << "[d0.Name * 2]" << "[错误: \"东方五金\" 不是数字]";
        QTest::newRow("unclosed bracket") << "a [d0.Code" << "a [错误: \"[\" 没有对应的 \"]\"]";
        // The unclosed quote swallows the closing bracket, so the error reported is the unmatched
        // "[".
        QTest::newRow("unclosed quote") << "['abc]" << "[错误: \"[\" 没有对应的 \"]\"]";
        QTest::newRow("missing parenthesis") << "[(1 + 2]" << "[错误: 缺少 \")\"]";
        QTest::newRow("trailing junk") << "[1 2]" << "[错误: \"2\" 处有多余的内容]";
        QTest::newRow("empty brackets") << "x[]y" << "x[错误: 方括号中没有表达式]y";
        QTest::newRow("iif arity") << "[IIF(1, 2)]" << "[错误: IIF 需要三个参数]";
        // SUM needs a data-set field in its argument to know which data set it runs over; a
        // constant has none.
        QTest::newRow("aggregate without data set") << "[SUM(1)]" << "[错误: SUM 的参数中没有数据集的字段]";
        QTest::newRow("nested aggregate") << "[SUM(SUM(d0.Qty))]" << "[错误: SUM 不能用在另一个合计之中]";
        QTest::newRow("function that fails") << "[Failing(1)]" << "[错误: Failing: 不能换算]";
        QTest::newRow("odd character") << "[d0.Qty # 2]" << "[错误: 不认识的字符 \"#\"]";
    }
    void errorsShowInPlace()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Names names;
        std::vector<TAggregate> aggregates;
        const TCompiledText compiled = TCompiledText::compile(text, names, &aggregates, false);
        Context c;
        bool error = false;
        // The context is left at its defaults, since every row fails before it needs page or time
        // values.
        QCOMPARE(compiled.evaluate(c, QString(), &error), expected);
        QVERIFY(error);
    }

    // The compiled text reads the row that is current when it is evaluated, not when it was
    // compiled.
    void readsTheCurrentRow()
    {
        Names names;
        names.d0.Append();
        names.d0.FieldByName(QStringLiteral("Code"))->setAsString(QStringLiteral("CG2"));
        // Append, setting Code, then Post adds a second row after the loaded one.
        names.d0.Post();
        std::vector<TAggregate> aggregates;
        const TCompiledText compiled = TCompiledText::compile(QStringLiteral("[d0.Code]"), names, &aggregates, false);
        Context c;
        bool error = false;
        names.d0.First();
        QCOMPARE(compiled.evaluate(c, {}, &error), QStringLiteral("CG05020001"));
        names.d0.Next();
        // The text is compiled once, before either move, yet each evaluation reads the row the
        // cursor is on at that moment.
        QCOMPARE(compiled.evaluate(c, {}, &error), QStringLiteral("CG2"));
    }

    void aggregatesAreRecorded()
    {
        Names names;
        std::vector<TAggregate> aggregates;
        TCompiledText::compile(QStringLiteral("[COUNT(d0)][PAGESUM(d0.Amount)][AVG(d0.Qty)]"), names, &aggregates, true);
        QCOMPARE(aggregates.size(), size_t(3));
        QCOMPARE(aggregates[0].kind, TAggregateKind::Count);
        // COUNT(d0) takes the data set itself, so it records no argument expression.
        QVERIFY(!aggregates[0].argument);
        QCOMPARE(aggregates[1].kind, TAggregateKind::PageSum);
        QCOMPARE(aggregates[2].kind, TAggregateKind::Avg);
        for (const TAggregate &a : aggregates) {
            // Each aggregate points at the bound d0, taken from the field or data set in its
            // argument.
            QCOMPARE(a.dataSet, &names.d0);
            QVERIFY(a.pageScope);
        }
    }

    void formats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two places") << QVariant(3.14159) << "0.00" << "3.14";
        // 2.675 is stored slightly below 2.675 in binary, yet it must round up to 2.68; likewise
        // the negative case rounds to −2.68.
        QTest::newRow("half away from zero") << QVariant(2.675) << "0.00" << "2.68";
        QTest::newRow("negative half") << QVariant(-2.675) << "0.00" << "-2.68";
        // −0.001 rounds to zero, and the minus sign is dropped.
        QTest::newRow("no negative zero") << QVariant(-0.001) << "0.00" << "0.00";
        QTest::newRow("grouping") << QVariant(1234567.891) << "#,##0.00" << "1,234,567.89";
        QTest::newRow("grouping small") << QVariant(12.5) << "#,##0.00" << "12.50";
        QTest::newRow("negative grouping") << QVariant(-1234.5) << "#,##0.00" << "-1,234.50";
        QTest::newRow("integer") << QVariant(1234.5) << "0" << "1235";
        // "#" places show only when they are not zero, so 2.0 prints as "2".
        QTest::newRow("optional places") << QVariant(1.5) << "0.##" << "1.5";
        QTest::newRow("optional places whole") << QVariant(2.0) << "0.##" << "2";
        QTest::newRow("prefix and suffix") << QVariant(88) << "¥#,##0.00元" << "¥88.00元";
        // The "%" multiplies by 100: 0.125 becomes 12.5.
        QTest::newRow("percent") << QVariant(0.125) << "0.0%" << "12.5%";
        QTest::newRow("integer value") << QVariant(qint64(42)) << "0.00" << "42.00";
        // Text that parses as a number, even with surrounding spaces, is formatted as one. Other
        // text comes back unchanged, and an empty value gives an empty string.
        QTest::newRow("numeric text") << QVariant(QStringLiteral(" 7.5 ")) << "0.00" << "7.50";
        QTest::newRow("other text unchanged") << QVariant(QStringLiteral("abc")) << "0.00" << "abc";
        QTest::newRow("empty stays empty") << QVariant() << "0.00" << "";
        QTest::newRow("date time") << QVariant(QDateTime(QDate(2005, 2, 21), QTime(9, 8))) << "yyyy-MM-dd hh:mm" << "2005-02-21 09:08";
        // Without a format, a whole double drops its decimals, and a date-time prints with
        // seconds.
        QTest::newRow("no format, whole double") << QVariant(5.0) << "" << "5";
        QTest::newRow("no format, date and time") << QVariant(QDateTime(QDate(2005, 2, 21), QTime(9, 8))) << "" << "2005-02-21 09:08:00";
    }
    void formats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(FormatReportValue(value, format), expected);
    }
};

QTEST_MAIN(TestExpression)
#include "test_expression.moc"
