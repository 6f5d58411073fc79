#include "data/ConnStr.h"

#include <QStringList>

QString ConnStrValue(const QString &connStr, const QString &key)
{
    const QString wanted = QString(key).remove(QLatin1Char(' '));
    for (const QString &part : connStr.split(QLatin1Char(';'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (part.left(eq).remove(QLatin1Char(' ')).compare(wanted, Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed();
    }
    return QString();
}
