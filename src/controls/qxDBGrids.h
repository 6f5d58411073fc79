#pragma once

// The data grid of every list, picker, finder, document and report window (TqxDBGrid) and the
// line grid of the document windows (TBillDBGrid): a QTableView over the data set's item model
// with grid columns of their own (order, visibility, width, two-level titles, sort markers,
// footer sums), the standard right-click menu, title-click sorting, the column layout kept in
// `syscols`, and the exports to a spreadsheet and to an HTML page.
//
// This header is the grid's face. Its implementation is split by topic: the columns, the
// title row and the layout text (GridColumns), the layout store in the database
// (GridLayoutStore) and the exports (GridExport).

#include "controls/GridColumns.h"
#include "controls/xVisible.h"
#include "platform/dataset/DataSet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFlags>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <memory>

class QAction;
class QDialog;
class QMenu;
class TDataSetModel;
class TqxDBGrid;
class TqxGridModel;
class TqxPopupMenu;
class TGridFooter;

enum TGridOption {
    dgEditing = 0x1,
    dgAlwaysShowEditor = 0x2,
    dgTitles = 0x4,
    dgIndicator = 0x8,
    dgColumnResize = 0x10,
    dgColLines = 0x20,
    dgRowLines = 0x40,
    dgTabs = 0x80,
    dgRowSelect = 0x100,
    dgAlwaysShowSelection = 0x200,
    dgConfirmDelete = 0x400,
    dgCancelOnExit = 0x800,
    dgMultiSelect = 0x1000,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

enum TGridOptionEh { dghMultiSortMarking = 0x1 };
Q_DECLARE_FLAGS(TGridOptionsEh, TGridOptionEh)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptionsEh)

// True when a bound control may change the field: a data field that is not read-only, of an
// open data set.
bool CanModifyField(const TField *field);

// The grid's item model: one row per record of the data set as filtered and sorted, one
// column per grid column. It stands on the data set's own model for the cell values and adds
// what the grid needs: the grid's column order, titles and read-only columns, and the record
// indicator in the row header.
class TqxGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TqxGridModel(TqxDBGrid *grid, TDataSource *source);
    ~TqxGridModel() override;

    TDataSetModel *sourceModel() const { return m_source.get(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Qt's entry: an error is reported and the cell keeps its value.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // The same for the grid's editors, which must know of a refusal: raises what the field
    // or the data set raises.
    bool writeCell(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole);

private:
    friend class TqxDBGrid;
    friend class TColumnEh;
    // Column changes made by the grid.
    void beginColumns();
    void endColumns();
    void moveColumn(int from, int to);
    void columnChanged(int column);
    void currentRowChanged(int oldRow, int newRow);
    QModelIndex sourceIndex(int row, int column) const;
    QVariant cellData(const QModelIndex &index, int role) const;
    void remap();

    TqxDBGrid *m_grid;
    std::unique_ptr<TDataSetModel> m_source;
    QList<int> m_sourceColumns; // per grid column: the column of the source model, or -1
    int m_rows = 0;
    int m_indicatorRow = -1;
    bool m_changing = false; // rows or columns are being changed
};

// The column title row: two-level titles and the sort markers.
class TGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TGridHeader(TqxDBGrid *grid);
    QSize sizeHint() const override;
    // Number of title lines: 2 when a caption has a "|".
    int levels() const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    void paintCell(QPainter *painter, const QRect &rect, int logicalIndex, const QString &text,
                   bool withMarker) const;
    TqxDBGrid *m_grid;
};

class TqxDBGrid : public QTableView, public IGridColumns
{
    Q_OBJECT
public:
    explicit TqxDBGrid(QWidget *parent = nullptr);
    ~TqxDBGrid() override;

    // The grid's data source: its own until a window points it at another one.
    TDataSource *DataSource() const { return m_dataSource; }
    void setDataSource(TDataSource *source);
    TDataSet *DataSet() const { return m_dataSource ? m_dataSource->DataSet() : nullptr; }
    TqxGridModel *gridModel() const { return m_model; }

    // The layout key.
    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    TqxPopupMenu *PopupMenuQx() const { return m_popupMenu; }
    // Called once after each record that batch update changed.
    std::function<void()> BatchProc;

    TGridOptions Options() const { return m_options; }
    void setOptions(TGridOptions options);
    TGridOptionsEh OptionsEh() const { return m_optionsEh; }
    void setOptionsEh(TGridOptionsEh options) { m_optionsEh = options; }
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    int FooterRowCount() const { return m_footerRowCount; }
    void setFooterRowCount(int count);
    // The footer's background; invalid (the default) for the window colour.
    QColor FooterColor() const { return m_footerColor; }
    void setFooterColor(const QColor &color);

    // Columns in display order.
    const QList<TColumnEh *> &Columns() const { return m_columns; }
    TColumnEh *Column(int index) const;
    TColumnEh *AddColumn(const QString &fieldName);
    void ClearColumns();
    // Columns with a sort marker, in the order they were marked.
    const QList<TColumnEh *> &SortMarkedColumns() const { return m_sortMarked; }

    // The selected column (the cell cursor's column).
    int SelectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    TColumnEh *SelectedColumn() const { return Column(m_selectedIndex); }
    // Rows (positions in the data set's current order, from 0) the user selected.
    QList<int> SelectedRows() const;
    void SelectRow(int position, bool selected = true);
    // Whether a cell editor is open.
    bool editorOpen() const { return !m_editor.isNull(); }
    // Number of whole rows the grid shows at once.
    int VisibleRowCount() const;

    bool CheckDataSet();
    void BuildColumns();
    // The width in pixels of a column that shows the given number of characters.
    int CharsToPixels(int chars) const;
    TColumnEh *FindColumn(const TField *field) const;
    void SetFooterSum(const TField *field);
    // The sum of a column over every record the data set shows (what its footer shows).
    double ColumnSum(const TColumnEh *column) const;

    QString GetLayoutText() const;
    void ApplyLayoutText(const QString &text);
    // True when a layout stored under the key was applied.
    bool LoadLayout(int key);
    virtual bool SaveLayout(int key);

    virtual void ExportToExcel();
    virtual void ExportToHtml();
    // The HTML page of the grid written to a file (what ExportToHtml writes after its save
    // dialog); raises Exception when the file cannot be written.
    void WriteHtml(const QString &fileName);
    // The spreadsheet of the grid written to a file (what ExportToExcel opens); raises
    // Exception when the file cannot be written.
    void WriteXlsx(const QString &fileName);

    // Menu handlers.
    void SortClick();
    virtual void PickColumnsClick();
    virtual void SaveLayoutClick();
    virtual void SaveToExcelClick();
    virtual void SaveToHtmlClick();
    void FilterClick();
    void BatchUpdateClick();
    // Pops the grid's menu up at the bottom-left corner of a button of the window.
    void PopupButtonClick(QWidget *sender);

    // Events of the old grid. OnKeyDown hears every key the grid gets (after the grid's own
    // handling); it may change the key.
    std::function<void(TqxDBGrid *sender, int &key, Qt::KeyboardModifiers shift)> OnKeyDown;
    std::function<void(TqxDBGrid *sender)> OnColEnter;
    std::function<void(TqxDBGrid *sender)> OnColExit;
    std::function<void(TqxDBGrid *sender, TColumnEh *column)> OnTitleClick;
    // Lets a window colour a cell: set the background and text colour of the option.
    std::function<void(TqxDBGrid *sender, int position, TColumnEh *column,
                       QStyleOptionViewItem &option)>
            OnDrawColumnCell;

    // IGridColumns, for the column chooser.
    int columnCount() const override { return int(m_columns.size()); }
    QString columnTitle(int column) const override;
    bool columnVisible(int column) const override;
    void setColumnVisible(int column, bool visible) override;

    // Replaces how files are opened with the desktop's default program (tests); returns
    // the previous opener. The opener returns false when nothing could open the file.
    using FileOpener = std::function<bool(const QString &fileName)>;
    static FileOpener SetFileOpener(FileOpener opener);
    // Replaces the save dialog of the HTML export (tests): returns the chosen file name or
    // an empty text for cancel.
    using SaveFileAsker = std::function<QString(QWidget *parent)>;
    static SaveFileAsker SetSaveFileAsker(SaveFileAsker asker);
    // Runs the grid's dialogs (sort, filter, columns, batch update) instead of exec()
    // (tests): returns the dialog's result. Returns the previous runner.
    using DialogRunner = std::function<int(QDialog &dialog)>;
    static DialogRunner SetDialogRunner(DialogRunner runner);
    // Where the last spreadsheet export was written.
    static QString LastExcelFile();

    // Paints a cell's colours into the option (the default leaves the grid's colours).
    virtual void DrawColumnCell(int position, TColumnEh *column, QStyleOptionViewItem &option);

protected:
    virtual void TitleClick(TColumnEh *column);
    virtual void KeyDown(int &key, Qt::KeyboardModifiers shift);
    virtual void ColEnter();
    virtual void ColExit();

    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void reset() override;

    // Writes the open cell editor's text into the field, and closes the editor if asked.
    void commitEditor(bool close);
    // Whether a cell of the column may be edited.
    bool canEditColumn(const TColumnEh *column) const;
    // Opens the cell editor when the options ask for it to be always shown.
    void showEditorIfWanted();
    // Moves the data set and the cell cursor; the editor is written first.
    void moveRecord(int distance);
    void moveToColumn(int column);
    // Puts the cell cursor on the data set's current record.
    void syncCursorFromDataSet();

private:
    friend class TColumnEh;
    friend class TqxGridModel;
    friend class TGridFooter;
    friend class TGridDelegate;
    void buildMenu();
    void rebindModel();
    void onDataSetChanged();
    void applyColumnToView(int index);
    void sortMarkerChanged(TColumnEh *column, TSortMarkerEh old);
    void applySortText();
    void footerDirty();
    void onSectionResized(int logical, int oldSize, int newSize);
    void onSectionMoved(int logical, int oldVisual, int newVisual);
    void onTitleClicked(int logical);
    void editorCreated(QWidget *editor);
    // Closes an editor whose text the field or the data set refused, without writing it.
    void editorRefused(QWidget *editor);
    void footerColumnChanged(const TColumnEh *column);
    // The data set and the grid's column follow the cell cursor the user moved.
    void followCurrentCell(const QModelIndex &current);
    // Puts the cell cursor back on the data set's current record and the selected column.
    void realignCursor();
    QItemSelectionModel::SelectionFlags cursorCommand() const;

    QPointer<TDataSource> m_dataSource;
    TDataSource *m_ownSource;
    TqxGridModel *m_model = nullptr;
    TGridHeader *m_header;
    TGridFooter *m_footer;
    TqxPopupMenu *m_popupMenu;
    QList<TColumnEh *> m_columns;
    QList<TColumnEh *> m_sortMarked;
    QPointer<QWidget> m_editor;
    TGridOptions m_options;
    TGridOptionsEh m_optionsEh;
    QColor m_footerColor;
    int m_tag = 0;
    int m_selectedIndex = 0;
    int m_footerRowCount = 0;
    bool m_readOnly = false;
    bool m_syncing = false;
    bool m_inGeometry = false;
    bool m_movingSection = false;
};

// The line grid of the document windows.
class TBillDBGrid : public TqxDBGrid
{
    Q_OBJECT
public:
    explicit TBillDBGrid(QWidget *parent = nullptr);

    void DrawColumnCell(int position, TColumnEh *column, QStyleOptionViewItem &option) override;

protected:
    void KeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void ColEnter() override;
    void ColExit() override;
    void mousePressEvent(QMouseEvent *event) override;
};

// Starting after the selected column, the index of the first column that is visible, not
// read-only and whose field can be modified; the column count when there is none.
int NextEditableColumn(const TqxDBGrid *grid);
