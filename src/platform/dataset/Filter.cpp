/*
 * Compiles a filter text into a tree of nodes and tests data-set rows against it. Parser pulls
 * tokens lazily from Lexer and builds nodes by recursive descent for brackets and "not", with
 * loops for and/or chains. Every syntax fault throws Exception with a message made by filterError.
 * TFilterExpr::parse keeps the text and the root. bind then resolves each field name against a
 * data set, picks a store column for data fields and converts text literals compared with a field
 * into that field's type. Only after that does matches evaluate the root per row. The free
 * functions at the end build quoted and like-escaped condition texts in this same grammar.
 */
#include "platform/dataset/Filter.h"

#include "platform/dataset/RowStore.h"

#include <QHash>
#include <cmath>
#include <deque>

namespace {

QString filterError(const QString &text, const QString &what)
{
    // A filter made by a program can be very long; the message shows its beginning, and
    // the position says where the fault is.
    constexpr qsizetype shown = 80;
    // Example: a 100-character filter is shown as its first 80 characters plus an ellipsis; a
    // shorter one is shown whole.
    const QString quoted = text.size() > shown ? text.left(shown) + QStringLiteral("…") : text;
    return QStringLiteral("过滤条件\"%1\"有误: %2").arg(quoted, what);
}

// One value during evaluation. Null means no value. Bool keeps its value in num as 1 or 0, so it
// compares as a number. Text only views characters, which live either in a store column or in
// hold.
struct Val
{
    enum Kind { Null, Num, Text, Stamp, Bool } kind = Null;
    double num = 0;
    qint64 stamp = 0;
    QStringView text;
    QString hold; // backs `text` when the value was converted

    static Val fromBool(bool b)
    {
        Val v;
        v.kind = Bool;
        v.num = b ? 1 : 0;
        return v;
    }
    // The view is set after the move, onto the string now owned by hold.
    static Val fromText(QString s)
    {
        Val v;
        v.kind = Text;
        v.hold = std::move(s);
        v.text = v.hold;
        return v;
    }
};

} // namespace

// Base of the filter tree. bind runs once per data set before any eval and may throw. eval yields
// the node's value for a row. test turns that value into a truth: Bool and Num are true when
// non-zero, while Null, Text and Stamp are false. Example: a bare Integer field holding 0 tests
// false, and 7 tests true.
class TFilterNode
{
public:
    virtual ~TFilterNode() = default;
    virtual void bind(const TDataSet *, const QString &) { }
    virtual Val eval(int row) const = 0;
    virtual bool test(int row) const
    {
        const Val v = eval(row);
        switch (v.kind) {
        case Val::Bool:
        case Val::Num:
            return v.num != 0;
        default:
            return false;
        }
    }
};

namespace {

// A node that is true or false by itself (comparison, like, is null, and/or/not): its value
// is its test.
class PredicateNode : public TFilterNode
{
public:
    // Subclasses do their work in test. eval wraps the result as a Bool so a predicate can also
    // stand where a value is expected.
    Val eval(int row) const final { return Val::fromBool(test(row)); }
    bool test(int row) const override = 0;
};

class LiteralNode : public TFilterNode
{
public:
    explicit LiteralNode(Val v)
        : m_val(std::move(v))
    {
        // The view is pointed at this node's own hold, so it never rests on the Val it was built
        // from.
        if (m_val.kind == Val::Text)
            m_val.text = m_val.hold;
    }
    Val eval(int) const override
    {
        // The copy's view is pointed at m_val.hold, which lives as long as the node, so returned
        // text stays valid while the tree does.
        Val v = m_val;
        if (v.kind == Val::Text)
            v.text = m_val.hold;
        return v;
    }
    // Non-const so that CompareNode::bind can convert the literal in place.
    Val &value() { return m_val; }

private:
    Val m_val;
};

class FieldNode : public TFilterNode
{
public:
    explicit FieldNode(QString name)
        : m_name(std::move(name))
    { }
    // Throws when the name is unknown. Only data fields of a data set with a store get a direct
    // column; calculated and lookup fields keep m_column null and take the slower path through the
    // field.
    void bind(const TDataSet *ds, const QString &text) override
    {
        m_field = ds->FindField(m_name);
        if (!m_field)
            throw Exception(filterError(text, QStringLiteral("字段'%1'不存在").arg(m_name)));
        m_ds = ds;
        m_column = nullptr;
        if (m_field->FieldKind() == TFieldKind::Data && ds->store())
            m_column = &ds->store()->column(slotOf(m_field));
    }
    TField *field() const { return m_field; }
    Val eval(int row) const override
    {
        Val v;
        // Direct path: a null cell gives a Null value, numbers and currency become Num, and
        // date-times become Stamp.
        if (m_column) {
            if (m_column->isNull(row))
                return v;
            switch (m_column->type()) {
            case TFieldType::Integer:
                v.kind = Val::Num;
                v.num = double(m_column->intAt(row));
                return v;
            case TFieldType::Boolean:
                return Val::fromBool(m_column->boolAt(row));
            case TFieldType::Float:
            case TFieldType::Currency:
                v.kind = Val::Num;
                v.num = m_column->floatAt(row);
                return v;
            case TFieldType::DateTime:
                v.kind = Val::Stamp;
                v.stamp = m_column->stampAt(row);
                return v;
            case TFieldType::Blob:
                // Blob bytes are decoded as UTF-8 and kept in hold, since there is no text in the
                // column to view.
                return Val::fromText(QString::fromUtf8(m_column->bytesAt(row)));
            default:
                // Text columns are viewed in place, without a copy per row.
                v.kind = Val::Text;
                v.text = m_column->textAt(row);
                return v;
            }
        }
        // Calculated and lookup fields go through the field itself.
        TDataSet::ActiveRowScope scope(m_ds, row);
        const QVariant value = m_field->AsVariant();
        if (value.isNull())
            return v;
        switch (m_field->DataType()) {
        case TFieldType::Integer:
        case TFieldType::Float:
        case TFieldType::Currency:
            v.kind = Val::Num;
            v.num = value.toDouble();
            return v;
        case TFieldType::Boolean:
            return Val::fromBool(value.toBool());
        case TFieldType::DateTime:
            v.kind = Val::Stamp;
            // Converted with dateTimeToStamp so the value compares through CompareNode's Stamp
            // branch.
            v.stamp = dateTimeToStamp(value.toDateTime());
            return v;
        default:
            return Val::fromText(value.toString());
        }
    }

private:
    static int slotOf(const TField *f);
    QString m_name;
    TField *m_field = nullptr;
    const TDataSet *m_ds = nullptr;
    const TColumn *m_column = nullptr;
};

} // namespace

// The slot is private to the field; the filter sees it through the data set's store order,
// which follows the data fields' order.
int FieldNode::slotOf(const TField *f)
{
    // Example: fields Id (data), Total (calculated), Name (data) give Name slot 1, because only
    // data fields are counted. A field not found among its data set's fields gives -1.
    int slot = 0;
    for (TField *g : f->DataSet()->Fields()) {
        if (g == f)
            return slot;
        if (g->FieldKind() == TFieldKind::Data)
            ++slot;
    }
    return -1;
}

namespace {

// Used only by CompareNode::bind when a literal faces a field. Only Text literals change; numbers,
// booleans, null and literals already converted stay as they are. Example: '12' against an Integer
// field becomes Num 12, while 'abc' throws an error naming the value.
bool convertLiteral(Val &lit, TFieldType type, const QString &text)
{
    if (lit.kind != Val::Text)
        return true;
    switch (type) {
    case TFieldType::DateTime: {
        qint64 stamp;
        if (!parseStampText(lit.hold, &stamp))
            throw Exception(filterError(text, QStringLiteral("'%1'不是有效的日期").arg(lit.hold)));
        lit.kind = Val::Stamp;
        lit.stamp = stamp;
        return true;
    }
    case TFieldType::Integer:
    case TFieldType::Float:
    case TFieldType::Currency: {
        bool ok = false;
        // Trimmed first, so ' 12 ' is accepted as 12.
        const double d = lit.hold.trimmed().toDouble(&ok);
        if (!ok)
            throw Exception(filterError(text, QStringLiteral("'%1'不是有效的数值").arg(lit.hold)));
        lit.kind = Val::Num;
        lit.num = d;
        return true;
    }
    case TFieldType::Boolean: {
        // Lower-cased first, so TRUE and False are accepted as well.
        const QString s = lit.hold.trimmed().toLower();
        if (s == u"true" || s == u"1" || s == u"是") {
            lit = Val::fromBool(true);
        } else if (s == u"false" || s == u"0" || s == u"否") {
            lit = Val::fromBool(false);
        } else {
            throw Exception(
                    filterError(text, QStringLiteral("'%1'不是有效的布尔值").arg(lit.hold)));
        }
        return true;
    }
    // Text fields keep the literal as text.
    default:
        return true;
    }
}

// A shared text form for mixed comparisons and for like on non-text values. Numbers keep up to 15
// significant digits, so 2.5 gives "2.5" and 3 gives "3". Null gives an empty string.
QString valText(const Val &v)
{
    switch (v.kind) {
    case Val::Num:
        return QString::number(v.num, 'g', 15);
    case Val::Bool:
        return v.num != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case Val::Stamp:
        return stampToDateTime(v.stamp).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case Val::Text:
        return v.text.toString();
    default:
        return {};
    }
}

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

class CompareNode : public PredicateNode
{
public:
    CompareNode(Op op, std::unique_ptr<TFilterNode> l, std::unique_ptr<TFilterNode> r)
        : m_op(op)
        , m_l(std::move(l))
        , m_r(std::move(r))
    { }
    // The children are bound first so that field() is set before a literal is converted. Only
    // field-versus-literal pairs are converted; field-versus-field and literal-versus-literal
    // pairs are compared as found at run time.
    void bind(const TDataSet *ds, const QString &text) override
    {
        m_l->bind(ds, text);
        m_r->bind(ds, text);
        auto *lf = dynamic_cast<FieldNode *>(m_l.get());
        auto *rf = dynamic_cast<FieldNode *>(m_r.get());
        auto *ll = dynamic_cast<LiteralNode *>(m_l.get());
        auto *rl = dynamic_cast<LiteralNode *>(m_r.get());
        if (lf && rl)
            convertLiteral(rl->value(), lf->field()->DataType(), text);
        if (rf && ll)
            convertLiteral(ll->value(), rf->field()->DataType(), text);
    }
    bool test(int row) const override
    {
        const Val a = m_l->eval(row);
        // A null on either side makes every operator false, <> included, so a row with a null
        // field passes neither x = 1 nor x <> 1. The right side is not evaluated when the left is
        // null.
        if (a.kind == Val::Null)
            return false;
        const Val b = m_r->eval(row);
        if (b.kind == Val::Null)
            return false;
        int c;
        if ((a.kind == Val::Num || a.kind == Val::Bool)
            && (b.kind == Val::Num || b.kind == Val::Bool)) {
            // Bool and Num compare numerically together, with true counting as 1.
            c = a.num < b.num ? -1 : (a.num > b.num ? 1 : 0);
        } else if (a.kind == Val::Stamp && b.kind == Val::Stamp) {
            c = a.stamp < b.stamp ? -1 : (a.stamp > b.stamp ? 1 : 0);
        } else if (a.kind == Val::Text && b.kind == Val::Text) {
            // Text against text compares case-insensitively, so 'abc' = 'ABC' holds.
            c = a.text.compare(b.text, Qt::CaseInsensitive);
        } else {
            // Any other mix, such as Stamp against Num, compares the valText forms.
            c = valText(a).compare(valText(b), Qt::CaseInsensitive);
        }
        switch (m_op) {
        case Op::Eq:
            return c == 0;
        case Op::Ne:
            return c != 0;
        case Op::Lt:
            return c < 0;
        case Op::Gt:
            return c > 0;
        case Op::Le:
            return c <= 0;
        case Op::Ge:
            return c >= 0;
        }
        return false;
    }

private:
    Op m_op;
    std::unique_ptr<TFilterNode> m_l, m_r;
};

// A like pattern, compiled once. The common shapes ('%x%', 'x%', '%x', 'x') go to plain
// searches; anything else to a wildcard walk.
class LikePattern
{
public:
    // [x] of exactly three characters is the literal x, so [%] matches a percent sign. A '[' that
    // does not start that shape is an ordinary character. Literals are case-folded here, and walk
    // folds the subject text.
    explicit LikePattern(const QString &pattern)
    {
        // Split into literal characters (escaped=true) and wildcards.
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const QChar c = pattern[i];
            if (c == u'[' && i + 2 < pattern.size() && pattern[i + 2] == u']') {
                m_items.push_back({pattern[i + 1].toCaseFolded(), false});
                i += 2;
            } else if (c == u'%' || c == u'_') {
                m_items.push_back({c, true});
            } else {
                m_items.push_back({c.toCaseFolded(), false});
            }
        }
        // Counts the leading and trailing % signs. The trailing count stops at the leading ones,
        // so in '%%' each sign is counted once. Example: '%ab%' gives lead 1 and trail 1.
        qsizetype lead = 0, trail = 0;
        while (lead < qsizetype(m_items.size()) && isPercent(lead))
            ++lead;
        while (trail < qsizetype(m_items.size()) - lead
               && isPercent(qsizetype(m_items.size()) - 1 - trail))
            ++trail;
        // The pattern is plain only when no wildcard lies between the outer % runs. A '_' anywhere
        // or a '%' in the middle leaves the shape General.
        bool plain = true;
        for (qsizetype i = lead; i < qsizetype(m_items.size()) - trail; ++i)
            if (m_items[size_t(i)].wild)
                plain = false;
        if (plain) {
            for (qsizetype i = lead; i < qsizetype(m_items.size()) - trail; ++i)
                m_literal.append(m_items[size_t(i)].c);
            // Example: '%ab%' gives Contains "ab", 'ab%' StartsWith, '%ab' EndsWith and 'ab'
            // Equals. '%' or '%%' leaves an empty literal after a lead and becomes Any. The empty
            // pattern stays Equals and matches only empty text.
            m_shape = lead && trail ? Contains : lead ? EndsWith : trail ? StartsWith : Equals;
            if (lead && m_literal.isEmpty())
                m_shape = Any;
        }
    }
    bool match(QStringView s) const
    {
        switch (m_shape) {
        case Any:
            return true;
        case Contains:
            return s.contains(m_literal, Qt::CaseInsensitive);
        case StartsWith:
            return s.startsWith(m_literal, Qt::CaseInsensitive);
        case EndsWith:
            return s.endsWith(m_literal, Qt::CaseInsensitive);
        case Equals:
            return s.compare(m_literal, Qt::CaseInsensitive) == 0;
        case General:
            break;
        }
        return walk(s);
    }

private:
    struct Item
    {
        QChar c;
        bool wild;
    };
    enum Shape { General, Any, Contains, StartsWith, EndsWith, Equals };
    bool isPercent(qsizetype i) const
    {
        return m_items[size_t(i)].wild && m_items[size_t(i)].c == u'%';
    }
    // star remembers the last % and mark the subject position it has swallowed up to. On a
    // mismatch the % takes one more character and matching resumes after it. Example: 'a%c'
    // against "abbc" matches a, fails c at both b's as mark moves on, matches c at the end and
    // returns true.
    bool walk(QStringView s) const
    {
        // Greedy match with one back-track point, the classic wildcard walk.
        qsizetype si = 0, pi = 0, star = -1, mark = 0;
        const auto n = qsizetype(m_items.size());
        while (si < s.size()) {
            if (pi < n && m_items[size_t(pi)].wild && m_items[size_t(pi)].c == u'%') {
                star = pi++;
                mark = si;
            } else if (pi < n
                       && ((m_items[size_t(pi)].wild && m_items[size_t(pi)].c == u'_')
                           || (!m_items[size_t(pi)].wild
                               && m_items[size_t(pi)].c == s[si].toCaseFolded()))) {
                ++pi;
                ++si;
            } else if (star >= 0) {
                pi = star + 1;
                si = ++mark;
            } else {
                return false;
            }
        }
        // A % left at the end of the pattern matches an empty rest. Example: 'a_%' against "ab"
        // ends with pi at the %, which is skipped, so pi reaches n.
        while (pi < n && isPercent(pi))
            ++pi;
        return pi == n;
    }

    std::vector<Item> m_items;
    QString m_literal;
    Shape m_shape = General;
};

class LikeNode : public PredicateNode
{
public:
    LikeNode(std::unique_ptr<TFilterNode> operand, const QString &pattern, bool negate)
        : m_operand(std::move(operand))
        , m_pattern(pattern)
        , m_negate(negate)
    { }
    void bind(const TDataSet *ds, const QString &text) override { m_operand->bind(ds, text); }
    bool test(int row) const override
    {
        // A null value never matches, not even under "not like". Non-text values are matched
        // through their valText form, so the number 15 matches '1%'.
        const Val v = m_operand->eval(row);
        if (v.kind == Val::Null)
            return false;
        const bool m = v.kind == Val::Text ? m_pattern.match(v.text) : m_pattern.match(valText(v));
        return m != m_negate;
    }

private:
    std::unique_ptr<TFilterNode> m_operand;
    LikePattern m_pattern;
    bool m_negate;
};

class IsNullNode : public PredicateNode
{
public:
    IsNullNode(std::unique_ptr<TFilterNode> operand, bool negate)
        : m_operand(std::move(operand))
        , m_negate(negate)
    { }
    void bind(const TDataSet *ds, const QString &text) override { m_operand->bind(ds, text); }
    bool test(int row) const override
    {
        // This is the only test that holds for a null value; negate turns it into "is not null".
        return (m_operand->eval(row).kind == Val::Null) != m_negate;
    }

private:
    std::unique_ptr<TFilterNode> m_operand;
    bool m_negate;
};

// "a or b or c": the operands side by side, so that a filter of many terms is neither
// evaluated nor destroyed by a recursion as deep as it is long.
class ChainNode : public PredicateNode
{
public:
    ChainNode(bool isOr, std::vector<std::unique_ptr<TFilterNode>> operands)
        : m_or(isOr)
        , m_operands(std::move(operands))
    { }
    void bind(const TDataSet *ds, const QString &text) override
    {
        for (const auto &operand : m_operands)
            operand->bind(ds, text);
    }
    // Stops at the first operand whose test equals m_or: for "or" the first true gives true, for
    // "and" the first false gives false. If none stops the loop, the operands all agreed, so "or"
    // gives false and "and" gives true.
    bool test(int row) const override
    {
        for (const auto &operand : m_operands)
            if (operand->test(row) == m_or)
                return m_or;
        return !m_or;
    }

private:
    bool m_or;
    std::vector<std::unique_ptr<TFilterNode>> m_operands;
};

class NotNode : public PredicateNode
{
public:
    explicit NotNode(std::unique_ptr<TFilterNode> operand)
        : m_operand(std::move(operand))
    { }
    void bind(const TDataSet *ds, const QString &text) override { m_operand->bind(ds, text); }
    // Negates the child's test, so not (x = 1) holds for a row where x is null.
    bool test(int row) const override { return !m_operand->test(row); }

private:
    std::unique_ptr<TFilterNode> m_operand;
};

// Brackets and "not" nest; a filter nested deeper than this is refused instead of being
// parsed (and later evaluated) by a recursion that could overflow the stack. Windows write
// a few levels at most.
constexpr int kMaxNesting = 256;

// num holds a number's value and, for identifiers, marks a bracketed name with 1. pos is the
// 0-based start of the token; messages add 1 to it.
struct Token
{
    enum Kind { End, Ident, String, Number, Op, LParen, RParen } kind = End;
    QString text; // identifier (as written), string value, operator
    double num = 0;
    qsizetype pos = 0;
};

// Tokens are read as the parser asks for them, so that a long filter is never held as a
// list of tokens as well as a tree.
class Lexer
{
public:
    explicit Lexer(const QString &text)
        : m_text(text)
    { }

    // Reads tokens until ahead + 1 of them are buffered. At the end of the text read keeps
    // returning End, so peeking past the end yields End again.
    const Token &peek(size_t ahead = 0)
    {
        while (m_ahead.size() <= ahead)
            m_ahead.push_back(read());
        return m_ahead[ahead];
    }
    void advance()
    {
        // The peek makes sure there is a token to drop.
        peek();
        m_ahead.pop_front();
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw Exception(filterError(m_text, what));
    }

    static bool isIdentStart(QChar c) { return c.isLetter() || c == u'_' || c.unicode() >= 0x2E80; }

    // An identifier met before (the same field named in every term) shares its text.
    QString intern(const QString &name)
    {
        const auto it = m_names.constFind(name);
        if (it != m_names.constEnd())
            return *it;
        m_names.insert(name, name);
        return name;
    }

    Token read()
    {
        const QString &s = m_text;
        qsizetype &i = m_at;
        // Leading whitespace is skipped, so pos is the first real character. At the end of the
        // text an End token is returned with pos set to the length.
        while (i < s.size() && s[i].isSpace())
            ++i;
        Token t;
        t.pos = i;
        if (i >= s.size())
            return t;
        const QChar c = s[i];
        // Inside quotes, '' stands for one quote: 'O''Brien' yields O'Brien. Reaching the end of
        // the text without a closing quote throws.
        if (c == u'\'') {
            QString value;
            ++i;
            bool closed = false;
            while (i < s.size()) {
                if (s[i] == u'\'') {
                    if (i + 1 < s.size() && s[i + 1] == u'\'') {
                        value.append(u'\'');
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                value.append(s[i++]);
            }
            if (!closed)
                fail(QStringLiteral("字符串没有结束的单引号 (位置 %1)").arg(t.pos + 1));
            t.kind = Token::String;
            t.text = value;
        } else if (c.isDigit() || (c == u'.' && i + 1 < s.size() && s[i + 1].isDigit())) {
            const qsizetype start = i;
            while (i < s.size() && (s[i].isDigit() || s[i] == u'.'))
                ++i;
            // The exponent is taken only when digits follow it. In "2e" the e stays outside the
            // number and is then refused as a letter glued to it.
            if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
                qsizetype j = i + 1;
                if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
                    ++j;
                if (j < s.size() && s[j].isDigit()) {
                    i = j;
                    while (i < s.size() && s[i].isDigit())
                        ++i;
                }
            }
            bool ok = false;
            t.num = s.mid(start, i - start).toDouble(&ok);
            if (!ok || (i < s.size() && isIdentStart(s[i])))
                fail(QStringLiteral("'%1'不是有效的数值 (位置 %2)")
                             .arg(s.mid(start, i - start + 1))
                             .arg(start + 1));
            t.kind = Token::Number;
        } else if (isIdentStart(c)) {
            const qsizetype start = i;
            // After the first character an identifier may also hold digits and dots, so
            // Orders.Total is one token.
            while (i < s.size() && (isIdentStart(s[i]) || s[i].isDigit() || s[i] == u'.'))
                ++i;
            t.kind = Token::Ident;
            t.text = intern(s.mid(start, i - start));
        } else if (c == u'[') {
            // A bracketed name runs to the first ']' and keeps its contents as written, spaces
            // included, as in [Order Date].
            const qsizetype end = s.indexOf(u']', i);
            if (end < 0)
                fail(QStringLiteral("字段名缺少右方括号 (位置 %1)").arg(i + 1));
            t.kind = Token::Ident;
            t.text = intern(s.mid(i + 1, end - i - 1));
            t.num = 1; // bracketed: never a keyword
            i = end + 1;
        } else if (c == u'(') {
            t.kind = Token::LParen;
            ++i;
        } else if (c == u')') {
            t.kind = Token::RParen;
            ++i;
        } else if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
            QString op(c);
            ++i;
            // A second character is taken for '=' after any operator start and for '>' after '<',
            // which gives <=, >=, <>, != and ==. The parser refuses anything it does not know.
            if (i < s.size() && (s[i] == u'=' || (c == u'<' && s[i] == u'>'))) {
                op.append(s[i]);
                ++i;
            }
            if (op == u"!")
                fail(QStringLiteral("无法识别的字符'!' (位置 %1)").arg(t.pos + 1));
            t.kind = Token::Op;
            t.text = op;
        } else if (c == u'-' && i + 1 < s.size() && (s[i + 1].isDigit() || s[i + 1] == u'.')) {
            t.kind = Token::Op;
            t.text = QStringLiteral("-");
            ++i;
        } else {
            fail(QStringLiteral("无法识别的字符'%1' (位置 %2)").arg(c).arg(i + 1));
        }
        return t;
    }

    // Refers to the caller's text, which must outlive the lexer. In TFilterExpr::parse it is the
    // argument, alive for the whole parse.
    const QString &m_text;
    qsizetype m_at = 0;
    std::deque<Token> m_ahead;
    QHash<QString, QString> m_names;
};

// Recursive descent; the recursion goes only as deep as brackets and "not" nest, and that
// is bounded by kMaxNesting. And and or chains are read in loops.
class Parser
{
public:
    explicit Parser(const QString &text)
        : m_text(text)
        , m_lexer(text)
    { }

    // The whole text must be consumed. A leftover token is reported together with up to 20
    // characters from its position.
    std::unique_ptr<TFilterNode> parseAll()
    {
        auto node = parseOr();
        if (cur().kind != Token::End)
            fail(QStringLiteral("多余的内容'%1' (位置 %2)")
                         .arg(m_text.mid(cur().pos, 20))
                         .arg(cur().pos + 1));
        return node;
    }

private:
    [[noreturn]] void fail(const QString &what) { throw Exception(filterError(m_text, what)); }

    const Token &cur() { return m_lexer.peek(); }
    void advance() { m_lexer.advance(); }
    // Only unbracketed identifiers count, compared case-insensitively, so OR and Or are keywords
    // while [or] names a field.
    bool isKeyword(const char *kw, size_t ahead = 0)
    {
        const Token &t = m_lexer.peek(ahead);
        return t.kind == Token::Ident && t.num == 0
                && t.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }

    // Entering a bracket or a "not": one level deeper, refused past the limit.
    void enter()
    {
        // m_depth counts the open brackets and "not"s on the current path; each caller decrements
        // it again after its inner parse returns.
        if (++m_depth > kMaxNesting)
            fail(QStringLiteral("括号或 not 嵌套超过 %1 层 (位置 %2)")
                         .arg(kMaxNesting)
                         .arg(cur().pos + 1));
    }

    // "and" binds tighter than "or": a = 1 or b = 2 and c = 3 gives Chain(or, a = 1, Chain(and, b
    // = 2, c = 3)). A single operand is returned as it is, with no chain around it.
    std::unique_ptr<TFilterNode> parseOr()
    {
        auto first = parseAnd();
        if (!isKeyword("or"))
            return first;
        std::vector<std::unique_ptr<TFilterNode>> operands;
        operands.push_back(std::move(first));
        while (isKeyword("or")) {
            advance();
            operands.push_back(parseAnd());
        }
        return std::make_unique<ChainNode>(true, std::move(operands));
    }
    std::unique_ptr<TFilterNode> parseAnd()
    {
        auto first = parseNot();
        if (!isKeyword("and"))
            return first;
        std::vector<std::unique_ptr<TFilterNode>> operands;
        operands.push_back(std::move(first));
        while (isKeyword("and")) {
            advance();
            operands.push_back(parseNot());
        }
        return std::make_unique<ChainNode>(false, std::move(operands));
    }
    // "not" applies only to the next "not" or predicate, so not a = 1 and b = 2 negates just a =
    // 1.
    std::unique_ptr<TFilterNode> parseNot()
    {
        if (isKeyword("not")) {
            enter();
            advance();
            auto node = std::make_unique<NotNode>(parseNot());
            --m_depth;
            return node;
        }
        return parsePredicate();
    }
    std::unique_ptr<TFilterNode> parsePredicate()
    {
        // Brackets build no node of their own; the inner tree is returned as it is.
        if (cur().kind == Token::LParen) {
            const qsizetype open = cur().pos;
            enter();
            advance();
            auto inner = parseOr();
            if (cur().kind != Token::RParen)
                fail(QStringLiteral("缺少与位置 %1 的左括号配对的右括号").arg(open + 1));
            advance();
            --m_depth;
            return inner;
        }
        auto left = parseOperand();
        // The right side is a single operand, so in a < b < c the second '<' is left over and
        // parseAll reports it as extra content.
        if (cur().kind == Token::Op) {
            const QString op = cur().text;
            advance();
            Op o;
            if (op == u"=")
                o = Op::Eq;
            else if (op == u"<>" || op == u"!=")
                o = Op::Ne;
            else if (op == u"<")
                o = Op::Lt;
            else if (op == u">")
                o = Op::Gt;
            else if (op == u"<=")
                o = Op::Le;
            else if (op == u">=")
                o = Op::Ge;
            else
                fail(QStringLiteral("无法识别的运算符'%1'").arg(op));
            return std::make_unique<CompareNode>(o, std::move(left), parseOperand());
        }
        if (isKeyword("is")) {
            advance();
            bool negate = false;
            if (isKeyword("not")) {
                negate = true;
                advance();
            }
            if (!isKeyword("null"))
                fail(QStringLiteral("is 后面应为 null 或 not null (位置 %1)").arg(cur().pos + 1));
            advance();
            return std::make_unique<IsNullNode>(std::move(left), negate);
        }
        bool negate = false;
        // "not like" needs two tokens of lookahead. peek(1) sees "like" without consuming "not",
        // so a "not" not followed by "like" is left for the checks below.
        if (isKeyword("not") && isKeyword("like", 1)) {
            negate = true;
            advance();
        }
        if (isKeyword("like")) {
            advance();
            if (cur().kind != Token::String)
                fail(QStringLiteral("like 后面应为用单引号括起的模式 (位置 %1)")
                             .arg(cur().pos + 1));
            const QString pattern = cur().text;
            advance();
            return std::make_unique<LikeNode>(std::move(left), pattern, negate);
        }
        // Without an operator only a field may stand alone; its truth comes from
        // TFilterNode::test, as for a boolean field named by itself. A bare literal such as 5 is
        // refused.
        if (!dynamic_cast<FieldNode *>(left.get()))
            fail(QStringLiteral("此处应为比较运算符 (位置 %1)").arg(cur().pos + 1));
        return left; // a boolean field on its own
    }
    std::unique_ptr<TFilterNode> parseOperand()
    {
        const Token t = cur();
        Val v;
        switch (t.kind) {
        case Token::String:
            advance();
            return std::make_unique<LiteralNode>(Val::fromText(t.text));
        case Token::Number:
            advance();
            v.kind = Val::Num;
            v.num = t.num;
            return std::make_unique<LiteralNode>(v);
        case Token::Op:
            // A '-' is folded with the next number into one negative literal; a minus before a
            // field name is refused.
            if (t.text == u"-" && m_lexer.peek(1).kind == Token::Number) {
                v.kind = Val::Num;
                v.num = -m_lexer.peek(1).num;
                advance();
                advance();
                return std::make_unique<LiteralNode>(v);
            }
            break;
        case Token::Ident:
            // Keywords are recognized only in unbracketed names. true, false and null become
            // literals, the other reserved words are refused, and any other identifier becomes a
            // field name that bind resolves later.
            if (t.num == 0) {
                if (isKeyword("true") || isKeyword("false")) {
                    const bool value = isKeyword("true");
                    advance();
                    return std::make_unique<LiteralNode>(Val::fromBool(value));
                }
                if (isKeyword("null")) {
                    advance();
                    // The default Val has kind Null.
                    return std::make_unique<LiteralNode>(v);
                }
                for (const char *kw : {"and", "or", "not", "like", "is"})
                    if (isKeyword(kw))
                        fail(QStringLiteral("此处应为字段名或值,而不是'%1' (位置 %2)")
                                     .arg(t.text)
                                     .arg(t.pos + 1));
            }
            advance();
            return std::make_unique<FieldNode>(t.text);
        default:
            break;
        }
        if (t.kind == Token::End)
            fail(QStringLiteral("条件不完整,结尾处缺少字段名或值"));
        fail(QStringLiteral("此处应为字段名或值 (位置 %1)").arg(t.pos + 1));
    }

    const QString &m_text;
    Lexer m_lexer;
    int m_depth = 0;
};

} // namespace

TFilterExpr::~TFilterExpr() = default;

// Needs no data set: only syntax is checked here, and a syntax fault throws. Field names and
// literal types are checked by bind.
std::shared_ptr<TFilterExpr> TFilterExpr::parse(const QString &text)
{
    std::shared_ptr<TFilterExpr> e(new TFilterExpr);
    e->m_text = text;
    Parser parser(text);
    e->m_root = parser.parseAll();
    return e;
}

// Field nodes find their field and column here and literals are converted, so matches relies on a
// bind having run first. An unknown field or an unconvertible literal throws.
void TFilterExpr::bind(const TDataSet *dataSet)
{
    m_dataSet = dataSet;
    m_root->bind(dataSet, m_text);
}

bool TFilterExpr::matches(int row) const
{
    // row is the index passed on to every node, used both as the store column's row and as the row
    // made active for calculated fields.
    return m_root->test(row);
}

QString QuoteFilterString(const QString &text)
{
    QString s = text;
    // Example: it's becomes 'it''s', which Lexer reads back as it's.
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

QString LikeLiteral(const QString &text)
{
    QString s;
    // Example: 50%_off becomes 50[%][_]off, and LikePattern reads each [x] back as a literal.
    for (QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'[')
            s += u'[' + QString(c) + u']';
        else
            s += c;
    }
    return s;
}

QString LikeContainsPattern(const QString &text)
{
    // Example: ab becomes '%ab%', which LikePattern compiles to a Contains search.
    return QuoteFilterString(u'%' + LikeLiteral(text) + u'%');
}

QString ContainsCondition(const QString &fieldName, const QString &text)
{
    // Example: field Name and text a_b give Name like '%a[_]b%'. The field name is inserted as
    // given.
    return fieldName + QStringLiteral(" like ") + LikeContainsPattern(text);
}

QString StartsWithCondition(const QString &fieldName, const QString &text)
{
    // Example: field Code and text A1 give Code like 'A1%', a StartsWith search.
    return fieldName + QStringLiteral(" like ") + QuoteFilterString(LikeLiteral(text) + u'%');
}
