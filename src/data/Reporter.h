#pragma once

// The print window: the templates of one print group, from which the user previews one and,
// with the design right, adds, renames, deletes and designs templates. And the two entry
// points through which every window prints.

#include "platform/report/ReportModel.h"
#include "shell/a.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QListWidget;
class QListWidgetItem;
class QLabel;
class QPushButton;
class QToolBar;
class QToolButton;
class TDataSet;
class TRep;
struct TStandardReportOptions;

// Where a window of the given size goes when it opens at the pointer, on a screen whose
// usable area is `screen`: its top a quarter of its height above the pointer, its middle
// under it; centred on the screen when, put with its corner at the pointer, it would cross
// the bottom or right edge. Then a position off the top or left becomes 10 pixels in, and
// one that would cross the bottom or right edge moves back to end at it.
QPoint PlaceNearPointer(const QSize &window, const QPoint &pointer, const QRect &screen);

class TReporterFrm : public TaFrm
{
    Q_OBJECT
public:
    explicit TReporterFrm(QWidget *parent = nullptr);

    int GroupId() const { return m_groupId; }
    // Setting the group reloads the list.
    void setGroupId(int groupId);
    TRep *Reper() const { return m_rep; }
    void setReper(TRep *rep) { m_rep = rep; }
    // Enables or disables the four template tools and the printer calibration.
    void setCanDesign(bool canDesign);

    // The list anew from the table; a group without templates offers the generated layout.
    void ReloadList();

    void PreviewBtn1Click();
    void NewBtn1Click();
    void DeleteBtn1Click();
    void RenameBtn1Click();
    void DesignBtn1Click();
    // The printer calibration dialog.
    void CalibrateBtn1Click();

    // The Id an entry carries; the generated layout carries none.
    static std::optional<int> EntryId(const QListWidgetItem *item);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QListWidgetItem *selectedEntry() const;
    void updateTools();
    std::optional<QString> askName(const QString &title, const QString &prompt, const QString &text);
    TStandardReportOptions generatedOptions() const;
    TReportTemplate generatedLayout() const;
    void previewGenerated();
    void designGenerated();

    QLabel *Label1;
    QListWidget *ListBox1;
    QPushButton *PreviewBtn1;
    QToolBar *ToolBar1;
    QToolButton *NewBtn1, *DeleteBtn1, *RenameBtn1, *DesignBtn1, *CalibrateBtn1;
    int m_groupId = 0;
    TRep *m_rep = nullptr;
    bool m_canDesign = true;
};

// Prints the data sets ("d0", "d1" ...) through the print window of the group; needs right
// 10002 (the command ends silently after the rights message without it). `title` heads the
// generated layout; empty takes the caption of the window that prints.
void PrintDataSets(const QList<TDataSet *> &dataSets, int groupId, const QString &title = QString());
// The same with a report manager that the caller prepared (extra variables or data sets)
// and keeps.
void PrintWithRep(TRep &rep, int groupId);
