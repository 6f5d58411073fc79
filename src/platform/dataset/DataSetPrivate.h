#pragma once

// Helpers shared by the data-set unit's source files; not part of its face.

#include "platform/dataset/DataSet.h"

namespace DataSetDetail {

inline const QString &notOpenMessage()
{
    static const QString text = QStringLiteral("数据集没有打开,不能执行此操作");
    return text;
}

inline const QString &notEditingMessage()
{
    static const QString text = QStringLiteral("数据集不处于编辑或插入状态");
    return text;
}

inline bool isTextType(TFieldType t)
{
    return t == TFieldType::String || t == TFieldType::WideString || t == TFieldType::Memo;
}

// "A; B;" -> {"A", "B"}
inline QStringList splitNames(const QString &names)
{
    QStringList out;
    for (const QString &n : names.split(u';', Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Key values as a list: one value, or a list with one value per key field.
inline QVariantList toValueList(const QVariant &values, qsizetype count)
{
    if (count > 1 && values.canConvert<QVariantList>() && values.typeId() != QMetaType::QString)
        return values.toList();
    if (values.typeId() == QMetaType::QVariantList)
        return values.toList();
    return {values};
}

} // namespace DataSetDetail
