/*
 * Builds workbook files for the sheet tests without a spreadsheet program. xlsxParts assembles the
 * parts of a one-sheet package around caller-given row XML, and stylesXml and sharedStringsXml
 * make optional parts to pass in through its `extra` map. writeZip then packs the resulting map
 * into an archive on disk. writeFile and readFile move raw bytes, which the damaged-file tests
 * use. soffice and convertWithLibreOffice find and drive a headless LibreOffice; an empty path
 * from either tells the caller to skip that work.
 */
#pragma once

// Workbooks made in the tests: hand-made .xlsx archives (the variants other producers write),
// files written by libxlsxwriter, and files converted by LibreOffice when it is installed.

#include "platform/sheet/Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <minizip/zip.h>

namespace fixtures {

// Opening with WriteOnly truncates an existing file, so a test can rewrite one path many times, as
// the damaged-file loop does.
inline void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened yields an empty array rather than an error.
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A zip archive of the given parts, written with minizip.
inline bool writeZip(const QString &path, const QMap<QString, QByteArray> &parts)
{
    // APPEND_STATUS_CREATE starts a new archive at the path, and a null handle means the file
    // could not be created.
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    // Parts are written in QMap key order, that is sorted by name, each deflated at the default
    // level. The loop stops at the first step that does not return ZIP_OK.
    for (auto it = parts.begin(); it != parts.end() && ok; ++it) {
        ok = zipOpenNewFileInZip64(zip, it.key().toUtf8().constData(), nullptr, nullptr, 0,
                                   nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0)
                        == ZIP_OK
                && zipWriteInFileInZip(zip, it.value().constData(), unsigned(it.value().size()))
                        == ZIP_OK
                && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // The archive is closed even after a failed part so the handle is released. The result is
    // false if either a part or the close failed.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// The parts of a one-sheet .xlsx around the given sheet XML, as a minimal producer writes them;
// `extra` adds or replaces parts (an empty value removes one).
inline QMap<QString, QByteArray> xlsxParts(const QByteArray &sheetXml,
                                           const QMap<QString, QByteArray> &extra = {},
                                           const QByteArray &workbookPr = {})
{
    // Default package: content types, a root relationship to xl/workbook.xml, a workbook with one
    // sheet named "数据", and workbook relationships that name styles.xml and sharedStrings.xml.
    // Neither of those two parts is present unless `extra` supplies it. workbookPr is spliced in
    // just before <sheets>, e.g. "<workbookPr date1904=\"1\"/>". The sheet XML goes inside
    // <sheetData>, so a caller can close that element early and append siblings after it.
    QMap<QString, QByteArray> parts{
            {"[Content_Types].xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
            {"_rels/.rels",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
            {"xl/workbook.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                     + workbookPr
                     + "<sheets><sheet name=\"数据\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
            {"xl/_rels/workbook.xml.rels",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
            {"xl/worksheets/sheet1.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                     + sheetXml + "</sheetData></worksheet>"},
    };
    // Applied after the defaults, so a caller can replace any default part, such as
    // xl/workbook.xml, or drop it by passing an empty value.
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        if (it.value().isEmpty())
            parts.remove(it.key());
        else
            parts.insert(it.key(), it.value());
    }
    return parts;
}

// Each entry of xfFormats becomes one cellXfs record, in order, so a cell's s attribute indexes
// this list: with {0, 14}, s="1" selects number format 14. numFmts holds the custom <numFmt>
// definitions those ids may refer to.
inline QByteArray stylesXml(const QByteArray &numFmts, const QList<int> &xfFormats)
{
    QByteArray xfs;
    for (int id : xfFormats)
        xfs += "<xf numFmtId=\"" + QByteArray::number(id) + "\" applyNumberFormat=\"1\"/>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>"
            + numFmts + "</numFmts><cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>"
            + xfs + "</cellXfs></styleSheet>";
}

// Wraps pre-built <si> items. A cell of type "s" with value n refers to the n-th item, counting
// from 0.
inline QByteArray sharedStringsXml(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            + items + "</sst>";
}

// LibreOffice, headless, with a profile of its own in `dir`; empty when it is not installed.
inline QString soffice()
{
    // Searches the executable path only; callers treat an empty result as "skip the LibreOffice
    // work".
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// Converts `input` to `format` ("xls" or "xlsx") into `outDir`; returns the new file's path.
inline QString convertWithLibreOffice(const QString &input, const QString &format,
                                      const QString &outDir, const QString &profileDir)
{
    // Any format other than "xls" gets the xlsx export filter.
    const QString filter = format == QLatin1String("xls")
            ? QStringLiteral("xls:MS Excel 97")
            : QStringLiteral("xlsx:Calc MS Excel 2007 XML");
    // The profile directory is passed as a file URL, so each run uses its own LibreOffice user
    // installation.
    QStringList args{QStringLiteral("-env:UserInstallation=")
                             + QUrl::fromLocalFile(profileDir).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore")};
    // A CSV is read as UTF-8 text separated by commas.
    if (input.endsWith(QLatin1String(".csv")))
        args << QStringLiteral("--infilter=CSV:44,34,76,1");
    args << QStringLiteral("--convert-to") << filter << QStringLiteral("--outdir") << outDir
         << input;
    QProcess p;
    p.start(soffice(), args);
    // Waits at most 180000 ms, three minutes. A timeout or a nonzero exit code gives an empty
    // path.
    if (!p.waitForFinished(180000) || p.exitCode() != 0)
        return {};
    // LibreOffice names the output after the input's complete base name, so goods.csv converted to
    // "xls" is expected as outDir/goods.xls. That path is returned only if the file exists.
    const QString out = QDir(outDir).filePath(QFileInfo(input).completeBaseName()
                                              + QLatin1Char('.') + format);
    return QFile::exists(out) ? out : QString();
}

} // namespace fixtures
