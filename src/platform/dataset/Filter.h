#pragma once

// The filter language of data sets, as the windows write it:
//
//   Name like '%钢%' and (Qty > 5 or Price <= 1.5) and not Closed
//   BizDate >= '2005-02-21' and Note is not null and Code <> 'O''Neil'
//
// Field names without regard to case (or in brackets: [Goods Name]); = <> != < > <= >=;
// like / not like with % and _ (a wildcard in brackets, [%], stands for itself); and, or,
// not, parentheses; strings in single quotes with '' for a quote; numbers; dates as
// 'yyyy-mm-dd'; is null, is not null; true and false. Text comparisons ignore case. A
// comparison with a null value is false.
//
// A filter is parsed once into a tree and bound once to the data set's fields; evaluating
// it per row never touches the text again.

#include "platform/dataset/DataSet.h"

#include <memory>

class TFilterNode;

class TFilterExpr
{
public:
    // Raises Exception with a Chinese message for malformed text.
    static std::shared_ptr<TFilterExpr> parse(const QString &text);
    ~TFilterExpr();

    // Resolves field names and literal types; raises for an unknown field or a literal
    // that does not fit the field (a bad date).
    void bind(const TDataSet *dataSet);
    // Whether a row of the data set (a stored row number) passes.
    bool matches(int row) const;

private:
    TFilterExpr() = default;
    std::unique_ptr<TFilterNode> m_root;
    QString m_text;
    const TDataSet *m_dataSet = nullptr;
};
