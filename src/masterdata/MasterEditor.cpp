/*
 * Base of the dialogs that edit one master record. Each add* call puts a box as a captioned row
 * into a form layout in the client area. Text boxes given a column also get that column's length
 * limit from m_table. Closing is allowed only when CheckFields and then the limits pass. PriceText
 * and SetPriceText map an empty box to a null value and back.
 */
#include "masterdata/MasterEditor.h"

#include "controls/qxCtrls.h"
#include "data/Dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

TMasterEditorFrm::TMasterEditorFrm(QWidget *parent, const QString &table)
    : TADlgFrm(parent)
    , m_table(table)
    , m_form(new QFormLayout)
{
    auto *layout = new QVBoxLayout(ClientArea());
    layout->addLayout(m_form);
    layout->addStretch();
}

// The caption is remembered per box so that CaptionOf can find it later.
void TMasterEditorFrm::addRow(const QString &caption, QWidget *box, bool marked)
{
    auto *label = new QLabel(caption, ClientArea());
    label->setBuddy(box);
    m_captions.insert(box, label);
    if (!marked) {
        m_form->addRow(label, box);
        return;
    }
    // A marked row puts a red asterisk to the right of the box, and the box takes all the stretch.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(box, 1);
    auto *mark = new QLabel(QStringLiteral("*"), ClientArea());
    mark->setStyleSheet(QStringLiteral("color: red"));
    row->addWidget(mark);
    m_form->addRow(label, row);
}

QLabel *TMasterEditorFrm::CaptionOf(QWidget *box) const
{
    return m_captions.value(box);
}

TqxEdit *TMasterEditorFrm::addEdit(const QString &caption, const char *name,
                                   const QString &column, bool marked)
{
    auto *edit = new TqxEdit(ClientArea());
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumWidth(220);
    addRow(caption, edit, marked);
    // An empty column means the box gets no length limit.
    if (!column.isEmpty())
        m_limits.add(edit, m_table, column, caption);
    return edit;
}

TqxMemo *TMasterEditorFrm::addMemo(const QString &caption, const char *name)
{
    auto *memo = new TqxMemo(ClientArea());
    memo->setObjectName(QLatin1String(name));
    // With false, Tab types a tab into the memo instead of moving focus.
    memo->setTabChangesFocus(false);
    memo->setMinimumHeight(60);
    addRow(caption, memo, false);
    return memo;
}

TqxComboBox *TMasterEditorFrm::addComboBox(const QString &caption, const char *name,
                                           const QString &column)
{
    auto *box = new TqxComboBox(ClientArea());
    box->setObjectName(QLatin1String(name));
    addRow(caption, box, false);
    // Only an editable combo box has a line edit, so a fixed list never gets a limit.
    if (!column.isEmpty() && box->lineEdit())
        m_limits.add(box->lineEdit(), m_table, column, caption);
    return box;
}

bool TMasterEditorFrm::refuse(const QString &message, QWidget *box)
{
    ShowMessage(message);
    if (box)
        box->setFocus(Qt::OtherFocusReason);
    // Always false, so a check can end with `return refuse(...)`.
    return false;
}

bool TMasterEditorFrm::CloseQuery()
{
    // The && stops early: the limits are checked only after CheckFields has passed.
    return CheckFields() && m_limits.check();
}

void TMasterEditorFrm::showEvent(QShowEvent *event)
{
    TADlgFrm::showEvent(event);
    if (m_focusOnShow)
        m_focusOnShow->setFocus(Qt::OtherFocusReason);
}

QVariant PriceText(const TqxEdit *edit)
{
    // A blank box reads as a null value, not as 0.
    if (edit->text().trimmed().isEmpty())
        return QVariant();
    return edit->AsDouble();
}

void SetPriceText(TqxEdit *edit, const QVariant &value)
{
    // A null or invalid value empties the box.
    if (value.isNull() || !value.isValid()) {
        edit->clear();
        return;
    }
    const double number = value.toDouble();
    // The box's own writer shows 0 as an empty box, which would read back as no price.
    if (number == 0)
        edit->setText(QStringLiteral("0"));
    else
        edit->setAsDouble(number);
}
