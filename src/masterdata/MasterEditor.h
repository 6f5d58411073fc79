#pragma once

// What the master-data edit dialogs share: a form of captioned boxes over one table, each text
// box limited to the width of its column, the box that takes the focus whenever the dialog is
// shown, and the explanation of a save that the database refused.

#include "data/InputLimits.h"
#include "shell/aDlg.h"

#include <QHash>
#include <QString>
#include <QVariant>

class QFormLayout;
class QLabel;
class TqxComboBox;
class TqxEdit;
class TqxMemo;

class TMasterEditorFrm : public TADlgFrm
{
    Q_OBJECT
public:
    // The boxes with their columns: the limits that keep typed text inside the columns and
    // that name the box at fault when a save is refused.
    const TInputLimits &Limits() const { return m_limits; }

    // The caption label of a box (tests and the goods dialog's renamable captions).
    QLabel *CaptionOf(QWidget *box) const;

    // Checks the dialog's own rules, then that no box holds more than its column takes.
    bool CloseQuery() override;

protected:
    TMasterEditorFrm(QWidget *parent, const QString &table);

    // A captioned text box for `column` of the dialog's table (no limit when the column is
    // empty or not text). A marked box is a required one: a red "*" follows it.
    TqxEdit *addEdit(const QString &caption, const char *name, const QString &column,
                     bool marked = false);
    TqxMemo *addMemo(const QString &caption, const char *name);
    // An editable combo box whose typed text is limited like a text box.
    TqxComboBox *addComboBox(const QString &caption, const char *name, const QString &column);

    // The dialog's own checks on OK; false keeps it open.
    virtual bool CheckFields() { return true; }
    // Tells the user what is missing (a plain message box) and puts the focus on the box.
    static bool refuse(const QString &message, QWidget *box);

    void setFocusOnShow(QWidget *box) { m_focusOnShow = box; }
    void showEvent(QShowEvent *event) override;

private:
    void addRow(const QString &caption, QWidget *box, bool marked);

    QString m_table;
    QFormLayout *m_form;
    TInputLimits m_limits;
    QWidget *m_focusOnShow = nullptr;
    QHash<QWidget *, QLabel *> m_captions;
};

// Reads a text box as a price: null when it is empty, its number otherwise (a malformed number
// raises the box's message). Writing null empties the box; a price of 0 shows "0".
QVariant PriceText(const TqxEdit *edit);
void SetPriceText(TqxEdit *edit, const QVariant &value);
