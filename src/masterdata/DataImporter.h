#pragma once

// The import wizard that takes goods, customers or employees over from a workbook: the user
// picks a workbook and one of its sheets, assigns a sheet column to each field, checks and
// corrects the rows in a preview and finishes. The preview lives in the local rows of the
// importer's own record set; every row is checked against the rules of its table before it
// is written, a row with a fault is shown with its reason and left out, and the rows that
// are written go in one transaction through the set's own Save, so an imported row gets its
// Id and values exactly as a row entered by hand.

#include "platform/sheet/Workbook.h"
#include "shell/a.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;
class QTabWidget;
class TDataSet;
class TDataSource;
class TField;
class TTableSet;
class TqxComboBox;
class TqxDBGrid;
class TqxPopupMenu;
class TSheetModel;
class QAction;

class TDataImporterFrm : public TaFrm
{
    Q_OBJECT
public:
    explicit TDataImporterFrm(QWidget *owner = nullptr);
    ~TDataImporterFrm() override;

    // The wizard's steps, as the buttons run them.
    void NxtBtn1Click();
    void PriBtn1Click();
    // Page "源数据": reads the chosen sheet.
    void cmbTables1Select();
    // "批量修改选中行的该栏值" and "删除" of the preview's menu.
    void N1Click();
    void N2Click();
    // "..." and "打开" of the first page, "帮助".
    void Button1Click();
    void Button2Click();
    void Button6Click();
    // "保存错误行...": the rows that would be left out, with their reasons, as a workbook.
    void SaveErrorsClick();
    // Writes the rows left out and their reasons to an .xlsx; raises Exception when the file
    // cannot be written.
    void WriteErrorWorkbook(const QString &fileName);

    // The current page, from 0.
    int PageIndex() const;
    // The source column chosen for a mapping row ("" for none).
    QString MappedColumn(int row) const;
    void setMappedColumn(int row, const QString &column);
    // The reason the preview row at this position (0-based, in the grid's order) is left
    // out; empty for a row that will be imported.
    QString RowProblem(int position);
    // Rows of the preview that will be imported and that will be left out.
    int ImportableRows();
    int SkippedRows();

    // What tests and scripted runs put in place of the person: the file chosen in an open
    // (save == false) or save dialog (empty for cancel); the text typed in an input box
    // (nothing for cancel); whether to go on at a step of a long run (position of total);
    // how a file is shown in the desktop's program (false when nothing can show it). Each
    // setter returns the previous one.
    using FileAsker = std::function<QString(QWidget *parent, bool save, const QString &filter)>;
    static FileAsker SetFileAsker(FileAsker asker);
    using TextAsker
            = std::function<std::optional<QString>(const QString &title, const QString &prompt)>;
    static TextAsker SetTextAsker(TextAsker asker);
    using ProgressProbe = std::function<bool(int position, int total)>;
    static ProgressProbe SetProgressProbe(ProgressProbe probe);
    using FileOpener = std::function<bool(const QString &fileName)>;
    static FileOpener SetFileOpener(FileOpener opener);

    QTabWidget *PageControl1;
    QProgressBar *ProgressBar1;
    QPushButton *PriBtn1;
    QPushButton *NxtBtn1;
    QPushButton *Button5;
    QPushButton *Button6;
    // Page "准备".
    QLineEdit *edtExample1;
    QPushButton *Button2;
    QLineEdit *edtExcelFile1;
    QPushButton *Button1;
    // Page "源数据".
    TqxComboBox *cmbTables1;
    QTableView *SourceDBGrid1;
    // Page "指定对应关系".
    QTableWidget *ValueListEditor1;
    // Page "结果预览".
    TqxDBGrid *DBGrid1;
    TDataSource *DataSource1;
    TqxPopupMenu *PopupMenu1;
    QAction *N1;
    QAction *N2;
    QLabel *lblSummary1;
    QPushButton *btnSaveErrors1;

protected:
    // Fills the mapping list with the target fields.
    virtual void BuildMapping() = 0;
    // Copies the sheet's rows into the set through the mapping; subclasses empty their set
    // first and then run this.
    virtual void FillPreview();
    // Writes the preview rows that pass the checks; subclasses hand their set to SaveRows.
    virtual void SaveImport() = 0;

    // For the subclasses' constructors: the set whose local rows are the preview, the
    // example workbook's name ("ware" -> ware.xls beside the program), the fields every row
    // needs and the field no two rows may share (null for none).
    void setTarget(TTableSet *set, const QString &exampleName, const QList<TField *> &required,
                   TField *unique);
    // One mapping row: key = the caption shown, the field it fills, whether the field holds a
    // code (turned half-width).
    void addMappingRow(const QString &key, TField *field, bool code = false);
    // The values no row may share with the database (read when the preview is filled).
    virtual QStringList existingUniqueValues() const { return {}; }
    // Further faults of the current preview row, in the subclass's own rules.
    virtual void rowProblems(QStringList &problems) const { Q_UNUSED(problems); }
    // Runs the write of every importable row in one transaction, with progress and cancel.
    void SaveRows(TTableSet *set);

private:
    struct MappingRow
    {
        QString key;
        TField *field;
        bool code;
    };
    // A cell the field refused, kept until the user fills the field.
    struct Refusal
    {
        TField *field;
        QString cellText;
    };

    void buildPages();
    void showPage(int index);
    void openWorkbook();
    void clearMapping();
    // Checks every preview row when the rows changed since the last check.
    void checkRows();
    void scheduleCheck();
    void updateSummary();
    void prepareGrid();
    bool isCodeField(const TField *field) const;
    // Store rows (stable through sorting and deleting) of the positions, in that order.
    QList<int> rowsAt(const QList<int> &positions) const;
    void gotoRow(int row);

    std::unique_ptr<TWorkbook> m_workbook;
    TSheetTable m_sheet;
    TSheetModel *m_sheetModel = nullptr;
    QList<MappingRow> m_mapping;

    TTableSet *m_set = nullptr;
    TField *m_idField = nullptr;
    TField *m_errorField = nullptr;
    QString m_exampleName;
    QList<TField *> m_required;
    TField *m_unique = nullptr;
    QSet<QString> m_existing;
    // Until a row is saved its Id holds a negative number of its own, by which the row's
    // refused cells and faults are found whatever the grid's order; the save clears it
    // before the row is written and puts it back when the import is rolled back.
    int m_lastTag = 0;
    QHash<int, QList<Refusal>> m_refusals;
    QHash<int, QString> m_problems;
    quint64 m_checkedVersion = 0;
    int m_importable = 0;
    int m_skipped = 0;
    bool m_busy = false; // rows are being filled or saved: checks wait for the end
    bool m_checkPending = false;
};
