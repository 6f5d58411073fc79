#include "platform/sheet/Workbook.h"

// Placeholder bodies until the readers are written.

std::unique_ptr<TWorkbook> TWorkbook::open(const QString &fileName)
{
    throw ESheetError(QStringLiteral("无法读取文件%1.").arg(fileName));
}

void WriteXlsWorkbook(const QString &fileName, const QList<TXlsSheet> &)
{
    throw ESheetError(QStringLiteral("无法写入文件%1.").arg(fileName));
}
