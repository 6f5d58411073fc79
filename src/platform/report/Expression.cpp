/*
 * Compiles report text with bracketed expressions into a list of pieces and evaluates them row by
 * row. compile splits the text at each [..], and a recursive-descent Parser turns each expression
 * into an immutable tree of TExprNode subclasses. While parsing it binds fields, variables and
 * functions, and it appends each aggregate to the caller's vector; the tree keeps only that
 * aggregate's index. evaluate walks the pieces, evaluates each tree against a TExprContext and
 * formats the value with FormatReportValue. Compile and evaluation errors stay with their piece,
 * so one bad expression prints a marker while the rest still print.
 */
#include "platform/report/Expression.h"

#include "platform/dataset/DataSet.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <exception>

namespace {

// Parse and evaluation failures in this file are raised as EExpressionError, which compile and
// evaluate catch for each piece.
[[noreturn]] void raise(const QString &message)
{
    throw EExpressionError(message);
}

// ------------------------------------------------------------------------------- values

bool isNull(const QVariant &v)
{
    // Both an invalid QVariant and a typed null count as empty.
    return !v.isValid() || v.isNull();
}

bool isNumber(const QVariant &v)
{
    // Bool is not listed here, so toNumber and truth test for it separately.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isTemporal(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::QDateTime || t == QMetaType::QDate || t == QMetaType::QTime;
}

QString plainText(const QVariant &v)
{
    if (isNull(v))
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // An integral double below 1e15 prints without a decimal point, e.g. 42.0 gives "42".
        // Others use up to 15 significant digits, so 0.1 + 0.2 prints as "0.3" and not
        // "0.30000000000000004".
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at midnight is shown as a date only.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return v.toString();
    }
}

// A number for arithmetic: empty counts as 0, a text must read as a number.
double toNumber(const QVariant &v)
{
    if (isNull(v))
        return 0;
    // true reads as 1 and false as 0.
    if (isNumber(v) || v.typeId() == QMetaType::Bool)
        return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // A blank text counts as 0 like an empty value; a text such as "abc", or any other type,
        // raises an error that shows the value.
        if (s.isEmpty())
            return 0;
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (ok)
            return d;
    }
    raise(QStringLiteral("\"%1\" 不是数字").arg(plainText(v)));
}

bool truth(const QVariant &v)
{
    if (isNull(v))
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return v.toDouble() != 0;
    // Any other value is true when its printed text is non-empty, so the text "0" is true while
    // the number 0 is false.
    return !plainText(v).isEmpty();
}

// -1, 0, 1: numbers as numbers, dates as dates, anything else as text.
int compareValues(const QVariant &a, const QVariant &b)
{
    // Empty values join the numeric case as 0, so empty = 0 holds and empty < 5.
    if ((isNumber(a) || isNull(a)) && (isNumber(b) || isNull(b))) {
        const double x = toNumber(a), y = toNumber(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (isTemporal(a) && isTemporal(b)) {
        // A plain date counts as its start of day, so it equals a date-time at 00:00 of that day.
        const QDateTime x = a.typeId() == QMetaType::QDate ? a.toDate().startOfDay() : a.toDateTime();
        const QDateTime y = b.typeId() == QMetaType::QDate ? b.toDate().startOfDay() : b.toDateTime();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (isNumber(a) || isNumber(b)) {
        // A number against a text that reads as a number.
        bool okA = true, okB = true;
        // If the text side does not read as a number, the pair falls through to text comparison.
        // Example: 10 against "9" compares as numbers and 10 > 9, whereas as texts "10" sorts
        // first.
        const double x = isNumber(a) ? a.toDouble() : plainText(a).trimmed().toDouble(&okA);
        const double y = isNumber(b) ? b.toDouble() : plainText(b).trimmed().toDouble(&okB);
        if (okA && okB)
            return x < y ? -1 : x > y ? 1 : 0;
    }
    // QString::compare is case-sensitive and orders by character code.
    const int c = plainText(a).compare(plainText(b));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// ------------------------------------------------------------------------------- the tree

using NodePtr = std::shared_ptr<const TExprNode>;

class ConstNode : public TExprNode
{
public:
    explicit ConstNode(QVariant v)
        : m_value(std::move(v))
    { }
    // Holds a number or text literal, true or false, or a variable's value, all fixed when the
    // text is compiled.
    QVariant eval(const TExprContext &) const override { return m_value; }

private:
    QVariant m_value;
};

class FieldNode : public TExprNode
{
public:
    explicit FieldNode(const TField *field)
        : m_field(field)
    { }
    QVariant eval(const TExprContext &) const override
    {
        // An inactive or empty data set yields an empty value instead of a read of the field;
        // otherwise the field gives its value in whatever row the data set stands on.
        if (!m_field->DataSet()->Active() || m_field->DataSet()->IsEmpty())
            return {};
        return m_field->AsVariant();
    }

private:
    const TField *m_field;
};

enum class Builtin { Page, Pages, Date, Time, CopyLabel, Line };

class BuiltinNode : public TExprNode
{
public:
    explicit BuiltinNode(Builtin b)
        : m_builtin(b)
    { }
    // Reads the layout state from the context on each evaluation; PAGES and TOTALPAGES map to the
    // same value.
    QVariant eval(const TExprContext &c) const override
    {
        switch (m_builtin) {
        case Builtin::Page:
            return c.page;
        case Builtin::Pages:
            return c.pages;
        case Builtin::Date:
            return c.now.date();
        case Builtin::Time:
            return c.now.time();
        case Builtin::CopyLabel:
            return c.copyLabel;
        case Builtin::Line:
            return c.line;
        }
        return {};
    }

private:
    Builtin m_builtin;
};

class AggregateNode : public TExprNode
{
public:
    explicit AggregateNode(int index)
        : m_index(index)
    { }
    // The index is the aggregate's place in the vector that compile appended to; the context
    // supplies its current value.
    QVariant eval(const TExprContext &c) const override { return c.aggregate(m_index); }

private:
    int m_index;
};

enum class Op { Add, Sub, Mul, Div, Eq, Ne, Lt, Le, Gt, Ge, And, Or };

class BinaryNode : public TExprNode
{
public:
    BinaryNode(Op op, NodePtr l, NodePtr r)
        : m_op(op)
        , m_left(std::move(l))
        , m_right(std::move(r))
    { }
    QVariant eval(const TExprContext &c) const override
    {
        const QVariant a = m_left->eval(c);
        // AND and OR short-circuit: when the left side decides, the right side is not evaluated,
        // so its errors and function calls are skipped.
        if (m_op == Op::And && !truth(a))
            return false;
        if (m_op == Op::Or && truth(a))
            return true;
        const QVariant b = m_right->eval(c);
        switch (m_op) {
        case Op::Add:
            // Add also concatenates. Two empties stay empty; numbers and empties add as numbers;
            // anything else joins as text, e.g. 1 + 'x' gives "1x" and 'a' + empty gives "a".
            if (isNull(a) && isNull(b))
                return {};
            if ((isNumber(a) || isNull(a)) && (isNumber(b) || isNull(b)))
                return toNumber(a) + toNumber(b);
            return plainText(a) + plainText(b);
        case Op::Sub:
            // The other arithmetic goes through toNumber, so an empty side counts as 0 and a
            // non-numeric text raises an error.
            return toNumber(a) - toNumber(b);
        case Op::Mul:
            return toNumber(a) * toNumber(b);
        case Op::Div: {
            const double d = toNumber(b);
            // Division by zero, including division by an empty value, raises an error instead of
            // yielding infinity.
            if (d == 0)
                raise(QStringLiteral("除数为零"));
            return toNumber(a) / d;
        }
        case Op::Eq:
            return compareValues(a, b) == 0;
        case Op::Ne:
            return compareValues(a, b) != 0;
        case Op::Lt:
            return compareValues(a, b) < 0;
        case Op::Le:
            return compareValues(a, b) <= 0;
        case Op::Gt:
            return compareValues(a, b) > 0;
        case Op::Ge:
            return compareValues(a, b) >= 0;
        case Op::And:
        case Op::Or:
            // Reached only when the left side did not decide, so the right side's truth is the
            // result.
            return truth(b);
        }
        return {};
    }

private:
    Op m_op;
    NodePtr m_left, m_right;
};

class NegateNode : public TExprNode
{
public:
    NegateNode(NodePtr child, bool logical)
        : m_child(std::move(child))
        , m_logical(logical)
    { }
    QVariant eval(const TExprContext &c) const override
    {
        const QVariant v = m_child->eval(c);
        if (m_logical)
            return !truth(v);
        // Unary minus keeps an empty value empty instead of producing a number.
        return isNull(v) ? QVariant() : QVariant(-toNumber(v));
    }

private:
    NodePtr m_child;
    bool m_logical;
};

class IifNode : public TExprNode
{
public:
    IifNode(NodePtr c, NodePtr a, NodePtr b)
        : m_cond(std::move(c))
        , m_then(std::move(a))
        , m_else(std::move(b))
    { }
    QVariant eval(const TExprContext &c) const override
    {
        // Only the chosen branch is evaluated, so an error in the other branch does not surface.
        return truth(m_cond->eval(c)) ? m_then->eval(c) : m_else->eval(c);
    }

private:
    NodePtr m_cond, m_then, m_else;
};

class CallNode : public TExprNode
{
public:
    CallNode(QString name, const TExprBindings::Function *f, std::vector<NodePtr> args)
        : m_name(std::move(name))
        , m_function(f)
        , m_args(std::move(args))
    { }
    QVariant eval(const TExprContext &c) const override
    {
        QVariantList values;
        values.reserve(qsizetype(m_args.size()));
        // All arguments are evaluated left to right before the function runs.
        for (const NodePtr &a : m_args)
            values.append(a->eval(c));
        // A function's own EExpressionError passes through unchanged; any other standard exception
        // becomes one prefixed with the function name as written.
        try {
            return (*m_function)(values);
        } catch (const EExpressionError &) {
            throw;
        } catch (const std::exception &e) {
            raise(QStringLiteral("%1: %2").arg(m_name, QString::fromUtf8(e.what())));
        }
    }

private:
    QString m_name;
    const TExprBindings::Function *m_function;
    std::vector<NodePtr> m_args;
};

// ------------------------------------------------------------------------------- parsing

struct Token
{
    // Text comes from single quotes and QuotedName from double quotes. After a dot either one
    // names a field; anywhere else both are plain text constants.
    enum Type { End, Number, Text, QuotedName, Name, Symbol };
    Type type = End;
    QString text;
    double number = 0;
};

class Parser
{
public:
    // The source and bindings are held by reference, so they must outlive the parser; aggregates
    // are appended to the caller's vector, which may already hold those of other texts.
    Parser(const QString &source, const TExprBindings &bindings,
           std::vector<TAggregate> *aggregates, bool pageScope)
        : m_src(source)
        , m_bindings(bindings)
        , m_aggregates(aggregates)
        , m_pageScope(pageScope)
    {
        // Reading the first token here means m_tok holds the next unconsumed token, and each rule
        // advances past what it takes.
        advance();
    }

    NodePtr parseAll()
    {
        if (m_tok.type == Token::End)
            raise(QStringLiteral("方括号中没有表达式"));
        NodePtr n = orExpr();
        if (m_tok.type != Token::End)
            raise(QStringLiteral("\"%1\" 处有多余的内容").arg(m_tok.text));
        return n;
    }

private:
    const QString &m_src;
    const TExprBindings &m_bindings;
    std::vector<TAggregate> *m_aggregates;
    bool m_pageScope;
    qsizetype m_pos = 0;
    Token m_tok;
    // While an aggregate's argument is parsed: the data sets its fields come from.
    std::vector<TDataSet *> *m_collect = nullptr;

    void advance()
    {
        while (m_pos < m_src.size() && m_src[m_pos].isSpace())
            ++m_pos;
        m_tok = Token();
        if (m_pos >= m_src.size())
            return;
        const QChar ch = m_src[m_pos];
        // A number starts with a digit, or with a dot followed by a digit, and takes digits and
        // dots greedily. There is no sign or exponent, so "1.2.3" is one token that fails to
        // convert.
        if (ch.isDigit() || (ch == u'.' && m_pos + 1 < m_src.size() && m_src[m_pos + 1].isDigit())) {
            const qsizetype start = m_pos;
            while (m_pos < m_src.size() && (m_src[m_pos].isDigit() || m_src[m_pos] == u'.'))
                ++m_pos;
            m_tok.type = Token::Number;
            m_tok.text = m_src.mid(start, m_pos - start);
            bool ok = false;
            m_tok.number = m_tok.text.toDouble(&ok);
            if (!ok)
                raise(QStringLiteral("\"%1\" 不是数字").arg(m_tok.text));
            return;
        }
        // Both quote kinds escape themselves by doubling, e.g. 'it''s' reads as it's.
        if (ch == u'\'' || ch == u'"') {
            // A quote inside is written twice.
            QString text;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_src.size())
                    raise(QStringLiteral("引号没有结束"));
                if (m_src[m_pos] == ch) {
                    if (m_pos + 1 < m_src.size() && m_src[m_pos + 1] == ch) {
                        text += ch;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                text += m_src[m_pos++];
            }
            m_tok.type = ch == u'"' ? Token::QuotedName : Token::Text;
            m_tok.text = text;
            return;
        }
        if (ch.isLetter() || ch == u'_') {
            const qsizetype start = m_pos;
            while (m_pos < m_src.size() && (m_src[m_pos].isLetterOrNumber() || m_src[m_pos] == u'_'))
                ++m_pos;
            m_tok.type = Token::Name;
            m_tok.text = m_src.mid(start, m_pos - start);
            return;
        }
        // Two-character operators are tried before single characters so that "<=" is not read as
        // "<" followed by "=".
        static const char *const twoChar[] = {"<>", "<=", ">=", "!=", "=="};
        for (const char *s : twoChar) {
            if (m_src.mid(m_pos, 2) == QLatin1String(s)) {
                m_tok.type = Token::Symbol;
                m_tok.text = QLatin1String(s);
                m_pos += 2;
                return;
            }
        }
        // The dot belongs here because it is the field-access separator after a data set name.
        if (QStringLiteral("+-*/()=<>,.").contains(ch)) {
            m_tok.type = Token::Symbol;
            m_tok.text = ch;
            ++m_pos;
            return;
        }
        raise(QStringLiteral("不认识的字符 \"%1\"").arg(ch));
    }

    bool isSymbol(const char *s) const
    {
        return m_tok.type == Token::Symbol && m_tok.text == QLatin1String(s);
    }
    bool isWord(const char *w) const
    {
        // Keywords match case-insensitively and only as whole Name tokens.
        return m_tok.type == Token::Name && m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    void expect(const char *s)
    {
        if (!isSymbol(s))
            raise(m_tok.type == Token::End ? QStringLiteral("缺少 \"%1\"").arg(QLatin1String(s))
                                           : QStringLiteral("\"%1\" 处应为 \"%2\"").arg(m_tok.text, QLatin1String(s)));
        advance();
    }

    // Precedence from loosest to tightest: OR, AND, NOT, one comparison, + and -, * and /, unary
    // signs, then primaries. Each binary level folds to the left, so 8 - 3 - 2 is (8 - 3) - 2 = 3.
    NodePtr orExpr()
    {
        NodePtr n = andExpr();
        while (isWord("or")) {
            advance();
            n = std::make_shared<BinaryNode>(Op::Or, n, andExpr());
        }
        return n;
    }
    NodePtr andExpr()
    {
        NodePtr n = notExpr();
        while (isWord("and")) {
            advance();
            n = std::make_shared<BinaryNode>(Op::And, n, notExpr());
        }
        return n;
    }
    NodePtr notExpr()
    {
        // NOT binds looser than comparison, so NOT a = b negates the whole comparison.
        if (isWord("not")) {
            advance();
            return std::make_shared<NegateNode>(notExpr(), true);
        }
        return comparison();
    }
    NodePtr comparison()
    {
        NodePtr n = additive();
        static const std::pair<const char *, Op> ops[] = {
                {"=", Op::Eq}, {"==", Op::Eq}, {"<>", Op::Ne}, {"!=", Op::Ne}, {"<", Op::Lt},
                {"<=", Op::Le}, {">", Op::Gt}, {">=", Op::Ge}};
        // Only one comparison is taken: in a = b = c parsing stops after a = b, and parseAll
        // reports the second "=" as extra content.
        for (const auto &[text, op] : ops) {
            if (isSymbol(text)) {
                advance();
                return std::make_shared<BinaryNode>(op, n, additive());
            }
        }
        return n;
    }
    NodePtr additive()
    {
        NodePtr n = term();
        for (;;) {
            if (isSymbol("+")) {
                advance();
                n = std::make_shared<BinaryNode>(Op::Add, n, term());
            } else if (isSymbol("-")) {
                advance();
                n = std::make_shared<BinaryNode>(Op::Sub, n, term());
            } else {
                return n;
            }
        }
    }
    NodePtr term()
    {
        NodePtr n = unary();
        for (;;) {
            if (isSymbol("*")) {
                advance();
                n = std::make_shared<BinaryNode>(Op::Mul, n, unary());
            } else if (isSymbol("/")) {
                advance();
                n = std::make_shared<BinaryNode>(Op::Div, n, unary());
            } else {
                return n;
            }
        }
    }
    NodePtr unary()
    {
        // Unary signs bind tighter than * and /, and a leading + is simply dropped.
        if (isSymbol("-")) {
            advance();
            return std::make_shared<NegateNode>(unary(), false);
        }
        if (isSymbol("+")) {
            advance();
            return unary();
        }
        return primary();
    }

    NodePtr primary()
    {
        switch (m_tok.type) {
        case Token::End:
            raise(QStringLiteral("表达式不完整"));
        case Token::Number: {
            const double v = m_tok.number;
            advance();
            // Number literals are held as doubles; plainText's integer rule still prints 3 as "3".
            return std::make_shared<ConstNode>(v);
        }
        case Token::Text:
        case Token::QuotedName: {
            const QString v = m_tok.text;
            advance();
            return std::make_shared<ConstNode>(v);
        }
        case Token::Symbol:
            if (isSymbol("(")) {
                advance();
                NodePtr n = orExpr();
                expect(")");
                return n;
            }
            raise(QStringLiteral("\"%1\" 处应为数值或名称").arg(m_tok.text));
        case Token::Name:
            break;
        }
        const QString name = m_tok.text;
        advance();
        // A name followed by a dot is a data set and one followed by a parenthesis is a call.
        // Otherwise it is a built-in, true or false, or a variable, checked in that order.
        if (isSymbol("."))
            return field(name);
        if (isSymbol("("))
            return call(name);
        return word(name);
    }

    NodePtr field(const QString &dataSetName)
    {
        advance(); // the dot
        if (m_tok.type != Token::Name && m_tok.type != Token::QuotedName && m_tok.type != Token::Text)
            raise(QStringLiteral("%1. 后面应为字段名").arg(dataSetName));
        const QString fieldName = m_tok.text;
        advance();
        // The data set and field are looked up now, so a misspelled name fails at compile time and
        // the node keeps only the TField pointer.
        TDataSet *ds = m_bindings.dataSet(dataSetName);
        if (!ds)
            raise(QStringLiteral("数据集 %1 不存在").arg(dataSetName));
        const TField *f = ds->FindField(fieldName);
        if (!f)
            raise(QStringLiteral("字段 %1.\"%2\" 不存在").arg(dataSetName, fieldName));
        // Inside an aggregate's argument the data set is recorded, so the aggregate knows whose
        // rows to run over.
        if (m_collect)
            m_collect->push_back(ds);
        return std::make_shared<FieldNode>(f);
    }

    NodePtr word(const QString &name)
    {
        static const std::pair<const char *, Builtin> builtins[] = {
                {"PAGE", Builtin::Page}, {"PAGES", Builtin::Pages}, {"TOTALPAGES", Builtin::Pages},
                {"DATE", Builtin::Date}, {"TIME", Builtin::Time}, {"COPYLABEL", Builtin::CopyLabel},
                {"LINE", Builtin::Line}};
        // Built-ins are checked before variables, so a variable with a built-in's name is never
        // reached; matching ignores case.
        for (const auto &[text, b] : builtins)
            if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
                return std::make_shared<BuiltinNode>(b);
        if (name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return std::make_shared<ConstNode>(true);
        if (name.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return std::make_shared<ConstNode>(false);
        // A variable's value is captured as a text constant at compile time, so it is the same on
        // every row.
        if (const auto value = m_bindings.variable(name))
            return std::make_shared<ConstNode>(*value);
        raise(QStringLiteral("未知的名称 %1").arg(name));
    }

    std::vector<NodePtr> arguments()
    {
        advance(); // the opening parenthesis
        std::vector<NodePtr> args;
        // An empty list is allowed, so NAME() passes no arguments.
        if (isSymbol(")")) {
            advance();
            return args;
        }
        for (;;) {
            args.push_back(orExpr());
            if (isSymbol(",")) {
                advance();
                continue;
            }
            expect(")");
            return args;
        }
    }

    NodePtr call(const QString &name)
    {
        // Aggregates and IIF are matched by upper-cased name before registered functions, which
        // are also looked up upper-cased; the node keeps the name as written for its error
        // messages.
        const QString upper = name.toUpper();
        static const std::pair<const char *, TAggregateKind> aggregates[] = {
                {"SUM", TAggregateKind::Sum}, {"COUNT", TAggregateKind::Count},
                {"AVG", TAggregateKind::Avg}, {"MIN", TAggregateKind::Min},
                {"MAX", TAggregateKind::Max}, {"PAGESUM", TAggregateKind::PageSum},
                {"CARRIED", TAggregateKind::Carried}};
        for (const auto &[text, kind] : aggregates)
            if (upper == QLatin1String(text))
                return aggregate(upper, kind);
        if (upper == u"IIF") {
            std::vector<NodePtr> args = arguments();
            if (args.size() != 3)
                raise(QStringLiteral("IIF 需要三个参数"));
            return std::make_shared<IifNode>(args[0], args[1], args[2]);
        }
        const TExprBindings::Function *f = m_bindings.function(upper);
        if (!f)
            raise(QStringLiteral("未知的函数 %1").arg(name));
        return std::make_shared<CallNode>(name, f, arguments());
    }

    NodePtr aggregate(const QString &name, TAggregateKind kind)
    {
        // m_collect is set only while an aggregate's argument is parsed, so a non-null value here
        // means this aggregate is nested inside another.
        if (m_collect)
            raise(QStringLiteral("%1 不能用在另一个合计之中").arg(name));
        TAggregate agg;
        agg.kind = kind;
        agg.pageScope = m_pageScope;
        advance(); // the opening parenthesis
        // COUNT(d1): the rows of a data set.
        if (m_tok.type == Token::Name && kind == TAggregateKind::Count) {
            const qsizetype save = m_pos;
            const Token saveTok = m_tok;
            advance();
            if (isSymbol(")")) {
                agg.dataSet = m_bindings.dataSet(saveTok.text);
                if (!agg.dataSet)
                    raise(QStringLiteral("数据集 %1 不存在").arg(saveTok.text));
                advance();
                return addAggregate(std::move(agg));
            }
            m_pos = save;
            m_tok = saveTok;
        }
        // Fields met in the argument push their data sets into sets; m_collect is cleared on every
        // exit so no pointer to this local vector outlives the call.
        std::vector<TDataSet *> sets;
        m_collect = &sets;
        NodePtr arg;
        try {
            arg = orExpr();
        } catch (...) {
            m_collect = nullptr;
            throw;
        }
        m_collect = nullptr;
        expect(")");
        if (sets.empty())
            raise(QStringLiteral("%1 的参数中没有数据集的字段").arg(name));
        // The first data set read decides whose rows the aggregate runs over, e.g. SUM(d1."A" +
        // d2."B") runs over d1.
        agg.dataSet = sets.front();
        agg.argument = arg;
        return addAggregate(std::move(agg));
    }

    NodePtr addAggregate(TAggregate agg)
    {
        m_aggregates->push_back(std::move(agg));
        // The new aggregate's index is its position in the shared vector, the value AggregateNode
        // hands to the context.
        return std::make_shared<AggregateNode>(int(m_aggregates->size()) - 1);
    }
};

// ------------------------------------------------------------------------------- formats

QString groupDigits(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    // A comma goes before each digit whose distance from the end is a multiple of three, e.g.
    // "1234567" gives "1,234,567".
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

// Excel-like number patterns: "0.00", "#,##0.00", "0.##", "¥#,##0.00", "0%".
QString formatNumber(double v, const QString &format)
{
    const QString numberChars = QStringLiteral("0#.,");
    qsizetype first = 0;
    // The pattern is the first run of 0 # . , characters, and the text before and after it is kept
    // as prefix and suffix. Example: "¥#,##0.00" has prefix "¥" and pattern "#,##0.00".
    while (first < format.size() && !numberChars.contains(format[first]))
        ++first;
    qsizetype last = first;
    for (qsizetype i = first; i < format.size() && numberChars.contains(format[i]); ++i)
        last = i;
    const QString prefix = format.left(first);
    const QString suffix = format.mid(last + 1);
    const QString pattern = format.mid(first, last - first + 1);
    // A percent sign outside the pattern scales by 100, e.g. 0.125 under "0%" prints "13%".
    if (prefix.contains(u'%') || suffix.contains(u'%'))
        v *= 100;
    const qsizetype dot = pattern.indexOf(u'.');
    const QString intPart = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPart = dot < 0 ? QString() : pattern.mid(dot + 1);
    // Zeros fix the minimum digit count and hashes add optional ones, e.g. "0.0#" keeps one or two
    // decimals.
    const int minFrac = int(fracPart.count(u'0'));
    const int maxFrac = minFrac + int(fracPart.count(u'#'));
    const int minInt = int(intPart.count(u'0'));
    const bool grouping = intPart.contains(u',');

    // Half away from zero on the decimal value the user sees: 2.675 is 2.68, though the
    // double nearest to it lies just below.
    const double scale = std::pow(10.0, maxFrac);
    double s = std::fabs(v) * scale;
    // With maxFrac 2, 2.675 scales to about 267.49999999999997; adding 0.5 plus at least 1e-9
    // lifts it past 268 before the floor.
    s = std::floor(s + 0.5 + std::max(1e-9, s * 1e-15));
    // A value that rounds to zero loses its sign, so -0.001 under "0.00" prints "0.00", not
    // "-0.00".
    const bool negative = v < 0 && s != 0;
    QString digits = QString::number(s / scale, 'f', maxFrac);
    QString intDigits = digits, frac;
    if (maxFrac > 0) {
        const qsizetype d = digits.indexOf(u'.');
        intDigits = digits.left(d);
        frac = digits.mid(d + 1);
        // Decimals past the minimum drop their trailing zeros, e.g. 1.5 under "0.##" prints "1.5".
        while (frac.size() > minFrac && frac.endsWith(u'0'))
            frac.chop(1);
    }
    // With no 0 before the point, a zero integer part disappears, e.g. 0.5 under "#.00" prints
    // ".50".
    if (intDigits == u"0" && minInt == 0)
        intDigits.clear();
    while (intDigits.size() < minInt)
        intDigits.prepend(u'0');
    if (grouping)
        intDigits = groupDigits(intDigits);
    QString out = intDigits;
    if (!frac.isEmpty())
        out += u'.' + frac;
    return prefix + (negative ? QStringLiteral("-") : QString()) + out + suffix;
}

bool isNumberPattern(const QString &format)
{
    // A format with neither 0 nor # is not a number pattern, so a number under it prints as plain
    // text.
    return format.contains(u'0') || format.contains(u'#');
}

} // namespace

QString ReportErrorMarker(const QString &message)
{
    return QStringLiteral("[错误: %1]").arg(message);
}

QString FormatReportValue(const QVariant &value, const QString &format)
{
    // With no format, or for an empty value, the plain-text rules apply.
    if (format.isEmpty() || isNull(value))
        return plainText(value);
    // For date and time values the format is used as a Qt date-time pattern, whatever it contains.
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(format);
    case QMetaType::QDate:
        return value.toDate().toString(format);
    case QMetaType::QTime:
        return value.toTime().toString(format);
    default:
        break;
    }
    if (!isNumberPattern(format))
        return plainText(value);
    if (isNumber(value))
        return formatNumber(value.toDouble(), format);
    // A text that reads as a number is formatted as one, e.g. " 3.5 " under "0.00" gives "3.50".
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return formatNumber(d, format);
    }
    return plainText(value);
}

// Each [..] becomes a piece that carries the literal text before it. Text after the last
// expression, or the whole text when there is none, becomes a final literal-only piece, so even an
// empty text yields one piece.
TCompiledText TCompiledText::compile(const QString &text, const TExprBindings &bindings,
                                     std::vector<TAggregate> *aggregates, bool pageScope)
{
    TCompiledText out;
    QString literal;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar ch = text[i];
        if (ch != u'[') {
            literal += ch;
            ++i;
            continue;
        }
        // "[[" is the escape for a literal "["; a "]" outside brackets needs no escape.
        if (i + 1 < n && text[i + 1] == u'[') {
            literal += u'[';
            i += 2;
            continue;
        }
        // The expression ends at the first "]" outside quotes.
        qsizetype j = i + 1;
        QChar quote;
        // A "]" inside quotes does not close the expression, e.g. [IIF(a, ']', 'x')].
        while (j < n && (text[j] != u']' || !quote.isNull())) {
            if (quote.isNull() && (text[j] == u'\'' || text[j] == u'"'))
                quote = text[j];
            else if (!quote.isNull() && text[j] == quote)
                quote = QChar();
            ++j;
        }
        Piece piece;
        piece.literal = literal;
        literal.clear();
        // An unmatched "[" becomes an error piece and ends the scan; nothing after it is kept.
        if (j >= n) {
            piece.error = QStringLiteral("\"[\" 没有对应的 \"]\"");
            out.m_pieces.push_back(std::move(piece));
            i = n;
            break;
        }
        const QString source = text.mid(i + 1, j - i - 1);
        try {
            Parser parser(source, bindings, aggregates, pageScope);
            // A compile error leaves the piece with its message and no node, and the scan goes on
            // with the next bracket.
            piece.node = parser.parseAll();
        } catch (const EExpressionError &e) {
            piece.error = e.message();
        }
        out.m_pieces.push_back(std::move(piece));
        i = j + 1;
    }
    if (!literal.isEmpty() || out.m_pieces.empty()) {
        Piece piece;
        piece.literal = literal;
        out.m_pieces.push_back(std::move(piece));
    }
    return out;
}

QString TCompiledText::firstError() const
{
    for (const Piece &p : m_pieces)
        if (!p.error.isEmpty())
            return p.error;
    return {};
}

QString TCompiledText::evaluate(const TExprContext &context, const QString &displayFormat,
                                bool *error) const
{
    // A text with no expression returns its single literal directly, which matches isConstant's
    // one-piece case.
    if (m_pieces.size() == 1 && !m_pieces[0].node && m_pieces[0].error.isEmpty())
        return m_pieces[0].literal;
    QString out;
    for (const Piece &p : m_pieces) {
        out += p.literal;
        if (!p.error.isEmpty()) {
            out += ReportErrorMarker(p.error);
            *error = true;
            continue;
        }
        // A piece with neither node nor error is the trailing literal.
        if (!p.node)
            continue;
        try {
            // Errors are caught per piece, including standard exceptions thrown while reading
            // fields, so one failure prints its marker and the remaining pieces still print.
            out += FormatReportValue(p.node->eval(context), displayFormat);
        } catch (const EExpressionError &e) {
            out += ReportErrorMarker(e.message());
            *error = true;
        } catch (const std::exception &e) {
            out += ReportErrorMarker(QString::fromUtf8(e.what()));
            *error = true;
        }
    }
    return out;
}
