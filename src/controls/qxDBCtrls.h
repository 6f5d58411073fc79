#pragma once

// The data-aware controls as the program's windows use them: the dataset layer's widgets
// under the same names, painting the focus colours of the input controls (clAqua while
// focused, clYellow when they cannot be changed, white afterwards). Windows name them with
// the unit, qxDBCtrls::TDBEdit, to get the program's behaviour; the plain dataset widgets
// stay as they are for finders, pickers and maintenance windows.

#include "platform/dataset/DBCtrls.h"

namespace qxDBCtrls {

class TDBEdit : public ::TDBEdit
{
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr);
};

class TDBComboBox : public ::TDBComboBox
{
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget *parent = nullptr);
};

class TDBNumberEditEh : public ::TDBNumberEditEh
{
    Q_OBJECT
public:
    explicit TDBNumberEditEh(QWidget *parent = nullptr);
};

class TDBLookupComboBoxEh : public ::TDBLookupComboBoxEh
{
    Q_OBJECT
public:
    explicit TDBLookupComboBoxEh(QWidget *parent = nullptr);
};

class TDBDateTimeEditEh : public ::TDBDateTimeEditEh
{
    Q_OBJECT
public:
    explicit TDBDateTimeEditEh(QWidget *parent = nullptr);
};

} // namespace qxDBCtrls
