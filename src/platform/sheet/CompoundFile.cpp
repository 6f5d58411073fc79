/*
 * Reads and writes the compound document container. load keeps the whole file, gathers the FAT
 * from the header's and any further DIFAT sectors, walks the directory chain into entries, then
 * reads the mini FAT and the root entry's mini stream; stream later finds an entry by name and
 * reads its chain through readChain. chain is the walker both share, turning a start sector and a
 * table into a list of sectors and refusing loops and links out of range. The writer places the
 * data sectors first, then the directory, the FAT and any DIFAT sectors, always with 512-byte
 * sectors and no mini stream.
 */
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetParts.h"

#include <algorithm>

namespace sheet {

namespace {

// Special values in FAT links. Every one of them is at least DifatSector, and load relies on that
// to reject any of them where a real sector number is needed.
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSector = 0xFFFFFFFD;
constexpr quint32 DifatSector = 0xFFFFFFFC;
// Marks an absent left, right or child link in a directory entry.
constexpr quint32 NoStream = 0xFFFFFFFF;
// The header holds the first 109 FAT sector numbers itself; a larger FAT needs DIFAT sectors.
constexpr int HeaderDifatEntries = 109;

const QByteArray &signature()
{
    static const QByteArray s = QByteArray::fromHex("d0cf11e0a1b11ae1");
    return s;
}

} // namespace

// Follows the table's links from start until EndOfChain, adding each sector it visits. A link past
// the end of the table fails, and so does every special value, as each one is past it. A chain
// longer than the table can only be revisiting sectors, so that fails too. Example: table {1,
// EndOfChain} with start 0 gives {0, 1}; a start of EndOfChain gives an empty list and true.
bool TCompoundFile::chain(const QList<quint32> &table, quint32 start, QList<quint32> *sectors) const
{
    sectors->clear();
    for (quint32 s = start; s != EndOfChain;) {
        // A loop in the chain would otherwise run for ever.
        if (s >= quint32(table.size()) || sectors->size() >= table.size())
            return false;
        sectors->append(s);
        s = table.at(s);
    }
    return true;
}

// Sizes below m_miniCutoff are read through the mini FAT from m_miniStream in mini sectors, other
// sizes through the FAT from the file. The chain must hold at least size bytes, and the last
// sector is cut short. Example with 512-byte sectors and size 1000: two sectors, giving 512 and
// then 488 bytes.
bool TCompoundFile::readChain(quint32 start, quint64 size, QByteArray *out) const
{
    out->clear();
    const bool mini = size < m_miniCutoff;
    const QByteArray &source = mini ? m_miniStream : m_data;
    const qint64 sectorSize = qint64(1) << (mini ? m_miniShift : m_sectorShift);
    QList<quint32> sectors;
    // An empty stream needs no chain, whatever its start sector holds.
    if (size == 0)
        return true;
    if (!chain(mini ? m_miniFat : m_fat, start, &sectors)
        || quint64(sectors.size()) * quint64(sectorSize) < size)
        return false;
    out->reserve(qsizetype(size));
    for (quint32 s : sectors) {
        // Big sectors count from the one after the header, which fills a sector of its own.
        const qint64 offset = mini ? qint64(s) * sectorSize : (qint64(s) + 1) * sectorSize;
        // Stops once size bytes are in, so any sectors the chain has beyond that are ignored.
        const qint64 take = std::min<qint64>(sectorSize, qint64(size) - out->size());
        if (take <= 0)
            break;
        if (offset + take > source.size())
            return false;
        out->append(source.constData() + offset, take);
    }
    return true;
}

bool TCompoundFile::load(const QByteArray &data)
{
    // Clears the tables of any earlier load before parsing.
    m_data = data;
    m_fat.clear();
    m_miniFat.clear();
    m_miniStream.clear();
    m_entries.clear();
    // A header takes 512 bytes, so shorter data cannot be a compound document.
    if (data.size() < 512 || !data.startsWith(signature()))
        return false;
    const int major = readLe<quint16>(data, 0x1A);
    m_sectorShift = readLe<quint16>(data, 0x1E);
    m_miniShift = readLe<quint16>(data, 0x20);
    // Only 512- or 4096-byte sectors (shift 9 or 12) and 64-byte mini sectors are accepted.
    if ((m_sectorShift != 9 && m_sectorShift != 12) || m_miniShift != 6)
        return false;
    const quint32 fatCount = readLe<quint32>(data, 0x2C);
    const quint32 firstDirectory = readLe<quint32>(data, 0x30);
    m_miniCutoff = readLe<quint32>(data, 0x38);
    const quint32 firstMiniFat = readLe<quint32>(data, 0x3C);
    const quint32 firstDifat = readLe<quint32>(data, 0x44);
    const qint64 sectorSize = qint64(1) << m_sectorShift;
    const qint64 sectorsInFile = data.size() / sectorSize;
    // More FAT sectors than the file holds cannot be real; this check also bounds the loops below.
    if (fatCount > quint64(sectorsInFile))
        return false;

    QList<quint32> fatSectors;
    for (int i = 0; i < HeaderDifatEntries && quint32(fatSectors.size()) < fatCount; ++i)
        fatSectors.append(readLe<quint32>(data, 0x4C + 4 * i));
    // Each DIFAT sector lists sectorSize / 4 - 1 FAT sectors and ends with the number of the next
    // DIFAT sector; with 512-byte sectors that is 127 entries.
    const qint64 perDifat = sectorSize / 4 - 1;
    // hops limits the walk to fatCount + 1 sectors, so a DIFAT chain that loops fails instead of
    // running on.
    for (quint32 s = firstDifat, hops = 0; quint32(fatSectors.size()) < fatCount; ++hops) {
        const qint64 offset = (qint64(s) + 1) * sectorSize;
        if (s >= DifatSector || hops > fatCount || offset + sectorSize > data.size())
            return false;
        for (qint64 j = 0; j < perDifat && quint32(fatSectors.size()) < fatCount; ++j)
            fatSectors.append(readLe<quint32>(data, offset + 4 * j));
        s = readLe<quint32>(data, offset + 4 * perDifat);
    }
    m_fat.reserve(fatSectors.size() * (sectorSize / 4));
    for (quint32 s : fatSectors) {
        const qint64 offset = (qint64(s) + 1) * sectorSize;
        if (s >= DifatSector || offset + sectorSize > data.size())
            return false;
        for (qint64 j = 0; j < sectorSize / 4; ++j)
            m_fat.append(readLe<quint32>(data, offset + 4 * j));
    }

    QList<quint32> sectors;
    if (!chain(m_fat, firstDirectory, &sectors))
        return false;
    for (quint32 s : sectors) {
        const qint64 offset = (qint64(s) + 1) * sectorSize;
        if (offset + sectorSize > data.size())
            return false;
        // A directory sector holds 128-byte entries, four in a 512-byte sector. Unused slots are
        // read as well; their type keeps them out of streamNames and stream.
        for (qint64 at = offset; at < offset + sectorSize; at += 128) {
            Entry e;
            e.type = quint8(data.at(at + 66));
            // The stored length is in bytes and counts the terminating zero. Clamping it to 2..64
            // keeps the read inside the entry's 64-byte name field. Example: 22 gives 10
            // characters.
            const int nameBytes = std::clamp<int>(readLe<quint16>(data, at + 64), 2, 64);
            e.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData() + at),
                                        nameBytes / 2 - 1);
            e.start = readLe<quint32>(data, at + 116);
            e.size = readLe<quint32>(data, at + 120);
            // Version 4 keeps the upper half of the size in the next four bytes; for version 3
            // those bytes are not read.
            if (major == 4)
                e.size |= quint64(readLe<quint32>(data, at + 124)) << 32;
            m_entries.append(e);
        }
    }
    // The first entry must be the root (type 5), because the mini stream is read from it below.
    if (m_entries.isEmpty() || m_entries.first().type != 5)
        return false;

    // Without a mini FAT, m_miniFat stays empty, and the chain of any stream below the cutoff then
    // fails.
    if (firstMiniFat != EndOfChain && firstMiniFat != FreeSector) {
        if (!chain(m_fat, firstMiniFat, &sectors))
            return false;
        for (quint32 s : sectors) {
            const qint64 offset = (qint64(s) + 1) * sectorSize;
            if (offset + sectorSize > data.size())
                return false;
            for (qint64 j = 0; j < sectorSize / 4; ++j)
                m_miniFat.append(readLe<quint32>(data, offset + 4 * j));
        }
    }
    // The mini stream is the root entry's data, always in big sectors.
    const Entry &root = m_entries.first();
    // readChain uses the mini stream for sizes below the cutoff. Setting the cutoff to zero for
    // this one call makes it read big sectors, and the real cutoff is put back for stream.
    const quint32 cutoff = m_miniCutoff;
    m_miniCutoff = 0;
    const bool rootRead = readChain(root.start, root.size, &m_miniStream);
    m_miniCutoff = cutoff;
    return rootRead;
}

// Type 2 entries are streams. The root (type 5) and unused entries are left out.
QStringList TCompoundFile::streamNames() const
{
    QStringList names;
    for (const Entry &e : m_entries)
        if (e.type == 2)
            names.append(e.name);
    return names;
}

bool TCompoundFile::hasStream(const QString &name) const
{
    return streamNames().contains(name, Qt::CaseInsensitive);
}

// Reads the first stream whose name matches without regard to case. If its chain is damaged the
// result is false; later entries are not tried.
bool TCompoundFile::stream(const QString &name, QByteArray *out) const
{
    for (const Entry &e : m_entries)
        if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return readChain(e.start, e.size, out);
    return false;
}

// Sectors are laid out in this order: the padded streams from sector 0, then the directory, the
// FAT and the DIFAT. Sector numbers count from the one after the 512-byte header.
QByteArray writeCompoundFile(const QList<QPair<QString, QByteArray>> &streams)
{
    constexpr int SectorSize = 512;
    constexpr int PerSector = SectorSize / 4;
    // The directory is a binary tree ordered by name length, then by the upper-case name; the
    // streams are chained as right siblings in that order.
    QList<QPair<QString, QByteArray>> sorted = streams;
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        if (a.first.size() != b.first.size())
            return a.first.size() < b.first.size();
        return a.first.toUpper() < b.first.toUpper();
    });
    QList<quint32> firstSector;
    quint32 dataSectors = 0;
    for (auto &s : sorted) {
        // Padding to 4096 bytes brings each stream's recorded size up to the mini stream cutoff
        // written below, so the stored size includes the zeros.
        if (s.second.size() < 4096)
            s.second.append(QByteArray(4096 - s.second.size(), '\0'));
        firstSector.append(dataSectors);
        // Rounds up to whole sectors: a 5000-byte stream takes 10.
        dataSectors += quint32((s.second.size() + SectorSize - 1) / SectorSize);
    }
    // Four 128-byte entries fit in a sector, and the root takes one entry; with one stream, (1 + 1
    // + 3) / 4 gives 1 sector.
    const quint32 dirSectors = quint32((sorted.size() + 1 + 3) / 4);
    quint32 fatSectors = 0;
    quint32 difatSectors = 0;
    // The FAT must also cover its own sectors and the DIFAT's, and those can raise the count
    // again, so both sizes are recomputed until they stop changing. Example: 10 data sectors and 1
    // directory sector make 11, which needs 1 FAT sector; the new total is 12, still 1 FAT sector,
    // so the layout is data in 0-9, the directory in 10 and the FAT in 11.
    for (;;) {
        const quint32 total = dataSectors + dirSectors + fatSectors + difatSectors;
        const quint32 fat = (total + PerSector - 1) / PerSector;
        // This is a rounded-up division: past the header's 109 entries, each DIFAT sector lists
        // 127 FAT sectors, and its last slot links to the next.
        const quint32 difat = fat > quint32(HeaderDifatEntries)
                ? (fat - HeaderDifatEntries + PerSector - 2) / (PerSector - 1)
                : 0;
        if (fat == fatSectors && difat == difatSectors)
            break;
        fatSectors = fat;
        difatSectors = difat;
    }
    const quint32 firstDir = dataSectors;
    const quint32 firstFat = firstDir + dirSectors;
    const quint32 firstDifat = firstFat + fatSectors;

    // Links left unset stay FreeSector, which covers the slack at the end of the last FAT sector.
    QList<quint32> fat(fatSectors * PerSector, FreeSector);
    auto link = [&fat](quint32 first, quint32 count) {
        for (quint32 i = 0; i < count; ++i)
            fat[first + i] = i + 1 < count ? first + i + 1 : EndOfChain;
    };
    for (qsizetype i = 0; i < sorted.size(); ++i)
        link(firstSector[i], quint32((sorted[i].second.size() + SectorSize - 1) / SectorSize));
    link(firstDir, dirSectors);
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[firstFat + i] = FatSector;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[firstDifat + i] = DifatSector;

    QByteArray out;
    out.reserve(qsizetype(firstDifat + difatSectors + 1) * SectorSize);
    out.append(signature());
    out.append(QByteArray(16, '\0')); // class id
    appendLe<quint16>(out, 0x003E); // minor version
    appendLe<quint16>(out, 3); // major version
    appendLe<quint16>(out, 0xFFFE); // byte order
    appendLe<quint16>(out, 9); // 512-byte sectors
    appendLe<quint16>(out, 6); // 64-byte mini sectors
    out.append(QByteArray(6, '\0'));
    appendLe<quint32>(out, 0); // directory sectors (always 0 in version 3)
    appendLe<quint32>(out, fatSectors);
    appendLe<quint32>(out, firstDir);
    appendLe<quint32>(out, 0); // transaction signature
    appendLe<quint32>(out, 4096); // mini stream cutoff
    appendLe<quint32>(out, EndOfChain); // no mini FAT
    appendLe<quint32>(out, 0);
    appendLe<quint32>(out, difatSectors ? firstDifat : EndOfChain);
    appendLe<quint32>(out, difatSectors);
    for (int i = 0; i < HeaderDifatEntries; ++i)
        appendLe<quint32>(out, quint32(i) < fatSectors ? firstFat + quint32(i) : FreeSector);

    for (const auto &s : sorted) {
        out.append(s.second);
        // Pads each stream to a sector boundary so that the next one starts where firstSector
        // says. Example: 5000 bytes get 120 zeros.
        out.append(QByteArray((SectorSize - s.second.size() % SectorSize) % SectorSize, '\0'));
    }

    // Names are cut to 31 characters so that the terminating zero still fits in the 64-byte field,
    // and the length field counts that zero.
    auto entry = [&out](const QString &name, int type, quint32 left, quint32 right, quint32 child,
                        quint32 start, quint32 size) {
        QByteArray e(128, '\0');
        const QString n = name.left(31);
        std::memcpy(e.data(), n.utf16(), size_t(n.size()) * 2);
        qToLittleEndian<quint16>(quint16(name.isEmpty() ? 0 : (n.size() + 1) * 2), e.data() + 64);
        e[66] = char(type);
        e[67] = 1; // black
        qToLittleEndian<quint32>(left, e.data() + 68);
        qToLittleEndian<quint32>(right, e.data() + 72);
        qToLittleEndian<quint32>(child, e.data() + 76);
        qToLittleEndian<quint32>(start, e.data() + 116);
        qToLittleEndian<quint32>(size, e.data() + 120);
        out.append(e);
    };
    // Entry 0 is the root. Its child is entry 1, the first stream in sorted order, and it has no
    // mini stream.
    entry(QStringLiteral("Root Entry"), 5, NoStream, NoStream, sorted.isEmpty() ? NoStream : 1,
          EndOfChain, 0);
    for (qsizetype i = 0; i < sorted.size(); ++i)
        entry(sorted[i].first, 2, NoStream, i + 1 < sorted.size() ? quint32(i + 2) : NoStream,
              NoStream, firstSector[i], quint32(sorted[i].second.size()));
    // Empty entries fill the rest of the last directory sector.
    for (quint32 i = quint32(sorted.size()) + 1; i < dirSectors * 4; ++i)
        entry(QString(), 0, NoStream, NoStream, NoStream, 0, 0);

    for (quint32 v : fat)
        appendLe<quint32>(out, v);
    // Each DIFAT sector carries on the FAT sector list where the header's 109 entries stopped, and
    // it ends with the next DIFAT sector or EndOfChain.
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (quint32 j = 0; j < quint32(PerSector - 1); ++j) {
            const quint32 index = HeaderDifatEntries + d * (PerSector - 1) + j;
            appendLe<quint32>(out, index < fatSectors ? firstFat + index : FreeSector);
        }
        appendLe<quint32>(out, d + 1 < difatSectors ? firstDifat + d + 1 : EndOfChain);
    }
    return out;
}

} // namespace sheet
