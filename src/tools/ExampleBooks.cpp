// pelmar-examplebooks <csv folder> <output folder>
//
// Writes the example workbooks that ship beside the program (ware, client and employee, each as
// .xls and .xlsx) from the CSV files kept in resources/examples. Their column titles are the
// importers' captions, so that the import wizard assigns every column by itself. The build runs
// it; the CSV files are the only place the example data lives.

#include "platform/sheet/Workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <cstdio>

#include <xlsxwriter.h>

namespace {

struct TBook
{
    const char *name;
    QString sheet;
};

// Prices and rates are numbers in the examples; codes, phones, bar codes and post codes stay
// text, as a firm keeps them (a leading zero must survive).
const QSet<QString> &numericTitles()
{
    static const QSet<QString> titles{
            QStringLiteral("入库成本价"),   QStringLiteral("对内结算价"),
            QStringLiteral("销售建议价1"), QStringLiteral("销售建议价2"),
            QStringLiteral("销售建议价3"), QStringLiteral("销售提成率")};
    return titles;
}

// RFC 4180: fields separated by commas, quoted when they hold a comma, quote or line break.
QList<QStringList> readCsv(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ESheetError(QStringLiteral("无法读取文件%1.").arg(fileName));
    const QString text = QString::fromUtf8(file.readAll());
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u',') {
            row.append(field);
            field.clear();
        } else if (ch == u'\n') {
            row.append(field);
            field.clear();
            rows.append(row);
            row.clear();
        } else if (ch != u'\r') {
            field += ch;
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

QList<QVariantList> typedRows(const QList<QStringList> &csv)
{
    QList<QVariantList> rows;
    if (csv.isEmpty())
        return rows;
    const QStringList &titles = csv.first();
    for (qsizetype r = 0; r < csv.size(); ++r) {
        QVariantList row;
        for (qsizetype c = 0; c < csv[r].size(); ++c) {
            const QString &text = csv[r][c];
            bool ok = false;
            const double number = text.toDouble(&ok);
            if (text.isEmpty())
                row.append(QVariant());
            else if (r > 0 && c < titles.size() && numericTitles().contains(titles[c]) && ok)
                row.append(number);
            else
                row.append(text);
        }
        rows.append(row);
    }
    return rows;
}

void writeXlsx(const QString &fileName, const QString &sheetName, const QList<QVariantList> &rows)
{
    const QByteArray file = QFile::encodeName(fileName);
    lxw_workbook *book = workbook_new(file.constData());
    if (!book)
        throw ESheetError(QStringLiteral("无法写入文件%1.").arg(fileName));
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
    lxw_format *title = workbook_add_format(book);
    format_set_bold(title);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            if (v.typeId() == QMetaType::Double)
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
            else if (v.isValid())
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                       v.toString().toUtf8().constData(), r == 0 ? title : nullptr);
        }
    }
    if (!rows.isEmpty())
        worksheet_set_column(sheet, 0, lxw_col_t(rows.first().size() - 1), 14, nullptr);
    if (workbook_close(book) != LXW_NO_ERROR)
        throw ESheetError(QStringLiteral("无法写入文件%1.").arg(fileName));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: pelmar-examplebooks <csv folder> <output folder>\n");
        return 2;
    }
    const QDir csvDir(args.at(1));
    const QDir outDir(args.at(2));
    const TBook books[] = {{"ware", QStringLiteral("商品资料")},
                           {"client", QStringLiteral("客户资料")},
                           {"employee", QStringLiteral("员工资料")}};
    try {
        QDir().mkpath(outDir.absolutePath());
        for (const TBook &book : books) {
            const QString name = QString::fromLatin1(book.name);
            const QList<QVariantList> rows =
                    typedRows(readCsv(csvDir.filePath(name + QStringLiteral(".csv"))));
            WriteXlsWorkbook(outDir.filePath(name + QStringLiteral(".xls")), {{book.sheet, rows}});
            writeXlsx(outDir.filePath(name + QStringLiteral(".xlsx")), book.sheet, rows);
        }
    } catch (const ESheetError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
