/*
 * Holds the report template under edit and sends every edit through a QUndoStack of whole-template
 * snapshots. Each editing method copies m_template, changes the copy and hands it to push. push
 * wraps the old and new template in a TSnapshotCommand, and the stack runs its redo at once, which
 * calls applySnapshot to install the copy and emit changed with flags naming which parts may
 * differ. Undo installs the stored before-copy the same way. Consecutive nudges of the same items
 * merge into one command, and the stack's clean state is relayed as modifiedChanged.
 */
#include "platform/report/designer/DesignDocument.h"

#include <QUndoCommand>
#include <algorithm>

namespace {

// Merge id shared by every nudge command; other commands use -1, which QUndoStack never merges.
enum MergeId { NudgeMerge = 1 };

// One undo step: the full template before and after an edit, plus the change flags to report when
// either one is installed.
class TSnapshotCommand : public QUndoCommand
{
public:
    TSnapshotCommand(TDesignDocument *doc, TReportTemplate before, TReportTemplate after,
                     TDesignDocument::Changes changes, const QString &text, int mergeId,
                     QList<TItemRef> mergeRefs)
        : QUndoCommand(text)
        , m_doc(doc)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_changes(changes)
        , m_mergeId(mergeId)
        , m_mergeRefs(std::move(mergeRefs))
    { }

    // QUndoStack::push calls redo once straight away, so this is also how an edit first takes
    // effect.
    void redo() override { m_doc->applySnapshot(m_after, m_changes); }
    void undo() override { m_doc->applySnapshot(m_before, m_changes); }
    int id() const override { return m_mergeId; }

    // QUndoStack offers a new command here only when its id equals this one's, that is, both are
    // nudges. The merged command keeps its own before-template and takes the newer after-template,
    // so one undo goes back past the whole run; e.g. three left nudges of 0.5 mm become one step
    // of 1.5 mm.
    bool mergeWith(const QUndoCommand *other) override
    {
        // Only commands of this class carry a merge id, so the cast is safe.
        const auto *next = static_cast<const TSnapshotCommand *>(other);
        // Nudges of a different set of items stay separate steps.
        if (next->m_mergeRefs != m_mergeRefs)
            return false;
        m_after = next->m_after;
        // Flags are joined so that undo reports every kind of change the merged steps made.
        m_changes |= next->m_changes;
        return true;
    }

private:
    TDesignDocument *m_doc;
    TReportTemplate m_before;
    TReportTemplate m_after;
    TDesignDocument::Changes m_changes;
    int m_mergeId;
    // Sorted references of the moved items; two nudges merge only when these lists are equal.
    QList<TItemRef> m_mergeRefs;
};

} // namespace

TDesignDocument::TDesignDocument(QObject *parent)
    : QObject(parent)
{
    // Relays the stack's clean state inverted: a clean stack means the template matches what was
    // last saved.
    connect(&m_stack, &QUndoStack::cleanChanged, this,
            [this](bool clean) { emit modifiedChanged(!clean); });
}

void TDesignDocument::setTemplate(const TReportTemplate &t)
{
    // Clearing first means no command can later restore a snapshot of the previous template; a
    // cleared stack counts as clean.
    m_stack.clear();
    m_template = t;
    // All flags, since every part of the template may differ; no undo step is recorded.
    emit changed(ItemsChanged | BandsChanged | PageChanged);
}

bool TDesignDocument::isValid(const TItemRef &ref) const
{
    // True only when both positions fall inside the current template; a default TItemRef of (-1,
    // -1) is never valid.
    return ref.band >= 0 && ref.band < m_template.bands.size() && ref.index >= 0
            && ref.index < m_template.bands.at(ref.band).items.size();
}

const TReportItem &TDesignDocument::item(const TItemRef &ref) const
{
    // No bounds check beyond QList::at, so callers pass references that isValid accepts.
    return m_template.bands.at(ref.band).items.at(ref.index);
}

QList<TItemRef> TDesignDocument::validRefs(const QList<TItemRef> &refs) const
{
    // Keeps the first occurrence of each valid reference in the caller's order and drops invalid
    // ones and repeats.
    QList<TItemRef> out;
    for (const TItemRef &r : refs)
        if (isValid(r) && !out.contains(r))
            out.append(r);
    return out;
}

void TDesignDocument::applySnapshot(const TReportTemplate &t, Changes changes)
{
    // The whole template is replaced, so views must rebuild from it; changes only says which parts
    // may differ.
    m_template = t;
    emit changed(changes);
}

void TDesignDocument::push(const TReportTemplate &after, Changes changes, const QString &text,
                           int mergeId, const QList<TItemRef> &mergeRefs)
{
    // The stack owns the command and calls its redo during push, so m_template is replaced and
    // changed is emitted before this returns.
    m_stack.push(new TSnapshotCommand(this, m_template, after, changes, text, mergeId, mergeRefs));
}

QList<TItemRef> TDesignDocument::addItems(const QList<std::pair<int, TReportItem>> &items)
{
    TReportTemplate t = m_template;
    QList<TItemRef> added;
    for (const auto &[band, value] : items) {
        // An out-of-range band drops only that entry; the others are still added.
        if (band < 0 || band >= t.bands.size())
            continue;
        auto &list = t.bands[band].items;
        // The new reference is the band's size before the append, so two items added to one band
        // get consecutive indices.
        added.append({band, int(list.size())});
        list.append(value);
    }
    if (!added.isEmpty())
        push(t, ItemsChanged, added.size() == 1 ? tr("添加") : tr("粘贴"));
    return added;
}

void TDesignDocument::removeItems(const QList<TItemRef> &refs)
{
    QList<TItemRef> valid = validRefs(refs);
    if (valid.isEmpty())
        return;
    // From the back, so that the positions still to remove stay where they were.
    std::sort(valid.begin(), valid.end(), std::greater<>());
    TReportTemplate t = m_template;
    for (const TItemRef &r : valid)
        t.bands[r.band].items.removeAt(r.index);
    push(t, ItemsChanged, tr("删除"));
}

void TDesignDocument::moveItems(const QList<TItemRef> &refs, QPointF deltaMm, bool nudge)
{
    const QList<TItemRef> valid = validRefs(refs);
    // A zero delta would record an undo step that changes nothing.
    if (valid.isEmpty() || deltaMm.isNull())
        return;
    TReportTemplate t = m_template;
    for (const TItemRef &r : valid)
        t.bands[r.band].items[r.index].geometry.translate(deltaMm);
    QList<TItemRef> key = valid;
    // Sorted so that the same items chosen in another order still merge with the previous nudge.
    std::sort(key.begin(), key.end());
    // Only nudges get a merge id, so a mouse drag always stands as its own step.
    push(t, ItemsChanged, tr("移动"), nudge ? NudgeMerge : -1, key);
}

void TDesignDocument::setGeometries(const QList<TItemRef> &refs, const QList<QRectF> &geometries)
{
    TReportTemplate t = m_template;
    bool any = false;
    // Pairs refs and geometries by position and stops at the shorter list.
    for (qsizetype i = 0; i < refs.size() && i < geometries.size(); ++i) {
        if (!isValid(refs[i]))
            continue;
        QRectF &g = t.bands[refs[i].band].items[refs[i].index].geometry;
        // Only real changes count, so a call that changes nothing records no step.
        if (g != geometries[i]) {
            g = geometries[i];
            any = true;
        }
    }
    if (any)
        push(t, ItemsChanged, tr("调整大小"));
}

void TDesignDocument::setItem(const TItemRef &ref, const TReportItem &value)
{
    setItems({ref}, {value});
}

void TDesignDocument::setItems(const QList<TItemRef> &refs, const QList<TReportItem> &values)
{
    TReportTemplate t = m_template;
    bool any = false;
    // Any valid reference counts as a change, even when its new value equals the old one.
    for (qsizetype i = 0; i < refs.size() && i < values.size(); ++i) {
        if (!isValid(refs[i]))
            continue;
        t.bands[refs[i].band].items[refs[i].index] = values[i];
        any = true;
    }
    if (any)
        push(t, ItemsChanged, tr("修改属性"));
}

void TDesignDocument::alignLeft(const QList<TItemRef> &refs)
{
    const QList<TItemRef> valid = validRefs(refs);
    if (valid.size() < 2)
        return;
    // The target is the smallest left edge among the items; e.g. lefts of 10, 4 and 7 mm all move
    // to 4 mm, each item keeping its width.
    double left = item(valid.first()).geometry.left();
    for (const TItemRef &r : valid)
        left = std::min(left, item(r).geometry.left());
    QList<QRectF> g;
    for (const TItemRef &r : valid)
        g.append(item(r).geometry.translated(left - item(r).geometry.left(), 0));
    setGeometries(valid, g);
}

void TDesignDocument::alignTop(const QList<TItemRef> &refs)
{
    const QList<TItemRef> valid = validRefs(refs);
    if (valid.size() < 2)
        return;
    double top = item(valid.first()).geometry.top();
    for (const TItemRef &r : valid)
        top = std::min(top, item(r).geometry.top());
    QList<QRectF> g;
    for (const TItemRef &r : valid)
        g.append(item(r).geometry.translated(0, top - item(r).geometry.top()));
    setGeometries(valid, g);
}

void TDesignDocument::sameWidth(const QList<TItemRef> &refs)
{
    const QList<TItemRef> valid = validRefs(refs);
    if (valid.size() < 2)
        return;
    // The first valid reference in the caller's order sets the width; setWidth keeps each left
    // edge and moves the right one.
    const double w = item(valid.first()).geometry.width();
    QList<QRectF> g;
    for (const TItemRef &r : valid) {
        QRectF rect = item(r).geometry;
        rect.setWidth(w);
        g.append(rect);
    }
    setGeometries(valid, g);
}

void TDesignDocument::sameHeight(const QList<TItemRef> &refs)
{
    const QList<TItemRef> valid = validRefs(refs);
    if (valid.size() < 2)
        return;
    const double h = item(valid.first()).geometry.height();
    QList<QRectF> g;
    for (const TItemRef &r : valid) {
        QRectF rect = item(r).geometry;
        rect.setHeight(h);
        g.append(rect);
    }
    setGeometries(valid, g);
}

int TDesignDocument::addBand(const TReportBand &band, int at)
{
    TReportTemplate t = m_template;
    // Any position outside 0..size appends; e.g. with three bands, both -1 and 7 give 3.
    if (at < 0 || at > t.bands.size())
        at = int(t.bands.size());
    t.bands.insert(at, band);
    // ItemsChanged is included because item references name bands by position, and the bands after
    // the insertion shift.
    push(t, BandsChanged | ItemsChanged, tr("添加区域"));
    return at;
}

void TDesignDocument::removeBand(int index)
{
    if (index < 0 || index >= m_template.bands.size())
        return;
    TReportTemplate t = m_template;
    t.bands.removeAt(index);
    push(t, BandsChanged | ItemsChanged, tr("删除区域"));
}

void TDesignDocument::resizeBand(int index, double heightMm)
{
    if (index < 0 || index >= m_template.bands.size())
        return;
    // A negative height becomes zero, and a height that ends up unchanged records no step.
    heightMm = std::max(0.0, heightMm);
    if (m_template.bands.at(index).height == heightMm)
        return;
    TReportTemplate t = m_template;
    t.bands[index].height = heightMm;
    push(t, BandsChanged, tr("调整区域高度"));
}

void TDesignDocument::setBandProperties(int index, const TReportBand &properties)
{
    if (index < 0 || index >= m_template.bands.size())
        return;
    TReportTemplate t = m_template;
    TReportBand b = properties;
    // The band's current items replace whatever items came with properties.
    b.items = t.bands.at(index).items;
    t.bands[index] = b;
    push(t, BandsChanged, tr("修改区域属性"));
}

void TDesignDocument::setPageSetup(const TReportPageSetup &page)
{
    TReportTemplate t = m_template;
    t.page = page;
    // Pushed even when the setup equals the current one.
    push(t, PageChanged, tr("页面设置"));
}

void TDesignDocument::replaceTemplate(const TReportTemplate &t, const QString &text)
{
    // Unlike setTemplate, this keeps the history, so undo returns to the template that was
    // replaced.
    push(t, ItemsChanged | BandsChanged | PageChanged, text);
}
