#pragma once

#include "shell/aDlg.h"

#include <QStringList>

class QLabel;
class QRadioButton;

// The master-data tables that clearing all data empties after the documents, in the order
// their references allow. Delivery and order types, packaging units, other-receivable items,
// operators, settings, report templates, grid layouts, the company profile and the backup
// settings are never cleared.
const QStringList &MasterDataTables();

// Deletes every document (DocumentTables), and with `all` the master data too, in one
// transaction: a statement that fails rolls everything back and its error passes on.
void ClearData(bool all);

// "数据清理": the range to clear, chosen when the dialog opens; the clearing runs when it
// closes with OK, after the user confirms it.
class TClearDataFrm : public TADlgFrm
{
    Q_OBJECT
public:
    explicit TClearDataFrm(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *Label1; // "请选择清除范围:"
    QRadioButton *RadioButton1; // business data only
    QLabel *Label2;
    QRadioButton *RadioButton2; // all data
    QLabel *Label3;
    QLabel *Label4; // "警告："
    QLabel *Label5;

    bool CloseQuery() override;
};

// The dialog, modal, for an operator with right 9; after a clearing every set that lives for
// the whole run reads the emptied tables anew.
void ExecClearData(QWidget *owner = nullptr);
