#pragma once

#include "masterdata/MasterEditor.h"

// The dialog of the other-receivable items and of the expense items (`table` names which,
// for the widths of its boxes).
class TFnItemEditorFrm : public TMasterEditorFrm
{
    Q_OBJECT
public:
    explicit TFnItemEditorFrm(QWidget *parent = nullptr,
                              const QString &table = QStringLiteral("shouldin_item"));

    QString ItemName() const;
    void setItemName(const QString &value);
    QString ItemNote() const;
    void setItemNote(const QString &value);

    TqxEdit *edtName1;
    TqxEdit *edtNote1;
};
