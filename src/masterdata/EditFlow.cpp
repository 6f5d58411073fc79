#include "masterdata/EditFlow.h"

#include "data/Dialogs.h"
#include "masterdata/MasterEditor.h"
#include "platform/core/Guard.h"
#include "platform/dataset/DataSet.h"

namespace {

void cancelPending(TDataSet *ds)
{
    if (ds->Active()
        && (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert))
        ds->Cancel();
}

enum class Outcome { Saved, Again };

// One OK of the dialog: the question, then the write; a failure cancels the record and
// explains itself.
Outcome trySave(const TEditFlow &flow, bool append)
{
    try {
        if (flow.confirm && !flow.confirm())
            return Outcome::Again;
        if (append)
            flow.dataSet->Append();
        else
            flow.dataSet->Edit();
        flow.write();
        flow.save();
        return Outcome::Saved;
    } catch (const EAbort &) {
        cancelPending(flow.dataSet);
        throw;
    } catch (const std::exception &e) {
        cancelPending(flow.dataSet);
        // The user reads what is wrong (the box at fault named, never a statement); a fault
        // of the program is reported as such. Either way the dialog comes back.
        if (!flow.dialog->Limits().explain(e))
            ReportError(flow.dialog, e);
        return Outcome::Again;
    }
}

} // namespace

void RunAdd(const TEditFlow &flow, bool keepAdding)
{
    for (;;) {
        if (flow.dialog->exec() != QDialog::Accepted)
            return;
        if (trySave(flow, true) == Outcome::Again)
            continue;
        if (!keepAdding)
            return;
        if (flow.clear)
            flow.clear();
    }
}

void RunChange(const TEditFlow &flow)
{
    if (!flow.dataSet->Active() || flow.dataSet->IsEmpty())
        return;
    for (;;) {
        if (flow.dialog->exec() != QDialog::Accepted)
            return;
        if (trySave(flow, false) == Outcome::Saved)
            return;
    }
}

void RunDelete(TDataSet *dataSet, TField *nameField, const std::function<void()> &remove)
{
    if (!dataSet->Active() || dataSet->IsEmpty())
        return;
    if (ConfirmDelete(nameField->AsString()))
        remove();
}
