/*
 * Builds what the document finders share: a date with a check box that says whether it is used,
 * and the modal finder dialog. Subclasses place their criteria controls with the add helpers,
 * attach a criteria set with setCriteria and bind the controls to it through DataSource2. They
 * then show their query result through showResult and DataSource1. Clicks, Enter and the name
 * edits' Delete all run through Guarded. Enter in the criteria runs the query. Enter or a double
 * click in the grid goes to btnOk1Click, which closes the dialog only when the result holds a row.
 */
#include "docwindows/FinderBase.h"

#include "controls/qxDBGrids.h"
#include "platform/core/Guard.h"
#include "platform/dataset/DBCtrls.h"
#include "platform/dataset/DataSet.h"
#include "reports/Bizlay.h"
#include "shell/aDlg.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *makeButton(QWidget *parent, const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Neither auto-default nor default, so Enter presses no button of its own accord and the
    // dialog's key handling decides what Enter does.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

bool isPlainEnter(const QKeyEvent *event)
{
    // Return and keypad Enter both count. The keypad modifier is masked out so that Enter on the
    // number pad is plain, while Shift, Ctrl or Alt held with it are not.
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

// ------------------------------------------------------------------------------------------

TDateTimePicker::TDateTimePicker(QWidget *parent)
    : QWidget(parent)
    , m_time(0, 0)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    CheckBox = new QCheckBox(this);
    CheckBox->setObjectName(QStringLiteral("CheckBox"));
    Edit = new QDateEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Edit->setCalendarPopup(true);
    row->addWidget(CheckBox);
    row->addWidget(Edit, 1);
    // Giving focus to the picker gives it to the date edit.
    setFocusProxy(Edit);
    // An unused bound is greyed, as the date is then no condition; a click on the date uses it.
    connect(CheckBox, &QCheckBox::toggled, this, [this](bool on) { Edit->setEnabled(on); });
    // Starts disabled because the check box starts unchecked, and toggled has not fired yet to set
    // the state.
    Edit->setEnabled(false);
}

bool TDateTimePicker::Checked() const
{
    return CheckBox->isChecked();
}

void TDateTimePicker::setChecked(bool checked)
{
    CheckBox->setChecked(checked);
}

QDateTime TDateTimePicker::DateTime() const
{
    // The edit holds only the date; the time comes from m_time, which is midnight until
    // setDateTime is called.
    return QDateTime(Edit->date(), m_time);
}

void TDateTimePicker::setDateTime(const QDateTime &value)
{
    Edit->setDate(value.date());
    // The time is kept apart from the edit. A value set at 14:30 comes back at 14:30 on whatever
    // date the user then picks.
    m_time = value.time();
}

// ------------------------------------------------------------------------------------------

TFinderBaseFrm::TFinderBaseFrm(QWidget *owner)
    : TaFrm(owner, Qt::Dialog)
{
    setModal(true);
    auto *outer = new QVBoxLayout(this);

    CriteriaPanel1 = new QWidget(this);
    CriteriaPanel1->setObjectName(QStringLiteral("CriteriaPanel1"));
    // Each logical criteria column takes three grid columns: caption, control and an optional
    // "..." button.
    m_criteria = new QGridLayout(CriteriaPanel1);
    m_criteria->setContentsMargins(0, 0, 0, 0);
    m_criteria->setHorizontalSpacing(6);
    outer->addWidget(CriteriaPanel1);

    DataSource1 = new TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource2 = new TDataSource(this);
    DataSource2->setObjectName(QStringLiteral("DataSource2"));

    DBGrid1 = new TqxDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    // The current row stays highlighted while the focus is in the criteria.
    DBGrid1->setOptions(DBGrid1->Options() | dgRowSelect | dgAlwaysShowSelection);
    DBGrid1->setDataSource(DataSource1);
    // The dialog watches the grid's keys so that it takes Enter before the grid handles it.
    DBGrid1->installEventFilter(this);
    outer->addWidget(DBGrid1, 1);

    auto *buttons = new QHBoxLayout;
    Button3 = makeButton(this, QStringLiteral("重置"), QStringLiteral("Button3"));
    Button2 = makeButton(this, QStringLiteral("查询"), QStringLiteral("Button2"));
    btnOk1 = makeButton(this, QStringLiteral("打开"), QStringLiteral("btnOk1"));
    Button4 = makeButton(this, QStringLiteral("取消"), QStringLiteral("Button4"));
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(btnOk1);
    buttons->addWidget(Button4);
    outer->addLayout(buttons);

    click(Button3, [this] { Button3Click(); });
    click(Button2, [this] { Button2Click(); });
    click(btnOk1, [this] { btnOk1Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { reject(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded(this, [this] { btnOk1Click(); }); });
    resize(960, 560);
}

TDataSet *TFinderBaseFrm::ResultSet() const
{
    // Null until showResult gives a data set.
    return DataSource1->DataSet();
}

void TFinderBaseFrm::btnOk1Click()
{
    TDataSet *ds = ResultSet();
    // With no active set or an empty one the dialog stays open, since there is nothing to open.
    if (ds && ds->Active() && !ds->IsEmpty())
        accept();
}

void TFinderBaseFrm::showResult(TDataSet *dataSet, int layoutKey)
{
    DataSource1->setDataSet(dataSet);
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setTag(layoutKey);
    DBGrid1->LoadLayout(layoutKey);
}

TFinderBaseFrm::~TFinderBaseFrm()
{
    // Both sources let go of their sets because the result and the criteria belong to the caller.
    DataSource1->setDataSet(nullptr);
    DataSource2->setDataSet(nullptr);
}

bool TFinderBaseFrm::setCriteria(TWhereSet *where)
{
    m_criteriaSet = where;
    // A null set detaches DataSource2, so the bound controls show no field.
    DataSource2->setDataSet(where ? where->DataSet() : nullptr);
    return where != nullptr;
}

void TFinderBaseFrm::click(QPushButton *button, std::function<void()> work)
{
    // The work is moved into the lambda, and Guarded runs it with this window as the place where
    // errors show.
    connect(button, &QPushButton::clicked, this,
            [this, work = std::move(work)] { Guarded(this, work); });
}

QLabel *TFinderBaseFrm::addCaption(int row, int column, const QString &caption, QWidget *control)
{
    auto *label = new QLabel(caption, CriteriaPanel1);
    label->setBuddy(control);
    // For column 1 the caption goes to grid column 3, the control to 4, and addPickButton puts a
    // button in 5.
    m_criteria->addWidget(label, row, column * 3, Qt::AlignRight | Qt::AlignVCenter);
    m_criteria->addWidget(control, row, column * 3 + 1);
    // Only control columns stretch, so captions and buttons keep their natural width.
    m_criteria->setColumnStretch(column * 3 + 1, 1);
    return label;
}

TDBEdit *TFinderBaseFrm::addEdit(int row, int column, const QString &caption, const QString &name)
{
    auto *edit = new TDBEdit(CriteriaPanel1);
    edit->setObjectName(name);
    addCaption(row, column, caption, edit);
    return edit;
}

TDBEdit *TFinderBaseFrm::addNameEdit(int row, int column, const QString &caption,
                                     const QString &name, bool hasButton)
{
    TDBEdit *edit = addEdit(row, column, caption, name);
    // Typing a name would write text into the key: the name comes from the picker.
    edit->setReadOnlyFlag(true);
    if (hasButton)
        edit->setPlaceholderText(QStringLiteral("按 ... 选择"));
    // The filter lets Delete and Backspace clear the key this edit shows.
    edit->installEventFilter(this);
    return edit;
}

TDBLookupComboBoxEh *TFinderBaseFrm::addLookup(int row, int column, const QString &caption,
                                               const QString &name)
{
    auto *combo = new TDBLookupComboBoxEh(CriteriaPanel1);
    combo->setObjectName(name);
    combo->setMinimumContentsLength(8);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    addCaption(row, column, caption, combo);
    return combo;
}

TDBDateTimeEditEh *TFinderBaseFrm::addDate(int row, int column, const QString &caption,
                                           const QString &name)
{
    auto *date = new TDBDateTimeEditEh(CriteriaPanel1);
    date->setObjectName(name);
    addCaption(row, column, caption, date);
    return date;
}

QPushButton *TFinderBaseFrm::addPickButton(int row, int column, const QString &name)
{
    QPushButton *button = makeButton(CriteriaPanel1, QStringLiteral("..."), name);
    // Just wide enough for the three dots plus 16 pixels.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    m_criteria->addWidget(button, row, column * 3 + 2);
    return button;
}

void TFinderBaseFrm::bind(TDBEdit *control, const TField *field)
{
    control->setDataSource(DataSource2);
    control->setDataField(field->FieldName());
}

void TFinderBaseFrm::bind(TDBLookupComboBoxEh *control, const TField *field)
{
    control->setDataSource(DataSource2);
    control->setDataField(field->FieldName());
}

void TFinderBaseFrm::bind(TDBDateTimeEditEh *control, const TField *field)
{
    control->setDataSource(DataSource2);
    control->setDataField(field->FieldName());
}

void TFinderBaseFrm::keyPressEvent(QKeyEvent *event)
{
    // Enter in a criteria control asks at once; the controls have written what they hold
    // when the query commits the criteria.
    QWidget *focused = focusWidget();
    // A focused button is excluded, so Enter on a button goes on to the base handling.
    if (isPlainEnter(event) && focused && CriteriaPanel1->isAncestorOf(focused)
        && !qobject_cast<QPushButton *>(focused)) {
        event->accept();
        // Runs the finder's query, the same work as "查询".
        Guarded(this, [this] { Button2Click(); });
        return;
    }
    TaFrm::keyPressEvent(event);
}

bool TFinderBaseFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Events other than key presses go straight to the base handling.
    if (event->type() != QEvent::KeyPress)
        return TaFrm::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Enter on the grid opens the current document. Returning true keeps the grid from handling
    // Enter itself.
    if (watched == DBGrid1 && isPlainEnter(key)) {
        Guarded(this, [this] { btnOk1Click(); });
        return true;
    }
    // Delete in a name edit takes the condition away: the key becomes empty.
    if (auto *edit = qobject_cast<TDBEdit *>(watched); edit && edit->ReadOnly()
        && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)
        && key->modifiers() == Qt::NoModifier) {
        // Only read-only TDBEdits reach this point, which are the name edits made by addNameEdit;
        // the key is consumed even when nothing can be cleared.
        Guarded(this, [edit] {
            TFieldDataLink *link = edit->dataLink();
            TField *target = link->TargetField();
            TDataSet *ds = target ? target->DataSet() : nullptr;
            // Does nothing when the edit has no target field, the set is not active or the field
            // is read-only.
            if (!ds || !ds->Active() || target->ReadOnly())
                return;
            // Puts the set into edit unless it is already editing or inserting, so Clear writes
            // into the current record.
            if (ds->State() != TDataSetState::Edit && ds->State() != TDataSetState::Insert)
                ds->Edit();
            target->Clear();
        });
        return true;
    }
    return TaFrm::eventFilter(watched, event);
}

void TFinderBaseFrm::showEvent(QShowEvent *event)
{
    TaFrm::showEvent(event);
    // Only the first showing centres the dialog and moves the focus, so later showings keep where
    // the user left it.
    if (!m_placed) {
        m_placed = true;
        DialogPlacement::centreOn(this, parentWidget() ? parentWidget()->window() : nullptr);
        // The user starts with the criteria: the first control that takes the focus.
        for (QWidget *w : CriteriaPanel1->findChildren<QWidget *>()) {
            // The first criteria widget that takes Tab focus and is enabled gets the focus.
            // Widgets with a focus proxy are skipped, so that the control receiving focus is the
            // proxy target itself.
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->focusProxy()) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}
