/*
 * Builds criteria frames whose controls edit a TSaleWhere record through a data source each frame
 * owns. The base frame lays out a horizontal row of caption and control pairs, starting with the
 * two date editors. setWhere points that source at the criteria set's dataset and calls the
 * virtual bindControls, which subclasses extend to bind their own controls to field names.
 * TWhrProductsumFra adds a read-only customer edit filled by the picker behind "...", plus an
 * event filter that makes Delete or Backspace clear the customer through the dataset. A frame
 * keeps its criteria set without owning it and detaches the source when destroyed.
 */
#include "reportwindows/WhrFrames.h"

#include "controls/qxDBCtrls.h"
#include "platform/core/Guard.h"
#include "reports/Bizlay.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TWhrFrame::TWhrFrame(QWidget *parent)
    : QFrame(parent)
    , m_source(new TDataSource(this))
{
    // The frame's layout is set here, and addWidget later finds it through layout() with a
    // static_cast, so it must stay a QHBoxLayout.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    dtpBeginDate1 = new qxDBCtrls::TDBDateTimeEditEh(this);
    dtpBeginDate1->setObjectName(QStringLiteral("dtpBeginDate1"));
    addControl(QStringLiteral("起始"), dtpBeginDate1);
    dtpEndDate1 = new qxDBCtrls::TDBDateTimeEditEh(this);
    dtpEndDate1->setObjectName(QStringLiteral("dtpEndDate1"));
    addControl(QStringLiteral("截止"), dtpEndDate1);
}

TWhrFrame::~TWhrFrame()
{
    // The controls let go of the set before the frame goes; the set outlives it.
    m_source->setDataSet(nullptr);
}

void TWhrFrame::setWhere(TSaleWhere *where)
{
    if (where == m_where)
        return;
    m_where = where;
    // With a null set the source is emptied, and bindControls then only detaches the controls
    // because source() returns null.
    m_source->setDataSet(where ? where->DataSet() : nullptr);
    bindControls();
}

QLabel *TWhrFrame::addControl(const QString &caption, QWidget *control)
{
    auto *label = new QLabel(caption, this);
    // The buddy ties the caption to its control, so a mnemonic in the caption would move the focus
    // to the control.
    label->setBuddy(control);
    addWidget(label);
    addWidget(control);
    return label;
}

void TWhrFrame::addWidget(QWidget *widget)
{
    static_cast<QHBoxLayout *>(layout())->addWidget(widget);
}

TDataSource *TWhrFrame::source() const
{
    // This is null while no set is assigned, even though m_source exists, so controls bound
    // through it are detached rather than left on an empty source.
    return m_where ? m_source : nullptr;
}

void TWhrFrame::bindControls()
{
    // The data source is assigned before any data field; without a set, the controls keep their
    // old field names but have no source.
    for (auto *date : {dtpBeginDate1, dtpEndDate1})
        date->setDataSource(source());
    if (!m_where)
        return;
    dtpBeginDate1->setDataField(m_where->BeginDateFld->FieldName());
    dtpEndDate1->setDataField(m_where->EndDateFld->FieldName());
}

// ---------------------------------------------------------------------------------------------

TWhrPeriodFra::TWhrPeriodFra(QWidget *parent)
    : TWhrFrame(parent)
{
    setObjectName(QStringLiteral("WhrPeriodFra"));
}

TWhrProductsumFra::TWhrProductsumFra(QWidget *parent)
    : TWhrFrame(parent)
    , edtClient1(new qxDBCtrls::TDBEdit(this))
    , btnClient1(new QPushButton(QStringLiteral("..."), this))
    , lkpHouse1(new qxDBCtrls::TDBLookupComboBoxEh(this))
    , lkpSaleman1(new qxDBCtrls::TDBLookupComboBoxEh(this))
{
    setObjectName(QStringLiteral("WhrProductsumFra"));
    edtClient1->setObjectName(QStringLiteral("edtClient1"));
    // The customer comes from the picker; typing would write text into a key. Delete takes
    // the customer away again.
    edtClient1->setReadOnlyFlag(true);
    edtClient1->setPlaceholderText(QStringLiteral("按 ... 选择"));
    // Wide enough for about sixteen 'M' characters in the edit's own font.
    edtClient1->setMinimumWidth(edtClient1->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 16);
    // The filter sends the edit's key presses to eventFilter below, where Delete and Backspace
    // clear the customer.
    edtClient1->installEventFilter(this);
    addControl(QStringLiteral("客户"), edtClient1);
    btnClient1->setObjectName(QStringLiteral("btnClient1"));
    btnClient1->setFixedWidth(btnClient1->fontMetrics().horizontalAdvance(QStringLiteral("..."))
                              + 16);
    // The button is not an auto-default, so when the frame sits in a dialog Enter does not open
    // the picker.
    btnClient1->setAutoDefault(false);
    addWidget(btnClient1);
    connect(btnClient1, &QPushButton::clicked, this, [this] { Guarded(this, [this] {
                btnClient1Click();
            }); });
    for (auto *combo : {lkpHouse1, lkpSaleman1}) {
        combo->setMinimumContentsLength(8);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    lkpHouse1->setObjectName(QStringLiteral("lkpHouse1"));
    addControl(QStringLiteral("部门"), lkpHouse1);
    lkpSaleman1->setObjectName(QStringLiteral("lkpSaleman1"));
    addControl(QStringLiteral("销售员"), lkpSaleman1);
}

void TWhrProductsumFra::btnClient1Click()
{
    // Without a criteria set the button does nothing; otherwise Pick is called on the set's
    // customer key field.
    if (TSaleWhere *where = Where())
        where->ClientIdFld->Pick();
}

void TWhrProductsumFra::bindControls()
{
    // The base binds the dates first; the three extra controls follow the same order, source first
    // and then a field name only when a set exists.
    TWhrFrame::bindControls();
    TSaleWhere *where = Where();
    edtClient1->setDataSource(source());
    lkpHouse1->setDataSource(source());
    lkpSaleman1->setDataSource(source());
    if (!where)
        return;
    // The edit and the combos are bound to each key field's NameFld, not to the key itself.
    edtClient1->setDataField(where->ClientIdFld->NameFld->FieldName());
    lkpHouse1->setDataField(where->HouseIdFld->NameFld->FieldName());
    lkpSaleman1->setDataField(where->SalemanIdFld->NameFld->FieldName());
}

bool TWhrProductsumFra::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtClient1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only unmodified Delete or Backspace is handled; Shift+Delete and other keys fall through
        // to normal handling.
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)
            && key->modifiers() == Qt::NoModifier) {
            Guarded(this, [this] {
                TSaleWhere *where = Where();
                // An inactive dataset is left untouched, but the key press is still consumed by
                // the return true below.
                if (!where || !where->DataSet()->Active())
                    return;
                TDataSet *ds = where->DataSet();
                // Edit is called only when the dataset is neither editing nor inserting, so a
                // record being inserted stays in Insert state.
                if (ds->State() != TDataSetState::Edit && ds->State() != TDataSetState::Insert)
                    ds->Edit();
                where->ClientIdFld->Clear();
            });
            // Returning true swallows the key, so the read-only edit never sees it, even when
            // nothing was cleared.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
