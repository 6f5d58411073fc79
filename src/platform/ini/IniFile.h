#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A small INI reader/writer in the manner of the old profile files: sections and keys are
// matched without regard to case, every write goes to disk at once, and lines it does not
// understand (comments, unknown sections and keys) are kept in their place and order.
// Files are written as UTF-8. Each line is read as UTF-8 where it is valid UTF-8 and as GBK
// otherwise, so settings written by older tools stay readable even where a file mixes both.
class IniFile
{
public:
    explicit IniFile(const QString &fileName);

    QString fileName() const { return m_fileName; }

    // The file exists but could not be read. Its settings read as defaults, and writes are
    // refused: saving would replace every line that could not be read.
    bool readError() const { return m_readError; }

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    int readInteger(const QString &section, const QString &key, int defaultValue = 0) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue = false) const;

    // Each write saves the file (permissions 0600: it may hold scrambled passwords).
    // Returns false when the file cannot be written; the old file then stays as it was.
    // The new text is written in full beside the old file and replaces it only once every
    // byte has reached the disk, so a full disk never leaves an empty or truncated file.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);
    bool deleteKey(const QString &section, const QString &key);

    // Writes that belong together: between beginUpdate() and endUpdate() writes change only
    // the text in memory, and endUpdate() saves them at once, so the file never holds half
    // of them. Returns false when the file cannot be written.
    void beginUpdate();
    bool endUpdate();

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
    bool save();
    int findKey(const QString &section, const QString &key) const;
    int findHeader(const QString &section) const;

    QString m_fileName;
    std::vector<Line> m_lines;
    bool m_readError = false;
    int m_updateDepth = 0;
    bool m_unsaved = false; // written during an update, not yet saved
};
