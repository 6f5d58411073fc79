/*
 * Keeps each column's settings in step with the grid's model and view, paints the title row (one
 * or two title levels with sort markers), and holds the grid's operations on its column list:
 * building it from the data set's fields, finding a column by field, summing a column for the
 * footer, and writing and applying a layout text. Setters change the column first and then notify
 * the grid only when the column is in the grid's list (Index() >= 0). Column list changes are
 * always bracketed by the model's beginColumns() and endColumns(). BuildColumns and ClearColumns
 * commit any open editor and empty the sort-marked list before deleting columns.
 */
#include "controls/GridColumns.h"

#include "controls/GridLayoutStore.h"
#include "controls/qxDBGrids.h"

#include <QPainter>
#include <QRegularExpression>

namespace {

// "A|B": the upper title A and the lower title B; a caption without "|" has no upper title.
QString upperTitle(const QString &caption)
{
    // Only the first "|" splits: "A|B|C" has upper title "A" and lower title "B|C".
    const qsizetype bar = caption.indexOf(u'|');
    return bar < 0 ? QString() : caption.left(bar);
}

QString lowerTitle(const QString &caption)
{
    const qsizetype bar = caption.indexOf(u'|');
    return bar < 0 ? caption : caption.mid(bar + 1);
}

} // namespace

// ------------------------------------------------------------------------------------------
// TColumnEh

int TColumnEh::Index() const
{
    // A linear search of the grid's list; -1 when the column is not in it, which is why every
    // setter below checks for i >= 0.
    return int(m_grid->m_columns.indexOf(const_cast<TColumnEh *>(this)));
}

void TColumnEh::setIndex(int index)
{
    const int from = Index();
    // The target is clamped to the list, so with 5 columns setIndex(9) moves the column to 4.
    index = std::clamp(index, 0, int(m_grid->m_columns.size()) - 1);
    if (from < 0 || from == index)
        return;
    m_grid->m_model->moveColumn(from, index);
}

void TColumnEh::setFieldName(const QString &name)
{
    m_fieldName = name;
    const int i = Index();
    if (i >= 0) {
        // The model's mapping is redone before the column change is reported, and the footer is
        // marked dirty, since the column may now show another field.
        m_grid->m_model->remap();
        m_grid->m_model->columnChanged(i);
        m_grid->footerDirty();
    }
}

TField *TColumnEh::Field() const
{
    TDataSet *ds = m_grid->DataSet();
    // Looked up by name on each call, so it follows the data set's current fields; null without a
    // data set or without such a field.
    return ds ? ds->FindField(m_fieldName) : nullptr;
}

void TColumnEh::setTitleCaption(const QString &caption)
{
    m_caption = caption;
    const int i = Index();
    if (i >= 0) {
        // Only this section is reported changed; updateGeometries is still needed because adding
        // or removing a "|" can change levels() and so the header's height.
        Q_EMIT m_grid->m_model->headerDataChanged(Qt::Horizontal, i, i);
        m_grid->updateGeometries();
    }
}

void TColumnEh::setSortMarker(TSortMarkerEh marker)
{
    // An unchanged marker notifies nothing; otherwise the grid gets the old marker so it can
    // update its list of sort-marked columns.
    if (m_sortMarker == marker)
        return;
    const TSortMarkerEh old = m_sortMarker;
    m_sortMarker = marker;
    m_grid->sortMarkerChanged(this, old);
}

void TColumnEh::setWidth(int width)
{
    // Negative widths become 0.
    m_width = std::max(0, width);
    const int i = Index();
    if (i >= 0)
        m_grid->applyColumnToView(i);
}

void TColumnEh::setVisible(bool visible)
{
    m_visible = visible;
    const int i = Index();
    if (i >= 0) {
        m_grid->applyColumnToView(i);
        m_grid->updateGeometries(); // the title row may gain or lose its second line
    }
}

void TColumnEh::setFontColor(const QColor &color)
{
    m_fontColor = color;
    const int i = Index();
    if (i >= 0)
        m_grid->m_model->columnChanged(i);
}

void TColumnEh::setFooterValueType(TFooterValueType type)
{
    m_footerType = type;
    // Reported to the grid even when the column is not in its list, unlike the other setters.
    m_grid->footerColumnChanged(this);
}

// ------------------------------------------------------------------------------------------
// TGridHeader

TGridHeader::TGridHeader(TqxDBGrid *grid)
    : QHeaderView(Qt::Horizontal, grid)
    , m_grid(grid)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

int TGridHeader::levels() const
{
    for (const TColumnEh *c : m_grid->Columns())
        if (c->Visible() && c->TitleCaption().contains(u'|'))
            return 2;
    return 1;
}

QSize TGridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // Each level is the font height plus 8: a 16 px font gives 24 px, or 48 px with two levels.
    size.setHeight((fontMetrics().height() + 8) * levels());
    return size;
}

void TGridHeader::paintCell(QPainter *painter, const QRect &rect, int logicalIndex,
                            const QString &text, bool withMarker) const
{
    QStyleOptionHeader opt;
    // CE_HeaderSection draws only the section's background; the text is drawn below, and the
    // style's own sort indicator is turned off so that only the grid's marker shows.
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.text = text;
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle;
    opt.sortIndicator = QStyleOptionHeader::None;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    QRect textRect = rect.adjusted(2, 0, -2, 0);
    const TColumnEh *column = m_grid->Column(logicalIndex);
    if (withMarker && column && column->SortMarker() != smNoneEh) {
        // The marker: a small triangle (up for ascending), and the column's place in the
        // sort order when several columns are marked.
        const int size = 7;
        // The marker box is 7 px wide and 5 px high, 4 px in from the section's right edge.
        QRect mark(rect.right() - size - 4, rect.center().y() - size / 2, size, size / 2 + 2);
        QPolygon tri;
        if (column->SortMarker() == smDownEh)
            tri << QPoint(mark.left(), mark.bottom()) << QPoint(mark.right(), mark.bottom())
                << QPoint(mark.center().x(), mark.top());
        else
            tri << QPoint(mark.left(), mark.top()) << QPoint(mark.right(), mark.top())
                << QPoint(mark.center().x(), mark.bottom());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().text());
        painter->drawPolygon(tri);
        const auto &marked = m_grid->SortMarkedColumns();
        // The 1-based place of this column in SortMarkedColumns is drawn in 10 px to the left of
        // the triangle, and the title text then stops before that number.
        if (marked.size() > 1) {
            QFont small = painter->font();
            small.setPointSizeF(std::max(5.0, small.pointSizeF() * 0.7));
            painter->setFont(small);
            painter->setPen(palette().text().color());
            const QRect number(mark.left() - 10, rect.top(), 10, rect.height());
            painter->drawText(number, Qt::AlignRight | Qt::AlignVCenter,
                              QString::number(marked.indexOf(column) + 1));
            textRect.setRight(number.left() - 1);
        } else {
            textRect.setRight(mark.left() - 2);
        }
        painter->restore();
    }
    painter->save();
    painter->setPen(palette().buttonText().color());
    painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                      fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();
}

void TGridHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    const TColumnEh *column = m_grid->Column(logical);
    // Sections without a column or with an empty rectangle paint nothing.
    if (!column || !rect.isValid())
        return;
    const QString caption = column->TitleCaption();
    // With one level, or a caption without "|", the caption fills the whole section height.
    if (levels() == 1 || !caption.contains(u'|')) {
        paintCell(painter, rect, logical, caption, true);
        return;
    }
    // The upper title gets half the height and the lower title the rest: 49 px gives 24 and 25.
    const int half = rect.height() / 2;
    // The upper title spans the neighbouring shown columns that have the same one.
    const QString upper = upperTitle(caption);
    // The run is extended in visual order over shown neighbours only, skipping hidden sections,
    // and stops at the first shown neighbour whose upper title differs or that has no "|".
    const int visual = visualIndex(logical);
    int first = visual, last = visual;
    auto sameUpper = [&](int v) {
        const TColumnEh *c = m_grid->Column(logicalIndex(v));
        return c && c->TitleCaption().contains(u'|') && upperTitle(c->TitleCaption()) == upper;
    };
    auto prevShown = [&](int v) {
        do
            --v;
        while (v >= 0 && isSectionHidden(logicalIndex(v)));
        return v;
    };
    auto nextShown = [&](int v) {
        do
            ++v;
        while (v < count() && isSectionHidden(logicalIndex(v)));
        return v;
    };
    for (int v = prevShown(first); v >= 0 && sameUpper(v); v = prevShown(v))
        first = v;
    for (int v = nextShown(last); v < count() && sameUpper(v); v = nextShown(v))
        last = v;
    // Sections at 0 (width 60) and 60 (width 80) sharing "A" give an upper cell from 0 to 140;
    // every section of the run draws that whole shared cell.
    const int left = sectionViewportPosition(logicalIndex(first));
    const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    // The shared upper cell carries no sort marker; the lower cell of this column does.
    paintCell(painter, QRect(left, rect.top(), right - left, half), logical, upper, false);
    paintCell(painter, QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half),
              logical, lowerTitle(caption), true);
}

// ------------------------------------------------------------------------------------------
// The grid's column list

TColumnEh *TqxDBGrid::Column(int index) const
{
    // Out-of-range indexes give null rather than failing.
    return index >= 0 && index < m_columns.size() ? m_columns[index] : nullptr;
}

TColumnEh *TqxDBGrid::AddColumn(const QString &fieldName)
{
    m_model->beginColumns();
    auto *column = new TColumnEh(this, fieldName);
    m_columns << column;
    m_model->endColumns();
    return column;
}

void TqxDBGrid::ClearColumns()
{
    // The editor is committed and the sort-marked list is emptied before the columns are deleted,
    // so neither is left pointing at a deleted column.
    commitEditor(true);
    m_model->beginColumns();
    m_sortMarked.clear();
    qDeleteAll(m_columns);
    m_columns.clear();
    m_model->endColumns();
}

QString TqxDBGrid::columnTitle(int column) const
{
    const TColumnEh *c = Column(column);
    return c ? c->TitleCaption() : QString();
}

bool TqxDBGrid::columnVisible(int column) const
{
    const TColumnEh *c = Column(column);
    return c && c->Visible();
}

void TqxDBGrid::setColumnVisible(int column, bool visible)
{
    if (TColumnEh *c = Column(column))
        c->setVisible(visible);
}

int TqxDBGrid::CharsToPixels(int chars) const
{
    // A field's display width counts characters, as its size does; a column is as wide as
    // that many digits of the grid's font, plus the cell's margins.
    return chars * fontMetrics().horizontalAdvance(QLatin1Char('0')) + 8;
}

void TqxDBGrid::BuildColumns()
{
    commitEditor(true);
    m_model->beginColumns();
    m_sortMarked.clear();
    qDeleteAll(m_columns);
    m_columns.clear();
    if (TDataSet *ds = DataSet()) {
        for (TField *f : ds->Fields()) {
            // Hidden fields get no column, and calculated fields get no title button.
            if (!f->Visible())
                continue;
            auto *column = new TColumnEh(this, f->FieldName());
            column->m_caption = f->DisplayLabel();
            column->m_width = CharsToPixels(f->DisplayWidth());
            column->m_titleButton = f->FieldKind() != TFieldKind::Calculated;
            column->m_checkboxes = false;
            m_columns << column;
        }
    }
    m_model->endColumns();
    // A selected column index beyond the new list falls back to 0.
    if (m_selectedIndex >= m_columns.size())
        m_selectedIndex = 0;
}

TColumnEh *TqxDBGrid::FindColumn(const TField *field) const
{
    if (!field)
        return nullptr;
    // Searching from the end means that when several columns show the same field, the last one is
    // returned; names match without regard to case.
    for (auto it = m_columns.crbegin(); it != m_columns.crend(); ++it)
        if ((*it)->FieldName().compare(field->FieldName(), Qt::CaseInsensitive) == 0)
            return *it;
    return nullptr;
}

void TqxDBGrid::SetFooterSum(const TField *field)
{
    TColumnEh *column = FindColumn(field);
    if (!column)
        return;
    // A footer row is added when there is none, so the sum has a place to show.
    if (m_footerRowCount == 0)
        setFooterRowCount(1);
    column->setFooterValueType(fvtSum);
}

double TqxDBGrid::ColumnSum(const TColumnEh *column) const
{
    TDataSet *ds = DataSet();
    const TField *f = column ? column->Field() : nullptr;
    // 0 without an open data set or a field for the column.
    if (!ds || !ds->Active() || !f)
        return 0;
    double sum = 0;
    const int n = ds->rowCountInView();
    for (int p = 0; p < n; ++p) {
        // Only the rows the data set shows are summed, each read through an ActiveRowScope on its
        // view row; null values add nothing.
        TDataSet::ActiveRowScope scope(ds, ds->viewRow(p));
        if (!f->IsNull())
            sum += f->AsFloat();
    }
    return sum;
}

// ------------------------------------------------------------------------------------------
// Layout

QString TqxDBGrid::GetLayoutText() const
{
    // One line per column with the visibility and width run together: "Qty=True80\r\n".
    QString text;
    for (const TColumnEh *column : m_columns)
        text += column->FieldName() + u'='
                + (column->Visible() ? QStringLiteral("True") : QStringLiteral("False"))
                + QString::number(column->Width()) + QStringLiteral("\r\n");
    return text;
}

void TqxDBGrid::ApplyLayoutText(const QString &text)
{
    // Columns are always rebuilt from the fields first, so an empty text leaves the field-based
    // defaults.
    BuildColumns();
    if (text.isEmpty())
        return;
    // Lines of name=value; a name is found without regard to case, the first line wins.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A text ending in a line break would otherwise yield a last, empty line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<QPair<QString, QString>> pairs;
    for (const QString &line : std::as_const(lines)) {
        const qsizetype eq = line.indexOf(u'=');
        // A line without "=" gets an empty value, which the loop below skips.
        pairs.append(eq < 0 ? qMakePair(line, QString())
                            : qMakePair(line.left(eq), line.mid(eq + 1)));
    }
    auto valueOf = [&pairs](const QString &name) {
        for (const auto &p : std::as_const(pairs))
            if (p.first.compare(name, Qt::CaseInsensitive) == 0)
                return p.second;
        return QString();
    };
    // A malformed text is applied as far as it goes, without a message.
    for (TColumnEh *column : std::as_const(m_columns)) {
        QString value = valueOf(column->FieldName());
        if (value.isEmpty())
            continue;
        // "True80" makes the column visible; with both words removed, "80" is left as the width.
        column->setVisible(value.contains(QStringLiteral("True")));
        value.remove(QStringLiteral("True"), Qt::CaseInsensitive);
        value.remove(QStringLiteral("False"), Qt::CaseInsensitive);
        bool ok = false;
        const int width = value.trimmed().toInt(&ok);
        // A value whose remainder is not a number ends the whole apply: later columns keep their
        // defaults and the reordering below does not happen.
        if (!ok)
            return;
        column->setWidth(width);
    }
    // Order: the named columns in the order of their lines, counted among the lines that
    // name a column of the grid, so that a field the data set no longer has leaves no gap;
    // fields added since the layout was stored follow in field order.
    QList<TColumnEh *> named;
    for (const auto &p : std::as_const(pairs)) {
        TColumnEh *found = nullptr;
        for (TColumnEh *column : std::as_const(m_columns))
            if (column->FieldName().compare(p.first, Qt::CaseInsensitive) == 0)
                found = column;
        // A field named on several lines takes its place from its first line.
        if (found && !named.contains(found))
            named << found;
    }
    if (named.isEmpty())
        return;
    m_model->beginColumns();
    // Columns A, B, C with lines for C and A become C, A, B.
    for (int i = 0; i < named.size(); ++i)
        m_columns.move(m_columns.indexOf(named[i]), i);
    m_model->endColumns();
}

bool TqxDBGrid::LoadLayout(int key)
{
    // The columns are rebuilt even when nothing is stored; the result only tells whether a stored
    // layout was found.
    const QString text = loadGridLayout(key);
    ApplyLayoutText(text);
    return !text.isEmpty();
}

bool TqxDBGrid::SaveLayout(int key)
{
    return saveGridLayout(key, GetLayoutText());
}
