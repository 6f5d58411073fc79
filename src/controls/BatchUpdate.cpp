/*
 * Builds a modal dialog in which the user picks one offered field from a drop-down and types a
 * value. The caller fills the list with addItem before showing it and reads FieldName and Value
 * once it is accepted. Each entry carries its field name as item data, so the label shown and the
 * name returned stay paired by index.
 */
#include "controls/BatchUpdate.h"

#include "controls/qxCtrls.h"
#include "shell/aDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TBatchUpdateFrm::TBatchUpdateFrm(QWidget *parent)
    : TaFrm(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("BatchUpdateFrm"));
    setWindowTitle(QStringLiteral("修改"));
    setModal(true);

    auto *group = new QGroupBox(QStringLiteral("批量更新"), this);
    auto *itemLabel = new QLabel(QStringLiteral("项目"), group);
    ComboBox1 = new QComboBox(group); // a drop-down list: only the offered fields
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(180);
    auto *valueLabel = new QLabel(QStringLiteral("值为"), group);
    Edit1 = new TqxEdit(group);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->clear();
    itemLabel->setBuddy(ComboBox1);
    valueLabel->setBuddy(Edit1);
    auto *grid = new QGridLayout(group);
    grid->addWidget(itemLabel, 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(valueLabel, 1, 0);
    grid->addWidget(Edit1, 1, 1);

    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *main = new QVBoxLayout(this);
    main->addWidget(group);
    main->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TBatchUpdateFrm::addItem(const QString &displayLabel, const QString &fieldName)
{
    ComboBox1->addItem(displayLabel, fieldName);
    // Every added entry leaves the list with nothing chosen, so the user has to pick a field, and
    // done refuses OK until one is picked.
    ComboBox1->setCurrentIndex(-1);
}

QStringList TBatchUpdateFrm::Items() const
{
    QStringList items;
    for (int i = 0; i < ComboBox1->count(); ++i)
        items.append(ComboBox1->itemText(i));
    return items;
}

int TBatchUpdateFrm::ItemIndex() const
{
    return ComboBox1->currentIndex();
}

QString TBatchUpdateFrm::FieldName() const
{
    // The name is the item data stored by addItem, not the label: after addItem("Price", "PRICE"),
    // choosing Price returns PRICE.
    return ItemIndex() < 0 ? QString() : ComboBox1->currentData().toString();
}

QString TBatchUpdateFrm::Value() const
{
    return Edit1->text();
}

void TBatchUpdateFrm::setValue(const QString &value)
{
    Edit1->setText(value);
}

void TBatchUpdateFrm::done(int result)
{
    // Returning without calling the base keeps the dialog open; Cancel and closing pass through
    // whatever is chosen.
    if (result == QDialog::Accepted && ItemIndex() < 0)
        return;
    TaFrm::done(result);
}

void TBatchUpdateFrm::showEvent(QShowEvent *event)
{
    TaFrm::showEvent(event);
    // Only a show the program asks for recentres on the main form; a spontaneous show from the
    // window system keeps the current position.
    if (!event->spontaneous())
        DialogPlacement::centreOn(this, MainForm());
}
