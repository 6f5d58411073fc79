#pragma once

// The compound document container that holds an .xls workbook (its "Workbook" stream) and an
// encrypted .xlsx (its "EncryptionInfo" and "EncryptedPackage" streams). Only the flat case a
// workbook needs: streams in the root storage.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace sheet {

class TCompoundFile
{
public:
    // False when the data is no compound document or its structure is damaged; every offset is
    // checked, so damaged input never reads outside `data`.
    bool load(const QByteArray &data);
    QStringList streamNames() const;
    bool hasStream(const QString &name) const; // names compare without regard to case
    // The stream's bytes; false when it is missing or its sector chain is damaged.
    bool stream(const QString &name, QByteArray *out) const;

private:
    struct Entry
    {
        QString name;
        int type = 0;
        quint32 start = 0;
        quint64 size = 0;
    };
    bool chain(const QList<quint32> &table, quint32 start, QList<quint32> *sectors) const;
    bool readChain(quint32 start, quint64 size, QByteArray *out) const;

    QByteArray m_data;
    int m_sectorShift = 9;
    int m_miniShift = 6;
    quint32 m_miniCutoff = 4096;
    QList<quint32> m_fat;
    QList<quint32> m_miniFat;
    QByteArray m_miniStream;
    QList<Entry> m_entries;
};

// A compound document (version 3, 512-byte sectors) of the given streams in its root storage.
// Each stream is padded to 4096 bytes so that none lives in the mini stream.
QByteArray writeCompoundFile(const QList<QPair<QString, QByteArray>> &streams);

} // namespace sheet
