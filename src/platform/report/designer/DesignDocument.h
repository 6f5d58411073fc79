#pragma once

// The template being edited in the designer. Every change goes through the undo stack as one
// command, so the user can take back anything the designer did; the document is modified while
// the stack stands away from the state last saved.
//
// A command keeps the template as it was before and after the change. The template's lists
// share their contents until written, so a snapshot costs a few pointers per band, and undo
// restores exactly what was there, unknown content included.

#include "platform/report/ReportModel.h"

#include <QObject>
#include <QPointF>
#include <QUndoStack>
#include <utility>

// An item by its band's position in the template and its own position in that band.
struct TItemRef
{
    int band = -1;
    int index = -1;
    friend bool operator==(const TItemRef &, const TItemRef &) = default;
    friend auto operator<=>(const TItemRef &, const TItemRef &) = default;
};

class TDesignDocument : public QObject
{
    Q_OBJECT
public:
    enum ChangeFlag { ItemsChanged = 0x1, BandsChanged = 0x2, PageChanged = 0x4 };
    Q_DECLARE_FLAGS(Changes, ChangeFlag)

    explicit TDesignDocument(QObject *parent = nullptr);

    const TReportTemplate &reportTemplate() const { return m_template; }
    // Starts editing another template: the undo history is dropped and the document is clean.
    void setTemplate(const TReportTemplate &t);
    QUndoStack *undoStack() { return &m_stack; }

    bool isModified() const { return !m_stack.isClean(); }
    // The template as it stands now has been saved.
    void setSaved() { m_stack.setClean(); }

    bool isValid(const TItemRef &ref) const;
    const TReportItem &item(const TItemRef &ref) const;
    const TReportBand &band(int index) const { return m_template.bands.at(index); }
    int bandCount() const { return int(m_template.bands.size()); }

    // Items. Each call is one undo step; references that do not name an item are skipped.
    // New items go to the end of their band; the references of the new items are returned.
    QList<TItemRef> addItems(const QList<std::pair<int, TReportItem>> &items);
    void removeItems(const QList<TItemRef> &refs);
    // A nudge (arrow key) joins the nudge before it when it moves the same items, so a run of
    // key presses is taken back at once.
    void moveItems(const QList<TItemRef> &refs, QPointF deltaMm, bool nudge = false);
    void setGeometries(const QList<TItemRef> &refs, const QList<QRectF> &geometries);
    void setItem(const TItemRef &ref, const TReportItem &value);
    void setItems(const QList<TItemRef> &refs, const QList<TReportItem> &values);

    // Several items at once: to the leftmost left / topmost top edge of them, or to the width /
    // height of the first of them.
    void alignLeft(const QList<TItemRef> &refs);
    void alignTop(const QList<TItemRef> &refs);
    void sameWidth(const QList<TItemRef> &refs);
    void sameHeight(const QList<TItemRef> &refs);

    // Bands. A band added at -1 goes to the end; its position is returned.
    int addBand(const TReportBand &band, int at = -1);
    void removeBand(int index);
    void resizeBand(int index, double heightMm);
    // Everything of a band but its items, which stay as they are.
    void setBandProperties(int index, const TReportBand &properties);

    void setPageSetup(const TReportPageSetup &page);

    // Replaces the template as one undo step (a template opened from a file keeps the history
    // so that opening it can be taken back too).
    void replaceTemplate(const TReportTemplate &t, const QString &text);

    // Commands apply their snapshots through here.
    void applySnapshot(const TReportTemplate &t, Changes changes);

signals:
    void changed(TDesignDocument::Changes changes);
    void modifiedChanged(bool modified);

private:
    QList<TItemRef> validRefs(const QList<TItemRef> &refs) const;
    void push(const TReportTemplate &after, Changes changes, const QString &text, int mergeId = -1,
              const QList<TItemRef> &mergeRefs = {});

    TReportTemplate m_template;
    QUndoStack m_stack;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TDesignDocument::Changes)
