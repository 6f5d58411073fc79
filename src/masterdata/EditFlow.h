#pragma once

// How every master-data dialog adds, changes and deletes a record of a set: the dialog is
// shown modally; on OK the record is appended (or put into edit state), the dialog's values
// are written into it and the set saves it. When any of that fails, the record is cancelled,
// so that nothing half-saved stays in the set's rows, the user reads why, and the dialog
// comes back with what was entered.

#include <functional>

class TDataSet;
class TField;
class TMasterEditorFrm;

struct TEditFlow
{
    TMasterEditorFrm *dialog = nullptr;
    TDataSet *dataSet = nullptr;
    // Writes the dialog's values into the current record.
    std::function<void()> write;
    // Writes the record to the database.
    std::function<void()> save;
    // Asked after OK, before anything changes: false shows the dialog again (the user
    // declined a question). May raise, like a save.
    std::function<bool()> confirm;
    // Empties the dialog for the next record of an add that goes on.
    std::function<void()> clear;
};

// Shows the dialog until the user cancels (keepAdding) or until the first record is saved.
void RunAdd(const TEditFlow &flow, bool keepAdding);
// Changes the current record; the caller has filled the dialog. Nothing happens on an empty
// set.
void RunChange(const TEditFlow &flow);
// Asks "您确定要删除 <name> 吗?" with the current record's name and deletes it on OK.
void RunDelete(TDataSet *dataSet, TField *nameField, const std::function<void()> &remove);
