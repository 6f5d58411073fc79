#pragma once

// What every document class does with its document: open, browse, start, copy, save, delete,
// approve, print and find. The seven document classes differ only in the parameters and
// hooks given here; the rules themselves (who may change a document, what a save writes in
// its transaction, what is shown when the database refuses) are written once.

#include "documents/Dblay.h"

#include <QDateTime>
#include <functional>
#include <type_traits>

enum class TDocumentKind { Sale, Order, Quotation, Plan, Receipt, Shldin, Outlay };

// The parameters in which the documents differ.
struct TBillRules
{
    TDocumentKind Kind;
    int NewRight; // New and Copy
    int CheckRight; // approval
    int PrintGroup;
    // An approved document cannot be saved until the approval is withdrawn.
    bool RefuseApproved = false;
    // A document without lines cannot be saved.
    bool RequireLines = false;
    // Every goods line needs a packaging unit (the reports join units).
    bool RequireUnits = false;
    // A delete the database refuses is told in the deletion-refused message; otherwise the
    // error goes on to the application's handler.
    bool ExplainRefusedDrop = false;
};

class TBillOps;

// The finder window of a kind of document, which stands higher in the program: it shows the
// document's criteria and search sets modally and returns true when the user chose a
// document (the current record of the search set).
using TFinderWindow = std::function<bool(TBillOps &document)>;
// Installs (or with an empty function removes) the finder window of a kind; returns the
// previous one.
TFinderWindow SetFinderWindow(TDocumentKind kind, TFinderWindow window);

// The steps of a save's transaction, told to the save probe.
enum class TSaveStep { HeaderWritten, LinesWritten };

class TBillOps
{
public:
    virtual ~TBillOps();
    TBillOps(const TBillOps &) = delete;
    TBillOps &operator=(const TBillOps &) = delete;

    const TBillRules &Rules() const { return m_rules; }
    TBillMaster &Header() const { return m_header; }
    // The line set; null for documents without lines.
    TDetail *Lines() const { return m_lines; }

    // Header and lines of one document; "对不起,找不到单据(%d),请刷新检查." and closed when
    // there is no such document.
    void OpenBill(int Id);
    // The document with the largest Id; false when there is none.
    bool OpenLast();
    void CloseBill();
    // A new document of today made by the operator, at the server's time.
    void New();
    // The loaded document as a new, unsaved one made by the operator now; its lines become
    // new lines.
    void Copy();
    // Checks the rules and writes header and lines in one transaction, then reloads. Does
    // nothing for a loaded document that was not changed. A failed save leaves what was
    // entered in place: the header in edit state with its previous Id.
    void Save();
    // Drops unsaved changes: the saved document again, or the last one for a new document.
    void Cancel();
    // Deletes the loaded document after the user confirmed.
    void Drop();
    void Print();
    void Find();
    // The previous or next document: of the search result while one is open, otherwise of
    // the table. At either end the same document is loaded again.
    void Prior();
    void Next();
    // Approval by the operator, at the server's time.
    void Check();
    // Withdraws the approval; only its approver may.
    void UnCheck();
    // A line was posted or deleted: the document is being changed.
    virtual void DetailChange();

    // Loaded and unchanged, being changed (or new), or closed.
    bool IsOpen() const;
    bool IsEditing() const;

    std::function<void()> OnAfterOpen;
    std::function<void()> OnAfterNew;
    std::function<void()> OnAfterClose;

    // The set whose current record Find, Prior and Next follow; null when none is open.
    virtual TDataSet *SearchSet() const = 0;

    // The workstation's clock (today's date of a new document, the time of a copy); tests
    // set their own and get the previous one back.
    using TClock = std::function<QDateTime()>;
    static TClock SetWorkstationClock(TClock clock);
    static QDateTime WorkstationNow();

    // Told each step of a save's transaction with the number of the attempt (0, then 1 when
    // the save is tried again); tests use it to stop a save half-way.
    using TSaveProbe = std::function<void(TSaveStep step, int attempt)>;
    static TSaveProbe SetSaveProbe(TSaveProbe probe);

protected:
    TBillOps(TBillMaster &header, TBillRules rules);
    // Binds the line set's events to the document.
    void setLines(TDetail *lines);

    // The document's own defaults of a new document.
    virtual void ApplyDefaults() { }
    // The header fields a save needs, in the order they are checked.
    virtual QList<TField *> RequiredFields() const = 0;
    // The header totals before the write.
    virtual void ComputeTotals() { }
    // The header write; returns the Id.
    virtual int SaveHeader() = 0;

private:
    bool isMaker() const;
    bool linesEditing() const;
    // The rule checks of a save; false when one stopped it (the user was told).
    bool checkRules();
    bool checkUnits();
    // One attempt of the transaction; returns the Id saved.
    int writeDocument(int attempt);
    void restoreAfterFailure(int rememberedId);
    void loadSearchRecord();

    TBillMaster &m_header;
    TDetail *m_lines = nullptr;
    TBillRules m_rules;
    // Changed since it was loaded (or new): also when the header record was posted in the
    // meantime, which leaves it in browse state.
    bool m_changed = false;
};

// A document class on its header set: TSaleMgr is a TBillDocument<TSaleMaster>.
template<class Master>
class TBillDocument : public Master, public TBillOps
{
protected:
    explicit TBillDocument(TBillRules rules)
        : Master()
        , TBillOps(static_cast<TBillMaster &>(*this), rules)
    { }

    int SaveHeader() override
    {
        if constexpr (std::is_same_v<decltype(this->SaveMaster()), int>) {
            return this->SaveMaster();
        } else {
            this->SaveMaster();
            return this->IdFld->AsInteger();
        }
    }
};

// The text of a delete the database refused (another document refers to this one).
QString DropRefusedText(const QString &errorText);
