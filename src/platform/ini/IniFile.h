#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A small INI reader/writer in the manner of the old profile files: sections and keys are
// matched without regard to case, every write goes to disk at once, and lines it does not
// understand (comments, unknown sections and keys) are kept in their place and order.
// Files are written as UTF-8; a file that is not valid UTF-8 is read as GBK, so settings
// written by older tools stay readable.
class IniFile
{
public:
    explicit IniFile(const QString &fileName);

    QString fileName() const { return m_fileName; }

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    int readInteger(const QString &section, const QString &key, int defaultValue = 0) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue = false) const;

    // Each write saves the file (permissions 0600: it may hold scrambled passwords).
    // Returns false when the file cannot be written.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);
    bool deleteKey(const QString &section, const QString &key);

    QStringList sections() const;
    QStringList keys(const QString &section) const;

private:
    struct Line
    {
        QString text; // the line as it stands in the file
        QString section; // owning section (for key lines and the header itself)
        QString key; // empty unless this is a key line
        QString value;
        bool header = false;
    };

    void load();
    bool save() const;
    int findKey(const QString &section, const QString &key) const;
    int findHeader(const QString &section) const;

    QString m_fileName;
    std::vector<Line> m_lines;
};
