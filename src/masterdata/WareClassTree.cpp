#include "masterdata/Uis.h"

#include "controls/qxCtrls.h"

// Placeholder bodies until the class tree is in.

TWareClassTree::TWareClassTree(QWidget *parent)
    : QTreeWidget(parent)
    , m_menu(new TqxPopupMenu(this))
{
    setObjectName(QStringLiteral("WareClassTree"));
}

void TWareClassTree::BuildTree() { }
void TWareClassTree::ReloadTree() { }
void TWareClassTree::AddChildClass() { }
void TWareClassTree::AddSiblingClass() { }
void TWareClassTree::RenameSelectedClass() { }
void TWareClassTree::DeleteSelectedClass() { }

QTreeWidgetItem *TWareClassTree::AddClassNode(QTreeWidgetItem *, const QString &, const QString &)
{
    return nullptr;
}

QString TWareClassTree::NodeCode(const QTreeWidgetItem *) { return {}; }
QString TWareClassTree::SelectedCode() const { return {}; }
QString TWareClassTree::SelectedPath() const { return {}; }
QTreeWidgetItem *TWareClassTree::RootNode() const { return nullptr; }
