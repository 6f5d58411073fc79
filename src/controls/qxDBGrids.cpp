/*
 * Shows a data set's records in a table view and keeps the cell cursor and the data set's record
 * in step in both directions. TqxGridModel relays the dataset layer's TDataSetModel as one column
 * per grid column. TGridDelegate builds, loads and writes the cell editors, and TGridFooter paints
 * column sums under the cells. m_syncing stops a cursor move made to follow the data set from
 * moving it again, and the model's m_changing keeps the view's own row shuffles from reaching the
 * data set. Typed text is written through commitEditor before any record move, sort or rebind.
 * TBillDBGrid turns editing on only while an editable column is current and posts the record when
 * that column is left.
 */
#include "controls/qxDBGrids.h"

#include "controls/BatchUpdate.h"
#include "controls/Filter.h"
#include "controls/Sort.h"
#include "controls/qxCtrls.h"
#include "data/Dialogs.h"
#include "data/Operators.h"
#include "platform/core/Guard.h"
#include "platform/dataset/DataSetModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QItemEditorFactory>
#include <QMenu>
#include <QMetaProperty>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <cmath>

namespace {

// One runner is shared by every grid in the program. It is empty until SetDialogRunner installs
// one.
TqxDBGrid::DialogRunner &dialogRunner()
{
    static TqxDBGrid::DialogRunner runner;
    return runner;
}

// Every modal dialog the grid opens goes through here. When a runner is installed it returns the
// dialog's result in place of exec(), so code can answer the dialog instead of a user.
int runDialog(QDialog &dlg)
{
    return dialogRunner() ? dialogRunner()(dlg) : dlg.exec();
}

} // namespace

// True only for a field of kind Data that is not read-only, is not a blob and belongs to an open
// data set; a null field gives false. The grid's editing rule (canEditColumn), the batch update's
// field list, TBillDBGrid and NextEditableColumn all use this one test.
bool CanModifyField(const TField *field)
{
    return field && !field->ReadOnly() && field->FieldKind() == TFieldKind::Data
            && field->DataType() != TFieldType::Blob && field->DataSet()
            && field->DataSet()->Active();
}

// ------------------------------------------------------------------------------------------
// Cell painting and editors

class TGridDelegate : public QStyledItemDelegate
{
public:
    // The grid is the delegate's Qt parent, so the delegate is deleted with it; m_grid gives
    // access to the columns and is the target for error reports.
    explicit TGridDelegate(TqxDBGrid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    { }

    // Text and numbers are edited as text and converted by the field, as typed; dates and
    // check boxes keep Qt's editors.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // If looking up the column or building the editor raises, GuardedValue reports it once and
        // returns nullptr, so the cell stays closed and editorCreated is not called.
        QWidget *editor = GuardedValue<QWidget *>(m_grid, nullptr, [&]() -> QWidget * {
            const TColumnEh *column = m_grid->Column(index.column());
            const TField *f = column ? column->Field() : nullptr;
            if (!f || f->DataType() == TFieldType::DateTime
                || f->DataType() == TFieldType::Boolean)
                return QStyledItemDelegate::createEditor(parent, option, index);
            auto *edit = new QLineEdit(parent);
            edit->setFrame(false);
            edit->setAlignment(f->Alignment());
            // Only string fields with a positive size get a limit: a String field of size 10 stops
            // typing at the tenth character, while numbers and fields of size 0 leave the length
            // open.
            if (f->Size() > 0
                && (f->DataType() == TFieldType::String || f->DataType() == TFieldType::WideString))
                edit->setMaxLength(f->Size());
            // Typing puts the record into edit state at once, as in the data-aware controls:
            // whoever moves the data set then writes the text first (UpdateRecord). A data
            // set that refuses the edit gets nothing of what was typed.
            connect(edit, &QLineEdit::textEdited, m_grid, [grid = m_grid, edit] {
                // Guarded returns false when Edit raised. The editor is then closed and marked
                // refused, so the rejected keystrokes never reach the record.
                const bool editing = Guarded(grid, [grid] {
                    if (grid->DataSource())
                        grid->DataSource()->Edit();
                });
                if (!editing)
                    grid->editorRefused(edit);
            });
            return edit;
        });
        // The new editor becomes m_editor, the one editor that commitEditor, the data set's
        // updateData signal and fieldChanged refresh work through.
        if (editor)
            m_grid->editorCreated(editor);
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        Guarded(m_grid, [&] {
            if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
                // The loaded text is kept as the "original" property; writeEditor compares against
                // it to tell an untouched editor from one that was typed into.
                const QString text = index.data(Qt::EditRole).toString();
                edit->setText(text);
                edit->setProperty("original", text);
                return;
            }
            // Qt's own editors for dates and yes/no values load through their user property.
            QStyledItemDelegate::setEditorData(editor, index);
        });
    }

    // An untouched editor writes nothing. A value the field or the data set refuses is
    // reported once and the record keeps its value: the editor closes, so that the writes
    // the grid makes of it afterwards (for the key that follows, before the data set moves)
    // do not raise the same error again.
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        // writeCell lets a refusal raise rather than returning false, so Guarded sees it here,
        // reports it once, and editorRefused closes and marks the editor.
        if (!Guarded(m_grid, [&] { writeEditor(editor, model, index); }))
            m_grid->editorRefused(editor);
    }

protected:
    // Enter in a cell editor is the window's key (it moves to the next editable column): it
    // passes through to the grid, which writes the editor first, instead of closing the
    // editor later on its own.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Returning false skips the default delegate handling of Enter, which would commit and
        // close the editor itself; the key goes on to the editor and from there to the grid's key
        // handling.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // Column font colour first, then the grid's DrawColumnCell hook and the OnDrawColumnCell
        // handler may change the option for this view row. A handler that raises is reported and
        // the cell paints with what was already set.
        QStyledItemDelegate::initStyleOption(option, index);
        TColumnEh *column = m_grid->Column(index.column());
        if (!column)
            return;
        if (column->FontColor().isValid())
            option->palette.setColor(QPalette::Text, column->FontColor());
        Guarded(m_grid, [&] {
            m_grid->DrawColumnCell(index.row(), column, *option);
            if (m_grid->OnDrawColumnCell)
                m_grid->OnDrawColumnCell(m_grid, index.row(), column, *option);
        });
    }

private:
    void writeEditor(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
    {
        // Only a TqxGridModel is written; any other model gets nothing.
        auto *gridModel = qobject_cast<TqxGridModel *>(model);
        if (!gridModel)
            return;
        if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            // Text equal to the loaded one is not written. Because of this, committing the same
            // editor twice, once for a key and once before the record moves, writes each change
            // only once.
            if (edit->text() == edit->property("original").toString())
                return;
            // After a successful write the written text becomes the new original, so a later
            // commit of the same text does nothing; a cell that is not editable returns false and
            // leaves it unchanged.
            if (gridModel->writeCell(index, edit->text(), Qt::EditRole))
                edit->setProperty("original", edit->text());
            return;
        }
        // Qt's own editors (dates, yes/no) hold their value in their user property.
        QByteArray name = editor->metaObject()->userProperty().name();
        // An editor without a user property falls back to the value property the item editor
        // factory names for the cell's value type, using the delegate's own factory before Qt's
        // default.
        if (name.isEmpty()) {
            const QItemEditorFactory *factory = itemEditorFactory()
                    ? itemEditorFactory()
                    : QItemEditorFactory::defaultFactory();
            name = factory->valuePropertyName(index.data(Qt::EditRole).userType());
        }
        // When no property name can be found, nothing is written.
        if (!name.isEmpty())
            gridModel->writeCell(index, editor->property(name.constData()), Qt::EditRole);
    }

    TqxDBGrid *m_grid;
};

// The footer row under the cells: one cell per column, aligned with the titles and
// scrolled with them.
class TGridFooter : public QWidget
{
public:
    // A child of the grid placed by TqxDBGrid::updateGeometries; it stays hidden until a footer
    // row count above zero gives it a height. paint fills its whole rectangle, hence the opaque
    // attribute.
    explicit TGridFooter(TqxDBGrid *grid)
        : QWidget(grid)
        , m_grid(grid)
    {
        setObjectName(QStringLiteral("footer"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        hide();
    }

    // Text height plus 8 pixels per footer row: a 13-pixel font gives 21 pixels, and
    // updateGeometries multiplies it by the footer row count.
    int rowHeight() const { return fontMetrics().height() + 8; }
    // Marks every cached sum stale without recomputing. The cache is emptied at the next cellText,
    // so a burst of row changes costs one recalculation per column at the next paint.
    void setDirty()
    {
        m_dirty = true;
        update();
    }
    QString cellText(const TColumnEh *column)
    {
        const TDataSet *ds = m_grid->DataSet();
        // Only columns whose footer type is a sum, on an open data set, show a value; every other
        // footer cell stays blank.
        if (column->FooterValueType() != fvtSum || !ds || !ds->Active())
            return {};
        if (m_dirty) {
            m_sums.clear();
            m_dirty = false;
        }
        auto it = m_sums.find(column);
        if (it == m_sums.end()) {
            double sum = 0;
            try {
                // ColumnSum runs once per column; the result is cached by column pointer until the
                // cache is made dirty or forget drops that column.
                sum = m_grid->ColumnSum(column);
            } catch (const Exception &) {
                return {}; // a calculation that fails leaves the sum empty, as it does a cell
            }
            it = m_sums.insert(column, sum);
        }
        const TField *f = column->Field();
        if (!f)
            return {};
        // Integer fields show the sum rounded to a whole number before formatting: 12.5 becomes 13
        // and -2.5 becomes -3, since llround rounds halves away from zero.
        if (f->DataType() == TFieldType::Integer)
            return f->formatValue(QVariant(qint64(std::llround(*it))));
        return f->formatValue(QVariant(*it));
    }
    // Drops one column's cached sum so that only that column is recalculated; footerColumnChanged
    // calls it when a column's footer settings change.
    void forget(const TColumnEh *column) { m_sums.remove(column); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A sum or handler that raises during painting is reported rather than passed into Qt's
        // paint machinery.
        Guarded(m_grid, [this] { paint(); });
    }

private:
    void paint()
    {
        QPainter p(this);
        // An invalid FooterColor means the palette's base colour.
        const QColor background = m_grid->FooterColor().isValid() ? m_grid->FooterColor()
                                                                  : palette().base().color();
        p.fillRect(rect(), background);
        QHeaderView *header = m_grid->horizontalHeader();
        const QColor lines = palette().mid().color();
        // Sections are walked in visual order and mapped to logical ones, so each sum sits under
        // its title after a move. Hidden sections and those fully scrolled out of view are
        // skipped, and x follows horizontal scrolling through sectionViewportPosition.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (header->isSectionHidden(logical))
                continue;
            const int x = header->sectionViewportPosition(logical);
            const int w = header->sectionSize(logical);
            if (x + w < 0 || x > width())
                continue;
            const QRect cell(x, 0, w, height());
            TColumnEh *column = m_grid->Column(logical);
            const QString text = column ? cellText(column) : QString();
            if (!text.isEmpty()) {
                p.setPen(palette().text().color());
                // The text is right-aligned, 3 pixels in from the left edge and 4 from the right
                // edge.
                p.drawText(cell.adjusted(3, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
            }
            p.setPen(lines);
            // Each painted cell gets a right border line; the top border is drawn once after the
            // loop.
            p.drawLine(cell.topRight(), cell.bottomRight());
        }
        p.setPen(lines);
        p.drawLine(0, 0, width(), 0);
    }

    TqxDBGrid *m_grid;
    // Cached sums keyed by column pointer, valid only while m_dirty is false.
    QHash<const TColumnEh *, double> m_sums;
    bool m_dirty = true;
};

// ------------------------------------------------------------------------------------------
// TqxGridModel

TqxGridModel::TqxGridModel(TqxDBGrid *grid, TDataSource *source)
    : QAbstractTableModel(grid)
    , m_grid(grid)
    , m_source(std::make_unique<TDataSetModel>(source))
{
    // The source model is owned through m_source. Each relay below brackets the source's change
    // with m_changing, so currentChanged ignores the current-row moves the view makes while rows
    // come and go.
    TDataSetModel *src = m_source.get();
    // While rows come and go the view moves its current row by itself; that move must not
    // reach the data set, which is in the middle of the change and says where its cursor
    // ends up afterwards. These relays only count rows and map columns, which raises
    // nothing; the grid's own work on the data set's signals runs guarded (rebindModel).
    connect(src, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_changing = true;
        beginResetModel();
    });
    connect(src, &QAbstractItemModel::modelReset, this, [this] {
        // Field positions in the source can change on a reset, so the column map is rebuilt before
        // the view reads again, and the row indicator is cleared.
        remap();
        // m_rows is refreshed only after the source's change is complete. Between the begin and
        // end notifications the view still sees the old count, as QAbstractItemModel requires.
        m_rows = m_source->rowCount();
        m_indicatorRow = -1;
        endResetModel();
        m_changing = false;
    });
    connect(src, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) {
                m_changing = true;
                beginInsertRows({}, first, last);
            });
    connect(src, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int, int) {
        m_rows = m_source->rowCount();
        endInsertRows();
        m_changing = false;
    });
    connect(src, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                m_changing = true;
                beginRemoveRows({}, first, last);
            });
    connect(src, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int, int) {
        m_rows = m_source->rowCount();
        // An indicator beyond the new end is dropped: with 5 rows and the indicator on row 4,
        // removing the last two leaves 3 rows and no indicator.
        if (m_indicatorRow >= m_rows)
            m_indicatorRow = -1;
        endRemoveRows();
        m_changing = false;
    });
    connect(src, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                // Grid columns do not match source columns one to one, so a change is widened to
                // every grid column. Nothing is emitted when there are no columns or no rows.
                const int columns = columnCount();
                if (columns == 0 || m_rows == 0)
                    return;
                // The rows are clamped to the grid's count: a source range of 7 to 9 with 8 rows
                // gives 7 to 7.
                const int top = std::clamp(topLeft.row(), 0, m_rows - 1);
                const int bottom = std::clamp(bottomRight.row(), top, m_rows - 1);
                Q_EMIT dataChanged(index(top, 0), index(bottom, columns - 1));
            });
    // The initial map and row count, taken before the view first reads.
    remap();
    m_rows = m_source->rowCount();
}

TqxGridModel::~TqxGridModel() = default;

// For each grid column position, the source column of its field, or -1 when the source model does
// not show that field; cellData then reads such a column straight from the field.
void TqxGridModel::remap()
{
    m_sourceColumns.clear();
    for (const TColumnEh *c : m_grid->m_columns) {
        const TField *f = c->Field();
        m_sourceColumns << (f ? m_source->columnOf(f) : -1);
    }
}

// Must be paired with endColumns around any change to the grid's column list, so the view never
// reads a list of a different length than it was told.
void TqxGridModel::beginColumns()
{
    m_changing = true;
    beginResetModel();
}

// Rebuilds the map and row count and clears the indicator before ending the reset.
void TqxGridModel::endColumns()
{
    remap();
    m_rows = m_source->rowCount();
    m_indicatorRow = -1;
    endResetModel();
    m_changing = false;
}

// from and to are positions in the column list, moved as QList::move does.
void TqxGridModel::moveColumn(int from, int to)
{
    // A reset rather than a column move: the grid re-applies widths and hidden columns after
    // every reset, and moves are rare (a layout being applied, a title dragged).
    beginColumns();
    m_grid->m_columns.move(from, to);
    endColumns();
}

// Repaints one column over all rows; a column out of range, or an empty grid, is ignored.
void TqxGridModel::columnChanged(int column)
{
    if (m_rows > 0 && column >= 0 && column < columnCount())
        Q_EMIT dataChanged(index(0, column), index(m_rows - 1, column));
}

// Stores the new indicator row and repaints only the two row-header sections involved; -1 on
// either side means no row, and nothing is repainted for it.
void TqxGridModel::currentRowChanged(int oldRow, int newRow)
{
    m_indicatorRow = newRow;
    if (oldRow >= 0 && oldRow < m_rows)
        Q_EMIT headerDataChanged(Qt::Vertical, oldRow, oldRow);
    if (newRow >= 0 && newRow < m_rows)
        Q_EMIT headerDataChanged(Qt::Vertical, newRow, newRow);
}

// Returns an invalid index for a column out of range or one mapped to -1, which callers treat as a
// column the source does not show.
QModelIndex TqxGridModel::sourceIndex(int row, int column) const
{
    if (column < 0 || column >= m_sourceColumns.size() || m_sourceColumns[column] < 0)
        return {};
    return m_source->index(row, m_sourceColumns[column]);
}

int TqxGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : m_rows;
}

int TqxGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_grid->m_columns.size());
}

QVariant TqxGridModel::data(const QModelIndex &index, int role) const
{
    // Any error while reading shows as an empty cell after being reported.
    return GuardedValue(m_grid, QVariant(), [&] { return cellData(index, role); });
}

QVariant TqxGridModel::cellData(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= columnCount())
        return {};
    const TColumnEh *column = m_grid->m_columns[index.column()];
    // The column's font colour is answered before the source is asked, so it wins over any colour
    // the source model gives.
    if (role == Qt::ForegroundRole)
        return column->FontColor().isValid() ? QVariant(column->FontColor()) : QVariant();
    const QModelIndex src = sourceIndex(index.row(), index.column());
    if (src.isValid())
        return m_source->data(src, role);
    // A column whose field the data set's model does not show (a hidden field): read it.
    TDataSet *ds = m_grid->DataSet();
    TField *f = column->Field();
    // Direct reads need an open data set and a row inside its view; anything else is empty.
    if (!ds || !ds->Active() || !f || index.row() >= ds->rowCountInView())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(f->Alignment());
    // The field is read with the data set placed on this view row through ActiveRowScope.
    TDataSet::ActiveRowScope scope(ds, ds->viewRow(index.row()));
    try {
        // Display asks for the field's display text, edit for its raw value.
        return role == Qt::DisplayRole ? QVariant(f->DisplayText()) : f->AsVariant();
    } catch (const Exception &) {
        return {}; // a calculation that fails shows an empty cell, as in the data set's model
    }
}

QVariant TqxGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount())
            return {};
        const TColumnEh *column = m_grid->m_columns[section];
        if (role == Qt::DisplayRole)
            return column->TitleCaption();
        // UserRole gives the column's field name instead of its caption.
        if (role == Qt::UserRole)
            return column->FieldName();
        return {};
    }
    if (section < 0 || section >= m_rows)
        return {};
    // Only the indicator row shows the arrow character; every other row header is blank and
    // centred.
    if (role == Qt::DisplayRole)
        return section == m_indicatorRow ? QStringLiteral("\u25B6") : QString();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags TqxGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() >= columnCount())
        return Qt::NoItemFlags;
    const QModelIndex src = sourceIndex(index.row(), index.column());
    // Columns the source does not show are enabled and selectable but never editable. Edit and
    // check flags are then removed wherever the grid's editing rule refuses the column.
    Qt::ItemFlags flags
            = src.isValid() ? m_source->flags(src) : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TColumnEh *column = m_grid->m_columns[index.column()];
    if (!m_grid->canEditColumn(column))
        flags &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    // A yes/no value shows its tick; a click changes it only in a column made for that.
    if (!column->Checkboxes())
        flags &= ~Qt::ItemIsUserCheckable;
    return flags;
}

bool TqxGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // setData, used by Qt, turns any error into false after reporting it.
    return GuardedValue(m_grid, false, [&] { return writeCell(index, value, role); });
}

bool TqxGridModel::writeCell(const QModelIndex &index, const QVariant &value, int role)
{
    // The same flags the view sees decide whether a write is allowed. Unlike setData, errors from
    // the source's writeCell are let through, so the delegate can tell a refused value.
    if (!(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const QModelIndex src = sourceIndex(index.row(), index.column());
    return src.isValid() && m_source->writeCell(src, value, role);
}

// ------------------------------------------------------------------------------------------
// TqxDBGrid

TqxDBGrid::TqxDBGrid(QWidget *parent)
    : QTableView(parent)
    , m_ownSource(new TDataSource(this))
    , m_header(new TGridHeader(this))
    , m_footer(new TGridFooter(this))
    , m_popupMenu(new TqxPopupMenu(this))
{
    // The grid's own source means a grid never left without a source still builds a model;
    // setDataSource replaces it.
    m_dataSource = m_ownSource;
    m_options = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines
            | dgTabs | dgConfirmDelete | dgCancelOnExit;
    m_optionsEh = dghMultiSortMarking;

    setHorizontalHeader(m_header);
    setItemDelegate(new TGridDelegate(this));
    // Qt's edit triggers are off: editors are opened by showEditorIfWanted through edit().
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab is not used to move between cells, so it leaves the grid along the window's focus chain.
    setTabKeyNavigation(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height of text height plus 6 pixels; VisibleRowCount and the scroll step both rely
    // on it.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(14);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Row headers only show the indicator; clicking them selects nothing.
    verticalHeader()->setSectionsClickable(false);
    connect(m_header, &QHeaderView::sectionClicked, this, &TqxDBGrid::onTitleClicked);
    connect(m_header, &QHeaderView::sectionResized, this, &TqxDBGrid::onSectionResized);
    connect(m_header, &QHeaderView::sectionMoved, this, &TqxDBGrid::onSectionMoved);

    // The menu and options come before rebindModel, which needs the header configured before it
    // applies column widths.
    buildMenu();
    setOptions(m_options);
    rebindModel();
}

// The view lets go of the model first, while the columns the model reads still exist; the columns,
// owned by the grid, go last.
TqxDBGrid::~TqxDBGrid()
{
    // The model reads the columns while it is taken down.
    setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    qDeleteAll(m_columns);
}

// command wraps a member function in a Guarded call, so a failing command is reported once and the
// menu stays usable. All items are appended in order, with two separators.
void TqxDBGrid::buildMenu()
{
    m_popupMenu->setObjectName(QStringLiteral("PopupMenuQx"));
    // A command that fails says why once; a refused right has said so already (EAbort).
    auto command = [this](void (TqxDBGrid::*click)()) {
        return [this, click] { Guarded(this, [this, click] { (this->*click)(); }); };
    };
    AddMenuItem(m_popupMenu, QStringLiteral("排序"), false, command(&TqxDBGrid::SortClick));
    AddMenuItem(m_popupMenu, QStringLiteral("-"), false);
    AddMenuItem(m_popupMenu, QStringLiteral("列选择"), false,
                command(&TqxDBGrid::PickColumnsClick));
    AddMenuItem(m_popupMenu, QStringLiteral("保存表格样式"), false,
                command(&TqxDBGrid::SaveLayoutClick));
    AddMenuItem(m_popupMenu, QStringLiteral("-"), false);
    AddMenuItem(m_popupMenu, QStringLiteral("导出到Excel文档"), false,
                command(&TqxDBGrid::SaveToExcelClick));
    AddMenuItem(m_popupMenu, QStringLiteral("导出到Html网页文件"), false,
                command(&TqxDBGrid::SaveToHtmlClick));
}

// Setting the same source again does nothing; a different one, or null, rebuilds the model.
void TqxDBGrid::setDataSource(TDataSource *source)
{
    if (m_dataSource == source)
        return;
    m_dataSource = source;
    rebindModel();
}

// An open editor belongs to the old model, so it is written and closed before the switch. setModel
// gives the view a new selection model, and the old one and the old model are deleted only after
// the view has moved off them.
void TqxDBGrid::rebindModel()
{
    commitEditor(true);
    QItemSelectionModel *oldSelection = selectionModel();
    TqxGridModel *old = m_model;
    // Created once and owned by the application, this empty source serves every grid whose source
    // is null, so the model always has a source.
    static TDataSource *const noSource = new TDataSource(qApp);
    m_model = new TqxGridModel(this, m_dataSource ? m_dataSource.data() : noSource);
    setModel(m_model);
    delete oldSelection;
    delete old;
    // The data set's signals reach these from the middle of its own operations: an error
    // here is reported and stays here, never unwinding through the signal into the data set.
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { Guarded(this, [this] { onDataSetChanged(); }); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TqxDBGrid::footerDirty);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TqxDBGrid::footerDirty);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &TqxDBGrid::footerDirty);
    if (m_dataSource) {
        // The model is the receiver context of these connections, so they are cut when that model
        // is deleted at the next rebind.
        connect(m_dataSource, &TDataSource::scrolled, m_model,
                [this] { Guarded(this, [this] { syncCursorFromDataSet(); }); });
        // The data set asking its controls for their values: the editor is written but stays open.
        connect(m_dataSource, &TDataSource::updateData, m_model,
                [this] { Guarded(this, [this] { commitEditor(false); }); });
        connect(m_dataSource, &TDataSource::fieldChanged, m_model, [this] {
            Guarded(this, [this] {
                footerDirty();
                // A value set by code shows in an editor the user has not typed into.
                auto *edit = qobject_cast<QLineEdit *>(m_editor.data());
                // isModified is false until the user types after the last setText, so only
                // untouched editors are reloaded.
                if (edit && !edit->isModified() && currentIndex().isValid())
                    itemDelegate()->setEditorData(edit, currentIndex());
            });
        });
    }
    // Column widths, hidden columns and the cursor are applied at once for the new model.
    onDataSetChanged();
}

// Runs after each model reset, which drops the header's section sizes and hiding. m_movingSection
// stays true meanwhile so these resizes are not stored as user widths.
void TqxDBGrid::onDataSetChanged()
{
    m_movingSection = true;
    for (int i = 0; i < m_columns.size(); ++i)
        applyColumnToView(i);
    m_movingSection = false;
    footerDirty();
    updateGeometries();
    syncCursorFromDataSet();
}

void TqxDBGrid::setOptions(TGridOptions options)
{
    // dgColumnResize also decides whether titles can be dragged to move columns.
    m_options = options;
    m_header->setVisible(options & dgTitles);
    verticalHeader()->setVisible(options & dgIndicator);
    setShowGrid(options & (dgColLines | dgRowLines));
    m_header->setSectionResizeMode((options & dgColumnResize) ? QHeaderView::Interactive
                                                              : QHeaderView::Fixed);
    m_header->setSectionsMovable(options & dgColumnResize);
    setSelectionBehavior((options & dgRowSelect) ? SelectRows : SelectItems);
    setSelectionMode((options & dgMultiSelect) ? ExtendedSelection : SingleSelection);
    // Switching editing off while an editor is open writes what was typed and closes it.
    if (!(options & dgEditing) && editorOpen())
        commitEditor(true);
}

void TqxDBGrid::setReadOnly(bool readOnly)
{
    // Turning read-only on writes and closes any open editor; turning it off opens none.
    m_readOnly = readOnly;
    if (readOnly)
        commitEditor(true);
}

void TqxDBGrid::setFooterRowCount(int count)
{
    // Negative counts become 0, which hides the footer: -3 gives no footer row.
    m_footerRowCount = std::max(0, count);
    updateGeometries();
}

void TqxDBGrid::setFooterColor(const QColor &color)
{
    m_footerColor = color;
    m_footer->update();
}

// index is both the column's position in the list and the header's logical section. Only visible
// columns get their width, so a hidden column keeps the width it had. The previous m_movingSection
// is restored, so this works inside onDataSetChanged's loop.
void TqxDBGrid::applyColumnToView(int index)
{
    const TColumnEh *column = Column(index);
    if (!column || index >= m_header->count())
        return;
    const bool wasMoving = m_movingSection;
    m_movingSection = true; // resizes made here are not the user's
    m_header->setSectionHidden(index, !column->Visible());
    if (column->Visible())
        m_header->resizeSection(index, column->Width());
    m_movingSection = wasMoving;
    m_footer->update();
}

// Hiding a section reports a resize to 0; the visible and not-hidden checks keep that from
// overwriting the column's stored width.
void TqxDBGrid::onSectionResized(int logical, int, int newSize)
{
    if (m_movingSection)
        return;
    TColumnEh *column = Column(logical);
    if (column && column->Visible() && !m_header->isSectionHidden(logical))
        column->m_width = newSize;
    m_footer->update();
}

// Dragging a title from visual 2 to 0: the header's move is undone so visual and logical order
// stay equal, then the column at position 2 is given index 0 in the grid's list.
void TqxDBGrid::onSectionMoved(int, int oldVisual, int newVisual)
{
    if (m_movingSection)
        return;
    // The grid's column list is the display order: undo the header's own move and move the
    // column instead.
    m_movingSection = true;
    m_header->moveSection(newVisual, oldVisual);
    m_movingSection = false;
    Guarded(this, [&] {
        if (TColumnEh *column = Column(oldVisual))
            column->setIndex(newVisual);
    });
}

void TqxDBGrid::footerColumnChanged(const TColumnEh *column)
{
    m_footer->forget(column);
    m_footer->update();
}

// Out-of-range indexes are ignored. With no rows there is no cell to make current, so the column
// change and its ColExit and ColEnter happen here; otherwise the current index moves and
// followCurrentCell does them.
void TqxDBGrid::setSelectedIndex(int index)
{
    if (index < 0 || index >= m_columns.size())
        return;
    if (!model() || m_model->rowCount() == 0) {
        if (index != m_selectedIndex) {
            ColExit();
            m_selectedIndex = index;
            ColEnter();
        }
        return;
    }
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    setCurrentIndex(m_model->index(row, index));
}

// Row numbers from every selection range, sorted with duplicates removed: ranges 3 to 4 and 4 to 6
// give 3, 4, 5, 6.
QList<int> TqxDBGrid::SelectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QItemSelectionRange &range : selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows << r;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Adds or removes one whole row without touching other rows; out-of-range positions and a grid
// without columns are ignored.
void TqxDBGrid::SelectRow(int position, bool selected)
{
    if (position < 0 || position >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    const QItemSelection range(m_model->index(position, 0),
                               m_model->index(position, m_model->columnCount() - 1));
    selectionModel()->select(
            range, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

// Whole rows that fit in the viewport, never less than 1: a 200-pixel viewport with 19-pixel rows
// gives 10.
int TqxDBGrid::VisibleRowCount() const
{
    const int h = verticalHeader()->defaultSectionSize();
    return h > 0 ? std::max(1, viewport()->height() / h) : 1;
}

// ------------------------------------------------------------------------------------------
// Columns, footer

bool TqxDBGrid::CheckDataSet()
{
    // Stops at the first missing piece with its own message and false, so commands run only on an
    // open data set.
    if (!m_dataSource) {
        ShowInfo(QStringLiteral("系统错误: 没有为DBGrid指定DataSource对象,请与作者联系!"));
        return false;
    }
    if (!m_dataSource->DataSet()) {
        ShowInfo(QStringLiteral("系统错误: 没有为DBGrid.DataSource指定DataSet对象,请与作者联系!"));
        return false;
    }
    if (!m_dataSource->DataSet()->Active()) {
        ShowInfo(QStringLiteral("系统提示: 请先打开数据再操作!"));
        return false;
    }
    return true;
}

// Marks the footer's cached sums stale after any row change or field change.
void TqxDBGrid::footerDirty()
{
    m_footer->setDirty();
}

// The footer takes the bottom of the cell area: the table view lays its viewport out with
// no bottom margin, so the margin and the scroll range are set again after it.
void TqxDBGrid::updateGeometries()
{
    // setViewportMargins lays the view out again and calls back here; m_inGeometry stops that
    // second pass.
    if (m_inGeometry)
        return;
    m_inGeometry = true;
    QTableView::updateGeometries();
    const bool footer = m_footerRowCount > 0 && m_model;
    const int footerHeight = footer ? m_footer->rowHeight() * m_footerRowCount : 0;
    QMargins margins = viewportMargins();
    if (margins.bottom() != footerHeight) {
        margins.setBottom(footerHeight);
        setViewportMargins(margins);
    }
    const QRect vg = viewport()->geometry();
    if (footer) {
        // The footer sits just below the viewport, inside the bottom margin kept free for it.
        m_footer->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), footerHeight);
        m_footer->show();
        m_footer->raise();
    } else {
        m_footer->hide();
    }
    // The row header is placed again to match the viewport after the margin change.
    if (!verticalHeader()->isHidden())
        verticalHeader()->setGeometry(vg.left() - margins.left(), vg.top(), margins.left(),
                                      vg.height());
    QScrollBar *bar = verticalScrollBar();
    const int length = verticalHeader()->length();
    bar->setPageStep(vg.height());
    bar->setSingleStep(verticalHeader()->defaultSectionSize());
    // The scroll range is all rows minus the visible height: 50 rows of 19 pixels in a 300-pixel
    // viewport give a maximum of 650.
    bar->setRange(0, std::max(0, length - vg.height()));
    m_inGeometry = false;
}

// Horizontal scrolling repaints the footer so its sums follow their columns; vertical scrolling
// does not move it.
void TqxDBGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0)
        m_footer->update();
}

// ------------------------------------------------------------------------------------------
// Cursor, editing, keys

QItemSelectionModel::SelectionFlags TqxDBGrid::cursorCommand() const
{
    // With multi-select, moving the cursor leaves the selection alone. With row select, the
    // current row becomes the whole selection; otherwise the single current cell does.
    if (m_options & dgMultiSelect)
        return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect
            | ((m_options & dgRowSelect) ? QItemSelectionModel::Rows
                                         : QItemSelectionModel::NoUpdate);
}

// RecNo counts from 1, so record 5 is row 4. Without an open data set, with a record out of range,
// or with no columns, only the indicator is cleared.
void TqxDBGrid::syncCursorFromDataSet()
{
    TDataSet *ds = DataSet();
    if (m_syncing || !m_model || !selectionModel())
        return;
    const int row = ds && ds->Active() ? ds->RecNo() - 1 : -1;
    if (row < 0 || row >= m_model->rowCount() || m_columns.isEmpty()) {
        m_model->currentRowChanged(m_model->m_indicatorRow, -1);
        return;
    }
    const QModelIndex cur = currentIndex();
    // The cursor is already on the record: only the indicator is brought up to date.
    if (cur.isValid() && cur.row() == row) {
        if (m_model->m_indicatorRow != row)
            m_model->currentRowChanged(m_model->m_indicatorRow, row);
        return;
    }
    // The data set moved by itself: whatever the editor held was written by the data set's
    // own UpdateRecord before it moved, so the editor closes without writing again.
    if (QWidget *editor = m_editor)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    {
        const bool wasSyncing = std::exchange(m_syncing, true);
        const auto restore = qScopeGuard([this, wasSyncing] { m_syncing = wasSyncing; });
        // m_syncing keeps followCurrentCell from moving the data set back. The column stays the
        // selected one, clamped into range: -1 with three columns gives 0, and the earlier
        // empty-list check keeps the clamp's range valid.
        const int column = std::clamp(m_selectedIndex, 0, int(m_columns.size()) - 1);
        selectionModel()->setCurrentIndex(m_model->index(row, column), cursorCommand());
    }
    scrollTo(currentIndex());
}

void TqxDBGrid::realignCursor()
{
    // Used after a refused move: puts the cursor back on the data set's record, then back on the
    // grid's selected column.
    syncCursorFromDataSet();
    const QModelIndex cur = currentIndex();
    if (!cur.isValid() || cur.column() == m_selectedIndex || m_selectedIndex < 0
        || m_selectedIndex >= m_columns.size())
        return;
    const bool wasSyncing = std::exchange(m_syncing, true);
    const auto restore = qScopeGuard([this, wasSyncing] { m_syncing = wasSyncing; });
    selectionModel()->setCurrentIndex(m_model->index(cur.row(), m_selectedIndex),
                                      cursorCommand());
}

void TqxDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous); // writes and closes the editor it leaves
    // Current moves made while the model relays a source change are the view's own and are not
    // passed to the data set.
    if (!current.isValid() || m_model->m_changing)
        return;
    m_model->currentRowChanged(m_model->m_indicatorRow, current.row());
    // The data set may refuse to move (a record it cannot post, a handler that objects) and
    // the window may refuse to leave a column: the error is shown once and the cell cursor
    // goes back to the record and column the data set and the grid are still on.
    if (!Guarded(this, [&] { followCurrentCell(current); }))
        realignCursor();
}

// The data set is moved only when it is on another record and the move does not come from
// syncCursorFromDataSet; the scope guard clears m_syncing even when setRecNo raises.
void TqxDBGrid::followCurrentCell(const QModelIndex &current)
{
    TDataSet *ds = DataSet();
    if (!m_syncing && ds && ds->Active() && ds->RecNo() != current.row() + 1) {
        m_syncing = true;
        const auto restore = qScopeGuard([this] { m_syncing = false; });
        ds->setRecNo(current.row() + 1);
    }
    // ColExit runs while m_selectedIndex still names the column being left and ColEnter after it
    // names the new one. If ColExit raises, the index keeps the old column, which realignCursor
    // returns to.
    if (current.column() != m_selectedIndex) {
        ColExit();
        m_selectedIndex = current.column();
        ColEnter();
    }
    showEditorIfWanted();
}

// Called by the delegate for every editor it builds.
void TqxDBGrid::editorCreated(QWidget *editor)
{
    m_editor = editor;
}

// The view closes editors on its own too (rows removed, model reset); the grid must not
// write through an editor the view has let go.
void TqxDBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // An editor closed for a refused value is gone already; Qt, which was writing it when
    // the refusal came (leaving the cell, losing the focus), asks to close it once more.
    if (editor && editor->property("refused").toBool())
        return;
    // Only the grid's current editor is forgotten here; closing some other editor leaves m_editor
    // as it is.
    if (editor == m_editor)
        m_editor = nullptr;
    QTableView::closeEditor(editor, hint);
}

// An editor on a row about to be removed is dropped from m_editor before Qt closes it, so
// commitEditor never writes through it.
void TqxDBGrid::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && cur.row() >= start && cur.row() <= end)
        m_editor = nullptr;
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

void TqxDBGrid::reset()
{
    // A reset discards every editor, so m_editor is dropped before Qt does that.
    m_editor = nullptr;
    QTableView::reset();
}

// Only the grid's current editor can be refused. It is closed before being marked, because
// closeEditor ignores editors already marked refused.
void TqxDBGrid::editorRefused(QWidget *editor)
{
    if (!editor || editor != m_editor)
        return;
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    editor->setProperty("refused", true);
}

// commitData writes through the delegate's setModelData. A refusal there closes the editor
// already, so the second close happens only if the same editor is still current.
void TqxDBGrid::commitEditor(bool close)
{
    QWidget *editor = m_editor;
    if (!editor)
        return;
    commitData(editor);
    if (close && m_editor == editor)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Editing needs dgEditing, a grid and column not read-only, and a field CanModifyField accepts.
bool TqxDBGrid::canEditColumn(const TColumnEh *column) const
{
    return (m_options & dgEditing) && !m_readOnly && column && !column->ReadOnly()
            && CanModifyField(column->Field());
}

// Opens an editor on the current cell only with both dgEditing and dgAlwaysShowEditor set, no
// editor already open and a column that can be edited.
void TqxDBGrid::showEditorIfWanted()
{
    const QModelIndex cur = currentIndex();
    if (!(m_options & dgEditing) || !(m_options & dgAlwaysShowEditor) || !cur.isValid()
        || editorOpen() || state() == EditingState)
        return;
    if (canEditColumn(Column(cur.column())))
        edit(cur);
}

// Typed text is written before the move. syncCursorFromDataSet then takes the cursor to wherever
// MoveBy stopped, which may be short of the distance at either end.
void TqxDBGrid::moveRecord(int distance)
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || distance == 0)
        return;
    commitEditor(true);
    ds->MoveBy(distance);
    syncCursorFromDataSet();
}

// Moving to the current column, or out of range, does nothing. With no current cell the row comes
// from RecNo: RecNo 0 gives max(0, -1), row 0.
void TqxDBGrid::moveToColumn(int column)
{
    if (column < 0 || column >= m_columns.size() || column == m_selectedIndex)
        return;
    commitEditor(true);
    if (m_model->rowCount() == 0) {
        setSelectedIndex(column);
        return;
    }
    const QModelIndex cur = currentIndex();
    const int row = cur.isValid() ? cur.row() : std::max(0, DataSet() ? DataSet()->RecNo() - 1 : 0);
    selectionModel()->setCurrentIndex(m_model->index(row, column),
                                      (m_options & dgMultiSelect)
                                              ? QItemSelectionModel::NoUpdate
                                              : QItemSelectionModel::ClearAndSelect);
    scrollTo(currentIndex());
}

void TqxDBGrid::KeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // Left and Right skip hidden columns: with columns 0 to 4, column 3 hidden and column 2
    // current, Right goes to 4. At either end nothing moves.
    switch (key) {
    case Qt::Key_Left:
        for (int c = m_selectedIndex - 1; c >= 0; --c)
            if (m_columns[c]->Visible()) {
                moveToColumn(c);
                break;
            }
        break;
    case Qt::Key_Right:
        for (int c = m_selectedIndex + 1; c < m_columns.size(); ++c)
            if (m_columns[c]->Visible()) {
                moveToColumn(c);
                break;
            }
        break;
    case Qt::Key_Up:
        moveRecord(-1);
        break;
    case Qt::Key_Down:
        moveRecord(1);
        break;
    default:
        break;
    }
    // key is passed by reference: a handler that sets it to 0 makes keyPressEvent keep the key for
    // the grid.
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

// The event is accepted first, so a key whose work raised, leaving setAccepted unreached, is still
// the grid's.
void TqxDBGrid::keyPressEvent(QKeyEvent *event)
{
    // A key whose work failed (the data set refused to move) was the grid's all the same.
    event->accept();
    Guarded(this, [&] {
        // A key that reaches the grid while a cell editor is open has left the editor: what
        // was typed belongs to the record before anything moves.
        if (editorOpen())
            commitEditor(false);
        // The check uses the key as it came, so a handler that changes a navigation key still has
        // it kept.
        int key = event->key();
        const int original = key;
        KeyDown(key, event->modifiers());
        static const QList<int> used = {Qt::Key_Left, Qt::Key_Right,  Qt::Key_Up,
                                        Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown,
                                        Qt::Key_Home, Qt::Key_End};
        // Keys the grid has no use for go on to the window (Enter, F1, Esc).
        event->setAccepted(key == 0 || used.contains(original));
    });
}

void TqxDBGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu opens at the mouse, with or without a current cell.
    m_popupMenu->popup(event->globalPos());
    event->accept();
}

// Runs after the selected column has changed; TBillDBGrid adds its editing switch on top.
void TqxDBGrid::ColEnter()
{
    if (OnColEnter)
        OnColEnter(this);
}

// Runs before the selected column changes, so SelectedColumn is still the column being left.
void TqxDBGrid::ColExit()
{
    if (OnColExit)
        OnColExit(this);
}

// A hook for subclasses to change a cell's style; the base grid leaves cells as they are.
void TqxDBGrid::DrawColumnCell(int, TColumnEh *, QStyleOptionViewItem &) { }

// ------------------------------------------------------------------------------------------
// Sorting by the titles

void TqxDBGrid::onTitleClicked(int logical)
{
    // A handler or sort that raises is reported and the click ends there.
    Guarded(this, [&] {
        if (TColumnEh *column = Column(logical))
            TitleClick(column);
    });
}

// OnTitleClick runs for every title click, even on a closed data set or a column that is not a
// title button; only after that do the conditions below decide whether the marker cycles.
void TqxDBGrid::TitleClick(TColumnEh *column)
{
    if (OnTitleClick)
        OnTitleClick(this, column);
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || !column->TitleButton())
        return;
    // Each click cycles none, down, up, none; up becomes DESC in applySortText.
    switch (column->SortMarker()) {
    case smNoneEh:
        column->setSortMarker(smDownEh);
        break;
    case smDownEh:
        column->setSortMarker(smUpEh);
        break;
    case smUpEh:
        column->setSortMarker(smNoneEh);
        break;
    }
    applySortText();
}

// Called with the marker before the change. m_sortMarked keeps columns in the order they were
// marked, which is the sort priority.
void TqxDBGrid::sortMarkerChanged(TColumnEh *column, TSortMarkerEh old)
{
    if (column->SortMarker() == smNoneEh) {
        m_sortMarked.removeAll(column);
    } else if (old == smNoneEh) {
        // Without multi-sort the other columns are cleared through the field directly, so clearing
        // them does not call back into this method.
        if (!(m_optionsEh & dghMultiSortMarking)) {
            for (TColumnEh *other : std::as_const(m_sortMarked))
                other->m_sortMarker = smNoneEh;
            m_sortMarked.clear();
        }
        m_sortMarked << column;
    }
    m_header->viewport()->update();
    m_header->update();
}

// Columns A marked down and B marked up give "A, B DESC "; chop removes the final two characters
// of the last separator.
void TqxDBGrid::applySortText()
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    QString text;
    for (const TColumnEh *column : std::as_const(m_sortMarked)) {
        QStringList names;
        const TField *f = column->Field();
        // A lookup column sorts by the key it shows the name of.
        if (f && f->FieldKind() == TFieldKind::Lookup && !f->KeyFields().isEmpty())
            names = f->KeyFields().split(u';', Qt::SkipEmptyParts);
        else
            names << column->FieldName();
        for (const QString &name : std::as_const(names))
            text += name.trimmed()
                    + (column->SortMarker() == smUpEh ? QStringLiteral(" DESC , ")
                                                      : QStringLiteral(", "));
    }
    if (!text.isEmpty())
        text.chop(2);
    // Sorting reorders rows under an open editor, so its text is written and the editor closed
    // first.
    commitEditor(true);
    ds->setSort(text);
}

// ------------------------------------------------------------------------------------------
// Menu commands

void TqxDBGrid::SortClick()
{
    // The dialog starts from the current sort string; only an accepted dialog replaces it.
    if (!CheckDataSet())
        return;
    TDataSet *ds = DataSet();
    TSortFrm dlg(this);
    dlg.Init(ds, true);
    dlg.setSortString(ds->Sort());
    if (runDialog(dlg) == QDialog::Accepted)
        ds->setSort(dlg.SortString());
}

void TqxDBGrid::FilterClick()
{
    // An accepted dialog sets the filter and also turns filtering on.
    if (!CheckDataSet())
        return;
    TDataSet *ds = DataSet();
    TFilterFrm dlg(this);
    dlg.InitFrm(ds, false);
    if (runDialog(dlg) == QDialog::Accepted) {
        ds->setFilter(dlg.GetFilterStr());
        ds->setFiltered(true);
    }
}

void TqxDBGrid::PickColumnsClick()
{
    // A refused right raises and ends the command before the dialog opens.
    gOperator->CheckRight(Right::GridColumns);
    std::unique_ptr<TehVisibleFrm> dlg(TehVisibleFrm::CreateForGrid(this, this));
    runDialog(*dlg);
}

void TqxDBGrid::SaveLayoutClick()
{
    // The layout is saved under the grid's m_tag; the success message shows only when SaveLayout
    // returns true.
    gOperator->CheckRight(Right::GridLayoutSave);
    if (SaveLayout(m_tag))
        ShowInfo(QStringLiteral("列样式保存成功."));
}

void TqxDBGrid::PopupButtonClick(QWidget *sender)
{
    // The menu opens under the sender's bottom-left corner; a null sender opens nothing.
    if (!sender)
        return;
    m_popupMenu->popup(sender->mapToGlobal(QPoint(0, sender->height())));
}

// Offers only visible fields that can be changed, then for each selected record sets the chosen
// field to the typed value, posts it and calls BatchProc.
void TqxDBGrid::BatchUpdateClick()
{
    TDataSet *ds = DataSet();
    if (!m_dataSource || !ds) {
        ShowInfo(QStringLiteral("没有指定数据集DataSet, 操作被取消."));
        return;
    }
    if (!BatchProc) {
        ShowInfo(QStringLiteral("没有指定更新过程BatchProc, 操作被取消."));
        return;
    }
    TBatchUpdateFrm dlg(this);
    for (const TColumnEh *column : std::as_const(m_columns)) {
        const TField *f = column->Field();
        if (f && f->Visible() && CanModifyField(f))
            dlg.addItem(f->DisplayLabel(), f->FieldName());
    }
    if (runDialog(dlg) != QDialog::Accepted || dlg.ItemIndex() < 0)
        return;
    TField *field = ds->FieldByName(dlg.FieldName());
    const QString value = dlg.Value();
    // The data set can be closed while the dialog is open, so it is checked again after the
    // dialog.
    if (!ds->Active())
        return;
    commitEditor(true);
    // The selection is by position, and a changed value may move a record in a sorted data
    // set: take every selected record's bookmark before changing any.
    const QList<int> rows = SelectedRows();
    QList<TBookmark> marks;
    ds->DisableControls();
    // enable is declared before back, so back runs first, while controls are still disabled.
    const auto enable = qScopeGuard([ds] { ds->EnableControls(); });
    const TBookmark saved = ds->GetBookmark();
    // A refused value ends the walk with its error: the record it was on is cancelled and the
    // data set goes back to where it started. An error while going back is dropped, the first
    // one is what the user hears of.
    auto back = qScopeGuard([&] {
        try {
            if (ds->State() == TDataSetState::Edit)
                ds->Cancel();
            if (ds->BookmarkValid(saved))
                ds->GotoBookmark(saved);
        } catch (...) {
        }
    });
    // Rows are sorted ascending, so the first one past RecordCount ends the collection for all
    // that follow.
    for (int row : rows) {
        if (row >= ds->RecordCount())
            break;
        ds->setRecNo(row + 1);
        marks << ds->GetBookmark();
    }
    for (const TBookmark &mark : std::as_const(marks)) {
        // A record whose bookmark is no longer valid is skipped rather than ending the walk.
        if (!ds->BookmarkValid(mark))
            continue;
        ds->GotoBookmark(mark);
        ds->Edit();
        field->setAsVariant(QVariant(value));
        ds->Post();
        BatchProc();
    }
    // On success the guard is dismissed and the data set returns to where it started.
    back.dismiss();
    if (ds->BookmarkValid(saved))
        ds->GotoBookmark(saved);
}

// ------------------------------------------------------------------------------------------
// Dialogs

TqxDBGrid::DialogRunner TqxDBGrid::SetDialogRunner(DialogRunner runner)
{
    // The previous runner is returned so the caller can put it back; an empty runner makes dialogs
    // run with exec() again.
    DialogRunner previous = dialogRunner();
    dialogRunner() = std::move(runner);
    return previous;
}

// ------------------------------------------------------------------------------------------
// TBillDBGrid

TBillDBGrid::TBillDBGrid(QWidget *parent)
    : TqxDBGrid(parent)
{
    // Editing starts off and multi-select on; ColEnter turns editing on per column, and one footer
    // row is shown.
    setOptions((Options() & ~(dgEditing | dgAlwaysShowEditor)) | dgMultiSelect);
    setFooterRowCount(1);
}

void TBillDBGrid::ColEnter()
{
    // Editing is turned on only while the entered column's field can be modified.
    TqxDBGrid::ColEnter();
    const TColumnEh *column = SelectedColumn();
    if (column && CanModifyField(column->Field()))
        setOptions(Options() | dgEditing | dgAlwaysShowEditor);
}

void TBillDBGrid::ColExit()
{
    // SelectedColumn is still the column being left. A record in edit state has the editor's text
    // written, the record updated and then posted.
    TqxDBGrid::ColExit();
    const TColumnEh *column = SelectedColumn();
    TDataSet *ds = DataSet();
    if (column && !column->ReadOnly() && ds && DataSource()
        && DataSource()->State() == TDataSetState::Edit) {
        commitEditor(false);
        ds->UpdateRecord();
        ds->Post();
    }
    // Clearing dgEditing also makes setOptions write and close any editor still open.
    setOptions(Options() & ~(dgEditing | dgAlwaysShowEditor));
}

void TBillDBGrid::DrawColumnCell(int position, TColumnEh *column, QStyleOptionViewItem &option)
{
    // The selected cell in a focused grid keeps the normal selection highlight.
    if ((option.state & QStyle::State_Selected) && hasFocus())
        return;
    option.state &= ~QStyle::State_Selected;
    const bool readOnly = ReadOnly() || column->ReadOnly() || !CanModifyField(column->Field());
    const int recNo = position + 1;
    const QColor background
            = !readOnly ? VclColor(clWhite) : VclColor(recNo % 2 == 1 ? clCream : clMoneyGreen);
    option.backgroundBrush = background;
    if (column->FontColor().isValid())
        option.palette.setColor(QPalette::Text, column->FontColor());
}

void TBillDBGrid::KeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // Page and Home/End moves are done here; the base handler still runs afterwards for the arrow
    // keys and OnKeyDown.
    TDataSet *ds = DataSet();
    switch (key) {
    case Qt::Key_PageUp:
        // A page is VisibleRowCount records, so a viewport showing 10 rows moves 10 records.
        moveRecord(-VisibleRowCount());
        break;
    case Qt::Key_PageDown:
        moveRecord(VisibleRowCount());
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (ds && ds->Active()) {
            commitEditor(true);
            if (key == Qt::Key_Home)
                ds->First();
            else
                ds->Last();
            syncCursorFromDataSet();
        }
        break;
    default:
        break;
    }
    TqxDBGrid::KeyDown(key, shift);
}

void TBillDBGrid::mousePressEvent(QMouseEvent *event)
{
    // The first row selected before the click is the anchor of a shift-click.
    const QList<int> before = SelectedRows();
    const int first = before.isEmpty() ? -1 : before.first();
    TqxDBGrid::mousePressEvent(event);
    const QModelIndex clicked = indexAt(event->position().toPoint());
    // Shift-click with rows selected 3 and 8 and a click on row 5 adds rows 3 to 5 as whole rows;
    // Select adds to the selection, so row 8 stays selected.
    if (!(event->modifiers() & Qt::ShiftModifier) || first < 0 || !clicked.isValid())
        return;
    const int from = std::min(first, clicked.row());
    const int to = std::max(first, clicked.row());
    const int last = gridModel()->columnCount() - 1;
    if (last < 0)
        return;
    selectionModel()->select(
            QItemSelection(gridModel()->index(from, 0), gridModel()->index(to, last)),
            QItemSelectionModel::Select);
}

// ------------------------------------------------------------------------------------------

int NextEditableColumn(const TqxDBGrid *grid)
{
    // Returns columns.size() when no later column qualifies, which callers must treat as past the
    // last column. The grid's read-only switch and dgEditing are not part of this test.
    const auto &columns = grid->Columns();
    for (int i = grid->SelectedIndex() + 1; i < columns.size(); ++i) {
        const TColumnEh *c = columns[i];
        if (c->Visible() && !c->ReadOnly() && CanModifyField(c->Field()))
            return i;
    }
    return int(columns.size());
}
