#pragma once

// What the sales, order, order-summary, plan and quotation report windows share: the report
// table window with a criteria area above the grid ("查找", "重置", "功能 ▼" and, where a
// window offers several reports, the report chooser), the choosing of a report (menu items,
// double click, columns, layout, footer sums), printing with the criteria, and running a
// query with the progress bar while the window keeps painting.
//
// Keyboard: Enter in a criteria control runs "查找"; Delete in a looked-up name box (customer,
// goods, class) takes that criterion away; a date can be typed into an empty date box
// ("2024-02-05", "2024/2/5" or "20240205"), whose calendar opens on the current month.

#include "shell/Tbl.h"

#include <QHash>
#include <QPair>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QToolButton;
class TDataSet;
class TField;
class TWhereSet;
class TDBCheckBox;

namespace qxDBCtrls {
class TDBEdit;
class TDBLookupComboBoxEh;
class TDBDateTimeEditEh;
} // namespace qxDBCtrls

// How one report of a window is shown and printed.
struct TReportTable
{
    int group = 0; // print group
    int layoutKey = 0; // grid layout key
    QStringList footerSums; // fields whose column footers show the column sum
    // The drill-down: opens the document of the current row (none for summaries).
    std::function<void()> openDocument;
};

class TReportTblFrm : public TTblFrm
{
    Q_OBJECT
public:
    explicit TReportTblFrm(QWidget *owner = nullptr);
    ~TReportTblFrm() override;

    QWidget *Panel1; // the criteria area with its buttons
    QComboBox *ComboBox1; // the report chooser; hidden in windows with one fixed report
    QToolButton *SpeedButton1; // "查找"
    QPushButton *Button7; // "重置"
    QPushButton *Button1; // "功能 ▼"
    TDataSource *DataSource2; // the criteria

    // "查找" and "重置" of the window.
    virtual void SpeedButton1Click() = 0;
    virtual void Button7Click() = 0;
    // The chooser's selection: the window frees its report and shows the chosen one.
    virtual void ComboBox1Select(int index) { Q_UNUSED(index); }

    // "打印": the shown result and the criteria, under the report's print group.
    void PrintClick();
    // "调出单据" and the grid's double click: the document of the current row.
    void OpenDocumentClick();

    // The report shown now.
    const TReportTable &CurrentTable() const { return m_table; }
    // Whether a query is running.
    bool Busy() const { return m_busy; }

protected:
    // The criteria set the controls edit and the window prints; kept, not owned.
    void setCriteria(TWhereSet *where);

    // The chooser with the window's reports; the first is chosen (ComboBox1Select runs).
    void setChoices(const QStringList &captions);

    // A window with one fixed report shows no chooser.
    void hideChooser();

    // Step one of choosing a report: the window's own menu items and the double click go,
    // the grid forgets its columns and its data set.
    void ReleaseReport();
    // The rest: the grid shows the data set with the report's layout and footer sums, the
    // menu gets "打印" (and "调出单据" when the report has a drill-down).
    void ShowReport(TDataSet *data, const TReportTable &table);

    // Runs a query: the grid stops painting meanwhile (its data set is being refilled), the
    // bar shows when asked and is hidden afterwards, also after an error, which goes on to
    // the caller. Closing the window waits until the query is done.
    void RunQuery(const std::function<void()> &query, bool showBar);
    // The progress handler of a view: the bar when the window shows it (withBar), and the
    // window keeps painting either way.
    std::function<void(int, int)> progressHandler(bool withBar);

    // Criteria controls, each right of its caption at a row and column pair of the criteria
    // area; a "..." button goes right of its control.
    QLabel *addCaption(int row, int column, const QString &caption, QWidget *control);
    qxDBCtrls::TDBEdit *addEdit(int row, int column, const QString &caption, const QString &name,
                                const TField *field);
    // A read-only box that shows a looked-up name, chosen with a "..." button.
    qxDBCtrls::TDBEdit *addNameEdit(int row, int column, const QString &caption,
                                    const QString &name, const TField *field);
    qxDBCtrls::TDBLookupComboBoxEh *addLookup(int row, int column, const QString &caption,
                                              const QString &name, const TField *field);
    qxDBCtrls::TDBDateTimeEditEh *addDate(int row, int column, const QString &caption,
                                          const QString &name, const TField *field);
    // A check box at a row and column (its caption is its own text); unbound without a field.
    TDBCheckBox *addCheck(int row, int column, const QString &caption, const QString &name,
                          const TField *field);
    // The "..." button right of the control at row and column; a click runs pick.
    QPushButton *addPickButton(int row, int column, const QString &name,
                               const std::function<void()> &pick);

    // Runs work for a click of the user: an error is reported once, the window stays.
    void click(QAbstractButton *button, std::function<void()> work);

    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool CloseQuery() override;

private:

    QWidget *m_criteriaArea;
    QGridLayout *m_criteria;
    QSpacerItem *m_chooserGap = nullptr;
    TWhereSet *m_where = nullptr;
    TReportTable m_table;
    bool m_busy = false;
};
