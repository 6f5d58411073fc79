/*
 * Keeps a registry of window makers by document kind and opens document windows through it.
 * RegisterBillWindow fills or clears an entry for a kind that IsBillKind accepts. OpenBillWindow
 * looks up the maker, creates and starts the window under a wait cursor, and shows it.
 */
#include "data/BillOpener.h"

#include <QApplication>
#include <QHash>

namespace {

QHash<int, BillWindowMaker> &makers()
{
    // A function-local static is built on first call, so registering and opening share one map
    // whatever the call order.
    static QHash<int, BillWindowMaker> m;
    return m;
}

class WaitCursor
{
public:
    // The cursor is restored in the destructor, so this also happens when start throws.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

bool IsBillKind(int kind)
{
    switch (kind) {
    case BillKind::Order:
    case BillKind::Sale:
    case BillKind::Receipt:
    case BillKind::Shldin:
    case BillKind::Quotation:
        return true;
    default:
        return false;
    }
}

bool RegisterBillWindow(int kind, BillWindowMaker maker)
{
    if (!IsBillKind(kind))
        return false;
    // A maker without create removes the kind, so later opens of it return null.
    if (maker.create)
        makers().insert(kind, std::move(maker));
    else
        makers().remove(kind);
    return true;
}

QWidget *OpenBillWindow(int kind, QWidget *owner, int id)
{
    if (!IsBillKind(kind))
        return nullptr;
    const auto it = makers().constFind(kind);
    if (it == makers().constEnd() || !it->create)
        return nullptr;
    // A copy, so a start that re-registers this kind does not change the maker in use.
    const BillWindowMaker maker = *it;

    WaitCursor wait;
    QWidget *window = maker.create(owner);
    if (!window)
        return nullptr;
    try {
        if (maker.start)
            maker.start(window, id);
    } catch (...) {
        // The unshown window is freed before rethrowing; wait's destructor then restores the
        // cursor as the stack unwinds.
        delete window;
        throw;
    }
    window->show();
    return window;
}
