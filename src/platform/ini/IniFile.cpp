#include "platform/ini/IniFile.h"

#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

IniFile::IniFile(const QString &fileName)
    : m_fileName(fileName)
{
    load();
}

void IniFile::load()
{
    m_lines.clear();
    m_readError = false;
    QFile f(m_fileName);
    if (!f.exists())
        return; // no file: every setting has its default
    if (!f.open(QIODevice::ReadOnly)) {
        m_readError = true;
        return;
    }
    QByteArray raw = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        m_readError = true;
        return;
    }
    if (raw.startsWith("\xEF\xBB\xBF"))
        raw.remove(0, 3);
    // Line by line: a file saved as UTF-8 may still carry a line that an older tool wrote in
    // GBK, and one such line must not turn every other line into mojibake. Splitting the bytes
    // at line breaks is safe for GBK too: its second bytes are never '\n' or '\r'.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QStringDecoder gbk("GBK", QStringDecoder::Flag::Stateless);
    const QList<QByteArray> rows = raw.split('\n');
    QString current;
    for (int i = 0; i < rows.size(); ++i) {
        QByteArray bytes = rows.at(i);
        if (i == rows.size() - 1 && bytes.isEmpty())
            break; // the file's final line break
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        utf8.resetState();
        QString row = utf8.decode(bytes);
        if (utf8.hasError() && gbk.isValid()) {
            gbk.resetState();
            row = gbk.decode(bytes);
        }
        Line line;
        line.text = row;
        const QString t = row.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            current = t.mid(1, t.size() - 2).trimmed();
            line.header = true;
        } else if (!t.isEmpty() && !t.startsWith(QLatin1Char(';'))
                   && !t.startsWith(QLatin1Char('#'))) {
            const int eq = row.indexOf(QLatin1Char('='));
            if (eq > 0) {
                line.key = row.left(eq).trimmed();
                line.value = row.mid(eq + 1).trimmed();
                // Surrounding double quotes protect leading and trailing blanks.
                if (line.value.size() >= 2 && line.value.startsWith(QLatin1Char('"'))
                    && line.value.endsWith(QLatin1Char('"')))
                    line.value = line.value.mid(1, line.value.size() - 2);
            }
        }
        line.section = current;
        m_lines.push_back(line);
    }
}

bool IniFile::save()
{
    if (m_readError)
        return false;
    if (m_updateDepth > 0) {
        m_unsaved = true;
        return true;
    }
    m_unsaved = false;
    QByteArray data;
    for (const Line &l : m_lines) {
        data += l.text.toUtf8();
        data += '\n';
    }
    // QSaveFile writes beside the old file and renames over it on commit. Its commit does not
    // notice a write that failed while the buffer was flushed (it would rename a truncated
    // file over a good one), so every step is checked here and any failure discards the new
    // file, leaving the old one as it was.
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Private before the first byte is written: the file may hold scrambled passwords, and the
    // temporary file would otherwise be readable by others until it replaces the old one.
    if (::fchmod(f.handle(), S_IRUSR | S_IWUSR) != 0) {
        f.cancelWriting();
        return false;
    }
    const bool written = f.write(data) == data.size() && f.flush()
            && f.error() == QFileDevice::NoError
            && (::fsync(f.handle()) == 0 || errno == EINVAL); // EINVAL: nothing to sync
    if (!written) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

void IniFile::beginUpdate()
{
    ++m_updateDepth;
}

bool IniFile::endUpdate()
{
    if (m_updateDepth > 0)
        --m_updateDepth;
    if (m_updateDepth > 0 || !m_unsaved)
        return !m_readError;
    return save();
}

int IniFile::findHeader(const QString &section) const
{
    for (int i = 0; i < int(m_lines.size()); ++i)
        if (m_lines[i].header && m_lines[i].section.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int IniFile::findKey(const QString &section, const QString &key) const
{
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const Line &l = m_lines[i];
        if (!l.key.isEmpty() && l.section.compare(section, Qt::CaseInsensitive) == 0
            && l.key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IniFile::sectionExists(const QString &section) const
{
    return findHeader(section) >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return findKey(section, key) >= 0;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    const int i = findKey(section, key);
    return i < 0 ? defaultValue : m_lines[i].value;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString s = readString(section, key);
    if (s.isEmpty())
        return defaultValue;
    bool ok = false;
    int v = s.toInt(&ok);
    if (!ok && s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = s.mid(2).toInt(&ok, 16);
    return ok ? v : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // A value is one line: line breaks would split it into keys of their own.
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString stored = v;
    if (v != v.trimmed() || v.startsWith(QLatin1Char('"')))
        stored = QLatin1Char('"') + v + QLatin1Char('"');
    const int i = findKey(section, key);
    if (i >= 0) {
        m_lines[i].value = v;
        m_lines[i].text = m_lines[i].key + QLatin1Char('=') + stored;
        return save();
    }
    Line line;
    line.section = section;
    line.key = key;
    line.value = v;
    line.text = key + QLatin1Char('=') + stored;
    int h = findHeader(section);
    if (h < 0) {
        // New section at the end, separated from what precedes it by an empty line.
        if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty()) {
            Line blank;
            blank.section = m_lines.back().section;
            m_lines.push_back(blank);
        }
        Line header;
        header.header = true;
        header.section = section;
        header.text = QLatin1Char('[') + section + QLatin1Char(']');
        m_lines.push_back(header);
        m_lines.push_back(line);
        return save();
    }
    // After the last key of the section (blank lines and comments that close it stay after).
    int pos = h + 1;
    for (int j = h + 1; j < int(m_lines.size()) && !m_lines[j].header; ++j)
        if (!m_lines[j].key.isEmpty())
            pos = j + 1;
    m_lines.insert(m_lines.begin() + pos, line);
    return save();
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    const int i = findKey(section, key);
    if (i < 0)
        return true;
    m_lines.erase(m_lines.begin() + i);
    return save();
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Line &l : m_lines)
        if (l.header)
            out << l.section;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    for (const Line &l : m_lines)
        if (!l.key.isEmpty() && l.section.compare(section, Qt::CaseInsensitive) == 0)
            out << l.key;
    return out;
}
