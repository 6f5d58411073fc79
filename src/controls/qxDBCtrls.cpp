#include "controls/qxDBCtrls.h"

#include "controls/qxCtrls.h"

namespace qxDBCtrls {

// A control counts as read-only when it refuses typing: its own read-only switch, or a
// field or data set that cannot be changed.

TDBEdit::TDBEdit(QWidget *parent)
    : ::TDBEdit(parent)
{
    setFocusHook([this](QWidget *w, bool focused) { PaintFocusColor(w, focused, isReadOnly()); });
}

TDBComboBox::TDBComboBox(QWidget *parent)
    : ::TDBComboBox(parent)
{
    setFocusHook([](QWidget *w, bool focused) { PaintFocusColor(w, focused, false); });
}

TDBNumberEditEh::TDBNumberEditEh(QWidget *parent)
    : ::TDBNumberEditEh(parent)
{
    setFocusHook([this](QWidget *w, bool focused) { PaintFocusColor(w, focused, isReadOnly()); });
}

TDBLookupComboBoxEh::TDBLookupComboBoxEh(QWidget *parent)
    : ::TDBLookupComboBoxEh(parent)
{
    setFocusHook([](QWidget *w, bool focused) { PaintFocusColor(w, focused, false); });
}

TDBDateTimeEditEh::TDBDateTimeEditEh(QWidget *parent)
    : ::TDBDateTimeEditEh(parent)
{
    setFocusHook([this](QWidget *w, bool focused) { PaintFocusColor(w, focused, isReadOnly()); });
}

} // namespace qxDBCtrls
