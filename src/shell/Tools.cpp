/*
 * Lists the tools-menu links and opens the editor for them. Reload fills ListBox1 with each link's
 * title and stores its Id under Qt::UserRole, and the handlers read that Id back. New reloads the
 * whole list after an accepted editor, Properties renames just the edited item, and Delete removes
 * the row and then the item. Each click runs under Guarded, and Execute checks the operator's
 * right before showing the window modally.
 */
#include "shell/Tools.h"

#include "data/Dialogs.h"
#include "data/Links.h"
#include "data/Operators.h"
#include "platform/core/Guard.h"
#include "shell/Login.h"
#include "shell/ToolEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TToolsFrm::TToolsFrm(QWidget *parent)
    : TAInfoDlgFrm(parent)
{
    setObjectName(QStringLiteral("ToolsFrm"));
    setWindowTitle(QStringLiteral("工具菜单设置"));

    auto *layout = new QVBoxLayout(ClientArea());
    auto *label1 = new QLabel(QStringLiteral("要新建链接，请单击“创建新链接”按钮。"), ClientArea());
    label1->setObjectName(QStringLiteral("Label1"));
    auto *label2 = new QLabel(QStringLiteral("要删除或修改项目，请先选定列表中的项目，"
                                             "然后单击“删除”或“属性”按钮"),
                              ClientArea());
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setWordWrap(true);
    layout->addWidget(label1);
    layout->addWidget(label2);

    auto *row = new QHBoxLayout;
    ListBox1 = new QListWidget(ClientArea());
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setMinimumSize(260, 200);
    row->addWidget(ListBox1, 1);
    auto *buttons = new QVBoxLayout;
    // Side buttons sit in the client area and are not row buttons, so orderButtonsLast keeps them
    // before the bottom row in the tab chain.
    btnNew1 = addSideButton(buttons, QStringLiteral("创建新链接..."), QStringLiteral("btnNew1"));
    btnProperty1
            = addSideButton(buttons, QStringLiteral("属性..."), QStringLiteral("btnProperty1"));
    btnDelete1 = addSideButton(buttons, QStringLiteral("删除(&D)"), QStringLiteral("btnDelete1"));
    buttons->addStretch(1);
    row->addLayout(buttons);
    layout->addLayout(row, 1);

    connect(btnNew1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { NewClick(); }); });
    connect(btnProperty1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { PropertyClick(); }); });
    connect(btnDelete1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { DeleteClick(); }); });
    // A double-click on an item opens its properties, as the button does.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this,
            [this] { Guarded(this, [this] { PropertyClick(); }); });

    Reload();
}

void TToolsFrm::Reload()
{
    // clear() deletes the old items, so no item pointer survives a Reload.
    ListBox1->clear();
    TLinkSet links;
    for (const TLink &link : links.Links()) {
        auto *item = new QListWidgetItem(link.Title, ListBox1);
        item->setData(Qt::UserRole, link.Id);
    }
}

bool TToolsFrm::requireSelection()
{
    // A current item can exist without being selected, so both must hold before a handler acts on
    // it.
    if (ListBox1->currentItem() && ListBox1->currentItem()->isSelected())
        return true;
    ShowMessage(QStringLiteral("请先从列表中选中一个项目再操作."), QStringLiteral("提示"));
    return false;
}

void TToolsFrm::NewClick()
{
    TToolEditorFrm editor(-1, this);
    // Where a new link falls in the list is not known here, so the whole list is rebuilt.
    if (editor.exec() == QDialog::Accepted)
        Reload();
}

void TToolsFrm::PropertyClick()
{
    if (!requireSelection())
        return;
    QListWidgetItem *item = ListBox1->currentItem();
    TToolEditorFrm editor(item->data(Qt::UserRole).toInt(), this);
    // Only the title can change on the item; the Id it carries stays the same.
    if (editor.exec() == QDialog::Accepted)
        item->setText(editor.Link().Title);
}

void TToolsFrm::DeleteClick()
{
    if (!requireSelection())
        return;
    QListWidgetItem *item = ListBox1->currentItem();
    if (!ConfirmDelete(item->text()))
        return;
    TLink link;
    // When the row can no longer be loaded, the item is still removed, so the list matches the
    // table.
    if (link.Load(item->data(Qt::UserRole).toInt()))
        link.Remove();
    delete item;
}

void TToolsFrm::Execute(QWidget *parent)
{
    // The right is checked before the window is built.
    gOperator->CheckRight(Right::ToolsSetup);
    TToolsFrm frm(parent);
    frm.exec();
}
