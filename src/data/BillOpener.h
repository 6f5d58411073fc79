#pragma once

#include <QWidget>
#include <functional>

// The document opener: report windows open the document behind a row without knowing the
// document windows, which stand higher in the program. Each document window registers how it
// is made; OpenBillWindow then opens a document of any registered kind.

// The kinds the opener serves. Other numbers (4, the sales plan, among them) open nothing.
namespace BillKind {
constexpr int Order = 0; // sales order window
constexpr int Sale = 1; // delivery note window
constexpr int Receipt = 2; // receipt window
constexpr int Shldin = 3; // other-receivable window
constexpr int Quotation = 5; // quotation window
} // namespace BillKind

struct BillWindowMaker
{
    // Creates the window with `owner` as its owner; the window is not shown yet.
    std::function<QWidget *(QWidget *owner)> create;
    // Starts it on a new document (id < 0, the window's NewAction1) or on the document with
    // that Id (its OpenBill).
    std::function<void(QWidget *window, int id)> start;
};

// Whether the opener serves this kind.
bool IsBillKind(int kind);

// Registers (or, with an empty maker, removes) the window of a kind. Returns false for a kind
// that the opener does not serve; such a registration is ignored.
bool RegisterBillWindow(int kind, BillWindowMaker maker);

// Opens the document window of `kind` on the document `id` (a new document when id < 0) and
// shows it non-modally. Returns the window, or null for a kind that opens nothing. The
// hourglass shows meanwhile; an error while the document is opened goes to the caller, after
// the half-made window has been freed and the cursor restored.
QWidget *OpenBillWindow(int kind, QWidget *owner, int id);
