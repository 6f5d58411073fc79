// Document numbers, the binding of statement parameters from fields and the write statements
// built from a table's column list.

#include "documents/Dblay.h"

#include "data/Conversions.h"

#include <QSqlQuery>

QString NewBillCode(const QString &Prefix, const QString &TableName)
{
    return NewBillCodeOn(Prefix, TableName, gDatabase->ServerNow().date());
}

QString NewBillCodeOn(const QString &Prefix, const QString &TableName, const QDate &date)
{
    const QString head = Prefix + date.toString(QStringLiteral("yyMM"));
    // The running number is compared as a number: after 9999 comes 10000, which sorts before
    // 9999 as text. A longer number is the larger one, so the codes are read longest first
    // and the first one that ends in a number decides.
    QSqlQuery query = gDatabase->OpenQuery(
            QStringLiteral("select Code from %1 where Code like :Pattern "
                           "order by length(Code) desc, Code desc")
                    .arg(TableName),
            {{QStringLiteral("Pattern"), head + QLatin1Char('%')}});
    qint64 highest = 0;
    while (query.next()) {
        const QString code = query.value(0).toString();
        if (!code.startsWith(head))
            continue; // SQLite's like ignores the case of letters
        const QString running = code.mid(head.size());
        bool isNumber = !running.isEmpty();
        for (const QChar c : running)
            isNumber = isNumber && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!isNumber)
            continue; // a number changed by hand takes no part
        highest = running.toLongLong();
        break;
    }
    return head + QString::number(highest + 1).rightJustified(4, QLatin1Char('0'));
}

QVariant BindingValue(TField *field, TBindKind kind)
{
    const bool empty = field->IsNull();
    switch (kind) {
    case TBindKind::Integer:
        return empty ? 0 : field->AsInteger();
    case TBindKind::Reference:
        // References are enforced by the database, and no row has Id 0: a document without
        // a customer (or department, salesman ...) refers to none.
        if (empty || field->AsInteger() == 0)
            return QVariant(QMetaType::fromType<int>());
        return field->AsInteger();
    case TBindKind::Float:
        return empty ? 0.0 : field->AsFloat();
    case TBindKind::Currency:
        return empty ? 0.0 : RoundDecimal(field->AsCurrency(), 4);
    case TBindKind::Text:
        return empty ? QString(QLatin1String("")) : field->AsString();
    case TBindKind::Value:
        return empty ? QVariant() : field->AsVariant();
    case TBindKind::Date:
        // Business dates are kept without their time of day.
        return empty ? QVariant(QMetaType::fromType<QDate>()) : QVariant(field->AsDateTime().date());
    case TBindKind::DateTime:
        return empty ? QVariant(QMetaType::fromType<QDateTime>()) : QVariant(field->AsDateTime());
    }
    return {};
}

TColumnBindings ColumnBindings(std::initializer_list<std::pair<const char *, TBindKind>> rows)
{
    TColumnBindings out;
    out.reserve(qsizetype(rows.size()));
    for (const auto &[column, kind] : rows)
        out.append({QString::fromLatin1(column), kind});
    return out;
}

void AppendBindingValues(TDBParameters &params, TDataSet *dataSet, const TColumnBindings &bindings)
{
    for (const TColumnBinding &b : bindings)
        params.append({b.Column, BindingValue(dataSet->FieldByName(b.Column), b.Kind)});
}

QString InsertStatement(const QString &table, const QStringList &columns)
{
    return QStringLiteral("insert into %1(%2) values(:%3)")
            .arg(table, columns.join(QLatin1Char(',')), columns.join(QStringLiteral(",:")));
}

QString SetList(const QStringList &columns, const QString &separator)
{
    QStringList pairs;
    pairs.reserve(columns.size());
    for (const QString &column : columns)
        pairs.append(column + QStringLiteral("=:") + column);
    return pairs.join(separator);
}

TLineStatements LineStatements(const QString &table, bool keyedByProgram, TColumnBindings bindings)
{
    QStringList columns {QStringLiteral("MastId")};
    for (const TColumnBinding &b : std::as_const(bindings))
        columns.append(b.Column);
    TLineStatements out {table, QString(), QString(), std::move(bindings)};
    if (keyedByProgram) {
        out.Update = QStringLiteral("update %1 set %2 where dlId=:dlId")
                             .arg(table, SetList(columns, QStringLiteral(", ")));
        columns.prepend(QStringLiteral("dlId"));
    }
    out.Insert = InsertStatement(table, columns);
    return out;
}
