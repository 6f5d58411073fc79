/*
 * Implements the report manager and its template storage. TRep wraps a TReportEngine: its own
 * variable list, searched without regard to case, answers the names a template asks for, and it
 * registers AmountInWords. Templates come from and go to the Fr3File column of table report, or to
 * files; a layout given to DesignTemplate gets its row only on its first SaveTemplate, through the
 * pending group and title. Previews and the designer go through process-wide hooks kept in
 * function-local statics. Printer calibration is read from and written to the "printers" section
 * of an ini file, and is installed once as the report output's calibration source.
 */
#include "data/qxRep.h"

#include "data/Conversions.h"
#include "data/Dialogs.h"
#include "data/Operators.h"
#include "data/Paths.h"
#include "data/qxProj.h"
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QFileDialog>
#include <QSaveFile>
#include <QScopeGuard>

// Parts alternate caption and patterns, so "A|*.x;*.y" gives "A (*.x *.y)". A last caption without
// patterns (an odd part count) is dropped by the i + 1 bound.
QString QtFileFilter(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        // Empty patterns from ";;" or a trailing ';' are skipped, and blanks around each pattern
        // are trimmed.
        for (const QString &p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            // "*.*" meant every file on the old system, names without a dot included.
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        entries << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns.join(QLatin1Char(' ')));
    }
    return entries.join(QStringLiteral(";;"));
}

namespace {

// A function-local static is built on its first call, so a hook set from any unit always finds it
// ready; it is empty until set.
TRep::DesignerHook &designerHook()
{
    static TRep::DesignerHook hook;
    return hook;
}

TRep::PreviewHook &previewHook()
{
    static TRep::PreviewHook hook;
    return hook;
}

// Empty bytes, as a null column or a missing row gives them, yield a default template, that is, an
// empty report. Any std::exception from parsing becomes an ETemplateError that names the source
// through where.
TReportTemplate parseTemplate(const QByteArray &bytes, const QString &where)
{
    if (bytes.isEmpty())
        return {};
    try {
        return TReportTemplate::fromXml(bytes);
    } catch (const std::exception &e) {
        throw ETemplateError(QStringLiteral("%1无法读取,它不是本程序的报表模板或已经损坏.\r\n%2")
                                     .arg(where, QString::fromUtf8(e.what())));
    }
}

} // namespace

TRep::TRep()
{
    // The resolver captures this, which is safe because the engine is a member and cannot outlive
    // the TRep.
    m_engine.setVariableResolver([this](const QString &name) { return Variable(name); });
    m_engine.registerFunction(QStringLiteral("AmountInWords"), [](const QVariantList &args) {
        bool ok = false;
        // Only the first argument counts. With no argument, ok stays false and the result is an
        // empty string.
        const double amount = args.isEmpty() ? 0 : args.first().toDouble(&ok);
        // A value that is no number prints nothing rather than "零元整".
        return QVariant(ok ? AmountInWords(amount) : QString());
    });
    // Every TRep calls this, but its static flag makes only the first call install anything.
    InstallPrinterCalibration();
}

TRep::~TRep()
{
    ClearDataSets();
}

void TRep::SetVariable(const QString &name, const QString &value)
{
    if (name.isEmpty())
        return;
    // Stored as one blank, so Variable() still finds the name.
    const QString stored = value.isEmpty() ? QStringLiteral(" ") : value;
    // A name that matches without regard to case keeps its first spelling and position, and only
    // its value changes. For example, after "u_Tel", SetVariable("U_TEL", "x") updates the "u_Tel"
    // entry.
    for (auto &v : m_variables) {
        if (v.first.compare(name, Qt::CaseInsensitive) == 0) {
            v.second = stored;
            return;
        }
    }
    m_variables.append({name, stored});
}

std::optional<QString> TRep::Variable(const QString &name) const
{
    for (const auto &v : m_variables) {
        if (v.first.compare(name, Qt::CaseInsensitive) == 0)
            return v.second;
    }
    return std::nullopt;
}

void TRep::AddDataSet(const QString &name, TDataSet *dataSet)
{
    m_engine.addDataSet(name, dataSet);
}

void TRep::AddDataSets(const QList<TDataSet *> &dataSets)
{
    // The index in the list gives the name: the third data set becomes "d2".
    for (int i = 0; i < dataSets.size(); ++i)
        AddDataSet(QStringLiteral("d%1").arg(i), dataSets.at(i));
}

void TRep::ClearDataSets()
{
    m_engine.clearDataSets();
}

QList<TDataSet *> TRep::DataSets() const
{
    QList<TDataSet *> list;
    for (const QString &name : m_engine.dataSetNames())
        list << m_engine.dataSet(name);
    return list;
}

void TRep::LoadTemplate(int id)
{
    const QByteArray bytes = gDatabase
                                     ->Scalar(QStringLiteral("select Fr3File from report where Id=:Id"),
                                              {{QStringLiteral("Id"), id}})
                                     .toByteArray();
    m_engine.setTemplate(parseTemplate(bytes, QStringLiteral("该报表样式")));
    // These lines run only when parsing succeeded, because parseTemplate throws before
    // setTemplate. A bad template therefore leaves the template, Tag and the pending layout
    // unchanged.
    m_tag = id;
    m_pendingGroup.reset();
}

int TRep::AddTemplate(const QString &title, int groupId)
{
    // Reading the largest Id and inserting share one transaction, which commits only after the
    // insert. On an empty table the scalar converts to 0, so the first Id is 1.
    TTransaction t;
    const int id = gDatabase->Scalar(QStringLiteral("select Id from report order by Id desc limit 1"))
                           .toInt()
            + 1;
    gDatabase->Execute(QStringLiteral("insert into report(Id,GrpId,Title)values(:Id,:GroupId,:Title)"),
                       {{QStringLiteral("Id"), id},
                        {QStringLiteral("GroupId"), groupId},
                        {QStringLiteral("Title"), title}});
    t.Commit();
    return id;
}

void TRep::DeleteTemplate(int id)
{
    gDatabase->Execute(QStringLiteral("delete from report where Id=:Id"), {{QStringLiteral("Id"), id}});
}

void TRep::RenameTemplate(int id, const QString &title)
{
    gDatabase->Execute(QStringLiteral("update report set Title=:Title where Id=:Id"),
                       {{QStringLiteral("Title"), title}, {QStringLiteral("Id"), id}});
}

void TRep::Preview(int id)
{
    LoadTemplate(id);
    showPrepared();
}

void TRep::Design(int id)
{
    LoadTemplate(id);
    openDesigner();
}

void TRep::PreviewTemplate(const TReportTemplate &layout)
{
    m_engine.setTemplate(layout);
    // Tag 0 with no pending group: the previewed layout is tied to no stored row.
    m_tag = 0;
    m_pendingGroup.reset();
    showPrepared();
}

void TRep::DesignTemplate(const TReportTemplate &layout, const QString &title, int groupId)
{
    m_engine.setTemplate(layout);
    m_tag = 0;
    // The pending group makes the first SaveTemplate add a row with this title and group.
    m_pendingGroup = groupId;
    m_pendingTitle = title;
    openDesigner();
}

void TRep::showPrepared()
{
    // A set hook replaces both preparing and the modal preview.
    if (previewHook()) {
        previewHook()(*this);
        return;
    }
    const TRenderedReport pages = m_engine.prepare();
    // A title set by the caller wins; otherwise the template's own title is used.
    ShowPreview(pages, m_title.isEmpty() ? m_engine.Template().title : m_title);
}

void TRep::openDesigner()
{
    if (!designerHook()) {
        ShowInfo(CommandNotOpenText);
        return;
    }
    designerHook()(*this);
}

bool TRep::OpenTemplateFile(QWidget *parent)
{
    const QString file = QFileDialog::getOpenFileName(parent, QStringLiteral("打开"), QString(),
                                                      QtFileFilter(TemplateFileFilter));
    // Cancelling returns false and leaves the template as it was.
    if (file.isEmpty())
        return false;
    LoadTemplateFile(file);
    return true;
}

void TRep::LoadTemplateFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ETemplateError(QStringLiteral("无法打开文件%1.").arg(fileName));
    // The file is read whole before parsing; a parse error leaves the current template in place.
    const QByteArray bytes = file.readAll();
    // The Tag stays: the template being designed is replaced by the file's content, and a
    // later save goes to the same row.
    m_engine.setTemplate(parseTemplate(bytes, QStringLiteral("文件%1").arg(fileName)));
}

bool TRep::SaveTemplateFileAs(QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("另存为"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QtFileFilter(TemplateFileFilter));
    dialog.setDefaultSuffix(TemplateFileExtension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    SaveTemplateFile(dialog.selectedFiles().first());
    return true;
}

void TRep::SaveTemplateFile(const QString &fileName)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file unchanged.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_engine.Template().toXml()) < 0
        || !file.commit())
        throw ETemplateError(QStringLiteral("无法写入文件%1.").arg(fileName));
}

void TRep::SaveTemplate()
{
    const QByteArray bytes = m_engine.Template().toXml();
    const int oldTag = m_tag;
    // A generated layout gets its row with the first save; should the save fail, it stays
    // a layout without a row.
    auto restore = qScopeGuard([&] { m_tag = oldTag; });
    // The optional AddTemplate and the byte write share this transaction, so a new row and its
    // layout are committed together.
    TTransaction t;
    if (m_pendingGroup)
        m_tag = AddTemplate(m_pendingTitle, *m_pendingGroup);
    const TDBParameters id {{QStringLiteral("Id"), m_tag}};
    const TxDBParameters blob {{QStringLiteral("Fr3File"), bytes}};
    // The probe returns a valid value only when a row with Id = Tag exists; this chooses between
    // update and insert.
    if (gDatabase->Scalar(QStringLiteral("select 1 from report where Id=:Id"), id).isValid())
        gDatabase->Execute(QStringLiteral("update report set Fr3File=:Fr3File where Id=:Id"), id, blob);
    else
        gDatabase->Execute(QStringLiteral("insert into report (Fr3File,Id)values(:Fr3File,:Id)"), id,
                           blob);
    t.Commit();
    // Once committed, the new Tag is kept and the pending group cleared, so later saves update the
    // same row.
    restore.dismiss();
    m_pendingGroup.reset();
}

TRep::DesignerHook TRep::SetDesignerHook(DesignerHook hook)
{
    // The previous hook is returned so that a test can put it back afterwards.
    DesignerHook old = std::move(designerHook());
    designerHook() = std::move(hook);
    return old;
}

TRep::PreviewHook TRep::SetPreviewHook(PreviewHook hook)
{
    PreviewHook old = std::move(previewHook());
    previewHook() = std::move(hook);
    return old;
}

TProjRep::TProjRep()
{
    // The values are copied now; later changes to gCompany or the operator do not reach this
    // report.
    SetVariable(QStringLiteral("u_Company"), gCompany->CompanyName);
    SetVariable(QStringLiteral("u_Tel"), gCompany->Tel);
    SetVariable(QStringLiteral("u_Fax"), gCompany->Fax);
    SetVariable(QStringLiteral("u_Address"), gCompany->Address);
    SetVariable(QStringLiteral("u_Zip"), gCompany->Zip);
    SetVariable(QStringLiteral("u_Operator"), gOperator->LoginId);
}

TRepSet::TRepSet()
{
    IdField = AddField<TIntegerField>(QStringLiteral("Id"), {.label = QStringLiteral("Id")});
    TitleField = AddField<TWideStringField>(QStringLiteral("Title"), {.label = QStringLiteral("标题")});
}

int TRepSet::OpenGroup(int groupId)
{
    return OpenSql(QStringLiteral("select Id,Title from report where GrpId=:GroupId order by Title"),
                   {{QStringLiteral("GroupId"), groupId}});
}

std::optional<int> TRepSet::FirstDesigned(int groupId)
{
    // A designed template has a non-null, non-empty Fr3File. Equal titles are ordered by Id, so
    // the choice is stable.
    const QVariant id = gDatabase->Scalar(
            QStringLiteral("select Id from report where GrpId=:GroupId and Fr3File is not null "
                           "and length(Fr3File)>0 order by Title, Id limit 1"),
            {{QStringLiteral("GroupId"), groupId}});
    // No matching row gives a null or invalid value, which means there is no designed template.
    if (id.isNull() || !id.isValid())
        return std::nullopt;
    return id.toInt();
}

// ---------------------------------------------------------------------------------------------
// Printer calibration

namespace {

const QString PrintersSection = QStringLiteral("printers");

QString iniPath(const QString &iniFile)
{
    // An empty name falls back to the program's configuration file.
    return iniFile.isEmpty() ? Paths::configFile() : iniFile;
}

double readMm(const IniFile &ini, const QString &printer, const char *what)
{
    bool ok = false;
    // The key is "<printer>.<what>". A missing or non-numeric value reads as 0 mm, so
    // "offsetX=1.5" gives 1.5 and "offsetX=abc" gives 0.
    const double value = ini.readString(PrintersSection, printer + QLatin1Char('.') + QLatin1String(what))
                                 .trimmed()
                                 .toDouble(&ok);
    return ok ? value : 0;
}

} // namespace

TPrinterCalibration ReadPrinterCalibration(const QString &printerName, const QString &iniFile)
{
    const IniFile ini(iniPath(iniFile));
    TPrinterCalibration c;
    // An uncalibrated printer gets a zero offset and a zero top of form.
    c.offsetMm = QPointF(readMm(ini, printerName, "offsetX"), readMm(ini, printerName, "offsetY"));
    c.topOfFormMm = readMm(ini, printerName, "topOfForm");
    return c;
}

bool WritePrinterCalibration(const QString &printerName, const TPrinterCalibration &calibration,
                             const QString &iniFile)
{
    IniFile ini(iniPath(iniFile));
    const QString prefix = printerName + QLatin1Char('.');
    // The three writes are grouped between beginUpdate and endUpdate, and endUpdate's result is
    // what the caller gets.
    ini.beginUpdate();
    ini.writeString(PrintersSection, prefix + QStringLiteral("offsetX"),
                    QString::number(calibration.offsetMm.x()));
    ini.writeString(PrintersSection, prefix + QStringLiteral("offsetY"),
                    QString::number(calibration.offsetMm.y()));
    ini.writeString(PrintersSection, prefix + QStringLiteral("topOfForm"),
                    QString::number(calibration.topOfFormMm));
    return ini.endUpdate();
}

bool HasPrinterCalibration(const QString &printerName, const QString &iniFile)
{
    const IniFile ini(iniPath(iniFile));
    const QString prefix = printerName + QLatin1Char('.');
    // Any one of the three keys is enough to count as calibrated.
    for (const char *key : {"offsetX", "offsetY", "topOfForm"}) {
        if (ini.valueExists(PrintersSection, prefix + QLatin1String(key)))
            return true;
    }
    return false;
}

void InstallPrinterCalibration()
{
    // Each TRep constructor calls this; the flag keeps the calibration source and the message sink
    // from being installed more than once.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    ReportOutput::setCalibrationSource(
            [](const QString &printerName) { return ReadPrinterCalibration(printerName); });
    // The preview's and the exports' messages reach the user, and the tests, through the
    // program's own message boxes.
    ReportOutput::setMessageSink([](const QString &text) { ShowInfo(text); });
}
