#pragma once

// Expressions inside the text of report items: "合计: [SUM(d1."Fund")]". A text is compiled
// once per prepare into literal pieces and expression trees whose names are already bound
// (fields to their TField, variables to their value, functions to their body), so that a row
// costs only the reads of its fields and the arithmetic.
//
// The language:
//   [d0."Code"]  [d0.Code]      a field of a data set (of the data set's current row)
//   [u_Company]                 a variable, answered by the report's resolver
//   [PAGE] [PAGES] [DATE] [TIME] [COPYLABEL] [LINE]
//                               page number and count of the copy, the date and time the
//                               report was prepared, the copy's label, the row's number
//   SUM AVG MIN MAX (expr)      over the rows of the data set that expr reads; COUNT(d1) the
//                               rows, COUNT(expr) the rows where expr is not empty.
//                               Report-wide, except in a page footer, where they are the page's
//   PAGESUM(expr)               the sum over the rows of this page
//   CARRIED(expr)               the sum over the rows of every page before this one
//   + - * / ( )  = <> < <= > >=  AND OR NOT  IIF(c, a, b)  'text' "text"  1.5
//   Name(args)                  a function registered with the engine (AmountInWords)
// "[[" stands for a literal "[". A piece that cannot be evaluated prints "[错误: ...]".

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDataSet;
class TField;

// An expression that cannot be evaluated; the message is shown inside the error marker.
class EExpressionError
{
public:
    explicit EExpressionError(QString message)
        : m_message(std::move(message))
    { }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

enum class TAggregateKind { Sum, Count, Avg, Min, Max, PageSum, Carried };

class TExprNode;

// An aggregate found while compiling; the engine feeds it each row of its data set.
struct TAggregate
{
    TAggregateKind kind = TAggregateKind::Sum;
    TDataSet *dataSet = nullptr;
    std::shared_ptr<const TExprNode> argument; // null: COUNT(d1), every row counts
    bool pageScope = false; // SUM and the others in a page footer: the page's rows
};

// Answers the names a text uses while it is compiled.
class TExprBindings
{
public:
    virtual ~TExprBindings() = default;
    virtual TDataSet *dataSet(const QString &name) const = 0;
    virtual std::optional<QString> variable(const QString &name) const = 0;
    using Function = std::function<QVariant(const QVariantList &args)>;
    virtual const Function *function(const QString &upperName) const = 0;
};

// What changes while a report is laid out.
class TExprContext
{
public:
    virtual ~TExprContext() = default;
    int page = 1;
    int pages = 0;
    int line = 0;
    QDateTime now;
    QString copyLabel;
    virtual QVariant aggregate(int index) const = 0;
};

class TExprNode
{
public:
    virtual ~TExprNode() = default;
    virtual QVariant eval(const TExprContext &context) const = 0;
};

// A text item's text, compiled.
class TCompiledText
{
public:
    // Aggregates found are appended to `aggregates`; their index is their place in it.
    static TCompiledText compile(const QString &text, const TExprBindings &bindings,
                                 std::vector<TAggregate> *aggregates, bool pageScope);

    // Plain text without any expression: the same on every row.
    bool isConstant() const
    {
        return m_pieces.empty() || (m_pieces.size() == 1 && !m_pieces[0].node && m_pieces[0].error.isEmpty());
    }
    // Why the first expression that did not compile failed; empty when all compiled.
    QString firstError() const;
    // Fills in every expression; *error tells whether any failed (its marker is in the text).
    QString evaluate(const TExprContext &context, const QString &displayFormat, bool *error) const;

private:
    struct Piece
    {
        QString literal;
        std::shared_ptr<const TExprNode> node;
        QString error; // a piece that did not compile
    };
    std::vector<Piece> m_pieces;
};

// The text of a value under a display format ("0.00", "#,##0.00", "yyyy-MM-dd"); without a
// format numbers lose trailing zeros and dates show as "yyyy-MM-dd".
QString FormatReportValue(const QVariant &value, const QString &format);

// The error marker for a message.
QString ReportErrorMarker(const QString &message);
