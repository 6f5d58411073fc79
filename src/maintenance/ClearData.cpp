/*
 * Deletes the business documents, and optionally the master data too, and provides the dialog that
 * chooses between the two. ClearData walks DocumentTables and then, when asked, MasterDataTables,
 * issuing one unconditional delete per table inside a single transaction that is committed after
 * the last delete. The dialog runs the clearing from CloseQuery, so it happens only when OK is
 * pressed with a range chosen and confirmed. ExecClearData then reloads the cached data.
 */
#include "maintenance/ClearData.h"

#include "data/Database.h"
#include "data/Dialogs.h"
#include "data/Operators.h"
#include "maintenance/DatabaseBackup.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

const QStringList &MasterDataTables()
{
    // A function-local static, built once on the first call and returned by reference.
    static const QStringList tables = {
            QStringLiteral("outlay_item"), QStringLiteral("fn_bank"), QStringLiteral("employee"),
            QStringLiteral("client"),      QStringLiteral("ware"),    QStringLiteral("warehouse"),
            QStringLiteral("wareclass"),
    };
    return tables;
}

void ClearData(bool all)
{
    QStringList tables = DocumentTables();
    // The master data comes after every document table, so the lines that refer to goods or
    // customers are gone before those rows are deleted.
    if (all)
        tables += MasterDataTables();
    TTransaction transaction;
    // std::as_const keeps the range-for from detaching the implicitly shared list.
    for (const QString &table : std::as_const(tables))
        gDatabase->Execute(QStringLiteral("delete from ") + table);
    // The commit is reached only after every delete has returned; an exception from Execute skips
    // it.
    transaction.Commit();
}

TClearDataFrm::TClearDataFrm(QWidget *parent)
    : TADlgFrm(parent)
{
    setObjectName(QStringLiteral("ClearDataFrm"));
    setWindowTitle(QStringLiteral("数据清理"));

    auto *outer = new QHBoxLayout(ClientArea());
    Image1 = new QLabel(ClientArea());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QIcon::fromTheme(QStringLiteral("edit-clear-all"),
                                       QIcon::fromTheme(QStringLiteral("edit-clear")))
                              .pixmap(64, 64));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    outer->addWidget(Image1);

    auto *column = new QVBoxLayout;
    outer->addLayout(column, 1);
    // Makes a word-wrapped label in the client area with the given object name.
    auto label = [this](const QString &name, const QString &text) {
        auto *l = new QLabel(text, ClientArea());
        l->setObjectName(name);
        l->setWordWrap(true);
        return l;
    };
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("请选择清除范围:"));
    RadioButton1 = new QRadioButton(QStringLiteral("仅业务数据，指各类单据，包括："), ClientArea());
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("订单、发货、收款、其他应收单等"));
    RadioButton2 = new QRadioButton(QStringLiteral("所有数据，包括基础资料部份"), ClientArea());
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    Label3 = label(QStringLiteral("Label3"),
                   QStringLiteral("除以上的各类单据外，还包括清除所有的基础资料数据，"
                                  "初次使用时可选用此项来初始化"));
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("警告："));
    Label4->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    Label4->setWordWrap(false);
    Label5 = label(QStringLiteral("Label5"), QStringLiteral("数据清除之后将不可恢复！"));
    Label5->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold"));
    // The explanations stand indented under their choices.
    for (QLabel *l : {Label2, Label3})
        l->setContentsMargins(24, 0, 0, 6);
    Label2->setBuddy(RadioButton1);
    Label3->setBuddy(RadioButton2);
    Label3->setMinimumWidth(320);

    column->addWidget(Label1);
    column->addWidget(RadioButton1);
    column->addWidget(Label2);
    column->addWidget(RadioButton2);
    column->addWidget(Label3);
    auto *warning = new QHBoxLayout;
    warning->addWidget(Label4);
    warning->addWidget(Label5, 1);
    column->addLayout(warning);
    column->addStretch(1);
    // Neither range is chosen for the user.
    RadioButton1->setChecked(false);
    RadioButton2->setChecked(false);
}

bool TClearDataFrm::CloseQuery()
{
    // With no range chosen, the dialog stays open and nothing is deleted.
    if (!RadioButton1->isChecked() && !RadioButton2->isChecked()) {
        ShowInfo(QStringLiteral("必须选择要清除的数据范围!"));
        return false;
    }
    // If the user declines the confirmation, the dialog stays open and nothing is deleted.
    if (!ConfirmDelete(QStringLiteral("所选中的数据")))
        return false;
    // RadioButton2 means all data, master data included. If ClearData throws, the exception leaves
    // CloseQuery and the dialog is not accepted.
    ClearData(RadioButton2->isChecked());
    return true;
}

void ExecClearData(QWidget *owner)
{
    // The right is checked before the dialog is built.
    gOperator->CheckRight(9);
    TClearDataFrm frm(owner);
    // Accepted means ClearData has returned, so the cached sets are read again from the emptied
    // tables.
    if (frm.exec() == QDialog::Accepted)
        ReloadCachedData();
}
