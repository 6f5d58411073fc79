#pragma once

#include "masterdata/MasterEditor.h"

// The packaging-unit dialog: a name, the rate to the base unit and a note.
class TUnitEditorFrm : public TMasterEditorFrm
{
    Q_OBJECT
public:
    explicit TUnitEditorFrm(QWidget *parent = nullptr);

    QString UnitName() const;
    void setUnitName(const QString &value);
    // Null when the box is empty; a malformed number raises the box's message.
    QVariant UnitRate() const;
    void setUnitRate(const QVariant &value);
    QString UnitNote() const;
    void setUnitNote(const QString &value);

    TqxEdit *edtName1;
    TqxEdit *edtRate1;
    TqxEdit *edtNote1;
};
