#pragma once

// Report templates kept in the database (table report), grouped by print group, and the
// report manager that hands a template its data sets and variables, previews it and serves
// the designer's open and save commands.

#include "data/RecordSet.h"
#include "platform/report/Preview.h"
#include "platform/report/ReportEngine.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// A template that cannot be read or written: the user reads the message, nothing else
// changed.
class ETemplateError : public Exception
{
public:
    using Exception::Exception;
    bool expected() const noexcept override { return true; }
};

// Template files on disk carry our own extension. The filter is written as the designer's
// file boxes always described it ("caption|patterns|caption|patterns") and turned into Qt's
// form for the dialogs.
inline const QString TemplateFileExtension = QStringLiteral("pelrpt");
inline const QString TemplateFileFilter = QStringLiteral("报表模板文件|*.pelrpt|所有文件|*.*");
// "报表模板文件|*.pelrpt|所有文件|*.*" -> "报表模板文件 (*.pelrpt);;所有文件 (*)". Several
// patterns of one entry are separated by ';' and become blank-separated; "*.*" is any file.
QString QtFileFilter(const QString &pipeFilter);

class TRep
{
public:
    TRep();
    virtual ~TRep();
    TRep(const TRep &) = delete;
    TRep &operator=(const TRep &) = delete;

    TReportEngine &Report() { return m_engine; }

    // The Id of the template loaded last; every save to the database goes to this row.
    int Tag() const { return m_tag; }
    void setTag(int id) { m_tag = id; }

    // What the report is about (the printing window's caption): the title of generated
    // layouts and of the preview window.
    QString ReportTitle() const { return m_title; }
    void setReportTitle(const QString &title) { m_title = title; }

    // The layout the print window generates when the group has no template that suits: unset,
    // the plain table of every field. A report whose figures must not simply be added up (a
    // running balance) or that prints what it was asked for gives its own.
    using TLayoutBuilder = std::function<TReportTemplate(const QList<TDataSet *> &dataSets,
                                                         const QString &title)>;
    void setGeneratedLayout(TLayoutBuilder builder) { m_generatedLayout = std::move(builder); }
    const TLayoutBuilder &GeneratedLayout() const { return m_generatedLayout; }

    // An empty name is ignored; an empty value is kept as one blank, so that a template
    // asking for it prints a blank rather than an error marker.
    void SetVariable(const QString &name, const QString &value);
    // The answer to a name the template asks for; nothing when it is not a variable.
    std::optional<QString> Variable(const QString &name) const;
    const QList<QPair<QString, QString>> &Variables() const { return m_variables; }

    void AddDataSet(const QString &name, TDataSet *dataSet);
    // "d0", "d1" ... in the order given.
    void AddDataSets(const QList<TDataSet *> &dataSets);
    void ClearDataSets();
    // The data sets in the order they were added.
    QList<TDataSet *> DataSets() const;

    // Replaces the report's template with the stored one and sets Tag to id. A row without
    // template bytes (or no row) gives an empty report. Bytes that are not a template raise
    // ETemplateError and leave the report as it was.
    void LoadTemplate(int id);
    // A new template row of the group with the next Id (largest + 1, 1 on an empty table).
    static int AddTemplate(const QString &title, int groupId);
    static void DeleteTemplate(int id);
    static void RenameTemplate(int id, const QString &title);

    virtual void Preview(int id);
    virtual void Design(int id);
    // A template the program made rather than one of the table (the generated layout):
    // previewed as it stands; designed, it becomes a new template of the group only when
    // the designer saves it.
    void PreviewTemplate(const TReportTemplate &layout);
    void DesignTemplate(const TReportTemplate &layout, const QString &title, int groupId);
    // Prepares and shows the report's template as it stands (the designer's preview of a
    // design not saved yet); Tag and a generated layout waiting for its row stay as they are.
    void PreviewCurrent() { showPrepared(); }
    // The title a generated layout's row gets on its first save.
    QString PendingTitle() const { return m_pendingTitle; }
    // Whether the report holds a generated layout not stored yet.
    bool HasPendingTemplate() const { return m_pendingGroup.has_value(); }

    // The designer's commands. Opening a file keeps Tag, so that a later save replaces the
    // template being designed; saving as writes the file only; the plain save writes the
    // template into the row whose Id is Tag (adding the row when there is none).
    bool OpenTemplateFile(QWidget *parent);
    void LoadTemplateFile(const QString &fileName);
    bool SaveTemplateFileAs(QWidget *parent);
    void SaveTemplateFile(const QString &fileName);
    void SaveTemplate();

    // The designer, installed by the designer window's unit; without one Design tells the
    // user that the function is not open yet. The hook shows the designer modally and, while
    // it is open, lowers the application's stay-on-top windows to normal ones (they would
    // otherwise cover the designer and its dialogs), restoring them when it closes, however
    // it closes.
    using DesignerHook = std::function<void(TRep &rep)>;
    static DesignerHook SetDesignerHook(DesignerHook hook);
    // What showing a prepared report does; replaced by scripted runs and tests, where the
    // modal preview would wait for a person. Returns the previous one.
    using PreviewHook = std::function<void(TRep &rep)>;
    static PreviewHook SetPreviewHook(PreviewHook hook);

private:
    void showPrepared();
    void openDesigner();

    TReportEngine m_engine;
    int m_tag = 0;
    QString m_title;
    TLayoutBuilder m_generatedLayout;
    QList<QPair<QString, QString>> m_variables;
    std::optional<int> m_pendingGroup;
    QString m_pendingTitle;
};

// A report manager that knows the firm and the operator: "u_Company", "u_Tel", "u_Fax",
// "u_Address", "u_Zip" and "u_Operator", as they are when it is made.
class TProjRep : public TRep
{
public:
    TProjRep();
};

// The templates of one print group.
class TRepSet : public TRecordSet
{
public:
    TRepSet();
    TIntegerField *IdField;
    TWideStringField *TitleField;
    int OpenGroup(int groupId);
    // The template of a group that prints without asking: the first designed one (with a
    // layout stored) in title order.
    static std::optional<int> FirstDesigned(int groupId);
};

// Printer calibration, per printer and per workstation: kept in cfg.ini beside the program,
// section "printers", keys "<printer>.offsetX", "<printer>.offsetY", "<printer>.topOfForm"
// (millimetres). An empty file name means the program's cfg.ini.
TPrinterCalibration ReadPrinterCalibration(const QString &printerName,
                                           const QString &iniFile = QString());
bool WritePrinterCalibration(const QString &printerName, const TPrinterCalibration &calibration,
                             const QString &iniFile = QString());
// Whether the printer has been calibrated on this workstation.
bool HasPrinterCalibration(const QString &printerName, const QString &iniFile = QString());
// Makes the preview print with the stored calibration (done once by the first report).
void InstallPrinterCalibration();

