#pragma once

// The master-data list windows: a base list window with a tool bar over a grid, a searchable
// list window, and one small class per kind of master data that wires its record set, grid
// layout, print group and commands together.

#include "masterdata/Objs.h"
#include "shell/Win.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QSplitter;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TDataSet;
class TDataSource;
class TField;
class TRecordSet;
class TWareClassTree;
class TqxComboBox;
class TqxDBGrid;
class TqxEdit;

// What the lists can import from a workbook.
enum class TListImportKind { Ware, Client, Employee };

// The workbook importer, installed by the application: shows the importer of that kind
// modally, owned by `owner`, and returns whether the user imported (then the list reopens
// its set). Returns the previous one.
using TListImporter = std::function<bool(QWidget *owner, TListImportKind kind)>;
TListImporter SetListImporter(TListImporter importer);

// The printing of a list, installed by the application: the data set as the one data set of
// the report and the print group. Returns the previous one.
using TListPrinter = std::function<void(QWidget *owner, TDataSet *dataSet, int reportId)>;
TListPrinter SetListPrinter(TListPrinter printer);

// A non-modal list window: ToolBar1 at the top, TopPanel1 below it, DBGrid1 (whole rows, no
// editing) over DataSource1, and StatusPanel1 at the bottom.
class TListFra : public TWinFrm
{
    Q_OBJECT
public:
    explicit TListFra(QWidget *owner = nullptr);
    ~TListFra() override;

    // The pictures of the tool buttons, by meaning.
    enum Image { imgAdd, imgDelete, imgExit, imgPrint, imgExport, imgImport, imgSort,
                 imgSettings, imgEdit, imgRefresh, imgClass };
    static QIcon ImageIcon(Image image);

    // A tool button placed before the buttons already there: the bar reads in the reverse
    // order of creation.
    QAction *AddToolButton(const QString &caption, Image image, std::function<void()> onClick);
    QAction *AddSeparator();
    // "设置": its menu holds "列选择" and "保存表格样式"; clicking the button opens it.
    QAction *AddSettingsButton();
    // "导出": "导出到Excel文件" and "导出到Html网页文件".
    QAction *AddExportButton();
    // The button widget of a tool-bar action.
    QToolButton *ToolButton(QAction *action) const;

    // Prints the grid's data set with the print group ReportId (nothing when it is 0).
    void PrintList();
    // Reopens the grid's data set (when it is open; otherwise says so).
    virtual void RefreshList();
    void CloseList();

    TqxEdit *AddEdit(QWidget *panel, int left, int top);
    TqxComboBox *AddComboBox(QWidget *panel, int left, int top);
    QLabel *AddLabel(QWidget *panel, int left, int top, const QString &caption);

    int ReportId = 0;

    QToolBar *ToolBar1;
    QWidget *TopPanel1;
    TqxDBGrid *DBGrid1;
    QLabel *StatusPanel1;
    TDataSource *DataSource1;

protected:
    // The record set behind the grid, which RefreshList reopens.
    void setRecordSet(TRecordSet *set) { m_set = set; }
    QVBoxLayout *bodyLayout() const { return m_layout; }

private:
    QVBoxLayout *m_layout;
    TRecordSet *m_set = nullptr;
};

// A list window with a search bar: "搜索" [field] "值为" [text]; typing filters the list on
// the chosen field, the text matching literally.
class TSrchListFra : public TListFra
{
    Q_OBJECT
public:
    explicit TSrchListFra(QWidget *owner = nullptr);
    // Leaves the set unfiltered when this list filtered it.
    ~TSrchListFra() override;

    QAction *AddPrintButton(); // "打印"
    QAction *AddExitButton(); // " 退出 "
    QAction *AddSortButton(); // "排序"
    QAction *AddRefreshButton(); // "刷新"

    // Offers the field (by its caption) in the search-field box; `select` chooses it.
    void AddSearchField(TField *field, bool select);
    // Filters the grid's data set on the chosen field with the typed text.
    void Search();

    QLabel *lblSearch1; // "搜索"
    TqxComboBox *cmbSearchField1;
    QLabel *lblValue1; // "值为"
    TqxEdit *edtSearch1;

protected:
    // The commands of one kind of list.
    struct Commands
    {
        std::function<void()> add;
        std::function<void()> change;
        std::function<void()> remove;
    };
    // Builds the window of one kind: caption, the record set's data set in the grid, the
    // print group, the grid layout, the search fields (the first chosen), the grid's menu and
    // double click, and the tool bar. `importKind` < 0: no "导入" and "导出".
    void buildList(const QString &caption, TRecordSet *set, int reportId, int layoutKey,
                   const QList<TField *> &searchFields, int importKind, const Commands &commands);
    // Puts the search bar first in the tab chain, then `beforeGrid`, the list and the tool
    // buttons from the left.
    void orderTabs(const QList<QWidget *> &beforeGrid);
    // Reopens the set after an import.
    virtual void reopenAfterImport() { }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void importClick(TListImportKind kind);

    Commands m_commands;
    bool m_searched = false;
};

class TWareListFrm : public TSrchListFra
{
    Q_OBJECT
public:
    explicit TWareListFrm(QWidget *owner = nullptr);
    // Leaves the goods set without the list's filter.
    ~TWareListFrm() override;

    // Shows the goods of the class and of its subclasses; an empty code shows all.
    void ClassChanged(const QString &code);

    QSplitter *Splitter1;
    TWareClassTree *WareClassTree1;

protected:
    void reopenAfterImport() override;
};

class TClientListFrm : public TSrchListFra
{
    Q_OBJECT
public:
    explicit TClientListFrm(QWidget *owner = nullptr);

protected:
    void reopenAfterImport() override;
};

class TEmployeeListFrm : public TSrchListFra
{
    Q_OBJECT
public:
    explicit TEmployeeListFrm(QWidget *owner = nullptr);

protected:
    void reopenAfterImport() override;
};

class THouseListFrm : public TSrchListFra
{
    Q_OBJECT
public:
    explicit THouseListFrm(QWidget *owner = nullptr);
};

class TBankListFrm : public TSrchListFra
{
    Q_OBJECT
public:
    explicit TBankListFrm(QWidget *owner = nullptr);
};

// A list of named items on a set of its own, with its own commands: the other-receivable
// and the expense items.
class TItemListFra : public TSrchListFra
{
    Q_OBJECT
public:
    ~TItemListFra() override;

    void AddItem();
    void EditItem();
    void DeleteItem();

protected:
    struct TItemList
    {
        QString caption;
        QString table; // for the column limits of the dialog's boxes
        int reportId;
        int layoutKey;
        int right;
    };
    TItemListFra(QWidget *owner, std::unique_ptr<TNamedItemSet> set, const TItemList &kind);
    TNamedItemSet *items() const { return m_set.get(); }

private:
    std::unique_ptr<TNamedItemSet> m_set;
    TItemList m_kind;
};

// The other-receivable items.
class TShldinItemListFrm : public TItemListFra
{
    Q_OBJECT
public:
    explicit TShldinItemListFrm(QWidget *owner = nullptr);
    TShldinItemSet *ItemSet() const { return static_cast<TShldinItemSet *>(items()); }
};

// The expense items.
class TOutlayItemListFrm : public TItemListFra
{
    Q_OBJECT
public:
    explicit TOutlayItemListFrm(QWidget *owner = nullptr);
    TOutlayItemSet *ItemSet() const { return static_cast<TOutlayItemSet *>(items()); }
};

// The packaging units of gUnitSet.
class TUnitListFrm : public TSrchListFra
{
    Q_OBJECT
public:
    explicit TUnitListFrm(QWidget *owner = nullptr);

    void AddUnit();
    // Asks before it changes a unit's rate.
    void EditUnit();
    void DeleteUnit();
};

// The menu commands: each checks the list's right, opens a new window and shows it. The goods
// list opens maximized.
TWareListFrm *ShowWareList();
TClientListFrm *ShowClientList();
TEmployeeListFrm *ShowEmployeeList();
THouseListFrm *ShowHouseList();
TBankListFrm *ShowBankList();
TShldinItemListFrm *ShowShldinItemList();
TUnitListFrm *ShowUnitList();
TOutlayItemListFrm *ShowOutlayItemList();
