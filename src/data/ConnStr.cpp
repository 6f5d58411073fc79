#include "data/ConnStr.h"

namespace {

// The value that starts at `from` (just after its key's "="); `end` receives the index of the
// ";" that closes it, or the string's length.
QString valueAt(const QString &s, qsizetype from, qsizetype *end)
{
    qsizetype start = from;
    while (start < s.size() && s.at(start).isSpace())
        ++start;
    if (start < s.size() && (s.at(start) == QLatin1Char('"') || s.at(start) == QLatin1Char('\''))) {
        const QChar quote = s.at(start);
        QString value;
        qsizetype i = start + 1;
        for (; i < s.size(); ++i) {
            if (s.at(i) != quote) {
                value += s.at(i);
            } else if (i + 1 < s.size() && s.at(i + 1) == quote) {
                value += quote;
                ++i;
            } else {
                break;
            }
        }
        if (i < s.size()) {
            qsizetype after = i + 1;
            while (after < s.size() && s.at(after).isSpace())
                ++after;
            if (after == s.size() || s.at(after) == QLatin1Char(';')) {
                *end = after;
                return value;
            }
        }
        // No closing quote, or text after it: not a quoted value, but one that happens to
        // begin with a quote, read as it has always been read.
    }
    qsizetype semi = s.indexOf(QLatin1Char(';'), from);
    if (semi < 0)
        semi = s.size();
    *end = semi;
    return s.mid(from, semi - from).trimmed();
}

} // namespace

QString ConnStrValue(const QString &connStr, const QString &key)
{
    const QString wanted = QString(key).remove(QLatin1Char(' '));
    qsizetype pos = 0;
    while (pos < connStr.size()) {
        qsizetype semi = connStr.indexOf(QLatin1Char(';'), pos);
        if (semi < 0)
            semi = connStr.size();
        const qsizetype eq = connStr.indexOf(QLatin1Char('='), pos);
        if (eq < 0 || eq > semi) {
            pos = semi + 1; // a part without "=" names nothing
            continue;
        }
        qsizetype end = semi;
        const QString value = valueAt(connStr, eq + 1, &end);
        if (connStr.mid(pos, eq - pos).remove(QLatin1Char(' ')).compare(wanted, Qt::CaseInsensitive)
            == 0)
            return value;
        pos = end + 1;
    }
    return QString();
}

QString ConnStrQuote(const QString &value)
{
    const bool bare = !value.contains(QLatin1Char(';')) && value == value.trimmed()
            && !value.startsWith(QLatin1Char('"')) && !value.startsWith(QLatin1Char('\''));
    if (bare)
        return value;
    return QLatin1Char('"') + QString(value).replace(QLatin1String("\""), QLatin1String("\"\""))
            + QLatin1Char('"');
}
