/*
 * Binds widgets to one field each of a data source through TFieldDataLink, which the widget
 * creates as its child and fills with three callbacks: OnDataChange copies the field into the
 * widget, OnUpdateData writes the widget back into the target field, and OnEditingChange sets the
 * widget read-only or disabled. The link hears the source's signals and reloads through
 * showGuarded. Typing calls userEdited, which only starts the edit; a one-shot choice calls
 * userChose, which writes at once; leaving the widget writes the rest. The m_modified and
 * m_writing flags keep a reload from overwriting typing and a write from reloading the widget.
 */
#include "platform/dataset/DBCtrls.h"

#include <QCalendarWidget>

#include "platform/core/Guard.h"

#include <QButtonGroup>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// A function-local static shared by every link without a FocusHook of its own; it stays empty
// until SetDefaultFocusHook fills it.
TFocusHook &defaultHook()
{
    static TFocusHook hook;
    return hook;
}
} // namespace

// Looked up at each focus change, so existing widgets follow the new hook too; a link's own
// FocusHook still takes precedence.
void SetDefaultFocusHook(TFocusHook hook)
{
    defaultHook() = std::move(hook);
}

// ------------------------------------------------------------------------------------------
// TFieldDataLink

TFieldDataLink::TFieldDataLink(QWidget *control)
    : QObject(control)
    , m_control(control)
{ }

// The link is a child of its control, so it goes with the widget; the source must not keep calling
// a deleted link.
TFieldDataLink::~TFieldDataLink()
{
    if (m_source)
        m_source->removeLink(this);
}

void TFieldDataLink::setDataSource(TDataSource *source)
{
    // Setting the same source again returns early, so the signal connections are never doubled.
    if (m_source == source)
        return;
    if (m_source) {
        // Drops every connection from the old source to this link before the new source is wired.
        disconnect(m_source, nullptr, this, nullptr);
        m_source->removeLink(this);
    }
    m_source = source;
    if (source) {
        source->addLink(this);
        // Reads run through showGuarded: a field that fails to read blanks the widget instead of
        // leaving the previous record's value.
        connect(source, &TDataSource::fieldChanged, this,
                [this](TField *field) { showGuarded([this, field] { onFieldChanged(field); }); });
        connect(source, &TDataSource::dataSetChanged, this,
                [this] { showGuarded([this] { Reset(); }); });
        connect(source, &TDataSource::scrolled, this, [this] { showGuarded([this] { Reset(); }); });
        connect(source, &TDataSource::stateChanged, this, [this] {
            showGuarded([this] {
                // Cancel and post end the edit: whatever was typed is either gone or written.
                if (m_source && m_source->State() != TDataSetState::Edit
                    && m_source->State() != TDataSetState::Insert)
                    m_modified = false;
                // Entering or leaving an edit changes what CanModify answers, so the read-only
                // state is redone on every state change; the reload is skipped while the user's
                // typing is still unwritten.
                if (OnEditingChange)
                    OnEditingChange();
                if (!m_modified)
                    Reset();
            });
        });
        connect(source, &TDataSource::focusControlRequested, this, [this](TField *field) {
            Guarded(m_control, [this, field] {
                // Only the widget showing the field, or the key field behind its lookup, takes
                // focus, and a disabled one never does.
                if (field && (field == Field() || field == TargetField()) && m_control->isEnabled())
                    m_control->setFocus(Qt::OtherFocusReason);
            });
        });
    }
    // Shows the new source's field at once, or nothing when the source was set to null.
    Reset();
}

void TFieldDataLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    // There is no early return for an unchanged name: each call reloads the widget.
    Reset();
}

TField *TFieldDataLink::Field() const
{
    // Null without a source, while blanked by showGuarded, without a data set, with an empty name,
    // or when the name is not found; every callback then shows an empty widget.
    TDataSet *ds = m_source && !m_blank ? m_source->DataSet() : nullptr;
    return ds && !m_fieldName.isEmpty() ? ds->FindField(m_fieldName) : nullptr;
}

TField *TFieldDataLink::TargetField() const
{
    TField *f = Field();
    if (f && f->FieldKind() == TFieldKind::Lookup)
        return f->DataSet()->FindField(f->KeyFields().section(u';', 0, 0).trimmed());
    return f;
}

int TFieldDataLink::MaxLength() const
{
    const TField *f = Field();
    // Returns 0 for no limit: lookup and calculated fields, a size of 0 or less, and any type
    // other than the three text kinds.
    if (!f || f->FieldKind() != TFieldKind::Data || f->Size() <= 0)
        return 0;
    switch (f->DataType()) {
    case TFieldType::String:
    case TFieldType::WideString:
    case TFieldType::Memo:
        return f->Size();
    default:
        return 0;
    }
}

bool TFieldDataLink::CanModify() const
{
    TField *f = TargetField();
    // Checked on the target field, so a lookup widget is editable when the key behind it is
    // writable and the data set is open.
    return !m_readOnly && f && !f->ReadOnly() && f->FieldKind() == TFieldKind::Data
            && f->DataSet()->Active();
}

void TFieldDataLink::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // Only the editing state is redone; the value shown is not reloaded.
    if (OnEditingChange)
        OnEditingChange();
}

bool TFieldDataLink::Modified()
{
    // Returns true only when the data set is in an edit the user's change belongs to.
    if (!CanModify() || !m_source)
        return false;
    // Marked first: starting the edit announces a new state, and the widget must keep what
    // the user just did instead of reloading the field.
    m_modified = true;
    // Clears the mark on both a refused Edit and one that raises, so a failed start never leaves
    // the link modified.
    auto notModified = qScopeGuard([this] { m_modified = false; });
    if (!m_source->Edit())
        return false;
    notModified.dismiss();
    return true;
}

void TFieldDataLink::userEdited()
{
    bool editing = false;
    Guarded(m_control, [&] { editing = Modified(); });
    // A refused edit reloads the field, taking the keystroke back out of the widget.
    if (!editing)
        showGuarded([this] { Reset(); });
}

// For choices made in one step (a list item, a radio button, a check box): written at once rather
// than on leaving the widget.
void TFieldDataLink::userChose()
{
    bool written = false;
    Guarded(m_control, [&] {
        if (Modified()) {
            UpdateRecord();
            written = true;
        }
    });
    // A choice that was not taken shows the field's value again.
    if (!written)
        showGuarded([this] { Reset(); });
}

void TFieldDataLink::updateData()
{
    UpdateRecord();
}

void TFieldDataLink::UpdateRecord()
{
    // Writes only when the user changed something, no write is running, the widget can write, and
    // the data set is in Edit or Insert.
    if (!m_modified || m_writing || !OnUpdateData)
        return;
    TDataSet *ds = m_source ? m_source->DataSet() : nullptr;
    if (!ds || (ds->State() != TDataSetState::Edit && ds->State() != TDataSetState::Insert))
        return;
    // While writing, the field notices the write itself raises are ignored by Reset and
    // onFieldChanged, so the widget is not reloaded half-way; the guard clears the flag even when
    // the write raises.
    m_writing = true;
    const auto writing = qScopeGuard([this] { m_writing = false; });
    OnUpdateData();
    // Reached only after a successful write: a refused value leaves the link modified, so the
    // typed text stays and the next focus loss tries again.
    m_modified = false;
}

void TFieldDataLink::Reset()
{
    if (m_writing)
        return;
    // Reloading throws away any unwritten typing.
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
    if (OnEditingChange)
        OnEditingChange();
}

void TFieldDataLink::showGuarded(const std::function<void()> &work)
{
    if (Guarded(m_control, work))
        return;
    // The field could not be read (a calculation failed, say): the widget shows nothing
    // rather than the value of the record it showed before.
    m_blank = true;
    // Field returns null while the flag is set, so the callbacks show an empty widget; the flag
    // drops again when this call returns.
    const auto back = qScopeGuard([this] { m_blank = false; });
    Guarded(m_control, [this] {
        m_modified = false;
        if (OnDataChange)
            OnDataChange();
        if (OnEditingChange)
            OnEditingChange();
    });
}

void TFieldDataLink::onFieldChanged(TField *field)
{
    if (m_writing)
        return;
    TField *mine = Field();
    // A null field is a notice for the whole record; a named field other than the one shown or its
    // key is ignored.
    if (field && field != mine && field != TargetField())
        return;
    if (!field && m_modified)
        return; // a whole-record notice while the user is typing: keep the typing
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::focusChanged(QWidget *w, bool focused)
{
    // The link's own hook wins over the default; with neither, nothing is called.
    const TFocusHook &hook = FocusHook ? FocusHook : defaultHook();
    if (hook)
        hook(w, focused);
    // Leaving the widget writes what was typed.
    if (!focused)
        UpdateRecord();
}

// Focus changes come from Qt: a value refused on leaving is reported, and the widget keeps
// the text so that the user can put it right.
#define PELMAR_DB_FOCUS(Class, Base)                                                               \
    void Class::focusInEvent(QFocusEvent *e)                                                       \
    {                                                                                              \
        Guarded(this, [this] { m_link->focusChanged(this, true); });                               \
        Base::focusInEvent(e);                                                                     \
    }                                                                                              \
    void Class::focusOutEvent(QFocusEvent *e)                                                      \
    {                                                                                              \
        Base::focusOutEvent(e);                                                                    \
        Guarded(this, [this] { m_link->focusChanged(this, false); });                              \
    }

namespace {

// QLineEdit's own "no limit".
constexpr int kLineEditUnlimited = 32767;

// A string field of size 20 gives 20; a memo with size 0 gives 32767.
int lineEditLimit(const TFieldDataLink *link)
{
    const int limit = link->MaxLength();
    return limit > 0 ? limit : kLineEditUnlimited;
}

} // namespace

// ------------------------------------------------------------------------------------------
// TDBEdit

TDBEdit::TDBEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_link(new TFieldDataLink(this))
{
    m_link->OnDataChange = [this] {
        TField *f = Field();
        // The limit is set before the text, so a value longer than the new field's size is cut at
        // it.
        setMaxLength(lineEditLimit(m_link));
        // A box that only shows its value (a total) shows it as the field formats it; a box
        // the user types into holds the plain value it writes back.
        const bool showOnly = m_link->ReadOnly() || (f && f->ReadOnly());
        setText(f ? (showOnly ? f->DisplayText() : f->AsString()) : QString());
    };
    // Called only after CanModify held, so the target field is never null here.
    m_link->OnUpdateData = [this] { m_link->TargetField()->setAsString(text()); };
    m_link->OnEditingChange = [this] { QLineEdit::setReadOnly(!m_link->CanModify()); };
    connect(this, &QLineEdit::textEdited, m_link, &TFieldDataLink::userEdited);
    // Enter writes the value without leaving the box.
    connect(this, &QLineEdit::returnPressed, m_link,
            [this] { Guarded(this, [this] { m_link->UpdateRecord(); }); });
}
PELMAR_DB_FOCUS(TDBEdit, QLineEdit)

// ------------------------------------------------------------------------------------------
// TDBMemo

TDBMemo::TDBMemo(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_link(new TFieldDataLink(this))
{
    m_link->OnDataChange = [this] {
        // Loading sets m_loading so textChanged does not count it as typing, and records the
        // length trimToLimit measures from.
        m_loading = true;
        const auto loaded = qScopeGuard([this] { m_loading = false; });
        TField *f = Field();
        setPlainText(f ? f->AsString() : QString());
        m_length = int(toPlainText().size());
    };
    m_link->OnUpdateData = [this] { m_link->TargetField()->setAsString(toPlainText()); };
    m_link->OnEditingChange = [this] { QPlainTextEdit::setReadOnly(!m_link->CanModify()); };
    // textChanged fires for loads as well as for typing; loads are skipped.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        Guarded(this, [this] { trimToLimit(); });
        m_link->userEdited();
    });
}

// A plain text box has no length limit of its own: what was just typed, pasted or committed
// beyond the field's size is taken out again at once. The new text ends at the cursor.
void TDBMemo::trimToLimit()
{
    const int length = int(toPlainText().size());
    const int added = length - m_length;
    m_length = length;
    const int limit = m_link->MaxLength();
    // Only the newly added characters are ever removed: limit 10, 8 before and 5 pasted gives
    // length 13, added 5, excess min(3, 5) = 3, so three characters before the cursor go. Text
    // already over the limit from a load (12) loses just the one new character typed.
    const int excess = std::min(limit > 0 ? length - limit : 0, added);
    QTextCursor cursor = textCursor();
    // Nothing is removed when the cursor is closer to the start than the excess.
    if (excess <= 0 || cursor.position() < excess)
        return;
    cursor.setPosition(cursor.position() - excess, QTextCursor::KeepAnchor);
    cursor.removeSelectedText(); // heard again by this slot, as a change within the limit
}
PELMAR_DB_FOCUS(TDBMemo, QPlainTextEdit)

// ------------------------------------------------------------------------------------------
// TDBDateTimeEditEh

TDBDateTimeEditEh::TDBDateTimeEditEh(QWidget *parent)
    : QDateEdit(parent)
    , m_link(new TFieldDataLink(this))
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    // The lowest date stands for "no date" and shows as blank.
    setMinimumDate(QDate(1752, 9, 14));
    setSpecialValueText(QStringLiteral(" "));
    // The box starts blank until a field is shown.
    clearDate();
    if (QCalendarWidget *calendar = calendarWidget())
        calendar->installEventFilter(this);
    m_link->OnDataChange = [this] {
        m_loading = true;
        const auto loaded = qScopeGuard([this] { m_loading = false; });
        TField *f = Field();
        if (!f || f->IsNull())
            setDate(minimumDate());
        else
            setDate(f->AsDateTime().date());
    };
    m_link->OnUpdateData = [this] {
        TField *f = m_link->TargetField();
        // A blank box writes null; any date is written at midnight.
        if (isEmpty())
            f->Clear();
        else
            f->setAsDateTime(QDateTime(date(), QTime(0, 0)));
    };
    m_link->OnEditingChange = [this] { QDateEdit::setReadOnly(!m_link->CanModify()); };
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!m_loading)
            m_link->userEdited();
    });
}

void TDBDateTimeEditEh::clearDate()
{
    setDate(minimumDate());
}

void TDBDateTimeEditEh::keyPressEvent(QKeyEvent *e)
{
    // Delete or Backspace empties the whole date when Ctrl is held or all of the text is selected;
    // otherwise it edits the current section as usual.
    if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && !isReadOnly()
        && (e->modifiers() & Qt::ControlModifier || lineEdit()->selectedText() == text())) {
        m_typedIn.reset();
        clearDate(); // the change is heard by the guarded dateChanged slot
        return;
    }
    const QChar typed = e->text().size() == 1 ? e->text().front() : QChar();
    if (typed.isDigit() && !isReadOnly()) {
        // An empty box holds the lowest date, whose sections would not take digits: it
        // leaves its blank state on today's date with the year selected, so that the date
        // typed replaces it section by section.
        if (isEmpty()) {
            setDate(QDate::currentDate());
            setCurrentSection(QDateTimeEdit::YearSection);
            setSelectedSection(QDateTimeEdit::YearSection);
        } else if (lineEdit()->hasSelectedText()
                   && lineEdit()->selectedText() == text()) {
            // A whole date selected is replaced by the one typed, from its year on.
            setCurrentSection(QDateTimeEdit::YearSection);
            setSelectedSection(QDateTimeEdit::YearSection);
        }
        // Remembers the section the digit went into, so a following separator can tell whether the
        // box has already moved on.
        m_typedIn = currentSection();
        QDateEdit::keyPressEvent(e);
        return;
    }
    if (typed == u'-' || typed == u'/' || typed == u'.') {
        // A full section moves on by itself: the separator typed after it ("2024-02-05")
        // must not skip the next one too.
        const bool movedOn = m_typedIn && *m_typedIn != currentSection();
        m_typedIn.reset();
        if (movedOn)
            return;
        QDateEdit::keyPressEvent(e);
        return;
    }
    // Any other key ends the run of typed digits.
    m_typedIn.reset();
    QDateEdit::keyPressEvent(e);
}

bool TDBDateTimeEditEh::eventFilter(QObject *watched, QEvent *event)
{
    // The calendar of an empty box opens on the current month, not on the lowest date.
    if (event->type() == QEvent::Show && watched == calendarWidget() && isEmpty()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(watched, event);
}
PELMAR_DB_FOCUS(TDBDateTimeEditEh, QDateEdit)

// ------------------------------------------------------------------------------------------
// TDBComboBox

TDBComboBox::TDBComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_link(new TFieldDataLink(this))
{
    // Typed text is never added to the list; the list only offers values.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    m_link->OnDataChange = [this] {
        m_loading = true;
        const auto loaded = qScopeGuard([this] { m_loading = false; });
        TField *f = Field();
        lineEdit()->setMaxLength(lineEditLimit(m_link));
        // Sets the edit text, not an index, so a value not in the list still shows.
        setEditText(f ? f->AsString() : QString());
    };
    m_link->OnUpdateData = [this] { m_link->TargetField()->setAsString(currentText()); };
    m_link->OnEditingChange = [this] {
        if (lineEdit())
            lineEdit()->setReadOnly(!m_link->CanModify());
    };
    // Picking an item writes at once; typing waits for focus loss through userEdited.
    connect(this, &QComboBox::textActivated, this, [this] {
        if (!m_loading)
            m_link->userChose();
    });
    connect(lineEdit(), &QLineEdit::textEdited, m_link, &TFieldDataLink::userEdited);
}

void TDBComboBox::setItems(const QStringList &items)
{
    m_loading = true;
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    // Clearing empties the edit text, so the field's value is shown again after the new items.
    clear();
    addItems(items);
    m_link->Reset();
}
PELMAR_DB_FOCUS(TDBComboBox, QComboBox)

// ------------------------------------------------------------------------------------------
// TDBLookupComboBoxEh

TDBLookupComboBoxEh::TDBLookupComboBoxEh(QWidget *parent)
    : QComboBox(parent)
    , m_link(new TFieldDataLink(this))
{
    m_link->OnDataChange = [this] {
        // The list is refreshed before matching, so a key added to the list data set since the
        // last load is found.
        ensureList();
        m_loading = true;
        const auto loaded = qScopeGuard([this] { m_loading = false; });
        TField *target = m_link->TargetField();
        const QVariant key = target ? target->AsVariant() : QVariant();
        int found = -1;
        // Keys are compared as strings; no key or no match leaves the index at -1, which shows
        // blank.
        if (!key.isNull()) {
            for (int i = 0; i < count(); ++i)
                if (itemData(i).toString() == key.toString()) {
                    found = i;
                    break;
                }
        }
        setCurrentIndex(found);
    };
    m_link->OnUpdateData = [this] {
        TField *target = m_link->TargetField();
        const QVariant key = keyValue();
        // No selection writes null to the key field.
        if (key.isNull())
            target->Clear();
        else
            target->setAsVariant(key);
    };
    // An unbound box stays enabled; a bound one only while its key field can be written.
    m_link->OnEditingChange = [this] { setEnabled(m_link->CanModify() || !Field()); };
    connect(this, &QComboBox::activated, this, [this] {
        if (!m_loading)
            m_link->userChose();
    });
}

TDataSet *TDBLookupComboBoxEh::listSet() const
{
    // A list set on the box wins over the lookup field's own list data set.
    if (m_list)
        return m_list;
    TField *f = Field();
    return f && f->FieldKind() == TFieldKind::Lookup ? f->LookupDataSet() : nullptr;
}

QString TDBLookupComboBoxEh::listKeyField() const
{
    if (!m_keyField.isEmpty())
        return m_keyField;
    TField *f = Field();
    // The first key of the lookup list, trimmed, as for TargetField.
    return f ? f->LookupKeyFields().section(u';', 0, 0).trimmed() : QString();
}

QString TDBLookupComboBoxEh::listResultField() const
{
    if (!m_listField.isEmpty())
        return m_listField;
    TField *f = Field();
    return f ? f->LookupResultField() : QString();
}

void TDBLookupComboBoxEh::ensureList()
{
    TDataSet *list = listSet();
    // Reloads when the list is another data set or the same one has changed since the last load.
    if (list != m_filledFrom || (list && list->version() != m_listVersion))
        reloadList();
}

void TDBLookupComboBoxEh::reloadList()
{
    // The previous flag is restored instead of cleared, so a reload inside a load does not end
    // that load early.
    const bool wasLoading = m_loading;
    m_loading = true;
    const auto loaded = qScopeGuard([this, wasLoading] { m_loading = wasLoading; });
    clear();
    TDataSet *list = listSet();
    m_filledFrom = list;
    m_listVersion = list ? list->version() : 0;
    TField *key = list ? list->FindField(listKeyField()) : nullptr;
    TField *text = list ? list->FindField(listResultField()) : nullptr;
    // Without an open list holding both the key and the text field the box stays empty.
    if (list && list->Active() && key && text) {
        // Follows the data set's view, reading each row's fields while ActiveRowScope makes it
        // current.
        for (int i = 0; i < list->rowCountInView(); ++i) {
            TDataSet::ActiveRowScope scope(list, list->viewRow(i));
            addItem(text->DisplayText(), key->AsVariant());
        }
    }
}

QVariant TDBLookupComboBoxEh::keyValue() const
{
    return currentIndex() < 0 ? QVariant() : itemData(currentIndex());
}

void TDBLookupComboBoxEh::showPopup()
{
    Guarded(this, [this] { ensureList(); });
    QComboBox::showPopup();
}

void TDBLookupComboBoxEh::keyPressEvent(QKeyEvent *e)
{
    // Delete clears the key: Modified starts the edit, index -1 makes keyValue null, and
    // UpdateRecord writes that as null. When the edit is refused the key goes to the combo box as
    // usual.
    if (e->key() == Qt::Key_Delete) {
        bool cleared = false;
        Guarded(this, [&] {
            if (m_link->Modified()) {
                setCurrentIndex(-1);
                m_link->UpdateRecord();
                cleared = true;
            }
        });
        if (cleared)
            return;
    }
    QComboBox::keyPressEvent(e);
}
PELMAR_DB_FOCUS(TDBLookupComboBoxEh, QComboBox)

// ------------------------------------------------------------------------------------------
// TDBNumberEditEh

TDBNumberEditEh::TDBNumberEditEh(QWidget *parent)
    : QLineEdit(parent)
    , m_link(new TFieldDataLink(this))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *validator = new QDoubleValidator(this);
    // The C locale makes "." the decimal point whatever the system locale; standard notation
    // refuses exponents.
    validator->setLocale(QLocale::c());
    validator->setNotation(QDoubleValidator::StandardNotation);
    setValidator(validator);
    m_link->OnDataChange = [this] {
        TField *f = Field();
        setMaxLength(lineEditLimit(m_link));
        // The focused box shows the raw value to edit; otherwise the field's formatted text.
        setText(!f ? QString() : hasFocus() ? f->AsString() : f->DisplayText());
    };
    m_link->OnUpdateData = [this] {
        TField *f = m_link->TargetField();
        if (text().trimmed().isEmpty())
            f->Clear();
        else
            f->setAsString(text());
    };
    m_link->OnEditingChange = [this] { QLineEdit::setReadOnly(!m_link->CanModify()); };
    connect(this, &QLineEdit::textEdited, m_link, &TFieldDataLink::userEdited);
}

void TDBNumberEditEh::focusInEvent(QFocusEvent *e)
{
    Guarded(this, [this] {
        m_link->focusChanged(this, true);
        // On entering, the formatted text is swapped for the raw value, unless the box still holds
        // unwritten typing.
        if (!m_link->isModified() && Field())
            setText(Field()->AsString());
    });
    QLineEdit::focusInEvent(e);
}

void TDBNumberEditEh::focusOutEvent(QFocusEvent *e)
{
    // The base handler runs first, then the write; a successful write clears the modified mark, so
    // the formatted text replaces the raw one.
    QLineEdit::focusOutEvent(e);
    Guarded(this, [this] {
        m_link->focusChanged(this, false);
        if (!m_link->isModified() && Field())
            setText(Field()->DisplayText());
    });
}

// ------------------------------------------------------------------------------------------
// TDBRadioGroup

TDBRadioGroup::TDBRadioGroup(QWidget *parent)
    : QGroupBox(parent)
    , m_link(new TFieldDataLink(this))
    , m_group(new QButtonGroup(this))
{
    // The layout belongs to the group box; setItems adds one radio button to it per item.
    new QVBoxLayout(this);
    m_link->OnDataChange = [this] {
        m_loading = true;
        const auto loaded = qScopeGuard([this] { m_loading = false; });
        TField *f = Field();
        const QString v = f && !f->IsNull() ? f->AsString() : QString();
        // Stays -1 when the field is null or its value matches no item; with repeated values the
        // last match wins.
        int found = -1;
        for (int i = 0; i < m_items.size(); ++i)
            if (f && !f->IsNull() && valueAt(i) == v)
                found = i;
        // An exclusive group cannot uncheck its checked button, so exclusivity is off while every
        // button is set, letting a null or unknown value show none checked.
        m_group->setExclusive(false);
        for (QAbstractButton *b : m_group->buttons())
            b->setChecked(m_group->id(b) == found);
        m_group->setExclusive(true);
    };
    m_link->OnUpdateData = [this] {
        const int i = ItemIndex();
        // With no button checked the field is written as null.
        if (i < 0)
            m_link->TargetField()->Clear();
        else
            m_link->TargetField()->setAsString(valueAt(i));
    };
    m_link->OnEditingChange = [this] {
        for (QAbstractButton *b : m_group->buttons())
            b->setEnabled(m_link->CanModify());
    };
    connect(m_group, &QButtonGroup::idClicked, this, [this] {
        if (!m_loading)
            m_link->userChose();
    });
}

void TDBRadioGroup::setItems(const QStringList &items)
{
    // The old buttons are deleted, not only taken out of the group.
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    m_items = items;
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        layout()->addWidget(b);
        // Each button's id is its item index, which ItemIndex and valueAt rely on.
        m_group->addButton(b, i);
    }
    m_link->Reset();
}

QString TDBRadioGroup::valueAt(int index) const
{
    // A value at the same index overrides the caption: items {"Yes","No"} with values {"1"} give
    // "1" and "No"; beyond the items it is an empty string.
    return index < m_values.size() ? m_values[index] : m_items.value(index);
}

int TDBRadioGroup::ItemIndex() const
{
    return m_group->checkedId();
}

void TDBRadioGroup::setItemIndex(int index)
{
    // Clicks the button, so the choice goes through idClicked and is written; an index without a
    // button does nothing.
    if (QAbstractButton *b = m_group->button(index))
        b->click();
}
PELMAR_DB_FOCUS(TDBRadioGroup, QGroupBox)

// ------------------------------------------------------------------------------------------
// TDBCheckBox

TDBCheckBox::TDBCheckBox(QWidget *parent)
    : QCheckBox(parent)
    , m_link(new TFieldDataLink(this))
{
    m_link->OnDataChange = [this] {
        m_loading = true;
        const auto loaded = qScopeGuard([this] { m_loading = false; });
        TField *f = Field();
        bool checked = false;
        // Boolean fields are read directly; any other type is checked when its text equals
        // ValueChecked ignoring case; null is unchecked.
        if (f && !f->IsNull())
            checked = f->DataType() == TFieldType::Boolean
                    ? f->AsBoolean()
                    : f->AsString().compare(ValueChecked, Qt::CaseInsensitive) == 0;
        setChecked(checked);
    };
    m_link->OnUpdateData = [this] {
        TField *f = m_link->TargetField();
        // Non-boolean fields receive the ValueChecked or ValueUnchecked text.
        if (f->DataType() == TFieldType::Boolean)
            f->setAsBoolean(isChecked());
        else
            f->setAsString(isChecked() ? ValueChecked : ValueUnchecked);
    };
    m_link->OnEditingChange = [this] { setEnabled(m_link->CanModify() || !Field()); };
    connect(this, &QCheckBox::clicked, this, [this] {
        if (!m_loading)
            m_link->userChose();
    });
}
PELMAR_DB_FOCUS(TDBCheckBox, QCheckBox)

// ------------------------------------------------------------------------------------------
// TDBText

TDBText::TDBText(QWidget *parent)
    : QLabel(parent)
    , m_link(new TFieldDataLink(this))
{
    // The label never writes: it has no OnUpdateData, so UpdateRecord returns at once.
    m_link->setReadOnly(true);
    m_link->OnDataChange = [this] {
        TField *f = Field();
        setText(f ? f->DisplayText() : QString());
        if (f)
            setAlignment(f->Alignment());
    };
}
PELMAR_DB_FOCUS(TDBText, QLabel)
