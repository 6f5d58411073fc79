#include "masterdata/TreePicker.h"

#include "masterdata/Uis.h"

// Placeholder bodies until the class picker is in.

TTreePickerFrm::TTreePickerFrm(QWidget *owner)
    : TaFrm(owner, Qt::Dialog)
    , Button1(nullptr)
    , Button2(nullptr)
    , edtBtn1(nullptr)
    , Panel1(nullptr)
{
}

TWareClassPickerFrm::TWareClassPickerFrm(QWidget *owner)
    : TTreePickerFrm(owner)
    , Tree(nullptr)
{
}

void TWareClassPickerFrm::SelectCode(const QString &) { }
QString TWareClassPickerFrm::GetSelectedCode() const { return {}; }

bool PickWareClass(QString &) { return false; }
